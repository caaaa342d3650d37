// A CAN database imported onto the free CAN inputs of the logger through
// the File menu: the file named in the prompt, every signal picked in the
// picker window, Apply; the device then holds the placed CAN channels as
// worked out by hand from the DBC lines, and the event folder holds the
// calculation file for what was recorded as raw CAN words.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "tests/road/FreeCanInputs.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace DbcImportTestFile {

using testsupport::SimLink;

// What one slot holds after Apply (key lines of its channel section; a
// key 3 with seven values has no data type and mask).
struct Slot {
  const char* section;
  const char* name;       // key 4, value 0
  const char* dimension;  // key 4, value 1
  const char* mode;       // key 1, value 2: switched on and recording (C0) and what the placing adds
  const char* divider;    // key 1, value 4: main sampling 100 / the message's rate
  const char* p1;         // key 2: identifier
  const char* p2;         // key 2: start bit, bits read, Motorola order
  const char* calc;       // key 3 whole
  const char* fix;        // key 9 whole, "" when none
  const char* format;     // key 5, value 1 (Pre and Post), "" when not checked
};

struct Variant {
  const char* name;
  const char* file;  // in the project's fixtures, or (with a leading "shared:") the public DBC files
  bool singleChannels;
  std::vector<Slot> placed;
  std::vector<const char*> untouched;  // slots left free
  const char* calFile;                 // DBC_Import.CAL; nullptr: not checked
};

// Kart.dbc: message 0x100 (20 ms) with Rpm (0|16 Intel, rpm), Water (16|8
// Intel signed, 0.5, -40, degC) and Lambda (32|32 Intel, 0.001); extended
// message 0x200 (100 ms) with Gear (4|4 Intel).
//  - Rpm, Water: byte-aligned, at most 16 bits: directly into the 16-bit
//    slots; Water's 0.5 is Multi 1 / Divi 2, offset -(2 * -40 / 1) = 50h.
//  - Lambda: 32 bits, directly into the first 32-bit slot; 0.001 as a
//    Single (3A83126F) gives Multi 1 / Divi 3E8.
//  - Gear: no 16-bit slot left, the second 32-bit slot; 4 bits from bit 4:
//    the mask path reads byte 0 (P2 800h), fixpoint divider 2^4 (key 9
//    1,10,0 and Mode bit 15), mask F0h (Mode bit 8), extended (bit 11):
//    Mode 89C0.
//  - With "single channels" unticked (combined) Gear cannot split: it is
//    recorded as the raw word CAN_DB_00000200_0 (P2 1000h, Pre 7 Post 0,
//    Mode 8C0) and DBC_Import.CAL computes it (divide by 16, mask 15).
const std::vector<Slot> kKartFront = {
    {"304", "Rpm", "rpm", "C0", "2", "100", "1000", "1,1,0,3F800000,0,0,3F800000,", "", ""},
    {"305", "Water", "degC", "C0", "2", "100", "810", "1,2,50,3F000000,C2200000,0,3F800000,1,", "", ""},
    {"306", "Lambda", "", "C0", "2", "100", "2020", "1,3E8,0,3A83126F,0,0,3F800000,", "", ""},
};

std::vector<Slot> With(std::vector<Slot> placed, const Slot& last) {
  placed.push_back(last);
  return placed;
}

// motohawk.dbc: message 0x1F0, all Motorola: Temperature (0|12 signed,
// 0.01, 250, degK), AverageRadius (6|6, 0.1, m), Enable (7|1, -), no cycle
// time (400 per second, above the logger's 100: the slot samples at its
// main rate, divider 1; a divider 0 would read back as 1 all the same).
//  - Temperature: 12 bits over two bytes, not narrow: the first 32-bit
//    slot; shift (64 - (12 - 1)) mod 8 = 5, divider 20h, mask FFF << 5 =
//    1FFE0h; reads 3 bytes from byte 0 (P2 9800h); 0.01 gives Multi 1 /
//    Divi 64h, offset -(100 * 250) = FFFF9E58.
//  - AverageRadius: 6 bits inside its first byte (7 bits there): the first
//    16-bit slot; shift 7 - 6 = 1, divider 2, mask 7Eh, P2 8800h; 0.1 is
//    Multi 1 / Divi A.
//  - Enable: bit 7: the second 16-bit slot; shift 7, divider 80h, mask 80h.
const std::vector<Slot> kMotohawk = {
    {"304", "AverageRadius", "m", "81C0", "1", "1F0", "8800", "1,A,0,3DCCCCCD,0,0,3F800000,0,7E,", "1,2,0,", ""},
    {"305", "Enable", "-", "81C0", "1", "1F0", "8800", "1,1,0,3F800000,0,0,3F800000,0,80,", "1,80,0,", ""},
    {"306", "Temperature", "degK", "81C0", "1", "1F0", "9800", "1,64,FFFF9E58,3C23D70A,437A0000,0,3F800000,1,1FFE0,",
     "1,20,0,", ""},
};

