// The report of the changes a device did not take: entries field by field,
// the file written only when something differs, secrets named but never
// shown.
#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "SettingFixtures.h"
#include "comm/SettingDifferences.h"

namespace SettingDifferencesTestFile {


// Holds the two sides of a comparison: wanted is what was sent, received is what the device holds
// afterwards. They start out equal, so each entry in a report comes from a difference the test
// itself made.
class SettingDifferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the paths instead of opening a viewer. The lambda keeps a pointer to this fixture,
    // which is why TearDown has to take it out again before the fixture is gone.
    SetDocumentOpener([this](const std::string& path) { opened.push_back(path); });
    // Six channels run through the five kinds of the sample setting once, and the sixth is analog
    // again.
    wanted = setfix::RichSetting(6);
    // The tests count on this copy having its own channels and interfaces: a change to received
    // must not show up in wanted.
    received = wanted;
  }
  void TearDown() override { SetDocumentOpener({}); }
  // The report's entries (the lines after the heading), without the blank
  // separators.
  std::vector<std::string> Entries() {
    std::vector<std::string> lines = SettingDifferenceReport(wanted, received), entries;
    for (std::size_t i = 3; i < lines.size(); ++i)
      if (!lines[i].empty()) entries.push_back(lines[i]);
    return entries;
  }
  // Takes the index from 0, while the report counts from 1: a change to Got(1) is reported for
  // channel number 2.
  T_Channel& Got(int i) { return *received.ChannelSetting->GetObject(i); }

  dsfix::ProgramFolders program;
  TSetting wanted, received;
  std::vector<std::string> opened;
};

TEST_F(SettingDifferences, IdenticalSettingsWriteNothing) {
  EXPECT_FALSE(ReportSettingDifferences(wanted, received));
  EXPECT_TRUE(opened.empty());
  // A report without entries must not leave a file behind that holds just the heading.
  EXPECT_FALSE(std::filesystem::exists(SettingDifferenceFileName()));
}

TEST_F(SettingDifferences, ReportFileHeadingAndEntries) {
  received.LoggerSetting.SamplingRate = 500;
  // The sample channels are built with mode 0x80, so clearing that bit on the received side alone
  // reads as a recording that the device did not turn on.
  Got(1).Data.Status.Mode &= ~0x80;  // recording was to be on
  ASSERT_TRUE(ReportSettingDifferences(wanted, received));
  EXPECT_EQ(SettingDifferenceFileName(), program.DataFolder() + "Protocol/SettingDifference.txt");
  EXPECT_EQ(opened, std::vector<std::string>{SettingDifferenceFileName()});
  // Compares the file byte for byte: lines end in CR LF, a blank line follows each entry, and the
  // logger's entries come before those of the channels.
  EXPECT_EQ(ReadBytes(SettingDifferenceFileName()),
            "Not all changes you sent to the device Kart 1 were accepted by the firmware!\r\n" + std::string(80, '=') +
                "\r\n\r\nWanted main sampling rate:   1000\r\nReceived main sampling rate: 500\r\n\r\n"
                "Channel number: 2 The device did not accept to turn recording on for channel Ch2\r\n\r\n");
  // A second report replaces the first.
  received = wanted;
  // After the reset above, the name is the only difference left, so the new report has no reason
  // to mention a sampling rate.
  received.LoggerSetting.Name = "Other";
  ASSERT_TRUE(ReportSettingDifferences(wanted, received));
  // Would find the first report's entry if the second had been appended to the file.
  EXPECT_EQ(ReadBytes(SettingDifferenceFileName()).find("sampling"), std::string::npos);
}

