/*
 * Runs the DBC exports from prompt to written file. Each export first reads the template, then
 * asks what it needs, and only then opens the status window, builds the lines and hands them to
 * Save. Save closes the status window again and reports a failed write. A missing template or a
 * cancelled prompt ends an export with false before anything is written.
 */
#include "editors/channel/DbcExportCommands.h"

#include "comm/BasicLogger.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/interface/DbcExport.h"
#include "frame/HelperLibraries.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/FileHelpers.h"

namespace {

std::string SystemFolder() { return Translator ? Translator->SystemPath() : std::string(); }

// The template's lines; false (with the message) when there is none.
bool TemplateLines(std::vector<std::string>& lines) {
  const std::string file = DbcTemplateFile(SystemFolder(), ProgramFolder());
  if (file.empty() || !ReadDbcTemplate(file, lines)) {
    // The text names the system folder, which is empty when there is no translator.
    ShowMessageHidingStatus(DbcTemplateMissingText(SystemFolder()));
    return false;
  }
  return true;
}

bool Save(const std::string& file, const std::vector<std::string>& lines) {
  std::string message;
  const bool ok = WriteDbcFile(file, lines, message);
  // Both callers open the status window before calling Save, so it is closed here on success and
  // failure alike.
  CloseStatusWindow();
  if (!ok) ShowMessageHidingStatus(message);
  return ok;
}

const T_Channels& ChannelsOf(const TBasicLogger& Logger) {
  // A logger without channels yields this shared empty list; being static, it outlives the call
  // and the returned reference stays valid.
  static const T_Channels none;
  return Logger.Channels() ? *Logger.Channels() : none;
}

}  // namespace

bool AskDbcExportFileName(std::string& FileName) {
  platform::FilePrompt p;
  p.caption = "Save exported setting in DBC file";
  p.defaultExtension = "DBC";
  p.filter = "CAN-db files (*.dbc)|*.DBC;*.dbc";
  p.folder = GetLastDBCExportPath();
  if (p.folder.empty()) p.folder = GetDocumentsFolder();
  p.fileName = "Export.dbc";
  const auto chosen = platform::Ui().AskSaveFileName(p);
  // On cancel the caller's FileName and the remembered export path stay as they were.
  if (!chosen || chosen->empty()) return false;
  FileName = *chosen;
  SetLastDBCExportPath(FileName);
  return true;
}

bool ExportDbc(const TBasicLogger& Logger, bool OnlySelected) {
  std::vector<std::string> templateLines;
  if (!TemplateLines(templateLines)) return false;
  int port = -1;
  if (!AskCanPortForExport(Logger, port) || port < 0) return false;
  std::string file;
  if (!AskDbcExportFileName(file)) return false;
  // The port counts the interfaces the prompt listed: CAN, radio, CCP V2.
  std::optional<TDbcSendPort> send;
  // n numbers only the listed types. With interfaces of type 1, 9 and 4 and port 1, type 1 gets
  // number 0, type 9 is skipped and type 4 gets number 1 and is taken.
  int n = 0;
  for (const TInterfaceComponent& i : Logger.Setting.InterfaceSetting) {
    if (i.Data.Typ != 1 && i.Data.Typ != 4 && i.Data.Typ != 6) continue;
    if (n++ == port) {
      send = DbcSendPort(i.Data);
      break;
    }
  }
  // Stays empty when fewer interfaces are listed than the port number asks for.
  if (!send) return false;
  OpenStatusWindow("DBC export of device " + Logger.LoggerName(), 2);
  return Save(file, BuildSendMessagesDbc(ChannelsOf(Logger), *send, Logger.IsIntelFormat(), OnlySelected,
                                         templateLines));
}

bool ExportCanChannelsDbc(const TBasicLogger& Logger, bool OnlySelected) {
  std::vector<TLoggerChannel> channels;
  const T_Channels& all = ChannelsOf(Logger);
  // Empty list entries are skipped; the copies then go to the overload that takes a plain channel
  // vector.
  for (int i = 0; i < all.Count(); ++i)
    if (const T_Channel* c = all.GetObject(i); c && (!OnlySelected || c->Data.Selected)) channels.push_back(c->Data);
  return ExportCanChannelsDbc(Logger.LoggerName(), channels);
}

bool ExportCanChannelsDbc(const std::string& LoggerName, const std::vector<TLoggerChannel>& Channels) {
  std::vector<std::string> templateLines;
  if (!TemplateLines(templateLines)) return false;
  std::string file;
  if (!AskDbcExportFileName(file)) return false;
  OpenStatusWindow("DBC export of device " + LoggerName, 2);
  // These pointers lead into Channels, which must stay unchanged until the lines are built.
  std::vector<const TLoggerChannel*> picked;
  for (const TLoggerChannel& c : Channels) picked.push_back(&c);
  const auto lines = BuildCanChannelsDbc(picked, templateLines);
  // No result means there was no CAN channel to export; the status window has to be closed here
  // because Save is not reached.
  if (!lines) {
    CloseStatusWindow();
    ShowMessageHidingStatus(kNoCanChannelsForExport);
    return false;
  }
  return Save(file, *lines);
}
