// Apply and the setting transfers of the main window against the simulated
// logger over TCP: edits written and read back, the marks, the question
// before recorded data is lost, the lock of a recording logger, refused
// writes, the difference report, and the commands that send a setting
// from outside (file, coded dealer/factory file, spreadsheet, single
// parameter, permanent storing, reset to defaults).
#include "tests/app/CommandFixture.h"

#include "settings/SettingTextWriter.h"

namespace ApplyCommandsTestFile {

using namespace cmdtest;
using ApplyCommandsTest = CommandFixture;

TEST_F(ApplyCommandsTest, AnEditIsWrittenReadBackAndTheMarksClear) {
  Start();
  RenameFirstChannel("Drehzahl");
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_GT(MarkedNodes(), 0);
  apply.ApplyButtonClick();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_EQ(MarkedNodes(), 0);
  EXPECT_FALSE(start.ApplyEnabled);
  ASSERT_GE(view.calls.size(), 2u);
  EXPECT_EQ(view.calls[view.calls.size() - 2], "apply off");
  EXPECT_EQ(view.calls.back(), "kit reload");
  EXPECT_FALSE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_TRUE(ui.History().empty());

  // A second edit and a close answered Yes: applied, the window may close.
  RenameFirstChannel("Tempo");
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
}

TEST_F(ApplyCommandsTest, ARefusedWriteIsReportedAndKeepsTheMarksAndTheWindowOpen) {
  Start();
  LogCapture log;
  RenameFirstChannel("Drehzahl");
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  ui.ExpectMessage("Text 2000100 Simkart");
  apply.ApplyButtonClick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Text 2000100 Simkart"}));
  bool warned = false;
  for (const auto& line : log.Lines()) warned = warned || line.find("Text 2000100 Simkart") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_GT(MarkedNodes(), 0);
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Speed");
  EXPECT_EQ(apply.FailedInLastApply(), 1);

  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  ui.ExpectMessage("Text 2000100 Simkart");
  EXPECT_FALSE(start.CloseQuery());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

// Acting as kit system the kit frame's values are taken instead of the
// editors'; every Apply ends with the kit frame told to reload, after the
// search thread runs again.
TEST_F(ApplyCommandsTest, TheKitFrameHandsItsValuesOverAndReloadsAfterEveryApply) {
  Start();
  auto editorCalls = [&] {
    std::vector<std::string> out;
    for (const auto& c : view.calls)
      if (c == "store editors" || c.rfind("kit", 0) == 0) out.push_back(c);
    view.calls.clear();
    return out;
  };
  view.calls.clear();
  apply.ApplyButtonClick();
  EXPECT_EQ(editorCalls(), (std::vector<std::string>{"store editors", "kit reload"})) << "nothing changed";
  start.Tree.ActAsKitSystem = true;
  RenameFirstChannel("Drehzahl");
  apply.ApplyButtonClick();
  EXPECT_EQ(editorCalls(), (std::vector<std::string>{"kit values", "kit reload"}));
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  start.Tree.ActAsKitSystem = false;
}

TEST_F(ApplyCommandsTest, NothingChangedWritesNothing) {
  Start();
  apply.ApplyButtonClick();
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_EQ(Count("RP"), 0);
  EXPECT_TRUE(ui.History().empty());
}

// A recording logger holding data: one question; No writes and clears
// nothing; Yes writes and then clears the memory unless hardware 9; a
// refused write keeps the data.
TEST_F(ApplyCommandsTest, RecordedDataAsksOnceAndIsClearedOnlyAfterAGoodWrite) {
  struct Row {
    const char* what;
    platform::Answer answer;
    int hardware;
    bool refuse;
    int writes, clears;
    bool marksStay;
  } rows[] = {
      {"No ends the write part", platform::Answer::No, 1, false, 0, 0, true},
      {"Yes writes, then clears", platform::Answer::Yes, 1, false, 1, 1, false},
      {"hardware 9 keeps its memory", platform::Answer::Yes, 9, false, 1, 0, false},
      {"a refused write keeps the data", platform::Answer::Yes, 1, true, 1, 0, true},
  };
  Start([](loggersim::SettingStore& s) {
    s.SetHexField("200", "3", 0, 1);  // bank 1
    s.SetHexField("200", "3", 1, 5);  // pointer 5
  });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    sim.Logger(0).EditSetting([](loggersim::SettingStore& s) {
      s.SetHexField("200", "3", 0, 1);
      s.SetHexField("200", "3", 1, 5);
    });
    sim.Logger(0).ClearFaults();
    Logger()->Setting.LoggerSetting.Version.HardwareNr = r.hardware;
    RenameFirstChannel("Drehzahl");
    sim.ClearReceivedFrames();
    if (r.refuse) sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
    ui.ExpectQuestion(r.answer, "Text 1009001");
    if (r.refuse) ui.ExpectMessage("Text 2000100");
    apply.ApplyButtonClick();
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_TRUE(ui.Unexpected().empty());
    EXPECT_EQ(Count("CW") > 0 ? 1 : 0, r.writes);
    EXPECT_EQ(Count("RP"), r.clears);
    EXPECT_EQ(MarkedNodes() > 0, r.marksStay);
    EXPECT_EQ(start.ApplyEnabled, r.marksStay);
    if (r.clears) EXPECT_EQ(sim.Logger(0).Setting().HexField("200", "3", 1), 0u);
    else EXPECT_EQ(sim.Logger(0).Setting().HexField("200", "3", 1), 5u);
    // Clear the state for the next row.
    Logger()->Setting.SettingChanged = false;
    start.Tree.UnmarkAllNodes();
    start.ApplyEnabled = false;
  }
}

TEST_F(ApplyCommandsTest, ALoggerLockedByRecordingIsNotWrittenAndApplyRunsAgainOnceTheLockIsGone) {
  Start([](loggersim::SettingStore& s) { s.SetHexField("200", "2", 3, 0x100); });
  RenameFirstChannel("Drehzahl");
  // Still locked at the second look: nothing posted.
  ui.ExpectMessage("Text 4090000\r\rText 4090001");
  apply.ApplyButtonClick();
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_EQ(applyAgainPosted, 0);
  EXPECT_GT(MarkedNodes(), 0);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);

