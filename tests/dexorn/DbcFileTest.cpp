// Whole conversions from a DBC file to an .LDD file: what is written, that
// it reads back and writes again byte for byte, and that a failed
// conversion leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/StatusWindow.h"
#include "dexorn/DbcToLdd.h"
#include "platform/UiService.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/dexorn/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace DbcFileTestFile {


namespace fs = std::filesystem;

// The .LDD text read with the settings text reader and written again.
std::string ReadBackAndWriteAgain(const std::string& ldd) {
  // A failed read is noted with EXPECT, because ASSERT returns without a value and does not
  // compile in a function that returns a string; the writer then runs on whatever was read.
  T_Channels channels;
  EXPECT_TRUE(ReadChannelSettingText(SplitSettingLines(ldd), channels));
  std::vector<std::string> lines;
  WriteChannelsToStrings(channels, lines);
  std::string text;
  // The writer's lines carry no line ends, so CR LF goes after each one, the last included, to
  // match the bytes of the file.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// GoogleTest builds a new object for each test, so the folder starts fresh and the recorded
// messages and close count belong to one conversion only.
class DbcFile : public testing::Test {
protected:
  std::string File(const std::string& name) const { return dir_.File(name); }

  TempFolder dir_;
  RecordingUi ui_;
};

TEST_F(DbcFile, WritesOneChannelSectionPerSignal) {
  WriteBytes(File("in.dbc"),
           "VERSION \"\"\r\n\r\nBO_ 256 Engine: 8 ECU\r\n"
           " SG_ Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" GW\r\n"
           " SG_ Torque : 24|32@0- (1,-40) [0|0] \"Nm\" GW\r\n\r\n"
           "CM_ SG_ 256 Speed \"front axle\";\r\n");
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui_));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(ui_.open);
  // Worked out from the settings text format: divider 400/400 = 1, 16 bits,
  // factor 0.1 = 3DCCCCCD as a single and 1/10 as the integer form,
  // empty padded texts as 0x7F, format 6.1 as "61", storage 2 (unsigned "W")
  // for 16 bits and -4 (signed "I") for 32 bits, numbered from 1; offset -40
  // with factor 1 is the integer offset 40.
  EXPECT_EQ(ReadBytes(File("out.LDD")),
            "[300]\r\n"
            "1=4,CCF,40,0,1,10,190,0,0,0,\r\n"
            "2=100,1008,0,0,0,0,0,\r\n"
            "3=1,A,0,3DCCCCCD,0,0,3F800000,\r\n"
            "4=Speed,km/h,\x7F,0,\"front axle\",0,\x7F,\r\n"
            "5=0,61,0,0,0,0,\r\n"
            "6=2,W,Zorq,,,1,\r\n"
            "7=0,0,0,0,0,\r\n"
            "[301]\r\n"
            "1=4,CCF,40,0,1,20,190,0,0,0,\r\n"
            "2=100,A018,0,0,0,0,0,\r\n"
            "3=1,1,28,3F800000,C2200000,0,3F800000,1,0,\r\n"
            "4=Torque,Nm,\x7F,0,\"\x7F\",0,\x7F,\r\n"
            "5=0,61,0,0,0,0,\r\n"
            "6=FFFFFFFC,I,Zorq,,,2,\r\n"
            "7=0,0,0,0,0,\r\n");
}

TEST_F(DbcFile, MessageFasterThanTheMainRateIsWrittenWithDividerOne) {
  // A 1 ms cycle is 1000 samples per second: 400/1000 would round to the
  // divider 0, which the reader takes as 1.
  WriteBytes(File("in.dbc"), "BO_ 1 A: 8 E\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                           "BO_ 2 B: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\" X\n"
                           "BA_ \"GenMsgCycleTime\" BO_ 1 1;\nBA_ \"GenMsgCycleTime\" BO_ 2 20;\n");
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui_));
  const std::string ldd = ReadBytes(File("out.LDD"));
  // The section header is part of the searched text, so the divider is tied to its own signal and
  // cannot be matched in the other section.
  EXPECT_NE(ldd.find("[300]\r\n1=4,CCF,40,0,1,10,"), std::string::npos);
  EXPECT_NE(ldd.find("[301]\r\n1=4,CCF,40,0,8,10,"), std::string::npos);  // 400/50
  // A divider 0 in the file would come back as 1 and make the two texts differ, so this also
  // guards the lower limit.
  EXPECT_EQ(ReadBackAndWriteAgain(ldd), ldd);
}

