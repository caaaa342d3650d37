// The stream options' decisions: marked copies of the logger's CAN
// channels, the list edits, the grid columns, and what is saved on OK.
#include <filesystem>

#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "recorded/StreamOptions.h"
#include "settings/IniDatei.h"
#include "settings/LoggerChannel.h"
#include "settings/SettingTextWriter.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/recorded/ProgramRun.h"

namespace StreamOptionsTestFile {

namespace fs = std::filesystem;


// Checks how TStreamOptions builds, edits and saves its list of CAN channels. Load merges the
// stored list file with marked copies of the logger's CAN channels, the edit calls change the list
// in memory, and Save writes the list and the switches. The helpers build channel lists and write
// them as setting text, the form that Load and LoadSetting read. File dialogs and the conversion
// of a database are replaced by function members that a test sets before it calls LoadCanDb.
void AddChannel(T_Channels& list, const std::string& name, std::int32_t typ, std::int32_t id) {
  list.SetLength(list.Count() + 1);
  TLoggerChannel& d = list[list.Count() - 1]->Data;
  d.Name.Name = name;
  d.Status.Typ = typ;
  // CAN channels carry the CAN subtype (bit 0x80 set, which the name lookup
  // of the list requires).
  if (typ & (ChTypCanIn | ChTypCanOut)) d.Status.SubTyp = 3531;
  d.Status.Sampling = 100;
  d.Status.MainSampling = 100;
  d.Status.Resolution = 16;
  // P1 carries the CAN identifier; 0 means none, and such a channel is not taken into the stream
  // list.
  d.Params.P1 = id;
  list.NumberChannels();
}

// Keeps the list order, so a comparison checks the sequence as well as the content.
std::vector<std::string> Names(const T_Channels& list) {
  std::vector<std::string> n;
  for (int i = 0; i < list.Count(); ++i) n.push_back(list[i]->Data.Name.Name.str());
  return n;
}

// Writes the channels as setting text with "\r\n" after each line and creates the folder first,
// since a fresh program folder may lack it.
void WriteList(const std::string& file, T_Channels& list) {
  std::vector<std::string> lines;
  WriteChannelsToStrings(list, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  fs::create_directories(fs::path(file).parent_path());
  WriteBytes(file, text);
}

// The logger has one channel for each case: a CAN input, an analog channel, a CAN output and a CAN
// input without identifier. Only the first and the third belong in the stream list.
class StreamOptions : public ::testing::Test {
 protected:
  StreamOptions() : logger(nullptr, 0, false) {
    T_Channels& own = logger.Setting.ChannelSetting.emplace();
    AddChannel(own, "EngineSpeed", ChTypCanIn, 0x100);
    AddChannel(own, "Battery", ChTypAnalog, 0);
    AddChannel(own, "Throttle", ChTypCanOut, 0x200);
    AddChannel(own, "NoId", ChTypCanIn, 0);
  }
  std::string ListFile() { return folders.System() + "/LddFiles/AdditionalStreamChannels.LDD"; }
  recfix::ProgramFolders folders;
  TBasicLogger logger;
};

// The stored list must exist before Load. "Extra" comes from that file, yet it stands behind the
// logger's channels and carries no mark, which is how later code tells the two kinds apart.
TEST_F(StreamOptions, TheLoggersCanChannelsComeFirstAsMarkedCopies) {
  T_Channels stored;
  AddChannel(stored, "Extra", ChTypCanIn, 0x300);
  WriteList(ListFile(), stored);
  TStreamOptions o;
  o.Load(&logger);
  EXPECT_EQ(Names(o.Channels), (std::vector<std::string>{"EngineSpeed", "Throttle", "Extra"}));
  EXPECT_EQ(o.Channels[0]->Data.Name.SensorInfo.str(), "OrgLoggerChannel");
  EXPECT_EQ(o.Channels[1]->Data.Name.SensorInfo.str(), "OrgLoggerChannel");
  EXPECT_EQ(o.Channels[2]->Data.Name.SensorInfo.str(), "");
  // The logger's own channels stay unmarked.
  EXPECT_EQ((*logger.Setting.ChannelSetting)[0]->Data.Name.SensorInfo.str(), "");
}

// Save writes the marked copies too. The next Load drops them by their mark and copies them afresh
// from the logger; without that step the second round would save four instead of two.
TEST_F(StreamOptions, ConfirmingTwiceKeepsOneCopyOfEachMarkedChannel) {
  for (int round = 0; round < 2; ++round) {
    TStreamOptions o;
    o.Load(&logger);
    ASSERT_TRUE(o.Save());  // on a fresh account this also makes "LddFiles"
  }
  TStreamOptions o;
  o.Load(nullptr);
  EXPECT_TRUE(o.Channels.Count() == 0) << "marked copies are dropped on loading";
  std::string text;
  ASSERT_TRUE(fs::exists(ListFile()));
  const std::string saved = ReadBytes(ListFile());
  std::size_t n = 0;
  // The ++p steps past the start of the last hit; without it find would return the same place
  // forever.
  for (std::size_t p = 0; (p = saved.find("OrgLoggerChannel", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 2u);
}

TEST_F(StreamOptions, InsertAddsASwitchedOff32BitCanChannelAt400PerSecond) {
  TStreamOptions o;
  o.Load(nullptr);
  o.AddStreamChannel();
  ASSERT_EQ(o.Channels.Count(), 1);
  const T_Channel& c = *o.Channels[0];
  EXPECT_EQ(c.Data.Name.Name.str(), "CAN");
  EXPECT_EQ(c.Data.Status.Typ, 4);
  // 3531 is 0xDCB. Its low byte 0xCB includes bit 0x80, which the name lookup of the list
  // requires.
  EXPECT_EQ(c.Data.Status.SubTyp, 3531);
  EXPECT_EQ(c.Data.Status.Mode, 64);
  EXPECT_FALSE(c.SwitchedOn());
  EXPECT_EQ(c.Data.Status.Resolution, 32);
  EXPECT_EQ(c.Data.Status.Sampling, 400.0f);
  EXPECT_EQ(c.Data.Status.MainSampling, 400);
  EXPECT_EQ(c.Data.User.ChannelNr, 1);
}

// Stricter than Load, which also copies the logger's CAN outputs: here only inputs count. Of the
// five channels just "Fresh" passes, and the return value is the number added.
TEST_F(StreamOptions, LoadSettingAddsOnlyNewCanInputsWithAnIdentifier) {
  TStreamOptions o;
  o.Load(&logger);
  T_Channels other;
  AddChannel(other, "EngineSpeed", ChTypCanIn, 0x100);  // already in the list
  AddChannel(other, "Fresh", ChTypCanIn, 0x400);
  AddChannel(other, "ZeroId", ChTypCanIn, 0);
  AddChannel(other, "Output", ChTypCanOut, 0x500);
  AddChannel(other, "Analog", ChTypAnalog, 0);
  WriteList(folders.File("other.LDD"), other);
  EXPECT_EQ(o.LoadSetting(folders.File("other.LDD")), 1);
  EXPECT_EQ(Names(o.Channels), (std::vector<std::string>{"EngineSpeed", "Throttle", "Fresh"}));
  // "Fresh" is in the list by now, so a second load adds nothing. A missing file also gives 0.
  EXPECT_EQ(o.LoadSetting(folders.File("other.LDD")), 0);
  EXPECT_EQ(o.LoadSetting(folders.File("missing.LDD")), 0);
}

TEST_F(StreamOptions, LoadCanDbAddsThePickedChannelsAndLeavesTheUsersFileAlone) {
  // Shares its base name with Motor.dbc, so a conversion written beside it under that name would
  // overwrite the user's setting.
  const std::string users = folders.File("lddpath/Motor.LDD");
  fs::create_directories(folders.File("lddpath"));
  WriteBytes(users, "the user's own setting");
  WriteBytes(folders.File("Motor.dbc"), "VERSION \"\"\n");
  TStreamOptions o;
  o.Load(nullptr);
  o.AskDbcFileName = [&] { return std::optional<std::string>(folders.File("Motor.dbc")); };
  std::string converted;
  // Stands in for the converter and returns the path it wrote. The chooser below checks that it is
  // handed exactly this path, not one derived from the name of the database.
  o.ConvertDbcToLdd = [&](const std::string& dbc) {
    converted = folders.File("private/") + fs::path(dbc).stem().string() + ".LDD";
    fs::create_directories(folders.File("private"));
    WriteBytes(converted, "converted");
    return converted;
  };
  o.ChooseChannelsFromLdd = [&](const std::string& ldd, T_Channels& picked) {
    EXPECT_EQ(ldd, converted);
    AddChannel(picked, "Rpm", ChTypCanIn, 0x10);
    AddChannel(picked, "Rpm", ChTypCanIn, 0x11);  // same name: taken once
    AddChannel(picked, "Gear", ChTypCanIn, 0x12);
    return true;
  };
  // Three channels are picked, but the second "Rpm" is dropped for its name although its
  // identifier differs, which leaves two.
  EXPECT_EQ(o.LoadCanDb(), 2);
  EXPECT_EQ(Names(o.Channels), (std::vector<std::string>{"Rpm", "Gear"}));
  EXPECT_EQ(ReadBytes(users), "the user's own setting");

  // A chooser that returns false stands for a cancelled choice: nothing is added and the list
  // stays as it was.
  o.ChooseChannelsFromLdd = [](const std::string&, T_Channels&) { return false; };
  EXPECT_EQ(o.LoadCanDb(), 0);
  o.AskDbcFileName = [&] { return std::optional<std::string>(folders.File("none.dbc")); };
  EXPECT_EQ(o.LoadCanDb(), 0);
  EXPECT_EQ(o.Channels.Count(), 2);
}

TEST_F(StreamOptions, SelectRemoveAndSwitchAll) {
  TStreamOptions o;
  o.Load(&logger);
  // Goes to the end as index 2, behind EngineSpeed and Throttle.
  o.AddStreamChannel();
  o.SwitchAll(true);
  EXPECT_TRUE(o.Channels[0]->SwitchedOn());   // CAN input
  EXPECT_FALSE(o.Channels[1]->SwitchedOn());  // CAN output: not a CAN input
  EXPECT_TRUE(o.Channels[2]->SwitchedOn());
  o.SwitchAll(false);
  EXPECT_FALSE(o.Channels[0]->SwitchedOn());
  // With nothing selected the call returns false and leaves the list alone.
  EXPECT_FALSE(o.RemoveSelectedStreamChannels());
  o.Channels[0]->Data.Selected = true;
  o.Channels[2]->Data.Selected = true;
  // Two entries on either side of "Throttle" go in one call, so the removal must cope with indexes
  // that shift. The one left is renumbered from 2 to 1.
  EXPECT_TRUE(o.RemoveSelectedStreamChannels());
  EXPECT_EQ(Names(o.Channels), (std::vector<std::string>{"Throttle"}));
  EXPECT_EQ(o.Channels[0]->Data.User.ChannelNr, 1);
}

// A negative entry is a hidden column. The sign cannot hide column 0, as -0 equals 0.
TEST_F(StreamOptions, GridColumnsArePaddedAndTheLiveAndUnitColumnsHidden) {
  ParamHandler->IniFile->WriteString("User Interface", "GridColumns", "0,1,");
  TGridColumns shortList = TStreamOptions::StreamGridColumns();
  // Two columns are stored; positions 2 to 21 are filled up as hidden, so the result has 22
  // entries whatever the setting holds.
  EXPECT_EQ(shortList[0], 0);
  EXPECT_EQ(shortList[1], 1);
  for (int i = 2; i < 22; ++i) EXPECT_LT(shortList[static_cast<std::size_t>(i)], 0) << i;

  ParamHandler->IniFile->DeleteKey("User Interface", "GridColumns");
  // Default "0,1,3,4,-18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,": columns 3,
  // 5, 6, 16 and 18 hidden at their positions, 4 hidden already, 19..21
  // padded.
  const TGridColumns expected = {0, 1, 3, -4, -18, -6, -8, 9, 10, 11, 12, 13, 14, 15, 5, 7, -2, 16, -17, -19, -20, -21};
  // Hiding goes by position, not by column number: position 3 holds 4 and becomes -4, while the 3
  // at position 2 stays visible. The -18 keeps its sign and is not turned back.
  EXPECT_EQ(TStreamOptions::StreamGridColumns(), expected);
}

TEST_F(StreamOptions, SwitchesAndListAreSavedOnlyOnOk) {
  // The switches live outside the object, so they get a known state before the first one is
  // constructed.
  SetCreateStatisticChannels(false);
  SetShowStreamStatistics(false);
  SetShowStreamOptions(false);
  {
    // Leaves its scope without Save, as on Cancel. Neither the switches nor the list file may show
    // its changes.
    TStreamOptions cancelled;
    cancelled.Load(&logger);
    cancelled.CreateStatisticChannels = cancelled.ShowStreamStatistics = cancelled.ShowOptions = true;
    cancelled.AddStreamChannel();
  }
  EXPECT_FALSE(GetCreateStatisticChannels());
  EXPECT_FALSE(GetShowStreamStatistics());
  EXPECT_FALSE(GetShowStreamOptions());
  EXPECT_FALSE(fs::exists(ListFile()));

  TStreamOptions ok;
  ok.Load(nullptr);
  ok.CreateStatisticChannels = true;
  ok.ShowOptions = true;
  ok.AddStreamChannel();
  ASSERT_TRUE(ok.Save());
  EXPECT_TRUE(GetCreateStatisticChannels());
  // This switch was left alone, so saving the other two must not turn it on.
  EXPECT_FALSE(GetShowStreamStatistics());
  EXPECT_TRUE(GetShowStreamOptions());
  TStreamOptions again;
  // The switches are read on construction, before Load; Load brings in the list. The added channel
  // has no mark and therefore survives loading.
  EXPECT_TRUE(again.CreateStatisticChannels);
  again.Load(nullptr);
  EXPECT_EQ(Names(again.Channels), (std::vector<std::string>{"CAN"}));
}

// Both kinds of slash separate folders. The extension is looked for in the last part only, so the
// dot in "Run5.MES" does not cut the name short.
TEST(StreamOptionsCaption, NameWithoutFolderAndExtension) {
  EXPECT_EQ(TStreamOptions::Caption("/d/Run5.MES/Run5"), "Decompress options for stream logger   Run5");
  EXPECT_EQ(TStreamOptions::Caption("\\d\\Run5.MES\\Run5.x"), "Decompress options for stream logger   Run5");
}


}  // namespace StreamOptionsTestFile
