/*
 * Builds and keeps the tree of systems, loggers, interfaces, tables and channels.
 * UpdateLoggerTree() refreshes one system under the collection's lock, going down through
 * UpdateSystemNode() and BuildLoggerNode() to one of two channel builders, by kind or by group.
 * Parents own their children, and nodes name devices by id instead of pointer. Systems keep a raw
 * pointer to their root, so a node that may be selected or be such a root must pass Removing()
 * before it is destroyed. Downloads and messages noted while building wait for FinishUpdate(),
 * which runs after the lock is released.
 */
#include "app/LoggerTree.h"

#include <algorithm>
#include <filesystem>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "settings/TableFiles.h"
#include "frame/SettingsHelpers.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

using namespace nodekind;

namespace {

std::string TreeText(int number) { return SettingsServices().TranslatorText(number); }

// Steps of 16 from 17 to 81. Module addresses follow only 17 and 33, so 50, for example, is
// neither, and a logger connected there is shown as Lost.
bool IsRecordingAddress(int a) { return a == 17 || a == 33 || a == 49 || a == 65 || a == 81; }
bool IsModuleAddress(int a) { return (a >= 18 && a <= 31) || (a >= 34 && a <= 47); }
bool IsDisplayAddress(int a) { return a >= 240 && a <= 255; }

// Channel kind bits of the status record.
constexpr int kDigital = 1, kAnalog = 2, kCanIn = 4, kCanOut = 8, kCounter = 16, kEvent = 32, kOutput = 64,
              kTime = 128, kCalc = 256, kMemory = 1024, kAlarm = 2048, kPid = 4096, kPid2 = 8192;
constexpr int kSubInternal = 4096;  // SubTyp bit 12: internal analog input, GPS digital

// The kind of a display's output channel by its sub-kind (second byte of SubTyp).
int DisplayOutputKind(const T_Channel& c) {
  // SubTyp 0x0300 gives 3 and so kind 25. Sub-kind 2 depends on the format size as well: 9 and
  // more is 29, 1 to 8 is 28, and 0 falls back to 30.
  switch ((c.Data.Status.SubTyp >> 8) & 0xFF) {
    case 3: return 25;
    case 8: return 26;
    case 5: return 27;
    case 2: return c.Data.Format.Size > 8 ? 29 : (c.Data.Format.Size > 0 ? 28 : 30);
    case 4: return 31;
    default: return 30;
  }
}

std::string LoggerNodeText(const TBasicLogger& l, bool kit) {
  std::string text = l.Setting.LoggerSetting.Name;
  // Only a logger read from a file gets the file's name behind its own, as in "Box   [run.dat]",
  // and not in kit mode.
  if (l.Connected() == TConnected::Via_File && !kit) {
    if (const auto* f = dynamic_cast<const TLDataSourceFile*>(l.LoggerDataSource()))
      text += "   [" + std::filesystem::path(platform::NativePath(f->FileName())).filename().string() + "]";
  }
  return text;
}

// The kind of a channel by its exact kind value (the group view).
int KindByExactTyp(const T_Channel& c) {
  const int t = c.Data.Status.Typ;
  // Calc is tested as a bit and wins over other bits; the rest must match exactly. A value of 3
  // (digital and analog together) or a PID channel therefore ends as Analog.
  if (t & kCalc) return Calc;
  switch (t) {
    case kDigital: return (c.Data.Status.SubTyp & kSubInternal) ? Gps : Digital;
    case kAnalog: return Analog;
    case kCanIn: return CanIn;
    case kCanOut: return CanOut;
    case kCounter: return Count;
    case kEvent: return Event;
    case kOutput: return Output;
    case kTime: return Time;
    case kMemory: return Mem;
    case kAlarm: return Alarm;
    default: return Analog;
  }
}

}  // namespace

// The new node belongs to this one. The returned pointer stays good while the list grows, because
// the vector moves only the owning pointers, not the nodes.
TTreeNode* TTreeNode::AddChild(int kind, std::string text) {
  auto n = std::make_unique<TTreeNode>();
  n->Kind = kind;
  n->Text = std::move(text);
  n->Parent = this;
  Children.push_back(std::move(n));
  return Children.back().get();
}

// Node must not be null. A position past the end appends, which BuildLoggerNode() relies on when
// it moves the tables branch.
TTreeNode* TTreeNode::InsertChild(std::size_t Position, std::unique_ptr<TTreeNode> Node) {
  Node->Parent = this;
  Position = std::min(Position, Children.size());
  Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(Position), std::move(Node));
  return Children[Position].get();
}

// Hands the subtree over to the caller; a caller that drops the result destroys it. Null comes
// back when Child is not a direct child. The selection is not looked at here.
std::unique_ptr<TTreeNode> TTreeNode::Take(TTreeNode* Child) {
  for (auto it = Children.begin(); it != Children.end(); ++it) {
    if (it->get() != Child) continue;
    std::unique_ptr<TTreeNode> out = std::move(*it);
    Children.erase(it);
    out->Parent = nullptr;
    return out;
  }
  return nullptr;
}

// A node that is not a child gives the number of children, so the result must be compared with
// that before it is used as an index.
std::size_t TTreeNode::IndexOf(const TTreeNode* Child) const {
  for (std::size_t i = 0; i < Children.size(); ++i)
    if (Children[i].get() == Child) return i;
  return Children.size();
}

