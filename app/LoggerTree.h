#pragma once
// The logger tree as the main window shows it, without widgets: every
// logger system of the collection, its devices, and below each device its
// interfaces, channels (by kind or by channel group) and tables. A node
// carries its kind (also its picture), its text, the id of the object it
// stands for, and the changed mark. The window's tree view mirrors it; the
// decisions (which node, which kind, which page) are made here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/ObjectIds.h"

class TBasicLogger;
class TLoggerSystem;
class TLoggerSystemCollection;
class T_Channel;

// Node kinds (the tree's state pictures).
namespace nodekind {
constexpr int Analog = 3, Digital = 4, Time = 5, Count = 6, Output = 7, Event = 8, CanIn = 9, CanOut = 10;
constexpr int Channels = 11, FileLogger = 12, Connected0 = 13, CanLogger = 14, CanModule = 15, System = 16;
constexpr int Recording = 17, Display = 18, Lost = 19, Interfaces = 20, Calc = 23, Page = 24, Tables = 32;
constexpr int CanInterfaceUsed = 38, ConnectedRecording = 39, ConnectedModule = 47, Alarm = 49;
constexpr int CanInterfaceUnused = 51, Gps = 53, Internal = 54, External = 55, Pid = 56, Pid2 = 58;
constexpr int Pid2First = 59, Pid2Other = 60, Mem = 36, GroupBase = 70;
}  // namespace nodekind

struct TTreeNode {
  int Kind = 0;
  std::string Text;
  TObjectId Data;   // the object the node stands for (empty for branches and groups)
  int Number = -1;  // CAN interface index (38, 51), group (70 + n), page (24)
  bool Changed = false;
  bool Expanded = false;
  TTreeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> Children;

  TTreeNode* AddChild(int kind, std::string text);
  // Inserts before the child at Position.
  TTreeNode* InsertChild(std::size_t Position, std::unique_ptr<TTreeNode> Node);
  std::unique_ptr<TTreeNode> Take(TTreeNode* Child);
  bool HasChildren() const { return !Children.empty(); }
  std::size_t IndexOf(const TTreeNode* Child) const;
};

// The channel node text: the channel number with at least two digits, a
// blank and the name ("07 Speed").
std::string ChannelNodeText(const T_Channel& Channel);
// Kinds a logger node has (0..2, 12..19, 39..44, 47, 48).
bool IsLoggerNodeKind(int Kind);
// Kinds of a single channel (the channel editor's page).
bool IsSingleChannelKind(int Kind);

class TLoggerTree {
 public:
  std::vector<std::unique_ptr<TTreeNode>> Roots;
  TTreeNode* Selected = nullptr;
  bool InUpdate = false;
  bool IgnoreChange = false;
  bool CodedExpand = false;
  bool StandardSort = true;   // channels by kind (false: by channel group)
  bool ActAsKitSystem = false;
  bool FullLogIn = true;

  // The collection the tree shows (none while communication is stopped).
  void SetSystems(TLoggerSystemCollection* Systems);
  TLoggerSystemCollection* Systems() const { return systems_; }

  // Message 1045: rebuilds the system with that ID (1..Count). False when
  // nothing was done (an update runs, no collection, no such system).
  bool UpdateLoggerTree(int SystemID);
  void UpdateSystemNode(TTreeNode* Node, TLoggerSystem& System);
  bool BuildLoggerNode(TTreeNode* Node, TBasicLogger& Logger, bool NotOverCan, bool IsSelected);
  void BuildChannelsByKind(TTreeNode* Node, TBasicLogger& Logger);
  void BuildChannelsByGroup(TTreeNode* Node, TBasicLogger& Logger);

  void Clear();
  void DeleteNode(TTreeNode* Node);
  void DeleteChildren(TTreeNode* Node);
  TTreeNode* FindNodeByData(const TObjectId& Data) const;
  static TTreeNode* FindChildByKind(TTreeNode* Node, int Kind);
  static TTreeNode* FindChildByData(TTreeNode* Node, const TObjectId& Data);
  // The logger of the node or of its nearest logger ancestor; resolved under
  // the collection's lock (nullptr when gone).
  TBasicLogger* GetLoggerFromNode(const TTreeNode* Node) const;
  TObjectId LoggerIdOfNode(const TTreeNode* Node) const;
  static bool IsInSubtree(const TTreeNode* Node, const TTreeNode* Parent);

  static void MarkNodeAndParents(TTreeNode* Node, bool Changed);
  static void MarkSubtree(TTreeNode* Node, bool Changed);
  void UnmarkAllNodes();
  // Texts of logger and channel nodes again from their objects.
  void RefreshNodeTexts();
  // The node after / before Node in depth-first order over the whole tree
  // (collapsed branches too); nullptr past either end.
  TTreeNode* NextNode(const TTreeNode* Node) const;
  TTreeNode* PrevNode(const TTreeNode* Node) const;
  // Event 1007: a CAN channel whose interface index no longer matches its
  // interface node empties its logger's channels branch; those systems are
  // built again, the selection and the changed marks are kept.
  void ResortCanNodes();
  // Every node, depth first.
  void ForEach(const std::function<void(TTreeNode&)>& Fn) const;
  int NodeCount() const;

 private:
  void Removing(TTreeNode* Node);
  // Work a rebuild finds but must not do under the collection's lock: the
  // tables a device uses that the computer has no file of (read and saved
  // with the search thread paused) and the channel-name warnings (a box).
  void NoteMissingTables(TBasicLogger& Logger, const TObjectId& LoggerId);
  void NoteShortNames(TBasicLogger& Logger);
  void FinishUpdate();
  std::vector<TObjectId> missingTables_;
  std::vector<std::string> pendingMessages_;
  TTreeNode* NewRoot(std::string text);

  TLoggerSystemCollection* systems_ = nullptr;
};
