// Frames and the splitting of settings texts into packets. The packets are
// also handed to the simulated logger's own text store, which must end up
// with exactly the lines that were meant.
#include <gtest/gtest.h>

#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "tools/loggersim/SettingStore.h"

namespace PacketSplitTestFile {


// One packet as the splitter handed it out, with the flag that marks the final one.
struct Sent {
  std::string param;
  bool last;
};

// Collects the packets instead of sending them. The callback accepts each one, so a false result
// in ok comes from the splitting itself.
std::vector<Sent> Split(const std::string& text, int limit, bool withSum = false, bool* ok = nullptr,
                        const std::string& cmd = "CW") {
  std::vector<Sent> sent;
  bool r = SplitSettingPackets(cmd, limit, text, withSum, withSum ? 14 : 8, [&](const std::string& p, bool last) {
    sent.push_back({p, last});
    return true;
  });
  if (ok) *ok = r;
  return sent;
}

TEST(CommandFrames, EveryForm) {
  TLDataSourceComm ds(nullptr);
  // The literal is broken after \x04 because a hex escape would otherwise swallow the digits of
  // the address.
  EXPECT_EQ(ds.MakeCommand(0x11, "LR", "", ""), std::string("\x04" "11LR\x05"));
  // One start byte, two hex digits of address, two letters of command and one end byte.
  EXPECT_EQ(ds.MakeCommand(0x11, "LR", "", "").size(), 6u);
  EXPECT_EQ(ds.MakeCommand(0, "NA", "", ""), std::string("\x04" "00NA\x05"));
  EXPECT_EQ(ds.MakeCommand(0xF3, "HL", "7F", ""), std::string("\x04" "F3HL\x02" "7F\x03"));
  // Two parameters are joined by a space. With a parameter the frame has \x02 before it and ends
  // in \x03 instead of \x05.
  EXPECT_EQ(ds.MakeCommand(0, "FA", "6699", "18"), std::string("\x04" "00FA\x02" "6699 18\x03"));
  // LastCommand keeps command and parameters without the address and the control bytes.
  EXPECT_EQ(ds.LastCommand, "FA 6699 18");
  // A second parameter without a first is not sent.
  EXPECT_EQ(ds.MakeCommand(0x21, "SP", "", "5"), std::string("\x04" "21SP\x05"));
}

TEST(CommandFrames, RateTextsAndDeviceCharacters) {
  struct Case {
    int rate;
    const char* text;
  };
  // The texts cannot be turned back into one rate: 460800 and 576000 share 57601, and 921600 and
  // 1152000 share 11522.
  for (const Case& c : {Case{19200, "15002"}, Case{115200, "11520"}, Case{144000, "14401"}, Case{192000, "19201"},
                        Case{230400, "23041"}, Case{288000, "28801"}, Case{460800, "57601"}, Case{576000, "57601"},
                        Case{921600, "11522"}, Case{1152000, "11522"}, Case{38400, "38400"}, Case{9600, "9600"}}) {
    EXPECT_EQ(BaudRateToDeviceText(c.rate), c.text) << c.rate;
  }
  // The degree sign and the superscript two have their own codes in the device, 0x80 and 0x81.
  EXPECT_EQ(ToDeviceChars("20\xB0""C m\xB2"), "20\x80""C m\x81");
  EXPECT_EQ(FromDeviceChars("20\x80""C m\x81"), "20\xB0""C m\xB2");
}

TEST(CommandFrames, SumCheckOfASettingBlock) {
  // The sum includes the line end: 0x41 + 0x42 + 0x0D + 0x0A = 0x9A.
  std::vector<std::string> good = {"AB", "009A"};
  EXPECT_TRUE(CheckTextChecksum(good));
  // A matching sum line is removed, so the caller is left with the setting lines alone.
  EXPECT_EQ(good, std::vector<std::string>{"AB"});
  std::vector<std::string> bad = {"AB", "009B"};
  std::uint16_t device = 0, computed = 0;
  EXPECT_FALSE(CheckTextChecksum(bad, &device, &computed));
  EXPECT_EQ(device, 0x9B);
  EXPECT_EQ(computed, 0x9A);
  std::vector<std::string> one = {"AB"};
  EXPECT_TRUE(CheckTextChecksum(one));  // fewer than two lines pass
  // The empty line still counts its line end, 0x17, and so differs from 0.
  std::vector<std::string> junk = {"", "XYZ"};  // an unreadable sum counts as 0
  EXPECT_FALSE(CheckTextChecksum(junk));
}

TEST(CommandFrames, SecretsAreHiddenFromLogLines) {
  const std::string gsm = "[101]\r\n1=7,0,0,0,0,0,0,GSM,\r\n2=1234,apn,user,secret,\r\n3=ftp,21,u,pw,/,f,\r\n";
  std::string shown = HideSettingSecrets(gsm);
  EXPECT_EQ(shown.find("1234"), std::string::npos);
  EXPECT_EQ(shown.find("secret"), std::string::npos);
  EXPECT_EQ(shown.find("pw"), std::string::npos);
  // Key and line end stay, so the log still shows which line was there.
  EXPECT_NE(shown.find("2=<hidden>\r\n"), std::string::npos);
  // A single parameter of an interface of unknown kind is hidden too; CAN keys stay.
  EXPECT_EQ(HideSettingSecrets("[101]\r\n2=,,,newpw,\r\n"), "[101]\r\n2=<hidden>\r\n");
  const std::string can = "[100]\r\n1=1,0,0,0,0,0,0,CAN,\r\n2=7FF,\r\n";
  EXPECT_EQ(HideSettingSecrets(can), can);
}

TEST(PacketSplit, ShortTextIsOnePacket) {
  // Starts as the opposite of the expected result, so the splitter must have set it.
  bool ok = false;
  auto sent = Split("[200]\r\n1=A,\r\n", 58, false, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param, "[200]\r\n1=A,\r\n");
  EXPECT_TRUE(sent[0].last);
}

TEST(PacketSplit, ExactFitAndOneByteMore) {
  // Need = |CW| + |[200]| + 2 + 0 + 2 + 3 = 14: a line of 44 fits 58.
  const std::string fits = "1=" + std::string(41, 'x') + ",";
  // Two characters for the key and equals sign, 41 for the value and one comma.
  ASSERT_EQ(fits.size(), 44u);
  // 14 + 44 is exactly the limit of 58, so the first line fills its packet and the second line
  // needs another one.
  auto one = Split("[200]\r\n" + fits + "\r\n2=B,\r\n", 58);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].param, "[200]\r\n" + fits + "\r\n");
  EXPECT_EQ(one[1].param, "[200]\r\n2=B,\r\n");
  EXPECT_FALSE(one[0].last);
  EXPECT_TRUE(one[1].last);
}

