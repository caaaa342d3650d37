#include "editors/interface/InterfaceEdit.h"

TfInterfaceEdit* fInterfaceEdit = nullptr;

TfInterfaceEdit::TfInterfaceEdit(QWidget* parent) : TfUniForm("TfInterfaceEdit", "fInterfaceEdit", parent) {
  fInterfaceEdit = this;
}

TfInterfaceEdit::~TfInterfaceEdit() {
  if (fInterfaceEdit == this) fInterfaceEdit = nullptr;
}

void ShowInterfaceEdit(QWidget* Parent, TSetting& Setting, int Interface) {
  if (!fInterfaceEdit) return;
  if (Parent && fInterfaceEdit->parentWidget() != Parent) fInterfaceEdit->setParent(Parent);
  fInterfaceEdit->Setting = &Setting;
  fInterfaceEdit->Interface = Interface;
  fInterfaceEdit->HeldChange = false;
  fInterfaceEdit->Displayed = true;
}

void StoreInterfaceEdit() {
  if (!fInterfaceEdit || !fInterfaceEdit->Displayed) return;
  ++fInterfaceEdit->StoreCalls;
  fInterfaceEdit->HeldChange = false;
}

void HideInterfaceEdit() {
  if (!fInterfaceEdit || !fInterfaceEdit->Displayed) return;
  if (fInterfaceEdit->HeldChange) StoreInterfaceEdit();
  fInterfaceEdit->Displayed = false;
  fInterfaceEdit->Setting = nullptr;
  fInterfaceEdit->Interface = -1;
}
