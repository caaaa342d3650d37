// The conversion rules from DBC lines to channel records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dexorn/DbcToLdd.h"
#include "tests/dexorn/RecordingUi.h"

namespace DbcParserTestFile {


// Everything one conversion leaves behind, held by value so that a test can look at it after the
// converter is gone.
struct Converted {
  std::vector<TLoggerChannel> channels;
  RecordingUi ui;
  // Counts lines that were readable but do not fit the channel record. Lines that cannot be read
  // go to ui.messages and leave this at 0.
  int refused = 0;
  std::string summary;
};

// Runs text through splitting and conversion in one step. The converter reports into out.ui while
// it works, so messages and status text are already in place when the results are fetched.
Converted Convert(const std::string& text) {
  Converted out;
  TDbcToLdd conv(out.ui);
  conv.ConvertLines(SplitDbcLines(text), "Importing x.dbc...");
  // Copies each record out, because conv and its channel list end with this function.
  for (int i = 0; i < conv.Channels().Count(); ++i) out.channels.push_back(conv.Channels().GetObject(i)->Data);
  out.refused = conv.RefusedCount();
  out.summary = conv.RefusedSummary();
  return out;
}

// One message with one signal line, then whatever the case adds.
std::string Message(const std::string& id, const std::string& signal, const std::string& more = "") {
  // The blank line closes the message's signal list, so whatever comes in more is read as a new
  // top-level line. The identifier is passed as text and can therefore carry bit 31 for extended
  // frames.
  return "BO_ " + id + " Msg: 8 ECU\n SG_ " + signal + "\n\n" + more;
}

// One row of the table below: the DBC text and the record fields expected from it. p1 is the
// identifier, p2 packs byte order, length and start bit, and p3 packs multiplexer value and switch
// byte.
struct SignalCase {
  const char* what;
  std::string dbc;
  int32_t p1, p2, p3, mode, resolution, dataType;
  float m1, m2;
  const char* unit;
  float sampling;
};

class SignalRule : public testing::TestWithParam<SignalCase> {};

// Checks the fields that are the same for each converted signal, then those that the row varies.
TEST_P(SignalRule, LastChannelHasExpectedFields) {
  const SignalCase& c = GetParam();
  Converted r = Convert(c.dbc);
  // Must stop the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(r.channels.empty()) << c.what;
  // In the multiplexed rows the switch is converted first, so the signal under test is the last
  // channel.
  const TLoggerChannel& ch = r.channels.back();
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(r.ui.messages.empty()) << r.ui.messages.front();
  EXPECT_EQ(ch.Status.Typ, 4);
  EXPECT_EQ(ch.Status.SubTyp, 0xCCF);
  EXPECT_EQ(ch.Status.MainSampling, 400);
  EXPECT_EQ(ch.Format.Format.Pre, 6);
  EXPECT_EQ(ch.Format.Format.Post, 1);
  EXPECT_EQ(ch.Params.P1, c.p1);
  EXPECT_EQ(ch.Params.P2, c.p2);
  EXPECT_EQ(ch.Params.P3, c.p3);
  EXPECT_EQ(ch.Status.Mode, c.mode);
  EXPECT_EQ(ch.Status.Resolution, c.resolution);
  EXPECT_EQ(ch.Calc.DataType, c.dataType);
  // The flag follows the type: unsigned is 0 and leaves it false, while signed (1) and float (3)
  // set it.
  EXPECT_EQ(ch.Calc.GotDataType, c.dataType != 0);
  // An exact comparison, so the factor has to arrive as the same single-precision value as the
  // literal in the row.
  EXPECT_EQ(ch.Calc.Calibration.M1, c.m1);
  EXPECT_EQ(ch.Calc.Calibration.M2, c.m2);
  EXPECT_EQ(ch.Calc.Calibration.D1, 0.0f);
  EXPECT_EQ(ch.Calc.Calibration.D2, 1.0f);
  EXPECT_EQ(ch.Name.Dimension, c.unit);
  EXPECT_EQ(ch.Status.Sampling, c.sampling);
}

// Start bit 8 and length 16 give P2 = 16 * 256 + 8 = 0x1008, the value most rows that use this
// signal expect.
const char* kSpeed = "Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" Vector__XXX";

// P2 is length * 256 + start bit, plus 0x8000 for Motorola order: 0x1008 becomes 0x9008, and
// 255|127@0 fills all 16 bits. Identifier 2147484672 is 0x80000400: bit 31 moves to Mode as 0x800
// and P1 keeps 0x400. A multiplexed signal adds 0x400 to Mode, and m3 with its switch at bit 16,
// byte 2, gives P3 = 0x320. A cycle time in milliseconds becomes a rate, 1000 / 20 = 50. With
// decimal commas, (0,5,0) reads as factor 0 and offset 5.
INSTANTIATE_TEST_SUITE_P(
    Examples, SignalRule,
    testing::Values(
        SignalCase{"plain Intel unsigned", Message("256", kSpeed), 256, 0x1008, 0, 0x40, 16, 0, 0.1f,
                   0, "km/h", 400},
        SignalCase{"Motorola signed", Message("256", "Speed : 8|16@0- (0.1,0) [0|0] \"km/h\" X"),
                   256, 0x9008, 0, 0x40, 16, 1, 0.1f, 0, "km/h", 400},
        SignalCase{"length 17 is 32 bits wide", Message("256", "Wide : 0|17@1+ (1,0) [0|0] \"\" X"),
                   256, 0x1100, 0, 0x40, 32, 0, 1, 0, "", 400},
        SignalCase{"extended identifier", Message("2147484672", kSpeed), 0x400, 0x1008, 0, 0x840, 16,
                   0, 0.1f, 0, "km/h", 400},
        SignalCase{"multiplexed, switch at bit 0",
                   "BO_ 256 M: 8 E\n SG_ Sw M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                   " SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   256, 0x808, 0x300, 0x440, 16, 0, 1, 0, "", 400},
        SignalCase{"multiplexed, switch at bit 16",
                   "BO_ 256 M: 8 E\n SG_ Sw M : 16|8@1+ (1,0) [0|0] \"\" X\n"
                   " SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   256, 0x808, 0x320, 0x440, 16, 0, 1, 0, "", 400},
        SignalCase{"Unit_ prefix dropped", Message("256", "R : 0|16@1+ (1,0) [0|0] \"Unit_rpm\" X"),
                   256, 0x1000, 0, 0x40, 16, 0, 1, 0, "rpm", 400},
        SignalCase{"decimal commas split", Message("256", "C : 0|16@1+ (0,5,0) [0|0] \"\" X"), 256,
                   0x1000, 0, 0x40, 16, 0, 0, 5, "", 400},
        SignalCase{"factor not a number is 0", Message("256", "N : 0|16@1+ (abc,x) [0|0] \"\" X"),
                   256, 0x1000, 0, 0x40, 16, 0, 0, 0, "", 400},
        SignalCase{"exponent and negative offset", Message("256", "E : 0|8@1- (1E-3,-40) [0|0] \"\" X"),
                   256, 0x800, 0, 0x40, 16, 1, 1e-3f, -40, "", 400},
        SignalCase{"negative start bit counts as 0", Message("256", "S : -3|8@1+ (1,0) [0|0] \"\" X"),
                   256, 0x800, 0, 0x40, 16, 0, 1, 0, "", 400},
        SignalCase{"cycle time 20 gives 50",
                   Message("256", kSpeed, "BA_ \"GenMsgCycleTime\" BO_ 256 20;\n"), 256, 0x1008, 0,
                   0x40, 16, 0, 0.1f, 0, "km/h", 50},
        SignalCase{"cycle time not a number gives 100",
                   Message("256", kSpeed, "BA_ \"GenMsgCycleTime\" BO_ 256 x;\n"), 256, 0x1008, 0,
                   0x40, 16, 0, 0.1f, 0, "km/h", 100},
        SignalCase{"cycle time 0 keeps the default",
                   Message("256", kSpeed, "BA_ \"GenMsgCycleTime\" BO_ 256 0;\n"), 256, 0x1008, 0,
                   0x40, 16, 0, 0.1f, 0, "km/h", 400},
        SignalCase{"negative cycle time keeps the default",
                   Message("256", kSpeed, "BA_ \"GenMsgCycleTime\" BO_ 256 -5;\n"), 256, 0x1008, 0,
                   0x40, 16, 0, 0.1f, 0, "km/h", 400},
        SignalCase{"cycle time of an extended message",
                   Message("2147484672", kSpeed, "BA_ \"GenMsgCycleTime\" BO_ 2147484672 100;\n"),
                   0x400, 0x1008, 0, 0x840, 16, 0, 0.1f, 0, "km/h", 10},
        SignalCase{"float value type, name without case",
                   Message("256", "Temp : 0|32@1- (1,0) [0|0] \"C\" X", "SIG_VALTYPE_ 256 temp : 1;\n"),
                   256, 0x2000, 0, 0x40, 32, 3, 1, 0, "C", 400},
        SignalCase{"double value type changes nothing",
                   Message("256", "Temp : 0|32@1+ (1,0) [0|0] \"C\" X", "SIG_VALTYPE_ 256 Temp : 2;\n"),
                   256, 0x2000, 0, 0x40, 32, 0, 1, 0, "C", 400},
        SignalCase{"unit without quotes is empty", Message("256", "U : 0|8@1+ (1,0) [0|0] X"), 256,
                   0x800, 0, 0x40, 16, 0, 1, 0, "", 400},
        SignalCase{"widest accepted signal", Message("256", "W : 255|127@0+ (1,0) [0|0] \"\" X"), 256,
                   0xFFFF, 0, 0x40, 32, 0, 1, 0, "", 400}));

// A CM_ line that names a signal no message has declared must pass without a channel and without a
// message.
TEST(DbcConversion, FileWithoutMessageGivesNoChannel) {
  Converted r = Convert("VERSION \"\"\nBU_: A B\nCM_ SG_ 1 X \"y\";\n");
  EXPECT_TRUE(r.channels.empty());
  EXPECT_TRUE(r.ui.messages.empty());
}

// The signal below such a message is used up with it: it neither becomes a channel nor slips into
// the message that follows.
TEST(DbcConversion, MessageWithIdentifierZeroConsumesItsSignals) {
  // 3221225472 is 0xC0000000: bit 31 set, 29-bit identifier 0.
  Converted r = Convert(Message("3221225472", kSpeed) + Message("512", "Other : 0|8@1+ (1,0) [0|0] \"\" X"));
  // Two signals went in, and only the one of message 512 comes out.
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_EQ(r.channels[0].Name.Name, "Other");
  EXPECT_EQ(r.channels[0].Params.P1, 512);
}

// The blank line closes message 256, so B, although well formed, belongs to no message and gets no
// channel.
TEST(DbcConversion, SignalsEndAtFirstLineThatIsNoSignal) {
  Converted r = Convert("BO_ 256 M: 8 E\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n\n SG_ B : 8|8@1+ (1,0) [0|0] \"\" X\n");
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_EQ(r.channels[0].Name.Name, "A");
}

// BO_TX_BU_ starts with the same three letters as a message line but must not open a message, or
// the count and order below would shift.
TEST(DbcConversion, ChannelsFollowSignalOrderAcrossMessages) {
  Converted r = Convert(
      "BO_TX_BU_ 256 : A;\n"
      "BO_ 256 M: 8 E\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ B : 8|8@1+ (1,0) [0|0] \"\" X\n"
      "BO_ 257 N: 8 E\n SG_ C : 0|8@1+ (1,0) [0|0] \"\" X\n");
  ASSERT_EQ(r.channels.size(), 3u);
  EXPECT_EQ(r.channels[0].Name.Name, "A");
  EXPECT_EQ(r.channels[1].Name.Name, "B");
  EXPECT_EQ(r.channels[2].Name.Name, "C");
  EXPECT_EQ(r.channels[2].Params.P1, 257);
}

// Channels come out as A, Sw, Sw2, B, C. A has m1 and a switch at bit 16, byte 2, so P3 is 0x120.
// B has m2 and a switch at bit 8, byte 1, so P3 is 0x210. A's value can only be right if the whole
// message is searched for its switch before A is converted.
TEST(DbcConversion, SwitchAfterItsSignalsStillGivesTheMessagesOwnByte) {
  // The first message's switch stands after its signals; a later message
  // has a switch elsewhere, which must not leak into the first one.
  Converted r = Convert(
      "BO_ 256 M: 8 E\n SG_ A m1 : 24|8@1+ (1,0) [0|0] \"\" X\n SG_ Sw M : 16|8@1+ (1,0) [0|0] \"\" X\n"
      "BO_ 257 N: 8 E\n SG_ Sw2 M : 8|8@1+ (1,0) [0|0] \"\" X\n SG_ B m2 : 24|8@1+ (1,0) [0|0] \"\" X\n"
      "BO_ 258 O: 8 E\n SG_ C m4 : 24|8@1+ (1,0) [0|0] \"\" X\n");
  ASSERT_EQ(r.channels.size(), 5u);
  EXPECT_EQ(r.channels[0].Params.P3, 0x120);
  EXPECT_EQ(r.channels[1].Params.P3, 0);  // the switch itself is a plain channel
  EXPECT_EQ(r.channels[1].Status.Mode & 0x400, 0);
  EXPECT_EQ(r.channels[3].Params.P3, 0x210);
  // A message without a switch starts again from byte 0.
  EXPECT_EQ(r.channels[4].Params.P3, 0x400);
}

// A start bit is read twice, once when looking for the switch and once when converting, so a bad
// one gives two messages. The two messages in front of the bad line make sure that neither check
// repeats its report for each message in the file.
TEST(DbcConversion, BadStartBitIsReportedOnceByEachCheck) {
  Converted r = Convert(
      "BO_ 255 A: 8 E\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n"
      "BO_ 256 B: 8 E\n SG_ B : 0|8@1+ (1,0) [0|0] \"\" X\n"
      "BO_ 257 C: 8 E\n SG_ Bad : x|8@1+ (1,0) [0|0] \"\" X\n SG_ Ok : 8|8@1+ (1,0) [0|0] \"\" X\n");
  EXPECT_EQ(r.ui.CountStartingWith("Error checking linefor multiplexor: "), 1);
  EXPECT_EQ(r.ui.CountStartingWith("Error converting line: "), 1);
  // Guards the two index accesses below. The order matters too: the switch check reports before
  // the conversion does.
  ASSERT_EQ(r.ui.messages.size(), 2u);
  EXPECT_EQ(r.ui.messages[0],
            "Error checking linefor multiplexor: SG_ Bad : x|8@1+ (1,0) [0|0] \"\" X  'x' is not a valid integer value");
  EXPECT_EQ(r.ui.messages[1],
            "Error converting line: SG_ Bad : x|8@1+ (1,0) [0|0] \"\" X  'x' is not a valid integer value");
  // Only the bad line is lost; the signal after it in the same message still gets its channel.
  ASSERT_EQ(r.channels.size(), 3u);
  EXPECT_EQ(r.channels[2].Name.Name, "Ok");
}

// Shared by the two suites below. The line under test has to name its signal Bad, because both
// look for that name, and reason is matched as a part of the reported text.
struct RefusedCase {
  const char* what;
  std::string dbc;
  const char* reason;
};

// Lines the conversion cannot read: one message each, as before.
class UnreadableSignal : public testing::TestWithParam<RefusedCase> {};

// An unreadable line is shown as a message, and is neither counted as refused nor written to the
// status text.
TEST_P(UnreadableSignal, GetsNoChannelAndOneMessage) {
  const RefusedCase& c = GetParam();
  Converted r = Convert(c.dbc);
  for (const auto& ch : r.channels) EXPECT_NE(ch.Name.Name, "Bad") << c.what;
  ASSERT_EQ(r.ui.messages.size(), 1u) << c.what;
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(r.ui.messages[0].rfind("Error converting line: SG_ Bad", 0), 0u) << r.ui.messages[0];
  EXPECT_NE(r.ui.messages[0].find(c.reason), std::string::npos) << r.ui.messages[0];
  EXPECT_TRUE(r.ui.statusText.empty());
  EXPECT_EQ(r.refused, 0);
}

// For m3M, what follows the first m is read as a number, and "3M" is none. The bad length gives
// one message where a bad start bit gives two, because the switch check does not report it.
INSTANTIATE_TEST_SUITE_P(
    Examples, UnreadableSignal,
    testing::Values(
        RefusedCase{"multiplexed switch m3M",
                    "BO_ 1 M: 8 E\n SG_ Sw M : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Bad m3M : 8|8@1+ (1,0) [0|0] \"\" X\n",
                    "'3M' is not a valid integer value"},
        RefusedCase{"length not a number", Message("1", "Bad : 0|z@1+ (1,0) [0|0] \"\" X"),
                    "'z' is not a valid integer value"}));

// Lines the channel record cannot hold: no message of their own, a line in
// the status window's text each, and one summary.
class RefusedSignal : public testing::TestWithParam<RefusedCase> {};

// Here the line is readable but its values do not fit, so the report goes to the status text and
// the summary, and the message list stays empty.
TEST_P(RefusedSignal, IsLeftOutAndNamedInTheStatusText) {
  const RefusedCase& c = GetParam();
  Converted r = Convert(c.dbc);
  for (const auto& ch : r.channels) EXPECT_NE(ch.Name.Name, "Bad") << c.what;
  EXPECT_TRUE(r.ui.messages.empty()) << r.ui.messages.front();
  ASSERT_EQ(r.ui.statusText.size(), 1u) << c.what;
  EXPECT_EQ(r.ui.statusText[0].rfind("Error converting line: SG_ Bad", 0), 0u) << r.ui.statusText[0];
  EXPECT_NE(r.ui.statusText[0].find(c.reason), std::string::npos) << r.ui.statusText[0];
  EXPECT_EQ(r.refused, 1);
  // With one line left out the summary uses the singular, then gives the count and the reason
  // after a carriage return.
  EXPECT_EQ(r.summary.rfind("1 signal was left out:\r1 ", 0), 0u) << r.summary;
  // The summary quotes the status line whole, so the user sees the same text in both places.
  EXPECT_NE(r.summary.find(r.ui.statusText[0]), std::string::npos) << r.summary;
}

// Most rows sit just past a limit: length 128 after 127, start bit 256 and multiplexer value 256
// after 255. A switch at bit 128 lies in byte 128 / 8 = 16, one above 15; the switch itself still
// converts, so just one line is refused. 1E39 and -1E300 are valid as doubles but exceed the
// single range of about 3.4E38.
INSTANTIATE_TEST_SUITE_P(
    Examples, RefusedSignal,
    testing::Values(
        RefusedCase{"length 128", Message("1", "Bad : 0|128@1+ (1,0) [0|0] \"\" X"),
                    "  signal length 128 outside 0..127"},
        RefusedCase{"negative length", Message("1", "Bad : 0|-1@1+ (1,0) [0|0] \"\" X"),
                    "  signal length -1 outside 0..127"},
        RefusedCase{"start bit 256", Message("1", "Bad : 256|8@1+ (1,0) [0|0] \"\" X"),
                    "  start bit 256 above 255"},
        RefusedCase{"multiplexer value 256",
                    "BO_ 1 M: 8 E\n SG_ Sw M : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Bad m256 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                    "  multiplexer value 256 outside 0..255"},
        RefusedCase{"switch byte 16",
                    "BO_ 1 M: 8 E\n SG_ Sw M : 128|8@1+ (1,0) [0|0] \"\" X\n SG_ Bad m1 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                    "  multiplexer switch byte 16 above 15"},
        RefusedCase{"factor beyond the single range", Message("1", "Bad : 0|8@1+ (1E39,0) [0|0] \"\" X"),
                    "  Floating point overflow"},
        RefusedCase{"offset beyond the single range", Message("1", "Bad : 0|8@1+ (1,-1E300) [0|0] \"\" X"),
                    "  Floating point overflow"}));

// Also checks that lines are grouped by the kind of reason and not by their full text: start bits
// 300, 256 and 511 differ but count as one reason.
TEST(DbcConversion, SummaryCountsEachReasonAndNamesTheFirstFiveLines) {
  // Worked out by hand: 3 start bits, 2 lengths, 1 factor; six lines, the
  // first five named in file order.
  std::string dbc = "BO_ 1 M: 64 E\n";
  // A, C and F fail on the start bit, B and E on the length, D on the factor.
  const char* bad[] = {"A : 300|8@1+ (1,0) [0|0] \"\" X", "B : 0|200@1+ (1,0) [0|0] \"\" X",
                       "C : 256|8@1+ (1,0) [0|0] \"\" X", "D : 0|8@1+ (1E39,0) [0|0] \"\" X",
                       "E : 0|128@1+ (1,0) [0|0] \"\" X", "F : 511|8@1+ (1,0) [0|0] \"\" X"};
  for (const char* line : bad) dbc += std::string(" SG_ ") + line + "\n";
  dbc += " SG_ Good : 0|8@1+ (1,0) [0|0] \"\" X\n";
  Converted r = Convert(dbc);
  // Six refusals in a row do not end the message; the good signal after them is still converted.
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_TRUE(r.ui.messages.empty());
  EXPECT_EQ(r.refused, 6);
  ASSERT_EQ(r.ui.statusText.size(), 6u);
  // Lines are separated by a carriage return alone, and an empty line divides the counts from the
  // quoted lines. Six refused less five quoted leaves "and 1 more".
  EXPECT_EQ(r.summary,
            "6 signals were left out:\r"
            "3 start bit above 255\r"
            "2 signal length outside 0..127\r"
            "1 factor or offset beyond the single range\r"
            "\r"
            "Error converting line: SG_ A : 300|8@1+ (1,0) [0|0] \"\" X  start bit 300 above 255\r"
            "Error converting line: SG_ B : 0|200@1+ (1,0) [0|0] \"\" X  signal length 200 outside 0..127\r"
            "Error converting line: SG_ C : 256|8@1+ (1,0) [0|0] \"\" X  start bit 256 above 255\r"
            "Error converting line: SG_ D : 0|8@1+ (1E39,0) [0|0] \"\" X  Floating point overflow\r"
            "Error converting line: SG_ E : 0|128@1+ (1,0) [0|0] \"\" X  signal length 128 outside 0..127\r"
            "and 1 more");
  // The limit of five applies to the summary only; the sixth line is still in the status text in
  // full.
  EXPECT_EQ(r.ui.statusText[5], "Error converting line: SG_ F : 511|8@1+ (1,0) [0|0] \"\" X  start bit 511 above 255");
}

// An empty summary, and not one that reports 0 signals.
TEST(DbcConversion, NothingLeftOutGivesNoSummary) {
  Converted r = Convert(Message("256", kSpeed));
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(r.summary, "");
}

// One row for a message whose switch is refused or lies too far into the frame. The multiplexed
// signal has to be called Val, since the test finds it by that name.
struct SwitchCase {
  const char* what;
  std::string dbc;
  int refused;          // lines left out
  const char* switchOf; // the switch line named for the m<n> signals ("" none)
  int32_t p3;           // of the channel "Val" when it is converted, else -1
};

class RefusedSwitch : public testing::TestWithParam<SwitchCase> {};

// A switch line that gets no channel switches nothing: its m<n> signals are
// left out naming it, wherever they stand, and never take its byte.
TEST_P(RefusedSwitch, LeavesOutItsSignalsNamingTheSwitchLine) {
  const SwitchCase& c = GetParam();
  Converted r = Convert(c.dbc);
  EXPECT_EQ(r.refused, c.refused) << c.what;
  // Counts the status lines that blame the switch. The refused switch line has a report of its
  // own, which lacks this wording and is not counted.
  int named = 0;
  for (const auto& t : r.ui.statusText)
    if (*c.switchOf && t.find(std::string("multiplexer switch line left out: ") + c.switchOf) != std::string::npos)
      ++named;
  // Points into r.channels, which is not changed afterwards, so the pointer stays valid.
  const TLoggerChannel* val = nullptr;
  for (const auto& ch : r.channels)
    if (ch.Name.Name == "Val") val = &ch;
  // A negative p3 means that Val must have no channel; it then names the switch exactly once, or
  // not at all when the switch itself was kept.
  if (c.p3 < 0) {
    EXPECT_EQ(val, nullptr) << c.what;
    EXPECT_EQ(named, *c.switchOf ? 1 : 0) << c.what;
  } else {
    // Ends the test before the null pointer would be read.
    ASSERT_NE(val, nullptr) << c.what;
    EXPECT_EQ(val->Params.P3, c.p3) << c.what;
    EXPECT_EQ(named, 0) << c.what;
  }
}

// Bit 300 and length 200 do not fit, so the switch and Val are both left out: 2. Bit 200 fits the
// record, but 200 / 8 = 25 is above 15, so only Val is lost: 1. In the last row only the first
// message's switch is refused; Val uses its own message's switch at bit 16, and m3 with byte 2
// gives 0x320.
INSTANTIATE_TEST_SUITE_P(
    Examples, RefusedSwitch,
    testing::Values(
        SwitchCase{"switch at bit 300 before its signal",
                   "BO_ 1 M: 64 E\n SG_ Sw M : 300|8@1+ (1,0) [0|0] \"\" X\n SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   2, "SG_ Sw M : 300|8@1+ (1,0) [0|0] \"\" X", -1},
        SwitchCase{"switch at bit 300 after its signal",
                   "BO_ 1 M: 64 E\n SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n SG_ Sw M : 300|8@1+ (1,0) [0|0] \"\" X\n",
                   2, "SG_ Sw M : 300|8@1+ (1,0) [0|0] \"\" X", -1},
        SwitchCase{"switch of length 200",
                   "BO_ 1 M: 64 E\n SG_ Sw M : 16|200@1+ (1,0) [0|0] \"\" X\n SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   2, "SG_ Sw M : 16|200@1+ (1,0) [0|0] \"\" X", -1},
        SwitchCase{"switch at bit 200 is kept, its byte 25 is too far",
                   "BO_ 1 M: 64 E\n SG_ Sw M : 200|8@1+ (1,0) [0|0] \"\" X\n SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   1, "", -1},
        SwitchCase{"the next message's switch is its own",
                   "BO_ 1 M: 64 E\n SG_ Sw M : 300|8@1+ (1,0) [0|0] \"\" X\n"
                   "BO_ 2 N: 8 E\n SG_ Sw2 M : 16|8@1+ (1,0) [0|0] \"\" X\n SG_ Val m3 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                   1, "", 0x320}));

// Both messages have a signal called Speed, so a comment has to match on identifier and name
// together. A comment for an unknown signal is passed over, and the comma inside the quotes stays
// in the text.
TEST(DbcConversion, CommentReachesOnlyTheSignalOfItsMessage) {
  Converted r = Convert(Message("256", kSpeed) + Message("512", kSpeed) +
                        "CM_ SG_ 256 Speed \"Vehicle speed, front axle\";\n"
                        "CM_ SG_ 256 Unknown \"nobody\";\n");
  ASSERT_EQ(r.channels.size(), 2u);
  EXPECT_EQ(r.channels[0].Name.SensorInfo, "Vehicle speed, front axle");
  EXPECT_EQ(r.channels[1].Name.SensorInfo, "");
}

// The later comment replaces the earlier one even when it is empty.
TEST(DbcConversion, EmptyCommentGivesEmptySensorInfo) {
  Converted r = Convert(Message("256", kSpeed) + "CM_ SG_ 256 Speed \"first\";\nCM_ SG_ 256 Speed \"\";\n");
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_EQ(r.channels[0].Name.SensorInfo, "");
}

// The text is split into lines before comments are read, so the closing quote is on another line
// and must not be required. The comment carries the identifier with bit 31 still set and must
// still find its message.
TEST(DbcConversion, CommentOverSeveralLinesKeepsItsFirstLine) {
  Converted r = Convert(Message("2147484672", kSpeed) +
                        "CM_ SG_ 2147484672 Speed \"line one\r\nline two\";\n");
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_EQ(r.channels[0].Name.SensorInfo, "line one");
}

// The limits are 128 characters for the name, 16 for the unit and 255 for the comment. The comment
// line names the signal by its first 128 characters, so it is matched against the name as cut.
TEST(DbcConversion, TextsAreCutToTheirFieldLengths) {
  const std::string longName(200, 'N'), longUnit(40, 'u'), longComment(400, 'c');
  Converted r = Convert(Message("256", longName + " : 0|8@1+ (1,0) [0|0] \"" + longUnit + "\" X") +
                        "CM_ SG_ 256 " + longName.substr(0, 128) + " \"" + longComment + "\";\n");
  ASSERT_EQ(r.channels.size(), 1u);
  EXPECT_EQ(r.channels[0].Name.Name.view(), longName.substr(0, 128));
  EXPECT_EQ(r.channels[0].Name.Dimension.view(), longUnit.substr(0, 16));
  EXPECT_EQ(r.channels[0].Name.SensorInfo.view(), longComment.substr(0, 255));
}

// The text has seven lines, which is the maximum. Two of them are BO_ lines and make no step, so
// the counter stops at 5, short of the maximum.
TEST(DbcConversion, ProgressCountsEveryConsumedLineButMessageLines) {
  const std::string text = "VERSION \"\"\n\nBO_ 256 M: 8 E\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n\n"
                           "BO_ 257 N: 8 E\n SG_ B : 0|8@1+ (1,0) [0|0] \"\" X\n";
  Converted r = Convert(text);
  EXPECT_EQ(r.ui.max, 7);
  EXPECT_EQ(r.ui.steps, 5);
  EXPECT_EQ(r.ui.captions, std::vector<std::string>{"Importing x.dbc..."});
}

// Unlike a bad signal line, which is reported and skipped, a message identifier that is not a
// decimal number throws out of ConvertLines.
TEST(DbcConversion, UnreadableMessageIdentifierEndsTheConversion) {
  RecordingUi ui;
  TDbcToLdd conv(ui);
  EXPECT_THROW(conv.ConvertLines(SplitDbcLines("BO_ 0x100 M: 8 E\n"), "c"), EDbcConversionError);
}

// Text comes out as Windows-1252 whatever the encoding of the file.
TEST(DbcText, ByteOrderMarkSelectsEncoding) {
  // "BO_ é" in each encoding; without a mark the bytes are Windows-1252.
  EXPECT_EQ(DecodeDbcText("\xEF\xBB\xBF" "BO_ \xC3\xA9"), "BO_ \xE9");
  // The length is given because the zero bytes would otherwise end the string: 2 bytes of mark and
  // 6 characters of 2 bytes make 14. The literal is split after the mark because B is a hex digit
  // and would join the escape. The last character, U+20AC, is the euro sign, 0x80 in Windows-1252.
  EXPECT_EQ(DecodeDbcText(std::string("\xFF\xFE" "B\0O\0_\0 \0\xE9\0\xAC\x20", 14)), "BO_ \xE9\x80");
  EXPECT_EQ(DecodeDbcText(std::string("\xFE\xFF\0B\0O\0_\0 \0\xE9", 12)), "BO_ \xE9");
  EXPECT_EQ(DecodeDbcText("BO_ \xE9\xC3"), "BO_ \xE9\xC3");
}

// A carriage return with line feed counts as one line end, and each of the two alone also counts.
TEST(DbcText, AllLineEndsSplit) {
  EXPECT_EQ(SplitDbcLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The empty line in the middle must survive, since it ends a message's signals, while a line end
  // at the very end adds no empty line.
  EXPECT_EQ(SplitDbcLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitDbcLines("").empty());
}


}  // namespace DbcParserTestFile
