#pragma once
// The channel commands of the main window's tree and grid: live bars, zero
// setting and calibration, setting to a value, switching channels and their
// recording, groups, resetting and moving CAN channels, the identifier
// export's channel list, channels added to or removed from setting files,
// and which popup items fit the selection. Widget-free.
#include <functional>
#include <string>
#include <vector>

#include "comm/ObjectIds.h"

class TBasicLogger;
class TLoggerSystem;
class TMainWindowStart;
class T_Channel;
struct TCanPortPrompt;
struct TTreeNode;

// What a live-bar window is to show.
struct TLiveBarRequest {
  enum class Kind { None, ByType, Channel, Logger, CanPort, Group } What = Kind::None;
  TObjectId Logger;
  int Mask = 0;     // ByType, CanPort (4)
  int Number = -1;  // CAN port (-1: any), group, channel index
  bool operator==(const TLiveBarRequest&) const = default;
};

// The items of the tree popup the selection decides on.
struct TTreePopupItems {
  bool Calibration = true, ManualCalibration = true, ZeroSetting = true, ValueSetting = true;
  bool EditWithNotepad = false, AddToSensorList = false, AddToGpsMap = false, AddToTrackMap = false;
  bool RemoveFromFile = false, SendTo = false, MoveToOtherCanBus = false, CopyToAllOpenFiles = false;
  std::string MoveCaption;  // with exactly two CAN interfaces: ": " + the other's name
  bool SaveSubtree = true, PasteEnabled = false, CopyEnabled = true, LoadFileAndSend = false;
  bool Cut = false, Insert = false, InsertEnabled = false;
  bool SelectSendAfterDownload = false, RemoveSendAfterDownload = false;
  bool EditingItems = true;
};

struct TGridPopupItems {
  bool PasteEnabled = false, Cut = false, Insert = false, InsertEnabled = false;
  bool MoveToOtherCanBus = false, ResetCanChannels = false;
  std::string MoveCaption;
};

enum class TGridCopyState { None, Copy, Cut };

struct TChannelHooks {
  // The grid's logger and its selected channels (indexes).
  std::function<TObjectId()> GridLogger;
  std::function<std::vector<int>()> GridSelection;
  // Where Sources pasted onto the grid go: the grid's channels (indexes,
  // -1 for a row without one) from its first selected row down, in the order
  // the grid shows them. Sources that find no row are cut off the list.
  std::function<std::vector<int>(std::vector<T_Channel*>& Sources)> GridDestinations;
  std::function<void(const TLiveBarRequest&)> ShowLiveBars;
  // The min/max sampling windows on working copies of the channels, whose
  // values FollowValues brings up to date (TMinMaxSampling::FollowValues);
  // true when OK changed some copy.
  std::function<bool(const std::vector<T_Channel*>& Copies, const std::function<void()>& FollowValues)> Calibrate;
  std::function<bool(const std::vector<T_Channel*>& Copies, const std::function<void()>& FollowValues)> ZeroSet;
  std::function<bool(const std::string& Caption, const std::string& Prompt, double& Value)> AskRealValue;
  // The group dialog: the masks of all and of every selected channel in,
  // the groups to add and to remove out.
  std::function<bool(int Or, int And, int& Add, int& Remove)> EditChannelGroups;
  // The CAN-port dialog (more than two CAN interfaces), made while the
  // logger was at hand; false when cancelled.
  std::function<bool(TCanPortPrompt& Prompt, int& Port)> AskCanPort;
  // Event 1046 with a code and an argument, to the main window.
  std::function<void(std::int64_t Code, std::int64_t Argument)> PostEvent;
  // The grid shows its data again.
  std::function<void()> RefreshGrid;
  // The sampling dialog: one of the rates the device's main rate allows;
  // false when cancelled.
  std::function<bool(double MainSampling, double& Rate)> AskSamplingRate;
  // The setting-copy unit's copy of one channel (kind 16).
  std::function<bool(TBasicLogger& Source, TBasicLogger& Target, int Kind, bool Replace, int TargetIndex,
                     int SourceIndex)>
      CopySetting;
  // The window's clipboard clearing (tree nodes and grid channels).
  std::function<void(bool All)> ClearClipboard;
  // Sending channels to another device of the system: every logger read
  // completely first, the destination, the source's CAN port and the
  // destination's bus asked (false: cancelled), then the placement.
  std::function<void()> CompleteAllLoggers;
  std::function<bool(TLoggerSystem& System, TBasicLogger& Source, TBasicLogger*& Dest)> AskSendToDestination;
  std::function<bool(TBasicLogger& Source, TBasicLogger& Dest, int& Port)> AskCanPortCopySource;
  std::function<bool(TBasicLogger& Source, TBasicLogger& Dest, int& Port)> AskCanPortCopyDestination;
  std::function<void(TBasicLogger& Source, TBasicLogger& Dest, const std::vector<T_Channel*>& Channels, int SourcePort,
                     int DestBus)>
      SendChannelsTo;
  // After channels or rates changed: the vector checked against the sector
  // (the caller holds the collection's lock).
  std::function<void(TBasicLogger& Logger)> CheckVectorSize;
};

