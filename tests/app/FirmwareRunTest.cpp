// The firmware update of the selected device through Harnock (a fake
// program folder and a recording runner): refused over TCP, the hidden-CAN
// warning, an old Harnock, a cancelled file or question end before
// anything is flashed; otherwise the backup is opened, Harnock gets its
// arguments as a list, the registry store, the history and the folder are
// updated and the shadow copies and the logger go; a Harnock that does not
// start keeps them; a backup that cannot be written ends before Harnock.
#include <filesystem>

#include "app/FirmwareUpdate.h"
#include "app/MainCommands.h"
#include "comm/ShadowSetting.h"
#include "platform/RegistryStore.h"
#include "settings/Setting.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "settings/SettingsServices.h"
#include "tests/app/CommandFixture.h"

#include <gtest/gtest.h>

namespace FirmwareRunTestFile {

namespace fs = std::filesystem;

class FirmwareRun : public cmdtest::CommandFixture {
 protected:
  void SetUp() override {
    Start();
    testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nDATA_DRV=" + home.Path("measure") +
                                                                 "\r\nSystem_DRV=" + home.Path("system") + "\r\n");
    fs::create_directories(home.Path("measure"));
    Translator = new TTranslator("Telvano");
    dataDirMissing = DataDirMissing;
    DataDirMissing = false;
    programs = home.Path("programs") + "/";
    testsupport::WriteFile(programs + "harnock.exe", "x");
    testsupport::WriteFile(home.Path("fw/Kart 1.0.hex"), "firmware");
    TFirmwareUpdateHooks& h = commands.Firmware.Hooks();
    h.ProgramFolder = [this] { return programs; };
    h.ProgramVersion = [this](const std::string&) { return std::optional<std::string>(version); };
    h.Run = [this](const std::string& p, const std::vector<std::string>& a) {
      runs.push_back(p);
      windowSteps.push_back("harnock");
      arguments = a;
      platform::ProcessResult r;
      r.started = harnockStarts;
      r.errorText = harnockStarts ? "" : "Permission denied";
      return r;
    };
    h.ShowUpdateNotice = [this](const std::string& v) { notices.push_back(v); };
    h.RegistryFile = [this] { return home.Path("registry.ini"); };
    h.Pause = [](int) {};
    h.MinimiseWindow = [this](bool minimised) { windowSteps.push_back(minimised ? "minimised" : "restored"); };
  }
  void TearDown() override {
    cmdtest::CommandFixture::TearDown();
    delete Translator;
    Translator = nullptr;
    DataDirMissing = dataDirMissing;
  }
  TBasicLogger* SelectedAsFileLogger() {
    TBasicLogger* l = Logger();
    // Past the TCP refusal: the update itself runs over the same link.
    l->fConnected = TConnected::Via_File;
    return l;
  }
  std::string Backup() {
    TBasicLogger* l = Logger();
    const TShadowPaths paths = CurrentShadowPaths();
    return (paths.DataFolderMissing ? paths.SystemLddFolder : paths.LddFolder) + LoggerIdText(l->Setting) + "_RS.LDD";
  }
  TMainCommands commands{start};
  std::string programs, version = "3.0.1.6";
  bool harnockStarts = true, dataDirMissing = true;
  std::vector<std::string> runs, arguments, notices, windowSteps;
};

TEST_F(FirmwareRun, OverTcpTheUpdateIsRefused) {
  ui.ExpectMessage(SettingsServices().TranslatorText(4000300) + "\r\r" + SettingsServices().TranslatorText(4000301));
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/Kart 1.0.hex")));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(start.OpenedFiles.empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FirmwareRun, WithoutASelectedLoggerTheCollectionsText) {
  start.Tree.Selected = nullptr;
  ui.ExpectMessage(SettingsServices().TranslatorText(2500001));
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(""));
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FirmwareRun, HiddenCanParametersAskFirstAndNoEnds) {
  TBasicLogger* l = SelectedAsFileLogger();
  TInterface& can = AddInterface(l->Setting.InterfaceSetting, 1);
  can.ModeNew = 0x40;
  ui.ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(4020000));
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/Kart 1.0.hex")));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(start.OpenedFiles.empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FirmwareRun, AnOldHarnockShowsTheNoticeWithItsVersion) {
  SelectedAsFileLogger();
  version = "3.0.1.5";
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/Kart 1.0.hex")));
  EXPECT_EQ(notices, std::vector<std::string>{"3.0.1.5"});
  EXPECT_TRUE(runs.empty());
  // The backup was made and opened before the version check.
  EXPECT_EQ(start.OpenedFiles, std::vector<std::string>{Backup()});
}

