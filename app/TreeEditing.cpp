/*
 * Turns tree gestures into changes of logger settings. Copy and Cut only store a key of the
 * selected node; Paste and Insert resolve that key to a live node and hand it to ExecuteDrop, the
 * one place where a drop is carried out. ExecuteDrop asks ClassifyDrop which copy the two nodes
 * call for, changes the target logger under the systems lock, and refreshes editors, tree and
 * selection after the lock is gone. The remove methods ask about unsaved changes where needed and
 * leave the removal to the main window. Node pointers are short-lived here, so ids and keys carry
 * anything across a tree change.
 */
#include "app/TreeEditing.h"

#include "app/ChannelCommands.h"
#include "app/MainWindowStart.h"
#include "app/SettingFiles.h"
#include "app/VectorSize.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/interface/CopySett.h"
#include "frame/StatusWindow.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {

std::string TreeEditingT(int number) { return SettingsServices().TranslatorText(number); }

bool In(int k, std::initializer_list<int> list) {
  for (int x : list)
    if (x == k) return true;
  return false;
}
bool TreeEditingRange(int k, int lo, int hi) { return k >= lo && k <= hi; }

bool IsSourceDevice(int k) { return In(k, {1, 12, 13, 14, 15, 39, 43, 47, 48}); }
// The source kinds plus 0, 18 and 44, which can receive a drop but do not act as a source device.
bool IsTargetDevice(int k) { return In(k, {0, 1, 12, 13, 14, 15, 18, 39, 43, 44, 47, 48}); }
// The target kinds plus the branch kinds 11, 38, 40, 41 and 42, so a group or the whole channel
// branch can also be dropped on a branch.
bool IsDeviceOrBranch(int k) { return In(k, {0, 1, 11, 12, 13, 14, 15, 18, 38, 39, 40, 41, 42, 43, 44, 47, 48}); }
bool TreeEditingIsChannelKind(int k) { return TreeEditingRange(k, 3, 10) || TreeEditingRange(k, 25, 31) || k == 49; }
bool IsInterfaceNode(int k) { return In(k, {21, 22, 37, 38, 50, 51, 52, 57, 61, 62, 63}); }
// A branch without children does not count as a group, even when its kind has a copy code.
bool IsGroupNode(const TTreeNode& n) { return n.HasChildren() && GroupCopyCode(n.Kind) != 0; }
bool IsSingleChannel(const TTreeNode& n) {
  return !n.HasChildren() && n.Data.Kind == TObjectKind::Channel;
}

// The type bit a single channel is matched by, and the group kinds it may
// be dropped on.
int TypeBitOf(const TLoggerChannel& d) {
  // The lowest listed bit wins when several are set: Typ 12 (4 and 8) gives 4. Bit 512 is not in
  // the list, so a channel with that bit alone gives 0.
  for (int bit : {1, 2, 4, 8, 16, 32, 64, 128, 256, 1024, 2048})
    if (d.Status.Typ & bit) return bit;
  return 0;
}

// The index of the n-th channel (0-based) with this type bit, -1 when none.
int NthOfType(const TBasicLogger& l, int bit, int n) {
  if (!l.Channels()) return -1;
  for (int i = 0; i < l.Channels()->Count(); ++i)
    if ((l.Channels()->GetObject(i)->Data.Status.Typ & bit) && n-- == 0) return i;
  return -1;
}
// The counterpart of NthOfType: how many channels with the same type bit stand before this one.
// With types 1, 4, 1 the channel at index 2 has position 1. The index must be valid, as only the
// channel list itself is checked.
int PositionOfType(const TBasicLogger& l, int index) {
  if (!l.Channels()) return -1;
  const int bit = TypeBitOf(l.Channels()->GetObject(index)->Data);
  int n = 0;
  for (int i = 0; i < index; ++i) n += (l.Channels()->GetObject(i)->Data.Status.Typ & bit) != 0;
  return n;
}
// The first enabled CAN-in channel without a P1 value.
int FreeCanIn(const TBasicLogger& l) {
  if (!l.Channels()) return -1;
  for (int i = 0; i < l.Channels()->Count(); ++i) {
    const TLoggerChannel& d = l.Channels()->GetObject(i)->Data;
    if ((d.Status.Typ & 4) && d.Params.P1 == 0 && !l.Channels()->GetObject(i)->Disabled) return i;
  }
  return -1;
}