std::string ChannelNodeText(const T_Channel& c) {
  std::string number = IntToText(c.Data.User.ChannelNr);
  // Channel 7 becomes "07", while 12 and 123 stay as they are.
  if (number.size() < 2) number = "0" + number;
  return number + " " + c.Data.Name.Name.str();
}

// Kinds are told by number: a new logger kind has to be added here, or LoggerIdOfNode() walks past
// its nodes.
bool IsLoggerNodeKind(int k) {
  return (k >= 0 && k <= 2) || (k >= 12 && k <= 19) || (k >= 39 && k <= 44) || k == 47 || k == 48;
}

bool IsSingleChannelKind(int k) {
  return (k >= 3 && k <= 10) || k == 23 || (k >= 25 && k <= 31) || k == 36 || k == 49 || k == 53 || k == 56 ||
         k == 59 || k == 60;
}

void TLoggerTree::SetSystems(TLoggerSystemCollection* Systems) {
  // Cleared while the former collection is still set, so that its systems lose their pointers to
  // the destroyed roots.
  Clear();
  systems_ = Systems;
}

TTreeNode* TLoggerTree::NewRoot(std::string text) {
  auto n = std::make_unique<TTreeNode>();
  n->Text = std::move(text);
  Roots.push_back(std::move(n));
  return Roots.back().get();
}

// Clears what points at the node or at something below it, namely the selection and the systems'
// root pointers, but destroys nothing itself. It must run while the subtree is still whole. The
// collection's lock is taken again even when the caller already holds it, so that lock has to be
// recursive.
void TLoggerTree::Removing(TTreeNode* Node) {
  if (!Node) return;
  const std::function<void(TTreeNode*)> forget = [&](TTreeNode* n) {
    if (Selected == n) Selected = nullptr;
    if (systems_) {
      auto lock = systems_->Lock();
      for (int s = 1; s <= systems_->Count(); ++s)
        if (TLoggerSystem* sys = systems_->GetLoggerSystem(s); sys && sys->SystemNode == n) sys->SystemNode = nullptr;
    }
    for (auto& c : n->Children) forget(c.get());
  };
  forget(Node);
}

void TLoggerTree::Clear() {
  // The former value is put back at the end, so clearing inside a larger change does not end that
  // change's IgnoreChange early.
  const bool keep = IgnoreChange;
  IgnoreChange = true;
  for (auto& r : Roots) Removing(r.get());
  Roots.clear();
  Selected = nullptr;
  IgnoreChange = keep;
}

void TLoggerTree::DeleteNode(TTreeNode* Node) {
  if (!Node) return;
  Removing(Node);
  // Take() gives the subtree away and the unused result destroys it; only roots have to be
  // searched for in the root list.
  if (Node->Parent) {
    Node->Parent->Take(Node);
    return;
  }
  for (auto it = Roots.begin(); it != Roots.end(); ++it)
    if (it->get() == Node) {
      Roots.erase(it);
      return;
    }
}

void TLoggerTree::DeleteChildren(TTreeNode* Node) {
  if (!Node) return;
  for (auto& c : Node->Children) Removing(c.get());
  Node->Children.clear();
}

// Visits a node before its children, roots in order. Fn may change a node's fields but must not
// add or remove nodes, as the loops run over the child lists themselves.
void TLoggerTree::ForEach(const std::function<void(TTreeNode&)>& Fn) const {
  const std::function<void(TTreeNode&)> walk = [&](TTreeNode& n) {
    Fn(n);
    for (auto& c : n.Children) walk(*c);
  };
  for (auto& r : Roots) walk(*r);
}

int TLoggerTree::NodeCount() const {
  int n = 0;
  ForEach([&](TTreeNode&) { ++n; });
  return n;
}

TTreeNode* TLoggerTree::FindNodeByData(const TObjectId& Data) const {
  if (Data.Empty()) return nullptr;
  TTreeNode* found = nullptr;
  const std::function<bool(TTreeNode&)> walk = [&](TTreeNode& n) {
    // A system's root carries the id of its main logger. Skipping that kind makes the search find
    // the logger's own node instead.
    if (n.Data == Data && n.Kind != System && n.Kind != 45) {
      found = &n;
      return true;
    }
    for (auto& c : n.Children)
      if (walk(*c)) return true;
    return false;
  };
  for (auto& r : Roots)
    if (walk(*r)) break;
  return found;
}

TTreeNode* TLoggerTree::FindChildByKind(TTreeNode* Node, int Kind) {
  if (!Node) return nullptr;
  for (auto& c : Node->Children)
    if (c->Kind == Kind) return c.get();
  return nullptr;
}

TTreeNode* TLoggerTree::FindChildByData(TTreeNode* Node, const TObjectId& Data) {
  if (!Node || Data.Empty()) return nullptr;
  for (auto& c : Node->Children)
    if (c->Data == Data) return c.get();
  return nullptr;
}

TObjectId TLoggerTree::LoggerIdOfNode(const TTreeNode* Node) const {
  // Climbs from the node itself to the nearest logger, so a channel, table or interface node gives
  // the logger it hangs under. An empty id means there is none.
  for (const TTreeNode* n = Node; n; n = n->Parent)
    if (IsLoggerNodeKind(n->Kind) && n->Data.Kind == TObjectKind::Logger) return n->Data;
  return {};
}