TEST(PacketSplit, EachPacketRepeatsItsSectionAndCarriesItsOwnSum) {
  auto sent = Split("[300]\r\n1=1,2,\r\n2=3,4,\r\n[301]\r\n1=5,\r\n", 30, true);
  ASSERT_EQ(sent.size(), 3u);
  // Compares 7 characters of section line, 6 of values and the carriage return, which leaves the
  // sum at the end out of it.
  EXPECT_EQ(sent[0].param.substr(0, 14), "[300]\r\n1=1,2,\r");
  EXPECT_EQ(sent[1].param.substr(0, 14), "[300]\r\n2=3,4,\r");
  EXPECT_EQ(sent[2].param.substr(0, 12), "[301]\r\n1=5,\r");
  for (const Sent& s : sent) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = s.param.find("\r\n", start)) != std::string::npos) {
      lines.push_back(s.param.substr(start, end - start));
      start = end + 2;
    }
    // The sum stands behind the last line end and has none of its own, so the loop does not pick
    // it up and it is added here as the last line.
    lines.push_back(s.param.substr(start));
    EXPECT_TRUE(CheckTextChecksum(lines)) << s.param;
  }
}

TEST(PacketSplit, LongLineIsCutAtACommaAndContinued) {
  auto sent = Split("[300]\r\n1=11,22,33,44,55,66,77,88,99,\r\n", 40);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].param, "[300]\r\n1=11,22,33,44,55,\r\n");
  // The number after the colon is the position of the first value in the packet, counted from 1:
  // five values went before, so 66 is number 006.
  EXPECT_EQ(sent[1].param, "[300]\r\n1:006=66,77,88,99,\r\n");
}