  // The recording stops while the message is shown: Apply is posted again.
  ui.trigger = "Text 4090000";
  ui.onTrigger = [this] { sim.Logger(0).EditSetting([](loggersim::SettingStore& s) { s.SetHexField("200", "2", 3, 0); }); };
  ui.ExpectMessage("Text 4090000");
  apply.ApplyButtonClick();
  EXPECT_EQ(applyAgainPosted, 1);
  EXPECT_EQ(Count("CW"), 0);
  apply.ApplyButtonClick();
  EXPECT_GT(Count("CW"), 0);
  EXPECT_EQ(MarkedNodes(), 0);
}

TEST_F(ApplyCommandsTest, TheDifferenceReportIsWrittenAndAnUnwritableOneIsLogged) {
  Start();
  ParamHandler->IniFile->WriteBool("Special", "CompareSentSetting", true);
  std::vector<std::string> opened;
  SetDocumentOpener([&](const std::string& path) { opened.push_back(path); });
  // The copy taken before the write wants a unit the device does not keep.
  apply.Hooks().DuplicateSetting = [](const TSetting& source, TSetting& dest) {
    dest = source;
    (*dest.ChannelSetting)[0]->Data.Name.Dimension = "km/h";
  };
  RenameFirstChannel("Drehzahl");
  apply.ApplyButtonClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(SettingDifferenceFileName()));

  // The report's folder cannot be made: logged, Apply finishes.
  LogCapture log;
  const std::string folder = std::filesystem::path(SettingDifferenceFileName()).parent_path();
  std::filesystem::remove_all(folder);
  testsupport::WriteFile(folder, "in the way");
  RenameFirstChannel("Tempo");
  apply.ApplyButtonClick();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
  EXPECT_EQ(MarkedNodes(), 0);
  bool logged = false;
  for (const auto& line : log.Lines()) logged = logged || line.find("difference report") != std::string::npos;
  EXPECT_TRUE(logged);
  std::filesystem::remove(folder);
}

