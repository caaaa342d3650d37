/*
 * Carries out the channel commands of tree and grid: live bars, calibration, switching, groups,
 * CAN port moves, file edits, copy and paste, and the popup menu states. A typical command
 * collects object ids under the collection's lock, releases it while a question is open, then
 * locks again and resolves the ids afresh, since channels may have been re-read meanwhile. Changes
 * go into the logger's setting, are flagged there and reported through posted events. The copy,
 * move and grid state lists link the menu and copy commands to the later paste or move. Windows
 * and dialogs are reached through hooks.
 */
#include "app/ChannelCommands.h"

#include <algorithm>

#include "app/MainWindowStart.h"
#include "app/VectorSize.h"
#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridData.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/MinMaxSampling.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/SendTo.h"
#include "editors/channel/ValuePrompts.h"
#include "frame/StatusWindow.h"
#include "frame/ParamHandler.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/Interface.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

std::string ChannelText(int number) { return SettingsServices().TranslatorText(number); }

// Either type bit, 4 or 8, makes a CAN channel; MaskOfKind gives the same two bits for kinds 9 and
// 10.
bool IsCanChannel(const TLoggerChannel& d) { return (d.Status.Typ & 0xC) != 0; }
// The low four bits of P3 hold the port, 0 to 15. The other bits carry something else, so code
// that changes the port must mask them in again.
int CanPortOf(const TLoggerChannel& d) { return d.Params.P3 & 15; }

int InterfaceKind(const TInterfaceComponent& i) { return i.Data.Typ; }
bool InRange(int k, int lo, int hi) { return k >= lo && k <= hi; }
bool IsChannelKind(int k) { return InRange(k, 3, 10) || InRange(k, 25, 31) || k == 49; }
bool IsGroupKind(int k) { return InRange(k, nodekind::GroupBase, nodekind::GroupBase + 32); }
bool IsDeviceKind(int k) { return InRange(k, 13, 15) || k == 18 || k == 39 || k == 47; }

// Gives the type bit that the channels under a node of this kind share, or 0 for a kind without
// one. Kinds 7 and 25 to 31 share bit 64.
int MaskOfKind(int k) {
  switch (k) {
    case 3: return 2;
    case 4: return 1;
    case 5: return 128;
    case 6: return 16;
    case 8: return 32;
    case 9: return 4;
    case 10: return 8;
    case 49: return 2048;
    default: return (k == 7 || InRange(k, 25, 31)) ? 64 : 0;
  }
}

// The interface component of the logger's CAN port Number.
const TInterfaceComponent* CanInterface(const TBasicLogger& l, int Number) {
  // A port number is the position among the interfaces of kinds 1, 4, 5 and 6, not the position in
  // the list. With interface kinds 2, 1, 5, port 0 is the second entry and port 1 the third; a
  // number beyond the last gives null.
  int seen = 0;
  for (const TInterfaceComponent& i : l.Setting.InterfaceSetting) {
    const int k = InterfaceKind(i);
    if (k != 1 && k != 4 && k != 5 && k != 6) continue;
    if (seen++ == Number) return &i;
  }
  return nullptr;
}

// Appends to the lines already there; when reading fails they stay untouched.
bool ReadLines(const std::string& file, std::vector<std::string>& lines) {
  std::string text;
  if (!platform::ReadWholeFile(file, text)) return false;
  for (std::string& line : SplitTextLines(text)) lines.push_back(std::move(line));
  return true;
}

// What a window changed in a working copy of a channel goes onto the
// channel as it is now: the parts the window left alone keep what a re-read
// of the device may have put there meanwhile.
template <class T>
void TakeChanged(T& live, const T& before, const T& after) {
  if (!(after == before)) live = after;
}

void MergeChannelEdit(TLoggerChannel& live, const TLoggerChannel& before, const TLoggerChannel& after) {
  if (!(after.Status == before.Status)) {
    // The value cell pointer belongs to the live channel, while the edited status comes from a
    // copy. It is saved around the assignment, so the channel keeps its own cell whatever the copy
    // pointed to.
    std::uint32_t* cell = live.Status.LastValue;
    live.Status = after.Status;
    live.Status.LastValue = cell;
  }
  TakeChanged(live.Params, before.Params, after.Params);
  TakeChanged(live.Calc, before.Calc, after.Calc);
  TakeChanged(live.Name, before.Name, after.Name);
  TakeChanged(live.Format, before.Format, after.Format);
  TakeChanged(live.User, before.User, after.User);
  TakeChanged(live.Diverse, before.Diverse, after.Diverse);
  TakeChanged(live.FixFormula, before.FixFormula, after.FixFormula);
  TakeChanged(live.TempCorrection, before.TempCorrection, after.TempCorrection);
  TakeChanged(live.LEDUsage, before.LEDUsage, after.LEDUsage);
  TakeChanged(live.AccCompensation, before.AccCompensation, after.AccCompensation);
  TakeChanged(live.Additional, before.Additional, after.Additional);
}

// The last line gets its CR LF too; an empty list gives an empty text.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

// Maps the node's kind to what the bars show. A channel kind with children stands for all channels
// of its type, without children for the one channel, and then only if it may be edited. A group's
// number is its distance from the base: GroupBase + 3 gives group 3. Kinds that match no branch,
// and a locked single channel, leave the request as constructed.
TLiveBarRequest LiveBarRequestOfNode(const TTreeNode& Node, bool ChannelEditable) {
  TLiveBarRequest r;
  const int k = Node.Kind;
  if (IsChannelKind(k)) {
    if (Node.HasChildren()) {
      r.What = TLiveBarRequest::Kind::ByType;
      r.Mask = MaskOfKind(k);
    } else if (ChannelEditable) {
      r.What = TLiveBarRequest::Kind::Channel;
      r.Number = Node.Data.Index;
    }
  } else if (k == nodekind::Channels || InRange(k, 20, 22) || k == 37 || k == 50 || k == 52 || k == 57 ||
             IsDeviceKind(k) || k == nodekind::System) {
    r.What = TLiveBarRequest::Kind::Logger;
  } else if (k == nodekind::CanInterfaceUsed || k == nodekind::CanInterfaceUnused) {
    r.What = TLiveBarRequest::Kind::CanPort;
    r.Mask = 4;
    r.Number = Node.Number;
  } else if (IsGroupKind(k)) {
    r.What = TLiveBarRequest::Kind::Group;
    r.Number = k - nodekind::GroupBase;
  }
  return r;
}

