// The byte offsets of the channels in the recorded vector after a setting
// is read from a setting file or from the simulated logger, and what the
// CAN-IDs page, the grid's CAN columns, the send-message DBC export, the
// transfer over the CAN bus and the pair check of a copy make of them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "editors/interface/ChannelTexts.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/DbcExport.h"
#include "editors/interface/SendIdGrid.h"
#include "settings/SettingTextReader.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/editors/SettingPairTest.h"

namespace RaPositionsTestFile {

using Road = SettingRoad;

// Source.LDD: a Motorola logger sending its vector under 120, 121, 122.
// Receiver.LDD: six free 16-bit CAN inputs.
class RaPositions : public SettingPairTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ReadPair("Source.LDD", 0x11));
    ASSERT_EQ(A->Setting.ChannelSetting->Count(), 10);
    ASSERT_EQ(B->Setting.ChannelSetting->Count(), 6);
  }

  std::vector<std::int32_t> SendIds() const {
    return std::get<TCanInterface>(A->Setting.InterfaceSetting[0].Data.Additional).SendIds;
  }
};

// Each channel starts where the one before it ends; a channel takes its
// width in whole bytes (1 bit: 1 byte, 12 bits: 2 bytes, 32 bits: 4).
struct PositionRow {
  const char* name;
  int resolution;
  int position;
};
const PositionRow kSource[] = {{"Speed", 16, 0},   {"Flag", 1, 2},  {"Temp", 12, 3}, {"Rpm", 16, 5},
                               {"Gear", 8, 7},     {"Lambda", 16, 8}, {"Oil", 16, 10}, {"Wide", 32, 12},
                               {"Last", 16, 16},   {"ABCDEFGH", 32, 18}};

TEST_P(RaPositions, EveryChannelLiesWhereTheWidthsBeforeItEnd) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(D(*A, i).Name.Name, kSource[i].name);
    EXPECT_EQ(D(*A, i).Status.Resolution, kSource[i].resolution) << kSource[i].name;
    EXPECT_EQ(D(*A, i).User.PosInRARecord, kSource[i].position) << kSource[i].name;
    EXPECT_EQ(A->Setting.ChannelSetting->RaPosOfChannels[static_cast<std::size_t>(i)], kSource[i].position);
    EXPECT_EQ(D(*A, i).User.ChannelNr, i + 1);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(D(*B, i).User.PosInRARecord, 2 * i) << i;
}