// Ties the status window to a scope, so each early return in ExecuteDrop closes it too.
struct TreeEditingTStatusWindowGuard {
  TreeEditingTStatusWindowGuard(const std::string& caption, int lines) { OpenStatusWindow(caption, lines); }
  ~TreeEditingTStatusWindowGuard() { CloseStatusWindow(); }
};

}  // namespace

// The codes returned here are the copy kinds that ClassifyDrop puts into TDropKind and ExecuteDrop
// passes to the copy hook. Kinds 7 and 25 to 31 share code 9.
int GroupCopyCode(int k) {
  switch (k) {
    case 3: return 4;
    case 4: return 26;
    case 5: return 8;
    case 6: return 10;
    case 8: return 7;
    case 9: return 5;
    case 10: return 6;
    case 23: return 11;
    case 36: return 14;
    case 49: return 15;
    case 53: return 27;
    case 54: return 22;
    case 55: return 23;
    case 56: return 12;
    case 58: return 13;
    default: return (k == 7 || TreeEditingRange(k, 25, 31)) ? 9 : 0;
  }
}

// The source kind picks the branch and the order of the branches matters: device, group, single
// channel, whole channel branch, interfaces, page. A pair that matches nothing keeps Kind 0, which
// ExecuteDrop takes as no drop.
TDropKind ClassifyDrop(const TTreeNode& S, const TTreeNode& D, const TBasicLogger* SL, const TBasicLogger* DL) {
  TDropKind r;
  const int s = S.Kind, t = D.Kind;
  const bool targetGroup = IsGroupNode(D);
  const bool targetSingle = IsSingleChannel(D) && TreeEditingIsChannelKind(t);
  if (IsSourceDevice(s)) {
    if (IsTargetDevice(t)) r.Kind = 1;
    else if (targetGroup && TreeEditingIsChannelKind(t)) r.Kind = GroupCopyCode(t);
    else if (targetSingle) r = {16, -1, D.Data.Index};
    else if (t == nodekind::Channels) r.Kind = 2;
    return r;
  }
  // The whole channel branch is kept out here because it has its own rule below, where it gives
  // kind 2 on a device and the target's code on a group.
  if (IsGroupNode(S) && s != nodekind::Channels) {
    if (IsDeviceOrBranch(t)) r.Kind = GroupCopyCode(s);
    else if (targetGroup && t == s) r.Kind = GroupCopyCode(s);
    else if (targetGroup && s == nodekind::CanIn && t == nodekind::CanOut) r.Kind = 19;
    else if (targetSingle) r = {16, -1, D.Data.Index};
    return r;
  }
  if (IsSingleChannel(S)) {
    const int si = S.Data.Index;
    // Channel on channel takes both indices as they are. This comes before the logger checks
    // because no position has to be looked up.
    if (IsSingleChannel(D)) return {16, si, D.Data.Index};
    if (!SL || !DL || !SL->Channels() || si < 0 || si >= SL->Channels()->Count()) return r;
    const TLoggerChannel& d = SL->Channels()->GetObject(si)->Data;
    const int bit = TypeBitOf(d);
    // Position among the channels of the same type, used below to find the matching channel in the
    // target: the third of its type goes to the third of that type.
    const int n = PositionOfType(*SL, si);
    const bool canIn = (d.Status.Typ & 4) != 0, canOut = (d.Status.Typ & 8) != 0;
    if (canIn && (t == nodekind::CanInterfaceUsed || t == nodekind::CanInterfaceUnused)) {
      // Changing the CAN interface is a move inside one logger; between two loggers it is no drop.
      // TargetIndex carries the number of the interface node, not a channel index.
      return SL == DL ? TDropKind{20, si, D.Number} : r;
    }
    if (canIn && t == nodekind::CanOut) {
      const int target = NthOfType(*DL, 8, n);
      // Unlike the branches below, a target without an output at this position still gives kind
      // 16, with TargetIndex -1.
      return target >= 0 ? TDropKind{16, si, target} : TDropKind{16, si, -1};
    }
    // Outputs are settled completely in this block, so the switch below needs no case for bit 8.
    // On a device or the inputs an output takes a free CAN input, on kind 10 the output at the
    // same position.
    if (canOut) {
      if (In(t, {9, 11, 13, 14, 15, 39, 47})) {
        const int target = FreeCanIn(*DL);
        return target >= 0 ? TDropKind{16, si, target} : r;
      }
      if (t == 10) {
        const int target = NthOfType(*DL, 8, n);
        return target >= 0 ? TDropKind{16, si, target} : r;
      }
      return r;
    }
    bool fits = false;
    // Lists, for each type bit, the node kinds that accept such a channel: its own group and the
    // devices or branches named with it.
    switch (bit) {
      case 2: fits = In(t, {3, 11, 12}); break;
      case 1: fits = In(t, {4, 11, 12}); break;
      case 128: fits = t == 5; break;
      case 16: fits = In(t, {6, 11, 12, 13}); break;
      case 64: fits = t == 7 || TreeEditingRange(t, 25, 31); break;
      case 32: fits = t == 8; break;
      case 4: fits = In(t, {9, 11, 12, 13}); break;
      case 256: fits = In(t, {9, 11, 12, 23}); break;
      case 2048: fits = t == 49; break;
      default: break;
    }
    // Dropped on the CAN inputs, a channel goes to the first free input and not to the same
    // position, so an input already in use is not overwritten. With none free nothing is dropped.
    if (canIn && t == nodekind::CanIn) {
      const int target = FreeCanIn(*DL);
      return target >= 0 ? TDropKind{16, si, target} : r;
    }
    if (bit == 256 && t == nodekind::CanIn) {
      const int target = FreeCanIn(*DL);
      return target >= 0 ? TDropKind{16, si, target} : r;
    }
    if (!fits) return r;
    // Same position in the target logger: source position 2 needs at least three channels of this
    // type there, otherwise the drop gives nothing.
    const int target = NthOfType(*DL, bit, n);
    return target >= 0 ? TDropKind{16, si, target} : r;
  }
  if (s == nodekind::Channels) {
    if (IsDeviceOrBranch(t)) r.Kind = 2;
    else if (targetGroup) r.Kind = GroupCopyCode(t);
    else if (targetSingle) r = {16, -1, D.Data.Index};
    return r;
  }
  if (s == nodekind::Interfaces) {
    if (IsTargetDevice(t) || t == nodekind::Interfaces) r.Kind = 18;
    else if (IsInterfaceNode(t)) r = {17, -1, D.Data.Index};
    return r;
  }
  if (IsInterfaceNode(s)) {
    // A device or the interface branch names no interface of its own, so the source's index is
    // used on both sides.
    if (IsTargetDevice(t) || t == nodekind::Interfaces) r = {17, S.Data.Index, S.Data.Index};
    else if (IsInterfaceNode(t)) r = {17, S.Data.Index, D.Data.Index};
    return r;
  }
  if (s == nodekind::Page && t == nodekind::Page) r.Kind = 21;
  return r;
}

