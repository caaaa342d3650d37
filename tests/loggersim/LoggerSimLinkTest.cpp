// The simulated logger as the program meets it, checked with a bare client
// over TCP and over a pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "RawLink.h"
#include "tools/loggersim/LoggerSim.h"

namespace LoggerSimLinkTestFile {

using namespace loggersim;
using rawlink::Cmd;
using rawlink::Framed;


// Runs simulated loggers inside the test process, sends them framed commands as a client would,
// and compares the bytes that come back with expected answers and the simulator's own state.
// Loggers are added before the port is opened, and the client connects to what the start call
// returns. Steps within a test build on each other, because addresses, rates, counters, armed
// faults and open stores last from one command to the next. Where an effect may come later than
// its answer, the tests wait for a condition. One test starts the separate simulator program
// instead and reads the port from its output.
constexpr char ACK = 0x06, NAK = 0x15;

class SimTcp : public ::testing::Test {
 protected:
  // Loggers are numbered in the order of the fixtures, so sim.Logger(1) is the second name. Port 0
  // asks the system for a free port, which StartTcp returns. A failed ASSERT_TRUE here leaves just
  // this helper; the test body carries on.
  void Start(std::initializer_list<const char*> ldds) {
    for (const char* f : ldds) sim.AddLogger(rawlink::Fixture(f));
    port = sim.StartTcp(0);
    ASSERT_TRUE(link.ConnectTcp(port));
  }
  // Members are destroyed in reverse order, so the client goes before the simulator it is
  // connected to.
  LoggerSim sim;
  rawlink::Link link;
  int port = 0;
};

TEST_F(SimTcp, IdentifierNameAndBusScan) {
  Start({"basic.LDD", "kind4.LDD"});
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
  EXPECT_EQ(link.Ask(Cmd(0x21, "SE")), Framed("h00C0FFEE"));
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), Framed("Sim Logger"));
  // Address 0 reaches the whole bus: both loggers answer, in the order they were added, with one
  // frame apiece.
  EXPECT_EQ(link.Ask(Cmd(0, "NA")), Framed("h0011") + Framed("h0021"));
  // An empty string from Ask stands for silence, not for an empty frame.
  EXPECT_EQ(link.Ask(Cmd(0x33, "SE")), "");  // nobody there
  EXPECT_EQ(sim.Logger(0).CommandCount("SE"), 1);
}

