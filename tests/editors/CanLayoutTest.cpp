// The byte layout of a CAN-received channel: loading a layout word replays
// its bytes as clicks, clicks assign and release bytes, the byte order can
// be reversed, and the identifier, mask and float flag go back into the
// record. Expected words worked out by hand from the layout word's bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/interface/CanLayout.h"
#include "settings/Channel.h"

namespace CanLayoutTestFile {


// Checks the byte layout of a CAN channel without a window. Load puts a layout word and a
// resolution into the channel and hands it to the layout, the tests then click bytes or type into
// the fields, and StoredP2 reads the resulting word back through GetData. Messages and change
// reports arrive through two sinks that fill shown and changes, so a test can tell loading from a
// user's edit. Bytes are clicked by tags 1 to 8, which stand for data bytes 0 to 7.
struct Shown {
  int id;
  std::string p1, p2;
  bool operator==(const Shown&) const = default;
};

class CanLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both sinks write into members of the fixture, and they are set before the first Load so that
    // messages raised while loading are caught too.
    layout.SetMessageSink([this](int id, const std::string& a, const std::string& b) { shown.push_back({id, a, b}); });
    layout.SetChangeSink([this] { ++changes; });
    channel.Data.Status.Typ = 4;
    channel.Data.Params.P1 = 0x123;
  }
  // The low byte of p2 is the start bit, the bits above it the length, and 0x8000 marks Motorola
  // order: 0x9010 is 16 bits from bit 16, so data bytes 2 and 3, in Motorola order. The resolution
  // limits how many bytes may be assigned.
  void Load(std::int32_t p2, std::int32_t resolution) {
    channel.Data.Params.P2 = p2;
    channel.Data.Status.Resolution = resolution;
    layout.SetData(setting, &channel);
  }
  // GetData puts identifier and layout word into the record passed in, here a copy. The float flag
  // and the mask go to the channel given to SetData, which is why tests look at channel.Data.Calc
  // afterwards.
  std::int32_t StoredP2() {
    TLoggerChannel record = channel.Data;
    layout.GetData(record);
    return record.Params.P2;
  }
  // The order in which the bytes were assigned, 0 for a free one. Number 1 is the lowest byte of
  // the value, so Intel numbers rise with the data byte and Motorola numbers fall.
  std::vector<int> Numbers() const {
    std::vector<int> n;
    for (int t = 1; t <= 8; ++t) n.push_back(layout.Number(t));
    return n;
  }
  // A free byte shows its index, tag - 1. Two assigned bytes show Lo and Hi, four show LL, LH, HL
  // and HH from number 1 upwards.
  std::vector<std::string> Captions() const {
    std::vector<std::string> c;
    for (int t = 1; t <= 8; ++t) c.push_back(layout.Caption(t));
    return c;
  }

  TSetting setting;
  T_Channel channel;
  TCanLayout layout;
  std::vector<Shown> shown;
  int changes = 0;
};

// One layout word with the numbers and order it must load to, and the word that must come back.
// The two words differ where the load had to correct something.
struct LoadCase {
  const char* what;
  std::int32_t p2, resolution;
  std::vector<int> numbers;  // data bytes 0..7
  TCanByteOrder format;
  std::int32_t stored;
};

