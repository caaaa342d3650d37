// The simulated logger's own handling of settings text: how written packets
// change the text it holds, and the rate codes it understands.
#include <gtest/gtest.h>

#include "tools/loggersim/SettingStore.h"
#include "tools/loggersim/SimLogger.h"

namespace SettingStoreTestFile {

using namespace loggersim;


const char* const kBase =
    "[200]\r\n"
    "1=Name,64,4,\r\n"
    "5=11,2D00,2D00,100,0,\r\n"
    "110=1,2,\r\n"
    "[300]\r\n"
    "1=1,0,0,0,1,10,64,0,0,0,\r\n"
    "4=Speed,km/h,\x7f,0,\"x\",0,\x7f,\r\n"
    "[400]\r\n"
    "1=10,8,10,T,0,0,,\r\n"
    "2=0,0,0,0,5,5,6,7,\r\n"
    "0117";

struct ApplyCase {
  const char* name;
  std::string packet;
  std::string section, key;
  std::string expected;  // the key line's values afterwards
};

class ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTest, ChangesOnlyWhatWasSent) {
  const ApplyCase& c = GetParam();
  SettingStore s;
  s.Load(kBase);
  s.Apply(c.packet, {});
  EXPECT_EQ(s.Values(c.section, c.key).value_or("<none>"), c.expected) << c.name;
}

