#include "editors/channel/ChannelSetting.h"

#include "frame/MessageBoxes.h"
#include "settings/SettingsServices.h"

TfChannelSetting* fChannelSetting = nullptr;

TfChannelSetting::TfChannelSetting(QWidget* parent) : TfUniForm("TfChannelSetting", "fChannelSetting", parent) {
  fChannelSetting = this;
}

TfChannelSetting::~TfChannelSetting() {
  if (fChannelSetting == this) fChannelSetting = nullptr;
}

void TfChannelSetting::ApplyButtonClick() {
  ModalResult = mrOk;
  SettingsServices().PostMainWindowMessage(1046, 4, 0);
  close();
}

void TfChannelSetting::CloseCancelled() {
  ModalResult = mrCancel;
  close();
}
