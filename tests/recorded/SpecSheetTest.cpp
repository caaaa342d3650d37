// The data sheet: kilometre figures, lap times, the seal of [INFO_ZORQ],
// and a whole sheet written from a permanent sheet.
#include <filesystem>
#include <fstream>

#include "comm/PermanentFile.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "recorded/SpecSheet.h"
#include "settings/ChannelFunctions.h"
#include "settings/IniDatei.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/recorded/ProgramRun.h"

namespace SpecSheetTestFile {

namespace fs = std::filesystem;


// Checks the text rules of the data sheet one at a time, then whole sheets written to disk. The
// plain tests give fixed inputs to AdjustKmLine, FormatLapTime and SectionChecksum and compare the
// results with literals. The fixture tests put their input files in place first, call
// SpecSheetWriter, and read the finished sheet back through a new TIniDatei. There the rules meet:
// the distance of the run advances the figures of the permanent sheet, lap records become
// formatted times, and [INFO_ZORQ] ends with the checksum of its own lines.
TEST(SpecSheetKilometres, FiguresAdvanceByTheRun) {
  struct Row {
    const char* line;
    int km;
    const char* expected;
  } rows[] = {
      {"Front tyres (1250km)", 12, "Front tyres (1262km)"},
      {"Brake (-20km)", 12, "Brake (-8km)"},
      {"A=(10km) B=(5KM)", 3, "A=(13km) B=(8KM)"},
      {"Engine (999Km) total", 12, "Engine (1011Km) total"},
      {"Blank ( 12km)", 1, "Blank ( 13km)"},
      // Figures that are no integer stay; the next one is still advanced.
      {"Odd (1-2km) then (7km)", 12, "Odd (1-2km) then (19km)"},
      {"Letter (abkm) and (-km) and (1km)", 5, "Letter (abkm) and (-km) and (6km)"},
      {"km) at the start (5km)", 5, "km) at the start (5km)"},
      {"No figure here", 5, "No figure here"},
      {"Zero run (40km)", 0, "Zero run (40km)"},
  };
  // Sign, leading blank and the letter case of the unit survive the change. A "km)" with no
  // opening bracket before it leaves the whole line alone, even the valid "(5km)" behind it.
  for (const Row& r : rows) {
    std::string out;
    AdjustKmLine(r.line, r.km, out);
    EXPECT_EQ(out, r.expected) << r.line;
  }
}

TEST(SpecSheetLapTimes, FormatLapTime) {
  struct Row {
    int decimals;
    double seconds;
    const char* expected;
  } rows[] = {{3, 83.4567, "1:23.457"}, {3, 0, "0:00.000"},     {3, 9.5, "0:09.500"},
              {3, -61.25, "-1:01.250"}, {1, 59.96, "1:00.0"},   {3, 600.001, "10:00.001"}};
  // Rounding comes before the split into minutes: 59.96 at one decimal becomes 60.0 and so
  // "1:00.0", not "0:60.0". A negative time has its sign in front of the minutes.
  for (const Row& r : rows) EXPECT_EQ(FormatLapTime(r.decimals, r.seconds), r.expected) << r.seconds;
}

TEST(SpecSheetSeal, GoldenValuesOrderAndEuro) {
  // Worked by hand from the key and period: "A=1\r\n".
  EXPECT_EQ(SectionChecksum({"A=1"}), 0x00001216u);
  EXPECT_EQ(SectionChecksum({"Programversion=1.2.3.4", "Userlevel=Profi"}), 0x0011C1B7u);
  // The euro sign (0x80 in the code page) enters as 0xAC, the low byte of U+20AC.
  EXPECT_EQ(SectionChecksum({"Note=5\x80"}), 0x000141D8u);
  // The order of the lines counts, so a section must be summed in the order in which it stands in
  // the file.
  EXPECT_NE(SectionChecksum({"A=1", "B=2"}), SectionChecksum({"B=2", "A=1"}));
  EXPECT_NE(SectionChecksum({"A=1"}), SectionChecksum({"A=2"}));
  EXPECT_NE(SectionChecksum({"A=1"}), SectionChecksum({"B=1"}));
}

// A logger with three channels and a run of 90 seconds. Tests adjust s and info and write their
// files before they call SpecSheetWriter.
class SpecSheetFile : public ::testing::Test {
 protected:
  SpecSheetFile() {
    s.LoggerSetting.Name = "Car.1";
    s.LoggerSetting.Version.SerienNr = 0x1A2B;
    s.LoggerSetting.SamplingRate = 200;
    T_Channels& c = s.ChannelSetting.emplace();
    c.SetLength(3);
    for (int i = 0; i < 3; ++i) {
      c[i]->Data.Calc.Calibration = {1, 0, 0, 1};
      c[i]->Data.Status.Mode = 0x80;
    }
    c[0]->Data.Name.Name = "Speed";
    c[1]->Data.Status.Typ = 0x10;  // the distance counter of channel 0
    c[1]->Data.Name.Name = "Distance";
    c[1]->Data.Name.Dimension = "m";
    // 12345 m give the 12 km by which 1250 becomes 1262 in the permanent sheet.
    c[1]->SetValue(12345);
    info.ProgrammVersion = "1.2.3.4";
    info.Userlevel = "Profi";
    info.SystemID = "11h00001A2B";
    // Times count in days: the fraction .5 is noon, and 90.0 / 86400 is 90 seconds, so the run
    // ends at 12:01:30.
    info.Start = 46086.5;  // 05.03.2026 12:00:00
    info.Ende = 46086.5 + 90.0 / 86400;
  }
  std::string Hed() { return folders.File("measure/M01.MES/M01.HED"); }
  // Binary mode keeps "\r\n" as given, so that files can be compared byte for byte.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Writes 32-bit values, low byte first: the number of laps, the ticks per second, then the start
  // and the end of each lap as running tick counts.
  void LapFile(std::vector<std::uint32_t> records) {
    std::string bytes;
    for (std::uint32_t v : records)
      for (int b = 0; b < 4; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
    Write(folders.File("measure/M01.MES/M01.LAP"), bytes);
  }
  recfix::ProgramFolders folders;
  TSetting s;
  TDownloadInfo info;
};

TEST_F(SpecSheetFile, FromThePermanentSheetOfALoggerWithADot) {
  Write(PermanentFilePath("Car.1"), "[Tyres]\r\nFront=(1250km)\r\n");
  // A decoy: this is the name that results if ".1" is cut off the logger's name like a file
  // extension.
  Write(Translator->DataPath() + "P_Car.HED", "[Tyres]\r\nFront=(1km)\r\n");
  Write(Translator->DataPath() + "Weather.Ini", "[Weather]\r\nTemp=21\r\n[Other]\r\nX=1\r\n");
  // Two laps at 100 ticks per second: 8345 / 100 = 83.45 s is "1:23.450", and (16000 - 8345) / 100
  // = 76.55 s is "1:16.550". The rate comes from this file, not from the SamplingRate of 200.
  LapFile({2, 100, 0, 8345, 16000});
  SpecSheetWriter(s, Hed(), info);

  // The permanent sheet advanced by the run's 12 km; the other one untouched.
  EXPECT_EQ(Read(PermanentFilePath("Car.1")), "[Tyres]\r\nFront=(1262km)\r\n");
  EXPECT_EQ(Read(Translator->DataPath() + "P_Car.HED"), "[Tyres]\r\nFront=(1km)\r\n");
  TIniDatei hed(Hed(), true);
  EXPECT_EQ(hed.ReadString("Tyres", "Front", ""), "(1262km)");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Mileage calculated", ""), "(12km)");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Car.1");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Logger serial", ""), "00001A2B");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "MainSamplingRate", ""), "200");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "System id", ""), "11h00001A2B");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Start of download", ""), "05.03.2026 12:00:00");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "End of download", ""), "05.03.2026 12:01:30");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Distance [m]", ""), "12345");
  EXPECT_EQ(hed.ReadString("Weather", "Temp", ""), "21");
  // Only [Weather] is taken over from Weather.Ini; the key X of [Other] must not slip into it.
  EXPECT_EQ(hed.ReadString("Weather", "X", "none"), "none");
  EXPECT_EQ(hed.ReadString("Laptimes", "0", ""), "0:00.000");
  EXPECT_EQ(hed.ReadString("Laptimes", "1", ""), "1:23.450");
  EXPECT_EQ(hed.ReadString("Laptimes", "2", ""), "1:16.550");
  EXPECT_EQ(hed.ReadString("INFO_ZORQ", "Programversion", ""), "1.2.3.4");

  // The seal: the section's lines before "CRC", and broken by any change.
  std::vector<std::string> lines;
  hed.ReadSectionValues("INFO_ZORQ", lines);
  // Has to be an ASSERT, because the lines below index up to lines[4].
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4].substr(0, 4), "CRC=");
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", SectionChecksum({lines.begin(), lines.begin() + 4}));
  EXPECT_EQ(lines[4], std::string("CRC=") + crc);
}