TBasicLogger* TLoggerTree::GetLoggerFromNode(const TTreeNode* Node) const {
  if (!systems_) return nullptr;
  try {
    const TObjectId id = LoggerIdOfNode(Node);
    if (id.Empty()) return nullptr;
    auto lock = systems_->Lock();
    // The lock ends on return, so a caller that needs the logger to stay must hold the
    // collection's lock itself.
    return ResolveLogger(*systems_, id);
  } catch (...) {
    ProtWrite("GetLoggerFromNode excepted!");
    return nullptr;
  }
}

bool TLoggerTree::IsInSubtree(const TTreeNode* Node, const TTreeNode* Parent) {
  if (!Node || !Parent || Parent->Kind == System) return false;
  // Starts from the parent, so a node does not count as part of its own subtree.
  for (const TTreeNode* n = Node; n && n->Parent; n = n->Parent)
    if (n->Parent == Parent) return true;
  return false;
}

// Sets the same value on the node and on its ancestors up to the root, so a closed branch also
// shows that something in it has changed.
void TLoggerTree::MarkNodeAndParents(TTreeNode* Node, bool Changed) {
  for (TTreeNode* n = Node; n; n = n->Parent) n->Changed = Changed;
}

void TLoggerTree::MarkSubtree(TTreeNode* Node, bool Changed) {
  if (!Node) return;
  // Branches are not marked directly: the mark starts at nodes without children and climbs from
  // there. A branch with no children counts as such an end.
  if (Node->Children.empty()) {
    MarkNodeAndParents(Node, Changed);
    return;
  }
  for (auto& c : Node->Children) MarkSubtree(c.get(), Changed);
}

void TLoggerTree::UnmarkAllNodes() {
  ForEach([](TTreeNode& n) { n.Changed = false; });
}

// Changes texts in place without rebuilding. Nodes whose channel or logger can no longer be
// resolved keep their old text, and those of other kinds are not touched.
void TLoggerTree::RefreshNodeTexts() {
  if (!systems_) return;
  auto lock = systems_->Lock();
  ForEach([&](TTreeNode& n) {
    if (n.Data.Kind == TObjectKind::Channel) {
      if (T_Channel* c = ResolveChannel(*systems_, n.Data)) n.Text = ChannelNodeText(*c);
    } else if (n.Data.Kind == TObjectKind::Logger && IsLoggerNodeKind(n.Kind)) {
      if (TBasicLogger* l = ResolveLogger(*systems_, n.Data)) n.Text = LoggerNodeText(*l, ActAsKitSystem);
    }
  });
}

bool TLoggerTree::UpdateLoggerTree(int SystemID) {
  // InUpdate turns away a call that arrives while a build is running; nothing has changed when
  // false is returned.
  if (InUpdate || !systems_) return false;
  auto lock = systems_->Lock();
  if (SystemID < 1 || SystemID > systems_->Count()) return false;
  InUpdate = true;
  const bool wasEmpty = Roots.empty();
  IgnoreChange = true;
  TLoggerSystem* system = systems_->GetLoggerSystem(SystemID);
  // The system remembers its root from the last update, so a repeated call refreshes that node and
  // does not add a second one.
  TTreeNode* node = static_cast<TTreeNode*>(system->SystemNode);
  if (system->LoggerAnzahl() > 0) {
    if (!node) node = NewRoot("SysRoot");
    system->SystemNode = node;
    if (TBasicLogger* main = system->GetLogger(-1)) node->Data = LoggerObjectId(*systems_, *main);
    UpdateSystemNode(node, *system);
  } else if (node) {
    try {
      DeleteNode(node);
    } catch (const std::exception& e) {
      ProtError(std::string("UpdateLoggerTree excepted with: ") + e.what());
    }
    // DeleteNode() normally clears this pointer already; setting it here covers the case where it
    // threw.
    system->SystemNode = nullptr;
  }
  // Both flags are down before FinishUpdate(), so an update started while its messages are shown
  // is not refused.
  IgnoreChange = false;
  InUpdate = false;
  if (wasEmpty) {
    ForEach([&](TTreeNode& n) {
      if (!Selected && n.Kind == ConnectedRecording) Selected = &n;
    });
  }
  lock.unlock();
  FinishUpdate();
  return true;
}

void TLoggerTree::FinishUpdate() {
  // Device access pauses the search thread, which may wait for the
  // collection's lock: never done while the lock is held here.
  std::vector<TObjectId> tables;
  // Swapping empties the list first, so a nested update does not fetch the same tables again. The
  // messages below are taken over in the same way.
  tables.swap(missingTables_);
  for (const TObjectId& id : tables) {
    if (!systems_) break;
    // Pushed and popped once for each table, which lets the search run between two downloads. The
    // early break stands before the push so that the two stay paired.
    PushSearchSuspend(CurrentSearchThread());
    {
      auto lock = systems_->Lock();
      // Only ids were kept, because the lock was released in between and the logger or its table
      // may be gone by now.
      TBasicLogger* l = ResolveLogger(*systems_, id);
      TLoggerTable* t = ResolveTable(*systems_, id);
      bool ok = l && t;
      // Contents already read are used as they are. After a read the table is resolved again,
      // because the old pointer may no longer be good once the setting has been filled.
      if (ok && !t->ContentsRead)
        ok = l->LoggerDataSource() && l->LoggerDataSource()->ReadTablesContent(l->Setting, t->Number) &&
             (t = ResolveTable(*systems_, id)) != nullptr;
      if (ok) {
        ProtWrite("Device " + l->Setting.LoggerSetting.Name + " uses a table that is not present on the computer " +
                  t->Name.str() + "! Downloading and saving this table!");
        // A fresh account has no table folder yet.
        std::error_code ec;
        const std::string folder = SettingsServices().TablePath();
        // With the error code, a folder that cannot be made does not throw and end the update
        // here.
        if (!folder.empty()) std::filesystem::create_directories(platform::NativePath(folder), ec);
        WriteTableFile(*t);
      }
    }
    PopSearchSuspend(CurrentSearchThread());
  }
  std::vector<std::string> messages;
  messages.swap(pendingMessages_);
  for (const std::string& m : messages) ShowMessageHidingStatus(m);
}