TEST_F(SimTcp, DuplicateAddressesAnswerTwiceAndFixAddressSeparatesThem) {
  Start({"basic.LDD", "basic.LDD"});
  // With no new address given, both loggers still answer at 0x11 and differ in the serial alone.
  sim.Logger(1).SetIdentity(std::nullopt, 0x1A2C);
  EXPECT_EQ(link.Ask(Cmd(0, "NA")), Framed("h0011") + Framed("h0011"));
  EXPECT_EQ(link.Ask(Cmd(0x11, "FA")), Framed("h00001A2B") + Framed("h00001A2C"));
  // In this mode the two answers share one start byte and one end byte, as if they had run into
  // each other on the line.
  sim.SetMixedFaAnswers(true);
  EXPECT_EQ(link.Ask(Cmd(0x11, "FA")), std::string("\x02h00001A2Bh00001A2C\x03"));
  // The serial in decimal, the new address in decimal, to address 00.
  EXPECT_EQ(link.Ask(Cmd(0, "FA", std::to_string(0x1A2C) + " 18")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(1).Address(), 0x12);
  EXPECT_EQ(link.Ask(Cmd(0x12, "SE")), Framed("h00001A2C"));
  // A refused FA must leave the address as it was, which the check after the NAK confirms.
  sim.Logger(0).Knobs()->FaRefused = true;
  EXPECT_EQ(link.Ask(Cmd(0, "FA", std::to_string(0x1A2B) + " 19")), std::string(1, NAK));
  EXPECT_EQ(sim.Logger(0).Address(), 0x11);
}

TEST_F(SimTcp, SettingPartsCarryTheirSumLine) {
  Start({"basic.LDD"});
  // This copy of the setting supplies the expected texts, so the answers are compared with the
  // store and not with literals.
  SettingStore s = sim.Logger(0).Setting();
  EXPECT_EQ(link.Ask(Cmd(0x11, "LR")), Framed(rawlink::WithSum(s.PartText('2'))));
  EXPECT_EQ(link.Ask(Cmd(0x11, "IR")), Framed(rawlink::WithSum(s.PartText('1'))));
  // The parameter picks one section counted from a base: channel 2 is [302], channel 0 is [300],
  // and table 1 below is [401].
  EXPECT_EQ(link.Ask(Cmd(0x11, "CR", "2")), Framed(rawlink::WithSum(s.SectionText("302"))));
  // The table part comes without the entries; one table with them.
  std::string tables = link.Ask(Cmd(0x11, "TR"));
  EXPECT_EQ(tables.find("2="), std::string::npos);
  EXPECT_NE(tables.find("[401]"), std::string::npos);
  EXPECT_EQ(link.Ask(Cmd(0x11, "TR", "1")), Framed(rawlink::WithSum(s.SectionText("401"))));
  // The knob is a count that the next answer uses up: the first LR differs at an unchanged length,
  // and the second is right again.
  sim.Logger(0).Knobs()->WrongSumAnswers = 1;
  std::string wrong = link.Ask(Cmd(0x11, "LR"));
  EXPECT_NE(wrong, Framed(rawlink::WithSum(s.PartText('2'))));
  EXPECT_EQ(wrong.size(), Framed(rawlink::WithSum(s.PartText('2'))).size());
  EXPECT_EQ(link.Ask(Cmd(0x11, "LR")), Framed(rawlink::WithSum(s.PartText('2'))));
  // The refusals cover CR without a parameter and RR; a CR that names one channel is still
  // answered.
  sim.Logger(0).Knobs()->RefuseWholeChannelRead = true;
  sim.Logger(0).Knobs()->RefuseChannelReadBack = true;
  EXPECT_EQ(link.Ask(Cmd(0x11, "CR")), std::string(1, NAK));
  EXPECT_EQ(link.Ask(Cmd(0x11, "RR")), std::string(1, NAK));
  EXPECT_EQ(link.Ask(Cmd(0x11, "CR", "0")), Framed(rawlink::WithSum(s.SectionText("300"))));
}

TEST_F(SimTcp, ChecksummedPacketsAreCheckedAndTheBufferIsEnforced) {
  Start({"kind4.LDD"});  // SubTyp 0x200, buffer 0x80
  std::string good = rawlink::WithSum("[200]\r\n1=Renamed,\r\n");
  EXPECT_EQ(link.Ask(Cmd(0x21, "CW", good)), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).Setting().Field("200", "1", 0), "Renamed");
  std::string bad = good;
  // Changing the last digit keeps the packet well formed, so the NAK can come from the sum alone.
  bad.back() = bad.back() == '0' ? '1' : '0';
  EXPECT_EQ(link.Ask(Cmd(0x21, "CW", bad)), std::string(1, NAK));
  EXPECT_EQ(link.Ask(Cmd(0x21, "CW", "[200]\r\n1=NoSum,\r\n")), std::string(1, NAK));
  // A missing sum counts as a sum error just like a wrong one, so the two refused packets make 2.
  EXPECT_EQ(sim.Logger(0).Counters().SumErrors, 2);
  // Section head, 120 letters and line end make 9 + 120 + 3 = 132 bytes, past the 0x80 = 128 byte
  // buffer even before the sum and the frame are added. The sum is right, so size is the reason
  // for the refusal.
  std::string longText = rawlink::WithSum("[200]\r\n1=" + std::string(120, 'x') + ",\r\n");
  EXPECT_EQ(link.Ask(Cmd(0x21, "CW", longText)), std::string(1, NAK));
  EXPECT_EQ(sim.Logger(0).Counters().OversizeFrames, 1);
}

TEST_F(SimTcp, AddressRateAndBufferTakeEffectAtTheNextReset) {
  Start({"basic.LDD"});
  sim.Logger(0).Knobs()->RestartMs = 20;
  EXPECT_EQ(link.Ask(Cmd(0x11, "CW", "[200]\r\n5=12,,,200,\r\n")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).Address(), 0x11);
  EXPECT_EQ(link.Ask(Cmd(0x11, "RS", "F")), std::string(1, ACK));
  ASSERT_TRUE(sim.WaitUntil([&] { return !sim.Logger(0).Restarting(); }));
  EXPECT_EQ(sim.Logger(0).Address(), 0x12);
  EXPECT_EQ(sim.Logger(0).BufferSize(), 0x200);
  EXPECT_EQ(link.Ask(Cmd(0x12, "SE")), Framed("h00001A2B"));
  // The plain reset of a logger that does not store is silent.
  EXPECT_EQ(link.Ask(Cmd(0x12, "RS")), "");
  // The silent reset counts as well as the acknowledged one.
  EXPECT_EQ(sim.Logger(0).Counters().Resets, 2);
}

