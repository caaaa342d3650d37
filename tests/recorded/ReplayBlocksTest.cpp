// Stream blocks for replay: the order of channels in frames and their
// identifiers, the staggering of frames of one rate, the repetition of slow
// channels, the records and blocks of "Play0001.000", the setting beside it,
// and the whole build with the formula editor as a stand-in program.
#include "recorded/ReplayBlocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "recorded/StreamUpload.h"
#include "recorded/ZerteilerThread.h"
#include "recorded/forms/StreamUpload.h"
#include "settings/Channels.h"
#include "settings/Interface.h"
#include "settings/Setting.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/MyMemIniFile.h"
#include "tests/live/StateGuards.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/support/TestSupport.h"

namespace ReplayBlocksTestFile {

namespace fs = std::filesystem;


TLoggerChannel Can(const char* name, std::int32_t id, int startByte, float sampling = 400) {
  TLoggerChannel c;
  c.Name.Name = name;
  c.Status.Typ = 4;
  c.Status.Sampling = sampling;
  c.User.Storage = 2;
  c.User.Extension = name;
  c.Params.P1 = id;
  c.Params.P2 = (startByte * 8) | (16 << 8);
  c.Status.Resolution = 16;
  c.Status.MainSampling = 2000;
  return c;
}

std::vector<std::string> Names(const TReplayChannels& channels) {
  std::vector<std::string> out;
  for (const auto& c : channels) out.push_back(c.Name.Name.str());
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWords(const std::string& path, const std::vector<std::uint16_t>& words) {
  std::ofstream out(path, std::ios::binary);
  for (auto w : words) {
    const char b[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    out.write(b, 2);
  }
}

// The records of the readers' frames into home's folder "out" (made here
// when missing), ending at the end of reader endIndex's file.
bool WriteRecords(const testsupport::TempHome& home, TChannelFileArray& files, int endIndex = 0) {
  TStreamBuildIdentifierPackageArray packages;
  BuildIdentifierPackages(files, packages);
  fs::create_directories(home.Path("out"));
  return WriteReplayRecords(packages, home.Path("out"), files, endIndex);
}

std::uint32_t U24(const std::string& r) {
  return static_cast<std::uint8_t>(r[0]) | static_cast<std::uint8_t>(r[1]) << 8 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(r[2])) << 16;
}
std::uint32_t U32(const std::string& r, int at) {
  std::uint32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
std::uint16_t U16(const std::string& r, int at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(r[at]) | static_cast<std::uint8_t>(r[at + 1]) << 8);
}


TEST(ReplayBlocks, ChannelsOfOneIdentifierFillFramesInByteOrder) {
  struct Case {
    const char* what;
    TReplayChannels channels;
    std::vector<std::int32_t> ids;
    std::vector<std::string> order;
    std::vector<std::int32_t> expectedIds;
  } cases[] = {
      {"four words of 0x100 at bytes 0, 2, 4, 6",
       {Can("C", 0x100, 4), Can("A", 0x100, 0), Can("D", 0x100, 6), Can("B", 0x100, 2)},
       {0},
       {"A", "B", "C", "D"},
       {0x100}},
      {"six channels: a second frame of the same identifier is not sent",
       {Can("A", 0x200, 0), Can("B", 0x200, 2), Can("C", 0x200, 4), Can("D", 0x200, 6), Can("E", 0x200, 0),
        Can("F", 0x200, 2)},
       {0, 0},
       {"A", "B", "E", "F", "Fill7", "Fill8", "C", "D"},
       {0x200, 0}},
      {"bytes 2 and 6: fillers in the free slots",
       {Can("X", 0x300, 6), Can("W", 0x300, 2)},
       {0},
       {"Fill4", "W", "Fill3", "X"},
       {0x300}},
      {"two identifiers: the filler copies the next run's first channel",
       {Can("Q", 0x20, 0), Can("P", 0x10, 0)},
       {7, 7},
       {"P", "Fill2", "Fill3", "Fill4", "Q", "Fill6", "Fill7", "Fill8"},
       {0x10, 0x20}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SortChannelsByIdentifier(c.channels, c.ids);
    EXPECT_EQ(Names(c.channels), c.order);
    EXPECT_EQ(c.ids, c.expectedIds);
  }
  // A filler sends 0: its file "XXX" does not exist; it carries the run's id.
  TReplayChannels two = {Can("Q", 0x20, 0), Can("P", 0x10, 0)};
  std::vector<std::int32_t> ids = {0, 0};
  SortChannelsByIdentifier(two, ids);
  EXPECT_EQ(two[1].User.Extension, "XXX");
  EXPECT_EQ(two[1].Params.P1, 0x10);
  EXPECT_EQ(two[5].Params.P1, 0x20);
}

TEST(ReplayBlocks, ChannelsWithoutIdentifierGetFreeOnes) {
  // Plain channels take the identifier of their record group; none: the
  // next free one after the previous frame's.
  TLoggerChannel a;
  a.Name.Name = "A";
  a.User.Storage = 2;
  a.User.PosInRARecord = 2;  // group 0
  TLoggerChannel b = a;
  b.Name.Name = "B";
  b.User.PosInRARecord = 8;  // group 1: no identifier there
  TReplayChannels channels = {b, a};
  std::vector<std::int32_t> ids = {0x50, 0};
  SortChannelsByIdentifier(channels, ids);
  EXPECT_EQ(Names(channels), (std::vector<std::string>{"Fill2", "A", "Fill3", "Fill4", "B", "Fill6", "Fill7", "Fill8"}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0x50, 0x51}));

  struct Case { std::vector<std::int32_t> ids; std::int32_t value, next; } cases[] = {
      {{}, 5, 6},
      {{6, 7}, 5, 8},
      {{2147483647}, 2147483646, -2147483647 - 1},  // wraps as 32 bits
      {{2147483647, -2147483647 - 1}, 2147483646, -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(NextFreeIdentifier(c.ids, c.value), c.next) << c.value;
}

TEST(ReplayBlocks, WordChannelsAndUnusableOnes) {
  struct Case { const char* what; TLoggerChannel channel; bool word; } cases[] = {
      {"16-bit CAN word at an even byte", Can("A", 1, 2), true},
      {"signed words", [] { auto c = Can("A", 1, 0); c.User.Storage = -2; return c; }(), true},
      {"4-byte storage", [] { auto c = Can("A", 1, 0); c.User.Storage = 4; return c; }(), false},
      {"odd start byte", [] { auto c = Can("A", 1, 0); c.Params.P2 = 8 | (16 << 8); return c; }(), false},
      {"12 bits round up to 2 bytes", [] { auto c = Can("A", 1, 0); c.Params.P2 = 12 << 8; return c; }(), true},
      {"8 bits are one byte", [] { auto c = Can("A", 1, 0); c.Params.P2 = 8 << 8; return c; }(), false},
      {"calculated CAN channel", [] { auto c = Can("A", 1, 0); c.Status.Typ = 0x104; c.Params.P2 = 8 << 8; return c; }(), true},
      {"plain analog word", [] { auto c = Can("A", 1, 0); c.Status.Typ = 1; c.Params.P2 = 0; return c; }(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWordChannel(c.channel), c.word) << c.what;

  TReplayChannels channels = {Can("A", 1, 0), Can("B", 1, 2, 0), Can("C", 1, 4)};
  channels[2].User.Storage = 8;
  RemoveUnusableChannels(channels);  // no rate, no word
  EXPECT_EQ(Names(channels), (std::vector<std::string>{"A"}));

  TReplayChannels sent = {Can("A", 1, 0), Can("B", 1, 2), Can("C", 1, 4), Can("D", 1, 6), Can("E", 2, 0)};
  std::vector<std::int32_t> ids = {0, 9};
  DropUnsentPackages(sent, ids);
  EXPECT_EQ(Names(sent), (std::vector<std::string>{"E"}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{9}));
}

TEST(ReplayBlocks, FramesOfOneRateAreStaggeredAndSlowChannelsRepeat) {
  testsupport::TempHome home;
  WriteWords(home.Path("m.slow"), {11, 12});
  WriteWords(home.Path("m.fast"), {1, 2, 3, 4, 5, 6, 7, 8});
  TReplayChannels channels = {Can("fast", 0x10, 0, 400), Can("slow", 0x10, 2, 100)};
  for (int i = 0; i < 2; ++i) channels.push_back(Can(("x" + std::to_string(i)).c_str(), 0x20 + i, 0, 400));
  std::vector<std::int32_t> ids = {0x10, 0x20, 0x21};
  TChannelFileArray files;
  // Readers in the order given: frame 0 = fast, slow, x0, x1 would mix ids;
  // build them per frame as the build does after sorting.
  TReplayChannels framed = {channels[0], channels[1], Can("f1", 0x10, 4), Can("f2", 0x10, 6),
                            channels[2], Can("g", 0x20, 2), Can("g", 0x20, 4), Can("g", 0x20, 6),
                            channels[3], Can("h", 0x21, 2), Can("h", 0x21, 4), Can("h", 0x21, 6)};
  BuildChannelFileArray(framed, home.Path("m"), ids, files);
  ASSERT_EQ(files.size(), 12u);
  EXPECT_EQ(files[1]->OV, 128);  // 12800 / 100
  EXPECT_EQ(files[0]->OV, 32);
  EXPECT_EQ(files[5]->PosInPackage, 2);
  EXPECT_EQ(files[5]->ID_Index, 1);
  EXPECT_EQ(files[5]->ID, 0x20);
  TStreamBuildIdentifierPackageArray packages;
  BuildIdentifierPackages(files, packages);
  ASSERT_EQ(packages.size(), 3u);
  std::vector<std::int32_t> offsets, ovs;
  for (const auto& p : packages) offsets.push_back(p.Offset), ovs.push_back(p.OV);
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{0, 16, 0}));  // rate 32: 0, 16, then round
  EXPECT_EQ(ovs, (std::vector<std::int32_t>{32, 32, 32}));
  EXPECT_EQ(files[1]->Identifier_OV, 32);

  std::vector<std::uint16_t> fast, slow;
  for (int i = 0; i < 8; ++i) {
    fast.push_back(files[0]->ReadValue());
    slow.push_back(files[1]->ReadValue());
  }
  EXPECT_EQ(fast, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(slow, (std::vector<std::uint16_t>{11, 11, 11, 11, 12, 12, 12, 12}));
  // Past the end of its file a reader sends 0; swapped bytes on request.
  files[0]->SwapBytes = true;
  EXPECT_EQ(files[0]->ReadValue(), 0);
  files[2]->SwapBytes = true;
  EXPECT_EQ(files[2]->ReadValue(), 0);  // no file "m.x0"
}

TEST(ReplayBlocks, RecordsTimeStampsOverflowsAndBlocks) {
  testsupport::TempHome home;
  // One 400 Hz frame (32 ticks): a record every 2500 microseconds. 7000
  // records reach 16777216 microseconds after 6711 records.
  std::vector<std::uint16_t> words(7000);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(i);
  WriteWords(home.Path("m.A"), words);
  TReplayChannels framed = {Can("A", 0x123, 0), Can("B", 0x123, 2), Can("C", 0x123, 4), Can("D", 0x123, 6)};
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), {0x123}, files);
  TStreamBuildIdentifierPackageArray packages;
  BuildIdentifierPackages(files, packages);
  StatusCancelPressed = false;
  EXPECT_FALSE(WriteReplayRecords(packages, home.Path("out"), files, 0));  // no such folder
  fs::create_directories(home.Path("out"));
  BuildChannelFileArray(framed, home.Path("m"), {0x123}, files);
  BuildIdentifierPackages(files, packages);
  ASSERT_TRUE(WriteReplayRecords(packages, home.Path("out"), files, 0));

  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  // header + 7000 data + 1 overflow = 7002 records: four blocks.
  ASSERT_EQ(bytes.size(), 4u * 32768u);
  EXPECT_EQ(ReplayBlocksWritten(), 4);
  EXPECT_EQ(ReplayNextSlot(), 1);
  EXPECT_EQ(bytes.substr(0, 16), std::string("\x01\x00\x00\x02\x00\x00\x00\x60\xE8\x03\x00\x00\x00\x00\x00\x00", 16));
  auto record = [&](int n) { return bytes.substr(static_cast<size_t>(n) * 16, 16); };
  const std::string first = record(1);
  EXPECT_EQ(U24(first), 0u);
  EXPECT_EQ(static_cast<std::uint8_t>(first[3]), 0x18);
  EXPECT_EQ(U32(first, 4), 0x123u);
  EXPECT_EQ(U16(first, 8), 0);
  EXPECT_EQ(U16(first, 10), 0);  // no file for B
  EXPECT_EQ(U24(record(2)), 2500u);
  EXPECT_EQ(U16(record(2), 8), 1);
  // Record 6711 (data index 6710) is at 16775000 us; the next one at
  // 16777500 us is preceded by an overflow record.
  EXPECT_EQ(U24(record(6711)), 16775000u);
  EXPECT_EQ(record(6712), std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x5F\x00\x00\x00\x00\x00\x00\x00\x00", 16));
  EXPECT_EQ(U24(record(6713)), 16777500u - 16777216u);
  EXPECT_EQ(U16(record(6713), 8), 6711);
  EXPECT_EQ(U16(record(7001), 8), 6999);
  EXPECT_EQ(record(7002), std::string(16, '\0'));  // the rest of the last block
}

TEST(ReplayBlocks, ClearFolderDeletesOnlyTheBuildsFiles) {
  testsupport::TempHome home;
  for (const char* f : {"Play0001.LDD", "play0001.000", "Play0001.012", "Play0001.TXT", "notes.txt", "Play0002.000"})
    testsupport::WriteFile(home.Path("d/") + f, "x");
  fs::create_directories(home.Path("d/sub"));
  ClearFolder(home.Path("d"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home.Path("d"))) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Play0001.TXT", "Play0002.000", "notes.txt", "sub"}));
}


// A program folder with "Mivo.ini" and a stand-in formula editor that
// records its arguments and gives the first frame the identifier 0x155.
class ReplayBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[ALL]\r\n");
    testsupport::WriteFile(home.Path("prog/Brisan"),
                           "#!/bin/sh\n"
                           "printf '%s\\n' \"$#\" \"$1\" > \"" + home.Path("args.txt") + "\"\n"
                           "sed -i '/^\\[100\\]/,/^\\[/ s/^3=100,/3=155,/' \"$1\"\n");
    fs::permissions(home.Path("prog/Brisan"), fs::perms::owner_all);
    translator_.emplace();  // before the script: its language file is none of the test's business
    scopedUi_.emplace(ui);
  }
  void TearDown() override {
    scopedUi_.reset();
    translator_.reset();
    platform::SetExecutablePathForTesting("");
  }

  // The stream logger: one CAN bus with two send identifiers.
  std::string Ldd(bool withCan = true, int rate = 2000) {
    TSetting s;
    s.LoggerSetting.Name = "Streamer";
    s.LoggerSetting.SamplingRate = rate;
    s.ChannelSetting.emplace();
    s.InterfaceRead = s.LoggerRead = s.ChannelRead = true;
    if (withCan) std::get<TCanInterface>(AddInterface(s.InterfaceSetting, 1).Additional).SendIds = {0x100, 0};
    std::string text;
    WriteSettingText(s, text);
    const std::string path = home.Path("in/stream.LDD");
    testsupport::WriteFile(path, text);
    return path;
  }
  // The measurement: four words of 0x100 at 400 Hz, one of 0x200 at
  // 1000 Hz, one 4-byte channel.
  std::string Ddd(int words) {
    TSetting s;
    T_Channels& list = s.ChannelSetting.emplace();
    std::vector<TLoggerChannel> channels = {Can("A", 0x100, 0), Can("B", 0x100, 2), Can("C", 0x100, 4),
                                            Can("D", 0x100, 6), Can("E", 0x200, 0, 1000), Can("F", 0x300, 0)};
    channels[5].User.Storage = -4;
    channels[5].Status.Resolution = 32;
    s.LoggerSetting.SamplingRate = 2000;
    s.ChannelRead = true;
    list.SetLength(static_cast<int>(channels.size()));
    for (int i = 0; i < list.Count(); ++i) {
      std::uint32_t* cell = list[i]->Data.Status.LastValue;
      list[i]->Data = channels[static_cast<size_t>(i)];
      list[i]->Data.Status.LastValue = cell;
    }
    std::string text;
    WriteSettingText(s, text);
    const std::string path = home.Path("in/run 1.DDD");
    testsupport::WriteFile(path, text);
    std::vector<std::uint16_t> v(static_cast<size_t>(words));
    for (int i = 0; i < words; ++i) v[static_cast<size_t>(i)] = static_cast<std::uint16_t>(i + 1);
    for (const char* e : {"A", "B", "C", "D"}) WriteWords(home.Path(std::string("in/run 1.") + e), v);
    WriteWords(home.Path("in/run 1.E"), std::vector<std::uint16_t>(static_cast<size_t>(words) * 3, 7));
    return path;
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};

 private:
  stateguard::Kept<std::atomic<bool>> cancelPressed_{StatusCancelPressed, false};
  std::optional<stateguard::ScopedTranslator> translator_;
  std::optional<platform::ScopedUi> scopedUi_;
};


TEST_F(ReplayBuildTest, BlocksAndSettingFromAMeasurement) {
  const std::string ddd = Ddd(100), ldd = Ldd();
  const std::string dest = home.Path("out dir/blocks");
  testsupport::WriteFile(dest + "/keep.txt", "mine");
  ui.ExpectQuestion(platform::Answer::Yes, "due to data type: \rF\r\rContinue anyway?")
      .ExpectMessage("The formula editor will be started")
      .ExpectMessage("higher than the main samplingrate of the stream logger:\r\rE");
  ASSERT_TRUE(BuildReplayBlocks(ddd, ldd, dest));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(ReadAll(dest + "/keep.txt"), "mine");
  // The editor got the setting file as its one argument, blanks and all.
  EXPECT_EQ(ReadAll(home.Path("args.txt")), "1\n" + dest + "/Play0001.LDD\n");

  const std::string blocks = ReadAll(dest + "/Play0001.000");
  ASSERT_FALSE(blocks.empty());
  ASSERT_EQ(blocks.size() % 32768, 0u);
  EXPECT_EQ(blocks.substr(0, 8), std::string("\x01\x00\x00\x02\x00\x00\x00\x60", 8));
  int edited = 0, old = 0, second = 0;
  for (size_t at = 16; at + 16 <= blocks.size(); at += 16) {
    const std::string r = blocks.substr(at, 16);
    if (static_cast<std::uint8_t>(r[3]) != 0x18) continue;
    edited += U32(r, 4) == 0x155;
    old += U32(r, 4) == 0x100;
    second += U32(r, 4) == 0x200;
  }
  EXPECT_EQ(edited, 100);  // the identifier the editor gave, one record per value
  EXPECT_EQ(old, 0);
  EXPECT_GT(second, 0);

  TSetting written;
  ReadSettingText(TMyMemIniFile::SplitFileText(ReadAll(dest + "/Play0001.LDD")), written);
  const TLoggerMemory& m = written.LoggerSetting.Memory;
  EXPECT_EQ(m.AktBank, static_cast<std::int32_t>(blocks.size() / 32768));
  EXPECT_EQ(m.AnzBank, m.AktBank + 1);
  EXPECT_EQ(m.BankSize, 32768);
  EXPECT_EQ(m.Pointer, 16);
  EXPECT_EQ(m.Compression, 7);
  ASSERT_TRUE(written.ChannelSetting);
  ASSERT_EQ(written.ChannelSetting->Count(), 8);  // two frames
  const TLoggerChannel& b = (*written.ChannelSetting)[1]->Data;
  EXPECT_EQ(b.Status.Typ, 4);
  EXPECT_EQ(b.Status.SubTyp, 199);
  EXPECT_EQ(b.Status.Mode, 0xC0);
  EXPECT_EQ(b.Status.Resolution, 16);
  EXPECT_EQ(b.Status.MainSampling, 2000);  // the stream logger's rate: the divider of 400 Hz is 5
  EXPECT_EQ(b.Status.Sampling, 400);
  EXPECT_EQ(b.Params.P1, 0x155);
  EXPECT_EQ(b.Params.P2, 0x1010);  // byte 2, 16 bits, least significant byte first
  EXPECT_EQ(b.Params.P3, 0);
}

TEST_F(ReplayBuildTest, RefusedInputs) {
  const std::string ddd = Ddd(10);
  ui.ExpectMessage("nope.LDD not found!");
  EXPECT_FALSE(BuildReplayBlocks(ddd, home.Path("in/nope.LDD"), home.Path("out")));
  const std::string noCan = Ldd(false);
  ui.ExpectMessage("No CAN interface in logger setting file! Building blocks from that setting is not possible!");
  EXPECT_FALSE(BuildReplayBlocks(ddd, noCan, home.Path("out")));
  // No channel file at all: the end of the data could not be seen.
  for (const char* e : {"A", "B", "C", "D", "E"}) fs::remove(home.Path(std::string("in/run 1.") + e));
  const std::string ldd = Ldd();
  ui.ExpectQuestion(platform::Answer::Yes, "due to data type")
      .ExpectMessage("The formula editor will be started")
      .ExpectMessage("down sampled")
      .ExpectMessage("Can not build stream blocks. Filearray or ID array is empty!");
  EXPECT_FALSE(BuildReplayBlocks(ddd, ldd, home.Path("out")));
  // Answering No to the data-type question ends the build.
  ui.ExpectQuestion(platform::Answer::No, "due to data type");
  EXPECT_FALSE(BuildReplayBlocks(ddd, ldd, home.Path("out")));
  EXPECT_EQ(ui.Pending(), 0u);
}


TEST_F(ReplayBuildTest, TheStreamUploadDialogReportsMissingFilesAndBuilds) {
  stateguard::ScopedProgramSettings settings(home.Path("prog/telvano.Ini"));
  TStreamUpload dialog;
  EXPECT_EQ(dialog.DestDirEdit, Translator->TempPath() + "BuiltStream.DL");
  EXPECT_EQ(dialog.DDDStartFolder, Translator->EventPath());

  ui.ExpectMessage("Calibration file not found!");
  EXPECT_EQ(dialog.BuildClick(), TStreamUpload::TResult::StayOpen);
  EXPECT_EQ(dialog.FocusTo, TStreamUpload::TFocus::DDD);

  dialog.DDDChosen(Ddd(10));
  EXPECT_EQ(dialog.LddStartFolder, home.Path("in/"));
  EXPECT_EQ(GetStreamDDDPath(), home.Path("in/"));
  ui.ExpectMessage("Logger setting  file not found!");
  EXPECT_EQ(dialog.BuildClick(), TStreamUpload::TResult::StayOpen);

  dialog.LddChosen(Ldd());
  EXPECT_EQ(GetStreamLDDPath(), home.Path("in/"));
  dialog.DestDirEdit = home.Path("built");
  ui.ExpectQuestion(platform::Answer::Yes, "due to data type")
      .ExpectMessage("The formula editor will be started")
      .ExpectMessage("down sampled")
      .ExpectMessage("Upload blocks built in " + home.Path("built"));
  EXPECT_EQ(dialog.BuildClick(), TStreamUpload::TResult::Ok);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(fs::exists(home.Path("built/Play0001.000")));
}

TEST_F(ReplayBuildTest, TheStreamUploadWindowAsksThroughTheUiServiceAndBuilds) {
  static int argc = 1;
  static char name[] = "test_recorded";
  static char* argv[] = {name, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  stateguard::ScopedProgramSettings settings(home.Path("prog/telvano.Ini"));
  {
    TfStreamUpload form;
    auto more = [&](int i) { return form.findChild<QPushButton*>(QString("MoreButton%1").arg(i)); };
    ui.ExpectPrompt(platform::PromptKind::OpenFile, Ddd(10), "DDD file");
    more(1)->click();
    EXPECT_EQ(form.DDDEdit->text().toStdString(), Ddd(10));
    ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "LDD file");  // cancelled
    more(2)->click();
    EXPECT_EQ(form.LddEdit->text().toStdString(), "");
    ui.ExpectPrompt(platform::PromptKind::OpenFile, Ldd(), "LDD file");
    more(2)->click();
    EXPECT_EQ(form.LddEdit->text().toStdString(), Ldd());
    // The folder choice starts at the field, made first.
    form.DestDirEdit->setText(QString::fromStdString(home.Path("fresh/built")));
    ui.ExpectPrompt(platform::PromptKind::Folder, home.Path("built"), "Destination");
    more(3)->click();
    EXPECT_TRUE(fs::is_directory(home.Path("fresh/built")));
    EXPECT_EQ(form.DestDirEdit->text().toStdString(), home.Path("built"));
    const auto history = ui.History();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].start, Translator->EventPath() + "|");  // [Recent] "StreamDDDPath" default
    EXPECT_EQ(history[2].start, home.Path("in/") + "|");         // the .DDD's folder
    EXPECT_EQ(history[3].start, home.Path("fresh/built"));

    ui.ExpectQuestion(platform::Answer::Yes, "due to data type")
        .ExpectMessage("The formula editor will be started")
        .ExpectMessage("down sampled")
        .ExpectMessage("Upload blocks built in " + home.Path("built"));
    form.BuildButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.BuildButton->isEnabled());
  }
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(fs::exists(home.Path("built/Play0001.000")));
}

