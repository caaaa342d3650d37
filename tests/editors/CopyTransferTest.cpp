// A channel received over the CAN bus: identifier of the sending block,
// byte position and width, the split over two 16-bit slots, the port asked
// once per run, and the failures that leave the slot as it was.
#include <gtest/gtest.h>

#include "tests/editors/CopyTestSupport.h"

namespace CopyTransferTestFile {


// Copies channels of logger a into CAN input slots of logger b with CopySetting and reads the
// identifier and layout word that land in the slot's Params. The fixture gives the source Intel
// byte order and one CAN interface with two send identifiers, one for each 8 record bytes, so a
// channel's PosInRARecord picks both the identifier and the byte within the block. Prompts are
// answered from the queues of the base class, so a test fills them before the call. The chosen
// port is kept in the program-wide CopyRunState and carries over from copy to copy until
// ResetCopyState forgets it.
class TransferTest : public CopyTest {
 protected:
  TransferTest() {
    a.Setting.LoggerSetting.Status.Mode = 0x40;  // Intel
    TInterface& can = AddInterface(a.Setting.InterfaceSetting, 1);
    std::get<TCanInterface>(can.Additional).SendIds = {0x100, 0x120};
  }
  // Returns a reference, so a write changes the source's own list. Interface 0 has to stay the CAN
  // one, since std::get throws for any other kind.
  std::vector<std::int32_t>& Ids() { return std::get<TCanInterface>(a.Setting.InterfaceSetting[0].Data.Additional).SendIds; }
};


// p1 is the expected identifier, p2 the layout word: start bit in the low byte, width in bits from
// bit 8 up, and 0x8000 for Motorola.
struct LayoutCase {
  const char* name;
  bool intel;
  std::int32_t resolution;
  int pos;
  std::int32_t p1, p2;
};

class TransferLayout : public TransferTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TransferLayout, IdentifierAndLayoutWord) {
  const LayoutCase& c = GetParam();
  if (!c.intel) a.Setting.LoggerSetting.Status.Mode = 0;
  TLoggerChannel& s = Add(a, ChTypAnalog, "Speed", c.resolution, 0, c.pos).Data;
  s.Calc.Multi = 9;
  Add(b, ChTypCanIn, "slot", 16, 0xC2, 0);  // 0x2: the slot takes the calculation
  prompts.ports = {0};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_TRUE(CopyRunState().TransferOverCan);
  EXPECT_EQ(D(b, 0).Params.P1, c.p1);
  EXPECT_EQ(D(b, 0).Params.P2, c.p2);
  EXPECT_EQ(D(b, 0).Name.Name, "Speed");
  EXPECT_EQ(D(b, 0).Calc.Multi, 9);
  EXPECT_EQ(D(b, 0).Status.Mode & 0xC0, 0xC0) << "switched on and recording by the slot's sub-type";
  EXPECT_EQ(D(b, 0).User.PosInRARecord, 0) << "the slot keeps its place";
  EXPECT_EQ(D(b, 0).Calc.MaskValue, -1);

  // A slot without sub-type 0x2 keeps its own calculation.
  D(b, 0).Status.SubTyp = 0xC0;
  // The source still has 9, so a 4 that survives shows that the calculation was not copied.
  D(b, 0).Calc.Multi = 4;
  // The only queued port answer is used up; this copy relies on the port remembered from the first
  // one.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Calc.Multi, 4);
  EXPECT_EQ(D(b, 0).Params.P1, c.p1);
}

