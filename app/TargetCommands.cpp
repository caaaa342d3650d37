// The menu items that open the live views, the recorded-data windows, the
// address dialog, the imports and exports, the file history and the
// standard systems.
#include "app/MenuTargets.h"

#include <string>

#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "app/VectorSize.h"
#include "comm/AddressDialogs.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/logger/DeviceGrafic.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "live/forms/Clock.h"
#include "live/forms/GraphicASCII.h"
#include "live/forms/GraphicText.h"
#include "live/forms/GraphicTrend.h"
#include "live/forms/InstrumentBoard.h"
#include "platform/UiService.h"
#include "recorded/forms/ManualDecompress.h"
#include "recorded/forms/StreamOptions.h"
#include "recorded/forms/StreamUpload.h"
#include "frame/widgets/FormCentring.h"
#include "frame/HelperLibraries.h"
#include "frame/SettingsHelpers.h"
#include "platform/PathNames.h"
#include "settings/TextHelpers.h"
#include "settings/FileHelpers.h"
#include "settings/SettingsServices.h"

namespace {

// The chooser's caption is the item's.
constexpr char kMeasurementCaption[] = "Load &measurement/calibration";
// The chooser's caption is the item's as the window shows it: the language
// file's entry of its tag, else the designed one.
std::string MeasurementCaption() {
  std::string entry;
  if (Translator && Translator->FormEntry("fMarvekMain", 1004, entry)) return SplitTranslationEntry(entry, 1004).Caption;
  return kMeasurementCaption;
}
// The setting the block builder writes beside its blocks.
constexpr char kReplaySettingFile[] = "Play0001.LDD";

std::string TargetText(int Number) { return SettingsServices().TranslatorText(Number); }

QWidget* MainForm() { return FrameWidgets() ? FrameWidgets()->MainForm() : nullptr; }

// The selected logger and its system, as the dispatcher sees them.
struct TSelection {
  TBasicLogger* Logger = nullptr;
  TLoggerSystem* System = nullptr;
};

TSelection Selected(TMainWindowStart& w) {
  TSelection s;
  TLoggerSystemCollection* systems = w.Comm.Systems();
  if (!systems) return s;
  auto lock = systems->Lock();
  s.Logger = w.Tree.GetLoggerFromNode(w.Tree.Selected);
  if (!s.Logger) return s;
  for (int i = 1; i <= systems->Count(); ++i)
    if (TLoggerSystem* system = systems->GetLoggerSystem(i); system && system->Holds(s.Logger)) {
      s.System = system;
      break;
    }
  return s;
}

// A command that needs a connected system: a logger that is not on the
// device link shows 1000008; without a system nothing happens.
bool ConnectedSystem(const TSelection& s) {
  if (s.Logger && s.Logger->Connected() != TConnected::Via_Comm) {
    platform::Ui().ShowMessage(TargetText(1000008));
    return false;
  }
  return s.Logger && s.System;
}

void InstallDefaults(TMainWindowStart* w, TMainCommands* c, TMenuTargets& t) {
  t.AsciiWindow = [](TBasicLogger& Logger) { ShowGraphicAscii(&Logger, MainForm()); };
  t.TextValueWindow = [](TLoggerSystem& System, bool Digits) { ShowGraphicText(&System, Digits, MainForm()); };
  t.TrendWindow = [](TLoggerSystem& System) { ShowGraphicTrend(&System, MainForm()); };
  t.NewBoard = [](TBasicLogger& Logger) { ShowInstrumentBoard(&Logger); };
  t.OpenBoard = [](TBasicLogger& Logger, const std::string& File) { OpenInstrumentBoard(&Logger, File); };
  t.CountdownClock = [] { ShowCountdownClock(MainForm()); };
  t.ManualDecompress = [] { ShowManualDecompress(); };
  t.DecompressFolder = [](const std::string& Folder) { ManualDecompressFolder(Folder); };
  t.DecompressFile = [](const std::string& File) { ManualDecompressFile(File); };
  t.StreamOptions = [](TBasicLogger* Logger) { ShowStreamOptionsWindow(Logger, std::string()); };
  t.ShowSpecSheet = [w, c] {
    std::string name;
    if (TBasicLogger* l = Selected(*w).Logger) name = l->LoggerName();
    else return;
    c->Siblings.ShowSpecSheet(name);
  };
  t.FixAdress = [](TLoggerSystemCollection& Systems, TBasicLogger& Logger) { ShowFixAdress(&Systems, &Logger); };
  // New addresses can make a logger record: its vector must fit a sector.
  t.CheckVectorSize = [w](TBasicLogger& Logger) {
    TLoggerSystemCollection* systems = w->Comm.Systems();
    if (!systems) return;
    auto lock = systems->Lock();
    ::CheckVectorSize(Logger);
  };
  // The device picture steps aside while the manual decompression runs.
  t.DevicePictureShown = [] { return fDeviceGrafic && fDeviceGrafic->isVisible(); };
  t.ShowDevicePicture = [](bool Shown) {
    if (fDeviceGrafic) fDeviceGrafic->setVisible(Shown);
  };
  // The builder names the blocks' setting file beside the blocks it wrote.
  t.BuildStreamUpload = []() -> std::optional<std::string> {
    TfStreamUpload form(MainForm());
    Zentrieren(&form);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return AddBackslash(platform::NativePath(form.Logic().DestDirEdit)) + kReplaySettingFile;
  };
  t.Help = [](int HelpId) { ShowContextHelp(HelpId); };
}

// An import's setting file is opened as a file logger.
void OpenImported(TMainWindowStart& w, const std::optional<TImportResult>& Result) {
  if (Result && !Result->SettingFile.empty()) w.OpenSettingFile(Result->SettingFile);
}

}  // namespace