// The same parameter is reported by what it means for the channel's kind: P1 is the amplification
// of the analog Ch1 but the identifier of the CAN channel Ch3, and P3 is the CAN port of Ch3 but
// plainly "parameter P3" for the counter Ch5.
TEST_F(SettingDifferences, ChannelFieldsByKind) {
  // Ch1 analog, Ch2 digital, Ch3 CAN, Ch4 calculated, Ch5 counter.
  Got(0).Data.Status.Mode |= 0x100;   // linear amplification, wanted off
  Got(0).Data.Params.P1 += 1;         // amplification
  Got(1).Data.Status.Mode |= 0x400;   // rising or falling edge
  Got(1).Data.Params.P2 += 1;         // pulses
  Got(2).Data.Status.Mode |= 0x800;   // extended identifier
  Got(2).Data.Params.P1 += 1;         // CAN identifier
  Got(2).Data.Params.P3 += 1;         // CAN port
  // On a calculated channel this text is the formula, "Ch1*2" in the sample setting, and is
  // reported as such with both values.
  Got(3).Data.Name.SensorInfo = "Ch1*3";
  Got(4).Data.Params.P3 += 1;         // parameter P3
  Got(4).Data.Name.Dimension = "rpm";
  // The wanted rate is the logger's 1000, so the entry shows 1000 against 50.
  Got(4).Data.Status.Sampling = 50;
  Got(4).Data.Calc.Calibration.M1 = 9;
  Got(4).Data.Format.TabNr = 7;
  // Entries go by channel, and within a channel in the report's own order: the dimension of Ch5
  // comes before its parameter P3, although P3 was changed first. The degree sign is a literal of
  // its own because the "C" after it is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "Channel number: 1 The device did not accept to deactivate the linear amplification for the channel Ch1",
                           "Channel number: 1 The device did not accept to change the amplification of the channel Ch1",
                           "Channel number: 2 The device did not accept to change the usage of rising or falling edge for the channel Ch2",
                           "Channel number: 2 The device did not accept to change the pulses of the channel Ch2",
                           "Channel number: 3 The device did not accept to use base CAN identifier for the channel Ch3",
                           "Channel number: 3 The device did not accept to change the CAN identifier of the channel Ch3",
                           "Channel number: 3 The device did not accept to change the CAN port or MUX settings of the channel Ch3",
                           "Channel number: 4 Wanted calculation formula for channel Ch4:   Ch1*2",
                           "Received calculation formula for channel Ch4:   Ch1*3",
                           "Channel number: 5 Wanted dimension for channel Ch5:   \xB0" "C",
                           "Received dimension for channel Ch5: rpm",
                           "Channel number: 5 The device did not accept the selected samplingrate for the channel Ch5",
                           "Wanted rate: 1000 received rate: 50",
                           "Channel number: 5 The device did not accept to change parameter P3 of the channel Ch5",
                           "Channel number: 5 The device did not accept to change the analysis formula of the channel Ch5",
                           "Channel number: 5 The device did not accept to change the used table of the channel Ch5",
                       }));
}

TEST_F(SettingDifferences, TriggerHasNoRateOrFormulaEntries) {
  // Both sides get the name, or the name itself would be reported as a difference.
  wanted.ChannelSetting->GetObject(0)->Data.Name.Name = "TRIGGER";
  Got(0).Data.Name.Name = "TRIGGER";
  // The same kinds of change to rate and calibration give entries for Ch5 in the test above; here
  // the channel's name alone keeps them out.
  Got(0).Data.Status.Sampling = 1;
  Got(0).Data.Calc.Calibration.M2 = 5;
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SettingDifferences, DroppedChannelIsOneEntryAndInterfacesStillCompared) {
  // With five channels against six, the report gives the changed number once and no entries for
  // single channels, but it still goes on to the interfaces.
  received.ChannelSetting->SetLength(5);
  // CAN 1 sends standard identifiers (mode bit 2 clear).
  wanted.InterfaceSetting[0].Data.ModeNew = received.InterfaceSetting[0].Data.ModeNew = 1;
  // The entry names the wanted identifier first, so 0x123 set on the next line comes before this
  // 0x124.
  std::get<TCanInterface>(received.InterfaceSetting[0].Data.Additional).SendIds[0] = 0x124;
  std::get<TCanInterface>(wanted.InterfaceSetting[0].Data.Additional).SendIds[0] = 0x123;
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "The number of channels changed! Contact Zorq!",
                           "The device did not accept to change the CAN identifier 0x123 to 0x124 for interface CAN 1",
                       }));
}

// An identifier the device did not take is written with the digits of its
// interface's identifier type (mode bit 2: 29-bit identifiers, 8 digits;
// else 3), whatever its value; each side with its own interface's type.
struct IdRow {
  // Shown through SCOPED_TRACE when a row fails, since all rows run inside one test.
  const char* what;
  int interfaceIndex;      // of the sample setting
  std::int32_t wantedMode, receivedMode;
  std::int32_t wanted, received;
  std::vector<std::string> entries;
};

// Gives the identifier list of whichever kind the interface is, by reference, so that a row can
// change it in place. For a kind without such a list the last std::get throws.
std::vector<std::int32_t>& IdList(TInterface& i) {
  if (auto* c = std::get_if<TCanInterface>(&i.Additional)) return c->SendIds;
  if (auto* r = std::get_if<TRadioInterface>(&i.Additional)) return r->RadioList3;
  if (auto* v = std::get_if<TCcpVariantInterface>(&i.Additional)) return v->SendIds;
  return std::get<TCcpInterface>(i.Additional).DaqIds;
}

