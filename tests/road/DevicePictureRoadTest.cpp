// The device picture through the main window: with its toolbar button down
// the picture marks the connector of whatever the user selects, in the tree
// or by a click on another element of the picture; an item without an area
// shows no mark.
#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <string>

#include "editors/logger/DeviceGrafic.h"
#include "frame/Translator.h"
#include "settings/FileHelpers.h"
#include "tests/road/UserInput.h"
#include "tests/support/JpegFile.h"
#include "tests/support/ProgramWindow.h"

namespace DevicePictureRoadTestFile {

using testsupport::SimLink;

// The picture is 120 x 80 pixels. The fixture logger's channels are all
// digital: "Speed" is Digital_1, framed at 10,10 - 40,30; "Rpm" is
// Digital_2, framed at 60,10 - 90,30; "Temp" (Digital_3) has no area.
bool Reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

struct Marks {
  bool speed = false, rpm = false;
  bool operator==(const Marks&) const = default;
};
void PrintTo(const Marks& m, std::ostream* os) { *os << "Speed " << m.speed << ", Rpm " << m.rpm; }

// The marks on the picture the window shows.
Marks ShownMarks() {
  if (!fDeviceGrafic || !fDeviceGrafic->isVisible()) return {};
  const QImage shown = fDeviceGrafic->Image->pixmap().toImage();
  if (shown.width() != 120 || shown.height() != 80) return {};
  return {Reddish(shown.pixel(10, 20)), Reddish(shown.pixel(60, 20))};
}

// Clears what the process keeps of the identification file: read anew from
// this test's data folder, and forgotten afterwards.
struct DeviceDefFromDataFolder {
  DeviceDefFromDataFolder() { SetDeviceDefIniFile({}); }
  ~DeviceDefFromDataFolder() { SetDeviceDefIniFile({}); }
};

class DevicePictureRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(DevicePictureRoad, TheMarkFollowsTheSelection) {
  DeviceDefFromDataFolder deviceDef;
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // The pictures as an installation brings them; the program reads them at
  // its next start.
  std::filesystem::create_directories(GetDataFolder() + "System");
  testsupport::WriteFile(GetDataFolder() + "System/DeviceDef.ini", "[5]\r\nErrorTable=Any\r\n");
  const std::string system = Translator->SystemPath();
  std::filesystem::create_directories(system + "Devices");
  ASSERT_TRUE(testsupport::WriteGreyJpeg(system + "Devices/Kart.jpg", 120, 80));
  testsupport::WriteFile(system + "Devices.ini",
                         "[5]\r\nName=Sim kart\r\nGrafic_0=Kart.jpg\r\n"
                         "Digital_1=Grafic_0,RECTANGLE,10,10,40,30\r\n"
                         "Digital_2=Grafic_0,RECTANGLE,60,10,90,30\r\n");
  SetDeviceDefIniFile({});  // a new program run reads it anew
  program.Restart();
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  // Wide enough that the toolbar shows all its buttons.
  program.Main().resize(2400, program.Main().height());
  QCoreApplication::processEvents();

  // The button is down, as a first run leaves it: the picture comes with
  // the first selection.
  ASSERT_TRUE(program.Main().Action("DevicePictureButton")->isChecked());
  road::ClickItem(tree, program.Item("01 "));
  ASSERT_TRUE(fDeviceGrafic && fDeviceGrafic->isVisible());
  EXPECT_EQ(fDeviceGrafic->windowTitle(), "Sim kart");
  EXPECT_EQ(ShownMarks(), (Marks{true, false}));

  // Another channel in the tree: its connector is marked, the first one no more.
  road::ClickItem(tree, program.Item("02 "));
  EXPECT_EQ(ShownMarks(), (Marks{false, true}));

  // A channel without an area: the picture stays, unmarked.
  road::ClickItem(tree, program.Item("03 "));
  EXPECT_TRUE(fDeviceGrafic->isVisible());
  EXPECT_EQ(ShownMarks(), (Marks{false, false}));

  // A click on the first connector in the picture selects its channel in
  // the tree, and the mark moves there.
  QLabel* image = fDeviceGrafic->Image;
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(25 * image->width() / 120, 20 * image->height() / 80));
  EXPECT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return tree->currentItem() && tree->currentItem()->text(0).startsWith("01 "); }, 5000));
  EXPECT_EQ(ShownMarks(), (Marks{true, false}));

  // The button up: the picture goes.
  road::ClickToolButton(&program.Main(), "DevicePictureButton");
  EXPECT_FALSE(fDeviceGrafic->isVisible());
  EXPECT_EQ(program.Unexpected(), "");
}

// A picture file that cannot be decoded: the user is told once, the
// window closes and the toolbar button goes up with it, so a click on the
// next tree item shows no error again.
TEST(DevicePictureDamaged, TheButtonGoesUpAndTheErrorIsShownOnce) {
  DeviceDefFromDataFolder deviceDef;
  testsupport::ProgramWindowOptions options;
  options.ExtraIni = "[Appearance]\r\nShowDeviceGraphic=1\r\n";
  options.BeforeStart = [] {
    std::filesystem::create_directories(GetDataFolder() + "System");
    testsupport::WriteFile(GetDataFolder() + "System/DeviceDef.ini", "[5]\r\nErrorTable=Any\r\n");
  };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  const std::string system = Translator->SystemPath();
  std::filesystem::create_directories(system + "Devices");
  testsupport::WriteFile(system + "Devices/Kart.jpg", std::string("\xFF\xD8\xFF\xE0 not a picture at all"));
  testsupport::WriteFile(system + "Devices.ini", "[5]\r\nName=Sim kart\r\nGrafic_0=Kart.jpg\r\n");
  fDeviceGrafic->ReloadDefinitions();
  QAction* button = program.Main().Action("DevicePictureButton");
  ASSERT_TRUE(button->isChecked()) << "stored down";

  program.Ui().ExpectMessage("Error loading file ");
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !button->isChecked(); }, 5000))
      << "the button stays down over a picture that failed";
  EXPECT_FALSE(fDeviceGrafic->isVisible());
  road::ClickItem(program.Main().LoggerTree(), program.Item("02 "));
  testsupport::DrainPostedEvents();
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "") << "the error shown again";
}

INSTANTIATE_TEST_SUITE_P(Roads, DevicePictureRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace DevicePictureRoadTestFile
