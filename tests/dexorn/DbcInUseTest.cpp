// What a user of the conversion meets: one message for the lines left out,
// a progress window that is updated at a bounded rate, a file that is
// complete or absent, and a streamed file equal to the channel writer's.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dexorn/DbcToLdd.h"
#include "frame/FrameWidgets.h"
#include "frame/StatusWindow.h"
#include "platform/UiService.h"
#include "settings/SettingTextWriter.h"
#include "tests/dexorn/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace DbcInUseTestFile {


namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Signal(const std::string& name, int start, int length = 8, const std::string& more = "") {
  return " SG_ " + name + more + " : " + std::to_string(start) + "|" + std::to_string(length) +
         "@1+ (1,0) [0|0] \"\" X\n";
}

// `messages` messages of `perMessage` plain signals each, every signal with
// a comment.
std::string ManySignals(int messages, int perMessage) {
  std::string dbc;
  for (int m = 0; m < messages; ++m) {
    dbc += "BO_ " + std::to_string(256 + m) + " M" + std::to_string(m) + ": 8 E\n";
    for (int s = 0; s < perMessage; ++s) dbc += Signal("S" + std::to_string(m) + "_" + std::to_string(s), s % 56);
  }
  for (int m = 0; m < messages; ++m)
    for (int s = 0; s < perMessage; ++s)
      dbc += "CM_ SG_ " + std::to_string(256 + m) + " S" + std::to_string(m) + "_" + std::to_string(s) + " \"c\";\n";
  return dbc;
}

int Sections(const std::string& ldd) {
  int n = 0;
  for (std::size_t p = ldd.find("\r\n[3"); p != std::string::npos; p = ldd.find("\r\n[3", p + 1)) ++n;
  return ldd.rfind("[3", 0) == 0 ? n + 1 : n;
}

std::vector<std::string> FolderContent(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// The status window as the frame sees it: how often it was shown and when
// (by the injected clock) pending events were processed.
struct RecordingView : TStatusWindowView {
  int* shows;
  std::vector<std::chrono::steady_clock::time_point>* processed;
  const std::chrono::steady_clock::time_point* now;
  void Show(const TStatusWindowState&) override { ++*shows; }
  void Hide() override {}
  void BringToTop() override {}
  // One update may process events more than once; counted once.
  void ProcessPendingMessages() override {
    if (processed->empty() || processed->back() != *now) processed->push_back(*now);
  }
};

struct RecordingWidgets : TFrameWidgets {
  int shows = 0;
  std::vector<std::chrono::steady_clock::time_point> processed;
  std::chrono::steady_clock::time_point now{};
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override {
    auto view = std::make_unique<RecordingView>();
    view->shows = &shows;
    view->processed = &processed;
    view->now = &now;
    return view;
  }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  bool AskPassword(const std::string&, const std::string&, std::string&) override { return false; }
};

struct ScopedWidgets {
  explicit ScopedWidgets(TFrameWidgets& w) { InstallFrameWidgets(&w); }
  ~ScopedWidgets() { InstallFrameWidgets(nullptr); }
};

class DbcInUse : public testing::Test {
protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  TempFolder dir_;
};

TEST_F(DbcInUse, ThreeHundredCanFdSignalsGiveOneMessageAndALineEach) {
  // 300 signals beyond byte 31 (CAN FD frames of 64 bytes) among 20 good
  // ones, in messages of 16 signals.
  std::string dbc;
  std::vector<std::string> refused;
  int good = 0;
  for (int m = 0; m < 20; ++m) {
    dbc += "BO_ " + std::to_string(100 + m) + " Fd" + std::to_string(m) + ": 64 E\n";
    dbc += Signal("Good" + std::to_string(m), 8);
    ++good;
    for (int s = 0; s < 15; ++s) {
      const std::string line = Signal("Fd" + std::to_string(m) + "_" + std::to_string(s), 256 + 16 * s + m);
      dbc += line;
      refused.push_back(line.substr(1, line.size() - 2));  // trimmed, as the text names it
    }
  }
  WriteBytes(File("fd.dbc"), dbc);

  platform::ScriptedUi script;
  script.ExpectMessage("300 signals were left out:\r300 start bit above 255\r\r");
  platform::ScopedUi scoped(script);
  TFrameDbcConversionUi ui;
  ASSERT_TRUE(ConvertDbcFileToLdd(File("fd.dbc"), File("fd.LDD"), ui));
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Unexpected().empty());
  ASSERT_EQ(script.History().size(), 1u);
  EXPECT_NE(script.History()[0].text.find("Error converting line: " + refused[0] + "  start bit 256 above 255"),
            std::string::npos);

  const std::vector<std::string>& text = StatusWindowState().Text;
  ASSERT_EQ(text.size(), 300u);
  for (std::size_t i = 0; i < refused.size(); ++i)
    EXPECT_EQ(text[i].rfind("Error converting line: " + refused[i] + "  start bit ", 0), 0u) << text[i];

  const std::string ldd = ReadBytes(File("fd.LDD"));
  EXPECT_EQ(Sections(ldd), good);
  EXPECT_EQ(ldd.find("4=Fd"), std::string::npos);
  EXPECT_NE(ldd.find("4=Good19,"), std::string::npos);
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST_F(DbcInUse, AFileWithoutRefusedLinesShowsNoMessage) {
  WriteBytes(File("in.dbc"), ManySignals(3, 4));
  platform::ScriptedUi script;
  platform::ScopedUi scoped(script);
  TFrameDbcConversionUi ui;
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui));
  EXPECT_TRUE(script.History().empty());
  EXPECT_TRUE(StatusWindowState().Text.empty());
}