TEST_F(SimTcp, StoringResetAcknowledgesAndRatesAreIgnoredOnTcp) {
  Start({"kind4.LDD"});
  sim.Logger(0).Knobs()->StoreMs = 10;
  EXPECT_EQ(link.Ask(Cmd(0x21, "RS")), std::string(1, ACK));
  ASSERT_TRUE(sim.WaitUntil([&] { return !sim.Logger(0).Restarting(); }));
  // A TCP connection has no line rate, so SB and TX are acknowledged like on a serial line but
  // leave the logger's rate alone.
  int before = sim.Logger(0).LineRate();
  EXPECT_EQ(link.Ask(Cmd(0x21, "SB", "57601")), std::string(1, ACK));
  EXPECT_EQ(link.Ask(Cmd(0x21, "TX", "11522")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).LineRate(), before);
}

TEST_F(SimTcp, DealerStoreIsOpenDataClose) {
  Start({"kind4.LDD"});
  std::string text = "[DEALER]\r\nKey=Value\r\n";
  std::string withSum = rawlink::WithSum(text);
  // DS with data needs an open store. DS without a parameter opens it, and the same command closes
  // it after the data.
  EXPECT_EQ(link.Ask(Cmd(0x21, "DS", "x")), std::string(1, NAK));  // not open
  EXPECT_EQ(link.Ask(Cmd(0x21, "DS")), std::string(1, ACK));
  // The text is cut at an arbitrary byte, so the parts must be joined before the sum at the end
  // can be separated from the text.
  EXPECT_EQ(link.Ask(Cmd(0x21, "DS", withSum.substr(0, 10))), std::string(1, ACK));
  // The refused FS must not disturb the open dealer store: the next DS still appends to it.
  EXPECT_EQ(link.Ask(Cmd(0x21, "FS")), std::string(1, NAK));  // the other store while open
  EXPECT_EQ(link.Ask(Cmd(0x21, "DS", withSum.substr(10))), std::string(1, ACK));
  EXPECT_EQ(link.Ask(Cmd(0x21, "DS")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).DealerText(), text);
  EXPECT_EQ(link.Ask(Cmd(0x21, "SR", "1")), Framed(text));
  EXPECT_NE(sim.Logger(0).Setting().HexField("200", "2", 3) & 0x10000000u, 0u);
  // A logger without a factory store refuses to open one.
  LoggerSim other;
  other.AddLogger(rawlink::Fixture("basic.LDD"));
  rawlink::Link l2;
  ASSERT_TRUE(l2.ConnectTcp(other.StartTcp(0)));
  EXPECT_EQ(l2.Ask(Cmd(0x11, "FS")), std::string(1, NAK));
}

TEST_F(SimTcp, BankOfKind4CarriesTrailerAndSum) {
  Start({"kind4.LDD"});  // bank size 0x10000
  SimLogger& lg = sim.Logger(0);
  std::vector<std::uint8_t> data = lg.BankData(3);
  ASSERT_EQ(data.size(), 0x10000u);
  link.Send(Cmd(0x21, "YK", "3"));
  // Six bytes follow the data: the bank number in four bytes, low byte first, then a 16-bit sum.
  std::string wire = link.ReadCount(0x10000 + 6);
  ASSERT_EQ(wire.size(), 0x10000u + 6);
  EXPECT_EQ(wire.substr(0, 0x10000), std::string(data.begin(), data.end()));
  EXPECT_EQ(wire.substr(0x10000, 4), std::string("\x03\x00\x00\x00", 4));
  unsigned sum = 0;
  // The sum runs over the data and the four number bytes, 0x10004 in total, and leaves out its own
  // two bytes. It is sent low byte first.
  for (std::size_t i = 0; i < 0x10004; ++i) sum += static_cast<unsigned char>(wire[i]);
  EXPECT_EQ(static_cast<unsigned char>(wire[0x10004]), sum & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(wire[0x10005]), (sum >> 8) & 0xFF);
  // The simulator counts a bank as acknowledged when this byte arrives, which can be after Send
  // has returned, hence the wait.
  link.Send(std::string(1, ACK));
  ASSERT_TRUE(sim.WaitUntil([&] { return lg.Counters().BankAcks == 1; }));
  // Without the block check: the data alone.
  link.Send(Cmd(0x21, "DL", "3"));
  // Asking for ten bytes more than the bank holds lets a trailer show up if one were sent; the
  // read is expected to come back short.
  EXPECT_EQ(link.ReadCount(0x10000 + 10, 3000).size(), 0x10000u);
  int fault = lg.AddFault({FaultKind::WrongBlockCheck, "YK", 0, 1});
  link.Send(Cmd(0x21, "YK", "3"));
  std::string wrong = link.ReadCount(0x10000 + 6);
  // The fault alters the check and not the request handling, so a full-length bank arrives and is
  // compared from the check onward.
  EXPECT_NE(wrong.substr(0x10004), wire.substr(0x10004));
  EXPECT_EQ(lg.FaultHits(fault), 1);
}