// One layout object takes all cases in turn, so each load must also clear the bytes of the one
// before. In the last case 0x1038 asks for 16 bits from bit 56: only byte 7 is left, and the word
// comes back as 0x0838, 8 bits.
TEST_F(CanLayoutTest, LoadingReplaysTheLayoutAndStoresItBack) {
  const std::vector<LoadCase> cases = {
      {"nothing assigned", 0, 16, {0, 0, 0, 0, 0, 0, 0, 0}, TCanByteOrder::None, 0},
      {"one byte at byte 1", 0x0808, 8, {0, 1, 0, 0, 0, 0, 0, 0}, TCanByteOrder::None, 0x0808},
      {"one byte never Motorola", 0x8808, 8, {0, 1, 0, 0, 0, 0, 0, 0}, TCanByteOrder::None, 0x0808},
      {"Intel bytes 2, 3", 0x1010, 16, {0, 0, 1, 2, 0, 0, 0, 0}, TCanByteOrder::Intel, 0x1010},
      {"Motorola bytes 2, 3", 0x9010, 16, {0, 0, 2, 1, 0, 0, 0, 0}, TCanByteOrder::Motorola, 0x9010},
      {"Motorola bytes 4..7", 0xA020, 32, {0, 0, 0, 0, 4, 3, 2, 1}, TCanByteOrder::Motorola, 0xA020},
      {"Intel 24 bits at 0", 0x1800, 24, {1, 2, 3, 0, 0, 0, 0, 0}, TCanByteOrder::Intel, 0x1800},
      {"resolution 12 takes two bytes", 0x1000, 12, {1, 2, 0, 0, 0, 0, 0, 0}, TCanByteOrder::Intel, 0x1000},
      {"beyond byte 7: as far as it goes", 0x1038, 16, {0, 0, 0, 0, 0, 0, 0, 1}, TCanByteOrder::Intel, 0x0838},
  };
  for (const auto& c : cases) {
    Load(c.p2, c.resolution);
    EXPECT_EQ(Numbers(), c.numbers) << c.what;
    EXPECT_EQ(layout.Format(), c.format) << c.what;
    EXPECT_EQ(StoredP2(), c.stored) << c.what;
  }
  // The replayed clicks use the same rules as a user's, but must not be reported as edits.
  EXPECT_EQ(changes, 0) << "loading is no user edit";
  EXPECT_TRUE(shown.empty());
}

TEST_F(CanLayoutTest, MotorolaFourBytesAreClickedFromByteSevenDown) {
  Load(0xA020, 32);
  // byte 7 was clicked first: number 1; byte 4 last: number 4
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "2", "3", "HH", "HL", "LH", "LL"}));
  EXPECT_TRUE(layout.FloatEnabled()) << "the fourth byte enables the float box";
}

// The word asks for two bytes and the resolution allows one. The second replayed click is refused
// with the resolution, 8, and the number of bytes already assigned, 1, so 0x0800 is left.
TEST_F(CanLayoutTest, AWiderStoredLayoutIsShortenedWithAMessage) {
  Load(0x1000, 8);
  EXPECT_EQ(shown, (std::vector<Shown>{{4000402, "8", "1"}}));
  EXPECT_EQ(StoredP2(), 0x0800);
}

TEST_F(CanLayoutTest, SwitchingTheByteOrderRenumbersTheBytes) {
  Load(0x1010, 16);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "Lo", "Hi", "4", "5", "6", "7"}));
  layout.SelectFormat(TCanByteOrder::Motorola);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "Hi", "Lo", "4", "5", "6", "7"}));
  EXPECT_EQ(layout.Format(), TCanByteOrder::Motorola);
  EXPECT_EQ(StoredP2(), 0x9010);
  // How often a renumbering reports is left open, so the count is set back before the exact check
  // that follows.
  EXPECT_GE(changes, 1);
  changes = 0;
  layout.SelectFormat(TCanByteOrder::Motorola);
  EXPECT_EQ(StoredP2(), 0x9010) << "the same order: nothing renumbered";
  EXPECT_EQ(changes, 1) << "but reported";
  layout.SelectFormat(TCanByteOrder::Intel);
  EXPECT_EQ(StoredP2(), 0x1010);

  Load(0x2000, 32);
  layout.SelectFormat(TCanByteOrder::Motorola);
  // The same four bytes stay assigned and only their numbers turn round, so the stored word gains
  // 0x8000 and keeps start and length.
  EXPECT_EQ(Numbers(), (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(StoredP2(), 0xA000);
  EXPECT_TRUE(shown.empty());
}

TEST_F(CanLayoutTest, OnlyTheLastAssignedByteIsReleased) {
  Load(0x1800, 24);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"LL", "LH", "HL", "3", "4", "5", "6", "7"}));
  // Bytes 0 and 1 carry numbers 1 and 2 while 3 is the last. Releasing one of them would leave a
  // gap in the numbers, so the clicks do nothing and raise no message.
  layout.ClickByte(1);
  layout.ClickByte(2);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0})) << "not the last assigned: nothing";
  layout.ClickByte(3);
  // With two bytes left the captions go back to the short Lo and Hi.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Lo", "Hi", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(layout.Format(), TCanByteOrder::Intel);
  layout.ClickByte(2);
  EXPECT_EQ(layout.LastUsedNumber(), 1);
  EXPECT_EQ(layout.Format(), TCanByteOrder::None) << "one byte left: no order";
  layout.ClickByte(1);
  EXPECT_EQ(layout.LastUsedNumber(), 0);
  EXPECT_EQ(StoredP2(), 0);
  EXPECT_TRUE(shown.empty());
}