// Puts a CAN channel back to a neutral state in place, keeping its port and its channel number.
// Base is what the numbering starts from: channel number 20 with Base 16 is named "CAN#4". The
// caller reports the change.
void ResetCanChannel(T_Channel& Channel, int Base) {
  TLoggerChannel& d = Channel.Data;
  d.Calc.Multi = 1;
  d.Calc.Divi = 1;
  d.Calc.Offset = 0;
  d.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
  d.Calc.DataType = 0;
  d.Name.Dimension = "";
  d.Name.Prefix = "";
  d.Name.Name = "CAN#" + std::to_string(d.User.ChannelNr - Base);
  d.Params.P1 = 0;
  d.Params.P2 = 0;
  // Only the port survives: 0x72 becomes 0x02, so a reset does not move the channel to another
  // bus.
  d.Params.P3 &= 15;
  d.Params.MinAlarm = d.Params.MaxAlarm = d.Params.MinWarn = d.Params.MaxWarn = 0;
  // Bits 0, 6 and 7 and everything above bit 7 go; bits 1 to 5 stay.
  d.Status.Mode &= 0x3E;
  d.Name.SensorInfo = "";
  d.Name.SensorTyp = 0;
  d.Name.SensorSerNum = "";
  // The temperature correction is reset only on channels whose sub-type has bit 12; on others its
  // fields stay as they are.
  if (d.Status.SubTyp & (1 << 12)) {
    d.TempCorrection.M1 = 0;
    d.TempCorrection.O1 = 65535;
    d.TempCorrection.M2 = 0;
    d.TempCorrection.O2 = 0;
  }
}

// Gives the hooks a default each, so that the commands can call them without testing. Questions
// that have no dialog of their own here answer false, which the callers take as cancelled; the
// grid hooks report no logger and no rows.
TChannelCommands::TChannelCommands(TMainWindowStart& Window) : w_(Window) {
  hooks_.GridLogger = [] { return TObjectId{}; };
  hooks_.GridSelection = [] { return std::vector<int>{}; };
  hooks_.GridDestinations = [](std::vector<T_Channel*>&) { return std::vector<int>{}; };
  hooks_.ShowLiveBars = [](const TLiveBarRequest&) {};
  hooks_.Calibrate = [](const std::vector<T_Channel*>& c, const std::function<void()>& follow) {
    return MinMaxSampleCalibrate(c, follow);
  };
  hooks_.ZeroSet = [](const std::vector<T_Channel*>& c, const std::function<void()>& follow) {
    return MinMaxSampleZeroSet(c, follow);
  };
  hooks_.AskRealValue = [](const std::string& caption, const std::string& prompt, double& value) {
    return ::AskRealValue(caption, prompt, value, true);
  };
  hooks_.EditChannelGroups = [](int, int, int&, int&) { return false; };
  hooks_.AskCanPort = [](TCanPortPrompt&, int&) { return false; };
  hooks_.PostEvent = [](std::int64_t code, std::int64_t arg) {
    SettingsServices().PostMainWindowMessage(kMsgEvent, code, arg);
  };
  hooks_.RefreshGrid = [this] {
    if (!w_.View()) return;
    // The rows show the changed switches and names, not only new values;
    // a grid behind another page may list channels no longer held.
    if (w_.ActivePage == "KanalGruppenSeite") w_.View()->RefreshGrid();
    w_.View()->RefreshLiveValues();
  };
  CopyNode = CutNode = [] { return static_cast<const TTreeNode*>(nullptr); };
  hooks_.AskSamplingRate = [](double, double&) { return false; };
  hooks_.CopySetting = [](TBasicLogger&, TBasicLogger&, int kind, bool, int, int) {
    ProtWarning("The setting copy of kind " + std::to_string(kind) + " is not available");
    return false;
  };
  // Without All, a single copied channel stays in the list and a longer list goes. The move list
  // and the state go either way, so the grid menu offers neither paste nor insert afterwards.
  hooks_.ClearClipboard = [this](bool All) {
    if (All || ChannelCopyArray.size() > 1) ChannelCopyArray.clear();
    ChannelMoveArray.clear();
    GridCopyState = TGridCopyState::None;
  };
  hooks_.CompleteAllLoggers = [] {};
  hooks_.AskSendToDestination = [](TLoggerSystem&, TBasicLogger&, TBasicLogger*&) { return false; };
  hooks_.AskCanPortCopySource = [](TBasicLogger&, TBasicLogger&, int&) { return false; };
  hooks_.AskCanPortCopyDestination = [](TBasicLogger&, TBasicLogger&, int&) { return false; };
  hooks_.SendChannelsTo = [](TBasicLogger&, TBasicLogger&, const std::vector<T_Channel*>&, int, int) {
    ProtWarning("Sending channels to another device is not available");
  };
  hooks_.CheckVectorSize = [](TBasicLogger& Logger) { ::CheckVectorSize(Logger); };
}

// Marks the setting and posts the channel's id as a message argument, so the main window reacts
// later and not inside the caller's loop. The callers hold the collection's lock, which the id
// lookup relies on; without a collection only the mark is set.
void TChannelCommands::ChannelChanged(TBasicLogger& Logger, int Index) {
  Logger.Setting.SettingChanged = true;
  if (TLoggerSystemCollection* systems = w_.Comm.Systems())
    hooks_.PostEvent(1000, ChannelObjectId(*systems, Logger, Index).ToMessageArgument());
}

// Resolves the grid's logger and selected rows to live pointers. They hold only while the caller
// keeps the collection locked. Rows without a channel are left out, so the result can be shorter
// than the selection. Many callers want just Logger and walk the selection themselves, because
// they also need the indexes.
std::vector<T_Channel*> TChannelCommands::SelectedGridChannels(TBasicLogger*& Logger) {
  std::vector<T_Channel*> out;
  Logger = nullptr;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return out;
  Logger = ResolveLogger(*systems, hooks_.GridLogger());
  if (!Logger || !Logger->Channels()) return out;
  for (int i : hooks_.GridSelection())
    if (T_Channel* c = Logger->Channels()->GetObject(i)) out.push_back(c);
  return out;
}

// Works out the request under the lock and acts on it after releasing it, since a message or a
// window opened with the collection held would block the other threads that need it.
void TChannelCommands::ShowLiveBars() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node) return;
  TLiveBarRequest r;
  bool notEditable = false;
  {
    // The channel's page is filled with the collection held.
    platform::HeldMessages held;
    auto lock = systems->Lock();
    TBasicLogger* logger = w_.Tree.GetLoggerFromNode(node);
    // A system node names no single logger, so the system's own choice for index -1 is taken.
    if (node->Kind == nodekind::System)
      if (TLoggerSystem* system = ResolveSystem(*systems, node->Data)) logger = system->GetLogger(-1);
    if (!logger) return;
    bool editable = false;
    if (IsChannelKind(node->Kind) && !node->HasChildren())
      if (T_Channel* c = ResolveChannel(*systems, node->Data)) editable = IsEditableChannel(c->Data);
    r = LiveBarRequestOfNode(*node, editable);
    // The request carries an id and not the pointer, because it is used after the lock has gone.
    r.Logger = LoggerObjectId(*systems, *logger);
    notEditable = IsChannelKind(node->Kind) && !node->HasChildren() && !editable;
    if (!notEditable && r.What == TLiveBarRequest::Kind::Channel && w_.View())
      w_.View()->ShowChannel(logger, ResolveChannel(*systems, node->Data));
  }
  if (notEditable) {
    platform::Ui().ShowMessage(ChannelText(1000010));
    return;
  }
  if (r.What != TLiveBarRequest::Kind::None) hooks_.ShowLiveBars(r);
}

