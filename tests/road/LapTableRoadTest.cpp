// A download through the logger page's button against the simulated logger
// whose lap table has room for 64 laps and holds 3: the measurement's lap
// file and its spec sheet hold the 3 laps, not the table's room.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comm/MessageNotModal.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "settings/IniDatei.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LapTableRoadTestFile {

namespace fs = std::filesystem;

std::vector<std::int32_t> Int32s(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int32_t> out;
  unsigned char b[4];
  while (in.read(reinterpret_cast<char*>(b), 4))
    out.push_back(static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
  return out;
}

// The lap table (255): room for 40h = 64 entries of 32 bits, 3 of them
// used (500, 1000, 1502 = 1F4h, 3E8h, 5DEh), the other 61 zero; M1 0.01
// s (3C23D70Ah) gives the file's rate round(1 / 0.01) = 100.
const char kLapTable[] =
    "[4FF]\r\n1=40,3,20,Laptime,0,0,0,\r\n2=1F4,3E8,5DE,0#3C,\r\n3=1,1,0,3C23D70A,0,0,3F800000,0,\r\n";

// A download through the logger page's Download button of a kind-4 logger
// at 100 values per second with two channels and 3000 values, whose
// setting holds these table sections; the measurement is ROAD01.
class LapTableRoad : public ::testing::Test {
 protected:
  void Download(const std::string& tables, const std::string& extraIni = {}) {
    dec::Recording r(dec::Layout(4, 100, {dec::Ch(1, 16), dec::Ch(1, 16)}), dec::Vectors(3000));
    loggersim::SettingStore setting;
    setting.Load(r.store.PartText(0) + tables);
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {setting.PartText(0)};
    options.ExtraMivo = "[START]\r\nEVENT=Hockenheim\r\nMastername=Road##\r\n";
    options.ExtraIni = extraIni;
    const loggersim::EncodedMemory memory = r.memory;
    options.SimReady = [memory](loggersim::LoggerSim& sim) { loggersim::PutMemory(sim.Logger(0), memory); };
    program = std::make_unique<testsupport::ProgramWindow>(options);
    fs::create_directories(program->DataFolder() + "Hockenheim");
    ASSERT_TRUE(program->WaitForLogger());

    road::ClickItem(program->Main().LoggerTree(), program->Item("Recorder"));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "LoggerSeite"; }));
    QPushButton* button = program->Main().LoggerSettingFrame()->DownloadButton;
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(button); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(
        testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }, 60000));
    road::ClickButton(MsgNotModalWindow()->btnOk);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  }
  std::string Mes(const char* name) const { return program->DataFolder() + "Hockenheim/" + name + ".MES/"; }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// The measurement's laps are the table's 500, 1000, 1502 ticks, its lap
// times 500 / 100 = 5.00 s, 500 / 100 = 5.00 s and 502 / 100 = 5.02 s, and
// there is no fourth lap.
TEST_F(LapTableRoad, TheDownloadWritesTheLapsTheTableHoldsNotItsRoom) {
  Download(kLapTable);
  const std::string mes = Mes("ROAD01");
  const std::vector<std::int32_t> laps{3, 100, 0, 500, 1000, 1502};
  EXPECT_EQ(Int32s(mes + "ROAD01.LAP"), laps);
  EXPECT_EQ(Int32s(mes + "11Recorder.LAP"), laps);
  TIniDatei hed(mes + "ROAD01.HED", true);
  EXPECT_EQ(hed.ReadString("Laptimes", "0", ""), "0:00.000");
  EXPECT_EQ(hed.ReadString("Laptimes", "1", ""), "0:05.000");
  EXPECT_EQ(hed.ReadString("Laptimes", "2", ""), "0:05.000");
  EXPECT_EQ(hed.ReadString("Laptimes", "3", ""), "0:05.020");
  EXPECT_EQ(hed.ReadString("Laptimes", "4", "none"), "none");
}

}  // namespace LapTableRoadTestFile
