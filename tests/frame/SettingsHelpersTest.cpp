#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/SecretSettings.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "frame/UserProfiles.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace SettingsHelpersTestFile {


// A program folder, Mivo.ini and program settings of the test's own.
class FrameFixture : public ::testing::Test {
 protected:
  // The order matters: the executable path and Mivo.ini have to be there before the two settings
  // objects are made, and the profile is reset so that it is worked out for this folder.
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), mivo);
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    ResetCurrentProfile();
  }
  // Profile, password grants and group names are remembered for the whole run, so without these
  // resets one test would decide the next. The temporary folder is a member and goes only after
  // this method, when the settings objects are already deleted.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
    ResetCurrentProfile();
    ResetPasswordGrants();
    ForgetGroupNames();
  }
  std::string Prog(const std::string& rel) { return home.Path("prog/" + rel); }

  testsupport::TempHome home;
  std::string mivo = "[All]\r\nLastUser=Supervisor\r\n";
};

// Answers the password prompt with the texts given, counting the prompts.
struct PasswordAnswers : TFrameWidgets {
  std::vector<std::string> answers;
  int asked = 0;
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  bool AskPassword(const std::string&, const std::string&, std::string& text) override {
    // When the answers have run out the prompt counts as cancelled, and asked stays as it is.
    if (asked >= static_cast<int>(answers.size())) return false;
    text = answers[asked++];
    return true;
  }
};


// A count of 3 covers the file and two numbered backups. The file is moved, not copied: v1 goes to
// set_1, then to set_2 when v2 comes, and drops out when v3 comes. With a count of 1 the file
// stays in place.
TEST_F(FrameFixture, BackupsRotateAndCountOneDoesNothing) {
  const std::string file = Prog("set.LDD");
  ParamHandler->IniFile->WriteInteger("Special", "BackupFileCount", 1);
  testsupport::WriteFile(file, "v1");
  RotateBackups(file);
  EXPECT_TRUE(std::filesystem::exists(file));
  ParamHandler->IniFile->WriteInteger("Special", "BackupFileCount", 3);
  for (const char* v : {"v1", "v2", "v3"}) {
    testsupport::WriteFile(file, v);
    RotateBackups(file);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(testsupport::ReadFile(Prog("set_1.LDD")), "v3");
  EXPECT_EQ(testsupport::ReadFile(Prog("set_2.LDD")), "v2");
  EXPECT_FALSE(std::filesystem::exists(Prog("set_3.LDD")));
}

TEST(SettingsHelpers, FileNamesAndDurations) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"A.B", "A_B"}, {"", "-"}, {"Run #1 ~x-y_z", "Run #1 ~x-y_z"}, {"a/b:c\xE4", "a_b_c_"},
  };
  for (const auto& c : cases) EXPECT_EQ(SanitizeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(MakeFolderFileBase("/data/Race.MES/"), "/data/Race.MES/Race");
  // The count divided by the rate gives seconds, and their size picks the form: 125 / 10 is 12.5
  // sec, 650 / 10 is 65 seconds or 1:05.0 min, 36610 / 10 is 3661 seconds or 1:01:01 h.
  struct D { double count; int decimals; double rate; const char* text; const char* unit; } durations[] = {
      {125, 1, 10, "12.5", "sec"}, {650, 1, 10, "1:05.0", "min"}, {36610, 0, 10, "1:01:01", "h"},
  };
  for (const auto& d : durations) {
    std::string text, unit;
    FormatDuration(d.count, d.decimals, d.rate, text, unit);
    EXPECT_EQ(text, d.text);
    EXPECT_EQ(unit, d.unit);
  }
  EXPECT_TRUE(IsNetworkPath("\\\\server\\share"));
  EXPECT_FALSE(IsNetworkPath("/tmp"));
}