// Runs in three steps: the editable channels are collected and copied under the lock, the window
// works on the copies unlocked, and what it changed is merged into the live channels under a new
// lock. Events and repainting follow once that lock is released. FromGrid takes the grid's
// selection, otherwise the selected tree node decides which channels are meant.
void TChannelCommands::CalibrateOrZero(bool Calibrate, bool FromGrid) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node) return;
  // The window works on copies, named by id: the search thread goes on
  // reading live values meanwhile (and may re-read the channels).
  struct TWork {
    TObjectId Id;
    TLoggerChannel Before;
    std::unique_ptr<T_Channel> Copy;
  };
  std::vector<TWork> work;
  TObjectId loggerId;
  {
    auto lock = systems->Lock();
    std::vector<T_Channel*> channels;
    TBasicLogger* logger = nullptr;
    // Null is accepted, so lookups that may fail can be passed in directly; locked channels drop
    // out here for every kind of selection.
    auto addEditable = [&](T_Channel* c) {
      if (c && IsEditableChannel(c->Data)) channels.push_back(c);
    };
    if (FromGrid) {
      for (T_Channel* c : SelectedGridChannels(logger)) addEditable(c);
    } else {
      logger = w_.Tree.GetLoggerFromNode(node);
      if (logger && logger->Channels()) {
        const int k = node->Kind;
        // The order of the branches matters: nodes that stand for a whole device usually have
        // children too, and must take the full channel list before the child walk is tried.
        if (IsDeviceKind(k) || k == nodekind::FileLogger || k == nodekind::ConnectedRecording ||
            k == nodekind::Channels || IsLoggerNodeKind(k)) {
          for (int i = 0; i < logger->Channels()->Count(); ++i) addEditable(logger->Channels()->GetObject(i));
        } else if (IsGroupKind(k)) {
          for (int i = 0; i < logger->Channels()->Count(); ++i)
            if (T_Channel* c = logger->Channels()->GetObject(i); c->GetIsInGroup(k - nodekind::GroupBase)) addEditable(c);
        } else if (node->HasChildren()) {
          // Looks two levels down, so channels that sit below an intermediate node are found as
          // well; nodes deeper than that are not visited.
          for (const auto& child : node->Children) {
            if (child->Data.Kind == TObjectKind::Channel) addEditable(ResolveChannel(*systems, child->Data));
            for (const auto& grandchild : child->Children)
              if (grandchild->Data.Kind == TObjectKind::Channel) addEditable(ResolveChannel(*systems, grandchild->Data));
          }
        } else if (node->Data.Kind == TObjectKind::Channel) {
          addEditable(ResolveChannel(*systems, node->Data));
        }
      }
    }
    if (logger && !channels.empty()) {
      loggerId = LoggerObjectId(*systems, *logger);
      bool reset = false;
      for (T_Channel* c : channels) {
        // Only calibration resets an overflowing fix formula; zero setting leaves it alone.
        if (!Calibrate || !FixFormulaOverflows(c->Data)) continue;
        ResetFixFormula(c->Data);
        // The report needs the channel's index, which is found by comparing pointers.
        for (int i = 0; i < logger->Channels()->Count(); ++i)
          if (logger->Channels()->GetObject(i) == c) ChannelChanged(*logger, i);
        reset = true;
      }
      // Posted once after the loop, however many formulas were reset; event 4 starts Apply again.
      if (reset) hooks_.PostEvent(4, 0);
      // Copied after the resets, so Before already holds the reset formula. The merge later
      // compares against it and sees only what the window itself changed.
      for (T_Channel* c : channels) work.push_back({ChannelObjectId(*systems, *c), c->Data, std::make_unique<T_Channel>(*c)});
    }
  }
  if (work.empty()) {
    platform::Ui().ShowMessage(ChannelText(1000010));
    return;
  }
  // Plain pointers into the work list's copies. The list is not changed from here on, so they stay
  // valid as long as the window runs.
  std::vector<T_Channel*> copies;
  for (const TWork& w : work) copies.push_back(w.Copy.get());
  // Looked up afresh each time: communication may restart while the window
  // is up, and ids of an old collection name nothing in a new one.
  const auto follow = [this, &work] {
    TLoggerSystemCollection* now = w_.Comm.Systems();
    if (!now) return;
    auto lock = now->Lock();
    for (TWork& w : work)
      if (const T_Channel* live = ResolveChannel(*now, w.Id)) w.Copy->SetValue(live->Value());
  };
  // False drops the copies, and nothing from the window reaches the live channels.
  if (!(Calibrate ? hooks_.Calibrate(copies, follow) : hooks_.ZeroSet(copies, follow))) return;
  std::vector<TObjectId> changed;
  bool fixpoint = false;
  {
    TLoggerSystemCollection* now = w_.Comm.Systems();
    if (!now) return;
    auto lock = now->Lock();
    TBasicLogger* logger = ResolveLogger(*now, loggerId);
    if (!logger) return;
    for (TWork& w : work) {
      // A copy equal to its start state needs no lookup and no merge. A channel that no longer
      // resolves is skipped too, while the others still get their changes.
      T_Channel* live = w.Copy->Data == w.Before ? nullptr : ResolveChannel(*now, w.Id);
      if (!live) continue;
      MergeChannelEdit(live->Data, w.Before, w.Copy->Data);
      // Asked after the merge, because the new calibration is what counts; one such channel is
      // enough to start Apply again.
      fixpoint = fixpoint || live->HasToBeCalibratedOverFixpoint();
      changed.push_back(w.Id);
    }
    logger->Setting.SettingChanged = true;
  }
  // Changed behind the editors: a shown editor shows the new calibration
  // rather than storing its fields over it.
  for (const TObjectId& id : changed) hooks_.PostEvent(7000, id.ToMessageArgument());
  if (fixpoint) hooks_.PostEvent(4, 0);
  w_.Tree.RefreshNodeTexts();
  if (Calibrate && hooks_.RefreshGrid) hooks_.RefreshGrid();
  w_.ApplyEnabled = true;
  if (w_.View()) w_.View()->EnableApply(true);
}

// Shifts the selected channel's offset so that it shows the value entered. The question runs
// unlocked between two locked blocks.
void TChannelCommands::SetToValue() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || node->Data.Kind != TObjectKind::Channel) return;
  TBasicLogger* logger = nullptr;
  T_Channel* channel = nullptr;
  double value = 0;
  std::string name;
  {
    auto lock = systems->Lock();
    logger = ResolveLogger(*systems, node->Data);
    channel = ResolveChannel(*systems, node->Data);
    if (!logger || !channel) return;
    value = GetChannelValue(channel);
    name = channel->Data.Name.Name.str();
  }
  const double offered = value;
  if (!hooks_.AskRealValue(ChannelText(1040002), ChannelText(1040001) + " " + name, value)) return;
  // OK on the value offered sets the channel to what it shows: nothing.
  if (value == offered) return;
  {
    platform::HeldMessages held;
    auto lock = systems->Lock();
    // Both pointers are looked up again: those from before the question may be stale, since a
    // re-read can have replaced the channels while it was open.
    logger = ResolveLogger(*systems, node->Data);
    channel = ResolveChannel(*systems, node->Data);
    if (!logger || !channel) return;
    // A fixpoint channel is adjusted through its raw integer value and can refuse; the plain
    // offset calibration has no failure to report here. After a refusal control leaves the block,
    // so the message below appears with the lock released.
    bool set = true;
    if (channel->HasToBeCalibratedOverFixpoint())
      set = AdjustFixOffset(*channel, static_cast<std::int32_t>(channel->Value()), value);
    else
      CalibrateChannelOffset(*channel, value);
    if (set) {
      if (w_.View()) w_.View()->ShowChannel(logger, channel);
      ChannelChanged(*logger, node->Data.Index);
      return;
    }
  }
  platform::Ui().ShowMessage(ChannelText(3020001));
}

