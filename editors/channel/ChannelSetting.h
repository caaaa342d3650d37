#pragma once
// The modal window "Channel-Setting": one channel of a logger in a channel
// editor frame with OK, Cancel, Apply, Next and Previous. The program
// creates it once at start, right after the main window, and it lives until
// the program ends; the main window reads whether it is visible and its
// editor frame. The frame is made when the window first edits a channel.
#include <functional>
#include <string>

#include "frame/widgets/UniForm.h"
#include "editors/channel/ChannelSettModel.h"

class QPushButton;
class TBasicLogger;
class TChannelSettFrame;
class T_Channel;


class TfChannelSetting : public TfUniForm {
 public:
  explicit TfChannelSetting(QWidget* parent = nullptr);
  ~TfChannelSetting() override;

  // The channel editor frame of the window; none until the first edit.
  TChannelSettFrame* ChannelSettFrame = nullptr;
  TChannelSettFrame* Frame();

  bool First = true;
  int FieldToSet = 0;
  TChannelEditType ChannelEditType = cetNormal;

  // Apply: ends with OK and asks the main window to send the setting to the
  // device (1046 with code 4).
  void ApplyButtonClick();
  // Ends the window as cancelled.
  void CloseCancelled();
  void OkClick();
  // Next / previous channel: ends like OK and asks for the neighbour.
  void DownButtonClick();
  void UpButtonClick();
  // The record now in the frame becomes the reference of the change check.
  void OverwriteOrgChannelData();
  // The device zero of the frame's zero buttons (the calibration dialogs'
  // by default); what it leaves in the record is no longer an edit.
  std::function<void(T_Channel&)> DeviceZero;
  // Shows the window application-modal until it ends; true with OK.
  bool RunModal();

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* NextButton() const { return down_; }
  QPushButton* PrevButton() const { return up_; }

 protected:
  std::int64_t HandleMessage(const platform::WindowMessage& m) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormShow();
  bool PageKey(int key);
  void EndWith(int result);

  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* up_ = nullptr;
  QWidget* body_ = nullptr;
};

extern TfChannelSetting* fChannelSetting;

// Edits a channel in the channel-setting window. True when the window ended
// with OK (or Apply, Next, Previous) and the record differs from the one
// loaded; Cancel puts the loaded record back.
bool EditChannel(TBasicLogger* Logger, T_Channel* Channel, TChannelEditType EditType, int FieldToSet);