TEST_F(FrameFixture, TcpSlotsTakeNewAddressesAndReportTheRest) {
  // Eight slots, the third empty: the options window's rows. The field
  // after the eighth comma is no slot (the options window has no row for
  // it and the search does not connect to it), so 10.0.0.11 finds no slot.
  SetTCPIPAdresses("10.0.0.1,10.0.0.2,,10.0.0.4,10.0.0.5,10.0.0.6,10.0.0.7,10.0.0.8,,");
  platform::ScriptedUi ui;
  ui.ExpectMessage("Unable to add\r10.0.0.11\r10.0.0.12\rto TCP search addresses!");
  platform::ScopedUi scoped(ui);
  AddTCPSearchAddresses({"10.0.0.2", "10.0.0.10", "10.0.0.11", "10.0.0.12"});
  // The list is written back with eight fields, so the empty one after the eighth comma is gone.
  EXPECT_EQ(GetTCPIPAdresses(), "10.0.0.1,10.0.0.2,10.0.0.10,10.0.0.4,10.0.0.5,10.0.0.6,10.0.0.7,10.0.0.8,");
  EXPECT_EQ(GetTCPUsage(), "1,1,1,1,1,1,1,1,");
  EXPECT_TRUE(GetTCPCommunication());
  EXPECT_FALSE(GetSerialCommunication());
  EXPECT_EQ(ui.Pending(), 0u);
  // ExpectMessage was given one part of the message; the history holds its full text, where the
  // other sentence is looked for.
  EXPECT_NE(ui.History().at(0).text.find("Not enough unused addresses free!"), std::string::npos);
}

// The port a slot connects to is the one its row of the options window
// shows: its own field, even empty; past a short list's last field the
// default port (a final comma ends the last field and opens none).
TEST(TcpSlots, ThePortOfASlot) {
  // Slots count from 0. In "1,,3," slot 1 has an empty field of its own and stays empty, while
  // slot 3 has none and gets 5890. Blanks around a port are returned as stored.
  struct Row {
    const char* ports;
    int slot;
    const char* port;
  } rows[] = {
      {"1,2,3", 0, "1"},       {"1,2,3", 2, "3"},          {"1,2,3", 3, "5890"},
      {"1,2,3", 7, "5890"},    {"1,2,3,", 3, "5890"},      {"1,,3,", 1, ""},
      {"", 0, "5890"},         {",", 0, ""},               {",", 1, "5890"},
      {" 5891 ,", 0, " 5891 "}, {"1,2,3,4,5,6,7,8,9,", 7, "8"}, {kTCPPortDefault, 7, "5890"},
  };
  for (const Row& r : rows) EXPECT_EQ(TCPSlotPort(r.ports, r.slot), r.port) << '"' << r.ports << "\" slot " << r.slot;
}

// The hint of the TCP search button names the addresses of the eight slots
// the search connects to; a field after the eighth comma is none of them.
TEST_F(FrameFixture, TheTcpSearchHintNamesTheAddressesOfTheEightSlots) {
  // The empty slot between the two is passed over and leaves no extra comma in the text.
  SetTCPIPAdresses("a,,b,,,,,,");
  EXPECT_EQ(GetTCPSearchAddressText(), "a, b");
  SetTCPIPAdresses("a,,b,,,,,,c,");
  EXPECT_EQ(GetTCPSearchAddressText(), "a, b");
}