// A new byte must lie directly beside the one assigned last, and the second byte fixes the order:
// below the first gives Motorola, above it Intel. Refused clicks bring a message and leave the
// numbers as they are.
TEST_F(CanLayoutTest, AssignmentFollowsTheRules) {
  Load(0, 32);
  layout.ClickByte(3);                                   // byte 2: Lo
  layout.ClickByte(6);                                   // not next to number 1
  EXPECT_EQ(shown, (std::vector<Shown>{{4000401, "", ""}}));
  // A first byte alone is not reported, and neither is a refused one.
  EXPECT_EQ(changes, 0);
  layout.ClickByte(2);                                   // byte 1 below: Motorola
  EXPECT_EQ(layout.Format(), TCanByteOrder::Motorola);
  EXPECT_EQ(changes, 1) << "the second byte reports the change";
  // Byte 3 touches byte 2, which has number 1, but the last assigned is byte 1, so the run may
  // only grow downwards.
  layout.ClickByte(4);                                   // next to 1, not to 2
  EXPECT_EQ(shown.back(), (Shown{4000401, "", ""}));
  layout.ClickByte(1);                                   // next to 2: HL
  EXPECT_EQ(Captions(), (std::vector<std::string>{"HL", "LH", "LL", "3", "4", "5", "6", "7"}));
  EXPECT_FALSE(layout.FloatEnabled());
  layout.ClickByte(4);                                   // not next to 3
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 2, 1, 0, 0, 0, 0, 0}));

  channel.Data.Status.Resolution = 24;
  Load(0x1800, 24);
  // The list still holds the three refusals from above.
  shown.clear();
  layout.ClickByte(4);
  EXPECT_EQ(shown, (std::vector<Shown>{{4000402, "24", "3"}}));
  EXPECT_EQ(layout.LastUsedNumber(), 3);
}

// A mark replaces the caption and blocks the byte, even though the resolution would still allow
// two. Each refused click brings its own message.
TEST_F(CanLayoutTest, MarkedBytesRefuseClicks) {
  Load(0, 16);
  layout.SetByteMark(3, "MUX");
  layout.SetByteMark(4, "SID");
  layout.ClickByte(3);
  layout.ClickByte(4);
  EXPECT_EQ(shown, (std::vector<Shown>{{4000400, "", ""}, {4000400, "", ""}}));
  EXPECT_EQ(layout.LastUsedNumber(), 0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "MUX", "SID", "4", "5", "6", "7"}));
  // The same channel again is enough: SetData drops the marks whichever channel it gets.
  layout.SetData(setting, &channel);
  EXPECT_EQ(layout.Caption(3), "2") << "a new channel starts without marks";
}