TEST_F(SimTcp, BankWithBlockSumsOfKind2) {
  Start({"basic.LDD"});
  SimLogger& lg = sim.Logger(0);
  // 504 is 42 vectors of 12 bytes, so a block holds whole vectors. The 64 blocks make a bank of
  // 32256 bytes.
  lg.Knobs()->VectorSize = 12;  // block length 504
  std::vector<std::uint8_t> data = lg.BankData(0);
  ASSERT_EQ(data.size(), 64u * 504);
  link.Send(Cmd(0x11, "YK", "0"));
  std::string wire = link.ReadCount(data.size() + 2);
  ASSERT_EQ(wire.size(), data.size() + 2);
  unsigned check = 0;
  // Two 8-bit sums are kept for a block, one over its first 256 bytes and one over the other 248.
  // They drop their carries, so 200 + 100 counts as 44, before being added to the wide total. One
  // plain sum over the bank would match in the low byte but could differ in the high one.
  for (int b = 0; b < 64; ++b) {
    unsigned char s1 = 0, s2 = 0;
    for (int i = 0; i < 504; ++i) {
      unsigned char v = data[static_cast<std::size_t>(b * 504 + i)];
      if (i < 256) s1 = static_cast<unsigned char>(s1 + v);
      else s2 = static_cast<unsigned char>(s2 + v);
    }
    check += s1 + s2;
  }
  // The order is the reverse of the kind 4 check, which sends its low byte first.
  EXPECT_EQ(static_cast<unsigned char>(wire[data.size()]), (check >> 8) & 0xFF);  // high byte first
  EXPECT_EQ(static_cast<unsigned char>(wire[data.size() + 1]), check & 0xFF);
}

TEST_F(SimTcp, LiveValuesSingleAndStreamedInTransmitListOrder) {
  Start({"kind4.LDD"});  // record numbers, little endian
  SimLogger& lg = sim.Logger(0);
  // The signal puts the channel position in the high byte and the sample number in the low one, so
  // a byte in the wrong place can be recognised.
  lg.SetSignal([](int pos, std::uint64_t sample) { return static_cast<std::uint32_t>(pos * 0x100 + sample); });
  std::string one = link.Ask(Cmd(0x21, "RA"));
  // 19 bytes are the start byte, the record number, 16 data bytes with two to a channel, and the
  // end byte. Channel 1 therefore sits at indexes 4 and 5.
  ASSERT_EQ(one.size(), 19u);
  EXPECT_EQ(one[0], '\x02');
  EXPECT_EQ(one[18], '\x03');
  EXPECT_EQ(one[1], '\x00');                                   // record 0
  EXPECT_EQ(static_cast<unsigned char>(one[2]), 0x00);        // channel 0, sample 0, low byte first
  EXPECT_EQ(static_cast<unsigned char>(one[4]), 0x00);
  EXPECT_EQ(static_cast<unsigned char>(one[5]), 0x01);        // channel 1 = 0x0100
  // 64 hexadecimal digits make 32 slots of two digits. The first two name records 1 and 2, and FF
  // marks a slot as empty.
  std::string list = "0102FFFF" + std::string(56, 'F');
  EXPECT_EQ(link.Ask(Cmd(0x21, "TL", list)), std::string(1, ACK));
  // RA with a parameter starts the stream, and RA without one ends it. The bytes returned by the
  // stopping call are ignored because records may still be on their way.
  link.Send(Cmd(0x21, "RA", "0"));
  std::string stream = link.ReadCount(19 * 4);
  link.Ask(Cmd(0x21, "RA"));  // stop
  ASSERT_EQ(stream.size(), 19u * 4);
  EXPECT_EQ(stream[1], '\x01');
  EXPECT_EQ(stream[19 + 1], '\x02');
  EXPECT_EQ(stream[38 + 1], '\x01');  // the cycle skips the empty slots
  EXPECT_EQ(lg.LiveRecord(1, 1), stream.substr(0, 19));
  EXPECT_FALSE(lg.Streaming());
}

