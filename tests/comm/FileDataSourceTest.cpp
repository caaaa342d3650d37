// The file data source: a setting file and its companions stand in for a
// device; reading and saving round-trip; device-only commands succeed
// without doing anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "DataSourceFixture.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "platform/UiService.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/settings/SampleSetting.h"

namespace FileDataSourceTestFile {


// Runs TLDataSourceFile against real files in a per-test program folder, with a scripted UI in
// place of message boxes. Most tests write a setting text, read it through the source into a
// TSetting, and compare it with the expected parts or with what a second source reads back. Others
// cover refused files, a failing write and the commands that only a device could carry out. The
// member order matters: scopedUi refers to ui, so ui has to be constructed before it and destroyed
// after it.
class FileDataSource : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return program.File(name); }
  dsfix::ProgramFolders program;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
};

// A setting with every part, as its .LDD text.
std::string SampleText() {
  // Builds the text afresh on each call. Callers compare a file with a second call's result, so
  // the same sample must give the same bytes every time.
  TSetting s = SampleSetting();
  s.LoggerSetting.Comm.Adresse = 0x12;
  std::string text;
  WriteSettingText(s, text);
  return text;
}

TEST_F(FileDataSource, ReadsTheSettingAndItsCompanions) {
  WriteBytes(Path("kart.LDD"), SampleText());
  // The companions share the base name and differ only in extension: .FLDD comes back as
  // FactorySetting and .DLDD as DealerSetting, both unchanged as raw text.
  WriteBytes(Path("kart.FLDD"), "[300]\r\n1=2,0,0,\r\n");
  WriteBytes(Path("kart.DLDD"), "dealer text");
  TLDataSourceFile file(Path("kart.LDD"));
  TSetting s;
  ASSERT_TRUE(file.ReadCompleteSetting(s));
  TSetting expected;
  // The expected setting is parsed straight from the text, without the file source, so a
  // difference points at the source rather than at the text reader.
  ReadSettingText(SampleText(), expected);
  EXPECT_EQ(s.LoggerSetting, expected.LoggerSetting);
  EXPECT_EQ(s.InterfaceSetting, expected.InterfaceSetting);
  // Asserted rather than expected, because the loop below uses this count to index both channel
  // lists.
  ASSERT_EQ(s.ChannelSetting->Count(), expected.ChannelSetting->Count());
  for (int i = 0; i < s.ChannelSetting->Count(); ++i)
    EXPECT_EQ(s.ChannelSetting->GetObject(i)->Data, expected.ChannelSetting->GetObject(i)->Data) << i;
  EXPECT_EQ(s.FactorySetting, "[300]\r\n1=2,0,0,\r\n");
  EXPECT_EQ(s.DealerSetting, "dealer text");
  EXPECT_FALSE(s.SettingAsText.empty());
}