TEST_F(CanLayoutTest, TheFloatFlagSurvivesOnlyWithFourBytes) {
  // Bit 0x2 is the float flag. The other bit is set as well, to show that it is left alone.
  channel.Data.Calc.DataType = 0x3;
  Load(0x2000, 32);
  EXPECT_TRUE(layout.FloatEnabled());
  EXPECT_TRUE(layout.FloatChecked());
  layout.ClickByte(2);  // not the last: nothing, the box is disabled but keeps its mark
  EXPECT_FALSE(layout.FloatEnabled());
  EXPECT_TRUE(layout.FloatChecked());
  // All four bytes are still assigned, so the flag stays although the box is disabled: the bytes
  // and the mark decide, not whether the box can be clicked.
  StoredP2();
  EXPECT_EQ(channel.Data.Calc.DataType, 0x3);
  layout.ClickByte(4);  // release the fourth byte
  EXPECT_FALSE(layout.FloatEnabled());
  EXPECT_FALSE(layout.FloatChecked());
  EXPECT_EQ(StoredP2(), 0x1800);
  EXPECT_EQ(channel.Data.Calc.DataType, 0x1) << "only the float bit is cleared";

  channel.Data.Calc.DataType = 0x2;
  Load(0x1800, 32);  // three bytes with the flag: checked, but stored without it
  EXPECT_EQ(StoredP2(), 0x1800);
  EXPECT_EQ(channel.Data.Calc.DataType, 0);

  changes = 0;
  layout.SetFloatChecked(true);
  EXPECT_EQ(changes, 1) << "the user's click is reported";
}

// An identifier of 0 means no message to receive, so the word 0x2000 comes back as 0 and the float
// flag goes with it, although four bytes were loaded.
TEST_F(CanLayoutTest, IdentifierZeroClearsTheLayoutAndTheFloatFlag) {
  channel.Data.Params.P1 = 0;
  channel.Data.Calc.DataType = 0x2;
  Load(0x2000, 32);
  TLoggerChannel record = channel.Data;
  layout.GetData(record);
  EXPECT_EQ(record.Params.P1, 0);
  EXPECT_EQ(record.Params.P2, 0);
  EXPECT_EQ(channel.Data.Calc.DataType, 0);

  Load(0x2000, 32);
  layout.SetIdText("XYZ");  // unreadable: 0
  layout.GetData(record);
  EXPECT_EQ(record.Params.P2, 0);
}

// Sub-type and mode each carry a bit 0x800, and only both together make a 29-bit identifier. The
// text is what the field shows for p1, the last value what goes back into the record.
struct IdCase {
  const char* what;
  std::int32_t subTyp, mode, p1;
  const char* text;
  std::int32_t stored;
};

// The identifier is cut to its width when loaded: 0x12345 leaves 0x345 in 11 bits, 0xF2345678
// leaves 0x12345678 in 29. The field pads with zeros to 3 or 8 digits.
TEST_F(CanLayoutTest, IdentifierFieldByExtendedFlags) {
  const std::vector<IdCase> cases = {
      {"11 bits", 0, 0, 0x12345, "345", 0x345},
      {"mode without sub-type: cut to 11 bits", 0, 0x800, 0x12345, "345", 0x345},
      {"sub-type without mode", 0x800, 0, 0x12345, "345", 0x345},
      {"29 bits", 0x800, 0x800, static_cast<std::int32_t>(0xF2345678), "12345678", 0x12345678},
      {"short identifier padded", 0, 0, 0x7, "007", 0x7},
  };
  for (const auto& c : cases) {
    channel.Data.Status.SubTyp = c.subTyp;
    channel.Data.Status.Mode = c.mode;
    channel.Data.Params.P1 = c.p1;
    Load(0x0800, 8);
    EXPECT_EQ(layout.IdText(), c.text) << c.what;
    EXPECT_EQ(layout.IdLength(), (c.subTyp & c.mode & 0x800) ? 8 : 3) << c.what;
    // A fresh record, not a copy of the channel, so both values checked below must come from the
    // layout.
    TLoggerChannel record;
    layout.GetData(record);
    EXPECT_EQ(record.Params.P1, c.stored) << c.what;
    EXPECT_EQ(record.Params.P2, 0x0800) << c.what;
  }
}

