// The CAN database picker's decisions without its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editors/interface/CanDbSelect.h"
#include "editors/interface/DbcImportCalc.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/FileHelpers.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"

namespace CanDbSelectTestFile {

class PickerTest : public testing::Test {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  // Channels of a converted file: name, layout word.
  static T_Channels File(const std::vector<std::pair<std::string, std::int32_t>>& signalList) {
    T_Channels c;
    c.SetLength(static_cast<int>(signalList.size()));
    for (std::size_t i = 0; i < signalList.size(); ++i) {
      TLoggerChannel& d = c[static_cast<int>(i)]->Data;
      d.Status.Typ = 4;
      d.Status.SubTyp = 0xC0;
      d.Name.Name = signalList[i].first;
      d.Params.P1 = 0x100 + static_cast<int>(i);
      d.Params.P2 = signalList[i].second;
    }
    return c;
  }
  static std::vector<std::string> On(const T_Channels& c) {
    std::vector<std::string> names;
    for (int i = 0; i < c.Count(); ++i)
      if (c[i]->SwitchedOn()) names.push_back(c[i]->Data.Name.Name.str());
    return names;
  }
  void FreeSlots(int n) {
    dest.SetLength(n);
    for (int i = 0; i < n; ++i) {
      dest[i]->Data.Status.Typ = 4;
      dest[i]->Data.Status.Resolution = 16;
      dest[i]->Data.Status.SubTyp = 0x100 | 0x8000 | 0x800;
      slotList.push_back(dest[i]);
    }
  }

