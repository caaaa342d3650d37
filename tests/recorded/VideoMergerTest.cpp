// Merging camera measurements into the logger measurement of the same run.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recorded/VideoMerger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/MeasurementFolder.h"
#include "tests/support/TempFolder.h"

namespace VideoMergerTestFile {

namespace fs = std::filesystem;


using Ch = testsupport::MeasurementChannel;

// Builds a logger run and camera measurements as folders on disk, calls VideoMerger on them and
// checks the files it leaves in the run folder. Event writes the run when constructed, and its
// Video method adds one camera folder per call, which has to happen before the merge that should
// find it. U16 and Values are inverse conversions between numbers and 16-bit little-endian file
// bytes. Ramp data gives neighbouring samples different values, so a shift by a single sample
// shows up.
std::string U16(std::vector<int> v) {
  std::string s;
  for (int x : v) {
    s += static_cast<char>(x & 0xFF);
    s += static_cast<char>((x >> 8) & 0xFF);
  }
  return s;
}

// Low byte first, shifted as unsigned so that negative displacements keep their bit pattern: -100
// becomes 9C FF FF FF.
std::string I32(std::vector<std::int32_t> v) {
  std::string s;
  for (std::int32_t x : v)
    for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(x) >> (8 * b));
  return s;
}

// The bytes are cast to unsigned before they are joined, otherwise those from 0x80 up could be
// sign-extended. Writing the bound as i + 1 < size() also copes with an empty string, and an odd
// last byte is ignored.
std::vector<int> Values(const std::string& bytes) {
  std::vector<int> v;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    v.push_back(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  return v;
}

// Ramp(500, 5000) runs from 5000 to 5499. The ramps used here never contain 0, so a 0 in a merged
// file means that no video sample was placed there.
std::string Ramp(int n, int from) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i);
  return U16(v);
}

// The order of the members matters: events is built from dir, and run from events.
struct Event {
  TempFolder dir;
  std::string events = dir.Path() + "/ev/";
  std::string run = events + "RUN01.MES";
  Event() {
    testsupport::WriteMeasurementFolder(run, {{"Speed", "a01", 2, 100, Ramp(1000, 1)}});
    // The stamp is upper case here and lower case in Video's default, so the ordinary merges also
    // depend on a comparison that ignores case.
    WriteBytes(run + "/RUN01.HED", "[Download]\r\nRTC_Sync_Stamp=ABC\r\n");
  }
  // With the default marker and stamp the folder matches the run; a test changes one of them to
  // get a video that must be refused. The clip's text contains the folder name, so a copied movie
  // can be traced to its source.
  std::string Video(const std::string& name, int camValues, std::int32_t displacement, const std::string& marker = "ZORQ_0005",
                    const std::string& stamp = "abc", bool speedToo = false) {
    const std::string folder = events + name;
    // The tests expect the first camera sample at the run index equal to displacement, whatever
    // the other scan values are.
    std::vector<Ch> ch = {{"RecScans", "b01", -4, 10, I32({0, 0, displacement, displacement + 10})},
                          {"Cam", "b02", 2, 100, Ramp(camValues, 5000)}};
    if (speedToo) ch.push_back({"Speed", "b03", 2, 100, Ramp(camValues, 9000)});
    testsupport::WriteMeasurementFolder(folder, ch);
    WriteBytes(folder + "/VideoInfo.ini",
               "[VideoDataInjection]\r\nInjectionMarker=" + marker + "\r\n[Logger info]\r\nVideo time stamp=" + stamp + "\r\n");
    WriteBytes(folder + "/clip.mp4", "movie " + name);
    return folder;
  }
  std::vector<int> File(const std::string& ext) const { return Values(ReadBytes(run + "/RUN01." + ext)); }
};

// At most four characters of the old extension are kept behind the X, and a leading dot stays in
// front.
TEST(VideoMerge, XExtension) {
  EXPECT_EQ(XExtension("a01"), "Xa01");
  EXPECT_EQ(XExtension(".a01"), ".Xa01");
  EXPECT_EQ(XExtension("abcdefg"), "Xabcd");
  EXPECT_EQ(XExtension(".abcdefg"), ".Xabcd");
}

