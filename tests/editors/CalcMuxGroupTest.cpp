// The byte table of a calculated multiplex channel: slots in the four
// correction words, the counter in P3, the byte names and the message
// identifier. Expected words are worked out by hand from the slot layout.
#include <gtest/gtest.h>

#include "editors/channel/CalcMuxGroup.h"
#include "settings/LoggerChannel.h"

namespace CalcMuxGroupTestFile {


std::int32_t W(std::uint32_t v) { return static_cast<std::int32_t>(v); }

const std::vector<TCalcMuxSource> kSources = {{"Speed", 16}, {"Rpm", 32}, {"Gear", 8}, {"Odo", 24}};

TEST(CalcMuxGroup, ByteHalfNames) {
  const struct {
    int sel, bytes;
    const char* name;
  } rows[] = {{0, 2, "Lo"}, {1, 2, "Hi"}, {0, 3, "LL"}, {1, 4, "LH"}, {2, 4, "HL"}, {3, 4, "HH"}, {0, 1, ""}, {2, 2, ""}};
  for (const auto& r : rows) EXPECT_EQ(ByteHalfName(r.sel, r.bytes), r.name) << r.sel << " " << r.bytes;
}

TEST(CalcMuxGroup, CounterAndSlotsLoadFromTheRecord) {
  TLoggerChannel d;
  d.Params.P3 = 0x2350;  // port 0, counter in byte 5, value 0x23
  // byte 0: channel 0 byte 1 (0x2000); byte 1: channel 1 byte 3 (0x6001);
  // byte 2: channel 2 byte 0; byte 3: channel 9 (beyond the list).
  d.TempCorrection.M1 = W(0x60012000);
  d.TempCorrection.O1 = W(0x00090002);
  TCalcMuxGroup g;
  g.Load(d, kSources);
  EXPECT_EQ(g.Port, 0);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(g.Bytes[static_cast<std::size_t>(n)].IsCounter, n == 5) << n;
  EXPECT_EQ(g.Bytes[5].CounterText, "35");
  EXPECT_EQ(g.Bytes[5].Usage, "35");
  EXPECT_EQ(g.Bytes[0].Usage, "Hi(Speed)");
  EXPECT_EQ(g.Bytes[0].ByteEnabled, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(g.Bytes[1].Usage, "HH(Rpm)");
  EXPECT_EQ(g.Bytes[1].ByteEnabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(g.Bytes[2].Usage, "(Gear)");
  EXPECT_EQ(g.Bytes[3].Channel, -1);
  EXPECT_EQ(g.Bytes[3].Usage, "");
}

TEST(CalcMuxGroup, StoringWritesSlotsCounterAndClearsTheUpperP3) {
  TLoggerChannel d;
  d.Params.P3 = W(0xABCD2351);  // port 1
  d.TempCorrection = {W(0x60012000), W(0x00090002), W(0x12345678), W(0x0000FFFF), true};
  TCalcMuxGroup g;
  // Not filled: nothing written.
  TLoggerChannel same = d;
  g.Store(same);
  EXPECT_EQ(same.TempCorrection, d.TempCorrection);
  EXPECT_EQ(same.Params.P3, d.Params.P3);
  g.Load(d, kSources);
  g.Store(same);
  // Slots beyond the list (byte 3: 0x0009; bytes 4, 6, 7: 0x5678 = channel
  // 0x1678, 0x1234 = 0x1234, 0xFFFF) and the counter slot (byte 5) stay; P3
  // keeps port and counter, loses bits 16-31.
  EXPECT_EQ(same.TempCorrection, d.TempCorrection);
  EXPECT_EQ(same.Params.P3, 0x2351);
  // Byte 2's counter box: counter there with 0; byte 5 becomes a channel
  // byte again (slot 0x1234 of the high half of M2: channel 0x1234 is beyond
  // the list, so it keeps that slot).
  g.ChooseCounter(2);
  EXPECT_TRUE(g.Bytes[2].IsCounter);
  EXPECT_FALSE(g.Bytes[5].IsCounter);
  EXPECT_EQ(g.Bytes[2].CounterText, "0");
  g.ChooseChannel(0, 3);      // Odo, 3 bytes
  g.ChooseSelector(0, 2);     // HL
  EXPECT_EQ(g.Bytes[0].Usage, "HL(Odo)");
  g.SetCounterText(2, "300");  // more than a byte holds: cut to 0x2C
  TLoggerChannel out = d;
  g.Store(out);
  EXPECT_EQ(out.TempCorrection.M1, W(0x60014003));
  EXPECT_EQ(out.TempCorrection.O1, W(0x00090002));
  EXPECT_EQ(out.Params.P3, 0x2C21);
}

TEST(CalcMuxGroup, MessageIdentifier) {
  TIntArray none;
  AddInterface(none, 2);
  std::int32_t id = -1;
  bool ext = true;
  GetCalcMuxMessageId(none, 0, 0, id, ext);
  EXPECT_EQ(CalcMuxIdText(id, ext), "0x000");
  TIntArray list;
  AddInterface(list, 2);
  std::get<TCanInterface>(AddInterface(list, 1).Additional).SendIds = {0x100, 0x101};
  TInterface& ccp = AddInterface(list, 6);
  ccp.ModeNew = 0x4;
  std::get<TCcpVariantInterface>(ccp.Additional).SendIds = {0x10, 0x18FF0001};
  // Port 0: the CAN interface; record position 8: message 1.
  GetCalcMuxMessageId(list, 0, 8, id, ext);
  EXPECT_EQ(CalcMuxIdText(id, ext), "0x101");
  // Port 1: the CCP V2 interface, extended.
  GetCalcMuxMessageId(list, 1, 15, id, ext);
  EXPECT_EQ(CalcMuxIdText(id, ext), "0x18FF0001");
  // A message beyond the list and a port without interface give 0.
  GetCalcMuxMessageId(list, 0, 16, id, ext);
  EXPECT_EQ(id, 0);
  GetCalcMuxMessageId(list, 2, 0, id, ext);
  EXPECT_EQ(CalcMuxIdText(id, ext), "0x000");
}


}  // namespace CalcMuxGroupTestFile