TEST_F(ReplayBuildTest, BuiltBlocksDecompressBackToTheChannelsAtTheRateTheirFramesWereSent) {
  // Two word channels of one identifier at 400 Hz.
  TSetting s;
  T_Channels& list = s.ChannelSetting.emplace();
  const std::vector<TLoggerChannel> channels = {Can("A", 0x123, 0), Can("B", 0x123, 2)};
  s.LoggerSetting.SamplingRate = 2000;
  s.ChannelRead = true;
  list.SetLength(2);
  for (int i = 0; i < 2; ++i) {
    std::uint32_t* cell = list[i]->Data.Status.LastValue;
    list[i]->Data = channels[static_cast<size_t>(i)];
    list[i]->Data.Status.LastValue = cell;
  }
  std::string text;
  WriteSettingText(s, text);
  const std::string ddd = home.Path("in/trip.DDD");
  testsupport::WriteFile(ddd, text);
  const int n = 50;
  std::vector<std::uint16_t> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[static_cast<size_t>(i)] = static_cast<std::uint16_t>(1000 + i);
    b[static_cast<size_t>(i)] = static_cast<std::uint16_t>(60000 - 7 * i);
  }
  WriteWords(home.Path("in/trip.A"), a);
  WriteWords(home.Path("in/trip.B"), b);
  const std::string dest = home.Path("blocks");
  ui.ExpectMessage("The formula editor will be started");
  ASSERT_TRUE(BuildReplayBlocks(ddd, Ldd(), dest));

  TDownloadInfo info;
  const std::string out = home.Path("trip.MES/trip");
  ASSERT_TRUE(DecompressFromSettingFile(dest + "/Play0001.LDD", dest + "/Play0001", out, info));
  EXPECT_EQ(ui.Pending(), 0u);
  TSetting result;
  ReadSettingText(TMyMemIniFile::SplitFileText(ReadAll(out + ".LDD")), result);
  ASSERT_TRUE(result.ChannelSetting);
  // Every original channel comes back under its name at the rate its
  // frames were sent (400 per second), value for value.
  for (const auto& [name, values] : {std::pair{"A", a}, std::pair{"B", b}}) {
    const T_Channel* c = result.ChannelSetting->FindByName(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->Data.Status.Sampling, 400.0f) << name;
    const std::string file = ReadAll(out + "." + c->Data.User.Extension.str());
    ASSERT_EQ(file.size(), static_cast<size_t>(2 * n)) << name;
    for (int k = 0; k < n; ++k) ASSERT_EQ(U16(file, 2 * k), values[static_cast<size_t>(k)]) << name << " value " << k;
  }
}