// No messages is not an error: the conversion succeeds and leaves a file of zero bytes.
TEST_F(DbcFile, FileWithoutMessagesGivesAnEmptyLdd) {
  WriteBytes(File("in.dbc"), "VERSION \"\"\r\nBU_: A\r\n");
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui_));
  EXPECT_TRUE(fs::exists(File("out.LDD")));
  EXPECT_EQ(ReadBytes(File("out.LDD")), "");
}

TEST_F(DbcFile, Utf8FileWithMarkIsWrittenInTheSystemCodePage) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\xBFB" and
  // "\xB0C" would each be read as one escape. C2 B0 is the degree sign in UTF-8 and must come out
  // as the single byte B0.
  WriteBytes(File("in.dbc"), "\xEF\xBB\xBF" "BO_ 1 M: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\xC2\xB0" "C\" X\n");
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui_));
  EXPECT_NE(ReadBytes(File("out.LDD")).find("4=T,\xB0" "C,"), std::string::npos);
}

TEST_F(DbcFile, UnreadableFileIsReportedAndLeavesNoLdd) {
  // An earlier result is put in place first, so the test shows that a failed conversion removes it
  // and does not leave it to be taken for the new one.
  WriteBytes(File("out.LDD"), "old");
  EXPECT_FALSE(ConvertDbcFileToLdd(File("missing.dbc"), File("out.LDD"), ui_));
  // Fatal, since the next line indexes the first message.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "Error reading file " + File("missing.dbc") + " :No such file or directory");
  EXPECT_FALSE(fs::exists(File("out.LDD")));
  EXPECT_FALSE(ui_.open);
}

// The first message and its signal are sound, yet nothing is kept: a bad identifier fails the
// whole conversion, unlike a bad signal line, which is left out while the rest is written.
TEST_F(DbcFile, UnreadableMessageIdentifierEndsTheConversionWithoutLdd) {
  WriteBytes(File("in.dbc"), "BO_ 1 A: 8 E\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\nBO_ 2x B: 8 E\n");
  EXPECT_FALSE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui_));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "Error converting message: BO_ 2x B: 8 E  '2x' is not a valid integer value");
  EXPECT_FALSE(fs::exists(File("out.LDD")));
  // The progress window is closed exactly once on the failing path too.
  EXPECT_EQ(ui_.closed, 1);
}

TEST_F(DbcFile, WriteFailureIsReportedAndLeavesNoLdd) {
  WriteBytes(File("in.dbc"), "BO_ 1 A: 8 E\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n");
  // The DBC file is sound and readable, so the only thing that can fail here is the output, whose
  // folder does not exist.
  const std::string ldd = File("no-such-folder/out.LDD");
  EXPECT_FALSE(ConvertDbcFileToLdd(File("in.dbc"), ldd, ui_));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "Error writing file " + ldd + " :No such file or directory");
  EXPECT_FALSE(fs::exists(ldd));
}

TEST_F(DbcFile, FrameUiShowsMessagesThroughTheUiServiceAndClosesTheStatusWindow) {
  platform::ScriptedUi script;
  script.ExpectMessage("Error converting line: SG_ Bad");
  // Must be in place before the conversion starts, and is declared after the script so that it is
  // destroyed before the script it refers to.
  platform::ScopedUi scoped(script);
  WriteBytes(File("in.dbc"), "BO_ 1 A: 8 E\n SG_ Bad : 0|500@1+ (1,0) [0|0] \"\" X\n");
  TFrameDbcConversionUi ui;
  // The signal of 500 bits is reported and left out, but the result is still true.
  EXPECT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui));
  // Nothing pending means the expected message did appear; the next check rules out others.
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Unexpected().empty());
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST_F(DbcFile, EveryPublicFixtureReadsBackAndWritesAgainByteForByte) {
  const fs::path fixtures = DEXORN_DBC_FIXTURES;
  if (!fs::is_directory(fixtures)) GTEST_SKIP() << "DBC fixtures not found at " << fixtures;
  int converted = 0;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".dbc") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string ldd = File(entry.path().stem().string() + ".LDD");
    RecordingUi ui;
    // Fatal, so the first fixture that fails to convert ends the loop; the trace above names it.
    ASSERT_TRUE(ConvertDbcFileToLdd(entry.path().string(), ldd, ui));
    const std::string written = ReadBytes(ldd);
    EXPECT_EQ(ReadBackAndWriteAgain(written), written);
    ++converted;
  }
  // Without this, a folder holding no .dbc file would pass with nothing tested.
  EXPECT_GT(converted, 0);
}


}  // namespace DbcFileTestFile
