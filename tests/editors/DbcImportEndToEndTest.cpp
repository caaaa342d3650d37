// A CAN database imported into a logger read from the simulated logger:
// the DBC file converted by Dexorn, the signals picked in the picker window
// (the remembered selection switches them on), placed into the logger's
// free CAN inputs directly, through an AND mask and a divider, or as raw
// words; the setting written to the device and read again holds the
// placed channels as worked out by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/channel/ChannelGridData.h"
#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcSlots.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingTextReader.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/editors/KeptValue.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/WidgetSuite.h"

namespace DbcImportEndToEndTestFile {

// Three messages: 0x123 with a nibble-shifted signal, an aligned word and
// an aligned 32-bit value; 0x124 with two unaligned signals sharing a CAN
// word; the extended 0x18FF0001 with a Motorola signal over two bytes and
// one that is not picked.
const char kDbc[] =
    "VERSION \"\"\r\n"
    "\r\n"
    "NS_ :\r\n"
    "\r\n"
    "BS_:\r\n"
    "\r\n"
    "BU_: ECU\r\n"
    "\r\n"
    "BO_ 291 Engine: 8 ECU\r\n"
    " SG_ Nibble : 4|8@1- (0.5,-3) [0|0] \"bar\" Vector__XXX\r\n"
    " SG_ Speed : 16|16@1+ (0.1,0) [0|0] \"km/h\" Vector__XXX\r\n"
    " SG_ Odometer : 32|32@1+ (0.001,0) [0|0] \"km\" Vector__XXX\r\n"
    "\r\n"
    "BO_ 292 Gear: 8 ECU\r\n"
    " SG_ Mode : 2|5@1+ (1,0) [0|0] \"\" Vector__XXX\r\n"
    " SG_ Flags : 12|8@1- (2,1) [0|0] \"st\" Vector__XXX\r\n"
    "\r\n"
    "BO_ 2566848513 Body: 8 ECU\r\n"
    " SG_ Temp : 11|12@0- (0.25,-40) [0|0] \"degC\" Vector__XXX\r\n"
    " SG_ Unused : 48|8@1+ (1,0) [0|0] \"\" Vector__XXX\r\n"
    "\r\n"
    "CM_ SG_ 291 Speed \"Vehicle speed\";\r\n"
    "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;\r\n"
    "BA_ \"GenMsgCycleTime\" BO_ 291 20;\r\n"
    "BA_ \"GenMsgCycleTime\" BO_ 2566848513 100;\r\n";

// Sub-type bits of a slot: can split (bits 8 and 15), extended ability
// (bit 11).
constexpr std::int32_t kSplit = 0x100 | 0x8000 | 0x800;
constexpr std::int32_t kExtendedOnly = 0x800;

// The free CAN inputs of the device's setting: channel index, resolution,
// sub-type.
struct SlotDef {
  int channel;
  int resolution;
  std::int32_t subTyp;
};
const std::vector<SlotDef> kSlots = {{2, 16, kSplit},        {4, 16, kSplit},        {5, 32, kSplit},
                                     {7, 16, kExtendedOnly}, {9, 16, kExtendedOnly}, {10, 16, kSplit},
                                     {12, 16, kSplit}};

// What a slot holds after the import, worked out by hand from the placing
// rules (signal layout word = start | length << 8 | Motorola << 15).
struct Placed {
  int channel;
  std::string name, dimension;
  std::int32_t p1, p2, p3;
  std::int32_t mode;
  std::optional<std::int32_t> fixDivi;  // nothing: the slot's own
  bool gotFix;
  bool gotMask;
  std::int32_t mask;
  float m1, m2;
  std::int32_t dataType;
  float sampling;
  // The device keeps the sampling as a divider of the logger's 1000 Hz:
  // 400 Hz becomes 1000 / round(2.5) = 500.
  float deviceSampling;
  std::optional<std::pair<int, int>> format;  // Post, Pre
};

class DbcImportEndToEnd : public WithWidgets<testing::TestWithParam<dsfix::LinkKind>> {
 protected:
  // The picker's grid shows itself without live values, program-wide.
  editorstest::Kept<bool> live_{LiveValuesEnabled};