// A measurement and a stream logger at unequal rates: each channel is sent
// at its own rate (a frame of 400 Hz every 2500 us, one of 100 Hz every
// 10000 us), "Play0001.LDD" describes it at that rate (the text's divider of
// the stream logger's rate), and the stream decompression gives it back at
// that rate, value for value. Before, 400 Hz went out at 160 Hz (2000/s
// measured, 800/s streamed) and was described at 1000 Hz (both 2000/s).
TEST_F(ReplayBuildTest, ChannelsAreReplayedAndDescribedAtTheirOwnRateWhateverTheTwoMainRates) {
  struct Case {
    int measured, streamed;
  } cases[] = {{2000, 800}, {2000, 2000}, {800, 2000}, {800, 800}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.measured) + "/s measured, " + std::to_string(k.streamed) + "/s streamed");
    const std::string tag = std::to_string(k.measured) + "-" + std::to_string(k.streamed);
    TSetting s;
    T_Channels& list = s.ChannelSetting.emplace();
    // A frame each; the fillers behind A copy B (100 Hz), B's copy B.
    std::vector<TLoggerChannel> channels = {Can("A", 0x123, 0, 400), Can("B", 0x124, 0, 100)};
    s.LoggerSetting.SamplingRate = k.measured;
    s.ChannelRead = true;
    list.SetLength(2);
    for (int i = 0; i < 2; ++i) {
      std::uint32_t* cell = list[i]->Data.Status.LastValue;
      list[i]->Data = channels[static_cast<size_t>(i)];
      list[i]->Data.Status.MainSampling = k.measured;
      list[i]->Data.Status.LastValue = cell;
    }
    std::string text;
    WriteSettingText(s, text);
    const std::string ddd = home.Path("in/" + tag + ".DDD");
    testsupport::WriteFile(ddd, text);
    // B's file ends the data. Its frame first falls due 96 ticks of
    // 1/12800 s after the start (7578 us, the second record of that tick:
    // point 1 of its 100 Hz grid), its 10th at 1248 ticks with A's 40th.
    std::vector<std::uint16_t> a(40), b(10);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint16_t>(1000 + i);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint16_t>(50000 + 3 * i);
    WriteWords(home.Path("in/" + tag + ".A"), a);
    WriteWords(home.Path("in/" + tag + ".B"), b);
    const std::string dest = home.Path("blocks " + tag);
    ui.ExpectMessage("The formula editor will be started");
    ASSERT_TRUE(BuildReplayBlocks(ddd, Ldd(true, k.streamed), dest));
    EXPECT_EQ(ui.Pending(), 0u);

    // The frames of each identifier and their spacing in microseconds.
    const std::string blocks = ReadAll(dest + "/Play0001.000");
    std::map<std::uint32_t, std::vector<std::uint32_t>> stamps;
    for (std::size_t at = 16; at + 16 <= blocks.size(); at += 16) {
      const std::string r = blocks.substr(at, 16);
      if (static_cast<std::uint8_t>(r[3]) == 0x18) stamps[U32(r, 4)].push_back(U24(r));
    }
    ASSERT_EQ(stamps[0x123].size(), 40u);
    ASSERT_EQ(stamps[0x124].size(), 10u);
    EXPECT_EQ(stamps[0x123][1] - stamps[0x123][0], 2500u);
    EXPECT_EQ(stamps[0x124][1] - stamps[0x124][0], 10000u);

    TSetting described;
    ReadSettingText(TMyMemIniFile::SplitFileText(ReadAll(dest + "/Play0001.LDD")), described);
    ASSERT_TRUE(described.ChannelSetting);
    EXPECT_EQ(described.LoggerSetting.SamplingRate, k.streamed);
    for (const auto& [name, rate] : {std::pair{"A", 400.0f}, std::pair{"B", 100.0f}}) {
      const T_Channel* c = described.ChannelSetting->FindByName(name);
      ASSERT_TRUE(c) << name;
      EXPECT_EQ(c->Data.Status.Sampling, rate) << name;
      EXPECT_EQ(c->Data.Status.MainSampling, k.streamed) << name;
    }

    TDownloadInfo info;
    const std::string out = home.Path("trip " + tag + ".MES/trip");
    ASSERT_TRUE(DecompressFromSettingFile(dest + "/Play0001.LDD", dest + "/Play0001", out, info));
    TSetting result;
    ReadSettingText(TMyMemIniFile::SplitFileText(ReadAll(out + ".LDD")), result);
    ASSERT_TRUE(result.ChannelSetting);
    // Value for value at their own rates; B's grid point 0 has no data.
    for (const auto& [name, rate, leading, values] :
         {std::tuple{"A", 400.0f, 0u, a}, std::tuple{"B", 100.0f, 1u, b}}) {
      const T_Channel* c = result.ChannelSetting->FindByName(name);
      ASSERT_TRUE(c) << name;
      EXPECT_EQ(c->Data.Status.Sampling, rate) << name;
      const std::string file = ReadAll(out + "." + c->Data.User.Extension.str());
      ASSERT_EQ(file.size(), 2 * (leading + values.size())) << name;
      for (std::size_t i = 0; i < leading; ++i) EXPECT_EQ(U16(file, static_cast<int>(2 * i)), 0) << name;
      for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(U16(file, static_cast<int>(2 * (leading + i))), values[i]) << name << " " << i;
    }
  }
}

