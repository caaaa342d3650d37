/*
 * Connects the command objects, the copy code and the download to the dialogs and functions that
 * do their work. WireCommandHooks fills the hook tables inside TMainCommands with functions and
 * captureless lambdas, so these hold no reference to a window. InstallDownloadSeams and
 * InstallCopyPrompts instead set program-wide hooks, each with a matching remove function. The
 * download hooks point at the window and the commands, so RemoveDownloadSeams must run before
 * either of them is destroyed. Many adapters here exist only because a hook and the function
 * behind it order their arguments differently.
 */
#include "app/MainWindowWiring.h"

#include <QApplication>

#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/CopyPrompts.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/DbcImportCalc.h"
#include "editors/interface/InterfaceModal.h"
#include "editors/interface/SendTo.h"
#include "editors/interface/SendToForms.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "recorded/AfterDownload.h"
#include "recorded/ExcelImport.h"
#include "recorded/LoggerDownload.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/forms/DownloadDialog.h"
#include "recorded/forms/DownloadWindows.h"
#include "recorded/forms/StreamOptions.h"
#include "recorded/forms/Upload.h"

namespace {

// The hooks' file questions as the UI service's prompts.
bool AskOpen(const std::string& Caption, const std::string& Filter, const std::string& InitialDir,
             std::string& FileName) {
  // FileName goes both ways: on entry it is the proposed name, on success the chosen one. A
  // cancelled question returns false and leaves it as it was, so the caller can keep using its old
  // value.
  platform::FilePrompt p;
  p.caption = Caption;
  p.filter = Filter;
  p.folder = InitialDir;
  p.fileName = FileName;
  const auto answer = platform::Ui().AskOpenFileName(p);
  if (!answer) return false;
  FileName = *answer;
  return true;
}

// Keeps the same contract as AskOpen: the proposal in FileName is replaced only when the user
// gives an answer.
bool AskSave(const std::string& Caption, const std::string& Filter, const std::string& InitialDir,
             std::string& FileName) {
  platform::FilePrompt p;
  p.caption = Caption;
  p.filter = Filter;
  p.folder = InitialDir;
  p.fileName = FileName;
  const auto answer = platform::Ui().AskSaveFileName(p);
  if (!answer) return false;
  FileName = *answer;
  return true;
}

bool AskFolder(const std::string& Caption, const std::string& InitialDir, std::string& Folder) {
  // Without an initial folder the dialog starts at the folder the caller already has: InitialDir
  // "" with Folder "D:/Data" starts at "D:/Data". Folder changes only on an answer.
  const auto answer = platform::Ui().AskFolderName(Caption, InitialDir.empty() ? Folder : InitialDir);
  if (!answer) return false;
  Folder = *answer;
  return true;
}

// Text is the preset and the result; it stays untouched when the question is cancelled. The
// setting-file hooks and the download's master-name question both use this function.
bool AskText(const std::string& Caption, const std::string& Prompt, std::string& Text) {
  const auto answer = platform::Ui().AskText(Caption, Prompt, Text);
  if (!answer) return false;
  Text = *answer;
  return true;
}

// The hooks name the target before the source; the copy unit the other way.
bool CopyByKind(TBasicLogger& Source, TBasicLogger& Target, int Kind, bool Replace, int TargetIndex,
                int SourceIndex) {
  // Both indexes are plain ints, so the compiler would not notice a mix-up here. A hook call with
  // TargetIndex 2 and SourceIndex 5 must reach the copy unit as 5, 2.
  return ::CopySetting(&Source, &Target, Kind, SourceIndex, TargetIndex, Replace);
}

// Answers the copy code's questions by forwarding each one to a free function of the same name.
// The leading "::" is essential: inside the class the plain name finds the member, and
// AskCopyDrop, for example, would call itself without end.
class TProgramCopyPrompts : public TCopyPromptsWithMoveWindow {
 public:
  bool AskTempCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) override {
    return ::AskTempCompOverWrite(NewRecord, OldRecord);
  }
  bool AskCrossCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) override {
    return ::AskCrossCompOverWrite(NewRecord, OldRecord);
  }
  TAskCopyDropAnswer AskCopyDrop() override { return ::AskCopyDrop(); }
  bool ConfirmCopyDifferentFirmware(const std::string& Text) override {
    return ::ConfirmCopyDifferentFirmware(QApplication::activeWindow(), Text);
  }
  bool DoNotConfirmCopyOfDifferentFirmware() override {
    // Without a parameter handler, an ini file or a stored entry the answer is false, so the
    // confirmation is not switched off by accident.
    return ParamHandler && ParamHandler->IniFile &&
           ParamHandler->IniFile->ReadBool("Special", "DoNotConfirmCopyOfDifferentFirmware", false);
  }
  bool AskCanPortCopySource(TBasicLogger& Source, TBasicLogger& Dest, int& CanPort) override {
    return ::AskCanPortCopySource(Source, Dest, CanPort);
  }
  // The interface editor's modal identifier form over the main window.
  bool EditInterfaceModal(TBasicLogger& Logger, int InterfaceIndex, int Index, int& Identifier) override {
    QWidget* owner = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
    return ::EditInterfaceModal(Logger, InterfaceIndex, Index, Identifier, owner);
  }
};