void TLoggerTree::NoteMissingTables(TBasicLogger& Logger, const TObjectId& LoggerId) {
  const TTableSetting& tables = Logger.Setting.TableSetting;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TLoggerTable& t = tables[i];
    // Must agree with the choice of kinds 34 and 46 in BuildLoggerNode(): 0x80 and 0x200 count,
    // but 0xB0 does not, because both bits of 0x30 are set.
    const bool kind34or46 = (t.Typ & 0x30) != 0x30 && ((t.Typ & 0x200) || (t.Typ & 0x80));
    if (!kind34or46 || t.Name.str() == "EMPTY") continue;
    std::string name = t.Name.str();
    if (FindTableFile(name)) continue;
    // The id holds the index in the table list, as the tree's table nodes do, and not the table's
    // own Number.
    missingTables_.push_back(TObjectId{TObjectKind::Table, LoggerId.DataSourceId, LoggerId.Address, static_cast<int>(i)});
  }
}

void TLoggerTree::NoteShortNames(TBasicLogger& Logger) {
  TSetting& s = Logger.Setting;
  // Addresses whose low four bits are 1 pass, such as 17 and 33, while 18 gives 2 and is left out.
  if ((Logger.LoggerAdresse() & 15) != 1 || s.ShadowFileName.str() != "No shadow setting found!" ||
      s.ShadowWarningShown)
    return;
  const int limit = s.LoggerSetting.StrLength.Name;
  std::string list;
  if (limit > 0 && Logger.Channels()) {
    const T_Channels& channels = *Logger.Channels();
    for (int i = 0; i < channels.Count(); ++i) {
      const T_Channel* c = channels.GetObject(i);
      // Only names exactly at the device's limit are listed: with a limit of 8, an eight-byte name
      // is and a seven-byte name is not. A limit of 0 lists nothing.
      if (c && static_cast<int>(c->Data.Name.Name.str().size()) == limit)
        list += IntToText(c->Data.User.ChannelNr) + ": " + c->Data.Name.Name.str() + "\r";
    }
  }
  if (!list.empty()) {
    const std::string name = s.LoggerSetting.Name;
    const std::string n = IntToText(limit);
    const std::string text = Translator ? Translator->GetStringConstantWithPlaceHolders(4030000, name) +
                                              Translator->GetStringConstantWithPlaceHolders(4030001, n) +
                                              Translator->GetStringConstantWithPlaceHolders(4030002, n)
                                        : TreeText(4030000) + TreeText(4030001) + TreeText(4030002);
    pendingMessages_.push_back(text + "\r\r" + list);
  }
  // Set even when no name was listed, so the check is made once for a setting and not at each
  // rebuild.
  s.ShadowWarningShown = true;
}

// The next node from top to bottom, whether expanded or not: the first child, else the next
// sibling of the node or of its nearest ancestor that has one. After the last node comes null.
TTreeNode* TLoggerTree::NextNode(const TTreeNode* Node) const {
  if (!Node) return nullptr;
  if (!Node->Children.empty()) return Node->Children.front().get();
  for (const TTreeNode* n = Node; n; n = n->Parent) {
    const auto& siblings = n->Parent ? n->Parent->Children : Roots;
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
      if (siblings[i].get() == n) return siblings[i + 1].get();
  }
  return nullptr;
}

// Steps the opposite way to NextNode(): the deepest last node below the previous sibling, else the
// parent. For the first root that is null.
TTreeNode* TLoggerTree::PrevNode(const TTreeNode* Node) const {
  if (!Node) return nullptr;
  const auto& siblings = Node->Parent ? Node->Parent->Children : Roots;
  for (std::size_t i = 1; i < siblings.size(); ++i)
    if (siblings[i].get() == Node) {
      TTreeNode* n = siblings[i - 1].get();
      while (!n->Children.empty()) n = n->Children.back().get();
      return n;
    }
  return Node->Parent;
}