void RegisterTargetCommands(TMainWindowStart& Window, TMainCommands& Commands) {
  TMainWindowStart* w = &Window;
  TMainCommands* c = &Commands;
  TMenuTargets& t = Commands.Targets;
  InstallDefaults(w, c, t);
  TMenuDispatcher& menu = Commands.Menu;

  // The standard systems of the system folder.
  menu.Register(1005, [w](int) {
    if (!Translator) return;
    platform::FilePrompt prompt;
    prompt.caption = "Load Standardsystem";
    prompt.folder = Translator->SystemPath() + "LddFiles";
    prompt.filter = "Standard systems (Std*.LDD)|Std*.LDD;std*.ldd;STD*.LDD";
    prompt.defaultExtension = "LDD";
    if (const auto file = platform::Ui().AskOpenFileName(prompt); file && !file->empty()) w->OpenSettingFile(*file);
  });
  // History items: entry tag - 1100 of the file history, when there is one.
  menu.RegisterRange(1101, 1110, [c](int Tag) {
    const std::size_t entry = static_cast<std::size_t>(Tag - 1101);
    if (entry >= c->Files.FileHistoryList.size()) return;
    const std::string file = c->Files.FileHistoryList[entry];  // the list changes while it opens
    c->Files.OpenSettingFile(file, true);
  });
  // The firmware update: a file asked for, or an entry of the firmware history.
  menu.Register(50101, [c](int) { c->Firmware.UpdateFirmware(std::string()); });
  menu.RegisterRange(501010, 501019, [c](int Tag) {
    const std::size_t entry = static_cast<std::size_t>(Tag - 501010);
    if (entry >= c->Files.UpdateFileHistoryList.size()) return;
    const std::string file = c->Files.UpdateFileHistoryList[entry];
    c->Firmware.UpdateFirmware(file);
  });
  menu.Register(9005, [w, c](int) { c->SupportMail.Send(w->Comm.Systems()); });
  menu.Register(1234, [c](int) {
    if (c->Targets.EditSelectedNodeText) c->Targets.EditSelectedNodeText();
  });
  menu.Register(5006, [w, c](int) {
    TLoggerSystemCollection* systems = w->Comm.Systems();
    if (!systems) {
      platform::Ui().ShowMessage(TargetText(2500001));
      return;
    }
    TBasicLogger* logger = Selected(*w).Logger;
    if (!logger) return;
    if (c->Targets.FixAdress) c->Targets.FixAdress(*systems, *logger);
    // The dialog may have rebuilt the tree: the logger is looked up again.
    if (TBasicLogger* again = Selected(*w).Logger; again && c->Targets.CheckVectorSize) c->Targets.CheckVectorSize(*again);
  });

  // A measurement's calibration file: the folder's base name + ".DDD".
  menu.Register(1004, [w, c](int) {
    const auto folders = c->Siblings.ChooseMeasurements(MeasurementCaption());
    if (!folders) return;
    for (const std::string& folder : *folders) w->OpenSettingFile(MakeFolderFileBase(folder) + ".DDD");
  });
  menu.Register(5002, [w](int) { w->AutoUpdateCommand(); });
  menu.Register(5005, [w](int) { w->AutoDownloadCommand(); });
  menu.Register(5017, [w, c](int) {
    if (!c->Targets.BuildStreamUpload) return;
    if (const auto file = c->Targets.BuildStreamUpload(); file && !file->empty()) w->OpenSettingFile(*file);
  });
  // Help has no item of its own for 9004.
  for (int tag : {9001, 9004})
    menu.Register(tag, [c](int Tag) {
      if (c->Targets.Help) c->Targets.Help(Tag);
    });

  // The live views.
  menu.Register(4001, [c](int) { c->Channels.ShowLiveBars(); });
  menu.Register(4004, [c](int) { c->Channels.ShowLiveBars(); });
  menu.Register(4002, [w, c](int) {
    const TSelection s = Selected(*w);
    if (!ConnectedSystem(s)) return;
    TSuspendGuard suspend;
    if (c->Targets.AsciiWindow) c->Targets.AsciiWindow(*s.Logger);
  });
  auto systemWindow = [w, c](int Tag) {
    TSelection s = Selected(*w);
    if (!ConnectedSystem(s)) return;
    if (s.Logger->IsConnectedOverCan()) {
      platform::Ui().ShowMessage(TargetText(3200400));
      return;
    }
    TSuspendGuard suspend;
    c->Device.CompleteSelectedLogger();
    s = Selected(*w);  // completing may have rebuilt the system's branch
    if (s.System) {
      if (Tag == 4006) {
        if (c->Targets.TrendWindow) c->Targets.TrendWindow(*s.System);
      } else if (c->Targets.TextValueWindow) {
        c->Targets.TextValueWindow(*s.System, Tag == 40031);
      }
    }
    w->LoggerTreeChange();
  };
  menu.Register(40031, systemWindow);
  menu.Register(40032, systemWindow);
  menu.Register(4006, systemWindow);
  menu.Register(4005, [w](int) { w->TeleServerCommand(); });
  menu.Register(1, [c](int) {
    if (c->Targets.Exit) c->Targets.Exit();
  });
  // Instrument boards: the logger (as kit system the system's main logger)
  // stops its own reading while its board is set up.
  auto boardLogger = [w, c](bool WholeSystem) -> TBasicLogger* {
    if (!w->Comm.Systems()) {
      platform::Ui().ShowMessage(TargetText(2500001));
      return nullptr;
    }
    c->Device.CompleteSelectedLogger();
    TSelection s = Selected(*w);
    if (!s.Logger) {
      platform::Ui().ShowMessage(TargetText(2500001));
      return nullptr;
    }
    if (WholeSystem && s.Logger->IsConnectedOverCan()) {
      platform::Ui().ShowMessage(TargetText(3200400));
      return nullptr;
    }
    auto lock = w->Comm.Systems()->Lock();
    if (s.System) {
      if (WholeSystem)
        for (const auto& l : s.System->LoggerImSystem) l->ActiveReading = false;
      if (w->Tree.ActAsKitSystem)
        if (TBasicLogger* main = s.System->GetLogger(-1)) s.Logger = main;
    }
    if (!WholeSystem) s.Logger->ActiveReading = false;
    return s.Logger;
  };
  menu.Register(4007000, [w, c, boardLogger](int) {
    {
      TSuspendGuard suspend;
      if (TBasicLogger* logger = boardLogger(true); logger && c->Targets.NewBoard) c->Targets.NewBoard(*logger);
      c->Device.UpdateAll(true);
    }
    w->LoggerTreeChange();
    // A board saved into the folder is a template from now on.
    if (c->Targets.RebuildDashboardMenu) c->Targets.RebuildDashboardMenu();
  });
  // A board file of the dashboard menu: exactly the file the menu listed.
  menu.RegisterRange(FirstBoardTag, LastBoardTag, [w, c, boardLogger](int Tag) {
    const std::string file = c->Dashboard.FileOfTag(Tag);
    if (file.empty()) return;
    {
      TSuspendGuard suspend;
      if (TBasicLogger* logger = boardLogger(true); logger && c->Targets.OpenBoard) c->Targets.OpenBoard(*logger, file);
      c->Device.UpdateAll(true);
    }
    w->LoggerTreeChange();
    if (c->Targets.RebuildDashboardMenu) c->Targets.RebuildDashboardMenu();
  });
  menu.Register(4008, [c, boardLogger](int) {
    TSuspendGuard suspend;
    TBasicLogger* logger = boardLogger(false);
    if (!logger) return;
    const std::string last = GetLastDash();
    if (!last.empty() && FileExistsText(last) && c->Targets.OpenBoard) c->Targets.OpenBoard(*logger, last);
    else if (c->Targets.NewBoard) c->Targets.NewBoard(*logger);
    c->Device.UpdateAll(true);
    if (c->Targets.RebuildDashboardMenu) c->Targets.RebuildDashboardMenu();
    logger->ActiveReading = true;
  });
  menu.Register(5008, [c](int) {
    if (c->Targets.CountdownClock) c->Targets.CountdownClock();
  });

  // The recorded-data windows.
  menu.Register(6001, [c](int) {
    TSuspendGuard suspend;
    const bool picture = c->Targets.DevicePictureShown && c->Targets.DevicePictureShown();
    if (picture && c->Targets.ShowDevicePicture) c->Targets.ShowDevicePicture(false);
    if (c->Targets.ManualDecompress) c->Targets.ManualDecompress();
    if (picture && c->Targets.ShowDevicePicture) c->Targets.ShowDevicePicture(true);
  });
  menu.Register(8015, [c](int) {
    if (c->Targets.CopyGridText) c->Targets.CopyGridText();
  });
  menu.Register(8016, [c](int) {
    if (c->Targets.CopyGridChannelProperties) c->Targets.CopyGridChannelProperties();
  });
  menu.Register(5016, [w, c](int) {
    if (c->Targets.StreamOptions) c->Targets.StreamOptions(Selected(*w).Logger);
  });

  // The imports: the A2L and CCP conversions run with the search paused.
  menu.Register(8100, [w, c](int) {
    if (c->Targets.ImportDbc) OpenImported(*w, c->Targets.ImportDbc(Selected(*w).Logger));
  });
  menu.Register(8210, [w, c](int) {
    if (!c->Targets.ImportAsap2) return;
    std::optional<TImportResult> result;
    {
      TSuspendGuard suspend;
      result = c->Targets.ImportAsap2();
    }
    OpenImported(*w, result);
  });
  menu.Register(8220, [w, c](int) {
    if (!c->Targets.ImportCcp) return;
    std::optional<TImportResult> result;
    {
      TSuspendGuard suspend;
      result = c->Targets.ImportCcp();
    }
    if (result && !result->SourceFile.empty()) SetLastCCPFile(result->SourceFile);
    OpenImported(*w, result);
  });
  menu.Register(8230, [w, c](int) {
    if (!c->Targets.UpdateAsap2) return;
    std::optional<TImportResult> result;
    {
      TSuspendGuard suspend;
      result = c->Targets.UpdateAsap2();
    }
    OpenImported(*w, result);
  });
  // The identifier exports: a logger, its missing parts read first.
  auto exportIds = [w, c](int Tag) {
    if (!Selected(*w).Logger) {
      platform::Ui().ShowMessage("Select a device first!");
      return;
    }
    TSuspendGuard suspend;
    c->Device.CompleteSelectedLogger();
    TBasicLogger* logger = Selected(*w).Logger;
    if (logger && c->Targets.ExportIdentifiers)
      c->Targets.ExportIdentifiers(*logger, Tag < 101120, Tag % 10 == 2);
  };
  for (int tag : {101111, 101112, 101121, 101122}) menu.Register(tag, exportIds);
}

void TeleServerWithClient(TMainWindowStart& Window, bool& ClientFlag) {
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{ClientFlag};
  ClientFlag = true;
  Window.TeleServerCommand();
}