// A frame is sent at the rate of its fastest channel, and the stream
// decompression gives each identifier the rate its frames show most often:
// the channels of a frame that carries an 800 Hz channel come back at
// 800 Hz, the slower ones held (a 400 Hz value twice, a 100 Hz value eight
// times); a frame of 400 Hz channels comes back at 400 Hz. The words are the
// channel files of a logger memory made by the simulator's encoder.
TEST_F(ReplayBuildTest, ChannelsComeBackAtTheRateOfTheirFrameSampleAndHold) {
  dec::LayoutSpec layout;
  layout.kind = 9;
  layout.rate = 800;
  layout.bankSize = 0x4000;
  for (int divider : {1, 2, 8, 2}) {
    dec::ChannelDef c;
    c.divider = divider;
    layout.channels.push_back(c);
  }
  loggersim::EncodeOptions o;
  o.Vectors = 24;  // of 8 ticks at 800 Hz
  dec::Recording recorded(layout, o);
  ASSERT_EQ(recorded.memory.Expected.size(), 4u);

  struct Row {
    const char* name;
    int position;  // in the recording
    std::int32_t id;
    int startByte;
    float sampling;
    float rateBack;
    int repeats;   // each recorded value comes back this often
    int leading;   // zero values before the first frame
  } rows[] = {
      {"Fast", 0, 0x123, 0, 800, 800, 1, 0},
      {"Half", 1, 0x123, 2, 400, 800, 2, 0},
      {"Slow", 2, 0x123, 4, 100, 800, 8, 0},
      // Sent 16 ticks (1250 us) after the start, between two points of its
      // 400 Hz grid: the first frame lands on the second point, the first
      // point has no data.
      {"Other", 3, 0x124, 0, 400, 400, 1, 1},
  };
  TSetting s;
  T_Channels& list = s.ChannelSetting.emplace();
  s.ChannelRead = true;
  list.SetLength(static_cast<int>(std::size(rows)));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    T_Channel& ch = *list[static_cast<int>(i)];
    std::uint32_t* cell = ch.Data.Status.LastValue;
    ch.Data = Can(rows[i].name, rows[i].id, rows[i].startByte, rows[i].sampling);
    ch.Data.Status.MainSampling = 800;  // the recording's rate: the text keeps each rate as its divider
    ch.Data.Status.LastValue = cell;
    const auto& bytes = recorded.memory.Expected.at(rows[i].position);
    testsupport::WriteFile(home.Path("in/trip." + std::string(rows[i].name)), std::string(bytes.begin(), bytes.end()));
  }
  std::string text;
  WriteSettingText(s, text);
  const std::string ddd = home.Path("in/trip.DDD");
  testsupport::WriteFile(ddd, text);
  const std::string dest = home.Path("blocks");
  ui.ExpectMessage("The formula editor will be started");
  // A stream logger running at 800 Hz, so that every rate of the
  // recording has a whole divider in its setting.
  ASSERT_TRUE(BuildReplayBlocks(ddd, Ldd(true, 800), dest));

  TDownloadInfo info;
  const std::string out = home.Path("trip.MES/trip");
  ASSERT_TRUE(DecompressFromSettingFile(dest + "/Play0001.LDD", dest + "/Play0001", out, info));
  EXPECT_EQ(ui.Pending(), 0u);
  TSetting result;
  ReadSettingText(TMyMemIniFile::SplitFileText(ReadAll(out + ".LDD")), result);
  ASSERT_TRUE(result.ChannelSetting);
  for (const Row& row : rows) {
    const T_Channel* c = result.ChannelSetting->FindByName(row.name);
    ASSERT_TRUE(c) << row.name;
    EXPECT_EQ(c->Data.Status.Sampling, row.rateBack) << row.name;
    const std::vector<std::uint8_t>& original = recorded.memory.Expected.at(row.position);
    std::string expected(2 * static_cast<std::size_t>(row.leading), '\0');
    for (std::size_t k = 0; k + 1 < original.size(); k += 2)
      for (int r = 0; r < row.repeats; ++r) expected.append({static_cast<char>(original[k]), static_cast<char>(original[k + 1])});
    const std::string file = ReadAll(out + "." + c->Data.User.Extension.str());
    EXPECT_EQ(file.size(), expected.size()) << row.name;
    EXPECT_TRUE(file == expected) << row.name;
  }
}