  // The device's setting: a rich logger whose channels in kSlots are CAN
  // inputs without identifier, on port 1 (the first one's P3).
  static TSetting DeviceSetting() {
    TSetting s = setfix::RichSetting(16, 0x11);
    T_Channels& c = *s.ChannelSetting;
    for (int i = 0; i < c.Count(); ++i)
      if (c[i]->Data.Status.Typ & ChTypCanIn) c[i]->Data.Status.Typ = ChTypAnalog;
    for (const SlotDef& d : kSlots) {
      TLoggerChannel& ch = c[d.channel]->Data;
      ch.Status.Typ = ChTypCanIn;
      ch.Status.SubTyp = d.subTyp;
      ch.Status.Resolution = d.resolution;
      ch.Params.P1 = 0;
      ch.Params.P2 = 0;
      ch.Params.P3 = d.channel == 2 ? 0x31 : 0x30;
      ch.TempCorrection.M1 = 7;
    }
    return s;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  TestSettingsServices services;
  loggersim::LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
};

void ExpectPlaced(const T_Channels& channels, const T_Channels& original, const Placed& p, bool afterDevice,
                  const std::string& where) {
  const TLoggerChannel& before = original[p.channel]->Data;
  SCOPED_TRACE(where + ": channel " + std::to_string(p.channel) + " " + p.name);
  const TLoggerChannel& d = channels[p.channel]->Data;
  EXPECT_EQ(d.Status.Typ, ChTypCanIn);
  EXPECT_EQ(d.Name.Name.str(), p.name);
  EXPECT_EQ(d.Name.Dimension.str(), p.dimension);
  EXPECT_EQ(d.Params.P1, p.p1);
  EXPECT_EQ(d.Params.P2, p.p2);
  EXPECT_EQ(d.Params.P3, p.p3);
  EXPECT_EQ(d.Status.Mode, p.mode);
  if (p.fixDivi && afterDevice && !p.gotFix) {
    // A formula not in use is not written: the device holds none.
    EXPECT_EQ(d.FixFormula, before.FixFormula);
  } else if (p.fixDivi) {
    EXPECT_EQ(d.FixFormula.FixDivi, *p.fixDivi);
    EXPECT_EQ(d.FixFormula.TempFixDivi, *p.fixDivi);
    EXPECT_EQ(d.FixFormula.FixMulti, 1);
    EXPECT_EQ(d.FixFormula.FixOffset, 0);
    EXPECT_EQ(d.FixFormula.TempFixMulti, 1);
    EXPECT_EQ(d.FixFormula.TempFixOffset, 0);
  } else {
    EXPECT_EQ(d.FixFormula, before.FixFormula);
  }
  EXPECT_EQ(d.FixFormula.GotFixFormula, p.gotFix);
  EXPECT_EQ(d.Calc.GotMask, p.gotMask);
  if (p.gotMask) {
    EXPECT_EQ(d.Calc.MaskValue, p.mask);
  }
  EXPECT_FLOAT_EQ(d.Calc.Calibration.M1, p.m1);
  EXPECT_FLOAT_EQ(d.Calc.Calibration.M2, p.m2);
  EXPECT_EQ(d.Calc.DataType, p.dataType);
  EXPECT_FLOAT_EQ(d.Status.Sampling, afterDevice ? p.deviceSampling : p.sampling);
  EXPECT_EQ(d.TempCorrection.M1, 0.0f);
  if (p.format) {
    EXPECT_EQ(d.Format.Format.Post, p.format->first);
    EXPECT_EQ(d.Format.Format.Pre, p.format->second);
  }
}

TEST_P(DbcImportEndToEnd, SignalsPlacedIntoTheDevicesFreeCanInputsAndReadBack) {
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!std::filesystem::exists(library)) GTEST_SKIP() << "Dexorn.so not built";
  std::vector<std::string> unexpected;
  platform::ScriptedUi ui([&](const std::string& d) { unexpected.push_back(d); });
  platform::ScopedUi scope(ui);