TTreeEditing::TTreeEditing(TMainWindowStart& Window, TChannelCommands& Channels)
    : w_(Window), channels_(Channels) {
  hooks_.CopySetting = [](TBasicLogger&, TBasicLogger&, int kind, bool, int, int) {
    ProtWarning("The setting copy of kind " + std::to_string(kind) + " is not available");
    return false;
  };
  hooks_.CopyXcpSetting = [](TBasicLogger&, TBasicLogger&) {
    ProtWarning("The CCP/XCP setting copy is not available");
    return false;
  };
  hooks_.ResetCopyState = [] {};
  channels_.CopyNode = [this] { return CopyNode(); };
  channels_.CutNode = [this] { return CutNode(); };
  channels_.Hooks().ClearClipboard = [this](bool All) { ClearClipboard(All); };
  // Whatever road removed loggers, nothing copied or cut of them stays.
  w_.OnLoggersRemoved = [this] { ClearClipboard(true); };
}

// The callback captures this object, so the window must not keep it once the object is gone.
TTreeEditing::~TTreeEditing() { w_.OnLoggersRemoved = nullptr; }

// A null node gives an empty key. Data stays empty for a branch or group, which is then known by
// logger, kind and number.
TNodeKey TTreeEditing::KeyOf(const TTreeNode* Node) const {
  TNodeKey k;
  if (!Node) return k;
  k.Data = Node->Data;
  k.Logger = w_.Tree.LoggerIdOfNode(Node);
  k.Kind = Node->Kind;
  k.Number = Node->Number;
  return k;
}