TEST_F(ApplyCommandsTest, MakeSettingPermanentReportsTheDevicesAnswer) {
  Start();
  ResetPasswordGrants();
  struct Password : TFrameWidgets {
    int asked = 0;
    std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
    void SetWaitCursor(bool) override {}
    void SetDialogOwner(QWidget*) override {}
    QWidget* MainForm() override { return nullptr; }
    bool AskPassword(const std::string&, const std::string&, std::string& text) override {
      ++asked;
      text = "mohra";  // the default store-permanent password
      return true;
    }
  } widgets;
  TFrameWidgets* previous = FrameWidgets();
  InstallFrameWidgets(&widgets);
  ui.ExpectMessage("Text 3040000");
  apply.MakeSettingPermanent();
  EXPECT_EQ(Count("FC") + Count("FK"), 1);
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "", 0, -1});
  ui.ExpectMessage("Text 3040001");
  apply.MakeSettingPermanent();
  sim.Logger(0).ClearFaults();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Text 3040000", "Text 3040001"}));
  EXPECT_EQ(widgets.asked, 1);
  InstallFrameWidgets(previous);
  ResetPasswordGrants();
}

const std::string kKey = "The quick brown fox jumps over the lazy dog 12345678";

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == extension) out.push_back(e.path().string());
  return out;
}

// Dealer and factory settings: the feature, the size limit (text + 10 must
// fit), coded files for this device or another, a store the device refuses;
// no decoded file is left behind in any case.
TEST_F(ApplyCommandsTest, DealerAndFactorySettingsBySizeFeatureAndSerialNumber) {
  Start([](loggersim::SettingStore& s) {
    s.SetHexField("200", "3", 8, 64);  // dealer space
    s.SetHexField("200", "3", 9, 64);  // factory space
  });
  ASSERT_TRUE(SetCodedSettingKey(kKey));
  const std::string own = sim.Logger(0).SettingText();
  std::string other = LoggerAt(0x11, "Other", [](loggersim::SettingStore& s) { s.SetHexField("200", "4", 3, 0x9999); });
  testsupport::WriteFile(home.Path("own.CSF"), CodeSettingBytes(own, kKey));
  testsupport::WriteFile(home.Path("other.CSF"), CodeSettingBytes(other, kKey));
  testsupport::WriteFile(home.Path("fits.LDD"), std::string(54, 'a'));
  testsupport::WriteFile(home.Path("large.LDD"), std::string(55, 'b'));
  std::string chosen;
  apply.Hooks().AskOpenFileName = [&](const std::string&, const std::string&, const std::string&, std::string& f) {
    f = chosen;
    return !chosen.empty();
  };
  struct Row {
    const char* what;
    bool factory;
    std::string file;
    bool refuse;
    std::string message;
    std::string stored;  // what the device holds afterwards ("" = unchanged)
  } rows[] = {
      {"a dealer file of exactly the space left", false, "fits.LDD", false, "Dealer setting sucessfully sent!",
       std::string(54, 'a')},
      {"one character more", false, "large.LDD", false,
       "Selected setting file is larger than the available space in the device! Size: 65Available: 64", ""},
      {"a factory file", true, "fits.LDD", false, "Factory setting sucessfully sent!", std::string(54, 'a')},
      {"a coded file of another device", false, "other.CSF", false, "Coded dealer setting file does not fit to device!",
       ""},
      {"a coded factory file of another device", true, "other.CSF", false,
       "Coded factory setting file does not fit to device!", ""},
      {"a store the device refuses", false, "fits.LDD", true, "Error sending dealer setting!", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    sim.Logger(0).SetDealerText("");
    sim.Logger(0).SetFactoryText("");
    if (r.refuse) sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "DS", 0, -1});
    chosen = home.Path(r.file);
    ui.ExpectMessage(r.message);
    apply.DealerOrFactoryCommand(r.factory);
    sim.Logger(0).ClearFaults();
    EXPECT_EQ(ui.Pending(), 0u);
    ASSERT_FALSE(ui.History().empty());
    EXPECT_EQ(ui.History().back().text, r.message);
    EXPECT_EQ(r.factory ? sim.Logger(0).FactoryText() : sim.Logger(0).DealerText(),
              r.stored.empty() ? "" : r.stored + "\r\n");
    EXPECT_TRUE(FilesIn(home.Path("tmp"), ".$$$").empty());
    EXPECT_TRUE(FilesIn(".", ".$$$").empty());
  }
  EXPECT_EQ(GetFactoryDealerpath(), home.Root() + "/");
  // The coded file for this device: checked, decoded privately, sent.
  const std::string ownSmall = "[Small]\r\n";
  EXPECT_TRUE(apply.CheckCodedSettingFile(*Logger(), home.Path("own.CSF")));
  EXPECT_FALSE(apply.CheckCodedSettingFile(*Logger(), home.Path("other.CSF")));
  EXPECT_FALSE(apply.CheckCodedSettingFile(*Logger(), home.Path("missing.CSF")));
  EXPECT_TRUE(FilesIn(home.Path("tmp"), ".$$$").empty());

  // Without the feature.
  Logger()->Setting.LoggerSetting.Memory.DealerSettSize = 0;
  ui.ExpectMessage("This device has not the dealer setting feature!");
  EXPECT_FALSE(apply.SendDealerSetting(*Logger(), home.Path("fits.LDD")));
  // Without a logger.
  start.Tree.Selected = nullptr;
  ui.ExpectMessage("Select a device first!");
  apply.DealerOrFactoryCommand(false);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? std::string() : ui.Unexpected().front());
}