TEST(PacketSplit, NoValueFitsFails) {
  bool ok = true;
  // The value of 80 characters has no comma inside where it could be cut, and it is longer than
  // the whole limit of 40.
  Split("[300]\r\n1=" + std::string(80, 'x') + ",\r\n", 40, false, &ok);
  EXPECT_FALSE(ok);
}

// Whatever the frame size, the logger's text ends up as the text meant.
struct RoundTrip {
  const char* name;
  std::string text;
  int limit;
  bool withSum;
};

class PacketRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Splits the text, feeds the packets to one store in the order they come, and compares it with a
// second store that loaded the whole text at once. Both sides are read through PartText, so
// differences in layout between packets and source text do not matter.
TEST_P(PacketRoundTrip, LoggerHoldsTheTextAfterApplyingThePackets) {
  const RoundTrip& c = GetParam();
  loggersim::SettingStore device;
  bool ok = SplitSettingPackets("CW", c.limit, c.text, c.withSum, c.withSum ? 14 : 8,
                                [&](const std::string& p, bool) {
                                  std::string body = p;
                                  // The sum is four hex digits without a line end; left in place
                                  // it would reach the store as part of the settings.
                                  if (c.withSum) body.resize(body.size() - 4);  // the sum line
                                  device.Apply(body, {});
                                  return true;
                                });
  ASSERT_TRUE(ok) << c.name;
  loggersim::SettingStore expected;
  expected.Load(c.text);
  EXPECT_EQ(device.PartText(0), expected.PartText(0)) << c.name;
}

// Values(3, "A") gives "A0,A1,A2,", so every value is different and a lost or swapped one shows
// up.
std::string Values(int n, const std::string& prefix) {
  std::string s;
  for (int i = 0; i < n; ++i) s += prefix + std::to_string(i) + ",";
  return s;
}

// The generated lines are far longer than their limits, for instance 230 characters of values
// against 58, so they must be continued over several packets.
INSTANTIATE_TEST_SUITE_P(
    Texts, PacketRoundTrip,
    ::testing::Values(
        RoundTrip{"plain", "[200]\r\n1=Name,64,\r\n5=11,2D00,2D00,100,0,\r\n[300]\r\n1=1,0,\r\n", 58, false},
        RoundTrip{"long line", "[200]\r\n7=" + Values(60, "A") + "\r\n", 58, false},
        RoundTrip{"long line with sums", "[200]\r\n7=" + Values(60, "B") + "\r\n", 64, true},
        RoundTrip{"multi-character key", "[200]\r\n110=" + Values(40, "") + "\r\n111=1,\r\n", 50, false},
        RoundTrip{"table runs", "[400]\r\n1=64,60,10,T,0,0,,\r\n2=7#9,1,2,3,0#13,5,6,7,8,9,A,B,C,D,E,F,10,11,12,\r\n",
                  40, false},
        RoundTrip{"many sections", "[300]\r\n1=1,\r\n[301]\r\n1=2,\r\n[302]\r\n1=3,\r\n[303]\r\n1=4,\r\n", 30,
                  true}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        // Test names may hold only letters, digits and underscores, so "long line" becomes
        // "long_line". The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });


}  // namespace PacketSplitTestFile
