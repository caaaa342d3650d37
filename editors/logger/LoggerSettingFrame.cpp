#include "editors/logger/LoggerSettingFrame.h"

TLoggerSettingFrame::TLoggerSettingFrame(QWidget* parent) : QFrame(parent) {}

void TLoggerSettingFrame::SetData(TBasicLogger* aLogger, bool) {
  ++SetDataCalls;
  Logger = aLogger;
  HeldChange = false;
}

void TLoggerSettingFrame::ShowLogger(TBasicLogger* aLogger) { SetData(aLogger, false); }

void TLoggerSettingFrame::StoreLogger() {
  ++StoreCalls;
  HeldChange = false;
}
