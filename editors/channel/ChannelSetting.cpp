#include "editors/channel/ChannelSetting.h"

TfChannelSetting* fChannelSetting = nullptr;

TfChannelSetting::TfChannelSetting(QWidget* parent) : TfUniForm("TfChannelSetting", "fChannelSetting", parent) {
  fChannelSetting = this;
}

TfChannelSetting::~TfChannelSetting() {
  if (fChannelSetting == this) fChannelSetting = nullptr;
}