const Variant kVariants[] = {
    {"KartSingleChannels", "Kart.dbc", true,
     With(kKartFront,
          {"307", "Gear", "", "89C0", "A", "200", "800", "1,1,0,3F800000,0,0,3F800000,0,F0,", "1,10,0,", ""}),
     {}, ""},
    {"KartCombined", "Kart.dbc", false,
     With(kKartFront,
          {"307", "CAN_DB_00000200_0", "", "8C0", "A", "200", "1000", "1,1,0,3F800000,0,0,3F800000,", "", "70"}),
     {},
     "[Gear]\r\nIfExists(#CAN_DB_00000200_0)\r\nC1=Div(#CAN_DB_00000200_0,16)\r\nC1=And(#C1,15)\r\n"
     "Result=F(#C1, R(1.0000000,0.0000000))\r\n\r\n"},
    {"MotohawkSingleChannels", "shared:motohawk.dbc", true, kMotohawk, {"307"}, ""},
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class DbcImport : public ::testing::TestWithParam<std::tuple<SimLink, Variant>> {};

TEST_P(DbcImport, SignalsReachTheFreeCanInputsOfTheDevice) {
  const SimLink link = std::get<0>(GetParam());
  const Variant v = std::get<1>(GetParam());
  std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/" + v.file;
  if (std::string(v.file).rfind("shared:", 0) == 0) {
    dbc = std::string(TELVANO_SHARED_DBC) + "/" + (v.file + 7);
    if (!std::filesystem::is_regular_file(dbc)) GTEST_SKIP() << "public DBC files not found at " << dbc;
  }
  testsupport::ProgramWindowOptions options;
  options.Link = link;
  options.Loggers = {road::LoggerWithFreeCanInputs()};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  road::WhenShown picker(road::Named("fCanDBSelect"), [&](QWidget* w) {
    road::ClickButton(road::ButtonOf(w, "Select &all"));
    auto* single = w->findChild<QCheckBox*>("CreateSingleChannelsBox");
    if (single && single->isChecked() != v.singleChannels) road::ClickButton(single);
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  EXPECT_TRUE(prompt.Done());
  EXPECT_TRUE(picker.Done());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }));
  {
    // The placed channels stay where their slots lie in the recorded
    // vector, whatever the converted file's channels held: whole bytes of
    // 16, 16, 12, 1 bits, then the slots of 16, 16, 32, 32.
    TLoggerSystem* system = program.Start().Comm.Systems()->GetLoggerSystem(1);
    ASSERT_NE(system, nullptr);
    const T_Channels& channels = *system->GetLogger(-1)->Channels();
    const int positions[] = {0, 2, 4, 6, 7, 9, 11, 15};
    ASSERT_EQ(channels.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(channels[i]->Data.User.PosInRARecord, positions[i]) << i;
  }
  // Nothing reached the device before Apply.
  for (const Slot& s : v.placed) EXPECT_EQ(program.Sim().Logger(0).Setting().Field(s.section, "2", 0), "0") << s.section;

  road::ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }));

  const loggersim::SettingStore held = program.Sim().Logger(0).Setting();
  for (const Slot& s : v.placed) {
    SCOPED_TRACE(std::string("[") + s.section + "] " + s.name);
    EXPECT_EQ(held.Field(s.section, "4", 0), s.name);
    EXPECT_EQ(held.Field(s.section, "4", 1), s.dimension);
    EXPECT_EQ(held.Field(s.section, "1", 0), "4");
    EXPECT_EQ(held.Field(s.section, "1", 2), s.mode);
    EXPECT_EQ(held.Field(s.section, "1", 4), s.divider);
    EXPECT_EQ(held.Field(s.section, "2", 0), s.p1);
    EXPECT_EQ(held.Field(s.section, "2", 1), s.p2);
    EXPECT_EQ(held.Field(s.section, "2", 2), "0");  // CAN port 0
    const std::string calc = held.Values(s.section, "3").value_or("");
    // Water's mask value is not the placing's: only its first eight values.
    EXPECT_EQ(calc.substr(0, std::string(s.calc).size()), s.calc);
    if (*s.fix) {
      EXPECT_EQ(held.Values(s.section, "9").value_or(""), s.fix);
    }
    if (*s.format) {
      EXPECT_EQ(held.Field(s.section, "5", 1), s.format);
    }
  }
  for (const char* section : v.untouched) {
    EXPECT_EQ(held.Field(section, "2", 0), "0") << section;
    EXPECT_EQ(held.Field(section, "1", 2), "0") << section;
  }
  // The channels the logger had before keep their own.
  EXPECT_EQ(held.Field("300", "4", 0), "Speed");
  if (v.calFile) {
    EXPECT_EQ(testsupport::ReadFile(program.DataFolder() + "DBC_Import.CAL"), v.calFile);
  }
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, DbcImport,
                         ::testing::Combine(::testing::Values(SimLink::Tcp, SimLink::Pty),
                                            ::testing::ValuesIn(kVariants)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == SimLink::Tcp ? "Tcp_" : "Pty_") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace DbcImportTestFile