TEST_F(ApplyCommandsTest, LoadFileAndSendWritesTheFileAndAReusedWriteLeavesItMarked) {
  Start();
  std::string text = sim.Logger(0).SettingText();
  const auto at = text.find("Speed");
  text.replace(at, 5, "Boost");
  // Whole files, as the program saves them: with their checksum line.
  const auto whole = [](std::string t) {
    AppendSettingChecksum(t);
    return t;
  };
  testsupport::WriteFile(home.Path("sets/boost.LDD"), whole(text));
  apply.Hooks().AskOpenFileName = [&](const std::string&, const std::string& filter, const std::string&,
                                      std::string& f) {
    EXPECT_NE(filter.find("*.LDD"), std::string::npos);
    f = home.Path("sets/boost.LDD");
    return true;
  };
  ui.ExpectQuestion(platform::Answer::No, "Text 1090010");
  apply.LoadFileAndSend();
  EXPECT_EQ(Count("CW"), 0);
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1090010");
  apply.LoadFileAndSend();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Boost");
  EXPECT_EQ(GetLoadSettingPath(), home.Path("sets/"));
  EXPECT_FALSE(start.ApplyEnabled);

  // A refused write: reported as Apply reports it, the logger marked.
  text.replace(at, 5, "Turbo");
  testsupport::WriteFile(home.Path("sets/boost.LDD"), whole(text));
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1090010");
  ui.ExpectMessage("Text 2000100 Simkart");
  apply.LoadFileAndSend();
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Boost");
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ApplyCommandsTest, ASpreadsheetIsSentThroughAPrivateTemporaryFile) {
  Start();
  std::vector<std::string> seen;
  std::string importedFile;
  apply.Hooks().AskOpenFileName = [](const std::string&, const std::string&, const std::string&, std::string& f) {
    f = "/sheets/kart.xls";
    return true;
  };
  std::string text = sim.Logger(0).SettingText();
  text.replace(text.find("Speed"), 5, "Sheet");
  apply.Hooks().ExcelSheetToSetting = [&](TBasicLogger&, const std::string& sheet) {
    seen.push_back(sheet);
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  };
  apply.SendExcelItemClick();
  EXPECT_EQ(seen, (std::vector<std::string>{"/sheets/kart.xls"}));
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Sheet");
  EXPECT_TRUE(FilesIn(home.Path("tmp"), ".LDD").empty());
  // No lines: nothing is sent.
  sim.ClearReceivedFrames();
  apply.Hooks().ExcelSheetToSetting = [](TBasicLogger&, const std::string&) { return std::vector<std::string>{}; };
  apply.SendExcelItemClick();
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(ApplyCommandsTest, SendAfterDownloadIsChosenAndRemovedAndTheWindowFollows) {
  Start();
  apply.Hooks().AskOpenFileName = [&](const std::string&, const std::string&, const std::string&, std::string& f) {
    f = home.Path("auto/after.LDD");
    return true;
  };
  apply.SelectSendAfterDownload();
  std::string name;
  EXPECT_EQ(GetSendSettingAfterDownload(0x1234, &name), home.Path("auto/after.LDD"));
  EXPECT_EQ(name, "Simkart");
  EXPECT_EQ(GetLoadSettingPath(), home.Path("auto/"));
  apply.RemoveSendAfterDownload();
  EXPECT_EQ(GetSendSettingAfterDownload(0x1234), "");
  EXPECT_FALSE(HasSendSettingAfterDownload(0x1234));
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "auto send window"), 2);
}