TEST_F(SimTcp, SettingFramesMayReachTheBufferSizePlusTwoAndOtherCommandsAreNotLimited) {
  // Start is not used because the second logger needs an edited fixture text, so loggers, port and
  // connection are set up by hand.
  std::string text = rawlink::Fixture("basic.LDD");  // no sums
  const std::string key5 = "5=11,2D00,2D00,100,0,";
  ASSERT_NE(text.find(key5), std::string::npos);
  sim.AddLogger(text);  // buffer 0x100
  // replace changes text in place, so the unedited logger has to be added first.
  sim.AddLogger(text.replace(text.find(key5), key5.size(), "5=12,2D00,2D00,40,0,"));  // buffer 0x40
  port = sim.StartTcp(0);
  ASSERT_TRUE(link.ConnectTcp(port));
  // The frame is 7 bytes around its parameter: 251 bytes make 0x100 + 2.
  auto nameLine = [](std::size_t frame) {
    // The 12 is the rest of the parameter: 9 bytes of section head and key plus 3 of line end. A
    // frame of 258 gives 239 letters.
    return "[200]\r\n1=" + std::string(frame - 7 - 12, 'x') + ",\r\n";
  };
  EXPECT_EQ(link.Ask(Cmd(0x11, "CW", nameLine(258))), std::string(1, ACK));
  EXPECT_EQ(link.Ask(Cmd(0x11, "CW", nameLine(259))), std::string(1, NAK));
  EXPECT_EQ(sim.Logger(0).Counters().OversizeFrames, 1);
  // The transmit list is one frame of 71 bytes, never split.
  EXPECT_EQ(link.Ask(Cmd(0x12, "TL", std::string(64, 'F'))), std::string(1, ACK));
  // With a 0x40 buffer the limit for setting frames would be 66 bytes, so the 71-byte list shows
  // that TL is not measured against it.
  EXPECT_EQ(sim.Logger(1).Counters().OversizeFrames, 0);
}

TEST_F(SimTcp, LiveRecordsStayOnTheConnectionThatStartedThem) {
  Start({"kind4.LDD"});
  rawlink::Link other;
  ASSERT_TRUE(other.ConnectTcp(port));
  link.Send(Cmd(0x21, "RA", "0"));
  ASSERT_EQ(link.ReadCount(19).size(), 19u);
  // A command on another connection is answered there, and only that.
  EXPECT_EQ(other.Ask(Cmd(0x21, "SE")), Framed("h00C0FFEE"));
  // Reading on checks that the SE answer did not slip in among the records on this connection.
  const std::string more = link.ReadCount(19 * 3);
  ASSERT_EQ(more.size(), 19u * 3);
  EXPECT_EQ(more[0], '\x02');
  link.Send(Cmd(0x21, "RA"));
  ASSERT_TRUE(sim.WaitUntil([&] { return !sim.Logger(0).Streaming(); }));
  // Leftover records are drained so that they are not taken for part of the second stream.
  link.ReadQuiet(100);  // what was still on its way
  // Closing the other connection does not stop records started elsewhere.
  link.Send(Cmd(0x21, "RA", "0"));
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.Logger(0).Streaming(); }));
  other.Close();
  // The count is taken after the other connection closes, so the five further records must have
  // been sent since then.
  const int sent = sim.Logger(0).Counters().LiveRecords;
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.Logger(0).Counters().LiveRecords >= sent + 5; }));
  EXPECT_TRUE(sim.Logger(0).Streaming());
  ASSERT_EQ(link.ReadCount(19 * 2).size(), 19u * 2);
  link.Send(Cmd(0x21, "RA"));
}

TEST_F(SimTcp, DealerTextHasOneFormWhetherLoadedOrStored) {
  Start({"kind4.LDD"});
  const std::string text = "[DEALER]\r\nKey=Value\r\n";
  sim.Logger(0).SetDealerText(rawlink::WithSum(text));  // as a file may carry it
  // The trailing sum is cut off on loading, giving the same text that a DS upload leaves behind.
  EXPECT_EQ(sim.Logger(0).DealerText(), text);
  EXPECT_EQ(link.Ask(Cmd(0x21, "SR", "1")), Framed(text));
  // What only looks like a trailer stays.
  sim.Logger(0).SetFactoryText(text + "0000");
  EXPECT_EQ(sim.Logger(0).FactoryText(), text + "0000");
}

TEST_F(SimTcp, QuickProbeIsABankRequestUnlessTheLoggerOnlyAcknowledgesIt) {
  Start({"kind4.LDD"});  // bank size 0x10000
  SimLogger& lg = sim.Logger(0);
  // Read by count, not by a quiet gap, so that a slow machine cannot cut it.
  auto bank = [&](int n) {
    // The six trailer bytes are read along with the data though not compared; left unread, they
    // would stand in front of the next answer.
    const std::vector<std::uint8_t> data = lg.BankData(n);
    return link.ReadCount(data.size() + 6).substr(0, data.size()) == std::string(data.begin(), data.end());
  };
  link.Send(Cmd(0x21, "QQ", "0"));
  EXPECT_TRUE(bank(0));  // bank 0 with its number and check
  link.Send(std::string(1, ACK));
  ASSERT_TRUE(sim.WaitUntil([&] { return lg.Counters().BankAcks == 1; }));
  // The knob changes the answer to QQ for bank 0; QQ for bank 1 still sends the bank.
  lg.Knobs()->QQProbeAckOnly = true;
  link.Send(Cmd(0x21, "QQ", "0"));
  EXPECT_EQ(link.ReadCount(1), std::string(1, ACK));
  EXPECT_EQ(link.ReadQuiet(150), "");  // and no bank
  link.Send(Cmd(0x21, "QQ", "1"));
  EXPECT_TRUE(bank(1));
  // Banks 0 and 1 count, the merely acknowledged probe does not. The wait allows for the counter
  // being updated after the bytes have arrived.
  EXPECT_TRUE(sim.WaitUntil([&] { return lg.Counters().BanksSent == 2; }));
}