TEST_F(FileDataSource, SaveAndReadBackKeepsEveryPart) {
  WriteBytes(Path("kart.LDD"), SampleText());
  TLDataSourceFile file(Path("kart.LDD"));
  TSetting s;
  ASSERT_TRUE(file.ReadCompleteSetting(s));
  s.LoggerSetting.Name = "Kart 2";
  s.ChannelSetting->GetObject(0)->Data.Name.Name = "Velocity";
  s.FactorySetting = "factory";
  ASSERT_TRUE(file.WriteCompleteSetting(s, true));
  EXPECT_EQ(ReadBytes(Path("kart.FLDD")), "factory");
  // There was no dealer text to save, so no companion may be created for it.
  EXPECT_FALSE(std::filesystem::exists(Path("kart.DLDD")));

  // Another source on the same file sees exactly what the first one holds.
  TLDataSourceFile again(Path("kart.LDD"));
  TSetting back;
  ASSERT_TRUE(again.ReadCompleteSetting(back));
  EXPECT_EQ(back.LoggerSetting, s.LoggerSetting);
  EXPECT_EQ(back.InterfaceSetting, s.InterfaceSetting);
  EXPECT_EQ(back.TableSetting, s.TableSetting);
  ASSERT_EQ(back.ChannelSetting->Count(), s.ChannelSetting->Count());
  for (int i = 0; i < s.ChannelSetting->Count(); ++i)
    EXPECT_EQ(back.ChannelSetting->GetObject(i)->Data, s.ChannelSetting->GetObject(i)->Data) << i;
  EXPECT_EQ(back.ChannelSetting->GetObject(0)->Data.Name.Name, "Velocity");
  EXPECT_EQ(back.FactorySetting, "factory");

  // A dealer setting that became empty deletes the old companion.
  WriteBytes(Path("kart.DLDD"), "old dealer");
  // Blanks alone count as empty. WriteLoggerSetting is enough to remove the companion; no complete
  // write is needed.
  back.DealerSetting = "  ";
  ASSERT_TRUE(again.WriteLoggerSetting(back));
  EXPECT_FALSE(std::filesystem::exists(Path("kart.DLDD")));
  // A new file is the owner's alone.
  struct stat st {};
  // The .FLDD did not exist before the first save, so its mode shows what the source gives to
  // files it creates: 0600, read and write for the owner only.
  ASSERT_EQ(::stat(Path("kart.FLDD").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileDataSource, CalibrationFileIsKnownByItsExtension) {
  // Upper and lower case make no difference. In the next line "cal.DDDX" fails because the whole
  // extension has to match, and "DDD" fails because it has no dot and so no extension.
  for (const char* name : {"cal.DDD", "cal.ddd", "cal.DdD"}) EXPECT_TRUE(TLDataSourceFile(Path(name)).IsCalibrationFile());
  for (const char* name : {"cal.LDD", "cal.DDDX", "DDD"}) EXPECT_FALSE(TLDataSourceFile(Path(name)).IsCalibrationFile());
  // A calibration file reads like a setting file.
  WriteBytes(Path("cal.ddd"), SampleText());
  TLDataSourceFile file(Path("cal.ddd"));
  TSetting s;
  EXPECT_TRUE(file.ReadCompleteSetting(s));
  EXPECT_EQ(s.LoggerSetting.Name, "Kart 1");
}

TEST_F(FileDataSource, MissingFileIsNoSetting) {
  TLDataSourceFile file(Path("none.LDD"));
  TSetting s;
  EXPECT_FALSE(file.ReadCompleteSetting(s));
}

TEST_F(FileDataSource, WriteProtectedFileIsReportedAndKept) {
  WriteBytes(Path("kart.LDD"), SampleText());
  ::chmod(Path("kart.LDD").c_str(), 0444);
  // A root user can write despite mode 0444, so the write would succeed and the test would prove
  // nothing; it is skipped then.
  if (::access(Path("kart.LDD").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
  TLDataSourceFile file(Path("kart.LDD"));
  TSetting s;
  ASSERT_TRUE(file.ReadCompleteSetting(s));
  s.LoggerSetting.Name = "changed";
  // The message has to be scripted before the write that triggers it.
  ui.ExpectMessage("Error writing file: " + Path("kart.LDD") + "!\rWrite-protected?");
  EXPECT_FALSE(file.WriteCompleteSetting(s, false));
  EXPECT_EQ(ReadBytes(Path("kart.LDD")), SampleText());
  EXPECT_EQ(s.LoggerSetting.Name, "changed");  // the setting in memory keeps the change
}

TEST_F(FileDataSource, DeviceCommandsSucceedWithoutADevice) {
  TLDataSourceFile file(Path("kart.LDD"));
  TSetting s;
  // The non-empty start values make the effects visible: answer must be cleared, while name must
  // be left as it was.
  std::string answer = "x", name = "keep";
  EXPECT_TRUE(file.SendCommandAndReadAnswer(0x11, "LR", "", answer));
  EXPECT_EQ(answer, "");
  EXPECT_TRUE(file.Reset(0x11, -1));
  EXPECT_TRUE(file.SetDTXRate(0x11, 115200));
  EXPECT_TRUE(file.FixLoggerAdress("1A2B", 0x12));
  EXPECT_TRUE(file.ReadLoggerName(0x11, name));
  EXPECT_EQ(name, "keep");
  EXPECT_TRUE(file.ReadChannelValues(s));
  EXPECT_TRUE(file.ReadRestOfIncompleteLogger(s));
  EXPECT_TRUE(file.StartAutoReadChannels(s));      // left to the base
  EXPECT_FALSE(file.ReadLoggerIdentifier(0x11, answer));
  Kanal_Werte_Ptr data;
  int errors = 0;
  EXPECT_EQ(file.ReadBank(s, data, 0, errors), 2);  // a download from a file fails cleanly
  // Starts at 5 so that the 0 expected below can only come from the call.
  int count = 5;
  char buffer[4];
  EXPECT_TRUE(file.ReadDataCount(4, count, buffer));
  EXPECT_EQ(count, 0);
  std::string value;
  ASSERT_TRUE(file.ReadAktualValueString(0x11, value));
  ASSERT_EQ(value.size(), 17u);
  // All 17 bytes are equal, and the byte is a multiple of 16 below 112, so it is one of 0, 16, 32,
  // 48, 64, 80 or 96. The checks accept any of these rather than a fixed one.
  EXPECT_EQ(value, std::string(17, value[0]));
  EXPECT_EQ(static_cast<unsigned char>(value[0]) % 16, 0);
  EXPECT_LT(static_cast<unsigned char>(value[0]), 7 * 16);
}

TEST_F(FileDataSource, DeviceObjectOnAFileIsConnectedViaFile) {
  WriteBytes(Path("kart.LDD"), SampleText());
  TLDataSourceFile file(Path("kart.LDD"));
  TBasicLogger logger(&file, 0x12, true);
  EXPECT_EQ(logger.Connected(), TConnected::Via_File);
  ASSERT_TRUE(file.ReadCompleteSetting(logger.Setting));
  EXPECT_EQ(logger.LoggerName(), "Kart 1");
  // The file name can be pointed at another file.
  file.SetFileName(Path("copy.LDD"));
  // After SetFileName the same source writes to copy.LDD. A separate source then reads that file,
  // so the result cannot come from anything the first one still holds.
  ASSERT_TRUE(file.WriteCompleteSetting(logger.Setting, false));
  TLDataSourceFile copy(Path("copy.LDD"));
  TSetting s;
  ASSERT_TRUE(copy.ReadCompleteSetting(s));
  EXPECT_EQ(s.LoggerSetting, logger.Setting.LoggerSetting);
}

TEST_F(FileDataSource, TablesContentNeededOnlyWhenMissing) {
  TLDataSourceFile file(Path("kart.LDD"));
  TSetting s;
  TLoggerTable t;
  t.Name = "Lin";
  t.Count = 3;
  t.Typ = 0x10;
  s.TableSetting.push_back(t);
  // False here means that the contents are still missing: the table has 3 entries and ContentsRead
  // is not set. Either the name "Empty" or ContentsRead = true is enough to turn the answer to
  // true, and the steps below try each on its own.
  EXPECT_FALSE(file.ReadTablesContentWhenNeeded(s));
  s.TableSetting[0].Name = "Empty";
  EXPECT_TRUE(file.ReadTablesContentWhenNeeded(s));
  s.TableSetting[0].Name = "Lin";
  s.TableSetting[0].ContentsRead = true;
  EXPECT_TRUE(file.ReadTablesContentWhenNeeded(s));
}


TEST(SettingFileCheck, OnlyTextsWithAKnownSectionAreSettings) {
  struct Row {
    std::vector<std::string> lines;
    bool setting;
  };
  const std::vector<Row> rows = {
      {{}, false},
      {{"[100]"}, true},
      {{"junk", "[2]", "1=2"}, true},
      {{"[300]  "}, true},
      {{"[4A0]"}, true},
      {{"[1ff]"}, true},
      {{"[500]"}, false},   // no part starts with 5
      {{"[0]"}, false},
      {{"[]"}, false},
      {{"[1G]"}, false},    // not a hex number
      {{"[100] x"}, false},
      {{"[100"}, false},
      {{"[123456789]"}, false},  // longer than a section number can be
      {{"[Logger]", "Name=x"}, false},
  };
  // One matching line anywhere is enough, so "junk" before "[2]" does no harm. Trailing blanks are
  // allowed after the bracket but other text is not, and hex digits may be in either case.
  for (const auto& r : rows) EXPECT_EQ(HoldsSettingSection(r.lines), r.setting) << ::testing::PrintToString(r.lines);
}

TEST_F(FileDataSource, RandomBytesOrAnEmptyFileAreRefusedWithTheirName) {
  // The fixed seed yields the same 1,048,576 bytes in every run, so a failure can be repeated.
  std::mt19937 random(14);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  WriteBytes(Path("noise.LDD"), noise);
  WriteBytes(Path("empty.LDD"), "");
  for (const char* name : {"noise.LDD", "empty.LDD"}) {
    ui.ExpectMessage(std::string(name) + "!\rIt is not a setting file.");
    TLDataSourceFile file(Path(name));
    TSetting s;
    // A marker set before the read: if it survives, the refusal came before anything was stored in
    // the setting.
    s.LoggerSetting.Name = "untouched";
    EXPECT_FALSE(file.ReadCompleteSetting(s)) << name;
    EXPECT_EQ(s.LoggerSetting.Name, "untouched") << "nothing is read into the setting";
  }
  // Together these two checks demand exactly one message per file: none beyond the script, and
  // none of the scripted ones left over.
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

}  // namespace FileDataSourceTestFile
