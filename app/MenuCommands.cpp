// The tags of the main window's menu items and the commands they run.
// Commands of parts not in the program yet are not registered: their items
// do nothing.
#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "app/KeyCommands.h"

#include <string>

#include "frame/HelperLibraries.h"
#include "frame/Translator.h"
#include "settings/FileHelpers.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"

namespace {

// The sensor lists of the program's system folder: the standard one, then
// the customer's own when present.
void LoadSensorList(TMainWindowStart& w) {
  if (!Translator) return;
  // Found in any letter case, as the folder was kept on Windows.
  const std::string folder = Translator->SystemPath() + "LddFiles/";
  const auto sensors = platform::FindPathNoCase(folder + "Sensors.LDD");
  if (!sensors || !FileExistsText(*sensors)) {
    platform::Ui().ShowMessage(SettingsServices().TranslatorText(2000025));
    return;
  }
  w.OpenSettingFile(*sensors);
  if (const auto custom = platform::FindPathNoCase(folder + "CustomSensors.LDD"); custom && FileExistsText(*custom))
    w.OpenSettingFile(*custom);
}

const char* const kLanguages[] = {"Deutsch", "Englisch", "Spanisch", "Italian", "Japanisch", "Franz"};

}  // namespace

void TMainCommands::RegisterMenuCommands(TMainWindowStart& Window) {
  TMainWindowStart* w = &Window;
  TMenuDispatcherHooks& hooks = Menu.Hooks();
  hooks.PollingRunning = [w] { return w->Comm.PollingRunning(); };
  // As the polling button.
  hooks.StartPolling = [w] {
    w->Comm.ThreadButtonClick();
    if (w->View()) w->View()->SetPollingShown(w->Comm.PollingRunning());
  };
  // The release timer switches polling off outside a search pass.
  hooks.ReleasePollingLater = [w] { w->ReleaseComTimerEnabled = true; };

  Menu.Register(1003, [w](int) { LoadSensorList(*w); });
  // The language items: the texts are read again and the selection shown anew.
  Menu.RegisterRange(5301, 5306, [w](int Tag) {
    if (!Translator || !Translator->SetNewLanguage(kLanguages[Tag - 5301])) return;
    if (w->View()) w->View()->RetranslateWindow();
    w->LoggerTreeChange();
  });
  // As the group button: the view switches and the tree collapses to the systems.
  Menu.Register(500, [w](int) {
    w->ToggleGroupView(w->Tree.StandardSort);
    if (w->View()) w->View()->TreeChanged();
    w->UpdateMenus();
  });
  Menu.Register(9003, [](int) { ShowKeyboardCommands(); });
  Menu.Register(9002, [](int) { ShowAboutWindow(); });
  Menu.Register(2003, [w](int) { w->RestartSearch(true); });
  Menu.Register(5001, [hooks](int) { hooks.StartPolling(); });
  // After the settings the board folder may be another one.
  Menu.Register(5004, [w, this](int) {
    w->SettingsCommand();
    if (Targets.RebuildDashboardMenu) Targets.RebuildDashboardMenu();
  });
  Menu.Register(5007, [w](int) { w->ScanComPortsCommand(); });
  Menu.Register(5014, [w](int) { w->SearchTcpCommand(); });
  Menu.Register(1001, [this](int) { Files.LoadLoggerFromFile(); });
  Menu.Register(1002, [this](int) { Files.SaveLoggerToFile(); });
  Menu.Register(1009, [this](int) { Files.SaveWholeSystem(); });
  Menu.Register(1111, [this](int) { Files.EditWithNotepad(); });
  Menu.Register(1114, [this](int) { Files.SaveNodeAsText(); });
  Menu.Register(1115, [this](int) { Apply.LoadFileAndSend(); });
  Menu.Register(1116, [this](int) { Apply.LoadLatestSetting(); });
  Menu.Register(1119, [this](int) { Tree.CopyChannelToAllOpenFiles(); });
  Menu.Register(1121, [this](int) { Apply.SelectSendAfterDownload(); });
  Menu.Register(1122, [this](int) { Apply.RemoveSendAfterDownload(); });
  Menu.Register(2001, [this](int) { Tree.RemoveSystem(); });
  Menu.Register(2002, [this](int) { Tree.RemoveAllSystems(); });
  Menu.Register(2004, [this](int) { Tree.RemoveLogger(); });
  Menu.Register(5009, [this](int) { Apply.ResetToDefaults(false); });
  Menu.Register(5013, [this](int) { Apply.MakeSettingPermanent(); });
  Menu.Register(5015, [this](int) { Apply.ResetToDefaults(true); });
  Menu.Register(5018, [this](int) { Apply.DealerOrFactoryCommand(false); });
  Menu.Register(5019, [this](int) { Apply.DealerOrFactoryCommand(true); });
  Menu.Register(6002, [this](int) { Device.SwitchMemoryDump(true); });
  Menu.Register(8001, [this](int) { Tree.Copy(); });
  Menu.Register(8003, [this](int) { Tree.Cut(); });
  Menu.Register(8002, [this](int) { Tree.Paste(); });
  Menu.Register(8004, [this](int) { Tree.Insert(); });

  // The channel commands of the tree and grid popups.
  Menu.Register(1402, [this](int) { Channels.MoveChannelToOtherCanBus(); });
  // The sensor lists of the system folder.
  const struct {
    int tag;
    const char* file;
  } lists[] = {{1112, "CustomSensors.LDD"}, {1117, "GPS_Map.LDD"}, {1118, "TrackMap.LDD"}};
  for (const auto& l : lists)
    Menu.Register(l.tag, [this, file = std::string(l.file)](int) {
      if (Translator) Channels.AddChannelToFile(Translator->SystemPath() + "LddFiles/" + file);
    });
  Menu.Register(1113, [this](int) { Channels.RemoveChannelFromFile(); });
  Menu.Register(49011, [this](int) { Channels.CalibrateOrZero(true, false); });
  Menu.Register(8012, [this](int) { Channels.CalibrateOrZero(true, true); });
  Menu.Register(4902, [this](int) { Channels.CalibrateOrZero(false, false); });
  Menu.Register(8014, [this](int) { Channels.CalibrateOrZero(false, true); });
  Menu.Register(49012, [this](int) { Channels.SetToValue(); });
  Menu.Register(4903, [this](int) { Channels.SetToValue(); });
  Menu.Register(8010, [this](int) { Channels.CopyGridChannels(false); });
  Menu.Register(8022, [this](int) { Channels.CopyGridChannels(true); });
  Menu.Register(8011, [this](int) { Channels.PasteGridChannels(); });
  // Cut channels go to the selected CAN port; copied ones are pasted.
  Menu.Register(8023, [this](int) {
    if (Channels.GridCopyState == TGridCopyState::Cut) Channels.AssignCopiedChannelsToPort();
    else Channels.PasteGridChannels();
  });
  Menu.Register(8017, [this](int) { Channels.MoveGridChannelsToOtherCanBus(); });
  Menu.Register(8025, [this](int) { Channels.SwitchRecording(true); });
  Menu.Register(8026, [this](int) { Channels.SwitchRecording(false); });
  Menu.Register(8028, [this](int) { Channels.SwitchChannels(true); });
  Menu.Register(8029, [this](int) { Channels.SwitchChannels(false); });
  Menu.Register(8027, [this](int) { Channels.ChangeSamplingRate(); });
  Menu.Register(8019, [this](int) { Channels.EditGroups(); });
  Menu.Register(8020, [this](int) { Channels.ResetCanChannels(); });
}