// Switches the selected channels on or off. Event reports go out per channel, the grid is
// refreshed once after the lock is released.
void TChannelCommands::SwitchChannels(bool On) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = nullptr;
    SelectedGridChannels(logger);
    if (!logger) return;
    for (int i : hooks_.GridSelection()) {
      T_Channel* c = logger->Channels()->GetObject(i);
      // Sub-type bit 0x80 marks a channel that can be switched. Channels without it and channels
      // already in the wanted state are passed over, so they cause no change mark.
      if (!c || !(c->Data.Status.SubTyp & 0x80) || c->SwitchedOn() == On) continue;
      c->SetSwitchedOn(On);
      ChannelChanged(*logger, i);
    }
  }
  hooks_.RefreshGrid();
}

// The two directions differ: Off also switches the channel itself off where that is possible,
// while On sets only the recording bit and leaves a switched-off channel off.
void TChannelCommands::SwitchRecording(bool On) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = nullptr;
    SelectedGridChannels(logger);
    if (!logger) return;
    for (int i : hooks_.GridSelection()) {
      T_Channel* c = logger->Channels()->GetObject(i);
      if (!c) continue;
      bool changed = false;
      // A channel that can be switched off goes off with its recording.
      if (!On && (c->Data.Status.SubTyp & 0x80) && c->SwitchedOn()) {
        c->SetSwitchedOn(false);
        changed = true;
      }
      // Sub-type bit 0x40 allows the recording to be changed, mode bit 0x40 holds its state. With
      // sub-type 0xC0, a channel that is on and recorded loses both states on Off but is reported
      // once.
      if ((c->Data.Status.SubTyp & 0x40) && ((c->Data.Status.Mode & 0x40) != 0) != On) {
        if (On) c->Data.Status.Mode |= 0x40;
        else c->Data.Status.Mode &= ~0x40;
        changed = true;
      }
      if (changed) ChannelChanged(*logger, i);
    }
  }
  hooks_.RefreshGrid();
}

void TChannelCommands::EditGroups() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  // Two summaries of the selection: orMask collects the groups at least one channel is in, andMask
  // those shared by all. Channels in 0b0011 and 0b0110 give 0b0111 and 0b0010, so a group in the
  // first but not the second is mixed. Starting andMask with all bits set lets the first channel
  // decide.
  int orMask = 0, andMask = ~0;
  std::vector<TObjectId> ids;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = nullptr;
    SelectedGridChannels(logger);
    if (!logger) return;
    for (int i : hooks_.GridSelection())
      if (T_Channel* c = logger->Channels()->GetObject(i)) {
        orMask |= c->Data.Diverse.InGruppen;
        andMask &= c->Data.Diverse.InGruppen;
        ids.push_back(ChannelObjectId(*systems, *logger, i));
      }
  }
  if (ids.empty()) return;
  int add = 0, remove = 0;
  if (!hooks_.EditChannelGroups(orMask, andMask, add, remove)) return;
  auto lock = systems->Lock();
  for (const TObjectId& id : ids) {
    TBasicLogger* logger = ResolveLogger(*systems, id);
    T_Channel* c = ResolveChannel(*systems, id);
    if (!logger || !c) continue;
    // Remove is applied last and wins over add. Groups 0b0011 with add 0b0100 and remove 0b0001
    // become 0b0110; groups in neither mask keep each channel's own state.
    const std::int32_t groups = (c->Data.Diverse.InGruppen | add) & ~remove;
    // Only a channel whose groups change is a change (OK on the boxes as
    // they opened changes nothing).
    if (groups == c->Data.Diverse.InGruppen) continue;
    c->Data.Diverse.InGruppen = groups;
    ChannelChanged(*logger, id.Index);
  }
}

void TChannelCommands::ResetCanChannels() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = nullptr;
    SelectedGridChannels(logger);
    if (!logger) return;
    // Index of the logger's first CAN channel, from which the reset names are counted. The loop
    // stops at the first hit; without a CAN channel there is nothing to reset.
    int base = -1;
    for (int i = 0; i < logger->Channels()->Count() && base < 0; ++i)
      if (IsCanChannel(logger->Channels()->GetObject(i)->Data)) base = i;
    if (base < 0) return;
    for (int i : hooks_.GridSelection()) {
      T_Channel* c = logger->Channels()->GetObject(i);
      if (!c || !IsCanChannel(c->Data)) continue;
      ResetCanChannel(*c, base);
      ChannelChanged(*logger, i);
    }
  }
  hooks_.RefreshGrid();
}

// Picks the new port, or -1 for no move. With two ports the other one is taken without asking:
// Current 0 gives 1. From three on the user is asked, and choosing the current port counts as no
// move, as does a logger with fewer than two ports.
int TChannelCommands::TargetCanPort(int Count, int Current, TCanPortPrompt& Prompt) {
  if (Count < 2) return -1;
  int port = Current;
  if (Count == 2) port = Current == 0 ? 1 : 0;
  else if (!hooks_.AskCanPort(Prompt, port)) return -1;
  return port == Current ? -1 : port;
}

void TChannelCommands::MoveChannelToOtherCanBus() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || node->Data.Kind != TObjectKind::Channel) return;
  // Pending edits go into the setting first, because the editor is filled anew from the channel
  // after the move.
  if (w_.View()) w_.View()->StoreEditors(false);
  const TObjectId id = node->Data;
  int count = 0, current = 0;
  TCanPortPrompt prompt;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = ResolveLogger(*systems, id);
    T_Channel* c = ResolveChannel(*systems, id);
    if (!logger || !c || !IsCanChannel(c->Data)) return;
    count = logger->NumberOfCanInts();
    current = CanPortOf(c->Data);
    prompt = CanPortPromptFor(*logger, current);
  }
  const int port = TargetCanPort(count, current, prompt);
  if (port < 0) return;
  {
    platform::HeldMessages held;
    auto lock = systems->Lock();
    TBasicLogger* logger = ResolveLogger(*systems, id);
    T_Channel* c = ResolveChannel(*systems, id);
    // Everything is checked again after the question, including that the channel is still a CAN
    // channel, since its port bits are about to be overwritten.
    if (!logger || !c || !IsCanChannel(c->Data)) return;
    // Replaces only the port: P3 0x32 moved to port 1 becomes 0x31.
    c->Data.Params.P3 = (c->Data.Params.P3 & ~15) | port;
    if (w_.View()) w_.View()->ShowChannel(logger, c);
    logger->Setting.SettingChanged = true;
  }
  // The channel goes under its new bus's node now, not at the next Apply:
  // a second move then starts from where the tree shows it.
  ResortMovedChannels();
  // The selection is found again by the channel's id, because sorting changes where its node
  // hangs. Marking and the tree change follow, once the selection is right.
  w_.Tree.Selected = w_.Tree.FindNodeByData(id);
  w_.MarkChanged(id);
  w_.LoggerTreeChange();
}