TEST_F(FrameFixture, PasswordIsAskedOnceAndWrongOnesAreRefused) {
  PasswordAnswers widgets;
  widgets.answers = {"wrong", "rain on grass"};
  InstallFrameWidgets(&widgets);
  platform::ScriptedUi ui;
  ui.ExpectMessage("Wrong password!");
  platform::ScopedUi scoped(ui);
  // The first call uses up the wrong answer and shows the message, the second takes the right one,
  // and the third is answered by the grant without a prompt.
  EXPECT_FALSE(CheckTimingsPassword());
  EXPECT_TRUE(CheckTimingsPassword());
  EXPECT_TRUE(CheckTimingsPassword());
  EXPECT_EQ(widgets.asked, 2) << "granted once, not asked again in the run";
  // The grant for the timings does not cover this password, so the prompt comes again and finds no
  // answer left.
  EXPECT_FALSE(CheckStorePermanentPassword()) << "cancel: false without a message";
  // The widgets live on this test's stack, so they are taken out before they go.
  InstallFrameWidgets(nullptr);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(FrameFixture, GroupNamesFromTheProfileFolder) {
  // The failed lookup must not be remembered: the same call finds "Engine" once the file is there.
  EXPECT_EQ(GetGroupName(1), "Goupindex not found!") << "no Groups.txt yet";
  const std::string settings = GetUserSettingsDir();
  testsupport::WriteFile(settings + "Groups.txt", "[GROUPS]\r\n0=Engine\r\n1=A name longer than twenty chars\r\n");
  EXPECT_EQ(GetGroupName(1), "Engine");
  // Group numbers start at 1 and the keys at 0, so group 2 reads key 1. Its name is cut after 20
  // characters.
  EXPECT_EQ(GetGroupName(2), "A name longer than t");
  // A group without a key gets a name made from its number, whereas 33 is refused even with the
  // file present.
  EXPECT_EQ(GetGroupName(3), "Group 3");
  EXPECT_EQ(GetGroupName(33), "Goupindex not found!");
}

TEST_F(FrameFixture, GroupNamesFromAFileInAnyLetterCase) {
  testsupport::WriteFile(GetUserSettingsDir() + "groups.txt", "[GROUPS]\r\n0=Engine\r\n");
  EXPECT_EQ(GetGroupName(1), "Engine");
  EXPECT_EQ(GetGroupName(2), "Group 2");
}

TEST_F(FrameFixture, UserProfileFolders) {
  // "/" and ":" each become "_", and the final dot is dropped.
  EXPECT_EQ(SanitizeUserName("a/b:c."), "a_b_c");
  // Old naming User1 with LastUser "Supervisor": renamed after the login.
  Translator->IniFile->WriteInteger("All", "LastUserIndex", 1);
  std::filesystem::create_directories(Prog("Users/User1"));
  const std::string login = SanitizeUserName(GetCurrentProfileName());
  EXPECT_EQ(UserFolderName(1), login);
  EXPECT_TRUE(std::filesystem::is_directory(Prog("Users/User1=" + login)));
  EXPECT_EQ(GetUserSettingsDir(), Prog("Users/User1=" + login + "/Settings/"));

  // Forgets the profile found above, so that the new LastUserIndex is looked at. No folder exists
  // for index 2, and the profile falls back to User0=Anna, with index 0.
  ResetCurrentProfile();
  Translator->IniFile->WriteInteger("All", "LastUserIndex", 2);
  std::filesystem::create_directories(Prog("Users/User0=Anna"));
  EXPECT_EQ(GetUserSettingsDir(), Prog("Users/User0=Anna/Settings/"));
  EXPECT_EQ(CurrentProfileIndex(), 0);
}

TEST_F(FrameFixture, HistoriesAndDbcChannels) {
  SaveFileHistory({"/a.LDD", "/b.LDD"});
  std::vector<std::string> list;
  LoadFileHistory(list);
  EXPECT_EQ(list, (std::vector<std::string>{"/a.LDD", "/b.LDD"}));
  testsupport::WriteFile(Prog("u1.zip"), "x");
  SaveUpdateFileHistory({Prog("u1.zip"), Prog("gone.zip")});
  // The list still holds the two entries loaded before; loading replaces them and does not add to
  // them.
  LoadUpdateFileHistory(list);
  EXPECT_EQ(list, (std::vector<std::string>{Prog("u1.zip")})) << "only files that exist";
  SaveDBCChannels("car.dbc", {"Speed", "Rpm"});
  LoadDBCChannels("car.dbc", list);
  EXPECT_EQ(list, (std::vector<std::string>{"Speed", "Rpm"}));
}

TEST_F(FrameFixture, TeleServerLogWritesBytesAndIndex) {
  OpenTeleServerLog();
  ASSERT_TRUE(TeleServerLogOpen());
  // The length is given because the text has a zero byte in the middle, where a plain literal
  // would end.
  WriteTeleServerLog(std::string("\x01\x00\x02", 3));
  CloseTeleServerLog();
  EXPECT_EQ(testsupport::ReadFile(Prog("Logs/TeleServer.Bin")), std::string("\x01\x00\x02", 3));
  const std::string index = testsupport::ReadFile(Prog("Logs/TeleServer.txt"));
  // The index line ends with the number of bytes written, here 3, and a line end.
  EXPECT_EQ(index.substr(index.size() - 4), " 3\r\n");
}

}  // namespace SettingsHelpersTestFile