struct BlockCountCase {
  const char* name;
  int words;      // records of the frame: one per word of its file
  int blocks;     // blocks of the file
};

TEST(ReplayBlocks, RecordsAcrossTheWritersBatchesOfEightBlocks) {
  // One 400 Hz frame: a record every 2500 microseconds, an overflow record
  // before the first one past each 16777216 microseconds (before data
  // records 6711, 13422, 20133, 26844); the header first. 2048 records a
  // block.
  const BlockCountCase cases[] = {
      {"OneSlotShortOfEightBlocks", 16380, 8},  // 1 + 16380 + 2 = 16383
      {"EightFullBlocks", 16381, 8},            // 16384
      {"OneRecordIntoTheNinthBlock", 16382, 9},  // 16385
      {"SixteenFullBlocks", 32763, 16},          // 1 + 32763 + 4 = 32768
  };
  for (const BlockCountCase& c : cases) {
    testsupport::TempHome home;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(c.words));
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(i * 7);
    WriteWords(home.Path("m.A"), words);
    TReplayChannels framed = {Can("A", 0x123, 0), Can("B", 0x123, 2), Can("C", 0x123, 4), Can("D", 0x123, 6)};
    TChannelFileArray files;
    BuildChannelFileArray(framed, home.Path("m"), {0x123}, files);
    StatusCancelPressed = false;
    ASSERT_TRUE(WriteRecords(home, files)) << c.name;
    std::string expected("\x01\x00\x00\x02\x00\x00\x00\x60\xE8\x03\x00\x00\x00\x00\x00\x00", 16);
    std::int64_t wraps = 0;
    for (int n = 0; n < c.words; ++n) {
      const std::int64_t t = static_cast<std::int64_t>(n) * 2500;
      for (; wraps < t / 16777216; ++wraps)
        expected += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x5F\x00\x00\x00\x00\x00\x00\x00\x00", 16);
      const std::uint32_t low = static_cast<std::uint32_t>(t % 16777216);
      const std::uint16_t w = words[static_cast<std::size_t>(n)];
      const char record[16] = {static_cast<char>(low), static_cast<char>(low >> 8), static_cast<char>(low >> 16), 0x18,
                               0x23, 0x01, 0, 0, static_cast<char>(w), static_cast<char>(w >> 8)};
      expected.append(record, 16);
    }
    expected.resize(static_cast<std::size_t>(c.blocks) * 32768, '\0');
    const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
    EXPECT_EQ(bytes.size(), expected.size()) << c.name;
    EXPECT_TRUE(bytes == expected) << c.name << " first difference at byte "
                                   << std::distance(bytes.begin(), std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end()).first);
    EXPECT_EQ(ReplayBlocksWritten(), c.blocks) << c.name;
    // A last, partly filled block is written whole: the next slot is a
    // new block's first.
    EXPECT_EQ(ReplayNextSlot(), 1) << c.name;
  }
}

TEST(ReplayBlocks, ChannelFilesStayInTheMeasurementFolder) {
  testsupport::TempHome home;
  testsupport::WriteFile(home.Path("secret"), "xx");
  testsupport::WriteFile(home.Path("m/run.A"), "xx");
  TReplayChannels channels = {Can("A", 1, 0), Can("B", 1, 2)};
  channels[1].User.Extension = "/../../secret";
  TChannelFileArray files;
  BuildChannelFileArray(channels, home.Path("m/run"), {1}, files);
  EXPECT_TRUE(files[0]->HasFile());
  EXPECT_FALSE(files[1]->HasFile());
}

TEST(ReplayBlocks, ACancelledBuildRecordsTheBlocksItWrote) {
  testsupport::TempHome home;
  WriteWords(home.Path("m.A"), std::vector<std::uint16_t>(100, 1));
  TReplayChannels framed = {Can("A", 0x1, 0), Can("B", 0x1, 2), Can("C", 0x1, 4), Can("D", 0x1, 6)};
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), {1}, files);
  StatusCancelPressed = true;
  EXPECT_TRUE(WriteRecords(home, files));
  StatusCancelPressed = false;
  EXPECT_EQ(ReplayBlocksWritten(), 0);
  EXPECT_FALSE(fs::exists(home.Path("out/Play0001.000")));
  TSetting setting;
  setting.LoggerSetting.Memory.AktBank = 9;
  TChannelFileArray none;
  ASSERT_TRUE(WriteReplaySetting(setting, none, home.Path("out"), false));
  ASSERT_TRUE(WriteReplayBlockCount(setting));
  EXPECT_EQ(setting.LoggerSetting.Memory.AktBank, 0);
  EXPECT_EQ(setting.LoggerSetting.Memory.AnzBank, 1);
  EXPECT_EQ(setting.LoggerSetting.Memory.Pointer, 0);
}


// Channel files of one frame that end at different points: a file longer
// than a read piece with a lone byte at its end, a short one, one sent with
// its bytes exchanged, a slow one; the end of the reader the loop watches
// ends the records.
struct ReaderEdgeCase {
  const char* name;
  int endIndex;  // the reader whose file's end ends the records
  int records;   // data records: until that file is read whole
  int blocks;
  int dRepeats;  // records per value of D: 4 at 100 Hz, 1 at 400 Hz
};