// Byte 10 lies in block 10 / 8 = 1, hence 0x120, at byte 10 % 8 = 2, so start bit 16 = 0x10. With
// 16 bits as 0x1000 this gives 0x1010, and 0x9010 for Motorola. Byte 7 stays in block 0: 8 bits
// from bit 56 are 0x0800 + 0x38.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferLayout,
    testing::Values(LayoutCase{"Intel16AtByte10", true, 16, 10, 0x120, 0x1010},
                    LayoutCase{"Motorola16AtByte10", false, 16, 10, 0x120, 0x9010},
                    LayoutCase{"Intel8AtByte7", true, 8, 7, 0x100, 0x0838}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The first slot takes the high word, the second the low word. For 32 bits at byte 0, Intel has
// the high word in bytes 2-3 (start bit 16), Motorola in bytes 0-1, so the two start bits swap.
TEST_F(TransferTest, WideValueOntoTwoSlotsIntelAndMotorola) {
  for (bool intel : {true, false}) {
    a.Setting.LoggerSetting.Status.Mode = intel ? 0x40 : 0;
    a.Setting.ChannelSetting->SetLength(0);
    b.Setting.ChannelSetting->SetLength(0);
    Add(a, ChTypAnalog, "ABCDEFGH", 32, 0, 0);
    Add(b, ChTypCanIn, "slot1", 16, 0x2, 0);
    Add(b, ChTypCanIn, "slot2", 16, 0x2, 2);
    ResetCopyState();
    // Has to follow ResetCopyState, which would drop the choice again. With a port chosen, no port
    // question comes up in either round.
    CopyRunState().ChosenCanPort = 0;
    CopyRunState().CanPortChosen = true;
    ui.ExpectQuestion(platform::Answer::Yes, "T2700002");
    EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
    EXPECT_EQ(D(b, 0).Name.Name, "ABCDEFHi");
    EXPECT_EQ(D(b, 1).Name.Name, "ABCDEFLo");
    EXPECT_EQ(D(b, 0).Params.P2, intel ? 0x1010 : 0x9000);
    EXPECT_EQ(D(b, 1).Params.P2, intel ? 0x1000 : 0x9010);
    EXPECT_EQ(D(b, 0).Params.P1, 0x100);
    EXPECT_EQ(D(b, 1).Params.P1, 0x100);
    EXPECT_EQ(D(b, 0).User.Storage, 2);
    EXPECT_EQ(D(b, 0).User.StorageType, "W");
    EXPECT_EQ(D(b, 0).Calc.Calibration, (TCalibration{1, 0, 0, 1}));
  }
  EXPECT_EQ(prompts.portAsked, 0);
}

TEST_F(TransferTest, PortAskedOncePerRunAndNotWhenGiven) {
  for (int i = 0; i < 2; ++i) {
    Add(a, ChTypAnalog, "S" + std::to_string(i), 16, 0, i * 2);
    Add(b, ChTypCanIn, "D" + std::to_string(i), 16, 0, i * 2);
  }
  // One answer for two copies: a second question would find the queue empty and fail the test.
  prompts.ports = {0};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_TRUE(CopySetting(&a, &b, 16, 1, 1, true));
  EXPECT_EQ(prompts.portAsked, 1);

  ResetCopyState();
  // CopyChannel is called directly here, so the test itself sets the flag that CopySetting sets in
  // a transfer.
  CopyRunState().TransferOverCan = true;
  CopyChannel(a, b, 0, 0, true, 0);
  EXPECT_EQ(prompts.portAsked, 1) << "a given port suppresses the question";
  EXPECT_TRUE(CopyRunState().CanPortChosen);
}

TEST_F(TransferTest, PortCountsCanRadioAndCcpV2Interfaces) {
  // Interfaces [CAN, serial, radio, CCP V2]: port 1 is the radio, port 2 the CCP V2.
  AddInterface(a.Setting.InterfaceSetting, 2);
  std::get<TRadioInterface>(AddInterface(a.Setting.InterfaceSetting, 4).Additional).RadioList3 = {0x555};
  std::get<TCcpVariantInterface>(AddInterface(a.Setting.InterfaceSetting, 6).Additional).SendIds = {0x666};
  Add(a, ChTypAnalog, "S", 16, 0, 0);
  Add(b, ChTypCanIn, "D", 16, 0, 0);
  prompts.ports = {1};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Params.P1, 0x555);
  // Without the reset, port 1 would stay chosen and the queued 2 would not be asked for.
  ResetCopyState();
  prompts.ports = {2};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Params.P1, 0x666);
}