// The one instance for the whole program. Its address also serves as its identity when
// RemoveCopyPrompts decides whether these prompts are the installed ones.
TProgramCopyPrompts g_copyPrompts;

}  // namespace

void WireCommandHooks(TMainCommands& Commands) {
  TApplyHooks& apply = Commands.Apply.Hooks();
  apply.DuplicateSetting = &::DuplicateSetting;
  apply.AskOpenFileName = &AskOpen;
  apply.CopySetting = [](TBasicLogger& Dest, TBasicLogger& Source, const std::vector<int>& Kinds) {
    // The kinds come together or not at all: channels without the
    // interfaces they are sent over would be half a copy.
    TCopyRun run(Dest.Setting);
    // If the second of three kinds fails, the third is not tried and the return skips Commit, so
    // the run ends uncommitted. The indexes -1, -1 name no single source or target item. This hook
    // gets Dest first, whereas the copy function wants the source first.
    for (int kind : Kinds)
      if (!::CopySetting(&Source, &Dest, kind, -1, -1, false)) return false;
    run.Commit();
    return true;
  };
  apply.ShowUpload = [](TBasicLogger& Logger, const std::string& File) { ::ShowUpload(&Logger, File); };
  // The spreadsheet's rows as settings-text lines (none when the
  // spreadsheet application could not be started).
  apply.ExcelSheetToSetting = [](TBasicLogger& Logger, const std::string& Sheet) {
    std::vector<std::string> lines;
    ::ExcelSheetToSetting(&Logger, Sheet, lines);
    return lines;
  };

  Commands.Tree.Hooks().CopySetting = &CopyByKind;
  Commands.Tree.Hooks().ResetCopyState = &::ResetCopyState;
  // A refusal was shown by the copy; nothing of the destination changed.
  Commands.Tree.Hooks().CopyXcpSetting = [](TBasicLogger& Source, TBasicLogger& Target) {
    // The hook reports failure by its result: a CopyException becomes a log warning and false.
    // Exceptions of other types still pass through to the caller.
    try {
      return ::CopyXcpSetting(Source, Target);
    } catch (const CopyException& e) {
      ProtWarning(std::string("Setting copy aborted: ") + e.what());
      return false;
    }
  };

  TChannelHooks& channels = Commands.Channels.Hooks();
  channels.CopySetting = &CopyByKind;
  channels.AskSamplingRate = [](double MainSampling, double& Rate) {
    // The hook passes MainSampling first, the dialog function takes Rate first. Both are doubles,
    // so exchanging them could compile and put the answer into the local copy, where the caller
    // never sees it. The owner is looked up at each call, not at wiring time.
    return ::AskSamplingRate(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr, Rate, MainSampling);
  };
  channels.AskCanPort = [](TCanPortPrompt& Prompt, int& Port) { return ::AskCanPort(Prompt, Port); };
  channels.AskSendToDestination = &::AskSendToDestination;
  channels.AskCanPortCopySource = [](TBasicLogger& Source, TBasicLogger& Dest, int& Port) {
    return ::AskCanPortCopySource(Source, Dest, Port);
  };
  channels.AskCanPortCopyDestination = [](TBasicLogger& Source, TBasicLogger& Dest, int& Port) {
    return ::AskCanPortCopyDestination(Source, Dest, Port);
  };
  channels.SendChannelsTo = [](TBasicLogger& Source, TBasicLogger& Dest, const std::vector<T_Channel*>& Channels,
                               int SourcePort, int DestBus) { ::SendChannelsTo(Source, Dest, Channels, SourcePort, DestBus); };

  TSettingFileHooks& files = Commands.Files.Hooks();
  files.AskOpenFileName = &AskOpen;
  files.AskSaveFileName = &AskSave;
  files.AskFolderName = &AskFolder;
  files.AskText = &AskText;
}