void TLoggerTree::ResortCanNodes() {
  if (!systems_ || InUpdate) return;
  // Marks and selection are remembered as ids, because the nodes holding them may be destroyed
  // below.
  std::vector<TObjectId> marked;
  const TObjectId selected = Selected ? Selected->Data : TObjectId{};
  std::vector<int> systems;
  {
    auto lock = systems_->Lock();
    ForEach([&](TTreeNode& n) {
      // Only end nodes are noted; their parents get the mark back through MarkNodeAndParents() at
      // the end.
      if (n.Changed && n.Children.empty() && ((n.Kind >= 3 && n.Kind <= 10) || n.Kind == Calc)) marked.push_back(n.Data);
    });
    std::vector<TTreeNode*> branches;
    ForEach([&](TTreeNode& n) {
      if (n.Kind != CanInterfaceUsed && n.Kind != CanInterfaceUnused) return;
      for (const auto& c : n.Children) {
        const T_Channel* ch = ResolveChannel(*systems_, c->Data);
        // The port is the low four bits of P3: 0x12 means port 2 and belongs under the interface
        // node with Number 2. One misplaced channel is enough to have the whole channels branch
        // rebuilt.
        if (!ch || (ch->Data.Params.P3 & 15) == n.Number) continue;
        TTreeNode* branch = n.Parent;
        while (branch && branch->Kind != Channels) branch = branch->Parent;
        if (branch && std::find(branches.begin(), branches.end(), branch) == branches.end()) branches.push_back(branch);
        break;
      }
    });
    for (TTreeNode* branch : branches) {
      if (TBasicLogger* l = GetLoggerFromNode(branch)) {
        const int id = systems_->LoggerToSystemID(l);
        if (id > 0 && std::find(systems.begin(), systems.end(), id) == systems.end()) systems.push_back(id);
      }
      // Emptying the branch is what makes the update build it again, since BuildLoggerNode() fills
      // only an empty one.
      for (auto& c : branch->Children) Removing(c.get());
      branch->Children.clear();
    }
  }
  // Called after the lock's block has ended; with the lock still held here, FinishUpdate() would
  // pause the search thread under it.
  for (int id : systems) UpdateLoggerTree(id);
  // Found again by id, as the old node may be gone; when the id no longer has a node, the
  // selection left by the update stays.
  if (!selected.Empty())
    if (TTreeNode* n = FindNodeByData(selected)) Selected = n;
  for (const TObjectId& m : marked)
    if (TTreeNode* n = FindNodeByData(m)) MarkNodeAndParents(n, true);
}

void TLoggerTree::UpdateSystemNode(TTreeNode* Node, TLoggerSystem& System) {
  TBasicLogger* main = System.GetLogger(-1);
  CodedExpand = true;
  // The channels' pointers to their logger are renewed before the nodes are built.
  for (auto& l : System.LoggerImSystem)
    if (T_Channels* ch = l->Channels())
      for (int i = 0; i < ch->Count(); ++i) ch->GetObject(i)->Data.MyLogger = l.get();
  const TBasicLogger* selectedLogger = GetLoggerFromNode(Selected);
  // A system that once had several loggers keeps its own level even when one is left, so the tree
  // does not change shape.
  if (System.LoggerAnzahl() > 1 || System.HadMoreThanOneLogger) {
    Node->Text = System.SystemName();
    const int k = Node->Kind;
    // The root was a single logger's node until now. Its branches are dropped, or they would stand
    // beside the logger nodes added below; each logger builds its own again.
    if ((k >= Connected0 && k <= CanModule) || k == ConnectedRecording || k == ConnectedModule) {
      for (auto& c : Node->Children) Removing(c.get());
      Node->Children.clear();
    }
    Node->Kind = nodekind::System;
    if (main) Node->Data = LoggerObjectId(*systems_, *main);
    for (auto& l : System.LoggerImSystem) {
      const TObjectId id = LoggerObjectId(*systems_, *l);
      // A logger already shown is found by its id and keeps its node, with the branches built
      // earlier.
      TTreeNode* child = FindChildByData(Node, id);
      if (!child) {
        child = Node->AddChild(0, l->Setting.LoggerSetting.Name);
        child->Data = id;
      }
      BuildLoggerNode(child, *l, !l->IsConnectedOverCan(), l.get() == selectedLogger);
    }
    try {
      // Orders the loggers by address, so 17 stands before 33 whatever the order in which they
      // were found.
      std::stable_sort(Node->Children.begin(), Node->Children.end(),
                       [](const auto& a, const auto& b) { return a->Data.Address < b->Data.Address; });
    } catch (...) {
      ProtWrite("SortLoggerNodesByAdress excepted!");
    }
    if (ActAsKitSystem) Selected = Node;
  } else if (main) {
    // With a single logger there is no system level: the root itself becomes the logger's node.
    BuildLoggerNode(Node, *main, !main->IsConnectedOverCan(), main == selectedLogger);
    if (TTreeNode* stray = FindChildByKind(Node, Connected0)) DeleteNode(stray);
    if (ActAsKitSystem) Selected = Node;
  }
  if (Node->Kind != FileLogger && FullLogIn) {
    Node->Expanded = true;
    if (Node->Children.size() == 1) Node->Children[0]->Expanded = true;
  }
  if (Node->Kind == nodekind::System) Node->Expanded = true;
  CodedExpand = false;
}