// [Weather] and [INFO_ZORQ] are written anew: a key with an empty value is
// a line of them like any other (the seal covers it too). The fault: an
// empty value was skipped as "unchanged" and its key was missing.
TEST_F(SpecSheetFile, SectionsWrittenAnewKeepTheirEmptyValues) {
  Write(Translator->DataPath() + "Weather.Ini", "[Weather]\r\nTemp=21\r\nWind=\r\nSky=dry\r\n");
  info.Userlevel = "";
  // No lap file is written here, and LapFile is what creates the measurement folder in the other
  // tests.
  fs::create_directories(fs::path(Hed()).parent_path());
  SpecSheetWriter(s, Hed(), info);
  TIniDatei hed(Hed(), true);
  std::vector<std::string> weather, seal;
  hed.ReadSectionValues("Weather", weather);
  EXPECT_EQ(weather, (std::vector<std::string>{"Temp=21", "Wind=", "Sky=dry"}));
  hed.ReadSectionValues("INFO_ZORQ", seal);
  ASSERT_EQ(seal.size(), 5u);
  EXPECT_EQ(seal[0], "Programversion=1.2.3.4");
  EXPECT_EQ(seal[1], "Userlevel=");
}

// With no channel of type 0x10 the mileage is 0, so the permanent sheet keeps 1250. A lap count of
// 0 still leaves the start value, which becomes key "0".
TEST_F(SpecSheetFile, WithoutADistanceChannelNothingAdvancesAndAnEmptyLapFileGivesKeyZero) {
  (*s.ChannelSetting)[1]->Data.Status.Typ = 0;
  Write(PermanentFilePath("Car.1"), "[Tyres]\r\nFront=(1250km)\r\n");
  LapFile({0, 100, 0});
  SpecSheetWriter(s, Hed(), info);
  EXPECT_EQ(Read(PermanentFilePath("Car.1")), "[Tyres]\r\nFront=(1250km)\r\n");
  TIniDatei hed(Hed(), true);
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Mileage calculated", ""), "(0km)");
  EXPECT_EQ(hed.ReadString("Laptimes", "0", ""), "0:00.000");
  EXPECT_EQ(hed.ReadString("Laptimes", "1", "none"), "none");
}

// A count of 5 calls for six values after the rate, but only two follow. No lap time is written
// then, not even key "0", while the rest of the sheet is.
TEST_F(SpecSheetFile, ATruncatedLapFileLeavesTheLapTimesEmpty) {
  LapFile({5, 100, 0, 10});
  SpecSheetWriter(s, Hed(), info);
  TIniDatei hed(Hed(), true);
  EXPECT_EQ(hed.ReadString("Laptimes", "0", "none"), "none");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Car.1");
}


}  // namespace SpecSheetTestFile