TEST_F(ApplyCommandsTest, ASingleParameterReachesTheDevice) {
  Start();
  SetSingleParameterDialog([](QWidget*, TSingleParameterFields& f) {
    f.GroupPosition = 1;
    f.GroupIndex = "0";
    f.Row = "1";
    f.Entry = "1";
    f.Value = "Neu";
    return true;
  });
  ui.ExpectMessage("Parameter sent!");
  apply.SendSingleParameter();
  EXPECT_EQ(sim.Logger(0).Setting().Field("200", "1", 0), "Neu");
  // A device that refuses the line: the user is told it was not taken,
  // never "Parameter sent!".
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  ui.ExpectMessage("The parameter was not taken by Simkart!");
  apply.SendSingleParameter();
  sim.Logger(0).ClearFaults();
  SetSingleParameterDialog({});
  EXPECT_EQ(sim.Logger(0).Setting().Field("200", "1", 0), "Neu");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

// The setting file of an upload reaches the device with Apply: one that is
// no setting is refused with the same words as every road that reads a
// setting file, a damaged one goes only when the user says so (No here),
// and neither clears the device's memory.
TEST_F(ApplyCommandsTest, AnUploadOfAFileThatIsNoSettingOrDamagedIsToldAndClearsNothing) {
  Start();
  testsupport::WriteFile(home.Path("sets/noise.LDD"), "\x01\x02 no setting here\r\n");
  std::string cut = sim.Logger(0).SettingText();
  AppendSettingChecksum(cut);
  cut.resize(cut.find("[302]") + 9);
  testsupport::WriteFile(home.Path("sets/cut.LDD"), cut);
  TObjectId id;
  {
    auto lock = start.Comm.Systems()->Lock();
    id = LoggerObjectId(*start.Comm.Systems(), *Logger());
  }
  ui.ExpectMessage("It is not a setting file.");
  apply.UploadToDevice(id, home.Path("sets/noise.LDD"));
  ui.ExpectQuestion(platform::Answer::No, "is damaged");
  apply.UploadToDevice(id, home.Path("sets/cut.LDD"));
  EXPECT_EQ(Count("RP"), 0);
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_EQ(ui.Pending(), 0u);
  for (const auto& u : ui.Unexpected()) ADD_FAILURE() << "unexpected: " << u;
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

// Reset to defaults: the backup first, then "RS" "F" and "RS" "1", the
// setting read again, the backup opened as a file logger; a device that
// stays silent has its address fixed through its serial number.
TEST_F(ApplyCommandsTest, ResetToDefaultsKeepsABackupAndFixesASilentDevice) {
  Start();
  testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nDATA_DRV=" + home.Path("measure") +
                                                               "\r\nSystem_DRV=" + home.Path("system") + "\r\n");
  std::filesystem::create_directories(home.Path("measure"));
  Translator = new TTranslator("Telvano");
  DataDirMissing = false;
  const std::string lddFolder = CurrentShadowPaths().LddFolder;
  ui.ExpectQuestion(platform::Answer::No, "Text 1090001 \"Simkart\" Text 109000211 Text 1090005\rText 1090004");
  apply.ResetToDefaults(true);
  EXPECT_EQ(Count("RS"), 0);

  ui.ExpectQuestion(platform::Answer::Yes, "Text 1090003");
  apply.ResetToDefaults(false);
  const std::string backup = lddFolder + "11h00001234_RS.LDD";
  EXPECT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(Count("RS"), 1);
  // Opened as a file logger of the collection.
  EXPECT_EQ(start.OpenedFiles, (std::vector<std::string>{backup}));
  EXPECT_TRUE(ui.Unexpected().empty());

  // With the maker's defaults: "RS" "F" first; the device stays silent to
  // its identifier question, the address is fixed through "FA".
  sim.ClearReceivedFrames();
  sim.Logger(0).AddFault({loggersim::FaultKind::NoAnswer, "SE", 0, -1});
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1090005");
  ui.ExpectMessage("Text 4000100");
  ui.ExpectMessage("Text 4000101");
  ui.trigger = "Text 4000100";
  ui.onTrigger = [this] { sim.Logger(0).ClearFaults(); };
  apply.ResetToDefaults(true);
  std::vector<std::string> resets;
  for (const auto& f : sim.ReceivedFrames())
    if (f.Command == "RS") resets.push_back(f.Param);
  // "FA" restarts the device itself ("RS" without a grade).
  EXPECT_EQ(resets, (std::vector<std::string>{"F", "1", ""}));

  EXPECT_EQ(Count("FA"), 1);
  sim.Logger(0).ClearFaults();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  delete Translator;
  Translator = nullptr;
}

TEST_F(ApplyCommandsTest, AResetWhoseBackupCannotBeWrittenSendsNothing) {
  Start();
  testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nDATA_DRV=" + home.Path("measure") +
                                                               "\r\nSystem_DRV=" + home.Path("system") + "\r\n");
  std::filesystem::create_directories(home.Path("measure"));
  Translator = new TTranslator("Telvano");
  DataDirMissing = false;
  const std::string lddFolder = CurrentShadowPaths().LddFolder;
  // A shadow copy that must stay, and a folder where the backup should go.
  testsupport::WriteFile(lddFolder + "11h00001234.LDD", "shadow");
  std::filesystem::create_directories(lddFolder + "11h00001234_RS.LDD");
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1090001");
  ui.ExpectMessage("");
  apply.ResetToDefaults(false);
  EXPECT_EQ(Count("RS"), 0);
  EXPECT_TRUE(std::filesystem::exists(lddFolder + "11h00001234.LDD"));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  delete Translator;
  Translator = nullptr;
}

TEST_F(ApplyCommandsTest, ABluetoothLoggerIsWaitedForAfterItsWrite) {
  Start();
  std::vector<std::string> waited;
  apply.Hooks().WaitForBluetooth = [&](TBasicLogger& l) { waited.push_back(l.LoggerName()); };
  RenameFirstChannel("Drehzahl");
  apply.ApplyButtonClick();
  EXPECT_TRUE(waited.empty()) << "no Bluetooth interface";
  // A Bluetooth module among the interfaces (kind 8).
  Logger()->Setting.InterfaceSetting.front().Data.Typ = 8;
  RenameFirstChannel("Tempo");
  apply.ApplyButtonClick();
  EXPECT_EQ(waited, (std::vector<std::string>{"Simkart"}));
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
}

}  // namespace ApplyCommandsTestFile