void TChannelCommands::ResortMovedChannels() {
  w_.Tree.ResortCanNodes();
  if (w_.View()) w_.View()->TreeChanged();
}

// Moves the channels that GridMenuPopup put into ChannelMoveArray, so the menu must have been
// opened first. Current port and prompt come from the first channel alone; that is enough because
// the menu offers the move only when all selected channels share one port.
void TChannelCommands::MoveGridChannelsToOtherCanBus() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || ChannelMoveArray.empty()) return;
  int count = 0, current = 0;
  TCanPortPrompt prompt;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = ResolveLogger(*systems, ChannelMoveArray.front());
    T_Channel* first = ResolveChannel(*systems, ChannelMoveArray.front());
    if (!logger || !first) return;
    count = logger->NumberOfCanInts();
    current = CanPortOf(first->Data);
    prompt = CanPortPromptFor(*logger, current);
  }
  const int port = TargetCanPort(count, current, prompt);
  if (port < 0) return;
  std::vector<TObjectId> moved;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = ResolveLogger(*systems, ChannelMoveArray.front());
    if (!logger) return;
    for (const TObjectId& id : ChannelMoveArray)
      if (T_Channel* c = ResolveChannel(*systems, id); c && IsCanChannel(c->Data)) {
        c->Data.Params.P3 = (c->Data.Params.P3 & ~15) | port;
        // Remembers just the channels really changed; they are marked in the tree after it has
        // been sorted anew and the lock released.
        moved.push_back(id);
      }
    logger->Setting.SettingChanged = true;
  }
  ResortMovedChannels();
  for (const TObjectId& id : moved) w_.MarkChanged(id);
  w_.LoggerTreeChange();
}

// Appends a copy of the selected channel to a channel file: the file is read into a temporary
// channel list, extended by one, renumbered and written back whole. File loggers showing that file
// are then reloaded, so they do not go on showing the old list.
void TChannelCommands::AddChannelToFile(const std::string& FileName) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || node->Data.Kind != TObjectKind::Channel) return;
  TLoggerChannel record;
  {
    auto lock = systems->Lock();
    T_Channel* c = ResolveChannel(*systems, node->Data);
    if (!c) return;
    record = c->Data;
  }
  // A record copied out of its channel refers to no value cell.
  record.Status.LastValue = nullptr;
  std::vector<std::string> lines;
  T_Channels channels;
  // When the file cannot be read the list stays empty, and the file written below holds just the
  // new channel.
  if (ReadLines(FileName, lines)) ReadChannelSettingText(lines, channels);
  channels.SetLength(channels.Count() + 1);
  channels.GetObject(channels.Count() - 1)->Data = record;
  channels.GetObject(channels.Count() - 1)->Data.Status.LastValue = nullptr;
  // The appended record still carries the number it had in its own logger, so the whole list is
  // numbered again before it is written.
  channels.NumberChannels();
  std::vector<std::string> out;
  WriteChannelsToStrings(channels, out);
  std::string error;
  if (!platform::WriteFileAtomic(FileName, JoinCrLf(out), &error)) {
    // The reason names the file: a path, not yet a text of the system.
    ProtError("Writing " + LogPath(FileName) + " failed: " + platform::PathToText(error));
    platform::Ui().ShowMessage(platform::PathToText(error), platform::MessageKind::Error);
    return;
  }
  // Open file loggers of that file read it again.
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    if (!system) continue;
    auto* file = dynamic_cast<TLDataSourceFile*>(system->LoggerDataSource());
    // The paths are compared as plain text, so a logger opened under another spelling of the same
    // path is not reloaded.
    if (!file || file->FileName() != FileName) continue;
    for (const auto& l : system->LoggerImSystem) file->ReadCompleteSetting(l->Setting);
    if (w_.Tree.UpdateLoggerTree(s) && w_.View()) w_.View()->TreeChanged();
  }
}

// Takes the selected channel out of a logger that was opened from a file and writes the file at
// once. Loggers with another data source are refused by the cast. The lock is held throughout,
// because indexes and pointers are used until the tree is rebuilt.
void TChannelCommands::RemoveChannelFromFile() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || node->Data.Kind != TObjectKind::Channel) return;
  const TObjectId id = node->Data;
  auto lock = systems->Lock();
  TBasicLogger* logger = ResolveLogger(*systems, id);
  auto* file = logger ? dynamic_cast<TLDataSourceFile*>(logger->LoggerDataSource()) : nullptr;
  if (!file || !logger->Channels() || id.Index < 0 || id.Index >= logger->Channels()->Count()) return;
  T_Channels& channels = *logger->Channels();
  // Closes the gap by moving each later record one place down, then cuts the last: removing index
  // 2 of 5 copies 3 to 2 and 4 to 3, and leaves 4 channels.
  for (int i = id.Index; i + 1 < channels.Count(); ++i) {
    channels.GetObject(i)->Data = channels.GetObject(i + 1)->Data;
    // The moved record would otherwise still point at the value cell of the channel it came from.
    channels.GetObject(i)->Data.Status.LastValue = nullptr;
  }
  channels.SetLength(channels.Count() - 1);
  // The channels after the removed one move up in the recorded vector.
  channels.UpdateRaPositions();
  file->WriteSettingToFile(logger->Setting, file->FileName());
  // Cleared before the tree is updated, since the selected node stands for the removed channel and
  // may not survive the rebuild.
  w_.Tree.Selected = nullptr;
  for (int s = 1; s <= systems->Count(); ++s)
    if (TLoggerSystem* system = systems->GetLoggerSystem(s); system && system->Holds(logger)) {
      if (w_.Tree.UpdateLoggerTree(s) && w_.View()) w_.View()->TreeChanged();
      break;
    }
}

