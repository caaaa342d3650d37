#include "editors/logger/DeviceGrafic.h"

#include <atomic>

TfDeviceGrafic* fDeviceGrafic = nullptr;

namespace {
std::atomic<bool> g_pictureAvailable{false};
}

TfDeviceGrafic::TfDeviceGrafic(QWidget* parent) : TfUniForm("TfDeviceGrafic", "fDeviceGrafic", parent) {
  fDeviceGrafic = this;
}

TfDeviceGrafic::~TfDeviceGrafic() {
  if (fDeviceGrafic == this) fDeviceGrafic = nullptr;
}

void SetDeviceGraficAvailable(bool Available) { g_pictureAvailable = Available; }

bool ShowDeviceGrafic(TBasicLogger* Logger, void* Node) {
  if (!fDeviceGrafic || !Logger || !g_pictureAvailable) return false;
  fDeviceGrafic->Logger = Logger;
  fDeviceGrafic->Node = Node;
  fDeviceGrafic->Showing = true;
  return true;
}

void HideDeviceGrafic() {
  if (!fDeviceGrafic) return;
  fDeviceGrafic->Showing = false;
  fDeviceGrafic->Logger = nullptr;
  fDeviceGrafic->Node = nullptr;
}