TEST_F(FirmwareRun, ACancelledFileOrQuestionFlashesNothing) {
  SelectedAsFileLogger();
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(""));
  // A missing given file is asked for too.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, home.Path("fw/Kart 1.0.hex"));
  ui.ExpectQuestion(platform::Answer::No, "Kart 1.0.hex");
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/missing.hex")));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FirmwareRun, YesRunsHarnockWithItsArgumentsAndTheLoggerIsSearchedAgain) {
  SelectedAsFileLogger();
  const TShadowPaths paths = CurrentShadowPaths();
  const std::string shadow = paths.SystemLddFolder + LoggerIdText(Logger()->Setting) + ".LDD";
  testsupport::WriteFile(shadow, "shadow");
  const std::string file = home.Path("fw/Kart 1.0.hex");
  const std::string backup = Backup();  // the logger goes with the update
  ui.ExpectQuestion(platform::Answer::Yes, "Kart 1.0.hex");
  ASSERT_TRUE(commands.Firmware.UpdateFirmware(file));
  EXPECT_EQ(start.OpenedFiles, std::vector<std::string>{backup});
  EXPECT_TRUE(fs::exists(backup));
  ASSERT_EQ(runs, std::vector<std::string>{programs + "harnock.exe"});
  // The window is out of the way only while Harnock runs.
  EXPECT_EQ(windowSteps, (std::vector<std::string>{"minimised", "harnock", "restored"}));
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], "-a:11");
  EXPECT_EQ(arguments[1], "-f:" + file);
  EXPECT_EQ(arguments[2].rfind("-p:", 0), 0u);
  EXPECT_EQ(arguments[3], "-i:AUTO");
  platform::RegistryStore registry(home.Path("registry.ini"));
  EXPECT_EQ(registry.ReadValue(kHarnockRegistryKey, "AddrLast").value_or(""), "11");
  EXPECT_TRUE(registry.ValueExists(kHarnockRegistryKey, "Port"));
  EXPECT_EQ(commands.Files.UpdateFileHistoryList.front(), file);
  EXPECT_EQ(GetUpdatePath(), home.Path("fw") + "/");
  // The shadow copy and the logger went; a complete search finds it again.
  EXPECT_FALSE(fs::exists(shadow));
  // The device's node went; its backup stays open as a file logger.
  bool deviceNode = false;
  {
    auto lock = start.Comm.Systems()->Lock();
    for (auto& r : start.Tree.Roots)
      if (TBasicLogger* l = IsLoggerNodeKind(r->Kind) ? start.Tree.GetLoggerFromNode(r.get()) : nullptr)
        deviceNode = deviceNode || l->Connected() == TConnected::Via_Comm;
  }
  EXPECT_FALSE(deviceNode);
  EXPECT_TRUE(start.Comm.Systems()->KompletteSuche.load());
  // The question named the file's date.
  bool dated = false;
  for (const auto& shown : ui.History()) dated |= shown.text.find("Kart 1.0.hex  [") != std::string::npos;
  EXPECT_TRUE(dated);
  searchThread = nullptr;  // the search may have replaced its pass meanwhile
}

TEST_F(FirmwareRun, AHarnockThatDoesNotStartKeepsTheShadowCopiesAndTheLogger) {
  SelectedAsFileLogger();
  harnockStarts = false;
  const std::string shadow = CurrentShadowPaths().SystemLddFolder + LoggerIdText(Logger()->Setting) + ".LDD";
  testsupport::WriteFile(shadow, "shadow");
  ui.ExpectQuestion(platform::Answer::Yes).ExpectMessage("Permission denied");
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/Kart 1.0.hex")));
  EXPECT_EQ(windowSteps, (std::vector<std::string>{"minimised", "harnock", "restored"}));
  EXPECT_TRUE(fs::exists(shadow));
  EXPECT_NE(LoggerNode(), nullptr);
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FirmwareRun, AnUnwritableBackupFolderEndsBeforeHarnock) {
  SelectedAsFileLogger();
  const TShadowPaths paths = CurrentShadowPaths();
  const std::string folder = paths.DataFolderMissing ? paths.SystemLddFolder : paths.LddFolder;
  // A file where the folder should be (permissions would not stop root).
  fs::remove_all(folder);
  testsupport::WriteFile(folder.substr(0, folder.size() - 1), "in the way");
  ui.ExpectMessage("could not be written");
  EXPECT_FALSE(commands.Firmware.UpdateFirmware(home.Path("fw/Kart 1.0.hex")));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(start.OpenedFiles.empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

}  // namespace FirmwareRunTestFile