bool TLoggerTree::BuildLoggerNode(TTreeNode* Node, TBasicLogger& Logger, bool NotOverCan, bool) {
  // A lost logger loses its branches but keeps its node, and the early return leaves id and text
  // as they were. When it is connected again, the emptied node is filled anew.
  if (Logger.Connected() == TConnected::Via_CommButLost) {
    for (auto& c : Node->Children) Removing(c.get());
    Node->Children.clear();
    Node->Kind = Lost;
    return true;
  }
  const TObjectId loggerId = LoggerObjectId(*systems_, Logger);
  Node->Data = loggerId;
  Node->Text = LoggerNodeText(Logger, ActAsKitSystem);
  TTreeNode* interfaces = nullptr;
  TTreeNode* tables = nullptr;
  const TSetting& s = Logger.Setting;
  if (!ActAsKitSystem) {
    interfaces = FindChildByKind(Node, Interfaces);
    if (!interfaces && !s.InterfaceSetting.empty()) interfaces = Node->AddChild(Interfaces, TreeText(1000012));
    // Filled only while empty, so repeated updates do not double the entries.
    if (interfaces && interfaces->Children.empty()) {
      for (std::size_t i = 0; i < s.InterfaceSetting.size(); ++i) {
        const TInterface& in = s.InterfaceSetting[i].Data;
        const std::string name = in.Name.str();
        int kind = 0;
        std::string text = name;
        switch (in.Typ) {
          case 1: kind = 22; if (text.empty()) text = TreeText(1000014); break;
          case 2: kind = 21; text = TreeText(1000013); break;
          case 3: kind = 37; break;
          case 4: kind = 50; if (text.empty()) text = TreeText(1000017); break;
          case 5: case 6: kind = 52; if (text.empty()) text = "CCP"; break;
          case 7: kind = 57; break;
          case 8: kind = 61; break;
          case 9: kind = 62; break;
          case 10: kind = 63; break;
          // This continues the loop over the interfaces: other types get no node, yet their index
          // still counts, so the ids of later ones stay right.
          default: continue;
        }
        TTreeNode* n = interfaces->AddChild(kind, text);
        n->Data = TObjectId{TObjectKind::Interface, loggerId.DataSourceId, loggerId.Address, static_cast<int>(i)};
      }
    }
    tables = FindChildByKind(Node, Tables);
    if (!tables && !s.TableSetting.empty()) {
      tables = Node->AddChild(Tables, TreeText(1000015));
      const struct {
        int kind, text;
      } branches[] = {{33, 1100013}, {34, 1100014}, {35, 1100015}, {46, 1100018}};
      for (std::size_t i = 0; i < s.TableSetting.size(); ++i) {
        const TLoggerTable& t = s.TableSetting[i];
        int kind = 0;
        // The order decides: 0x2B0 has the bits for 46 and 34 as well, but goes to 35 because both
        // bits of 0x30 are set. A type of 0x10 fits none of the tests and is left out.
        if ((t.Typ & 0x30) == 0x30) kind = 35;
        else if (t.Typ & 0x200) kind = 46;
        else if (t.Typ & 0x80) kind = 34;
        else if ((t.Typ & 0x40) || t.Typ < 16) kind = 33;
        else continue;
        // A sub-branch is made with its first table, so kinds without tables do not appear. The
        // four kinds chosen above are all in the list, so the branch is not null afterwards.
        TTreeNode* branch = FindChildByKind(tables, kind);
        if (!branch)
          for (const auto& b : branches)
            if (b.kind == kind) branch = tables->AddChild(kind, TreeText(b.text));
        // Table numbers count from 0 and are shown from 1: Number 0 reads "1 " and the name. Kind
        // 35 shows the name alone.
        TTreeNode* n = branch->AddChild(kind, kind == 35 ? t.Name.str() : IntToText(t.Number + 1) + " " + t.Name.str());
        n->Data = TObjectId{TObjectKind::Table, loggerId.DataSourceId, loggerId.Address, static_cast<int>(i)};
      }
      // Runs only when the tables branch is first made, so an ordinary refresh does not ask for
      // the same downloads again.
      NoteMissingTables(Logger, loggerId);
      // Sub-branches in their fixed order.
      std::stable_sort(tables->Children.begin(), tables->Children.end(), [](const auto& a, const auto& b) {
        auto rank = [](int k) { return k == 33 ? 0 : k == 34 ? 1 : k == 35 ? 2 : 3; };
        return rank(a->Kind) < rank(b->Kind);
      });
    }
  }
  const int a = Logger.LoggerAdresse();
  // The kind is chosen again at each update, since the connection may have changed. Over a live
  // connection, address 33 is a ConnectedRecording when reached directly and a CanLogger over CAN;
  // 34 is a ConnectedModule or a CanModule in the same way.
  switch (Logger.Connected()) {
    case TConnected::Via_File: Node->Kind = FileLogger; break;
    case TConnected::Via_Comm:
      if (a == 0) Node->Kind = Connected0;
      else if (IsRecordingAddress(a)) Node->Kind = NotOverCan ? ConnectedRecording : CanLogger;
      else if (IsModuleAddress(a)) Node->Kind = NotOverCan ? ConnectedModule : CanModule;
      else if (IsDisplayAddress(a)) Node->Kind = Display;
      else Node->Kind = Lost;
      break;
    default:
      if (a == 0) Node->Kind = 1;
      else if (IsRecordingAddress(a)) Node->Kind = Recording;
      else if (IsModuleAddress(a)) Node->Kind = 2;
      else if (IsDisplayAddress(a)) Node->Kind = 0;
      else Node->Kind = 1;
      break;
  }
  // In kit mode a logger is a single line without branches, so everything below is left out.
  if (ActAsKitSystem) return true;
  if (!Selected) Selected = Node;
  TTreeNode* channels = FindChildByKind(Node, Channels);
  if (!channels) channels = Node->AddChild(Channels, TreeText(1000011));
  // Interfaces first, the channels, then the tables.
  auto moveTo = [&](TTreeNode* child, std::size_t pos) {
    if (!child) return;
    // Taking and inserting passes on the same node, so pointers to it and to its children stay
    // good.
    auto owned = Node->Take(child);
    Node->InsertChild(pos, std::move(owned));
  };
  moveTo(interfaces, 0);
  // The size is read before the node is taken out and is then one too large: with three children
  // the position is 3, but only two are left. InsertChild() limits it to 2, which is the end.
  moveTo(tables, Node->Children.size());
  // Until the channels have been read the branch stays empty, and a later update fills it. A
  // filled branch is left alone.
  if (channels->Children.empty() && s.ChannelRead) {
    if (StandardSort) BuildChannelsByKind(channels, Logger);
    else BuildChannelsByGroup(channels, Logger);
  }
  return true;
}