TEST_F(SimTcp, FaultMaySkipTheFirstReceipts) {
  Start({"basic.LDD"});
  // The last number lets one receipt through and the one before it limits the fault to a single
  // hit, giving answer, NAK, answer.
  sim.Logger(0).AddFault({FaultKind::Refuse, "LN", 0, 1, 1});
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), Framed("Sim Logger"));
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), std::string(1, NAK));
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), Framed("Sim Logger"));
}

TEST_F(SimTcp, FaultsActAndAreCounted) {
  Start({"basic.LDD"});
  SimLogger& lg = sim.Logger(0);
  // With 3 as the attempt to answer, two requests go unanswered. Those two are the fault's hits,
  // while the command count takes in all four requests.
  int retry = lg.AddFault({FaultKind::AnswerOnAttempt, "SE", 3, 1});
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), "");
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), "");
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));  // the round is over
  EXPECT_EQ(lg.FaultHits(retry), 2);
  EXPECT_EQ(lg.CommandCount("SE"), 4);
  lg.AddFault({FaultKind::Refuse, "LN", 0, 1});
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), std::string(1, NAK));
  lg.AddFault({FaultKind::GarbleByte, "SE", 3, 1});
  // Offset 3 counts from the start byte: start byte, h, 0, then the second 0, which is turned into
  // 0x30 ^ 0x5A = 0x6A.
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), std::string("\x02h0") + static_cast<char>('0' ^ 0x5A) + "001A2B\x03");
  lg.AddFault({FaultKind::NoiseBefore, "SE", 3, 1});
  // The second noise byte is 0x03, the same as the frame's end byte, so a client that stops at the
  // first end byte would stop inside the noise.
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), "\x55\x03\xAA" + Framed("h00001A2B"));
  // One more answer is given, then both SE and LN meet silence until Revive.
  lg.AddFault({FaultKind::StopAnswering, "", 1, 1});
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), "");
  EXPECT_EQ(link.Ask(Cmd(0x11, "LN")), "");
  lg.Revive();
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
}

