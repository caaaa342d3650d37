// The plausibility check of a setting read from a device or a file: a table
// of implausible settings and what the checker logs and reports.
#include <gtest/gtest.h>

#include <functional>

#include "DataSourceFixture.h"
#include "comm/BasicLogger.h"
#include "comm/SettingChecker.h"
#include "settings/ChannelFunctions.h"

namespace SettingCheckerTestFile {


// A plausible master logger with two channels, a table and a CAN interface.
TSetting PlausibleSetting() {
  // Every row of the table below starts from this setting. It must give no error line and no
  // event, which the "Plausible" row proves, so that a finding in another row can only come from
  // that row's own change.
  TSetting s;
  TLoggerSetting& l = s.LoggerSetting;
  l.Name = "Kart";
  l.SamplingRate = 100;
  // The compression rows depend on this address: at 0x11 a compression of 0 is reported, at 0x12
  // it passes unchecked.
  l.Comm.Adresse = 0x11;
  l.Memory.Compression = 2;
  l.Memory.AktBank = 3;
  // Has to be set, or a sampling rate of 0 would go unreported, as "ZeroSamplingRateNotReadYet"
  // shows.
  s.LoggerRead = true;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(2);
  for (int i = 0; i < 2; ++i) {
    ClearChannel(*ch[i], 100);
    ch[i]->Data.Status.Typ = ChTypAnalog;
    ch[i]->Data.Status.Sampling = 100;
    ch[i]->Data.Status.Resolution = 12;
    // Numbers start at 1 and indexes at 0, so GetObject(1) is the channel that the expected lines
    // call "2 Rpm".
    ch[i]->Data.User.ChannelNr = i + 1;
  }
  ch[0]->Data.Name.Name = "Speed";
  ch[1]->Data.Name.Name = "Rpm";
  TLoggerTable t;
  t.Name = "Lin";
  // Differs from the table's index on purpose of the messages: TableSetting[0] is reported as
  // "table 2 Lin".
  t.Number = 2;
  t.Typ = 1;
  s.TableSetting.push_back(t);
  AddInterface(s.InterfaceSetting, 1).Name = "CAN1";
  return s;
}

// One row: a single kind of damage and what the checker must say about it. The name becomes part
// of the gtest name, so it has to be unique and may hold only letters and digits.
struct CheckCase {
  const char* name;
  std::function<void(TSetting&)> change;
  const char* line;         // expected error line ("" none)
  std::int64_t event;       // expected wParam of message 1057 (-1 none)
};

// The two recorders are members, so they exist before the test body runs, and every row gets fresh
// ones.
class SettingCheckerTable : public ::testing::TestWithParam<CheckCase> {
 protected:
  // Pins the version the "NeedsNewerProgram" and "SameProgramVersionIsEnough" rows compare with.
  // Each part takes one byte: 0x020000 is 2.0.0, and the 0x020A05 of the first row is 2.10.5.
  void SetUp() override { SetProgramVersionForTesting(0x020000); }
  void TearDown() override { SetProgramVersionForTesting(-1); }
  LogCapture log;
  dsfix::EventLog events;
};

TEST_P(SettingCheckerTable, LogsAndReports) {
  const CheckCase& c = GetParam();
  TSetting s = PlausibleSetting();
  c.change(s);
  SettingChecker().CheckCompleteSetting(s);
  // The filter leaves out the heading and the duration line, which the checker logs even for a
  // plausible setting.
  const auto errors = dsfix::LinesWith(log, "Error: ");
  if (std::string(c.line).empty()) {
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  } else {
    // Must stop the test on a mismatch, because errors[0] is read next. The count also shows that
    // one change does not set off a second finding.
    ASSERT_EQ(errors.size(), 1u);
    // The 7 is the length of "Error: ", so whatever the log puts in front of the message is cut
    // off before the comparison.
    EXPECT_EQ(errors[0].substr(errors[0].find("Error: ") + 7), c.line);
  }
  const auto codes = events.Codes(kMsgSettingCheck);
  // Most rows are only logged. Where an event is expected, the list must hold exactly that one
  // code.
  if (c.event < 0) EXPECT_TRUE(codes.empty());
  else EXPECT_EQ(codes, std::vector<std::int64_t>{c.event});
}

// Several rows sit right at a limit: 65536 banks is the first count above 65535, and a required
// version equal to the running one is accepted. Compression 0 and 12 share a message but report
// different codes, 7020 and 7021.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingCheckerTable,
    ::testing::Values(
        CheckCase{"Plausible", [](TSetting&) {}, "", -1},
        CheckCase{"ZeroSamplingRate", [](TSetting& s) { s.LoggerSetting.SamplingRate = 0; },
                  "Device Kart:  Invalid samplingrate: 0", -1},
        CheckCase{"ZeroSamplingRateNotReadYet",
                  [](TSetting& s) {
                    s.LoggerSetting.SamplingRate = 0;
                    s.LoggerRead = false;
                  },
                  "", -1},
        CheckCase{"MasterCompressionZero", [](TSetting& s) { s.LoggerSetting.Memory.Compression = 0; },
                  "Device Kart:  Invalid compression: 0", 7020},
        CheckCase{"MasterCompressionTwelve", [](TSetting& s) { s.LoggerSetting.Memory.Compression = 12; },
                  "Device Kart:  Invalid compression: 12", 7021},
        CheckCase{"SlaveCompressionZeroIsNotChecked",
                  [](TSetting& s) {
                    s.LoggerSetting.Comm.Adresse = 0x12;
                    // The same value gives an error and event 7020 in "MasterCompressionZero";
                    // only the address differs.
                    s.LoggerSetting.Memory.Compression = 0;
                  },
                  "", -1},
        CheckCase{"TooManyBanks", [](TSetting& s) { s.LoggerSetting.Memory.AktBank = 65536; },
                  "Device Kart:  Number of recorded memory banks is higher that 65535: 65536", 7030},
        CheckCase{"NeedsNewerProgram", [](TSetting& s) { s.LoggerSetting.Version.MinTelvanover = 0x020A05; },
                  "Device Kart requires a higher version of Telvano: xxxx.x.2.10.5", 1},
        CheckCase{"SameProgramVersionIsEnough",
                  [](TSetting& s) { s.LoggerSetting.Version.MinTelvanover = 0x020000; }, "", -1},
        CheckCase{"ChannelType", [](TSetting& s) { s.ChannelSetting->GetObject(1)->Data.Status.Typ = 0; },
                  "Device Kart:  Found bad channeltype for channel 2 Rpm!", -1},
        CheckCase{"ChannelSampling", [](TSetting& s) { s.ChannelSetting->GetObject(0)->Data.Status.Sampling = 0; },
                  "Device Kart:  Found channel with bad samplingrate 1 Speed!", -1},
        CheckCase{"ChannelResolution33",
                  [](TSetting& s) { s.ChannelSetting->GetObject(0)->Data.Status.Resolution = 33; },
                  "Device Kart:  Found channel with bad resolution 1 Speed: 33", -1},
        CheckCase{"ChannelNameWithTab", [](TSetting& s) { s.ChannelSetting->GetObject(0)->Data.Name.Name = "Sp\teed"; },
                  "Device Kart:  Found bad name in channel number 1! Fixed it to \"Speed\"!", -1},
        CheckCase{"ChannelDimension", [](TSetting& s) { s.ChannelSetting->GetObject(1)->Data.Name.Dimension = "\x01rpm"; },
                  "Device Kart:  Found bad dimension in channel 2 Rpm! Fixed it to \"rpm\"!", -1},
        CheckCase{"TableTypeZero", [](TSetting& s) { s.TableSetting[0].Typ = 0; },
                  "Device Kart:  Invalid table type for table 2 Lin!", -1},
        CheckCase{"TableType2000", [](TSetting& s) { s.TableSetting[0].Typ = 0x2000; },
                  "Device Kart:  Invalid table type for table 2 Lin: 0x00002000", -1},
        CheckCase{"InterfaceType", [](TSetting& s) { s.InterfaceSetting[0].Data.Typ = 11; },
                  "Found interface \"CAN1\" with unsuported type: 11!", -1},
        CheckCase{"InterfaceSubtype", [](TSetting& s) { s.InterfaceSetting[0].Data.SubTyp = 0x10; },
                  "Found interface \"CAN1\" with unsuported subtype: 0x00000010!", -1},
        CheckCase{"InterfaceMode", [](TSetting& s) { s.InterfaceSetting[0].Data.ModeNew = 0x4000; },
                  "Found interface \"CAN1\" with unsuported Mode: 0x00004000!", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The check edits the setting it is given, so the cleaned texts are read from the same object
// afterwards.
TEST(SettingChecker, CleansControlCharactersAndNothingElse) {
  TSetting s = PlausibleSetting();
  s.ChannelSetting->GetObject(0)->Data.Name.Name = "Sp\teed";
  s.ChannelSetting->GetObject(0)->Data.Name.SensorInfo = "Hall\r\n";
  // 0x1F is the last control character before the space. The escape ends at "k", which is no hex
  // digit.
  s.ChannelSetting->GetObject(1)->Data.Name.Prefix = "\x1Fk";
  s.ChannelSetting->GetObject(1)->Data.Status.Resolution = 0;  // reported, not changed
  SettingChecker().CheckCompleteSetting(s);
  EXPECT_EQ(s.ChannelSetting->GetObject(0)->Data.Name.Name, "Speed");
  EXPECT_EQ(s.ChannelSetting->GetObject(0)->Data.Name.SensorInfo, "Hall");
  EXPECT_EQ(s.ChannelSetting->GetObject(1)->Data.Name.Prefix, "k");
  EXPECT_EQ(s.ChannelSetting->GetObject(1)->Data.Status.Resolution, 0);
}

TEST(SettingChecker, RunNoCheckerLogsNothing) {
  LogCapture log;
  dsfix::EventLog events;
  TSetting s = PlausibleSetting();
  // Would give an error line and event 7020 without the flag, so the silence below is the flag's
  // doing.
  s.LoggerSetting.Memory.Compression = 0;
  s.RunNoChecker = true;
  SettingChecker().CheckCompleteSetting(s);
  // Not even the framing lines may appear, so the whole log is compared and not just its errors.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(events.events.empty());
}

TEST(SettingChecker, FramesItsFindingsInTheLog) {
  LogCapture log;
  TSetting s = PlausibleSetting();
  SettingChecker().CheckCompleteSetting(s);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Setting checker: examining Kart");
  // The duration varies from run to run, so only the start of the line is compared: rfind with
  // position 0 finds the text there or nowhere.
  EXPECT_EQ(lines[2].rfind("End of setting checker. Duration: ", 0), 0u);
  EXPECT_EQ(lines[3], "");
}


}  // namespace SettingCheckerTestFile