TEST_F(TransferTest, Failures) {
  Add(a, ChTypAnalog, "Far", 16, 0, 16);  // block 2: beyond the list of two
  // 0x77 is a marker: a copy that wrote the identifier before failing would overwrite it.
  Add(b, ChTypCanIn, "D", 16, 0, 0).Data.Params.P1 = 0x77;
  prompts.ports = {0};
  ui.ExpectMessage("T4000700");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Name.Name, "D");
  EXPECT_EQ(D(b, 0).Params.P1, 0x77);

  // Cancelled port question.
  ResetCopyState();
  // A negative port makes the scripted prompt return false, as a cancelled window does. No message
  // is expected for it.
  prompts.ports = {-1};
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Name.Name, "D");
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(TransferTest, BlockWithoutIdentifierOpensTheEditor) {
  // An identifier of 0 counts as not set. Byte 10 belongs to block 1, so the editor must open on
  // entry 1 of interface 0.
  Ids()[1] = 0;
  Add(a, ChTypAnalog, "Speed", 16, 0, 10);
  Add(b, ChTypCanIn, "D", 16, 0, 0);
  CopyRunState().CanPortChosen = true;
  // The editor gives the slot 0x222: used and kept in the source's list.
  prompts.editIds = {0x222};
  ui.ExpectMessage("T2700001\r\rT2700005");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(prompts.edits.at(0), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(D(b, 0).Params.P1, 0x222);
  EXPECT_EQ(D(b, 0).Name.Name, "Speed");
  EXPECT_EQ(Ids()[1], 0x222);

  // Cancel aborts and leaves the slot.
  Ids()[1] = 0;
  // The first copy renamed the slot, so name and identifier are set back to make an unwanted write
  // visible.
  D(b, 0).Name.Name = "D";
  D(b, 0).Params.P1 = 0;
  // The scripted editor takes an identifier of 0 or less as Cancel and leaves the list alone.
  prompts.editIds = {0};
  ui.ExpectMessage("T2700001");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_EQ(D(b, 0).Name.Name, "D");
  EXPECT_EQ(Ids()[1], 0);
}

// 1000 / 125 = 8 is a power of two, so the source's 50 is taken over unchanged. With another ratio
// the copy still succeeds, but reports it and picks a rate of the slot's own logger.
TEST_F(TransferTest, SamplingNeedsAPowerOfTwoRatio) {
  a.Setting.LoggerSetting.SamplingRate = 1000;
  b.Setting.LoggerSetting.SamplingRate = 125;
  Add(a, ChTypAnalog, "S", 16, 0, 0).Data.Status.Sampling = 50;
  Add(b, ChTypCanIn, "D", 16, 0, 0);
  CopyRunState().CanPortChosen = true;
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  EXPECT_FLOAT_EQ(D(b, 0).Status.Sampling, 50);

  // 1000 and 100: ratio 10 is no power of two.
  b.Setting.LoggerSetting.SamplingRate = 100;
  // Add took MainSampling from the logger's rate when the slot was made, so changing the logger
  // alone would leave 125 here.
  D(b, 0).Status.MainSampling = 100;
  ui.ExpectMessage("T4009010");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  // 100, 50: 50 is the first not above 50; one faster: 100.
  EXPECT_FLOAT_EQ(D(b, 0).Status.Sampling, 100);
}

TEST_F(TransferTest, CanSourceKeepsItsBitLengthAndItsMaskTravels) {
  a.Setting.LoggerSetting.Status.Mode = 0;  // Motorola
  TLoggerChannel& s = Add(a, ChTypCanIn, "S", 16, 0x1000, 8).Data;
  s.Params.P2 = 0x0C00;  // 12 bits
  // For a source of sub-type 0x1000 the mask is the fourth value here; in the slot it arrives in
  // Calc.MaskValue, with mode bit 0x100 set.
  s.TempCorrection = {0, 0, 0, 0x0FF0, true};
  Add(b, ChTypCanIn, "D", 16, 0x2, 0);
  // The source is itself a CAN input, so the transfer-or-copy question comes before the port
  // question.
  prompts.copyDrop = {cdaTransferData};
  prompts.ports = {0};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  // 2 bytes either way; Motorola position (8 + 2 - 2) mod 8 = 0.
  EXPECT_EQ(D(b, 0).Params.P1, 0x120);
  EXPECT_EQ(D(b, 0).Params.P2, 0x9000);
  EXPECT_EQ(D(b, 0).Status.Mode & 0x100, 0x100);
  EXPECT_EQ(D(b, 0).Calc.MaskValue, 0x0FF0);
}

}  // namespace CopyTransferTestFile
