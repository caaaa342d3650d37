#include "editors/logger/TableFrame.h"

TTableFrame::TTableFrame(QWidget* parent) : QFrame(parent) {}

void TTableFrame::SetData(TBasicLogger* aLogger, TLoggerTable* aTable) {
  Logger = aLogger;
  Table = aTable;
}
