#pragma once
// The decisions of the stream options window: the three stream switches,
// the list of channels extracted from every stream besides the logger's own
// CAN channels (kept as "LddFiles/AdditionalStreamChannels.LDD" in the
// system folder), the logger's CAN channels shown as marked copies on top,
// and the list edits behind the window's buttons and keys.
#include <functional>
#include <optional>
#include <string>

#include "frame/GridColumns.h"
#include "settings/Channels.h"

class TBasicLogger;

inline constexpr const char* kOrgLoggerChannel = "OrgLoggerChannel";

class TStreamOptions {
 public:
  // Reads the switches; the list stays empty until Load.
  TStreamOptions();

  bool CreateStatisticChannels = false, ShowStreamStatistics = false, ShowOptions = false;
  T_Channels Channels;
  // Default: the system folder's "LddFiles/AdditionalStreamChannels.LDD"
  // (an existing file in any letter case).
  std::string ListFile;

  // The DBC steps of "Load CAN-DB", owned by the CAN-database functions: the
  // question for a .DBC file, its conversion into a setting file (the path
  // of the converted file; the conversion writes into its own working
  // folder, never over a user's file) and the choice of channels from it
  // (false when the user picked nothing).
  std::function<std::optional<std::string>()> AskDbcFileName;
  std::function<std::string(const std::string& dbcFile)> ConvertDbcToLdd;
  std::function<bool(const std::string& lddFile, T_Channels& picked)> ChooseChannelsFromLdd;

  // The window's caption for a measurement name.
  static std::string Caption(const std::string& FileName);
  // The grid's columns: "GridColumns" padded to 22 entries, then columns 6,
  // 5, 18, 16 and 3 hidden (no live values, no unit column).
  static TGridColumns StreamGridColumns();

  // The stored list without old marked copies, then the logger's CAN
  // channels with an identifier as marked copies on top, in their order.
  void Load(TBasicLogger* Logger);
  // OK: the switches and the list (marked copies included) saved; false
  // with the reason when the list could not be written.
  bool Save(std::string* Reason = nullptr);

  // "Add Channel" / Insert: a switched-off 32-bit CAN channel at 400/s.
  void AddStreamChannel();
  // "Remove selected channels" / Delete: true when any was removed.
  bool RemoveSelectedStreamChannels();
  // "Select all" / "Unselect all": every CAN input switched on or off.
  void SwitchAll(bool On);
  // "Load setting": the CAN inputs with an identifier whose name is not in
  // the list yet; the number added (0 also for an unreadable file).
  int LoadSetting(const std::string& FileName);
  // "Load CAN-DB": the picked channels whose name is not in the list yet;
  // the number added.
  int LoadCanDb();

 private:
  int AppendNew(const T_Channels& From, const std::function<bool(const T_Channel&)>& Take);
};
