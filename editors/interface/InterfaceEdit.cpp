#include "editors/interface/InterfaceEdit.h"

TfInterfaceEdit* fInterfaceEdit = nullptr;

TfInterfaceEdit::TfInterfaceEdit(QWidget* parent) : TfUniForm("TfInterfaceEdit", "fInterfaceEdit", parent) {
  fInterfaceEdit = this;
}

TfInterfaceEdit::~TfInterfaceEdit() {
  if (fInterfaceEdit == this) fInterfaceEdit = nullptr;
}
