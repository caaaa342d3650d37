// The kit frame's table and temperature-compensation sheets: when they are
// shown, the compensation fields written back, the line file, the vehicle
// table loaded into the main logger; against the simulated logger the copy
// of "T_MOT" made once with the search thread paused, and "Mervanto" loaded
// into every device of the system.
#include "editors/logger/KitTableSheets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "frame/widgets/PictureEdit.h"
#include "tests/editors/logger/FieldKeys.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/logger/VehicleTableChooser.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/MyMemIniFile.h"
#include "settings/SettingTextWriter.h"
#include "settings/TableFiles.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TempFolder.h"

namespace KitTableSheetsTestFile {

namespace fs = std::filesystem;
using PostedEvents = std::vector<std::pair<std::int64_t, std::int64_t>>;

TLoggerTable Table(const char* name, std::int32_t number, std::int32_t typ, std::initializer_list<std::uint16_t> values) {
  TLoggerTable t;
  t.Name = name;
  t.Number = number;
  t.MaxEntries = 16;
  t.Resolution = 16;
  t.Typ = typ;
  t.Count = static_cast<std::int32_t>(values.size()) / 2;
  SetTableValues16(t, values);
  t.ContentsRead = true;
  return t;
}

// A table file as the table folder holds it: its section as table 0.
void WriteTableFile(const std::string& path, TLoggerTable t) {
  t.Number = 0;
  std::ofstream(path, std::ios::binary) << BuildSingleTableCommmand(t);
}

// The frame services of the tests; each push and pop of the search suspend
// remembers how many frames the simulator had received by then.
class Services : public TestSettingsServices {
 public:
  void PushSearchSuspend() override {
    TestSettingsServices::PushSearchSuspend();
    if (sim) PushedAt.push_back(sim->ReceivedFrames().size());
  }
  void PopSearchSuspend() override {
    TestSettingsServices::PopSearchSuspend();
    if (sim) PoppedAt.push_back(sim->ReceivedFrames().size());
  }
  PostedEvents Events1046() const {
    PostedEvents e;
    for (const auto& [msg, w, l] : Posted)
      if (msg == kMsgCommEvent) e.emplace_back(w, l);
    return e;
  }
  loggersim::LoggerSim* sim = nullptr;
  std::vector<std::size_t> PushedAt, PoppedAt;
};

class KitSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    sheets = std::make_unique<TKitTableSheets>(&pages, coded);
    sheets->TempCompIniFile = &ini;
    sheets->VehicleFolder = vehicles.Path() + "/";
    logger = std::make_unique<TBasicLogger>(&source, 0x11, false);
    logger->Setting.LoggerSetting.Name = "Master";
    lapGps.Data.Name.Name = "LapGPS";
  }
  void TearDown() override {
    SetVehicleChooserRun({});
    sheets.reset();
  }
  bool TabShown(QWidget* sheet) { return pages.isTabVisible(pages.indexOf(sheet)); }
  std::string Tables() { return services.Tables(); }

  Services services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TempFolder vehicles;
  TMyMemIniFile ini{"", true};
  QTabWidget pages;
  bool coded = false;
  TLoggerDataSource source;
  std::unique_ptr<TBasicLogger> logger;
  T_Channel lapGps;
  std::unique_ptr<TKitTableSheets> sheets;
};

TEST_F(KitSheets, BothSheetsAreAddedHidden) {
  ASSERT_EQ(pages.count(), 2);
  EXPECT_EQ(pages.tabText(0), "Temperature table T_Mot");
  EXPECT_FALSE(TabShown(sheets->TableSheet));
  EXPECT_FALSE(TabShown(sheets->TempCompSheet));
  EXPECT_EQ(sheets->TempTableGroup->title(), " Temperature table ");
  EXPECT_EQ(sheets->TempTableButton->text(), "Send temperature table (T_Mot)");
  EXPECT_EQ(sheets->TrackPosTableGroup->title(), "GPS laptrigger position table");
  EXPECT_EQ(sheets->TrackPosTableButton->text(), "Send laptrigger position table (Mervanto)");
  EXPECT_EQ(sheets->TempCompBox->title(), " Temperature compensation values ");
  EXPECT_EQ(sheets->TempCompButton->text(), "Read from line file");
}