// A continuation such as 1:003 starts at field 3, counted from one, of the line just written. In a
// table run the number after # counts further repeats: 1#2 is three fields of 1, so 2:004=9 lands
// right behind it, and the old 5,5 comes back as 5#1. In the same way 3#7 covers all eight fields
// of the line.
INSTANTIATE_TEST_SUITE_P(
    Packets, ApplyTest,
    ::testing::Values(
        ApplyCase{"whole line", "[200]\r\n1=Other,32,2,\r\n", "200", "1", "Other,32,2,"},
        ApplyCase{"empty fields keep", "[200]\r\n5=21,,,80,\r\n", "200", "5", "21,2D00,2D00,80,0,"},
        ApplyCase{"single parameter", "[200]\r\n5=,,,,7,\r\n", "200", "5", "11,2D00,2D00,100,7,"},
        ApplyCase{"longer line grows", "[200]\r\n1=,,,9,\r\n", "200", "1", "Name,64,4,9,"},
        ApplyCase{"new key joins", "[200]\r\n7=1,2,\r\n", "200", "7", "1,2,"},
        ApplyCase{"new section", "[305]\r\n1=2,\r\n", "305", "1", "2,"},
        ApplyCase{"line without = ignored", "[200]\r\njunk\r\n1=,,8,\r\n", "200", "1", "Name,64,8,"},
        ApplyCase{"continuation after split", "[300]\r\n1=5,6,\r\n[300]\r\n1:003=7,8,\r\n", "300", "1",
                  "5,6,7,8,1,10,64,0,0,0,"},
        ApplyCase{"continuation of a multi-character key", "[200]\r\n110=A,B,\r\n[200]\r\n1:003=C,\r\n", "200", "110",
                  "A,B,C,"},
        ApplyCase{"continuation counts table runs", "[400]\r\n2=1#2,\r\n[400]\r\n2:004=9,\r\n", "400", "2",
                  "1#2,9,5#1,6,7,"},
        ApplyCase{"table runs replace", "[400]\r\n2=3#7,\r\n", "400", "2", "3#7,"},
        ApplyCase{"sum line ignored", "[200]\r\n1=X,\r\n0ABC", "200", "1", "X,64,4,"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "line without = ignored"
      // becomes line_without___ignored. Names must still differ after this replacement.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// Lines that end in a free list of names: a minimised write leaves every
// field it sends empty as it was; a whole line sent replaces the list.
struct FreeTextCase {
  const char* name;
  std::string packet;
  std::string section, key;
  std::string expected;
};

TEST(SettingStoreTest, LinesEndingInFreeTextKeepTheFieldsSentEmpty) {
  const std::string base =
      "[103]\r\n1=4,0,0,0,FA,0,0,RF,\r\n4=7,2,FSK,GFSK\r\n"
      "[107]\r\n1=8,0,0,0,0,0,0,BTC,\r\n3=00:11\r\n"
      "[109]\r\n1=A,0,0,0,0,0,0,Cam,\r\nC=a,b,\r\n"
      "[200]\r\n1=Name,64,4,\r\nB=3,1,Race,Test,Off\r\n";
  // Whether a result ends in a comma follows the stored line, not the packet: 3=00:22, is kept as
  // 00:22 because 00:11 had none, while a,b, keeps its comma. Only a new key takes its ending from
  // the packet.
  const FreeTextCase cases[] = {
      {"radio mode alone", "[103]\r\n4=,1,,,\r\n", "103", "4", "7,1,FSK,GFSK"},
      {"radio parameter alone", "[103]\r\n4=8,,,,\r\n", "103", "4", "8,2,FSK,GFSK"},
      {"radio whole line, shorter list", "[103]\r\n4=7,1,FSK\r\n", "103", "4", "7,1,FSK"},
      {"radio one name", "[103]\r\n4=,,,MSK,\r\n", "103", "4", "7,2,FSK,MSK"},
      {"Bluetooth name", "[107]\r\n3=00:22,\r\n", "107", "3", "00:22"},
      {"camera text, second part", "[109]\r\nC=,c,\r\n", "109", "C", "a,c,"},
      {"logger operation mode alone", "[200]\r\nB=,2,,,,\r\n", "200", "B", "3,2,Race,Test,Off"},
      {"new free-text line as sent", "[200]\r\nA=km,h,\r\n", "200", "A", "km,h,"},
  };
  for (const FreeTextCase& c : cases) {
    SettingStore s;
    s.Load(base);
    s.Apply(c.packet, {});
    EXPECT_EQ(s.Values(c.section, c.key).value_or("<none>"), c.expected) << c.name;
  }
}

TEST(SettingStoreTest, ContinuationWithoutSplitLineIsDropped) {
  SettingStore s;
  s.Load(kBase);
  // Key 1 exists in the store, but this packet wrote no line before the continuation, so there is
  // nothing to continue; it is counted and dropped.
  ApplyResult r = s.Apply("[200]\r\n1:003=X,\r\n", {});
  EXPECT_EQ(r.OrphanContinuations, 1);
  EXPECT_EQ(s.Values("200", "1").value(), "Name,64,4,");
}

TEST(SettingStoreTest, ContinuationAppliesToTheLineJustSplitNotTheKeyOfTheSameLetter) {
  // "1:" after a split of "110" goes to "110", not to key "1".
  SettingStore s;
  s.Load(kBase);
  s.Apply("[200]\r\n110=7,\r\n[200]\r\n1:002=8,\r\n", {});
  EXPECT_EQ(s.Values("200", "110").value(), "7,8,");
  EXPECT_EQ(s.Values("200", "1").value(), "Name,64,4,");
}

TEST(SettingStoreTest, RejectedValuesComeBackUnchanged) {
  SettingStore s;
  s.Load(kBase);
  // The last number of each triple is a field index counted from zero, unlike the one-based
  // continuation numbers. Index 1 (2580) and index 3 (40) are refused and keep 2D00 and 100, while
  // 22 at index 0 is taken.
  ApplyResult r = s.Apply("[200]\r\n5=22,2580,,40,\r\n", {{"200", "5", 1}, {"200", "5", 3}});
  EXPECT_EQ(r.ValuesRejected, 2);
  EXPECT_EQ(s.Values("200", "5").value(), "22,2D00,2D00,100,0,");
}

TEST(SettingStoreTest, NewSectionsKeepTheOrderOfTheText) {
  SettingStore s;
  s.Load(kBase);
  // The sections are sent out of order, 302 before 101 and 301, so appending them or inserting
  // them in the order sent would both fail the check.
  s.Apply("[302]\r\n1=1,\r\n[101]\r\n1=2,\r\n[301]\r\n1=3,\r\n", {});
  std::vector<std::string> names;
  for (const auto& sec : s.Sections()) names.push_back(sec.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"101", "200", "300", "301", "302", "400"}));
}

TEST(SettingStoreTest, LoadDropsTheSumTrailerAndPartTextRestoresTheLines) {
  SettingStore s;
  s.Load(kBase);
  EXPECT_EQ(s.PartText('2'), "[200]\r\n1=Name,64,4,\r\n5=11,2D00,2D00,100,0,\r\n110=1,2,\r\n");
  // Even an empty text gets a line end, and that is what is summed: 13+10 = 23, hex 17.
  EXPECT_EQ(WithSumTrailer(""), "\r\n0017");
  EXPECT_EQ(WithSumTrailer("AB\r\n"), "AB\r\n009A");
}

TEST(DeviceRateTest, RateCodesAndPlainRates) {
  struct Case {
    const char* text;
    int rate;
  };
  // Where a code ends in 1, the rate is the code with that digit set to zero, times ten: 14401
  // gives 144000. Where it ends in 2 the factor is a hundred: 11522 gives 1152000. 11520 means
  // 115200, while 38400 and 9600 stand for themselves.
  for (const Case& c : {Case{"11520", 115200}, Case{"14401", 144000}, Case{"19201", 192000}, Case{"23041", 230400},
                        Case{"28801", 288000}, Case{"57601", 576000}, Case{"11522", 1152000}, Case{"15002", 1500000},
                        Case{"38400", 38400}, Case{"9600", 9600}, Case{"115200", 115200}, Case{"1152000", 1152000}}) {
    EXPECT_EQ(RateOfDeviceCode(c.text).value_or(-1), c.rate) << c.text;
  }
  EXPECT_FALSE(RateOfDeviceCode("abc"));
  EXPECT_FALSE(RateOfDeviceCode(""));
  EXPECT_FALSE(RateOfDeviceCode("0"));
  // This shows only that the two functions undo each other; the codes themselves are pinned by the
  // table above.
  for (int rate : {38400, 57600, 115200, 144000, 192000, 230400, 288000, 576000, 1152000, 1500000})
    EXPECT_EQ(RateOfStoredCode(RateCodeOf(rate)), rate);
}


}  // namespace SettingStoreTestFile