// Injected write failures: after `okWrites` successful writes the next one
// fails as a full disc would.
int gWrites = 0;
int gOkWrites = 0;
ssize_t FailingWrite(int fd, const void* data, std::size_t size) {
  if (gWrites++ >= gOkWrites) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, size);
}

TEST_F(DbcInUse, WriteFailingAfterHalfTheChannelsLeavesNoLddAndNoTemporaryFile) {
  // 2000 channels make about 360 KB, written in pieces of 64 KB: the third
  // piece fails, after about a third of the file reached the disc.
  WriteBytes(File("in.dbc"), ManySignals(100, 20));
  WriteBytes(File("in.LDD"), "an older result");
  RecordingUi ui;
  gWrites = 0;
  gOkWrites = 2;
  EXPECT_FALSE(ConvertDbcFileToLdd(File("in.dbc"), File("in.LDD"), ui, &FailingWrite));
  EXPECT_EQ(gWrites, 3);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "Error writing file " + File("in.LDD") + " :No space left on device");
  EXPECT_EQ(FolderContent(dir_.Path()), std::vector<std::string>{"in.dbc"});
  EXPECT_EQ(ui.closed, 1);
}

TEST_F(DbcInUse, WriteFailingAtOnceLeavesNoLddAndNoTemporaryFile) {
  WriteBytes(File("in.dbc"), ManySignals(1, 3));
  RecordingUi ui;
  gWrites = 0;
  gOkWrites = 0;
  EXPECT_FALSE(ConvertDbcFileToLdd(File("in.dbc"), File("in.LDD"), ui, &FailingWrite));
  EXPECT_EQ(FolderContent(dir_.Path()), std::vector<std::string>{"in.dbc"});
}

ssize_t KillingWrite(int fd, const void* data, std::size_t size) {
  if (gWrites++ >= gOkWrites) ::raise(SIGKILL);
  return ::write(fd, data, size);
}

TEST_F(DbcInUse, ConversionKilledHalfWayLeavesNoLdd) {
  WriteBytes(File("in.dbc"), ManySignals(100, 20));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TQuietDbcConversionUi quiet;
    gWrites = 0;
    gOkWrites = 2;
    ConvertDbcFileToLdd(File("in.dbc"), File("in.LDD"), quiet, &KillingWrite);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(fs::exists(File("in.LDD")));
  // What was written stays under a hidden temporary name beside it.
  for (const std::string& name : FolderContent(dir_.Path()))
    if (name != "in.dbc") {
      EXPECT_EQ(name.rfind(".in.LDD.", 0), 0u) << name;
    }
}