TEST_F(SimTcp, LinkDroppedInTheMiddleOfAnAnswer) {
  Start({"basic.LDD"});
  sim.Logger(0).AddFault({FaultKind::DropLink, "LR", 20, 1});
  link.Send(Cmd(0x11, "LR"));
  std::string part = link.ReadQuiet(300);
  // The link is cut after 20 bytes of the answer. The simulator goes on listening, so a fresh
  // client can connect to the same port.
  EXPECT_EQ(part.size(), 20u);
  EXPECT_EQ(link.ReadQuiet(100), "");  // closed
  EXPECT_EQ(sim.LinkDrops(), 1);
  rawlink::Link again;
  ASSERT_TRUE(again.ConnectTcp(port));
  EXPECT_EQ(again.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
}

TEST_F(SimTcp, UploadEndsWhenTheLineFallsQuietAndChecksTheSum) {
  Start({"basic.LDD"});  // kind 2: 64 blocks
  SimLogger& lg = sim.Logger(0);
  // An upload has no end mark; silence on the line ends it. The 400 the client waits has to
  // outlast this 50, or the ACK would be missed.
  lg.Knobs()->RawQuietMs = 50;
  std::string block(1000, '\x5A');
  // 1000 times 0x5A is 90000 = 0x15F90. The top bit does not fit in 16 bits, so 0x90 and then 0x5F
  // are sent.
  unsigned sum = 0;
  for (unsigned char c : block) sum += c;
  link.Send(Cmd(0x11, "UL", "7"));
  link.Send(block + static_cast<char>(sum & 0xFF) + static_cast<char>((sum >> 8) & 0xFF));
  EXPECT_EQ(link.ReadQuiet(400), std::string(1, ACK));
  EXPECT_EQ(lg.UploadedBank(7), std::vector<std::uint8_t>(block.begin(), block.end()));
  link.Send(Cmd(0x11, "UL", "8"));
  link.Send(block + "\x00\x00");
  EXPECT_EQ(link.ReadQuiet(400), std::string(1, NAK));
  EXPECT_EQ(lg.Counters().UploadSumErrors, 1);
}

TEST_F(SimTcp, DeviceCommandsAreRecorded) {
  Start({"display.LDD"});
  SimLogger& lg = sim.Logger(0);
  link.Send(Cmd(0xF3, "HL", "7F"));
  link.Send(Cmd(0xF3, "CM", "10"));
  link.Send(Cmd(0xF3, "CS", "02"));
  link.Send(Cmd(0, "PZ", "Speed"));
  // These commands share one connection and are handled in order, so the answer to SP shows that
  // the four sent before it have been processed.
  EXPECT_EQ(link.Ask(Cmd(0xF3, "SP", "2 17")), std::string(1, ACK));
  EXPECT_EQ(link.Ask(Cmd(0xF3, "SP")), Framed("2 17"));
  EXPECT_EQ(link.Ask(Cmd(0xF3, "QL", "0A0B")), std::string(1, ACK));
  EXPECT_EQ(link.Ask(Cmd(0xF3, "BS")), std::string(1, ACK));
  std::string bt = link.Ask(Cmd(0xF3, "BT"));
  EXPECT_EQ(bt.front(), '\x02');
  EXPECT_EQ(lg.DisplayValues().at("HL"), "7F");
  EXPECT_EQ(lg.DisplayValues().at("CS"), "02");
  EXPECT_EQ(lg.ZeroRequests(), std::vector<std::string>{"Speed"});
  EXPECT_EQ(lg.QuickList(), "0A0B");
  std::vector<ReceivedFrame> frames = sim.ReceivedFrames();
  // The size check guards the indexes below. Frames are kept in order of arrival, so index 3 is
  // the PZ sent to address 0.
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0].Raw, Cmd(0xF3, "HL", "7F"));
  EXPECT_EQ(frames[3].Address, 0);
}

TEST_F(SimTcp, ANewFrameAbortsABankInFlight) {
  Start({"kind4.LDD"});
  SimLogger& lg = sim.Logger(0);
  lg.AddFault({FaultKind::SlowAnswer, "YK", 300, 1});  // still queued when the next frame comes
  link.Send(Cmd(0x21, "YK", "0"));
  link.Send(Cmd(0x21, "SE"));
  // The quiet time of 1500 is longer than the 300 delay, so a bank that was merely late would
  // still appear here and fail the comparison.
  EXPECT_EQ(link.ReadQuiet(1500), Framed("h00C0FFEE"));
  EXPECT_EQ(lg.Counters().BanksAborted, 1);
  EXPECT_EQ(lg.Counters().BanksSent, 0);
}

TEST_F(SimTcp, BroadcastResetIsAcknowledgedOnceForTheBus) {
  Start({"basic.LDD", "kind4.LDD"});
  EXPECT_EQ(link.Ask(Cmd(0, "RS", "5")), std::string(1, ACK));
  // Both loggers must have reset although a single ACK was heard; the counters are the evidence
  // for the silent one.
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.Logger(0).Counters().Resets == 1 && sim.Logger(1).Counters().Resets == 1; }));
}

TEST_F(SimTcp, FlashBlockRestartsTheLogger) {
  Start({"basic.LDD"});
  SimLogger& lg = sim.Logger(0);
  lg.Knobs()->RawQuietMs = 50;
  EXPECT_EQ(link.Ask(Cmd(0x11, "FP", "1003")), std::string(1, ACK));
  // The block goes out raw, with no frame or length, and is taken as complete once the line has
  // been quiet.
  link.Send(std::string(300, 'F'));
  ASSERT_TRUE(sim.WaitUntil([&] { return lg.Counters().FlashBlocks == 1; }));
  EXPECT_EQ(lg.LastFlashBlock(), std::string(300, 'F'));
  EXPECT_EQ(lg.Counters().Resets, 1);
  ASSERT_TRUE(sim.WaitUntil([&] { return !lg.Restarting(); }));
  EXPECT_EQ(lg.LineRate(), 38400);  // it comes back at 38400
}

TEST_F(SimTcp, FramesAreLoggedWhenAsked) {
  // mkstemp writes the final name into this array, so it must be writable. The descriptor is
  // closed because the simulator is given the name.
  char tmpl[] = "/tmp/simlogXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(sim.SetFrameLog(tmpl));
  Start({"basic.LDD"});
  link.Ask(Cmd(0x11, "SE"));
  std::string log = rawlink::ReadFile(tmpl);
  unlink(tmpl);
  // A log entry shows the bytes in hexadecimal and then as text, with control bytes such as 04 and
  // 05 written as dots.
  EXPECT_NE(log.find(" RX 04 31 31 53 45 05 | .11SE."), std::string::npos);
  EXPECT_NE(log.find(" TX 02 68 30 30 30 30 31 41 32 42 03 | .h00001A2B."), std::string::npos);
}