// Chooses the channels for the CAN export. Without Selection all qualifying ones are taken. On the
// single channel page, and for one selected grid row, the export runs from that channel to the end
// of its port; two or more rows export just their CAN channels. Other pages and an empty grid
// selection fall back to all.
std::vector<T_Channel*> TChannelCommands::CollectExportChannels(bool Selection) {
  std::vector<T_Channel*> out;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return out;
  auto lock = systems->Lock();
  TBasicLogger* logger = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
  if (!logger || !logger->Channels()) return out;
  T_Channels& channels = *logger->Channels();
  auto qualifies = [](const T_Channel* c, bool all) {
    if (!IsCanChannel(c->Data)) return false;
    // In the full export, a channel with a nonzero P1 whose name starts with "CAN_DB_" is left
    // out; rfind with position 0 tests just the start of the name.
    if (all && c->Data.Params.P1 != 0 && c->Data.Name.Name.str().rfind("CAN_DB_", 0) == 0) return false;
    return true;
  };
  auto allQualifying = [&] {
    for (int i = 0; i < channels.Count(); ++i)
      if (qualifies(channels.GetObject(i), true)) out.push_back(channels.GetObject(i));
  };
  // Collects the start channel and the later CAN channels on its port. Starting at index 10 on
  // port 1, a channel 12 on port 0 is skipped and 13 on port 1 is taken. A start that is no CAN
  // channel leads to the full export instead.
  auto fromChannel = [&](int index) {
    T_Channel* c = channels.GetObject(index);
    if (!c) return;
    if (!IsCanChannel(c->Data)) {
      allQualifying();
      return;
    }
    const int port = CanPortOf(c->Data);
    for (int i = index; i < channels.Count(); ++i)
      if (T_Channel* d = channels.GetObject(i); (i == index || qualifies(d, false)) && CanPortOf(d->Data) == port)
        out.push_back(d);
  };
  if (!Selection) {
    allQualifying();
  } else if (w_.ActivePage == "EinzelKanalSeite" && w_.Tree.Selected && w_.Tree.Selected->Data.Kind == TObjectKind::Channel) {
    fromChannel(w_.Tree.Selected->Data.Index);
  } else if (w_.ActivePage == "KanalGruppenSeite") {
    const std::vector<int> selection = hooks_.GridSelection();
    if (selection.size() >= 2) {
      for (int i : selection)
        if (T_Channel* c = channels.GetObject(i); c && IsCanChannel(c->Data)) out.push_back(c);
    } else if (selection.size() == 1) {
      fromChannel(selection.front());
    } else {
      allQualifying();
    }
  } else {
    allQualifying();
  }
  return out;
}

// Derives the state of the tree's popup entries from the selected node and its logger. It changes
// nothing, so it can be called each time the menu opens; without a selected node the entries keep
// their initial values, apart from those the kit mode takes away.
TTreePopupItems TChannelCommands::TreePopupMenuPopup() const {
  TTreePopupItems m;
  const TTreeNode* node = w_.Tree.Selected;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (node) {
    const int k = node->Kind;
    m.EditWithNotepad = k == nodekind::FileLogger;
    // True for a node that stands for exactly one channel or value; a parent of the same kind gets
    // none of these entries.
    const bool single = !node->HasChildren() && (InRange(k, 3, 10) || k == 23 || k == 53 || k == 56 || k == 59 || k == 60);
    m.AddToSensorList = m.AddToGpsMap = m.AddToTrackMap = m.SendTo = single;
    m.ValueSetting = m.ManualCalibration = single;
    // Declared empty and filled only if there is a collection; it then holds to the end of this
    // block, which covers the uses of the logger and channel pointers.
    TCollectionLock lock;
    if (systems) lock = systems->Lock();
    TBasicLogger* logger = systems ? w_.Tree.GetLoggerFromNode(node) : nullptr;
    m.RemoveFromFile = single && logger && logger->fConnected == TConnected::Via_File;
    m.CopyToAllOpenFiles = single;
    if (single && (k == nodekind::CanIn || k == nodekind::CanOut) && logger && logger->NumberOfCanInts() > 1) {
      T_Channel* c = ResolveChannel(*systems, node->Data);
      const TInterfaceComponent* own = c ? CanInterface(*logger, CanPortOf(c->Data)) : nullptr;
      // The interface of the channel's own port can carry mode bit 0x40; the move to another bus
      // is then not offered.
      const bool hidden = own && (own->Data.ModeNew & 0x40);
      if (c && !hidden) {
        m.MoveToOtherCanBus = true;
        // With exactly two ports the target is certain, so the caption can name it. With more, the
        // target is asked for only when the command runs.
        if (logger->NumberOfCanInts() == 2)
          m.MoveCaption = ": " + logger->GetCanRFIntefaceName(CanPortOf(c->Data) == 0 ? 1 : 0);
      }
    }
    m.SaveSubtree = k != nodekind::System;
    m.PasteEnabled = CopyNode() != nullptr;
    m.CopyEnabled = k != nodekind::Interfaces && k != nodekind::CanInterfaceUsed && k != nodekind::CanInterfaceUnused;
    m.LoadFileAndSend = GetLoadFileAndSendWanted() && IsDeviceKind(k);
    m.Cut = k == nodekind::CanIn && !node->HasChildren();
    m.Insert = k == nodekind::CanInterfaceUsed || k == nodekind::CanInterfaceUnused || m.Cut;
    const TTreeNode* cut = CutNode();
    // The cut channel may not go to its own parent or to a sibling there, where it already is.
    m.InsertEnabled = cut && node != cut->Parent && node->Parent != cut->Parent;
    if (logger) {
      m.SelectSendAfterDownload = true;
      m.RemoveSendAfterDownload =
          HasSendSettingAfterDownload(static_cast<std::uint32_t>(logger->Setting.LoggerSetting.Version.SerienNr));
    }
  }
  // Comes last so that the kit mode overrides whatever the node allowed above.
  if (w_.Tree.ActAsKitSystem) {
    m.Calibration = m.ManualCalibration = m.ZeroSetting = m.ValueSetting = false;
    m.EditWithNotepad = m.LoadFileAndSend = m.AddToGpsMap = m.AddToTrackMap = false;
    m.EditingItems = false;
  }
  return m;
}

// Derives the grid menu's state and, as a side effect, fills ChannelMoveArray with the selected
// channels for MoveGridChannelsToOtherCanBus.
TGridPopupItems TChannelCommands::GridMenuPopup() {
  TGridPopupItems m;
  m.PasteEnabled = !ChannelCopyArray.empty() && GridCopyState == TGridCopyState::Copy;
  const TTreeNode* node = w_.Tree.Selected;
  m.Cut = m.Insert = node && node->Kind == nodekind::CanIn && node->HasChildren();
  m.InsertEnabled = m.Insert && !ChannelCopyArray.empty() && GridCopyState == TGridCopyState::Cut;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  // Emptied before the early returns, so a menu opened without a logger leaves no earlier
  // selection behind to be moved.
  ChannelMoveArray.clear();
  if (!systems) return m;
  auto lock = systems->Lock();
  TBasicLogger* logger = nullptr;
  const std::vector<int> selection = hooks_.GridSelection();
  SelectedGridChannels(logger);
  if (!logger) return m;
  // Starts false for an empty selection; otherwise the loop would leave it true without having
  // seen a channel.
  bool allCan = !selection.empty();
  bool anyCan = false;
  int port = -1;
  bool onePort = true;
  for (int i : selection) {
    T_Channel* c = logger->Channels()->GetObject(i);
    if (!c) continue;
    ChannelMoveArray.push_back(ChannelObjectId(*systems, *logger, i));
    const bool can = IsCanChannel(c->Data);
    anyCan = anyCan || can;
    allCan = allCan && can;
    // The first CAN channel sets the port, the later ones are compared with it: ports 1, 1, 0
    // clear onePort. Other channels do not touch it, but they clear allCan, so a mixed selection
    // can still be reset and not moved.
    if (can) {
      if (port < 0) port = CanPortOf(c->Data);
      else if (port != CanPortOf(c->Data)) onePort = false;
    }
  }
  m.ResetCanChannels = anyCan;
  m.MoveToOtherCanBus = allCan && onePort && logger->NumberOfCanInts() > 1;
  if (m.MoveToOtherCanBus && logger->NumberOfCanInts() == 2)
    m.MoveCaption = ": " + logger->GetCanRFIntefaceName(port == 0 ? 1 : 0);
  return m;
}