// The low part of P3 picks the bus, counted over the CAN and CCP entries alone. RS232 and Radio
// are passed over, so port 0 is CAN1, port 1 is CCP2, and port 2 finds nothing.
TEST_F(CanLayoutTest, CheckIdWarnsAboutTheBusOwnSendIdentifiers) {
  AddInterface(setting.InterfaceSetting, 2).Name = "RS232";
  TInterface& can = AddInterface(setting.InterfaceSetting, 1);
  can.Name = "CAN1";
  std::get<TCanInterface>(can.Additional).SendIds = {0x100, 0x200};
  TInterface& radio = AddInterface(setting.InterfaceSetting, 4);
  radio.Name = "Radio";
  std::get<TRadioInterface>(radio.Additional).RadioList3 = {0x300};
  TInterface& ccp = AddInterface(setting.InterfaceSetting, 6);
  ccp.Name = "CCP2";
  std::get<TCcpVariantInterface>(ccp.Additional).SendIds = {0x400};
  struct CheckCase {
    int port;
    const char* text;
    bool warned;
    const char* name;
  };
  const std::vector<CheckCase> cases = {
      {0, "200", true, "CAN1"},  {0, "400", false, ""}, {1, "400", true, "CCP2"},
      {1, "300", false, ""},     {2, "100", false, ""}, {0, "20", false, ""},
      {0, "000", false, ""},     {0, "201", false, ""},
  };
  for (const auto& c : cases) {
    channel.Data.Params.P3 = 0x100 | c.port;
    Load(0x0800, 8);
    // Cleared after the load, so what is found below comes from the typed text. "20" is too short
    // to be checked, and "000" and "201" match no send identifier.
    shown.clear();
    layout.SetIdText(c.text);
    if (c.warned) {
      EXPECT_EQ(shown, (std::vector<Shown>{{2600006, c.name, ""}})) << c.port << " " << c.text;
    } else {
      EXPECT_TRUE(shown.empty()) << c.port << " " << c.text;
    }
  }
  channel.Data.Params.P1 = 0x200;
  channel.Data.Params.P3 = 0;
  Load(0x0800, 8);
  EXPECT_TRUE(shown.empty()) << "loading checks nothing";
  // True means a clash was found: 0x200 is one of CAN1's send identifiers. Loading the same
  // identifier had said nothing.
  EXPECT_TRUE(layout.CheckId());
  // The frame keeps its own copy of the interfaces.
  std::get<TCanInterface>(setting.InterfaceSetting[1].Data.Additional).SendIds.clear();
  EXPECT_TRUE(layout.CheckId());
}

// Mode bit 0x100 shows the mask. Up to 16 bits it has 4 digits, from 17 on 8, so 0x12345 is shown
// as "2345" at 16 bits.
TEST_F(CanLayoutTest, MaskFieldWidthAndValue) {
  channel.Data.Status.Mode = 0x100;
  channel.Data.Calc.MaskValue = 0x12345;
  Load(0x1000, 16);
  EXPECT_TRUE(layout.MaskVisible());
  EXPECT_EQ(layout.MaskDigits(), 4);
  EXPECT_EQ(layout.MaskText(), "2345");
  StoredP2();
  // The field cannot show the leading 1, so writing back its text unasked would lose it. The
  // channel's mask is replaced only after an edit.
  EXPECT_EQ(channel.Data.Calc.MaskValue, 0x12345) << "not edited: kept whole";
  EXPECT_EQ(changes, 0) << "loading is no user edit";
  layout.SetMaskText("00FF");
  EXPECT_EQ(changes, 1) << "the typed mask is reported";
  StoredP2();
  EXPECT_EQ(channel.Data.Calc.MaskValue, 0xFF);

  Load(0x1000, 17);
  EXPECT_EQ(layout.MaskDigits(), 8);
  EXPECT_EQ(layout.MaskText(), "000000FF");

  channel.Data.Status.Mode = 0;
  Load(0x1000, 16);
  EXPECT_FALSE(layout.MaskVisible());
  layout.SetMaskText("1");
  StoredP2();
  EXPECT_EQ(channel.Data.Calc.MaskValue, 0xFF) << "hidden mask group: not written";
}


}  // namespace CanLayoutTestFile