// Checks that the object still exists before it searches the tree. The pointer returned holds only
// until the tree changes, so callers resolve again instead of keeping it.
TTreeNode* TTreeEditing::NodeOf(const TNodeKey& Key) const {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (Key.Empty() || !systems) return nullptr;
  auto lock = systems->Lock();
  // The object (or the logger of a branch) must still exist.
  if (!Key.Logger.Empty() && !ResolveLogger(*systems, Key.Logger)) return nullptr;
  if (!Key.Data.Empty()) {
    if (Key.Data.Kind == TObjectKind::System ? !ResolveSystem(*systems, Key.Data) : !ResolveLogger(*systems, Key.Data))
      return nullptr;
    return w_.Tree.FindNodeByData(Key.Data);
  }
  TTreeNode* owner = Key.Logger.Empty() ? nullptr : w_.Tree.FindNodeByData(Key.Logger);
  TTreeNode* found = nullptr;
  // Depth-first search below the logger's node for a branch, which has no id of its own. The first
  // node with the same kind and number and with empty Data wins.
  std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
    if (found) return;
    if (n->Kind == Key.Kind && n->Number == Key.Number && n->Data.Empty()) {
      found = n;
      return;
    }
    for (auto& c : n->Children) walk(c.get());
  };
  if (owner) walk(owner);
  return found;
}

const TTreeNode* TTreeEditing::CopyNode() const { return NodeOf(CopyNodeKey); }
const TTreeNode* TTreeEditing::CutNode() const { return NodeOf(CutNodeKey); }

// With All false a channel copy list of exactly one entry survives; a longer one is cleared. The
// move list, the three node keys and the grid state are reset in both cases.
void TTreeEditing::ClearClipboard(bool All) {
  if (All || channels_.ChannelCopyArray.size() > 1) channels_.ChannelCopyArray.clear();
  channels_.ChannelMoveArray.clear();
  DragNodeKey = CopyNodeKey = CutNodeKey = {};
  channels_.GridCopyState = TGridCopyState::None;
}

// Does nothing during a download. A selected system node removes the whole system instead of one
// logger.
void TTreeEditing::RemoveLogger() {
  if (DownloadRunning) return;
  TTreeNode* node = w_.Tree.Selected;
  if (!w_.Comm.Systems() || !node) return;
  if (node->Kind == nodekind::System) {
    RemoveSystem();
    return;
  }
  w_.RemoveLoggerOfNode(node);
}

void TTreeEditing::RemoveLoggerOf(const TObjectId& id) { w_.RemoveLoggerOf(id); }

