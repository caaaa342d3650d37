// The alarm sounds' rules with a recording player, and the board's caption.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "live/AlarmSounds.h"
#include "live/BoardCaption.h"
#include "platform/AtomicFile.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace AlarmSoundsTestFile {

// Runs the alarm sounds through a table of plays with a player that only records, and the board's
// caption through a table of names. The test owns one Played record; the factory handed to
// TAlarmSounds makes players that hold a reference to it, so it must outlive them. TAlarmSounds
// decides whether a file reaches the player and what is logged. Counts and log lines add up over
// the rows, so each row builds on those before it.
struct Played {
  std::vector<std::string> files;
  int stops = 0;
  int made = 0;
  bool fail = false;
};

class RecordingPlayer : public TAlarmPlayer {
 public:
  explicit RecordingPlayer(Played& p) : p_(p) {}
  void Play(const std::string& f) override {
    // Throws before noting the file, so a failed play adds a stop and a log line but no played
    // file.
    if (p_.fail) throw std::runtime_error("device busy");
    p_.files.push_back(f);
  }
  void Stop() override { ++p_.stops; }

 private:
  Played& p_;
};

TEST(AlarmSounds, SilentWhileDisabledPlayedOnceMissingFilesLogged) {
  TempFolder dir;
  const std::string wav = dir.File("high.wav");
  // The file must exist, since a missing one is logged and not played; its content does not matter
  // to this player.
  platform::WriteFileAtomic(wav, "RIFF");
  LogCapture log;
  Played p;
  TAlarmSounds sounds([&p] { return std::make_unique<RecordingPlayer>(p); });
  struct Row {
    bool disabled;
    std::string file;
    bool fail;
    std::size_t played;  // files played after the row
    int stops;
    std::size_t notFoundLines, errorLines;
  };
  const std::string missing = dir.File("none.wav");
  const Row rows[] = {
      {true, wav, false, 0, 0, 0, 0},       // a new board is silent
      {false, wav, false, 1, 0, 0, 0},      // played
      {false, "", false, 1, 0, 0, 0},       // no file: nothing, no line
      {false, missing, false, 1, 0, 1, 0},  // missing: one line naming it
      {true, missing, false, 1, 0, 1, 0},   // disabled: not even looked at
      {false, wav, true, 1, 1, 1, 1},       // the player fails: stopped, logged
      {false, wav, false, 2, 1, 1, 1},      // and plays the next one
  };
  for (const Row& r : rows) {
    // Set before Play in each row, as both switches are read during that call.
    sounds.SetDisabled(r.disabled);
    p.fail = r.fail;
    sounds.Play(r.file);
    EXPECT_EQ(p.files.size(), r.played) << r.file;
    EXPECT_EQ(p.stops, r.stops) << r.file;
    EXPECT_EQ(dsfix::LinesWith(log, "Could not play alarm sound: " + missing + " File not found!").size(),
              r.notFoundLines);
    EXPECT_EQ(dsfix::LinesWith(log, "Error playing sound: device busy").size(), r.errorLines);
  }
  EXPECT_EQ(p.files[0], wav);
}

TEST(BoardCaption, FixedTitleFileNameWithoutFolderAndExtensionKirrowKeepsItsOwn) {
  struct Row {
    const char *current, *file, *program, *expected;
  };
  // The folder ends at either kind of slash, and only the last extension goes: "Track.v2.brd"
  // leaves "Track.v2". In the fourth row the current caption loses its outer blanks and its old
  // file part before the new name is added. With no file name the title stands alone, without the
  // dash.
  const Row rows[] = {
      {"", "", "/opt/telvano/Telvano", "Zorq Software Dashboard"},
      {"x", "/home/u/SoftDash/Race.BRD", "/opt/telvano/Telvano", "Zorq Software Dashboard  -  Race"},
      {"x", "C:\\Boards\\Track.v2.brd", "/opt/telvano/Telvano", "Zorq Software Dashboard  -  Track.v2"},
      {" Kirrow Dash - Old ", "/b/New.BRD", "/opt/kirrow/Telvano", "Kirrow Dash  -  New"},
      {"Kirrow Dash", "", "/opt/Kirrow/Telvano", "Kirrow Dash"},
  };
  for (const Row& r : rows) EXPECT_EQ(BoardCaption(r.current, r.file, r.program), r.expected) << r.file;
}

}  // namespace AlarmSoundsTestFile