  testsupport::TempHome home;
  TestSettingsServices services;
  T_Channels dest;
  TChannelArray slotList;
};

TEST_F(PickerTest, SelectionRememberedPerFileAndSwitchedOnAgain) {
  {
    TCanDbSelectModel m({}, true);
    m.CurrentDbcFileName = "Engine";
    T_Channels engine = File({{"Rpm", 0x1000}, {"Oil", 0x1010}, {"Gear", 0x0820}});
    engine[0]->SetSwitchedOn(true);
    engine[2]->SetSwitchedOn(true);
    // Another file: Engine's picks are kept and remembered.
    m.SwitchFile(engine, "/tmp/DbcImport/Body.LDD");
    EXPECT_EQ(m.CurrentDbcFileName, "Body");
    T_Channels body = File({{"Door", 0x0800}, {"Rpm", 0x1000}});
    m.LoadSelection(body);
    EXPECT_TRUE(On(body).empty());
    body[0]->SetSwitchedOn(true);
    m.Confirm(body, true, home.Path("events/"), home.Path("ldd/"));
    const T_Channels picked = m.GetSelectedChannels();
    ASSERT_EQ(picked.Count(), 3);
    EXPECT_EQ(picked[2]->Data.Name.Name.str(), "Door");
  }
  TCanDbSelectModel again({}, true);
  again.CurrentDbcFileName = "Engine";
  T_Channels engine = File({{"Gear", 0x0820}, {"Oil", 0x1010}, {"Rpm", 0x1000}});
  again.LoadSelection(engine);
  EXPECT_EQ(On(engine), (std::vector<std::string>{"Gear", "Rpm"}));
  again.CurrentDbcFileName = "Body";
  T_Channels body = File({{"Door", 0x0800}, {"Rpm", 0x1000}});
  again.LoadSelection(body);
  EXPECT_EQ(On(body), (std::vector<std::string>{"Door"}));
}

TEST_F(PickerTest, FilterGetsItsStarAndWaitsASecond) {
  TCanDbSelectModel m({}, true);
  m.FilterChanged(5000);
  EXPECT_FALSE(m.FilterDue(5999));
  EXPECT_TRUE(m.FilterDue(6000));
  std::string text = "abc";
  int caret = -1;
  EXPECT_TRUE(m.CompleteFilter(text, caret, 6000));
  EXPECT_EQ(text, "abc*");
  EXPECT_EQ(caret, 3);
  EXPECT_FALSE(m.FilterDue(6999));
  EXPECT_TRUE(m.FilterDue(7000));
  EXPECT_FALSE(m.CompleteFilter(text, caret, 7000));
  EXPECT_EQ(text, "abc*");

  const std::vector<std::string> c = {"abcd", "ABx", "xabc", "abc"};
  EXPECT_EQ(TCanDbSelectModel::VisibleRows(c, "abc*"), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(TCanDbSelectModel::VisibleRows(c, "*"), (std::vector<bool>(4, true)));
  // No valid mask: the rows stay as they are.
  EXPECT_EQ(TCanDbSelectModel::VisibleRows(c, "[ab*"), std::nullopt);
}

TEST_F(PickerTest, ButtonsActOnVisibleRowsOnly) {
  T_Channels c = File({{"a", 0}, {"b", 0}, {"c", 0}});
  c[1]->Data.Selected = true;
  c[2]->Data.Selected = true;
  const std::vector<bool> visible = {true, true, false};
  TCanDbSelectModel::SwitchVisible(c, visible, true, true);
  EXPECT_EQ(On(c), (std::vector<std::string>{"b"}));
  TCanDbSelectModel::SwitchVisible(c, visible, true, false);
  EXPECT_EQ(On(c), (std::vector<std::string>{"a", "b"}));
  TCanDbSelectModel::SwitchVisible(c, visible, false, false);
  EXPECT_TRUE(On(c).empty());
  TCanDbSelectModel::InvertAll(c);
  EXPECT_EQ(On(c), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PickerTest, LoggerOkWritesBothFilesChannelsOnlyOkNeither) {
  const std::string events = home.Path("events/"), ldd = home.Path("ldd/");
  testsupport::WriteFile(events + "DBC_Import.CAL", "earlier import");
  testsupport::WriteFile(ldd + "DBC_Import.LDD", "earlier import");
  {
    TCanDbSelectModel m({}, true);
    m.CurrentDbcFileName = "A";
    T_Channels a = File({{"S", 0x0804}});
    a[0]->SetSwitchedOn(true);
    m.Confirm(a, false, events, ldd);
    EXPECT_EQ(testsupport::ReadFile(events + "DBC_Import.CAL"), "earlier import");
    EXPECT_EQ(testsupport::ReadFile(ldd + "DBC_Import.LDD"), "earlier import");
  }
  FreeSlots(4);
  TCanDbSelectModel m(slotList, false);
  m.CurrentDbcFileName = "A";
  T_Channels a = File({{"S", 0x0804}, {"Wide", 0x2000}});
  a[0]->SetSwitchedOn(true);
  a[1]->SetSwitchedOn(true);
  // Not single channels: S becomes a raw word; Wide takes a Lo/Hi pair.
  m.Confirm(a, false, events, ldd);
  const std::string cal = testsupport::ReadFile(events + "DBC_Import.CAL");
  EXPECT_NE(cal.find("[S]\r\nIfExists(#CAN_DB_100_0)\r\nC1=Div(#CAN_DB_100_0,16)\r\nC1=And(#C1,255)\r\n"),
            std::string::npos)
      << cal;
  EXPECT_NE(cal.find("[Wide]\r\nIfExists(#WideHi)\r\nIfExists(#WideLo)\r\nResult=Make32(#WideHi,#WideLo)\r\n"),
            std::string::npos)
      << cal;
  const std::string lddText = testsupport::ReadFile(ldd + "DBC_Import.LDD");
  EXPECT_NE(lddText.find("WideLo"), std::string::npos);
  EXPECT_NE(lddText.find("CAN_DB_100_0"), std::string::npos);
  EXPECT_TRUE(GetCombineCanDBChannels());
  EXPECT_EQ(m.Assigner().Channels.Count(), 3);
}

// The process's current folder moved into a folder of the test's own for a
// scope, so that a file written there shows; it comes back afterwards.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
  }
  ~ScopedCurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// No data folder set (an empty event and setting folder): the files go to
// the program's data folder, made on a fresh account, and the calculation
// after a download looks for them there; the current folder stays empty.
TEST_F(PickerTest, WithoutAFolderOkWritesIntoTheDataFolderNotTheCurrentOne) {
  // Without a "Mivo.ini" beside the program the data folder is the
  // account's, not made yet.
  std::filesystem::remove(home.Path("prog/Mivo.ini"));
  const std::string data = GetDataFolder();
  ASSERT_EQ(data.rfind(home.Root(), 0), 0u) << data;
  ASSERT_FALSE(std::filesystem::exists(data));
  ScopedCurrentFolder cwd(home.Path("cwd"));
  FreeSlots(2);
  TCanDbSelectModel m(slotList, false);
  m.CurrentDbcFileName = "A";
  T_Channels a = File({{"S", 0x0804}});
  a[0]->SetSwitchedOn(true);
  m.Confirm(a, false, "", "");
  EXPECT_NE(testsupport::ReadFile(data + "DBC_Import.CAL").find("[S]\r\nIfExists(#CAN_DB_100_0)\r\n"),
            std::string::npos);
  EXPECT_NE(testsupport::ReadFile(data + "DBC_Import.LDD").find("CAN_DB_100_0"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(home.Path("cwd")));

  // What the download's calculation reads for the same empty event folder.
  T_Channels recorded = File({{"S", 0}});
  recorded[0]->Data.Name.Name = "SHi";
  EXPECT_TRUE(NeedsDbcImportCalc(recorded, ""));
  ASSERT_TRUE(AddDbcImportInclude(true, ""));
  EXPECT_EQ(testsupport::ReadFile(data + "Jastel.Cal"), std::string(kDbcImportInclude) + "\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(home.Path("cwd")));
}

// A folder the settings name with a root is taken as it is; one named
// without (an event below an unset data folder) lies in the data folder.
TEST_F(PickerTest, FoldersWithoutARootLieInTheDataFolder) {
  const std::string data = GetDataFolder();
  EXPECT_EQ(DbcImportFolder(home.Path("events")), home.Path("events/"));
  EXPECT_EQ(DbcImportFolder(home.Path("events/")), home.Path("events/"));
  EXPECT_EQ(DbcImportFolder(""), data);
  EXPECT_EQ(DbcImportFolder("Race1/"), data + "Race1/");
}

struct PlacesCase {
  int panel, ok, selectAll, unSelectAll;
  TCanDbSelectButtonPlaces want;
};

TEST(PickerButtons, PlacedAroundTheMiddleAndFromTheRightEdge) {
  // Load, OK, Cancel, Select all, Unselect all, Select marked, Unselect marked.
  const std::vector<PlacesCase> cases = {
      {900, 75, 90, 80, {5, 370, 455, 720, 815, 720, 815}},
      {801, 75, 75, 75, {5, 320, 405, 641, 721, 641, 721}},  // the middle of an odd width rounds down
      {300, 100, 120, 110, {5, 45, 155, 60, 185, 60, 185}},
  };
  for (const PlacesCase& c : cases)
    EXPECT_EQ(CanDbSelectButtonPlaces(c.panel, c.ok, c.selectAll, c.unSelectAll), c.want) << c.panel;
}

}  // namespace CanDbSelectTestFile