// CAN-IDs page: row = position div 8 + 1, column = (position div 2) mod 4 + 1.
TEST_P(RaPositions, CanIdsPagePlacesEachChannelInItsBlockAndBytePair) {
  const std::vector<TSendIdRow> rows = FillIdGrid(A->Setting, SendIds(), false);
  ASSERT_EQ(rows.size(), 3u);
  const char* expected[3][4] = {{"Speed", "Flag / Temp", "Rpm", "Gear"},
                                {"Lambda", "Oil", "Wide", ""},
                                {"Last", "ABCDEFGH", "", ""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(rows[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c + 1)].Text, expected[r][c])
          << "row " << r + 1 << " column " << c + 1;
}

// Grid columns 16 and 17: the block's identifier and the start byte.
TEST_P(RaPositions, GridShowsTheIdentifierOfTheBlockAndTheStartByte) {
  const char* ids[] = {"120", "120", "120", "120", "120", "121", "121", "121", "122", "122"};
  const char* bytes[] = {"0", "2", "3", "5", "7", "0", "2", "4", "0", "2"};
  const TCanIdArray idArrays{SendIds()};
  for (int i = 0; i < 10; ++i) {
    std::string line;
    ChannelToTabText(A.get(), idArrays, A->Setting.ChannelSetting->GetObject(i), line);
    std::vector<std::string> cols;
    std::string field;
    for (char ch : line) {
      if (ch == '\t') cols.push_back(field), field.clear();
      else field += ch;
    }
    ASSERT_EQ(cols.size(), 31u);
    EXPECT_EQ(cols[15], ids[i]) << kSource[i].name;
    EXPECT_EQ(cols[16], bytes[i]) << kSource[i].name;
  }
}

// Send-message export of a Motorola logger: message = identifier of the
// block, start bit = byte in the block * 8 + 7, length = the width.
TEST_P(RaPositions, SendMessageDbcPutsEachSignalIntoItsBlocksMessage) {
  TDbcSendPort port;
  port.SendIds = SendIds();
  const std::vector<std::string> lines = BuildSendMessagesDbc(*A->Setting.ChannelSetting, port, false, false, {});
  std::vector<std::string> written;
  for (const std::string& l : lines)
    if (l.rfind("BO_ ", 0) == 0 || l.rfind(" SG_ ", 0) == 0) written.push_back(l.substr(0, l.find('@') == std::string::npos ? l.find(':') : l.find('@') + 2));
  const std::vector<std::string> expected = {
      "BO_ 288 ID0x120",         " SG_ Speed : 7|16@0",  " SG_ Flag : 23|1@0",   " SG_ Temp : 31|12@0",
      " SG_ Rpm : 47|16@0",      " SG_ Gear : 63|8@0",   "BO_ 289 ID0x121",      " SG_ Lambda : 7|16@0",
      " SG_ Oil : 23|16@0",      " SG_ Wide : 39|32@0",  "BO_ 290 ID0x122",      " SG_ Last : 7|16@0",
      " SG_ ABCDEFGH : 23|32@0"};
  EXPECT_EQ(written, expected);
}

// Transfer over the CAN bus (Motorola sender): identifier of the source's
// block, P2 = (bytes * 8 + 0x80) * 256 + byte in the block * 8.
struct TransferRow {
  int source, slot;
  std::int32_t p1, p2;
};
const TransferRow kTransfers[] = {
    {6, 0, 0x121, 0x9010},  // Oil: block 1, byte 2
    {0, 1, 0x120, 0x9000},  // Speed
    {4, 2, 0x120, 0x8838},  // Gear: 8 bits at byte 7
    {2, 3, 0x120, 0x9018},  // Temp: 12 bits take two bytes from byte 3
    {8, 4, 0x122, 0x9000},  // Last: block 2
};

TEST_P(RaPositions, TransferOverCanReceivesTheSourcesBlockAndByte) {
  prompts.ports = {0, 0, 0, 0, 0};  // the port is asked once in a run
  for (const TransferRow& t : kTransfers) {
    ASSERT_TRUE(CopySetting(A.get(), B.get(), 16, t.source, t.slot, true)) << kSource[t.source].name;
    EXPECT_TRUE(CopyRunState().TransferOverCan);
    EXPECT_EQ(D(*B, t.slot).Params.P1, t.p1) << kSource[t.source].name;
    EXPECT_EQ(D(*B, t.slot).Params.P2, t.p2) << kSource[t.source].name;
    EXPECT_EQ(D(*B, t.slot).User.PosInRARecord, 2 * t.slot) << "the slot keeps its place";
  }
  if (GetParam() != Road::Device) return;
  // Apply: what the receiving logger holds.
  ASSERT_TRUE(ds->WriteCompleteSetting(B->Setting, true));
  TSetting held;
  ReadSettingText(sim.Logger(1).SettingText(), held);
  for (const TransferRow& t : kTransfers) {
    EXPECT_EQ(held.ChannelSetting->GetObject(t.slot)->Data.Params.P1, t.p1) << kSource[t.source].name;
    EXPECT_EQ(held.ChannelSetting->GetObject(t.slot)->Data.Params.P2, t.p2) << kSource[t.source].name;
  }
}

// A 32-bit value needs two 16-bit slots of one 8-byte block: R3 (byte 6)
// and R4 (byte 8) lie in different blocks, R1 (2) and R2 (4) in one.
TEST_P(RaPositions, WideValueRefusedOntoSlotsOfTwoBlocks) {
  if (GetParam() == Road::Device) prompts.copyDrop = {cdaCopy};
  ui.ExpectQuestion(platform::Answer::Yes, "two 16-bit destination channels").ExpectMessage("different 8-byte blocks");
  EXPECT_FALSE(CopySetting(A.get(), B.get(), 16, 9, 3, false));
  EXPECT_EQ(D(*B, 3).Name.Name, "R3");
  EXPECT_EQ(D(*B, 4).Name.Name, "R4");

  ui.ExpectQuestion(platform::Answer::Yes, "two 16-bit destination channels");
  EXPECT_TRUE(CopySetting(A.get(), B.get(), 16, 9, 1, false));
  EXPECT_TRUE(CopyRunState().PairSplit);
  EXPECT_EQ(D(*B, 1).Name.Name, "ABCDEFHi");
  EXPECT_EQ(D(*B, 2).Name.Name, "ABCDEFLo");

  // The transfer of the 32-bit "Wide" checks the blocks the same way.
  CopyRunState() = TCopyRunState{};
  prompts.ports = {0};
  ui.ExpectQuestion(platform::Answer::Yes, "two 16-bit destination channels").ExpectMessage("different 8-byte blocks");
  EXPECT_FALSE(CopySetting(A.get(), B.get(), 16, 7, 3, true));
  EXPECT_EQ(D(*B, 3).Params.P1, 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, RaPositions, testing::Values(Road::File, Road::Device),
                         [](const testing::TestParamInfo<Road>& info) {
                           return std::string(info.param == Road::File ? "SettingFile" : "Device");
                         });

}  // namespace RaPositionsTestFile