void InstallDownloadForms() {
  InstallBankDownloadDialog();
  InstallDownloadWindows();
  InstallStreamOptionsWindow();
}

// Window and Commands are captured as plain pointers and not owned. They must stay alive until
// RemoveDownloadSeams has replaced the hooks.
void InstallDownloadSeams(QWidget* Owner, TMainWindowStart& Window, TMainCommands& Commands) {

  TDownloadHooks hooks;
  hooks.DuplicateSetting = [](const TSetting& Source) {
    TSetting copy;
    ::DuplicateSetting(Source, copy);
    return copy;
  };
  hooks.RestoreSetting = &::RestoreSetting;
  hooks.NeedsDbcImportCalc = [](TBasicLogger& Logger) {
    // A logger without a channel list needs no calculation; testing that first also keeps the null
    // pointer from being dereferenced.
    return Logger.Channels() && ::NeedsDbcImportCalc(*Logger.Channels(), Translator ? Translator->EventPath() : "");
  };
  hooks.AddDbcImportInclude = [](bool Needed) {
    ::AddDbcImportInclude(Needed, Translator ? Translator->EventPath() : "");
  };
  hooks.ShowTableAt = [](TBasicLogger&, const TLoggerTable& Table, int PositionKind) {
    ::ShowTableAt(Table, PositionKind);
  };
  TMainWindowStart* window = &Window;
  TMainCommands* commands = &Commands;
  // A logger whose edits were not applied keeps them through the download,
  // and its marks with them: only the others' marks go.
  hooks.UnmarkAllNodes = [window] {
    TLoggerSystemCollection* systems = window->Comm.Systems();
    if (!systems) {
      // Without a collection there is no logger whose unapplied edits could be kept, so every mark
      // can go.
      window->Tree.UnmarkAllNodes();
      return;
    }
    {
      // The lock covers the look-up of loggers and the reading of their settings. Its block ends
      // before the view is told, so TreeChanged does not run under this lock.
      auto lock = systems->Lock();
      window->Tree.ForEach([&](TTreeNode& n) {
        const TBasicLogger* l = n.Changed ? window->Tree.GetLoggerFromNode(&n) : nullptr;
        // A mark survives only if the node leads to a logger whose SettingChanged is set. Of two
        // marked nodes, one with SettingChanged true and one with false, only the second is
        // cleared; a marked node without a logger is cleared too.
        if (n.Changed && !(l && l->Setting.SettingChanged)) n.Changed = false;
      });
    }
    // The marks were changed directly in the tree model, so the view has to be told to mirror
    // them. There may be no view.
    if (window->View()) window->View()->TreeChanged();
  };
  hooks.SwitchMemoryDump = [commands](bool Message) { commands->Device.SwitchMemoryDump(Message); };
  SetDownloadHooks(std::move(hooks));

  SetSiblingWindows({[](const std::string& ClassName) { return platform::FindWindowOfOtherProgram(ClassName) != 0; },
                     [](const std::string& ClassName, int Msg, std::int64_t WParam, std::int64_t LParam) {
                       // The window is searched again for each message, since the other program
                       // may have ended since the last one. When none is found the message is
                       // dropped.
                       if (auto handle = platform::FindWindowOfOtherProgram(ClassName))
                         platform::PostWindowMessage(handle, static_cast<std::uint32_t>(Msg), WParam, LParam);
                     }});
  SetExclamationBeepFunction([] { QApplication::beep(); });
  SetAskMasterNameFunction(&AskText);
  SetReadyWindowOwner(Owner);
}

// Empty hooks and null pointers take the place of the installed ones, which also drops the
// captured window and command pointers.
void RemoveDownloadSeams() {
  // The service and windows stay (they do not refer to the window); what
  // reaches the window goes with it.
  SetDownloadHooks({});
  SetSiblingWindows({});
  SetExclamationBeepFunction(nullptr);
  SetAskMasterNameFunction(nullptr);
  SetReadyWindowOwner(nullptr);
}

TCopyPrompts& ProgramCopyPrompts() { return g_copyPrompts; }
void InstallCopyPrompts() { SetCopyPrompts(&g_copyPrompts); }
void RemoveCopyPrompts() {
  // Prompts that someone else has installed in the meantime stay in place; only this program's own
  // instance is taken out.
  if (&CopyPrompts() == &g_copyPrompts) SetCopyPrompts(nullptr);
}
