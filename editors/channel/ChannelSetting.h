#pragma once
// The separate channel-setting window. The program creates it once at
// start, right after the main window, and it lives until the program ends;
// the main window reads whether it is visible and its editor frame. The
// frame itself comes with the channel editor.
#include "app/UniForm.h"

class TChannelSettFrame;

class TfChannelSetting : public TfUniForm {
 public:
  explicit TfChannelSetting(QWidget* parent = nullptr);
  ~TfChannelSetting() override;

  // The channel editor frame of the window; none until the editor exists.
  TChannelSettFrame* ChannelSettFrame = nullptr;

  // How the window ended (mrOk, mrCancel of frame/MessageBoxes.h).
  int ModalResult = 0;
  // Apply: ends with OK and asks the main window to send the setting to the
  // device (1046 with code 4).
  void ApplyButtonClick();
  // Ends the window as cancelled.
  void CloseCancelled();
};

extern TfChannelSetting* fChannelSetting;
