#pragma once
// The device picture window. The program creates it once at start, after
// the interface editor, and it lives until the program ends; the picture
// and its elements come with the logger settings editors.
#include "app/UniForm.h"

class TfDeviceGrafic : public TfUniForm {
 public:
  explicit TfDeviceGrafic(QWidget* parent = nullptr);
  ~TfDeviceGrafic() override;
};

extern TfDeviceGrafic* fDeviceGrafic;
