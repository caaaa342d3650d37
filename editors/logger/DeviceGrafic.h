#pragma once
// The device picture window. The program creates it once at start, after
// the interface editor, and it lives until the program ends; the picture
// and its elements come with the logger settings editors.
#include "app/UniForm.h"

class TBasicLogger;

class TfDeviceGrafic : public TfUniForm {
 public:
  explicit TfDeviceGrafic(QWidget* parent = nullptr);
  ~TfDeviceGrafic() override;

  // The logger and tree node shown (none while hidden).
  TBasicLogger* Logger = nullptr;
  void* Node = nullptr;
  bool Showing = false;
};

extern TfDeviceGrafic* fDeviceGrafic;

// Shows the picture of the logger's device for its tree node; false when
// there is no picture for it. The pictures come with the picture editor;
// until then none exists unless a test says so.
bool ShowDeviceGrafic(TBasicLogger* Logger, void* Node);
void HideDeviceGrafic();
// Tests: whether ShowDeviceGrafic finds a picture.
void SetDeviceGraficAvailable(bool Available);