TEST(VideoMerge, CameraChannelPlacedAtTheDisplacementAndIndexMarked) {
  Event e;
  e.Video("VID01.MES", 500, 300);
  VideoMerger(e.run, e.events);
  // The merged channel has the length of the run, not of the video: 500 samples from index 300
  // fill 300 to 799, and the rest is 0.
  const std::vector<int> cam = e.File("Xb02");
  ASSERT_EQ(cam.size(), 1000u);
  EXPECT_EQ(cam[299], 0);
  EXPECT_EQ(cam[300], 5000);
  EXPECT_EQ(cam[799], 5499);
  EXPECT_EQ(cam[800], 0);
  // The index channel holds the video's number counted from 1, so that 0 can mean no video; the
  // movie files count from 0.
  const std::vector<int> index = e.File("XXX");
  ASSERT_EQ(index.size(), 1000u);
  EXPECT_EQ(index[299], 0);
  EXPECT_EQ(index[300], 1);
  EXPECT_EQ(index[799], 1);
  EXPECT_EQ(index[800], 0);
  EXPECT_EQ(ReadBytes(e.run + "/Video_0_0.MP4"), "movie VID01.MES");
  EXPECT_FALSE(fs::exists(e.run + "/RUN01.Xb01"));  // the scan counter is not merged
  T_Channels merged;
  std::vector<std::string> lines;
  {
    std::ifstream in(e.run + "/RUN01.DDD");
    // getline leaves the carriage return of a CRLF line in place, so it is cut off here. Without
    // one, find returns npos and substr keeps the whole line.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  }
  ASSERT_TRUE(ReadChannelSettingText(lines, merged));
  ASSERT_EQ(merged.Count(), 3);
  EXPECT_EQ(merged[1]->Data.Name.Name.str(), "VIDEO_FILE_INDEX_0");
  EXPECT_EQ(merged[2]->Data.User.Extension.str(), "Xb02");
  EXPECT_EQ(e.File("a01"), Values(Ramp(1000, 1)));
}

// A repeated merge would show up as a second movie copy, Video_0_1. The header entry is checked
// with the full folder path.
TEST(VideoMerge, SecondMergeOfTheSameVideoIsPrevented) {
  Event e;
  e.Video("VID01.MES", 500, 300);
  VideoMerger(e.run, e.events);
  VideoMerger(e.run, e.events);
  EXPECT_FALSE(fs::exists(e.run + "/Video_0_1.MP4"));
  EXPECT_NE(ReadBytes(e.run + "/RUN01.HED").find("[VideoInsertion]\r\n0=" + e.events + "VID01.MES"), std::string::npos);
}

TEST(VideoMerge, SecondVideoGetsTheNextIndex) {
  Event e;
  e.Video("VID01.MES", 100, 100);
  VideoMerger(e.run, e.events);
  e.Video("VID02.MES", 100, 500);
  // This call finds both folders again. VID01 must be passed over for VID02 to become number 1,
  // which the index channel shows as 2 over samples 500 to 599.
  VideoMerger(e.run, e.events);
  EXPECT_EQ(ReadBytes(e.run + "/Video_0_1.MP4"), "movie VID02.MES");
  const std::vector<int> index = e.File("XXX");
  EXPECT_EQ(index[100], 1);
  EXPECT_EQ(index[500], 2);
  EXPECT_EQ(index[599], 2);
  EXPECT_EQ(index[600], 0);
  const std::vector<int> cam = e.File("Xb02");
  EXPECT_EQ(cam[100], 5000);  // the first video's data stays
  EXPECT_EQ(cam[500], 5000);
  EXPECT_NE(ReadBytes(e.run + "/RUN01.HED").find("1=" + e.events + "VID02.MES"), std::string::npos);
}

// Each folder fails on one condition only: VID01 has the wrong marker with a good stamp, VID02 a
// good marker with a stamp that differs in its last letter.
TEST(VideoMerge, MismatchedMarkerOrStampIsLeftAlone) {
  Event e;
  e.Video("VID01.MES", 100, 100, "ZORQ_0004");
  e.Video("VID02.MES", 100, 100, "ZORQ_0005", "abd");
  VideoMerger(e.run, e.events);
  EXPECT_FALSE(fs::exists(e.run + "/Video_0_0.MP4"));
  EXPECT_FALSE(fs::exists(e.run + "/RUN01.XXX"));
}

TEST(VideoMerge, LongVideoIsCutAtTheEndOfTheRun) {
  Event e;
  e.Video("VID01.MES", 900, 300);
  VideoMerger(e.run, e.events);
  const std::vector<int> cam = e.File("Xb02");
  ASSERT_EQ(cam.size(), 1000u);
  // Only 1000 - 300 = 700 of the 900 samples fit, so the last one kept is number 699 and the other
  // 200 are dropped.
  EXPECT_EQ(cam[999], 5000 + 699);
  EXPECT_EQ(e.File("XXX")[999], 1);
}

TEST(VideoMerge, NegativeDisplacementDropsTheVideosEarlyPart) {
  Event e;
  e.Video("VID01.MES", 500, -100);
  VideoMerger(e.run, e.events);
  const std::vector<int> cam = e.File("Xb02");
  ASSERT_EQ(cam.size(), 1000u);
  // The first 100 samples would lie before the run, so index 0 gets sample 100 (5100). The
  // remaining 400 end at index 399.
  EXPECT_EQ(cam[0], 5100);
  EXPECT_EQ(cam[399], 5499);
  EXPECT_EQ(cam[400], 0);
  const std::vector<int> index = e.File("XXX");
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[399], 1);
  EXPECT_EQ(index[400], 0);
}

TEST(VideoMerge, ChannelNamedLikeTheLoggersGoesToItsXExtension) {
  Event e;
  e.Video("VID01.MES", 100, 200, "ZORQ_0005", "ABC", true);
  VideoMerger(e.run, e.events);
  EXPECT_EQ(e.File("a01"), Values(Ramp(1000, 1)));  // the logger's own file stays
  // The file takes its extension from the video's b03, not from the logger's a01. Outside the
  // video's 100 samples it holds the logger's values rather than zeros: index 300 is 301.
  const std::vector<int> merged = e.File("Xb03");
  ASSERT_EQ(merged.size(), 1000u);
  EXPECT_EQ(merged[0], 1);  // the logger's values ...
  EXPECT_EQ(merged[200], 9000);  // ... overwritten by the video's
  EXPECT_EQ(merged[300], 301);
}


}  // namespace VideoMergerTestFile