TEST_F(KitSheets, TheTableSheetNeedsALoadableTableAndItsFile) {
  struct Row {
    const char* table;
    std::int32_t typ;
    const char* file;  // in the table folder; nullptr: none
    bool temp, track;
  };
  const Row rows[] = {
      {"T_Mot", 0x41, "T_MOT.TBL", true, false},
      {"t_mot", 0x41, "t_mot.tbl", true, false},   // names in any letter case
      {"T_MOT", 0x01, "T_MOT.TBL", false, false},  // not loadable
      {"T_MOT", 0x41, nullptr, false, false},      // no file
      {"MERVANTO", 0x40, "Mervanto.TBL", false, true},
      {"Mervanto", 0x40, "T_MOT.TBL", false, false},
  };
  for (const Row& r : rows) {
    fs::remove_all(Tables());
    fs::create_directories(Tables());
    if (r.file) std::ofstream(Tables() + r.file) << "x";
    logger->Setting.TableSetting = {Table(r.table, 2, r.typ, {0, 0})};
    TLoggerSystem system(1);
    sheets->SetTableBox(&system, logger.get());
    EXPECT_EQ(TabShown(sheets->TableSheet), r.temp || r.track) << r.table << " " << r.typ;
    EXPECT_EQ(!sheets->TempTableGroup->isHidden(), r.temp) << r.table;
    EXPECT_EQ(!sheets->TrackPosTableGroup->isHidden(), r.track) << r.table;
  }
  sheets->SetTableBox(nullptr, nullptr);
  EXPECT_FALSE(TabShown(sheets->TableSheet));
}

TEST_F(KitSheets, TheCompensationFieldsEditTheirLanesOfLapGPS) {
  ini.WriteString("LapGPS", "M1LoHiFieldEnabled", "1");
  ini.WriteString("LapGPS", "M1LoHiFieldResolution", "8");
  ini.WriteString("LapGPS", "M1LoHiFieldLabel", "'Slope'");
  ini.WriteString("LapGPS", "TabCaption", "'LapGPS'");
  lapGps.Data.TempCorrection = {0x11223344, 5, 6, 7, true};
  sheets->SetTempCompSheet(logger.get(), &lapGps);
  EXPECT_TRUE(TabShown(sheets->TempCompSheet));
  EXPECT_TRUE(sheets->TempCompSheetVisible());
  EXPECT_EQ(pages.tabText(pages.indexOf(sheets->TempCompSheet)), "LapGPS");
  EXPECT_FALSE(sheets->TCField[4]->isHidden());
  EXPECT_TRUE(sheets->TCField[0]->isHidden());
  EXPECT_EQ(sheets->TCLabel[4]->text(), "Slope");
  EXPECT_EQ(sheets->TCField[4]->text(), "51");  // 0x33
  EXPECT_EQ(sheets->TCField[4]->y(), 16);
  EXPECT_TRUE(sheets->TempCompButton->isHidden());
  EXPECT_TRUE(services.Posted.empty());  // filling posts nothing

  sheets->TCField[4]->setText("171");
  emit sheets->TCField[4]->textEdited("171");
  EXPECT_EQ(services.Events1046(), (PostedEvents{{1000, 0}}));
  sheets->GetTempCompDataWithIni();
  EXPECT_EQ(lapGps.Data.TempCorrection, (TTempCorrection{0x1122AB44, 5, 6, 7, true}));

  // While the frame fills its controls, nothing is posted.
  coded = true;
  emit sheets->TCField[4]->textEdited("1");
  EXPECT_EQ(services.Events1046().size(), 1u);
  coded = false;

  // Without the channel the sheet is hidden and GetData writes nothing.
  sheets->SetTempCompSheet(logger.get(), nullptr);
  EXPECT_FALSE(sheets->TempCompSheetVisible());
  sheets->GetTempCompDataWithIni();
  EXPECT_EQ(lapGps.Data.TempCorrection.M1, 0x1122AB44);
}

