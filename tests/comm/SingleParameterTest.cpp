// The single parameter dialog's values and their way to the device: the
// fields give group code, index, row and entry; the device takes the
// one-line setting text and holds the value afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "comm/LDataSourceComm.h"
#include "comm/SingleParameter.h"
#include "comm/TcpCom.h"
#include "tests/comm/SimFixture.h"

namespace SingleParameterTestFile {


// The stub accepts the dialog without touching the fields, so the results are the presets
// themselves: group position 2 gives 0x300, then index 0, row 1, entry 1 and an empty text. The
// outputs start at -1 and "x" so that one left unwritten would show.
TEST(SingleParameter, ConfirmingAtOnceGivesThePresets) {
  SetSingleParameterDialog([](QWidget*, TSingleParameterFields&) { return true; });
  int group = -1, index = -1, row = -1, entry = -1;
  std::string value = "x";
  EXPECT_TRUE(AskSingleParameter(nullptr, group, index, row, entry, value));
  EXPECT_EQ(group, 0x300);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(value, "");
  // The dialog hook outlives the test, so it is emptied before the next test can meet this stub.
  SetSingleParameterDialog({});
}

TEST(SingleParameter, GroupCodesByListPosition) {
  struct Case { int position; const char* name; int code; } cases[] = {
      {0, "Interface", 0x100}, {1, "Logger", 0x200}, {2, "Channels", 0x300}, {3, "Tables", 0x400},
  };
  // The code is (position + 1) * 0x100, so reordering the name list would change which group is
  // sent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(kSingleParameterGroups[static_cast<size_t>(c.position)], c.name);
    TSingleParameterFields f;
    f.GroupPosition = c.position;
    EXPECT_EQ(SingleParameterOf(f).Group, c.code);
  }
}

TEST(SingleParameter, CancelStillFillsTheValuesFromTheFields) {
  SetSingleParameterDialog([](QWidget*, TSingleParameterFields& f) {
    f.GroupPosition = 1;
    f.GroupIndex = "12";
    f.Row = "4";
    f.Entry = "300";  // a byte field holds at most 255
    // The literal is split because a C directly after \xB0 would be read as another hex digit of
    // the escape.
    f.Value = "Oil \xB0" "C";
    return false;
  });
  // These start uninitialised, so the checks below rely on all four being written even though the
  // call returns false.
  int group, index, row, entry;
  std::string value;
  EXPECT_FALSE(AskSingleParameter(nullptr, group, index, row, entry, value));
  EXPECT_EQ(group, 0x200);
  EXPECT_EQ(index, 12);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(entry, 255);
  EXPECT_EQ(value, "Oil \xB0" "C");
  SetSingleParameterDialog({});
}

TEST(SingleParameter, TheDeviceTakesTheValueAtTheEntrysPosition) {
  loggersim::LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  const int port = sim.StartTcp(0);
  TLDataSourceComm ds(std::make_unique<TTcpCom>("127.0.0.1", std::to_string(port)));

  // GroupPosition keeps its preset, so 0x300 plus index 1 addresses section 301.
  TSingleParameterFields fields;
  fields.GroupIndex = "1";
  fields.Row = "4";
  fields.Entry = "2";
  fields.Value = "km/h";
  ASSERT_TRUE(SendSingleParameter(ds, 0x11, SingleParameterOf(fields)));

  const auto frames = sim.ReceivedFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].Command, "CW");
  EXPECT_EQ(frames[0].Address, 0x11);
  // rfind with start 0 is a prefix test. Entry 2 puts one empty entry before the value, giving
  // "4=,km/h,".
  EXPECT_EQ(frames[0].Param.rfind("[301]\r\n4=,km/h,\r\n", 0), 0u) << frames[0].Param;
  // Field counts entries from 0, so the dialog's entry 2 is field 1 here.
  EXPECT_EQ(sim.Logger(0).Setting().Field("301", "4", 1), "km/h");
  EXPECT_EQ(sim.Logger(0).Setting().Field("301", "4", 0), "Rpm");  // the rest of the line stays
}


}  // namespace SingleParameterTestFile