  // The database converted as the import does.
  const std::string dbc = program.File("in/Vehicle.dbc");
  std::filesystem::create_directories(program.File("in"));
  WriteBytes(dbc, kDbc);
  const std::string ldd = program.File("in/Vehicle.LDD");
  TDbcConverterBinding binding(library, [&](const std::string& m) { unexpected.push_back(m); });
  binding.CallConvertDbcToLdd(dbc, ldd);
  ASSERT_TRUE(std::filesystem::exists(ldd));

  // The logger as the device holds it.
  TSetting start = DeviceSetting();
  sim.AddLogger(setfix::Text(start));
  ds = dsfix::Connect(sim, GetParam());
  TBasicLogger logger(ds.get(), 0x11, true);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger.Setting));
  T_Channels& channels = *logger.Setting.ChannelSetting;
  const TChannelArray free = FreeCanInputChannels(channels);
  ASSERT_EQ(free.size(), kSlots.size());
  for (std::size_t i = 0; i < kSlots.size(); ++i) ASSERT_EQ(free[i], channels[kSlots[i].channel]) << i;
  const T_Channels before = channels;

  // Picked: the remembered choice of this file, one signal left out; each
  // signal as a single channel where it can be.
  SaveDBCChannels("Vehicle", {"Nibble", "Speed", "Odometer", "Mode", "Flags", "Temp"});
  SetCombineCanDBChannels(true);
  WhenOpen([](QWidget* w) {
    auto* single = w->findChild<QCheckBox*>("CreateSingleChannelsBox");
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->isChecked());
    single->setChecked(true);
    w->findChild<QPushButton*>("btnOk")->click();
  });
  ASSERT_TRUE(SelectDbcChannelsForLogger(ldd, nullptr, free));
  EXPECT_FALSE(GetCombineCanDBChannels());
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();

  // Port 1 from the first slot's P3 in the low four bits of P3 (the
  // signal's own P3 is 0); the slots keep their own mode (0x80) and are
  // switched on (0x40, 0x80); 0x100 mask, 0x800 extended, 0x8000 fixpoint
  // formula. Sampling: 1000 / cycle
  // (50 for 0x123, 10 for 0x18FF0001), 400 without a cycle time.
  const std::vector<Placed> expected = {
      // Intel 4|8: two bytes from byte 0, mask 0xFF0, divided by 2^4.
      {2, "Nibble", "bar", 0x123, 0x1000, 1, 0x81C0, 16, true, true, 0xFF0, 0.5f, -3, 1, 50, 50, std::nullopt},
      // Intel 16|16: read as it is.
      {4, "Speed", "km/h", 0x123, 0x1010, 1, 0xC0, std::nullopt, false, false, 0, 0.1f, 0, 0, 50, 50, std::nullopt},
      // Intel 32|32 into the wide slot.
      {5, "Odometer", "km", 0x123, 0x2020, 1, 0xC0, std::nullopt, false, false, 0, 0.001f, 0, 0, 50, 50, std::nullopt},
      // Mode 2|5 in a slot that cannot split: raw word 0 of 0x124; the
      // slot's own unit stays.
      {7, "CAN_DB_124_0", before[7]->Data.Name.Dimension.str(), 0x124, 0x1000, 1, 0xC0, std::nullopt, false, false, 0, 1,
       0, 0, 400, 500, std::pair{0, 7}},
      // Flags 12|8 shares word 0 and needs word 2 (bits 16..19); a signed
      // signal's data type comes with its mask (0) in the settings text.
      {9, "CAN_DB_124_2", before[9]->Data.Name.Dimension.str(), 0x124, 0x1010, 1, 0xC0, std::nullopt, false, true, 0, 2,
       1, 1, 400, 500, std::pair{0, 7}},
      // Motorola 11|12 of the extended message: bytes 1 and 2, mask 0xFFF,
      // no shift (its lowest bit is bit 0 of byte 2).
      {10, "Temp", "degC", 0x18FF0001, 0x9008, 1, 0x9C0, 1, false, true, 0xFFF, 0.25f, -40, 1, 10, 10, std::nullopt},
  };
  for (const Placed& p : expected) ExpectPlaced(channels, before, p, false, "placed");
  EXPECT_EQ(channels[4]->Data.Name.SensorInfo.str(), "Vehicle speed");
  EXPECT_EQ(channels[12]->Data, before[12]->Data);

  // The calculation lines for the two raw-word signals.
  const std::string cal = ReadBytes(Translator->EventPath() + "DBC_Import.CAL");
  EXPECT_EQ(cal,
            "[Mode]\r\n"
            "IfExists(#CAN_DB_124_0)\r\n"
            "C1=Div(#CAN_DB_124_0,4)\r\n"
            "C1=And(#C1,31)\r\n"
            "Result=F(#C1, R(1.0000000,0.0000000))\r\n"
            "\r\n"
            "[Flags]\r\n"
            "IfExists(#CAN_DB_124_0)\r\n"
            "IfExists(#CAN_DB_124_2)\r\n"
            "C1=Make32(#CAN_DB_124_2, #CAN_DB_124_0)\r\n"
            "C1=Div(#C1,4096)\r\n"
            "C1=And(#C1,255)\r\n"
            // A signed byte: its sign bit moved to bit 15, signed, moved back.
            "C1=Make32(#C1, #C1)\r\n"
            "C1=Div(#C1,256)\r\n"
            "C1=Word(#C1, 0, 65535)\r\n"
            "C1=Signed(#C1)\r\n"
            "C1=Div(#C1,256)\r\n"
            "C1=Set(DIM = st)\r\n"
            "Result=F(#C1, R(2.0000000,1.0000000))\r\n"
            "\r\n");
  // The slots set up, in the order taken.
  T_Channels written;
  ASSERT_TRUE(ReadChannelSettingText(SplitSettingLines(ReadBytes(Translator->LDDPath() + "DBC_Import.LDD")), written));
  std::vector<std::string> names;
  for (int i = 0; i < written.Count(); ++i) names.push_back(written[i]->Data.Name.Name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Nibble", "Speed", "Odometer", "CAN_DB_124_0", "CAN_DB_124_2", "Temp"}));

  // Written to the device; what it holds and a fresh read agree.
  ASSERT_TRUE(ds->WriteCompleteSetting(logger.Setting, false));
  TSetting held;
  ReadSettingText(sim.Logger(0).SettingText(), held);
  ASSERT_TRUE(held.ChannelSetting);
  for (const Placed& p : expected) ExpectPlaced(*held.ChannelSetting, before, p, true, "held by the device");
  TBasicLogger again(ds.get(), 0x11, true);
  ASSERT_TRUE(ds->ReadCompleteSetting(again.Setting));
  for (const Placed& p : expected) ExpectPlaced(*again.Setting.ChannelSetting, before, p, true, "read again");
  // The channels the import did not touch are as they were.
  for (int i = 0; i < channels.Count(); ++i) {
    if (i == 2 || i == 4 || i == 5 || i == 7 || i == 9 || i == 10) continue;
    EXPECT_EQ(again.Setting.ChannelSetting->GetObject(i)->Data.Name.Name.str(), before[i]->Data.Name.Name.str()) << i;
    EXPECT_EQ(again.Setting.ChannelSetting->GetObject(i)->Data.Params.P1, before[i]->Data.Params.P1) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, DbcImportEndToEnd, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

}  // namespace DbcImportEndToEndTestFile
