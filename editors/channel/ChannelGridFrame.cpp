#include "editors/channel/ChannelGridFrame.h"

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

bool ChannelInTypeMask(const T_Channel& c, int Mask, int SubType, int ExcludeSubType) {
  const int typ = c.Data.Status.Typ;
  const int sub = c.Data.Status.SubTyp;
  if ((typ & Mask) == 0) return false;
  if (!(Mask == 64 || (typ & 64) == 0 || Mask == 0xFFFF)) return false;
  if (SubType == 0) return (sub & ExcludeSubType) == 0;
  return (sub & SubType) != 0 || (SubType == 0xFFFF && sub == 0);
}

bool ChannelOnCanPort(const TBasicLogger& Logger, const T_Channel& c, int CanPort, bool SelectByResolution,
                      bool Select16Bit) {
  if ((c.Data.Status.Typ & (4 | 8)) == 0) return false;
  if ((c.Data.Params.P3 & 0x0F) != CanPort && Logger.Setting.InterfaceSetting.size() > 1) return false;
  if (SelectByResolution && ((c.Data.Status.Resolution <= 16) != Select16Bit)) return false;
  return true;
}

TChannelGridFrame::TChannelGridFrame(QWidget* parent) : QFrame(parent) { LoadColumns(); }

void TChannelGridFrame::LoadColumns() {
  ColOrder = GridColumnOrder(ReadGridColumns());
  for (int i = 0; i < kGridColumnCount; ++i) widths_[static_cast<std::size_t>(i)] = GridColumnWidth(i);
}

template <class Take>
void TChannelGridFrame::Fill(TBasicLogger* Logger, bool live, Take take) {
  LiveValuesEnabled = live;
  LoggerOfGrid = Logger;
  Puffer.clear();
  row_ = 0;
  if (!Logger || !Logger->Channels()) return;
  const T_Channels& list = *Logger->Channels();
  for (int i = 0; i < list.Count(); ++i)
    if (T_Channel* c = list.GetObject(i); c && take(*c)) Puffer.push_back(c);
  if (live) ComputeUpdateMessage = true;
}

void TChannelGridFrame::ShowDataLogger(TBasicLogger* Logger) { ShowDataLoggerMasked(Logger, 0xFFFF, 0xFFFF, 0); }

void TChannelGridFrame::ShowDataLoggerStatic(TBasicLogger* Logger) {
  Fill(Logger, false, [](const T_Channel& c) { return ChannelInTypeMask(c, 0xFFFF, 0xFFFF, 0); });
}

void TChannelGridFrame::ShowDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType) {
  Fill(Logger, true, [&](const T_Channel& c) { return ChannelInTypeMask(c, Mask, SubType, ExcludeSubType); });
}

void TChannelGridFrame::ShowDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution,
                                          bool Select16Bit) {
  Fill(Logger, true, [&](const T_Channel& c) {
    return ChannelOnCanPort(*Logger, c, CanPort, SelectByResolution, Select16Bit);
  });
}

void TChannelGridFrame::ShowDataLoggerByGroup(TBasicLogger* Logger, int Gruppe) {
  Fill(Logger, true, [&](const T_Channel& c) { return c.GetIsInGroup(Gruppe); });
}

void TChannelGridFrame::ShowDataDisplayByPage(TBasicLogger* Logger, int) {
  Fill(Logger, true, [](const T_Channel& c) { return c.Data.Status.Typ == 64; });
}

void TChannelGridFrame::RefreshData() {}

void TChannelGridFrame::UpdateGrid() {}

void TChannelGridFrame::SetLoggerToNil() {
  LoggerOfGrid = nullptr;
  Puffer.clear();
  ComputeUpdateMessage = false;
}

void TChannelGridFrame::GetGridSelection(TChannelArray& SelectionArray, const TChannelArray* SourceArray) {
  SelectionArray.clear();
  for (T_Channel* c : SourceArray ? *SourceArray : Puffer)
    if (c && c->Data.Selected) SelectionArray.push_back(c);
}

void TChannelGridFrame::NextChannel(int FieldToSet) {
  ++NextChannelCalls;
  LastFieldToSet = FieldToSet;
  if (row_ + 1 < static_cast<int>(Puffer.size())) ++row_;
}

void TChannelGridFrame::PrevChannel(int FieldToSet) {
  ++PrevChannelCalls;
  LastFieldToSet = FieldToSet;
  if (row_ > 0) --row_;
}

void TChannelGridFrame::ChangesMade(T_Channel& Channel) {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) id = ChannelObjectId(*systems, Channel);
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, id.ToMessageArgument());
}