TEST_F(SettingDifferences, IdentifiersHaveTheDigitsOfTheirInterfacesIdentifierType) {
  // Mode 5 is 4 + 1 and so has bit 2 set: 0x123 is written as 0x00000123. Mode 1 has it clear and
  // gives 0x123. In the row with modes 5 and 1 the type itself differs as well, so an entry for
  // the type comes first and the identifiers then have 8 and 3 digits.
  const IdRow rows[] = {
      {"CAN, standard", 0, 1, 1, 0x123, 0x124,
       {"The device did not accept to change the CAN identifier 0x123 to 0x124 for interface CAN 1"}},
      {"CAN, extended, a small identifier", 0, 5, 5, 0x123, 0x124,
       {"The device did not accept to change the CAN identifier 0x00000123 to 0x00000124 for interface CAN 1"}},
      {"CAN, extended", 0, 5, 5, 0x18FF0001, 0x18FF0002,
       {"The device did not accept to change the CAN identifier 0x18FF0001 to 0x18FF0002 for interface CAN 1"}},
      {"CAN, the device kept standard identifiers", 0, 5, 1, 0x123, 0x124,
       {"The device did not accept to change the CAN send identifier type for interface CAN 1",
        "The device did not accept to change the CAN identifier 0x00000123 to 0x124 for interface CAN 1"}},
      {"radio, standard", 3, 0, 0, 0x1, 0x2,
       {"The device did not accept to change the RF identifier 0x001 to 0x002 for interface RF"}},
      {"radio, extended", 3, 4, 4, 0x1, 0x2,
       {"The device did not accept to change the RF identifier 0x00000001 to 0x00000002 for interface RF"}},
      {"CCP, standard", 4, 0, 0, 0x1, 0x2,
       {"The device did not accept to change the DAQ identifier 0x001 to 0x002 for interface CCP"}},
      {"CCP, extended", 4, 4, 4, 0x1, 0x2,
       {"The device did not accept to change the DAQ identifier 0x00000001 to 0x00000002 for interface CCP"}},
      {"CCP V2 send identifier, extended", 5, 4, 4, 0x301, 0x302,
       {"The device did not accept to change the CAN identifier 0x00000301 to 0x00000302 for interface CCP2"}},
  };
  for (const IdRow& row : rows) {
    SCOPED_TRACE(row.what);
    TInterface& w = wanted.InterfaceSetting[static_cast<std::size_t>(row.interfaceIndex)].Data;
    TInterface& g = received.InterfaceSetting[static_cast<std::size_t>(row.interfaceIndex)].Data;
    w.ModeNew = row.wantedMode;
    g.ModeNew = row.receivedMode;
    // Only the first identifier is changed, so the other ones stay equal on both sides and give no
    // entry.
    IdList(w)[0] = row.wanted;
    IdList(g)[0] = row.received;
    EXPECT_EQ(Entries(), row.entries);
    // Starts the next row from equal sides; without it the modes and identifiers of a CAN row
    // would still be reported in the radio and CCP rows. The references w and g are taken anew in
    // each pass.
    received = wanted = setfix::RichSetting(6);
  }
}

// The changes are made out of order, but the entries follow the interfaces' order in the setting,
// from SIO at index 1 to GSM at index 6.
TEST_F(SettingDifferences, InterfaceKindsAndSecretsNeverShown) {
  auto& tcp = std::get<TTcpInterface>(received.InterfaceSetting[2].Data.Additional);
  tcp.Gateway[3] = 9;
  tcp.TcpParam2 = 7;
  auto& ccp = std::get<TCcpInterface>(received.InterfaceSetting[4].Data.Additional);
  // One identifier more on the received side is reported as a changed number, without naming the
  // identifier.
  ccp.DaqIds.push_back(0x18FF0001);
  auto& gsm = std::get<TGsmInterface>(received.InterfaceSetting[6].Data.Additional);
  gsm.ProviderPin = "9999";
  gsm.FtpPassword = "geheim";
  received.InterfaceSetting[1].Data.Baudrate = 9600;
  // A different type gives a single entry for the interface.
  received.InterfaceSetting[3].Data.Typ = 3;
  const auto entries = Entries();
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "The device did not accept to change the baudrate of interface SIO",
                         "THe device did not accept to change the gateway of the TCP/IP interface.",
                         "THe device did not accept to change the timeouts of the TCP/IP interface.",
                         "The type of the interface RF changed! Contact Zorq!",
                         "The number of DAQ identifier changed for interface CCP",
                         "The device did not accept to change the provider PIN of interface GSM",
                         "The device did not accept to change the FTP password of interface GSM",
                     }));
  // Goes through the whole report and not just Entries(), so that the heading is searched too.
  for (const std::string& e : SettingDifferenceReport(wanted, received)) {
    EXPECT_EQ(e.find("9999"), std::string::npos);
    EXPECT_EQ(e.find("geheim"), std::string::npos);
    EXPECT_EQ(e.find("1234"), std::string::npos);
  }
}

TEST_F(SettingDifferences, PartsNotReadAreNotCompared) {
  // Two channels against six, and no interfaces at all, would be reported if these parts were
  // compared.
  received.ChannelSetting->SetLength(2);
  received.InterfaceSetting.clear();
  // Clearing the flags on the received side is enough to leave both parts out; those of wanted
  // stay set.
  received.ChannelRead = false;
  received.InterfaceRead = false;
  EXPECT_TRUE(Entries().empty());
}


}  // namespace SettingDifferencesTestFile
