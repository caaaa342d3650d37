#include "editors/logger/DeviceGrafic.h"

TfDeviceGrafic* fDeviceGrafic = nullptr;

TfDeviceGrafic::TfDeviceGrafic(QWidget* parent) : TfUniForm("TfDeviceGrafic", "fDeviceGrafic", parent) {
  fDeviceGrafic = this;
}

TfDeviceGrafic::~TfDeviceGrafic() {
  if (fDeviceGrafic == this) fDeviceGrafic = nullptr;
}
