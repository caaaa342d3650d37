#include "editors/channel/ChannelSettFrame.h"

TChannelSettFrame::TChannelSettFrame(QWidget* parent) : QFrame(parent) {}

void TChannelSettFrame::SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool) {
  ++SetDataCalls;
  Logger = aLogger;
  Channel = aChannel;
  HeldChange = false;
}

void TChannelSettFrame::GetData() { ++GetDataCalls; }

void TChannelSettFrame::ShowChannel(TChannelSettFrame* Frame, TBasicLogger* Logger, T_Channel* Channel) {
  if (!Frame || !Channel) return;
  Frame->SetData(Logger, Channel, false);
  Frame->loadedByShow_ = true;
}

bool TChannelSettFrame::ChannelChanged(TChannelSettFrame* Frame) {
  if (!Frame || !Frame->loadedByShow_) return false;
  Frame->loadedByShow_ = false;
  Frame->GetData();
  const bool changed = Frame->HeldChange;
  Frame->HeldChange = false;
  return changed;
}