// Asks for a rate and applies it to the selected channels. Ids are collected under a first lock
// and resolved again under a second one, with the question in between unlocked.
void TChannelCommands::ChangeSamplingRate() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  double mainRate = 0;
  std::vector<TObjectId> ids;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = nullptr;
    SelectedGridChannels(logger);
    if (!logger) return;
    mainRate = logger->LoggerMainSampling();
    for (int i : hooks_.GridSelection())
      if (logger->Channels()->GetObject(i)) ids.push_back(ChannelObjectId(*systems, *logger, i));
  }
  if (ids.empty()) return;
  double rate = 0;
  if (!hooks_.AskSamplingRate(mainRate, rate)) return;
  {
    // The search pauses before the collection is held: on its way to the
    // pause it may need the collection itself.
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    TBasicLogger* logger = ResolveLogger(*systems, ids.front());
    if (!logger) return;
    std::vector<T_Channel*> channels;
    std::vector<int> indexes;
    // The three lists run in step: entry i of each belongs to the same channel. The old rates are
    // compared with what ApplySamplingRate really stored, which need not be the rate entered.
    std::vector<float> before;
    for (const TObjectId& id : ids)
      if (T_Channel* c = ResolveChannel(*systems, id)) {
        channels.push_back(c);
        indexes.push_back(id.Index);
        before.push_back(c->Data.Status.Sampling);
      }
    ApplySamplingRate(channels, rate);
    // A channel that has the rate already is no change.
    for (std::size_t i = 0; i < channels.size(); ++i)
      if (channels[i]->Data.Status.Sampling != before[i]) ChannelChanged(*logger, indexes[i]);
    // Done while the lock is still held, since the check takes the logger by reference.
    hooks_.CheckVectorSize(*logger);
  }
  hooks_.PostEvent(1007, 0);
  hooks_.RefreshGrid();
}

// Remembers the selection by id, not by content: a paste takes the channels as they are at that
// time, and ids that no longer resolve drop out. Cutting removes nothing here; it only sets the
// state that decides whether the menu offers paste or insert.
void TChannelCommands::CopyGridChannels(bool Cut) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  auto lock = systems->Lock();
  TBasicLogger* logger = nullptr;
  SelectedGridChannels(logger);
  if (!logger) return;
  ChannelCopyArray.clear();
  for (int i : hooks_.GridSelection())
    if (logger->Channels()->GetObject(i)) ChannelCopyArray.push_back(ChannelObjectId(*systems, *logger, i));
  LoggerToCopyFrom = LoggerObjectId(*systems, *logger);
  GridCopyState = Cut ? TGridCopyState::Cut : TGridCopyState::Copy;
}

// Puts the copied channels onto the CAN port whose node is selected, by changing their port bits.
// No channel is duplicated or moved in the list.
void TChannelCommands::AssignCopiedChannelsToPort() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || ChannelCopyArray.empty() ||
      (node->Kind != nodekind::CanInterfaceUsed && node->Kind != nodekind::CanInterfaceUnused))
    return;
  std::vector<TObjectId> moved;
  int system = 0;
  {
    auto lock = systems->Lock();
    TBasicLogger* logger = w_.Tree.GetLoggerFromNode(node);
    // Works only within one logger. The first id speaks for the list, which CopyGridChannels fills
    // from a single logger.
    if (!logger || ResolveLogger(*systems, ChannelCopyArray.front()) != logger) return;
    for (const TObjectId& id : ChannelCopyArray)
      if (T_Channel* c = ResolveChannel(*systems, id)) {
        c->Data.Params.P3 = (c->Data.Params.P3 & ~15) | (node->Number & 15);
        moved.push_back(id);
      }
    logger->Setting.SettingChanged = true;
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* candidate = systems->GetLoggerSystem(s); candidate && candidate->Holds(logger)) system = s;
  }
  // Rebuilding replaces the nodes, so from here on nodes are found by id and the old node pointer
  // is not used again. The selection goes to the parent of the first moved channel, its new port.
  if (system > 0) w_.Tree.UpdateLoggerTree(system);
  for (const TObjectId& id : moved) w_.MarkChanged(id);
  if (!moved.empty())
    if (TTreeNode* first = w_.Tree.FindNodeByData(moved.front()); first && first->Parent) w_.Tree.Selected = first->Parent;
  w_.ApplyEnabled = true;
  if (w_.View()) {
    w_.View()->EnableApply(true);
    w_.View()->TreeChanged();
  }
  hooks_.ClearClipboard(false);
}

namespace {

// Holds back the copy's change reports until released or gone, then lets
// them through as before.
class TCopyReportsHeld {
 public:
  // Remembers whether reports were on before. If they were already held by someone else, Release
  // leaves them held.
  TCopyReportsHeld() : before_(CopyRunState().CopyNotify) { DisableCopyNotify(); }
  ~TCopyReportsHeld() { Release(); }
  TCopyReportsHeld(const TCopyReportsHeld&) = delete;
  TCopyReportsHeld& operator=(const TCopyReportsHeld&) = delete;
  // May be called more than once: the flag is cleared, so the destructor does nothing after an
  // explicit release.
  void Release() {
    if (before_) EnableCopyNotify();
    before_ = false;
  }

 private:
  bool before_;
};

}  // namespace

