#include "editors/logger/KitTableSheets.h"

#include <QTabWidget>

TKitTableSheets::TKitTableSheets(QTabWidget* Pages, bool& CodedChange, QObject* parent)
    : QObject(parent), pages_(Pages), codedChange_(CodedChange) {}

TKitTableSheets::~TKitTableSheets() = default;

void TKitTableSheets::StoreTMotTableCopy(TBasicLogger*) {}
void TKitTableSheets::SetTableBox(TLoggerSystem*, TBasicLogger*) {}
void TKitTableSheets::SetTempCompSheet(TBasicLogger*, T_Channel*) {}
bool TKitTableSheets::TempCompSheetVisible() const { return false; }
void TKitTableSheets::GetTempCompDataWithIni() {}
void TKitTableSheets::Hide() {}
