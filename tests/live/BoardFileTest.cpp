// Board files: the text written for a board, reading it back byte for byte,
// older and damaged files, and the window held on the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/BoardFile.h"

namespace BoardFileTestFile {


// Stand-in channels: only their addresses are compared.
T_Channel* const kOilTemp = reinterpret_cast<T_Channel*>(0x1000);
T_Channel* const kSpeed = reinterpret_cast<T_Channel*>(0x2000);

// Expects the name in upper case, so the reader has to convert a stored name before it asks. A
// null result means that no channel has that name.
T_Channel* Find(const std::string& upper) {
  if (upper == "OILT") return kOilTemp;
  if (upper == "SPEED") return kSpeed;
  return nullptr;
}

// The number becomes the second field of the channel line, as in Channel1=Speed,3. The channel is
// compared by address and its members must not be touched, since there is no object behind the
// pointer.
TBoardChannelRef NameOf(const T_Channel& c) {
  return &c == kOilTemp ? TBoardChannelRef{"OilT", 7} : TBoardChannelRef{"Speed", 3};
}

// The limits are chosen so that the per-mille pairs come out whole on the scale 0 to 200: the warn
// range 20 to 150 gives 100 and 750, the alarm range 10 to 180 gives 50 and 900. LimitFrom and
// LimitTo repeat the warn range and have no line of their own in the expected text.
TInstrumentenParameterOneChannel Entry(T_Channel* ch, const char* n1, const char* n2) {
  TInstrumentenParameterOneChannel e;
  e.Channel = ch;
  e.NameOfChannel = ch ? (ch == kOilTemp ? "OilT" : "Speed") : "";
  e.Name1 = n1;
  e.Name2 = n2;
  e.Dimension = "km/h";
  e.FormatStr = "##0.0";
  e.DigitsFrom = 0;
  e.DigitsTo = 4095;
  e.ValueFrom = 0;
  e.ValueTo = 200;
  e.UseWarnForLimits = true;
  e.WarnFrom = 20;
  e.WarnTo = 150;
  e.AlarmFrom = 10;
  e.AlarmTo = 180;
  e.LimitFrom = 20;
  e.LimitTo = 150;
  e.HighAlarmSoundFileName = "/snd/high.wav";
  e.MinAlarmTime = 250;
  return e;
}

std::vector<TBoardSection> Board() {
  TBoardSection meter;
  meter.InstrumentType = 1;
  // The rectangle is left, top, width, height, while the Position line holds left, width, top,
  // height. This one is therefore written as 16,160,32,96.
  meter.Position = TBoardRect{16, 32, 160, 96};
  meter.Params.DrawNames = true;
  meter.Params.ParamArray.push_back(Entry(kSpeed, "Vehicle", "Speed"));
  TBoardSection grid;
  grid.InstrumentType = 17;
  grid.Position = TBoardRect{200, 10, 255, 95};
  grid.ColWidths = {80, 90, 40};
  grid.Params.DrawNames = false;
  grid.Params.ParamArray.push_back(Entry(kOilTemp, "Oil", "OilT"));
  // An entry without a channel, whose value comes from its calculation line.
  TInstrumentenParameterOneChannel calc = Entry(nullptr, "", "Sum");
  calc.IsCalcChannel = true;
  calc.CalcLine = "#Speed*2";
  calc.ValueFrom = calc.ValueTo = 5;  // a zero-width scale
  grid.Params.ParamArray.push_back(calc);
  return {meter, grid};
}

TEST(BoardFile, WrittenTextOfABoard) {
  const std::string text = WriteBoardFile(Board(), TBoardRect{100, 50, 800, 600}, NameOf);
  const std::string first =
      "[0]\r\nInstrumentType=1\r\nPosition=16,160,32,96\r\nDrawNames=1\r\n"
      "Channel1=Speed,3\r\nNames1=Vehicle,Speed\r\nUnit1=km/h\r\nValueFormat1=##0.0\r\nDigitRange1=0,4095\r\n"
      "ValueRange1=0.000000,200.000000\r\nUseWarnForLimits1=1\r\n"
      "WarnRange1=100,750,20.000000,150.000000\r\nAlarmRange1=50,900,10.000000,180.000000\r\n"
      "LowAlarmSound1=\r\nHighAlarmSound1=/snd/high.wav\r\nMinAlarmTime1=250\r\nIsCalcChannel1=0\r\n"
      "CalculationLine1=\r\n\r\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  EXPECT_NE(text.find("[1]\r\nInstrumentType=17\r\nPosition=200,255,10,95\r\nColWidths=80,90,40\r\nDrawNames=0\r\n"),
            std::string::npos);
  // Without a channel both fields of the line stay empty. NameOf must not be asked here, because
  // it answers Speed,3 for whatever is not the oil temperature.
  EXPECT_NE(text.find("Channel2=,\r\nNames2=,Sum\r\n"), std::string::npos);
  // A zero-width scale writes the per-mille pair 0 and 1000.
  EXPECT_NE(text.find("WarnRange2=0,1000,20.000000,150.000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("CalculationLine2=#Speed*2\r\n"), std::string::npos);
  const std::string window = "[WINDOW]\r\nLeft=100\r\nTop=50\r\nWidth=800\r\nHeight=600\r\n\r\n";
  EXPECT_EQ(text.substr(text.size() - window.size()), window);

  // Read back and written again: the same bytes.
  const TBoardFileContent read = ReadBoardFile(text, "a.brd", Find);
  // An empty error text means that the file was read to its end.
  EXPECT_TRUE(read.Error.empty());
  ASSERT_EQ(read.Instruments.size(), 2u);
  EXPECT_EQ(read.Instruments[0].Params.ParamArray[0].Channel, kSpeed);
  EXPECT_EQ(read.Instruments[1].ColWidths, (std::array<int, 3>{80, 90, 40}));
  ASSERT_TRUE(read.Window.has_value());
  EXPECT_FALSE(read.LastSectionIsInstrument);  // ends with [WINDOW]
  EXPECT_EQ(WriteBoardFile(read.Instruments, *read.Window, NameOf), text);
}

// 0.0000005 has no exact binary value, so rounding the stored binary number could go either way;
// the expected text rounds the decimal number as a reader sees it. BoardPerMille places a value on
// a scale: 75 between 50 and 150 is 25 of 100, which gives 250. With equal ends there is no such
// place, and it returns no value instead of dividing by zero.
TEST(BoardFile, FloatsWithSixDecimalsRoundedAsFormatFloat) {
  EXPECT_EQ(BoardFloat(100), "100.000000");
  EXPECT_EQ(BoardFloat(-0.5), "-0.500000");
  EXPECT_EQ(BoardFloat(0.0000005), "0.000001");  // a decimal tie goes away from zero
  EXPECT_EQ(BoardFloat(2.0000025), "2.000003");
  EXPECT_EQ(BoardPerMille(75, 50, 150), 250);
  EXPECT_FALSE(BoardPerMille(1, 5, 5).has_value());
}

// Puts the body into one instrument section of type 1, so that a test needs to spell out just the
// keys it is about.
std::string Section(const std::string& body) { return "[0]\r\nInstrumentType=1\r\n" + body; }

TEST(BoardFile, EntriesNamesAndRanges) {
  std::string many;
  // One channel line more than an instrument may hold; the reader keeps 101 entries and drops the
  // last without failing.
  for (int k = 1; k <= 102; ++k) many += "Channel" + std::to_string(k) + "=x,\r\n";
  EXPECT_EQ(ReadBoardFile(Section(many), "f", Find).Instruments[0].Params.ParamArray.size(), 101u);

  struct Row {
    const char *names, *n1, *n2;
  } rows[] = {{",Temp", "", "Temp"}, {"Oil,", "Oil", ""}, {"Oil", "Oil", ""},
              {"Oil,,Temp", "Oil", "Temp"}, {" Oil , Temp ", "Oil", "Temp"}};
  // An empty field in front of the comma stays an empty first name, but a doubled comma does not
  // make the second name empty. Blanks around a name are cut off.
  for (const Row& r : rows) {
    const TBoardFileContent c = ReadBoardFile(Section(std::string("Channel1=x,\r\nNames1=") + r.names + "\r\n"), "f", Find);
    const auto& e = c.Instruments[0].Params.ParamArray[0];
    EXPECT_EQ(e.Name1, r.n1) << r.names;
    EXPECT_EQ(e.Name2, r.n2) << r.names;
  }
  // Without a Names line both names become "-", which differs from a line that is there with an
  // empty field. The alarm time and the warn flag have defaults of their own.
  const auto absent = ReadBoardFile(Section("Channel1=x,\r\n"), "f", Find).Instruments[0].Params.ParamArray[0];
  EXPECT_EQ(absent.Name1, "-");
  EXPECT_EQ(absent.Name2, "-");
  EXPECT_EQ(absent.MinAlarmTime, 100);
  EXPECT_TRUE(absent.UseWarnForLimits);

  // A channel gone by its stored name is bound by Name2, which the next save
  // writes.
  const auto bound =
      ReadBoardFile(Section("Channel1=Gone,3\r\nNames1=Oil,oilt\r\n"), "f", Find).Instruments[0].Params.ParamArray[0];
  EXPECT_EQ(bound.Channel, kOilTemp);
  // The name is kept as the file spells it, although the lookup that found the channel used upper
  // case.
  EXPECT_EQ(bound.NameOfChannel, "oilt");

  // Blanks around the equals sign and the comma do not matter, whole numbers are accepted for
  // value ranges, and of a format with several parts the one before the semicolon is kept.
  const auto ranges = ReadBoardFile(Section("Channel1=x,\r\nValueRange1=0,5\r\nValueFormat1=0.0;-0.0\r\n"
                                            "DigitRange1 = 10 , 20\r\n"),
                                    "f", Find)
                          .Instruments[0]
                          .Params.ParamArray[0];
  EXPECT_EQ(ranges.ValueFrom, 0);
  EXPECT_EQ(ranges.ValueTo, 5);
  EXPECT_EQ(ranges.FormatStr, "0.0");
  EXPECT_EQ(ranges.DigitsFrom, 10);
  EXPECT_EQ(ranges.DigitsTo, 20);
}

// A key without a number applies to the entries of its section unless an entry has its own, so
// Unit2 wins over Unit for the second entry while both share Names. In LimitRange1 the first two
// fields are per-mille values; the last two, 10.5 and 90, fill the warn, alarm and limit ranges
// together.
TEST(BoardFile, OlderFilesWithSectionWideKeysAndLimitRange) {
  const TBoardFileContent c = ReadBoardFile(
      Section("Unit=bar\r\nNames=A,B\r\nChannel1=x,\r\nChannel2=y,\r\nUnit2=psi\r\nLimitRange1=0,1000,10.5,90\r\n"),
      "f", Find);
  const auto& e1 = c.Instruments[0].Params.ParamArray[0];
  const auto& e2 = c.Instruments[0].Params.ParamArray[1];
  EXPECT_EQ(e1.Dimension, "bar");
  EXPECT_EQ(e2.Dimension, "psi");
  EXPECT_EQ(e2.Name1, "A");
  EXPECT_TRUE(e1.UseWarnForLimits);
  EXPECT_EQ(e1.WarnFrom, 10.5);
  EXPECT_EQ(e1.AlarmFrom, 10.5);
  EXPECT_EQ(e1.AlarmTo, 90);
  EXPECT_EQ(e1.LimitTo, 90);
}

// Lines ahead of the first section are skipped. A section that builds nothing leaves no gap in the
// result, so the index in Instruments is not the section number: Instruments[1] comes from section
// [2], whose type 0x0C is read as hexadecimal 12. A section without channel lines still gets one
// entry.
TEST(BoardFile, PositionTypesAndTheLastSection) {
  const TBoardFileContent c =
      ReadBoardFile("; a comment\r\nstray=1\r\n[0]\r\nInstrumentType=1\r\nPosition=16,160,32,96\r\nChannel1=x,\r\n"
                    "[1]\r\nInstrumentType=20\r\n[2]\r\nInstrumentType=0x0C\r\nChannel1=x,\r\n",
                    "f", Find);
  ASSERT_EQ(c.Instruments.size(), 2u);  // type 20 builds nothing
  EXPECT_EQ(c.Instruments[0].Position, (TBoardRect{16, 32, 160, 96}));
  EXPECT_EQ(c.Instruments[1].InstrumentType, 12);
  // A two-channel type with one entry is completed with an empty one.
  EXPECT_EQ(c.Instruments[1].Params.ParamArray.size(), 2u);
  EXPECT_TRUE(c.LastSectionIsInstrument);  // the reader sends the transmit list
  const TBoardFileContent none = ReadBoardFile(Section(""), "f", Find);
  EXPECT_EQ(none.Instruments[0].Params.ParamArray.size(), 1u);
}

// Section [3] is well formed, yet it is not loaded, because reading stops at the bad number in
// [2]. What was read before it is kept. The second argument of ReadBoardFile is used as the file
// name in the message.
TEST(BoardFile, BadIntegerEndsTheLoadingAtItsSection) {
  const std::string text = Section("Channel1=x,\r\n") + "[1]\r\nInstrumentType=2\r\nChannel1=x,\r\n" +
                           "[2]\r\nInstrumentType=3\r\nPosition=1,2x,3,4\r\n[3]\r\nInstrumentType=4\r\n";
  const TBoardFileContent c = ReadBoardFile(text, "/home/u/b.brd", Find);
  EXPECT_EQ(c.Instruments.size(), 2u);
  EXPECT_EQ(c.Error, "Error in board file /home/u/b.brd, section [2]: '2x' is not a valid integer value");
}

// The size is cut to the desktop first and the position moved after that. A left of 3000 with a
// width of 800 becomes 1920 - 800 = 1120. In the last row the width 2500 is cut to 1920, which
// leaves 0 as the left, and the top becomes 1080 - 400 = 680.
TEST(BoardFile, WindowHeldOnTheDesktop) {
  const TBoardRect desk{0, 0, 1920, 1080};
  struct Row {
    TBoardRect in, out;
  } rows[] = {
      {{3000, 100, 800, 600}, {1120, 100, 800, 600}},
      {{100, -40, 800, 600}, {100, 0, 800, 600}},
      {{100, 100, 800, 2000}, {100, 0, 800, 1080}},
      {{-10, 900, 2500, 400}, {0, 680, 1920, 400}},
  };
  for (const Row& r : rows) EXPECT_EQ(ClampBoardWindow(r.in, desk), r.out) << r.in.Left << "," << r.in.Top;
}

// The input itself is not compared, since the first reading may put it into the regular form; from
// then on the text must not change. In the first input the upper value 0.0000004 is written as
// 0.000000, so the second reading meets a scale of zero width and still has to give the same
// lines. A null lookup and a null naming function are accepted.
TEST(BoardFile, WrittenTextReadsBackIdenticallyForOddInput) {
  const char* inputs[] = {
      "[0]\r\nInstrumentType=1\r\nChannel1=x,\r\nValueRange1=0,0.0000004\r\nNames1=abcdefghijklmnopqrstuvwxyz012345 7,q\r\n",
      "[a]\r\nInstrumentType=12\r\nChannel1= y ,\r\nUnit1=ab cd efg\r\nWarnRange1=1,2,3e2,-0.0000001\r\n",
      "[0]\r\nInstrumentType=17\r\nColWidths=1\r\nChannel1=,\r\nNames1=,,z\r\nCalculationLine1=a = b ; c\r\n",
  };
  for (const char* in : inputs) {
    const TBoardFileContent first = ReadBoardFile(in, "f", nullptr);
    const std::string written = WriteBoardFile(first.Instruments, first.Window.value_or(TBoardRect{}), nullptr);
    const TBoardFileContent second = ReadBoardFile(written, "f", nullptr);
    EXPECT_EQ(WriteBoardFile(second.Instruments, second.Window.value_or(TBoardRect{}), nullptr), written) << in;
  }
}


}  // namespace BoardFileTestFile
