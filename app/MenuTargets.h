#pragma once
// The windows and operations the menu items of the main window open that
// live outside the main window's own logic: the live views, the countdown
// clock, the recorded-data windows, the address dialog, the imports and
// exports, the standard-system prompt and the tree's rename. The program
// puts the real ones here; tests put doubles that record their calls.
#include <functional>
#include <optional>
#include <string>

class TBasicLogger;
class TLoggerSystem;
class TLoggerSystemCollection;
class TMainWindowStart;
class TMenuDispatcher;
struct TMainCommands;

// What an import made: the setting file, and the file it read.
struct TImportResult {
  std::string SettingFile, SourceFile;
};

struct TMenuTargets {
  // 4002: the raw actual-value text window of a logger.
  std::function<void(TBasicLogger& Logger)> AsciiWindow;
  // 40031 / 40032: the text-value window of a system in digits or physical values.
  std::function<void(TLoggerSystem& System, bool Digits)> TextValueWindow;
  // 4006: the trend window of a system.
  std::function<void(TLoggerSystem& System)> TrendWindow;
  // 4007000 / 4008: a new instrument board for a logger, or a board file opened for it.
  std::function<void(TBasicLogger& Logger)> NewBoard;
  std::function<void(TBasicLogger& Logger, const std::string& File)> OpenBoard;
  // The dashboard menu lists the board files again.
  std::function<void()> RebuildDashboardMenu;
  // Tag 1 "&Exit": the window closes through its close query with exit code 0.
  std::function<void()> Exit;
  // 5008: the countdown clock.
  std::function<void()> CountdownClock;
  // 6001: the manual decompression window (modal).
  std::function<void()> ManualDecompress;
  // Dropped download folders and raw memory files.
  std::function<void(const std::string& Folder)> DecompressFolder;
  std::function<void(const std::string& File)> DecompressFile;
  // 5016: the stream options window for a logger (none: the window's own list).
  std::function<void(TBasicLogger* Logger)> StreamOptions;
  // 5006: the fix-address dialog of a logger, and the vector-size check after it.
  std::function<void(TLoggerSystemCollection& Systems, TBasicLogger& Logger)> FixAdress;
  std::function<void(TBasicLogger& Logger)> CheckVectorSize;
  // Ctrl+Alt+P outside the kit-system mode: the selected logger's data sheet.
  std::function<void()> ShowSpecSheet;
  // 1234: the selected tree node's text is edited in place.
  std::function<void()> EditSelectedNodeText;
  // The device picture: shown now; hidden and shown again around 6001.
  std::function<bool()> DevicePictureShown;
  std::function<void(bool Shown)> ShowDevicePicture;
  // The imports: 8100 a CAN database for the selected logger (none
  // selected: nullptr), 8210 a new ASAP2 import, 8220 a CCP import, 8230
  // an update of the previous ASAP2 import. Each gives the setting file it
  // made, or nothing when it was cancelled or failed (it said why).
  std::function<std::optional<TImportResult>(TBasicLogger* Logger)> ImportDbc;
  std::function<std::optional<TImportResult>()> ImportAsap2, ImportCcp, UpdateAsap2;
  // 101111 / 101112 / 101121 / 101122: the send or receive identifiers of
  // a logger as a CAN database, all or only the grid's selection.
  std::function<void(TBasicLogger& Logger, bool Send, bool OnlySelected)> ExportIdentifiers;
  // 5017: the builder of blocks for a stream upload (modal); the setting
  // file of the blocks it built, or nothing when it ended without a build.
  std::function<std::optional<std::string>()> BuildStreamUpload;
  // 8015 / 8016: the grid's selected rows to the clipboard, as the grid
  // shows them or with every channel property.
  std::function<void()> CopyGridText, CopyGridChannelProperties;
  // 9001 / 9004: the main window's help page for a help number.
  std::function<void(int HelpId)> Help;
};

// The menu items of the targets above, the file history and the
// standard system, registered with the window's dispatcher.
void RegisterTargetCommands(TMainWindowStart& Window, TMainCommands& Commands);

// A telemetry client button: the client's start flag is set only while the
// telemetry server starts (tag 4005 runs with it).
void TeleServerWithClient(TMainWindowStart& Window, bool& ClientFlag);