// The fields take the masks and ranges "TempComp.ini" gives them, and
// once left they show what their lanes hold: a value beyond the range is
// taken back (the lane keeps the previous one), a value beyond an 8-bit
// lane is cut to it, a value between raw steps is rounded to one.
TEST_F(KitSheets, TheCompensationFieldsShowWhatTheirLanesHold) {
  ini.WriteString("LapGPS", "M1LoHiFieldEnabled", "1");
  ini.WriteString("LapGPS", "M1LoHiFieldResolution", "8");
  ini.WriteString("LapGPS", "M1LoHiFieldMask", "999");
  ini.WriteString("LapGPS", "O1FieldEnabled", "1");
  ini.WriteString("LapGPS", "O1FieldMask", "iii.i");
  ini.WriteString("LapGPS", "O1FieldMulti", "4");
  ini.WriteString("LapGPS", "O1FieldRangeLo", "-10");
  ini.WriteString("LapGPS", "O1FieldRangeHi", "100");
  lapGps.Data.TempCorrection = {0x11223344, 20, 6, 7, true};
  sheets->SetTempCompSheet(logger.get(), &lapGps);
  EXPECT_EQ(sheets->TCField[4]->Rule().Mask, "999");
  EXPECT_EQ(sheets->TCField[4]->maxLength(), 3);
  EXPECT_EQ(sheets->TCField[1]->text(), "5.0");  // 20 / 4
  EXPECT_TRUE(sheets->TCField[1]->Rule().HasRange);
  const struct {
    int field;
    const char* typed;
    const char* shown;
    std::int32_t m1, o1;
  } rows[] = {
      {4, "300", "44", 0x11222C44, 20},   // 300 cut to its 8-bit lane: 2Ch
      {4, "a7", "7", 0x11220744, 20},     // a letter is not taken
      {1, "2.6", "2.5", 0x11220744, 10},  // 10.4 raw steps, held as 10
      {1, "150", "2.5", 0x11220744, 10},  // beyond 100: taken back
      {1, "-3.5", "-3.5", 0x11220744, -14},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    fieldkeys::TypeOverAndLeave(sheets->TCField[static_cast<std::size_t>(r.field)], r.typed);
    EXPECT_EQ(sheets->TCField[static_cast<std::size_t>(r.field)]->text().toStdString(), r.shown);
    sheets->GetTempCompDataWithIni();
    EXPECT_EQ(lapGps.Data.TempCorrection.M1, r.m1);
    EXPECT_EQ(lapGps.Data.TempCorrection.O1, r.o1);
  }
}

TEST_F(KitSheets, MultiZeroIsShownReadOnly) {
  ini.WriteString("LapGPS", "O1FieldEnabled", "1");
  ini.WriteString("LapGPS", "O1FieldMulti", "0");
  lapGps.Data.TempCorrection = {0, 77, 0, 0, true};
  sheets->SetTempCompSheet(logger.get(), &lapGps);
  EXPECT_TRUE(sheets->TCField[1]->isReadOnly());
  EXPECT_EQ(sheets->TCField[1]->text(), "77");
  sheets->TCField[1]->setText("5");
  sheets->GetTempCompDataWithIni();
  EXPECT_EQ(lapGps.Data.TempCorrection.O1, 77);
}