void TLoggerTree::BuildChannelsByKind(TTreeNode* Node, TBasicLogger& Logger) {
  const T_Channels* list = Logger.Channels();
  if (!list) return;
  const TObjectId loggerId = LoggerObjectId(*systems_, Logger);
  // The id holds the place in the channel list, disabled channels counted too, and not the channel
  // number shown to the user.
  auto channelId = [&](int i) {
    return TObjectId{TObjectKind::Channel, loggerId.DataSourceId, loggerId.Address, i};
  };
  // The groups are made up front in the order they are shown; those still empty after the loop are
  // taken out at the end.
  TTreeNode* gps = Node->AddChild(Gps, "GPS");
  TTreeNode* digital = Node->AddChild(Digital, "Digital");
  TTreeNode* analog = Node->AddChild(Analog, "Analog");
  TTreeNode* internal = analog->AddChild(Internal, "Internal");
  TTreeNode* external = analog->AddChild(External, "External");
  TTreeNode* canIn = Node->AddChild(CanIn, "CAN-In");
  TTreeNode* event = Node->AddChild(Event, "Event");
  TTreeNode* time = Node->AddChild(Time, "Time");
  TTreeNode* output = Node->AddChild(Output, "Output");
  TTreeNode* calc = Node->AddChild(Calc, "Calc");
  TTreeNode* pid = Node->AddChild(Pid, "PID");
  TTreeNode* pid2 = Node->AddChild(Pid2, "PID");
  TTreeNode* mem = Node->AddChild(Mem, "Mem");
  TTreeNode* alarm = Node->AddChild(Alarm, "Alarm");
  TTreeNode* count = Node->AddChild(Count, "Count");

  // CAN interface nodes, by interface index.
  std::vector<TTreeNode*> canNodes;
  const TIntArray& interfaces = Logger.Setting.InterfaceSetting;
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    const TInterface& in = interfaces[i].Data;
    if (in.Typ != 1 && in.Typ != 4 && in.Typ != 5 && in.Typ != 6) continue;
    TTreeNode* n = canIn->AddChild(in.Typ == 1 || in.Typ == 6 ? CanInterfaceUsed : CanInterfaceUnused,
                                   in.Name.empty() ? TreeText(1000014) : in.Name.str());
    // The interface's index is kept because channels name their port by it; skipped interface
    // types still count.
    n->Number = static_cast<int>(i);
    canNodes.push_back(n);
  }
  bool canUsed = false;

  // PID_2 channels: each four under the first of them.
  TTreeNode* pidHead = nullptr;
  int pid2Count = 0;

  // Displays deal their first output channels out to pages.
  const bool display = Logger.IsDisplay();
  const TLoggerDebug& pages = Logger.Setting.LoggerSetting.Debug;
  long long paged = 0;
  if (display) {
    output->Kind = Output;
    // Adds up the page sizes, negative ones as 0. With {4, 0, 3} the sum is 7: outputs 1 to 4 go
    // to "Page 1", 5 to 7 to "Page 3", and an eighth stands directly under Output.
    for (int v : pages) paged += std::max(0, v);
  }
  std::size_t page = 0;
  int onPage = 0;
  TTreeNode* pageNode = nullptr;
  long long outputsSeen = 0;

  // A group takes on the kind of the channel added last, so CAN-In shows CanOut after an output
  // channel. The kinds listed here keep their own, because later steps or the tree's structure
  // need them.
  auto take = [](TTreeNode* group, int kind) {
    const int g = group->Kind;
    if (g != CanInterfaceUnused && g != Internal && g != External && g != Channels) group->Kind = kind;
  };

  for (int i = 0; i < list->Count(); ++i) {
    const T_Channel* c = list->GetObject(i);
    if (!c || c->Disabled) continue;
    const int t = c->Data.Status.Typ;
    const int sub = c->Data.Status.SubTyp;
    // Tested before the other kinds. Of six such channels, the first and the fifth become heads,
    // with three and one channel below them.
    if (t & kPid2) {
      if (pid2Count % 4 == 0) {
        pidHead = pid2->AddChild(Pid2First, c->Data.Name.Name.str());
        pidHead->Data = channelId(i);
      } else {
        TTreeNode* n = pidHead->AddChild(Pid2Other, ChannelNodeText(*c));
        n->Data = channelId(i);
      }
      ++pid2Count;
      continue;
    }
    TTreeNode* group = Node;
    int kind = Analog;
    if (display && t == kOutput && outputsSeen < paged) {
      ++outputsSeen;
      while (page < pages.size() && pages[page] <= 0) ++page;
      // A page node is made only when its first channel arrives. As fewer channels than the sum
      // have been dealt out, a page with room still lies ahead and the index stays within the
      // list.
      if (onPage == 0) pageNode = output->AddChild(nodekind::Page, "Page " + IntToText(static_cast<int>(page) + 1));
      TTreeNode* n = pageNode->AddChild(DisplayOutputKind(*c), ChannelNodeText(*c));
      n->Data = channelId(i);
      if (++onPage >= pages[page]) {
        onPage = 0;
        ++page;
      }
      continue;
    }
    // The first matching bit decides, so a channel with both calc and analog bits goes to Calc.
    // One that matches nothing is shown as Analog directly under the channels branch.
    if (t & kCalc) {
      group = calc;
      kind = Calc;
    } else if (t & kOutput) {
      group = output;
      kind = display ? DisplayOutputKind(*c) : Output;
      if (display) ++outputsSeen;
    } else if (t & kDigital) {
      const bool isGps = (sub & kSubInternal) != 0;
      group = isGps ? gps : digital;
      kind = isGps ? Gps : Digital;
    } else if (t & kAnalog) {
      group = (sub & kSubInternal) ? internal : external;
      kind = Analog;
    } else if (t & (kCanIn | kCanOut)) {
      group = canIn;
      const int port = c->Data.Params.P3 & 15;
      for (TTreeNode* n : canNodes)
        if (n->Number == port) group = n;
      // A single interface takes the channels whose port matches none; with several, such channels
      // stand directly under CAN-In.
      if (group == canIn && canNodes.size() == 1) group = canNodes[0];
      kind = (t & kCanOut) ? CanOut : CanIn;
      canUsed = true;
    } else if (t & kCounter) {
      group = count;
      kind = Count;
    } else if (t & kEvent) {
      group = event;
      kind = Event;
    } else if (t & kTime) {
      group = time;
      kind = Time;
    } else if (t & kMemory) {
      group = mem;
      kind = Mem;
    } else if (t & kAlarm) {
      group = alarm;
      kind = Alarm;
    } else if (t & kPid) {
      group = pid;
      kind = Pid;
    }
    TTreeNode* n = group->AddChild(kind, ChannelNodeText(*c));
    n->Data = channelId(i);
    take(group, kind);
  }

  if (canUsed) {
    for (TTreeNode* n : canNodes)
      if (n->Kind != CanInterfaceUnused) n->Kind = CanInterfaceUsed;
  } else {
    // Without CAN channels the interface nodes go, which leaves CAN-In empty for the sweep below.
    for (TTreeNode* n : canNodes) canIn->Take(n);
  }
  // Analog: a side without channels gives way to the other's channels.
  if (internal->Children.empty() || external->Children.empty()) {
    // If only external channels exist, the internal node goes and the external channels move up
    // directly under Analog. With both sides empty nothing moves, and Analog itself is swept out
    // below.
    TTreeNode* empty = internal->Children.empty() ? internal : external;
    TTreeNode* other = empty == internal ? external : internal;
    analog->Take(empty);
    // Held to the end of the block, because its channels are moved out one by one; the emptied
    // node then goes with it.
    auto moved = analog->Take(other);
    for (std::size_t k = 0; k < moved->Children.size(); ++k)
      analog->InsertChild(k, std::move(moved->Children[k]));
    analog->Expanded = false;
  }
  // Dropping the result of Take() destroys the group. Removing() is not needed, since these nodes
  // were made in this call and nothing points at them yet.
  for (TTreeNode* g : {gps, digital, analog, canIn, event, time, output, calc, pid, pid2, mem, alarm, count})
    if (g->Children.empty()) Node->Take(g);
  NoteShortNames(Logger);
}

