#pragma once
// The channel editor frame on the main window's page "EinzelKanalSeite".
// For now it holds the channel it shows and whether the user changed it;
// its fields and pages come with the channel editor, which keeps these
// operations and their calls.
#include <QFrame>

class TBasicLogger;
class T_Channel;

class TChannelSettFrame : public QFrame {
 public:
  explicit TChannelSettFrame(QWidget* parent = nullptr);

  TBasicLogger* Logger = nullptr;
  T_Channel* Channel = nullptr;

  // Loads a channel of a logger into the frame; SendCalcError asks for the
  // message of a calculation formula that does not hold.
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool SendCalcError);
  // Writes the frame's fields back into its channel.
  void GetData();

  // Loads a channel into the frame docked in the main window; nothing for
  // no channel.
  static void ShowChannel(TChannelSettFrame* Frame, TBasicLogger* Logger, T_Channel* Channel);
  // True (once) when the channel loaded by ShowChannel was changed in the
  // frame since; the change is then stored into the channel.
  static bool ChannelChanged(TChannelSettFrame* Frame);

  // Set by the frame's fields when the user edits (tests set it directly).
  bool HeldChange = false;
  int SetDataCalls = 0;
  int GetDataCalls = 0;

 private:
  bool loadedByShow_ = false;
};
