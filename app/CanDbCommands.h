#pragma once
// The main window's commands for CAN databases, ASAP2 and CCP files: the
// DBC import into the selected logger, the A2L import, CCP import and A2L
// update through the sibling converters, and the four DBC exports.
#include <functional>
#include <string>
#include <vector>

#include "settings/LoggerChannel.h"

class QAction;
class QWidget;
class TBasicLogger;
class TChannelGridFrame;

struct TCanDbCommandHooks {
  std::function<TBasicLogger*()> SelectedLogger;
  std::function<const TChannelGridFrame*()> Grid;
  // After the picked signals were placed: editor, grid and tree shown anew.
  std::function<void()> Refresh;
  // Opens an import's result (an ASAP2 import's setting), in place of a
  // file logger of that file that is open already.
  std::function<bool(const std::string& file)> OpenSettingFile;
  // Copies of the channels the receive export writes: all qualifying ones,
  // or (Selection) those the shown page picks.
  std::function<std::vector<TLoggerChannel>(bool Selection)> ExportChannels;
};

// True when signals were placed.
bool DbcImportCommand(const TCanDbCommandHooks& Hooks);
// Each true when the result was opened as a setting file.
bool A2LImportCommand(const TCanDbCommandHooks& Hooks);
bool CcpImportCommand(const TCanDbCommandHooks& Hooks);
bool A2LUpdateCommand(const TCanDbCommandHooks& Hooks);
// kind: 0 send messages, 1 CAN channels.
bool DbcExportCommand(const TCanDbCommandHooks& Hooks, int kind, bool onlySelected);

// Adds the commands to the window as actions named "DbcImport",
// "A2LImport" (or binds the window's "Asap2Import"), "CcpImport", "A2LUpdate", "ExportSendDbc",
// "ExportSendDbcSelected", "ExportCanDbc", "ExportCanDbcSelected".
void InstallCanDbActions(QWidget* Window, TCanDbCommandHooks Hooks);