// The lock covers only the lookup and the changed flag. The question to the user and the removal
// run without it, with the id as the link between them.
bool TTreeEditing::ReplaceFileLogger(const std::string& File, bool WasA2LImport) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  TObjectId open;
  bool changed = false;
  if (systems) {
    auto lock = systems->Lock();
    open = FileLoggerOfFile(*systems, File);
    if (TBasicLogger* l = ResolveLogger(*systems, open)) changed = l->Setting.SettingChanged;
  }
  if (!open.Empty()) {
    // The file holds the new result already: what the old logger holds
    // unsaved goes only when the user says so.
    if (changed && !platform::Ui().AskYesNo("The open setting " + platform::PathToText(File) +
                                            " has changes that are not saved.\r\rShow the new import in its place "
                                            "(the changes are lost)?",
                                            false))
      return false;
    RemoveLoggerOf(open);
  }
  return w_.OpenSettingFile(File, WasA2LImport);
}

void TTreeEditing::RemoveSystem() {
  if (DownloadRunning) return;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node) return;
  TObjectId loggerId = w_.Tree.LoggerIdOfNode(node);
  // A system node may belong to no logger itself; its first child then stands for the system.
  if (loggerId.Empty() && node->HasChildren()) loggerId = w_.Tree.LoggerIdOfNode(node->Children.front().get());
  if (loggerId.Empty()) return;
  // True when any logger of the same system has unsaved changes, not just the selected one, since
  // all of them go. The logger is resolved again because only its id is held.
  auto changed = [&] {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, loggerId);
    if (!l) return false;
    // Systems are numbered from 1, so the loop includes Count().
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* system = systems->GetLoggerSystem(s); system && system->Holds(l))
        for (const auto& o : system->LoggerImSystem)
          if (o->Setting.SettingChanged) return true;
    return false;
  };
  if (!w_.AskApplyFirst(changed)) return;
  w_.RemoveFromCollection([&](TLoggerSystemCollection& collection) {
    TBasicLogger* l = ResolveLogger(collection, loggerId);
    if (!l) return;
    // The selection is dropped before the nodes are freed, so it cannot point to a deleted one.
    w_.Tree.Selected = nullptr;
    // Climbs from the logger's node to the root and deletes that whole tree. The break is needed
    // because n is freed and its Parent must not be read for the next step.
    for (TTreeNode* n = w_.Tree.FindNodeByData(loggerId); n; n = n->Parent)
      if (!n->Parent) {
        w_.Tree.DeleteNode(n);
        break;
      }
    collection.RemoveSystemOfLogger(l);
  });
}

void TTreeEditing::RemoveAllSystems() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  if (!w_.AskApplyFirst([this] { return w_.AnyLoggerChanged(); })) return;
  // Done while the loggers still exist, as the editors work on their data.
  if (w_.View()) w_.View()->StoreEditors(false);
  w_.RemoveFromCollection([&](TLoggerSystemCollection& collection) {
    w_.Tree.Selected = nullptr;
    w_.Tree.Clear();
    collection.RemoveAll();
  });
}

// Clears a pending cut and the channel lists as well, so only the new copy counts.
void TTreeEditing::Copy() {
  ClearClipboard(true);
  CopyNodeKey = KeyOf(w_.Tree.Selected);
}

// Takes nothing out of the tree; the node stays in place until Insert carries out the drop.
void TTreeEditing::Cut() { CutNodeKey = KeyOf(w_.Tree.Selected); }

bool TTreeEditing::Paste() {
  TTreeNode* source = NodeOf(CopyNodeKey);
  if (!source && !CopyNodeKey.Empty()) {
    // Its object went away (a search pass freed it): nothing is pasted.
    ClearClipboard(true);
  }
  // A null source is passed on deliberately: ExecuteDrop then shows the message that fits the
  // state of the channel copy list.
  const bool ok = ExecuteDrop(source, w_.Tree.Selected);
  // A successful paste uses up the copy; after a failed one the key stays for another try.
  if (ok) CopyNodeKey = {};
  return ok;
}

