#pragma once
// The interface editor window. The program creates it once at start, after
// the channel-setting window, and it lives until the program ends (the main
// window docks it into its notebook). Its pages come with the interface
// editor.
#include "app/UniForm.h"

struct TSetting;

class TfInterfaceEdit : public TfUniForm {
 public:
  explicit TfInterfaceEdit(QWidget* parent = nullptr);
  ~TfInterfaceEdit() override;

  // The setting and interface shown (the editor works on the setting's
  // interfaces; nullptr / -1 while closed).
  TSetting* Setting = nullptr;
  int Interface = -1;
  bool Displayed = false;
  // Set by the editor's fields when the user edits; cleared when stored.
  bool HeldChange = false;
  int StoreCalls = 0;
};

extern TfInterfaceEdit* fInterfaceEdit;

// Shows one interface of a setting in the editor docked into Parent.
void ShowInterfaceEdit(QWidget* Parent, TSetting& Setting, int Interface);
// Stores the editor's data unless stored already, and closes it.
void HideInterfaceEdit();
// Stores the editor's data into its interface and keeps it open.
void StoreInterfaceEdit();