class TChannelCommands {
 public:
  explicit TChannelCommands(TMainWindowStart& Window);
  TChannelHooks& Hooks() { return hooks_; }

  void ShowLiveBars();
  void CalibrateOrZero(bool Calibrate, bool FromGrid);
  void SetToValue();
  void SwitchChannels(bool On);
  void SwitchRecording(bool On);
  void EditGroups();
  void ResetCanChannels();
  void MoveChannelToOtherCanBus();
  void ChangeSamplingRate();
  // The grid selection to the clipboard; Cut also marks it for an insert.
  void CopyGridChannels(bool Cut);
  // The copied channels onto the CAN port of the selected interface node.
  void AssignCopiedChannelsToPort();
  // The copied channels onto the grid's rows from its first selected one
  // down, one by one, as a copy run of its own.
  void PasteGridChannels();
  void MoveGridChannelsToOtherCanBus();
  // The grid selection (FromGrid) or the selected channel to another device.
  void SendChannelsTo(bool FromGrid);
  void AddChannelToFile(const std::string& FileName);
  void RemoveChannelFromFile();
  // Channels of an identifier export: all qualifying ones, or (Selection)
  // those the page the notebook shows picks.
  std::vector<T_Channel*> CollectExportChannels(bool Selection);

  TTreePopupItems TreePopupMenuPopup() const;
  TGridPopupItems GridMenuPopup();

  // The grid clipboard (ids, resolved when used).
  std::vector<TObjectId> ChannelCopyArray;
  std::vector<TObjectId> ChannelMoveArray;
  TObjectId LoggerToCopyFrom;
  TGridCopyState GridCopyState = TGridCopyState::None;
  // The tree clipboard's state as the tree editing keeps it.
  std::function<const TTreeNode*()> CopyNode, CutNode;

 private:
  // The CAN branches sorted again after a move, and the tree view told.
  void ResortMovedChannels();
  std::vector<T_Channel*> SelectedGridChannels(TBasicLogger*& Logger);
  void ChannelChanged(TBasicLogger& Logger, int Index);
  // The port to move to, -1 for none: with two CAN interfaces the other,
  // with more the one asked for (the prompt made beforehand).
  int TargetCanPort(int Count, int Current, TCanPortPrompt& Prompt);

  TMainWindowStart& w_;
  TChannelHooks hooks_;
};

// The live bars a node kind asks for (without the logger id).
TLiveBarRequest LiveBarRequestOfNode(const TTreeNode& Node, bool ChannelEditable);
// Resets a CAN channel to the bare defaults, its name "CAN#" + number.
void ResetCanChannel(T_Channel& Channel, int Base);