bool TTreeEditing::Insert() {
  TTreeNode* source = NodeOf(CutNodeKey);
  TTreeNode* selected = w_.Tree.Selected;
  if (!source || !selected) return false;
  // With a channel selected, its parent is the target, so the cut node lands beside it. A CAN
  // interface node is a target itself.
  TTreeNode* target =
      (selected->Kind == nodekind::CanInterfaceUsed || selected->Kind == nodekind::CanInterfaceUnused) ? selected
                                                                                                       : selected->Parent;
  const bool ok = ExecuteDrop(source, target);
  if (ok) CutNodeKey = {};
  return ok;
}

// Expects nodes that are in the tree now. Returns false without a change for a nested call, for a
// node dropped on itself, for a missing node and for a pair that ClassifyDrop refuses.
bool TTreeEditing::ExecuteDrop(TTreeNode* Source, TTreeNode* Target) {
  hooks_.ResetCopyState();
  if (InExecuteDrag) return false;
  if (Source && Source == Target) return false;
  if (!Source) {
    platform::Ui().ShowMessage(channels_.ChannelCopyArray.empty() ? TreeEditingT(2100022) : TreeEditingT(2100023));
    return false;
  }
  if (!Target) return false;
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return false;
  // In a kit system, nodes under the same parent are not copied onto each other.
  if (w_.Tree.ActAsKitSystem && Source->Parent && Source->Parent == Target->Parent) return false;
  InExecuteDrag = true;
  // Cleared on every way out: a drop never blocks the next one.
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{InExecuteDrag};
  // Taken before anything changes, because the refresh at the end may free Target; the selection
  // is restored from this key.
  const TNodeKey targetKey = KeyOf(Target);
  w_.Tree.Selected = Target;
  bool result = false;
  TObjectId moved, targetLogger;
  {
    TreeEditingTStatusWindowGuard status(TreeEditingT(1000006), 1);
    ShowStatusLine(1, TreeEditingT(1000007));
    // Guards end in reverse order: the lock is released first, then the suspension, and the status
    // window closes last.
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    TBasicLogger* sl = w_.Tree.GetLoggerFromNode(Source);
    TBasicLogger* tl = w_.Tree.GetLoggerFromNode(Target);
    if (!sl || !tl) return false;
    targetLogger = LoggerObjectId(*systems, *tl);
    const TDropKind kind = ClassifyDrop(*Source, *Target, sl, tl);
    if (kind.Kind == 0) return false;
    // Only a channel of another logger is refused on a display's output;
    // inside the display the output takes the channel it is to show.
    if (kind.Kind == 16 && sl != tl && tl->IsDisplay() && kind.TargetIndex >= 0 && tl->Channels() && sl->Channels() &&
        (tl->Channels()->GetObject(kind.TargetIndex)->Data.Status.Typ & 64) &&
        kind.SourceIndex >= 0 && !(sl->Channels()->GetObject(kind.SourceIndex)->Data.Status.Typ & 64)) {
      // The lock is given back first, so it is not held while the user reads the message.
      lock.unlock();
      platform::Ui().ShowMessage(TreeEditingT(1070001) + "\r\r" + TreeEditingT(1070002));
      return false;
    }
    if (kind.Kind == 20) {
      T_Channel* c = sl->Channels()->GetObject(kind.SourceIndex);
      // Only the low four bits of P3 change: P3 0x35 moved to interface number 2 becomes 0x32.
      c->Data.Params.P3 = (c->Data.Params.P3 & ~15) | (Target->Number & 15);
      // Take hands over ownership, so the node lives in this variable until InsertChild receives
      // it.
      auto node = Source->Parent->Take(Source);
      std::size_t position = Target->Children.size();
      // Keeps the children ordered by channel number: number 6 among 2, 5 and 9 goes to position
      // 2. Without a higher number the node goes to the end.
      for (std::size_t i = 0; i < Target->Children.size(); ++i) {
        T_Channel* other = ResolveChannel(*systems, Target->Children[i]->Data);
        if (other && other->Data.User.ChannelNr > c->Data.User.ChannelNr) {
          position = i;
          break;
        }
      }
      // The id must be read before the node is moved away in the next line. It also marks this
      // case for the steps after the lock.
      moved = node->Data;
      Target->InsertChild(position, std::move(node));
      tl->Setting.SettingChanged = true;
      result = true;
    } else if (kind.Kind == 21) {
      // Channels are paired by their order on the page, up to the shorter one: four onto three
      // copies three.
      const std::size_t count = std::min(Source->Children.size(), Target->Children.size());
      result = true;
      // The page is copied whole or not at all: a copy that fails part-way
      // puts back the channels copied before it, and their change reports
      // are dropped with them.
      TCopyRun run(tl->Setting);
      for (std::size_t i = 0; i < count && result; ++i)
        result = hooks_.CopySetting(*sl, *tl, 16, false, Target->Children[i]->Data.Index, Source->Children[i]->Data.Index);
      if (result) run.Commit();
    } else if (kind.Kind == 1 && sl->Setting.Was_A2L_Import) {
      // An ASAP2 import's setting gives its CCP channels and interfaces,
      // not the whole setting.
      result = hooks_.CopyXcpSetting(*sl, *tl);
    } else {
      // Replace is asked for only on a target node without children, and not in a kit system.
      const bool replace = !Target->HasChildren() && !w_.Tree.ActAsKitSystem;
      result = hooks_.CopySetting(*sl, *tl, kind.Kind, replace, kind.TargetIndex, kind.SourceIndex);
    }
  }
  // The copy changed the target behind the page on show (a channel page
  // still shows the channel as it was): the page shows the new data before
  // the copy's change reports or the new selection store it.
  w_.RefreshEditors();
  // Set only by the interface change (kind 20); reported after the editors were refreshed.
  if (!moved.Empty()) w_.MarkChanged(moved);
  w_.Tree.RefreshNodeTexts();
  {
    // The lock was released in between, so the logger is looked up again by its id and may be
    // gone.
    auto lock = systems->Lock();
    if (TBasicLogger* tl = ResolveLogger(*systems, targetLogger)) CheckVectorSize(*tl);
  }
  if (moved.Empty()) {
    // The count is read under the lock, but the messages go out without it, so their handlers do
    // not run inside it.
    int count = 0;
    {
      auto lock = systems->Lock();
      count = systems->Count();
    }
    for (int s = 1; s <= count; ++s) w_.HandleWindowMessage(1045, s, 1);
  }
  w_.Tree.Selected = NodeOf(targetKey);
  w_.LoggerTreeChange();
  return result;
}

