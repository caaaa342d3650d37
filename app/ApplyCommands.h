#pragma once
// Apply and the commands that replace a device's setting from outside:
// files, coded dealer and factory files, spreadsheets, single parameters,
// reset to defaults, permanent storing, previous settings, the setting sent
// after each download and the upload for replay. Widget-free; the window's
// menu items call it and tests drive it against the simulated logger.
//
// What other parts of the program provide (file questions, the setting
// copy, the spreadsheet import, the upload window, the previous-settings
// chooser) is reached through Hooks(), so that each can be plugged in
// where it lives; the defaults do the least that is safe.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comm/ObjectIds.h"

class TBasicLogger;
class TMainWindowStart;
struct TSetting;

struct TApplyHooks {
  // A full snapshot of a setting and its return (the setting-copy unit);
  // the default copies through TSetting's own copy.
  std::function<void(const TSetting& Source, TSetting& Dest)> DuplicateSetting;
  // A file to open: Caption, filter ("Name|*.X|…"), the folder to start in.
  // False when cancelled (the default: no dialog can be shown).
  std::function<bool(const std::string& Caption, const std::string& Filter, const std::string& InitialDir,
                     std::string& FileName)>
      AskOpenFileName;
  // The spreadsheet import: the settings-text lines of a sheet.
  std::function<std::vector<std::string>(TBasicLogger& Logger, const std::string& Sheet)> ExcelSheetToSetting;
  // The upload window for the device and the file.
  std::function<void(TBasicLogger& Logger, const std::string& File)> ShowUpload;
  // Copies these copy kinds (5: the CAN inputs, 18: the interfaces) from
  // Source; false: the copy ended early and Dest is as it was.
  std::function<bool(TBasicLogger& Dest, TBasicLogger& Source, const std::vector<int>& Kinds)> CopySetting;
  // The previous shadow settings of a logger (its LoggerIdText), as files
  // to open.
  std::function<std::vector<std::string>(const std::string& LoggerId)> ChoosePreviousSettings;
  // The automatic-send window shown or hidden after a change of the list.
  std::function<void()> ShowAutoSendWindow;
  // The Bluetooth wait after a write, interfaces read again (the window's
  // own wait by default).
  std::function<void(TBasicLogger& Logger)> WaitForBluetooth;
  // Event 4 posted to the main window (Apply again).
  std::function<void()> PostApplyAgain;
  // The program's private folder of temporary files (with "/"); created
  // owner-only when missing.
  std::function<std::string()> PrivateTempFolder;
  // Milliseconds; waiting for a device keeps handling events through it.
  std::function<void()> ProcessEvents;
};

// Whether the logger's setting may not be written while it records.
bool IsRecordingLocked(const TBasicLogger& Logger);
// Recorded data present (memory bank plus pointer at least 1).
bool HasRecordedData(const TBasicLogger& Logger);

class TApplyCommands {
 public:
  explicit TApplyCommands(TMainWindowStart& Window);

  TApplyHooks& Hooks() { return hooks_; }

  // The editors hand their pending changes over to the settings.
  void StoreEditors(bool KeepInterfaceEditor);
  // Writes every changed setting into its device and reads it back.
  void ApplyButtonClick();
  // Loggers whose write failed in the last Apply.
  int FailedInLastApply() const { return failed_; }

  void ResetToDefaults(bool ToMakerDefault);
  void MakeSettingPermanent();
  // Tags 5018 (dealer) and 5019 (factory): asks for the file, checks a
  // coded file against the device, then sends.
  void DealerOrFactoryCommand(bool Factory);
  bool SendDealerSetting(TBasicLogger& Logger, const std::string& FileName) {
    return SendStoredSetting(Logger, FileName, false);
  }
  bool SendFactorySetting(TBasicLogger& Logger, const std::string& FileName) {
    return SendStoredSetting(Logger, FileName, true);
  }
  bool CheckCodedSettingFile(TBasicLogger& Logger, const std::string& FileName);
  void SendSingleParameter();
  void LoadFileAndSend();
  void SendExcelItemClick();
  void LoadLatestSetting();
  void SelectSendAfterDownload();
  void RemoveSendAfterDownload();
  // The logger page's Upload: only for a logger reached directly; then
  // ChooseFile asks for the setting file of a download (none: nothing).
  void UploadButtonClick(TBasicLogger* FrameLogger,
                         const std::function<std::optional<std::string>()>& ChooseFile);
  void UploadToDevice(const TObjectId& Logger, const std::string& FileName);

 private:
  bool SendStoredSetting(TBasicLogger& Logger, const std::string& FileName, bool Factory);
  // The selected node's logger (under the collection's lock of the caller).
  TBasicLogger* SelectedLogger() const;
  int SystemIdOf(const TObjectId& LoggerId) const;
  void RebuildSystemOf(const TObjectId& LoggerId);
  // NotConfirmed: the device took the setting, its read-back failed.
  void ReportFailedWrite(const std::string& Name, bool NotConfirmed = false);
  std::string TempFolder() const;
  void Pump() const;

  TMainWindowStart& w_;
  TApplyHooks hooks_;
  int failed_ = 0;
};