TEST_F(KitSheets, TheLineFileFillsFieldsOneAndTwo) {
  for (const char* f : {"M1Field", "O1Field"}) ini.WriteString("LapGPS", std::string(f) + "Enabled", "1");
  ini.WriteString("LapGPS", "M1FieldMask", "ii.ii");
  ini.WriteString("LapGPS", "ButtonVisible", "1");
  ini.WriteString("LapGPS", "ButtonCaption", "'Line file'");
  ini.WriteString("LapGPS", "ButtonAction", "LineFileReadButtonClick");
  sheets->SetTempCompSheet(logger.get(), &lapGps);
  EXPECT_FALSE(sheets->TempCompButton->isHidden());
  EXPECT_EQ(sheets->TempCompButton->text(), "Line file");
  EXPECT_EQ(sheets->TempCompButton->y(), 16 + 21 * 2 + 5);
  const std::string file = services.Events() + "Track.line";
  std::ofstream(file, std::ios::binary) << "1.25 -3\r\n9 9\r\n";
  ui.ExpectPrompt(platform::PromptKind::OpenFile, file);
  sheets->TempCompButton->click();
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_EQ(ui.History()[0].start.substr(0, services.Events().size()), services.Events());
  EXPECT_EQ(sheets->TCField[0]->text(), "1.25");
  EXPECT_EQ(sheets->TCField[1]->text(), "-3");
  EXPECT_EQ(services.Events1046(), (PostedEvents{{1000, 0}}));
  sheets->GetTempCompDataWithIni();
  EXPECT_EQ(lapGps.Data.TempCorrection.M1, 1);  // round(1 x 1.25)
  EXPECT_EQ(lapGps.Data.TempCorrection.O1, -3);

  // Cancelled: nothing changes.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  sheets->LineFileReadButtonClick();
  EXPECT_EQ(services.Events1046().size(), 1u);
  // A file that cannot be read is said and changes nothing.
  const std::string missing = services.Events() + "Gone.line";
  ui.ExpectPrompt(platform::PromptKind::OpenFile, missing);
  ui.ExpectMessage("Unable to read the line file " + missing + "!");
  sheets->LineFileReadButtonClick();
  EXPECT_EQ(sheets->TCField[0]->text(), "1.25");
  EXPECT_EQ(services.Events1046().size(), 1u);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(KitSheets, TheChosenVehicleTableIsLoadedIntoTheMainLogger) {
  std::ofstream(vehicles.File("T_Mot.ini")) << "[T_Mot]\nKart=kart.dat\nGone=gone.tbl\n";
  WriteTableFile(vehicles.File("kart.TBL"), Table("T_MOT", 9, 0x41, {0, 100, 50, 200}));
  WriteTableFile(Tables() + "T_MOT.TBL", Table("T_MOT", 9, 0x41, {1, 1}));
  // A second "T_MOT" that is not loadable is left alone.
  logger->Setting.TableSetting = {Table("Lin", 0, 0x01, {0, 0}), Table("T_MOT", 3, 0x41, {0, 0}),
                                  Table("T_MOT", 4, 0x01, {0, 0})};
  TLoggerSystem system(1);
  sheets->SetTableBox(&system, logger.get());
  ASSERT_TRUE(TabShown(sheets->TableSheet));

  // A failed copy loads nothing.
  SetVehicleChooserRun([](TfT_Mot& d) {
    d.SetItemIndex(1);
    d.OKButton->click();
    return d.result();
  });
  ui.ExpectMessage("Unable to copy ");
  sheets->TempTableButton->click();
  EXPECT_TRUE(services.Events1046().empty());
  EXPECT_EQ(logger->Setting.TableSetting[1].Count, 1);

  SetVehicleChooserRun([](TfT_Mot& d) {
    d.SetItemIndex(0);
    d.OKButton->click();
    return d.result();
  });
  sheets->TempTableButton->click();
  const TLoggerTable& t = logger->Setting.TableSetting[1];
  EXPECT_EQ(t.Count, 2);
  EXPECT_EQ(t.Number, 3);
  TLoggerTable fromFile;
  ASSERT_TRUE(ReadTableFileInto(vehicles.File("kart.TBL"), fromFile));
  EXPECT_EQ(t.Values.Buffer, fromFile.Values.Buffer);
  EXPECT_EQ(logger->Setting.TableSetting[2].Count, 1);
  // The table's own report (its number), then 1000 for the main logger
  // (no running communication: no id) and 4.
  EXPECT_EQ(services.Events1046(), (PostedEvents{{1000, 3}, {1000, 0}, {4, 0}}));
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Against the simulated logger over TCP.
class KitSheetsOnDevice : public KitSheets {
 protected:
  void TearDown() override {
    KitSheets::TearDown();
    SetCurrentLoggerSystems(nullptr);
    systems.reset();
  }
  // The simulator holds the settings; the loggers are found (logger part
  // read) on one link, in one system of a running collection.
  void Start(std::vector<TSetting> devices) {
    for (TSetting& s : devices) sim.AddLogger(setfix::Text(s));
    auto link = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    ds = link.get();
    systems = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
    systems->AddDataSource(std::move(link));
    auto system = std::make_unique<TLoggerSystem>(1);
    for (TSetting& s : devices) {
      auto found = std::make_unique<TBasicLogger>(ds, s.LoggerSetting.Comm.Adresse, true);
      EXPECT_TRUE(system->AddLogger(found));
    }
    sys = system.get();
    systems->AddLoggerSystem(std::move(system));
    SetCurrentLoggerSystems(systems.get());
    services.sim = &sim;
    sim.ClearReceivedFrames();
  }
  static TSetting Device(int address, const char* name, std::vector<TLoggerTable> tables) {
    TSetting s = setfix::LiveSetting(address, 2, 0, {16, 16});
    s.LoggerSetting.Name = name;
    s.TableSetting = std::move(tables);
    s.TableRead = true;
    return s;
  }
  std::vector<std::string> Frames(const std::string& command) {
    std::vector<std::string> found;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == command) found.push_back(f.Param);
    return found;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  loggersim::LoggerSim sim;
  TLDataSourceComm* ds = nullptr;
  std::unique_ptr<TLoggerSystemCollection> systems;
  TLoggerSystem* sys = nullptr;
};

TEST_F(KitSheetsOnDevice, TheTMotCopyIsMadeOnceWhileTheFileIsMissingWithTheSearchPaused) {
  Start({Device(0x11, "Master", {Table("Lin", 0, 0x01, {0, 0}), Table("T_MOT", 3, 0x41, {0, 90, 40, 150, 80, 250})})});
  TBasicLogger* master = sys->GetLoggerByAdress(0x11);
  ASSERT_TRUE(master);
  ASSERT_TRUE(ds->ReadRestOfIncompleteLogger(master->Setting));
  sim.ClearReceivedFrames();
  ASSERT_EQ(master->Setting.TableSetting.size(), 2u);
  const TLoggerTable& t = master->Setting.TableSetting[1];
  ASSERT_FALSE(t.ContentsRead);

  sheets->StoreTMotTableCopy(master);
  // One read of table 3, between one push and one pop of the search suspend.
  ASSERT_EQ(Frames("TR").size(), 1u);
  EXPECT_EQ(Frames("TR")[0], "3");
  ASSERT_EQ(services.PushedAt.size(), 1u);
  ASSERT_EQ(services.PoppedAt.size(), 1u);
  EXPECT_EQ(services.PushedAt[0], 0u);
  EXPECT_EQ(services.PoppedAt[0], sim.ReceivedFrames().size());
  EXPECT_TRUE(t.ContentsRead);
  const auto file = platform::FindPathNoCase(Tables() + "T_MOT.TBL");
  ASSERT_TRUE(file);
  std::ifstream in(*file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.substr(0, 5), "[400]");  // stored as table 0
  TLoggerTable stored;
  ASSERT_TRUE(ReadTableFileInto(*file, stored));
  EXPECT_EQ(stored.Name.str(), "T_MOT");
  EXPECT_EQ(stored.Count, 3);
  EXPECT_EQ(stored.Values.Buffer, t.Values.Buffer);
  EXPECT_EQ(master->Setting.TableSetting[1].Number, 3);  // the logger's table keeps its number

  // The file exists now: no second copy, no device access.
  sim.ClearReceivedFrames();
  master->Setting.TableSetting[1].ContentsRead = false;
  sheets->StoreTMotTableCopy(master);
  EXPECT_TRUE(sim.ReceivedFrames().empty());
  EXPECT_EQ(services.Pushes, 1);
}

TEST_F(KitSheetsOnDevice, MervantoIsLoadedIntoEveryLoggerOfTheSystem) {
  LogCapture log;
  Start({Device(0x11, "Master", {Table("MERVANTO", 1, 0x41, {0, 0})}),
         Device(0x12, "Module", {Table("Lin", 0, 0x01, {0, 0}), Table("Mervanto", 5, 0x41, {0, 0})})});
  TBasicLogger* master = sys->GetLoggerByAdress(0x11);
  TBasicLogger* module = sys->GetLoggerByAdress(0x12);
  ASSERT_TRUE(master && module);
  EXPECT_TRUE(master->Setting.TableSetting.empty());  // only the logger part read yet
  WriteTableFile(Tables() + "Mervanto.TBL", Table("Mervanto", 0, 0x41, {0, 10, 1, 20, 2, 30}));
  sheets->SetTableBox(sys, master);
  EXPECT_FALSE(TabShown(sheets->TableSheet));  // no table known before the rest is read

  sheets->TrackPosTableButtonClick();
  // The rest of both devices was read, inside the pause of the search.
  EXPECT_FALSE(sim.ReceivedFrames().empty());
  ASSERT_FALSE(services.PushedAt.empty());
  EXPECT_EQ(services.PushedAt.front(), 0u);
  EXPECT_EQ(services.PoppedAt.back(), sim.ReceivedFrames().size());
  EXPECT_EQ(services.Pushes, services.Pops);
  for (TBasicLogger* l : {master, module}) {
    int loaded = 0;
    for (const TLoggerTable& t : l->Setting.TableSetting)
      if (t.Name.str() == "Mervanto" && t.Count == 3 && t.ContentsRead) ++loaded;
    EXPECT_EQ(loaded, 1) << l->LoggerName();
  }
  const std::int64_t masterId = LoggerObjectId(*systems, *master).ToMessageArgument();
  const std::int64_t moduleId = LoggerObjectId(*systems, *module).ToMessageArgument();
  ASSERT_NE(masterId, 0);
  ASSERT_NE(masterId, moduleId);
  // Each load's own report (the table number), 1000 with the device's id;
  // then 4 once.
  EXPECT_EQ(services.Events1046(), (PostedEvents{{1000, 1}, {1000, masterId}, {1000, 5}, {1000, moduleId}, {4, 0}}));
  EXPECT_EQ(dsfix::LinesWith(log, "Loading table Mervanto into Master").size(), 1u);
  EXPECT_EQ(dsfix::LinesWith(log, "Loading table Mervanto into Module").size(), 1u);

  // Without the file nothing happens.
  fs::remove(Tables() + "Mervanto.TBL");
  services.Posted.clear();
  sim.ClearReceivedFrames();
  sheets->TrackPosTableButtonClick();
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_TRUE(sim.ReceivedFrames().empty());
}

TEST_F(KitSheets, TheSheetsGoingAwayWhileTheChooserRunsLoadNothing) {
  std::ofstream(vehicles.File("T_Mot.ini")) << "[T_Mot]\nKart=kart.tbl\n";
  WriteTableFile(vehicles.File("kart.TBL"), Table("T_MOT", 9, 0x41, {0, 100}));
  logger->Setting.TableSetting = {Table("T_MOT", 3, 0x41, {0, 0})};
  TLoggerSystem system(1);
  sheets->SetTableBox(&system, logger.get());
  SetVehicleChooserRun([this](TfT_Mot& d) {
    d.SetItemIndex(0);
    d.OKButton->click();
    sheets.reset();  // the kit frame closed meanwhile
    return d.result();
  });
  TKitTableSheets* raw = sheets.get();
  raw->TempTableButtonClick();
  EXPECT_FALSE(sheets);
  EXPECT_TRUE(services.Events1046().empty());
  EXPECT_EQ(logger->Setting.TableSetting[0].Count, 1);
}

TEST_F(KitSheetsOnDevice, ALoggerFreedWhileTheChooserRunsGetsNothing) {
  Start({Device(0x11, "Master", {Table("T_MOT", 3, 0x41, {0, 0})})});
  TBasicLogger* master = sys->GetLoggerByAdress(0x11);
  ASSERT_TRUE(master && ds->ReadRestOfIncompleteLogger(master->Setting));
  std::ofstream(vehicles.File("T_Mot.ini")) << "[T_Mot]\nKart=kart.tbl\n";
  WriteTableFile(vehicles.File("kart.TBL"), Table("T_MOT", 9, 0x41, {0, 100}));
  sheets->SetTableBox(sys, master);
  SetVehicleChooserRun([&](TfT_Mot& d) {
    d.SetItemIndex(0);
    d.OKButton->click();
    // A search pass removed the device meanwhile.
    auto lock = systems->Lock();
    systems->RemoveSystemOfLogger(master);
    return d.result();
  });
  sheets->TempTableButtonClick();
  EXPECT_TRUE(fs::exists(Tables() + "T_Mot.tbl"));  // the copy was made
  EXPECT_TRUE(services.Events1046().empty());        // but nothing loaded
}

}  // namespace KitTableSheetsTestFile