TEST_F(DbcInUse, NewFileGetsTheUsersPermissionsForNewFiles) {
  WriteBytes(File("in.dbc"), ManySignals(1, 1));
  const mode_t old = ::umask(022);
  RecordingUi ui;
  const bool ok = ConvertDbcFileToLdd(File("in.dbc"), File("in.LDD"), ui);
  ::umask(old);
  ASSERT_TRUE(ok);
  EXPECT_EQ(fs::status(File("in.LDD")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// The streamed file holds what the channel writer makes of the same
// records (in the file's normal form): every field of the one record that
// is reused from channel to channel is set again for each.
std::string ChannelWriterText(TDbcToLdd& conv) {
  T_Channels& channels = conv.Channels();
  channels.NumberChannels();
  for (int i = 0; i < channels.Count(); ++i) {
    TLoggerChannel& c = channels.GetObject(i)->Data;
    c.User.StorageType = (c.Calc.DataType & 1) ? "I" : "W";
    c.Status.Sampling = std::min(c.Status.Sampling, static_cast<float>(c.Status.MainSampling));
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(channels, lines);
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(DbcInUse, StreamedFileEqualsTheChannelWriterForMixedSignals) {
  // Signed after unsigned, float after plain, a comment between channels
  // without one, a fast message, a multiplexed message, a long name.
  const std::string dbc =
      "BO_ 256 A: 8 E\n"
      " SG_ S1 : 0|8@1- (0.5,-3) [0|0] \"degC\" X\n"
      " SG_ U1 : 8|24@0+ (1,0) [0|0] \"\" X\n"
      " SG_ F1 : 32|32@1- (1,0) [0|0] \"Unit_bar\" X\n"
      "BO_ 2147484672 B: 8 E\n"
      " SG_ Sw M : 16|8@1+ (1,0) [0|0] \"\" X\n"
      " SG_ V m3 : 24|16@1+ (0.0039215,0) [0|0] \"%\" X\n"
      " SG_ " + std::string(140, 'N') + " : 40|8@1+ (1,0) [0|0] \"\" X\n"
      "CM_ SG_ 256 U1 \"unsigned \"\"quoted\";\n"
      "BA_ \"GenMsgCycleTime\" BO_ 256 1;\n"
      "SIG_VALTYPE_ 256 f1 : 1;\n";
  WriteBytes(File("in.dbc"), dbc);
  RecordingUi ui;
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui));
  TDbcToLdd conv(ui);
  conv.ConvertText(dbc, "again");
  EXPECT_EQ(ReadBytes(File("out.LDD")), ChannelWriterText(conv));
}

TEST_F(DbcInUse, StreamedFileEqualsTheChannelWriterForEveryFixture) {
  const fs::path fixtures = DEXORN_DBC_FIXTURES;
  if (!fs::is_directory(fixtures)) GTEST_SKIP() << "DBC fixtures not found at " << fixtures;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".dbc") continue;
    SCOPED_TRACE(entry.path().filename().string());
    RecordingUi ui;
    ASSERT_TRUE(ConvertDbcFileToLdd(entry.path().string(), File("out.LDD"), ui));
    TDbcToLdd conv(ui);
    conv.ConvertText(DecodeDbcText(ReadBytes(entry.path().string())), "again");
    EXPECT_EQ(ReadBytes(File("out.LDD")), ChannelWriterText(conv));
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST_F(DbcInUse, CommentsReachTheirSignalsInOneMessageOfManySignals) {
  // One message, 3000 signals with a comment each, in reverse order.
  std::string dbc = "BO_ 7 Big: 8 E\n";
  for (int s = 0; s < 3000; ++s) dbc += Signal("Sig" + std::to_string(s), s % 56);
  for (int s = 2999; s >= 0; --s) dbc += "CM_ SG_ 7 Sig" + std::to_string(s) + " \"c" + std::to_string(s) + "\";\n";
  RecordingUi ui;
  TDbcToLdd conv(ui);
  conv.ConvertText(dbc, "x");
  ASSERT_EQ(conv.Signals().size(), 3000u);
  for (int s = 0; s < 3000; s += 499) EXPECT_EQ(std::string(conv.Signals()[s].Comment), "c" + std::to_string(s));
}

TEST_F(DbcInUse, ProgressWindowIsNotUpdatedPerLine) {
  // 3000 signal lines with the clock standing still: the window is shown
  // when it opens and updated once at the end, never in between.
  WriteBytes(File("in.dbc"), ManySignals(30, 100));
  RecordingWidgets widgets;
  ScopedWidgets installed(widgets);
  TFrameDbcConversionUi ui([&] { return widgets.now; });
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui));
  EXPECT_EQ(widgets.shows, 2);
  EXPECT_EQ(widgets.processed.size(), 1u);
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST_F(DbcInUse, ProgressWindowIsUpdatedAtMostEvery50Milliseconds) {
  // Each reading of the clock advances it by 7 ms; the lines are many
  // enough for many updates.
  WriteBytes(File("in.dbc"), ManySignals(30, 100));
  RecordingWidgets widgets;
  ScopedWidgets installed(widgets);
  TFrameDbcConversionUi ui([&] { return widgets.now += 7ms; });
  ASSERT_TRUE(ConvertDbcFileToLdd(File("in.dbc"), File("out.LDD"), ui));
  ASSERT_GE(widgets.processed.size(), 3u);
  // The last one is the update at the end.
  for (std::size_t i = 1; i + 1 < widgets.processed.size(); ++i)
    EXPECT_GE(widgets.processed[i] - widgets.processed[i - 1], 50ms) << i;
}


}  // namespace DbcInUseTestFile