TEST(ReplayBlocks, ChannelFilesOfDifferentLengthsAcrossReadPieces) {
  // A: 8300 words and one byte more (longer than 16 KiB); B: 10 words; C:
  // 4200 words, sent byte-swapped; D: 2000 words, at 100 Hz in a 400 Hz
  // frame, or at 400 Hz so that every reader takes a value with every
  // record. Frame of 32 ticks: a record every 2500 us, an overflow record
  // before the first one past 16777216 us (data record 6711).
  std::vector<std::uint16_t> a(8300), b(10), c(4200), d(2000);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint16_t>(i * 3 + 1);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint16_t>(1000 + i);
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint16_t>(0x1200 + i);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint16_t>(50000 + i);
  const ReaderEdgeCase cases[] = {
      // A's last read takes the lone byte (value 0) at record 8300.
      {"TheLongFileWithALoneByteEnds", 0, 8301, 5, 4},  // 1 + 8301 + 1 overflow = 8303 records
      {"TheShortFileEnds", 1, 10, 1, 4},
      {"EveryRecordTheLongFileWithALoneByteEnds", 0, 8301, 5, 1},
      {"EveryRecordTheShortFileEnds", 1, 10, 1, 1},
  };
  for (const ReaderEdgeCase& e : cases) {
    testsupport::TempHome home;
    WriteWords(home.Path("m.A"), a);
    { std::ofstream(home.Path("m.A"), std::ios::binary | std::ios::app).put('\x7F'); }
    WriteWords(home.Path("m.B"), b);
    WriteWords(home.Path("m.C"), c);
    WriteWords(home.Path("m.D"), d);
    TReplayChannels framed = {Can("A", 0x55, 0), Can("B", 0x55, 2), Can("C", 0x55, 4), Can("D", 0x55, 6, e.dRepeats == 4 ? 100 : 400)};
    TChannelFileArray files;
    BuildChannelFileArray(framed, home.Path("m"), {0x55}, files);
    files[2]->SwapBytes = true;
    StatusCancelPressed = false;
    ASSERT_TRUE(WriteRecords(home, files, e.endIndex)) << e.name;

    std::string expected("\x01\x00\x00\x02\x00\x00\x00\x60\xE8\x03\x00\x00\x00\x00\x00\x00", 16);
    auto word = [](const std::vector<std::uint16_t>& w, int k) -> std::uint16_t { return k < static_cast<int>(w.size()) ? w[static_cast<size_t>(k)] : 0; };
    std::int64_t wraps = 0;
    for (int n = 0; n < e.records; ++n) {
      const std::int64_t at = static_cast<std::int64_t>(n) * 2500;
      for (; wraps < at / 16777216; ++wraps)
        expected += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x5F\x00\x00\x00\x00\x00\x00\x00\x00", 16);
      const std::uint32_t t = static_cast<std::uint32_t>(at % 16777216);
      const std::uint16_t cv = word(c, n);
      const std::uint16_t v[4] = {word(a, n), word(b, n), static_cast<std::uint16_t>((cv << 8) | (cv >> 8)), word(d, n / e.dRepeats)};
      char record[16] = {static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16), 0x18, 0x55, 0, 0, 0};
      for (int j = 0; j < 4; ++j) {
        record[8 + 2 * j] = static_cast<char>(v[j] & 0xFF);
        record[9 + 2 * j] = static_cast<char>(v[j] >> 8);
      }
      expected.append(record, 16);
    }
    expected.resize(static_cast<std::size_t>(e.blocks) * 32768, '\0');
    const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
    EXPECT_EQ(bytes.size(), expected.size()) << e.name;
    EXPECT_TRUE(bytes == expected) << e.name << " first difference at byte "
                                   << std::distance(bytes.begin(), std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end()).first);
    EXPECT_EQ(ReplayBlocksWritten(), e.blocks) << e.name;
    EXPECT_EQ(ReplayNextSlot(), 1) << e.name;
    // The readers stand where the records left them: the watched file read
    // whole; the slow reader's period counted on.
    EXPECT_EQ(files[static_cast<size_t>(e.endIndex)]->Position(), files[static_cast<size_t>(e.endIndex)]->Size()) << e.name;
  }
}

// A status window whose Cancel is pressed at the third progress update.
struct CancellingView : TStatusWindowView {
  void Show(const TStatusWindowState&) override {}
  void Hide() override {}
  void BringToTop() override {}
  void ProcessPendingMessages() override {
    // Each progress update lets the window handle its messages twice.
    if (++calls >= 5) StatusCancelPressed = true;
  }
  int calls = 0;
};
struct CancellingWidgets : TFrameWidgets {
  CancellingWidgets() : previous(FrameWidgets()) { InstallFrameWidgets(this); }
  ~CancellingWidgets() override { InstallFrameWidgets(previous); }
  TFrameWidgets* const previous;
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return std::make_unique<CancellingView>(); }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  bool AskPassword(const std::string&, const std::string&, std::string&) override { return false; }
};

// WriteRecords with the progress window open, whose Cancel is pressed at
// its third update.
bool WriteRecordsCancelled(const testsupport::TempHome& home, TChannelFileArray& files) {
  CancellingWidgets widgets;
  OpenProgressWindow("Building CAN stream blocks...");
  SetProgressMax(files[0]->Size());
  const bool written = WriteRecords(home, files);
  CloseStatusWindow();
  return written;
}

TEST(ReplayBlocks, CancelDuringTheRecordsKeepsTheWholeBlocksWritten) {
  testsupport::TempHome home;
  // One 400 Hz frame, a record per tick of 32; the progress is updated
  // every 1024 ticks, and Cancel at the third update ends the loop after
  // 3072 records: with the header 3073, one whole block of 2048 and 1025
  // records of the next, which are dropped.
  std::vector<std::uint16_t> words(10000);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(i + 7);
  WriteWords(home.Path("m.A"), words);
  TReplayChannels framed = {Can("A", 0x31, 0), Can("B", 0x31, 2), Can("C", 0x31, 4), Can("D", 0x31, 6)};
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), {0x31}, files);
  EXPECT_TRUE(WriteRecordsCancelled(home, files));
  EXPECT_EQ(ReplayBlocksWritten(), 1);
  EXPECT_EQ(ReplayNextSlot(), 1026);
  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  ASSERT_EQ(bytes.size(), 32768u);
  for (int n : {0, 1, 2046}) {
    const std::string r = bytes.substr(static_cast<size_t>(n + 1) * 16, 16);
    EXPECT_EQ(U24(r), static_cast<std::uint32_t>(n) * 2500) << n;
    EXPECT_EQ(U32(r, 4), 0x31u) << n;
    EXPECT_EQ(U16(r, 8), words[static_cast<size_t>(n)]) << n;
  }
  EXPECT_EQ(files[0]->Position(), 3072 * 2);
}

// Frames that all send with every tick (800 Hz, no delay) are made in runs
// of ticks. A run ends inside a read piece where the block batch fills up
// and before a time stamp overflow; a channel file ends inside a run.
struct EveryTickChannel {
  int words;      // values in the file; -1: no file
  bool loneByte;  // one byte more at the end
  bool swapped;
};

std::uint16_t EveryTickValue(const EveryTickChannel& c, int channel, int n) {
  if (c.words < 0 || n >= c.words) return 0;  // past the end, or the lone byte: 0
  const std::uint16_t v = static_cast<std::uint16_t>(channel * 977 + n * 31 + 5);
  return c.swapped ? static_cast<std::uint16_t>((v << 8) | (v >> 8)) : v;
}

TEST(ReplayBlocks, FramesSendingWithEveryTickInRuns) {
  // Frame 0: four full files (the end of the first ends the records);
  // frame 1: a file longer than two read pieces with a lone byte, one of
  // 100 values (ends inside the second run of 64 ticks), one sent
  // byte-swapped, one without a file; frames 2, 4 and 5: no files; frame
  // 3: four files sent byte-swapped.
  const int kTicks = 20000;
  const EveryTickChannel channels[24] = {
      {kTicks, false, false}, {kTicks, false, false}, {kTicks, false, false}, {kTicks, false, false},
      {17000, true, false},   {100, false, false},    {kTicks, false, true},  {-1, false, false},
      {-1, false, false},     {-1, false, false},     {-1, false, false},     {-1, false, false},
      {kTicks, false, true},  {kTicks, false, true},  {kTicks, false, true},  {kTicks, false, true},
      {-1, false, false},     {-1, false, false},     {-1, false, false},     {-1, false, false},
      {-1, false, false},     {-1, false, false},     {-1, false, false},     {-1, false, false},
  };
  const std::uint32_t ids[6] = {0x201, 0x202, 0x203, 0x204, 0x205, 0x206};
  testsupport::TempHome home;
  TReplayChannels framed;
  static const char* const kNames[24] = {"C0",  "C1",  "C2",  "C3",  "C4",  "C5",  "C6",  "C7",
                                         "C8",  "C9",  "C10", "C11", "C12", "C13", "C14", "C15",
                                         "C16", "C17", "C18", "C19", "C20", "C21", "C22", "C23"};
  for (int i = 0; i < 24; ++i) {
    framed.push_back(Can(kNames[i], static_cast<std::int32_t>(ids[i / 4]), 2 * (i % 4), 800));
    const EveryTickChannel& c = channels[i];
    if (c.words < 0) continue;
    std::vector<std::uint16_t> w(static_cast<std::size_t>(c.words));
    for (int n = 0; n < c.words; ++n) w[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(i * 977 + n * 31 + 5);
    WriteWords(home.Path(std::string("m.") + kNames[i]), w);
    if (c.loneByte) std::ofstream(home.Path(std::string("m.") + kNames[i]), std::ios::binary | std::ios::app).put('\x7F');
  }
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), {0x201, 0x202, 0x203, 0x204, 0x205, 0x206}, files);
  for (int i = 0; i < 24; ++i) files[static_cast<size_t>(i)]->SwapBytes = channels[i].swapped;
  StatusCancelPressed = false;
  ASSERT_TRUE(WriteRecords(home, files));

  // A tick is 16 of 12800 s (1250 us); the k-th record of a tick is k
  // ticks of 1/12800 s (78.125 us) later, rounded with halves to even:
  // 0, 78, 156, 234, 312 (312.5), 391 (390.625) us.
  const std::uint32_t later[6] = {0, 78, 156, 234, 312, 391};
  std::string expected("\x01\x00\x00\x02\x00\x00\x00\x60\xE8\x03\x00\x00\x00\x00\x00\x00", 16);
  std::int64_t wraps = 0;
  for (int n = 0; n < kTicks; ++n) {
    for (int k = 0; k < 6; ++k) {
      const std::int64_t t = static_cast<std::int64_t>(n) * 1250 + later[k];
      for (; wraps < t / 16777216; ++wraps)
        expected += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x5F\x00\x00\x00\x00\x00\x00\x00\x00", 16);
      const std::uint32_t low = static_cast<std::uint32_t>(t % 16777216);
      char record[16] = {static_cast<char>(low), static_cast<char>(low >> 8), static_cast<char>(low >> 16), 0x18,
                         static_cast<char>(ids[k] & 0xFF), static_cast<char>(ids[k] >> 8), 0, 0};
      for (int j = 0; j < 4; ++j) {
        const std::uint16_t v = EveryTickValue(channels[4 * k + j], 4 * k + j, n);
        record[8 + 2 * j] = static_cast<char>(v & 0xFF);
        record[9 + 2 * j] = static_cast<char>(v >> 8);
      }
      expected.append(record, 16);
    }
  }
  // 1 + 120000 + 1 overflow = 120002 records: 59 blocks of 2048.
  ASSERT_EQ(wraps, 1);
  expected.resize(59u * 32768, '\0');
  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected) << "first difference at byte "
                                 << std::distance(bytes.begin(), std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end()).first);
  EXPECT_EQ(ReplayBlocksWritten(), 59);
  EXPECT_EQ(ReplayNextSlot(), 1);
  EXPECT_EQ(files[0]->Position(), 2 * kTicks);
  EXPECT_EQ(files[4]->Position(), 2 * 17000 + 1);
  EXPECT_EQ(files[5]->Position(), 200);
}