void TTreeEditing::CopyChannelToAllOpenFiles() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node || node->Data.Kind != TObjectKind::Channel) return;
  const TNodeKey channelKey = KeyOf(node);
  // Ids are collected first, because each drop may rebuild the tree and change what a walk over
  // systems or nodes would see.
  std::vector<TObjectId> targets;
  {
    auto lock = systems->Lock();
    TBasicLogger* own = ResolveLogger(*systems, node->Data);
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* system = systems->GetLoggerSystem(s))
        for (const auto& l : system->LoggerImSystem)
          if (l.get() != own && l->fConnected == TConnected::Via_File &&
              dynamic_cast<TLDataSourceFile*>(l->LoggerDataSource()))
            targets.push_back(LoggerObjectId(*systems, *l));
  }
  for (const TObjectId& target : targets) {
    // Source and target are found anew for each round. A pair that is gone is skipped, and a drop
    // that fails does not stop the rest.
    TTreeNode* source = NodeOf(channelKey);
    TTreeNode* targetNode = w_.Tree.FindNodeByData(target);
    if (source && targetNode) ExecuteDrop(source, targetNode);
  }
  // Each drop leaves its target selected, so the channel is selected again from its key.
  w_.Tree.Selected = NodeOf(channelKey);
  w_.LoggerTreeChange();
}
