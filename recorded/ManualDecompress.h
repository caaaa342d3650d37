#pragma once
// The decisions of the manual decompression window: which setting file, raw
// files and measurement name it proposes, how it normalises the name before
// decompressing, and the steps after a good decompression. The window
// itself only shows the three fields and calls these.
#include <functional>
#include <optional>
#include <string>

struct TDownloadInfo;

enum class TDownloadType { dtDataDir, dtTempDir, dtTempKeep };

class TManualDecompress {
 public:
  TManualDecompress();

  std::string LDDEdit, RawEdit, MainEdit;
  TDownloadType LocalDownload = TDownloadType::dtTempKeep;
  // The mode of [COM] "LocalDownload".
  // With a trailing "/"; default the translator's event folder.
  std::string EventPath;

  // The measurement name of a setting file (the logger's name and serial
  // number, as a download names its measurements).
  std::function<std::string(const std::string& lddFile)> MeasurementNameOfSetting;
  // The decompression of the raw files into MainEdit; false when it failed.
  std::function<bool(const std::string& ldd, const std::string& raw, const std::string& main, TDownloadInfo& info)>
      DecompressFromSettingFile;
  // Data sheet, calculation file and calculation programs of the new
  // measurement (Folder, Name).
  std::function<void(const std::string& ldd, const std::string& folder, const std::string& name, const TDownloadInfo& info)>
      WriteMeasurementFiles;
  // The programs to start after a download.
  std::function<void(const std::string& folder)> StartAfterDownloadPrograms;

  // Installs the system's own steps for every hook not yet set: the
  // setting's measurement name, the decompressor, calculation file, data
  // sheet, "Mivo.ini" [Start] "Data", the calculation programs and the
  // programs after a download.
  void UseSystemSteps();

  // Where the setting/raw file prompts and the name prompt start.
  std::string OpenFolder, SaveFolder;

  // The "..." buttons: ask through the UI service and take the answer (a
  // cancelled prompt changes nothing).
  void AskSettingFile();
  void AskRawFile();
  void AskMainName();

  // The file choices of the "..." buttons.
  void ChooseSettingFile(const std::string& file);
  void ChooseRawFile(const std::string& file);
  void ChooseMainName(const std::string& name);
  void SetMainEdit();

  // Checks and normalises the fields; false (with the text shown) when a
  // field is wrong or the name was corrected.
  bool FieldsValid();
  // The decompression and the steps after it; true when the window may
  // close (also after a failed decompression, which reports itself).
  bool Decompress();

  // The fields for a dropped ".DL" folder or ".000" file; nothing when the
  // setting file is missing.
  static std::optional<TManualDecompress> ForFolder(const std::string& folder);
  static std::optional<TManualDecompress> ForFile(const std::string& fileName);
};