TEST(ReplayBlocks, CancelDuringRunsOfEveryTickKeepsTheWholeBlocksWritten) {
  testsupport::TempHome home;
  // Two 800 Hz frames of four files, two records per tick; Cancel at the
  // third progress update (3072 ticks) leaves 1 + 6144 records: three
  // whole blocks, and one record of the fourth, which is dropped.
  std::vector<std::uint16_t> words(10000);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(i + 7);
  TReplayChannels framed;
  static const char* const kNames[8] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (int i = 0; i < 8; ++i) {
    framed.push_back(Can(kNames[i], 0x31 + i / 4, 2 * (i % 4), 800));
    WriteWords(home.Path(std::string("m.") + kNames[i]), words);
  }
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), {0x31, 0x32}, files);
  EXPECT_TRUE(WriteRecordsCancelled(home, files));
  EXPECT_EQ(ReplayBlocksWritten(), 3);
  EXPECT_EQ(ReplayNextSlot(), 2);
  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  ASSERT_EQ(bytes.size(), 3u * 32768);
  // Record 1 + 2n + k: tick n, frame k; the last whole one is tick 3071's first.
  for (int n : {0, 1, 2047, 3071}) {
    const std::string r = bytes.substr(static_cast<size_t>(1 + 2 * n) * 16, 16);
    EXPECT_EQ(U24(r), static_cast<std::uint32_t>(n) * 1250) << n;
    EXPECT_EQ(U32(r, 4), 0x31u) << n;
    EXPECT_EQ(U16(r, 8), words[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(U16(r, 14), words[static_cast<size_t>(n)]) << n;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(files[static_cast<size_t>(i)]->Position(), 3072 * 2) << i;
}

// Sixteen 800 Hz frames, each with a file for its first channel only:
// sixteen records per tick, made in runs; the blocks go out eight at a time.
struct SixteenFrames {
  explicit SixteenFrames(const testsupport::TempHome& home, int words) {
    static const char* const kNames[4] = {"A", "B", "C", "D"};
    for (int k = 0; k < 16; ++k) {
      for (int j = 0; j < 4; ++j) {
        const std::string name = std::string(kNames[j]) + std::to_string(k);
        channels.push_back(Can(name.c_str(), 0x400 + k, 2 * j, 800));
      }
      std::vector<std::uint16_t> w(static_cast<std::size_t>(words));
      for (int n = 0; n < words; ++n) w[static_cast<std::size_t>(n)] = Value(k, n);
      WriteWords(home.Path("m.A" + std::to_string(k)), w);
    }
    for (int k = 0; k < 16; ++k) ids.push_back(0x400 + k);
  }
  static std::uint16_t Value(int frame, int n) { return static_cast<std::uint16_t>(frame * 4099 + n * 3 + 1); }
  // Record 1 + 16n + k: tick n (1250 us apart), frame k.
  static void Check(const std::string& bytes, int n, int k) {
    const std::string r = bytes.substr(static_cast<std::size_t>(1 + 16 * n + k) * 16, 16);
    EXPECT_EQ(U32(r, 4), static_cast<std::uint32_t>(0x400 + k)) << n << " " << k;
    EXPECT_EQ(U16(r, 8), Value(k, n)) << n << " " << k;
    EXPECT_EQ(U16(r, 10), 0) << n << " " << k;  // no file for B
  }
  TReplayChannels channels;
  std::vector<std::int32_t> ids;
};

TEST(ReplayBlocks, CancelWhileABatchIsBeingWrittenKeepsTheWholeBlocks) {
  testsupport::TempHome home;
  // Cancel at the third progress update (3072 ticks): 1 + 16 x 3072 =
  // 49153 records, 24 whole blocks (three batches of eight, the last one
  // handed over just before the cancel) and one record of the 25th.
  SixteenFrames frames(home, 10000);
  TChannelFileArray files;
  BuildChannelFileArray(frames.channels, home.Path("m"), frames.ids, files);
  EXPECT_TRUE(WriteRecordsCancelled(home, files));
  EXPECT_EQ(ReplayBlocksWritten(), 24);
  EXPECT_EQ(ReplayNextSlot(), 2);
  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  ASSERT_EQ(bytes.size(), 24u * 32768);
  for (int n : {0, 1, 1023, 2047, 3070})
    for (int k : {0, 7, 15}) SixteenFrames::Check(bytes, n, k);
  // Record 49151, the last of the 24th block: tick 3071, frame 14.
  SixteenFrames::Check(bytes, 3071, 14);
  EXPECT_EQ(U24(bytes.substr(49151u * 16, 16)), 3071u * 1250 + 1094);  // 14 x 78.125 = 1093.75
}

TEST(ReplayBlocks, AFailedWriteEndsTheBuildWithTheWholeBlocksCounted) {
  // The file may grow to 20 blocks and 100 bytes: the third batch of eight
  // is written in part, and the build ends with false. Records of every
  // tick in runs (800 Hz) and records one at a time (400 Hz frames).
  struct Case {
    const char* name;
    float sampling;
  };
  for (const Case c : {Case{"RunsOfEveryTick", 800}, Case{"OneRecordAtATime", 400}}) {
    testsupport::TempHome home;
    SixteenFrames frames(home, 4000);  // 64000 records or more: 32 blocks
    for (auto& ch : frames.channels) ch.Status.Sampling = c.sampling;
    TChannelFileArray files;
    BuildChannelFileArray(frames.channels, home.Path("m"), frames.ids, files);
    StatusCancelPressed = false;
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    bool written = true;
    {
      // The limit and the signal are the process's: both are put back
      // however the build ends.
      struct SizeLimit {
        explicit SizeLimit(const struct rlimit& limit) : was(limit), handler(std::signal(SIGXFSZ, SIG_IGN)) {}
        ~SizeLimit() {
          setrlimit(RLIMIT_FSIZE, &was);
          std::signal(SIGXFSZ, handler);
        }
        const struct rlimit was;
        void (*const handler)(int);
      } sizeLimit(before);  // past the limit a write fails instead of ending the process
      struct rlimit limit = before;
      limit.rlim_cur = 20 * 32768 + 100;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      written = WriteRecords(home, files);
    }
    EXPECT_FALSE(written) << c.name;
    EXPECT_EQ(ReplayBlocksWritten(), 20) << c.name;
    EXPECT_EQ(fs::file_size(home.Path("out/Play0001.000")), 20u * 32768 + 100) << c.name;
    // The failure was this build's: the next one writes every block
    // (1 + 64000 records: 32 blocks).
    TChannelFileArray again;
    BuildChannelFileArray(frames.channels, home.Path("m"), frames.ids, again);
    EXPECT_TRUE(WriteRecords(home, again)) << c.name;
    EXPECT_EQ(ReplayBlocksWritten(), 32) << c.name;
    EXPECT_EQ(fs::file_size(home.Path("out/Play0001.000")), 32u * 32768) << c.name;
  }
}

TEST(ReplayBlocks, BuildsOneAfterAnotherGiveTheSameBlocks) {
  // The buffers of a build are kept for the next one: a build of other
  // data between two builds of the same data leaves the second one's
  // blocks as the first one's.
  testsupport::TempHome home;
  SixteenFrames frames(home, 3000);
  auto build = [&](const std::string& base, const std::vector<std::int32_t>& ids, const TReplayChannels& channels) {
    TChannelFileArray files;
    BuildChannelFileArray(channels, home.Path(base), ids, files);
    StatusCancelPressed = false;
    EXPECT_TRUE(WriteRecords(home, files));
    return ReadAll(home.Path("out/Play0001.000"));
  };
  const std::string first = build("m", frames.ids, frames.channels);
  // 1 + 48000 records: 24 blocks, the last one partly filled.
  ASSERT_EQ(first.size(), 24u * 32768);
  SixteenFrames::Check(first, 2999, 15);
  EXPECT_EQ(first.substr((1 + 48000) * 16), std::string(23 * 32768 + 32768 - (1 + 48000) * 16, '\0'));
  WriteWords(home.Path("other.X"), std::vector<std::uint16_t>(50000, 0xABCD));
  const std::string other = build("other", {0x77}, {Can("X", 0x77, 0, 800), Can("Y", 0x77, 2, 800), Can("Z", 0x77, 4, 800), Can("W", 0x77, 6, 800)});
  EXPECT_EQ(other.size(), 25u * 32768);  // 1 + 50000 records
  const std::string again = build("m", frames.ids, frames.channels);
  EXPECT_TRUE(again == first);
}

TEST(ReplayBlocks, OnlyRegularFilesAreChannelFiles) {
  // A folder or a named pipe with a channel file's name is no file: the
  // reader sends 0, and the pipe does not hold the build up.
  testsupport::TempHome home;
  WriteWords(home.Path("m.A"), {1, 2, 3});
  fs::create_directories(home.Path("m.B"));
  ASSERT_EQ(mkfifo(home.Path("m.C").c_str(), 0600), 0);
  TReplayChannels channels = {Can("A", 1, 0), Can("B", 1, 2), Can("C", 1, 4), Can("D", 1, 6)};
  TChannelFileArray files;
  BuildChannelFileArray(channels, home.Path("m"), {1}, files);
  EXPECT_TRUE(files[0]->HasFile());
  EXPECT_EQ(files[0]->Size(), 6);
  EXPECT_FALSE(files[1]->HasFile());
  EXPECT_FALSE(files[2]->HasFile());
  EXPECT_FALSE(files[3]->HasFile());
  EXPECT_EQ(files[1]->ReadValue(), 0);
  EXPECT_EQ(files[2]->ReadValue(), 0);
}

TEST(ReplayBlocks, APieceLargerThanTheKeptBuffersIsReadIntoTheReadersOwn) {
  testsupport::TempHome home;
  std::vector<std::uint16_t> words(30000);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(i * 11 + 3);
  WriteWords(home.Path("m.A"), words);
  { std::ofstream(home.Path("m.A"), std::ios::binary | std::ios::app).put('\x12'); }
  TReplayChannels channels = {Can("A", 1, 0)};
  TChannelFileArray files;
  BuildChannelFileArray(channels, home.Path("m"), {1}, files);
  TStreamBuildChannelFileClass& r = *files[0];
  r.Refill(40000);  // the first 40000 bytes
  ASSERT_EQ(r.bufferEnd_, 40000u);
  r.bufferAt_ = 39999;  // one byte left over before the next piece
  r.Refill(30000);  // that byte and the rest of the file: 20001 bytes
  ASSERT_EQ(r.bufferEnd_, 1u + 20001u);
  EXPECT_EQ(r.Position(), 39999);
  EXPECT_EQ(r.buffer_[0], static_cast<std::uint8_t>(words[19999] >> 8));
  EXPECT_EQ(r.buffer_[1], static_cast<std::uint8_t>(words[20000] & 0xFF));
  EXPECT_EQ(r.buffer_[20001], 0x12);
  r.bufferAt_ = 1;
  EXPECT_EQ(r.ReadValue(), words[20000]);
}

TEST(ReplayBlocks, RunsOfEveryTickAtOtherRates) {
  // Six frames, all at one rate, a file for the first channel of each: a
  // tick of OV / 12800 s, the records of a tick 1/12800 s apart; a stamp is
  // the time in microseconds rounded with halves to even. At 1600 Hz (OV
  // 8) every other tick starts at an odd microsecond (625 us apart), and
  // the fifth record of a tick falls on a half (4 x 78.125 = 312.5).
  struct Case {
    const char* name;
    float sampling;
    int ov;
  };
  for (const Case c : {Case{"1600Hz", 1600, 8}, Case{"1000Hz", 1000, 13}, Case{"800Hz", 800, 16}}) {
    testsupport::TempHome home;
    const int kTicks = 3000;
    TReplayChannels framed;
    std::vector<std::int32_t> ids;
    for (int k = 0; k < 6; ++k) {
      ids.push_back(0x600 + k);
      for (int j = 0; j < 4; ++j) {
        const std::string name = std::string(1, static_cast<char>('A' + j)) + std::to_string(k);
        framed.push_back(Can(name.c_str(), 0x600 + k, 2 * j, c.sampling));
      }
      std::vector<std::uint16_t> w(kTicks);
      for (int n = 0; n < kTicks; ++n) w[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(k * 1000 + n);
      WriteWords(home.Path("m.A" + std::to_string(k)), w);
    }
    TChannelFileArray files;
    BuildChannelFileArray(framed, home.Path("m"), ids, files);
    StatusCancelPressed = false;
    ASSERT_TRUE(WriteRecords(home, files)) << c.name;
    const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
    // 1 + 18000 records: 9 blocks.
    ASSERT_EQ(bytes.size(), 9u * 32768) << c.name;
    auto stamp = [&](int n, int k) { return U24(bytes.substr(static_cast<std::size_t>(1 + 6 * n + k) * 16, 16)); };
    for (int n = 0; n < kTicks; ++n) {
      for (int k = 0; k < 6; ++k) {
        const std::string r = bytes.substr(static_cast<std::size_t>(1 + 6 * n + k) * 16, 16);
        const std::uint64_t eighths = static_cast<std::uint64_t>(n * c.ov + k) * 625;
        std::uint64_t us = eighths / 8;
        if (eighths % 8 > 4 || (eighths % 8 == 4 && us % 2 == 1)) ++us;
        ASSERT_EQ(U24(r), us) << c.name << " " << n << " " << k;
        ASSERT_EQ(U32(r, 4), static_cast<std::uint32_t>(0x600 + k)) << c.name;
        ASSERT_EQ(U16(r, 8), k * 1000 + n) << c.name;
      }
    }
    if (c.ov == 8) {
      EXPECT_EQ(stamp(0, 4), 312u);  // 312.5, to the even 312
      EXPECT_EQ(stamp(1, 0), 625u);
      EXPECT_EQ(stamp(1, 4), 938u);  // 937.5, to the even 938
      EXPECT_EQ(stamp(1, 2), 781u);  // 781.25
    }
    if (c.ov == 13) {
      EXPECT_EQ(stamp(1, 1), 1094u);  // 14 x 78.125 = 1093.75
    }
  }
}

TEST(ReplayBlocks, MoreReadersThanKeptPiecesEachReadTheirFile) {
  // 18 frames of four 800 Hz channels, every one with a file longer than
  // one read piece (9000 words): 72 readers, more than the pieces kept
  // between builds.
  testsupport::TempHome home;
  const int kFrames = 18, kWords = 9000;
  TReplayChannels framed;
  std::vector<std::int32_t> ids;
  auto value = [](int channel, int n) { return static_cast<std::uint16_t>(channel * 7919 + n * 13); };
  for (int k = 0; k < kFrames; ++k) {
    ids.push_back(0x700 + k);
    for (int j = 0; j < 4; ++j) {
      const int channel = 4 * k + j;
      const std::string name = "K" + std::to_string(channel);
      framed.push_back(Can(name.c_str(), 0x700 + k, 2 * j, 800));
      std::vector<std::uint16_t> w(kWords);
      for (int n = 0; n < kWords; ++n) w[static_cast<std::size_t>(n)] = value(channel, n);
      WriteWords(home.Path("m." + name), w);
    }
  }
  TChannelFileArray files;
  BuildChannelFileArray(framed, home.Path("m"), ids, files);
  StatusCancelPressed = false;
  ASSERT_TRUE(WriteRecords(home, files));
  const std::string bytes = ReadAll(home.Path("out/Play0001.000"));
  // 1 + 18 x 9000 = 162001 records: 80 blocks (163840 slots).
  ASSERT_EQ(bytes.size(), 80u * 32768);
  for (int n : {0, 4095, 4096, 8191, 8192, 8999}) {
    for (int k : {0, 16, 17}) {
      const std::string r = bytes.substr(static_cast<std::size_t>(1 + kFrames * n + k) * 16, 16);
      EXPECT_EQ(U32(r, 4), static_cast<std::uint32_t>(0x700 + k)) << n << " " << k;
      for (int j = 0; j < 4; ++j) EXPECT_EQ(U16(r, 8 + 2 * j), value(4 * k + j, n)) << n << " " << k << " " << j;
    }
  }
  for (const auto& f : files) EXPECT_EQ(f->Position(), 2 * kWords);
}

}  // namespace ReplayBlocksTestFile
