#include "editors/logger/KitDisplaySheets.h"

#include <QTabWidget>

TKitDisplaySheets::TKitDisplaySheets(QTabWidget* Pages, bool& CodedChange, QObject* parent)
    : QObject(parent), pages_(Pages), codedChange_(CodedChange) {}

TKitDisplaySheets::~TKitDisplaySheets() = default;

void TKitDisplaySheets::Prepare(TLoggerSystem*, TBasicLogger*) {}
void TKitDisplaySheets::SetVisibility() {}
void TKitDisplaySheets::UpdateDashValues() {}
void TKitDisplaySheets::GetData() {}
void TKitDisplaySheets::Hide() {}
QWidget* TKitDisplaySheets::VisibleSheet() const { return nullptr; }