// Copies the remembered channels onto the grid's rows, beginning at the selected one, and either
// keeps the whole paste or restores the target's setting. The search is paused first, then the
// collection locked; refreshing the grid, rebuilding the tree and clearing the clipboard wait
// until the lock is released.
void TChannelCommands::PasteGridChannels() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || ChannelCopyArray.empty()) return;
  // Each paste is a run of its own: the answers of an earlier paste or drop
  // (transfer or copy, CAN port, sampling note, compensation) are asked anew.
  CopyRunState().ResetCopyState();
  // The search thread pauses before the collection is locked: each copy
  // pauses it again (the count nests), which under the lock would wait for
  // a thread that waits for the lock.
  TSuspendGuard suspend;
  int system = 0;
  TObjectId targetId;
  {
    OpenStatusWindow(ChannelText(1000006), 1);
    ShowStatusLine(1, ChannelText(1000007));
    auto lock = systems->Lock();
    TBasicLogger* target = ResolveLogger(*systems, hooks_.GridLogger());
    TBasicLogger* source = ResolveLogger(*systems, LoggerToCopyFrom);
    if (target) targetId = LoggerObjectId(*systems, *target);
    if (target && source && target->Channels()) {
      // A paste is undone whole: a copy cancelled or refused part-way puts
      // back the channels pasted before it as well.
      TSettingBackup backup(target->Setting);
      bool aborted = false;
      // The copies report nothing while the paste runs: a paste undone whole
      // leaves no mark and no Apply, and a question's own event loop never
      // handles the report of a channel pasted before it. A paste that runs
      // to its end reports its channels afterwards.
      TCopyReportsHeld held;
      std::vector<int> pasted;
      std::vector<T_Channel*> sources;
      std::vector<int> sourceIndexes;
      for (const TObjectId& id : ChannelCopyArray)
        if (T_Channel* c = ResolveChannel(*systems, id)) {
          sources.push_back(c);
          sourceIndexes.push_back(id.Index);
        }
      // The rows as the grid shows them (sorted, filtered), from the first
      // selected one down; a wide value on 16-bit rows takes two or three.
      const std::vector<int> rows = hooks_.GridDestinations(sources);
      // Rows and sources advance separately: k moves by one per source, r by the rows that source
      // takes. The paste ends when either runs out.
      std::size_t r = 0;
      for (std::size_t k = 0; k < sources.size() && r < rows.size(); ++k) {
        const T_Channel* first = rows[r] >= 0 ? target->Channels()->GetObject(rows[r]) : nullptr;
        const std::size_t take = static_cast<std::size_t>(GridRowsTaken(sources[k]->Data, first ? &first->Data : nullptr));
        // A wide value that no longer fits ends the paste instead of being written in part.
        if (r + take > rows.size()) break;
        // Of three rows the first ends its CAN message: the pair takes the
        // next two. The copy puts the low half on the channel after the
        // high one, which on a grid sorted downward is the row above: the
        // high half then goes onto the lower row, so both stay in the rows.
        const std::size_t at = r + (take == 3 ? 1 : 0);
        // Rows 7, 8, 9 with three taken: at is 1, so the pair goes onto 8 and 9. Sorted downward,
        // rows 9, 8 with two taken: the second is one below the first, so the high half goes onto
        // 8 and the low half lands on 9.
        int onto = rows[at];
        if (take > 1 && rows[at + 1] >= 0 && rows[at + 1] == onto - 1) onto = rows[at + 1];
        r += take;
        // A copy refused or cancelled ends the paste: one answer, one
        // message. A pasted CAN channel keeps the target's CAN port.
        if (onto < 0) continue;
        // False alone does not end the paste; CopyAborted must be set as well. Kind 16 is the copy
        // of one channel from a source index onto a target index.
        if (!hooks_.CopySetting(*source, *target, 16, true, onto, sourceIndexes[k]) && CopyRunState().CopyAborted) {
          aborted = true;
          break;
        }
        pasted.push_back(onto);
        // The low half of a wide value went onto the channel after.
        if (CopyRunState().PairSplit) pasted.push_back(onto + 1);
      }
      // The last copy and its questions are over here. The destructor covers only the way out by
      // an exception.
      held.Release();
      if (aborted) {
        backup.RestoreInto(target->Setting);
        // Nothing of the paste stayed: its missing tables do not matter.
        CopyRunState().MissingTables.clear();
      } else {
        target->Setting.SettingChanged = true;
        for (int i : pasted) ChannelChanged(*target, i);
        if (!CopyRunState().MissingTables.empty()) hooks_.PostEvent(8007, 0);
      }
      // Needed after both outcomes, since pasted and restored channels alike must have positions
      // that match their present widths.
      target->Channels()->UpdateRaPositions();
      for (int s = 1; s <= systems->Count(); ++s)
        if (TLoggerSystem* candidate = systems->GetLoggerSystem(s); candidate && candidate->Holds(target)) system = s;
    }
    CloseStatusWindow();
  }
  hooks_.RefreshGrid();
  if (system > 0 && w_.Tree.UpdateLoggerTree(system) && w_.View()) w_.View()->TreeChanged();
  // Cleared after an undone paste as well, so a new attempt begins with a new copy.
  hooks_.ClearClipboard(true);
  // By id: rebuilding the branch replaced the tree's nodes.
  auto lock = systems->Lock();
  if (TBasicLogger* target = ResolveLogger(*systems, targetId)) hooks_.CheckVectorSize(*target);
}

// Sends the grid's selection or the tree's channel to another logger of the same system. Three
// questions follow each other, for destination, source port and destination bus, and a cancel at
// any of them ends the command before something is copied.
void TChannelCommands::SendChannelsTo(bool FromGrid) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  // What is to be sent, as ids: reading the loggers completely rebuilds
  // the tree.
  TObjectId source;
  std::vector<int> indexes;
  {
    auto lock = systems->Lock();
    if (FromGrid) {
      TBasicLogger* logger = nullptr;
      SelectedGridChannels(logger);
      if (!logger) return;
      source = LoggerObjectId(*systems, *logger);
      indexes = hooks_.GridSelection();
    } else {
      const TTreeNode* node = w_.Tree.Selected;
      if (!node || node->Data.Kind != TObjectKind::Channel || !ResolveChannel(*systems, node->Data)) return;
      source = node->Data;
      indexes = {node->Data.Index};
    }
  }
  // Must come before any pointer is taken: it can rebuild loggers and tree, and only the ids
  // collected above are carried across it.
  hooks_.CompleteAllLoggers();
  // The search thread pauses before the collection is locked (the copy
  // pauses it again; the count nests).
  TSuspendGuard suspend;
  auto lock = systems->Lock();
  TBasicLogger* logger = ResolveLogger(*systems, source);
  if (!logger || !logger->Channels()) return;
  TLoggerSystem* system = nullptr;
  // Finds the system holding the source logger, because the destination question is asked for that
  // system.
  for (int s = 1; s <= systems->Count() && !system; ++s)
    if (TLoggerSystem* candidate = systems->GetLoggerSystem(s); candidate && candidate->Holds(logger)) system = candidate;
  if (!system) return;
  std::vector<T_Channel*> channels;
  for (int i : indexes)
    if (T_Channel* c = logger->Channels()->GetObject(i)) channels.push_back(c);
  if (channels.empty()) return;
  TBasicLogger* dest = nullptr;
  // A logger cannot be its own destination, and an answer without a logger counts as cancelled.
  if (!hooks_.AskSendToDestination(*system, *logger, dest) || !dest || dest == logger) return;
  int sourcePort = -1, destBus = -1;
  // A negative port is treated like a cancel, so the sending hook receives only ports from 0 up.
  if (!hooks_.AskCanPortCopySource(*logger, *dest, sourcePort) || sourcePort < 0) return;
  if (!hooks_.AskCanPortCopyDestination(*logger, *dest, destBus) || destBus < 0) return;
  hooks_.SendChannelsTo(*logger, *dest, channels, sourcePort, destBus);
  w_.Tree.RefreshNodeTexts();
  // The destination has grown or changed, not the source, so its size is the one to check.
  hooks_.CheckVectorSize(*dest);
}