TEST(SimProgram, ServesOverTcpAndPrintsThePort) {
  std::string cmd = std::string(TELVANO_BIN_DIR) + "/loggersim --tcp 0 --ldd " + TELVANO_FIXTURES +
                    "/loggersim/basic.LDD --address 18";
  // The program runs in the background and exec makes $! its own process number, so the signal
  // below reaches it and not a shell. wait keeps the outer shell there until the program ends.
  FILE* p = popen(("exec " + cmd + " & echo $!; wait").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  const int pid = std::atoi(line);
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  std::string served = line;
  ASSERT_EQ(served.rfind("TCP 127.0.0.1:", 0), 0u) << served;
  rawlink::Link l;
  // The prefix checked above is 14 characters long, so the port number starts at index 14.
  ASSERT_TRUE(l.ConnectTcp(std::atoi(served.c_str() + 14)));
  EXPECT_EQ(l.Ask(Cmd(0x12, "SE")), Framed("h00001A2B"));
  // The signal must come before pclose, which waits for the shell and so for the program to end.
  kill(pid, SIGTERM);
  pclose(p);
}

// ---- pseudo-terminal

class SimPty : public ::testing::Test {
 protected:
  // The client opens the path at its own rate, which need not match the logger's; the tests use
  // this to set up a mismatch.
  void Start(const char* ldd, int clientRate) {
    sim.AddLogger(rawlink::Fixture(ldd));
    path = sim.StartPty();
    ASSERT_TRUE(link.OpenPty(path, clientRate));
  }
  LoggerSim sim;
  rawlink::Link link;
  std::string path;
};

TEST_F(SimPty, SeesTheProgramsRateAndGarblesAtAnotherRate) {
  Start("basic.LDD", 38400);  // the logger runs at 115200
  // The simulator reads the rate the client has set on the terminal and compares it with the
  // logger's, which is how it decides whether a frame can be understood.
  EXPECT_EQ(sim.PortRate(), 38400);
  std::string answer = link.Ask(Cmd(0x11, "SE"), 200);
  EXPECT_EQ(answer, "");  // it did not understand
  EXPECT_EQ(sim.GarbledFrames(), 1);
  ASSERT_TRUE(link.SetRate(144000));
  EXPECT_EQ(sim.PortRate(), 144000);
  ASSERT_TRUE(link.SetRate(115200));
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
}

TEST_F(SimPty, RateChangeIsAcknowledgedAtTheOldRate) {
  Start("basic.LDD", 115200);
  EXPECT_EQ(link.Ask(Cmd(0x11, "SB", "57601")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).LineRate(), 576000);
  // E101 is 57601 in hexadecimal: the setting keeps the parameter as it was sent, while LineRate
  // gives the rate it stands for, 576000.
  EXPECT_EQ(sim.Logger(0).Setting().Field("200", "5", 1), "E101");
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), "");  // the client still runs at 115200
  ASSERT_TRUE(link.SetRate(576000));
  EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
  // The download rate is not kept over a reset.
  EXPECT_EQ(link.Ask(Cmd(0x11, "TX", "11522")), std::string(1, ACK));
  EXPECT_EQ(sim.Logger(0).LineRate(), 1152000);
}

TEST_F(SimPty, AnswerGarbledWhenTheLoggerAnswersAtAnotherRate) {
  Start("basic.LDD", 115200);
  // A broadcast rate change reaches the logger; its answer already comes at
  // the old rate, what follows at the new one.
  EXPECT_EQ(link.Ask(Cmd(0, "SB", "38400")), std::string(1, ACK));
  link.Send(Cmd(0x11, "SE"));
  // The client is still at 115200 and the logger now at 38400, so SE gets no answer.
  EXPECT_EQ(link.ReadQuiet(150), "");
}

TEST_F(SimPty, SurvivesTheProgramReopeningThePort) {
  Start("basic.LDD", 115200);
  for (int i = 0; i < 3; ++i) {
    link.Close();
    // The same path is opened again in each round, so the simulator must keep its terminal alive
    // when a client closes it.
    ASSERT_TRUE(link.OpenPty(path, 115200));
    EXPECT_EQ(link.Ask(Cmd(0x11, "SE")), Framed("h00001A2B"));
  }
}


}  // namespace LoggerSimLinkTestFile