// Unlike the view by kind, this one clears the branch itself. A channel appears once under each
// group it is in, and not at all when it is in none.
void TLoggerTree::BuildChannelsByGroup(TTreeNode* Node, TBasicLogger& Logger) {
  for (auto& c : Node->Children) Removing(c.get());
  Node->Children.clear();
  const T_Channels* list = Logger.Channels();
  if (!list) return;
  const TObjectId loggerId = LoggerObjectId(*systems_, Logger);
  std::vector<TTreeNode*> groups(33, nullptr);
  // Groups in number order, each with its members in channel order.
  for (int g = 0; g <= 32; ++g) {
    for (int i = 0; i < list->Count(); ++i) {
      const T_Channel* c = list->GetObject(i);
      if (!c || !c->GetIsInGroup(g)) continue;
      // The group's node is made when its first member is found, so groups without channels do not
      // appear.
      if (!groups[static_cast<std::size_t>(g)]) {
        groups[static_cast<std::size_t>(g)] = Node->AddChild(GroupBase + g, GetGroupName(g));
        groups[static_cast<std::size_t>(g)]->Number = g;
      }
      TTreeNode* n = groups[static_cast<std::size_t>(g)]->AddChild(KindByExactTyp(*c), ChannelNodeText(*c));
      n->Data = TObjectId{TObjectKind::Channel, loggerId.DataSourceId, loggerId.Address, i};
    }
  }
}
