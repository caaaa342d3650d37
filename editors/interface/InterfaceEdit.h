#pragma once
// The interface editor window. The program creates it once at start, after
// the channel-setting window, and it lives until the program ends (the main
// window docks it into its notebook). Its pages come with the interface
// editor.
#include "app/UniForm.h"

class TfInterfaceEdit : public TfUniForm {
 public:
  explicit TfInterfaceEdit(QWidget* parent = nullptr);
  ~TfInterfaceEdit() override;
};

extern TfInterfaceEdit* fInterfaceEdit;
