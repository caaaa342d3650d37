// What a channel copy leaves to the destination slot, between settings read
// from setting files and from the simulated logger: the fields the slot
// always keeps, and the destination's CAN port when the CAN channels of one
// bus are dropped onto those of another.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "editors/interface/CopySett.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/editors/SettingPairTest.h"

namespace CopyKeptFieldsTestFile {

using Road = SettingRoad;

// TwoBusSource.LDD: CAN inputs 300 and 301 on bus 1 and 302 on bus 0.
// Receiver.LDD: six free 16-bit CAN inputs R0..R5 on bus 0.
class CopyKeptFields : public SettingPairTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ReadPair("TwoBusSource.LDD", 0x13));
    // Between two devices a CAN channel may be copied or received.
    if (GetParam() == Road::Device) prompts.copyDrop = {cdaCopy};
    ASSERT_EQ(A->Setting.ChannelSetting->Count(), 3);
    ASSERT_EQ(B->Setting.ChannelSetting->Count(), 6);
  }
};

// One row per field the destination slot always takes back: the source's
// value is set apart from the slot's before the copy.
struct KeptField {
  const char* field;
  std::function<void(TLoggerChannel& source, TLoggerChannel& slot)> set;
  std::function<bool(const TLoggerChannel& a, const TLoggerChannel& b)> same;
};

TEST_P(CopyKeptFields, SlotKeepsItsOwnPlaceNumberFileAndFlags) {
  const std::vector<KeptField> rows = {
      {"Calc.CalibrationCalculated",
       [](TLoggerChannel& s, TLoggerChannel& d) { s.Calc.CalibrationCalculated = true, d.Calc.CalibrationCalculated = false; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Calc.CalibrationCalculated == b.Calc.CalibrationCalculated; }},
      {"Calc.GotDataType", [](TLoggerChannel& s, TLoggerChannel& d) { s.Calc.GotDataType = true, d.Calc.GotDataType = false; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Calc.GotDataType == b.Calc.GotDataType; }},
      {"Name.PossibleDims", [](TLoggerChannel& s, TLoggerChannel& d) { s.Name.PossibleDims = 0x5, d.Name.PossibleDims = 0xA; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Name.PossibleDims == b.Name.PossibleDims; }},
      // Read from the files: the source's channel lies at byte 0, number 1;
      // the slot R3 at byte 6, number 4.
      {"User.PosInRARecord", [](TLoggerChannel&, TLoggerChannel&) {},
       [](const TLoggerChannel& a, const TLoggerChannel&) { return a.User.PosInRARecord == 6; }},
      {"User.ChannelNr", [](TLoggerChannel&, TLoggerChannel&) {},
       [](const TLoggerChannel& a, const TLoggerChannel&) { return a.User.ChannelNr == 4; }},
      // Two channels of one device must not write the same measurement file.
      {"User.Extension", [](TLoggerChannel&, TLoggerChannel&) {},
       [](const TLoggerChannel& a, const TLoggerChannel&) { return a.User.Extension == "R3"; }},
      {"Name.GotSensorInfo", [](TLoggerChannel& s, TLoggerChannel& d) { s.Name.GotSensorInfo = true, d.Name.GotSensorInfo = false; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Name.GotSensorInfo == b.Name.GotSensorInfo; }},
      {"Name.GotSensorTyp", [](TLoggerChannel& s, TLoggerChannel& d) { s.Name.GotSensorTyp = true, d.Name.GotSensorTyp = false; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Name.GotSensorTyp == b.Name.GotSensorTyp; }},
      {"Name.GotSensorSerNum",
       [](TLoggerChannel& s, TLoggerChannel& d) { s.Name.GotSensorSerNum = true, d.Name.GotSensorSerNum = false; },
       [](const TLoggerChannel& a, const TLoggerChannel& b) { return a.Name.GotSensorSerNum == b.Name.GotSensorSerNum; }},
      {"MyLogger", [this](TLoggerChannel& s, TLoggerChannel& d) { s.MyLogger = A.get(), d.MyLogger = B.get(); },
       [this](const TLoggerChannel& a, const TLoggerChannel&) { return a.MyLogger == B.get(); }},
  };
  TLoggerChannel& source = D(*A, 0);
  for (const KeptField& r : rows) r.set(source, D(*B, 3));
  const TLoggerChannel before = D(*B, 3);
  for (const KeptField& r : rows) ASSERT_FALSE(r.same(source, before)) << r.field << ": the source must differ";

  ASSERT_TRUE(CopySetting(A.get(), B.get(), 16, 0, 3, false));
  const TLoggerChannel& after = D(*B, 3);
  EXPECT_EQ(after.Name.Name, "Bus1_0") << "the copy took place";
  EXPECT_EQ(after.Params.P1, 0x300);
  for (const KeptField& r : rows) EXPECT_TRUE(r.same(after, before)) << r.field;
}

// The bus-1 channels dropped onto bus 0 of the receiver stay on bus 0.
TEST_P(CopyKeptFields, ChannelsDroppedOntoAnotherBusKeepTheDestinationPort) {
  ASSERT_TRUE(CopySetting(A.get(), B.get(), 24, 1, 0, false));
  const char* names[] = {"Bus1_0", "Bus1_1"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(D(*B, i).Name.Name, names[i]);
    EXPECT_EQ(D(*B, i).Params.P1, 0x300 + i);
    EXPECT_EQ(D(*B, i).Params.P3 & 0xF, 0) << "the receiver has no bus 1";
    EXPECT_EQ(D(*B, i).User.Extension, "R" + std::to_string(i));
  }
  EXPECT_EQ(D(*B, 2).Name.Name, "R2") << "the source has two channels on bus 1";
}

INSTANTIATE_TEST_SUITE_P(Roads, CopyKeptFields, testing::Values(Road::File, Road::Device),
                         [](const testing::TestParamInfo<Road>& info) {
                           return std::string(info.param == Road::File ? "SettingFile" : "Device");
                         });

}  // namespace CopyKeptFieldsTestFile
