#pragma once
// The logger tree as an editing surface: removing loggers and systems, and
// copy, cut, paste, insert and drop of nodes, which copy the part of a
// setting the source node stands for into the target node's logger. The
// clipboard holds object ids, resolved when used. Widget-free.
#include <functional>
#include <string>

#include "comm/ObjectIds.h"

class TBasicLogger;
class TChannelCommands;
class TMainWindowStart;
struct TTreeNode;

// What a drop copies (0: nothing); SourceIndex/TargetIndex name the
// channel or interface where the kind needs one.
struct TDropKind {
  int Kind = 0;
  int SourceIndex = -1, TargetIndex = -1;
};
// The group code of a channel group node kind (0 when none).
int GroupCopyCode(int NodeKind);
// Classifies a drop; the loggers give the channel positions (may be null
// for kinds that need none).
TDropKind ClassifyDrop(const TTreeNode& Source, const TTreeNode& Target, const TBasicLogger* SourceLogger,
                       const TBasicLogger* TargetLogger);

// A tree node remembered by what it stands for: its object, or (for a
// branch or group) its logger, kind and number.
struct TNodeKey {
  TObjectId Data, Logger;
  int Kind = 0, Number = -1;
  bool Empty() const { return Kind == 0 && Data.Empty(); }
};

struct TTreeEditHooks {
  // The setting-copy unit's copy (kind, replace, target and source index).
  std::function<bool(TBasicLogger& Source, TBasicLogger& Target, int Kind, bool Replace, int TargetIndex,
                     int SourceIndex)>
      CopySetting;
  // The CCP/XCP copy of an ASAP2 import's setting onto a device (false
  // when refused or aborted).
  std::function<bool(TBasicLogger& Source, TBasicLogger& Target)> CopyXcpSetting;
  std::function<void()> ResetCopyState;
};

class TTreeEditing {
 public:
  TTreeEditing(TMainWindowStart& Window, TChannelCommands& Channels);
  ~TTreeEditing();
  TTreeEditing(const TTreeEditing&) = delete;
  TTreeEditing& operator=(const TTreeEditing&) = delete;
  TTreeEditHooks& Hooks() { return hooks_; }

  void RemoveLogger();
  // The one removal of a logger, without the question: editors released,
  // node and logger gone, views told.
  void RemoveLoggerOf(const TObjectId& Logger);
  // A setting file opened anew where its file logger is open already (the
  // new result of an import): the old file logger is removed first, asking
  // when it holds unsaved changes. False when nothing new was opened.
  bool ReplaceFileLogger(const std::string& File, bool WasA2LImport);
  void RemoveSystem();
  void RemoveAllSystems();
  void ClearClipboard(bool All);

  void Copy();
  void Cut();
  bool Paste();
  bool Insert();
  bool ExecuteDrop(TTreeNode* Source, TTreeNode* Target);
  // The selected channel dropped onto every other open file logger; the
  // channel's node is selected again afterwards.
  void CopyChannelToAllOpenFiles();

  // The remembered nodes as ids (a node a rebuild freed is found again by
  // its id; an object a search pass freed resolves to nothing).
  TNodeKey CopyNodeKey, CutNodeKey, DragNodeKey;
  TNodeKey KeyOf(const TTreeNode* Node) const;
  // The node of a key; nullptr when it or its logger is gone.
  TTreeNode* NodeOf(const TNodeKey& Key) const;
  const TTreeNode* CopyNode() const;
  const TTreeNode* CutNode() const;
  bool InExecuteDrag = false;

 private:
  TMainWindowStart& w_;
  TChannelCommands& channels_;
  TTreeEditHooks hooks_;
};
