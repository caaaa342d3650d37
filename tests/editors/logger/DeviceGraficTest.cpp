// The device picture window: which device a logger is, element names by
// tree node, the picture with the element marked, clicks on areas, and
// missing, corrupt or outside picture files, and the picture definitions
// read again with Ctrl+Alt+L.
#include "editors/logger/DeviceGrafic.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>


#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/MainWindowTexts.h"
#include "editors/logger/DeviceConditions.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/JpegFile.h"

namespace DeviceGraficTestFile {

void WriteGreyJpeg(const std::string& file, int w, int h) { ASSERT_TRUE(testsupport::WriteGreyJpeg(file, w, h)) << file; }

bool Reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

void Write(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

class DevicePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(program.File("DeviceDef.ini"),
          "[5]\r\nStatus.Subtype=12\r\nErrorTable=Err5\r\n"
          "[6]\r\nVersion.FW_NR=7,>\r\n"
          "[7]\r\nErrorTable=Any\r\n");
    SetDeviceDefIniFile(program.File("DeviceDef.ini"));
    std::filesystem::create_directories(program.System() + "/Devices");
    WriteGreyJpeg(program.System() + "/Devices/Kart.jpg", 120, 80);
    Write(program.System() + "/Devices/bad.jpg", "this is no picture");
    Write(program.System() + "/Devices.ini",
          "[5]\r\nName=Kart display\r\nGrafic_0=kart.JPG\r\nGrafic_1=back.jpg\r\n"
          "Out_2=Grafic_0,RECTANGLE,20,10,60,50\r\n"
          "_Out_3=Grafic_0,ELLIPSE,70,10,100,50,POLYLINE,1\r\n"
          "Analog_1=Grafic_1,RECTANGLE,0,0,119,79\r\n"
          "[6]\r\nName=Broken\r\nGrafic_0=bad.jpg\r\n"
          "[7]\r\nName=Outside\r\nGrafic_0=../Devices/Kart.jpg\r\n");
    window = std::make_unique<TfDeviceGrafic>();
    logger = std::make_unique<TBasicLogger>(&source, 0x11, false);
    logger->Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(6, 16));
    const std::int32_t typs[6] = {0x2, 0x40, 0x1, 0x40, 0x40, 0x2};
    for (int i = 0; i < 6; ++i) logger->Setting.ChannelSetting->GetObject(i)->Data.Status.Typ = typs[i];
    logger->Setting.LoggerSetting.Status.SubTyp = 12;
  }
  void TearDown() override {
    window.reset();
    SetDeviceDefIniFile({});
  }
  TDeviceGraficNode Channel(int kind, int index) {
    TDeviceGraficNode n;
    n.Kind = kind;
    n.ChannelIndex = index;
    return n;
  }
  void Click(int x, int y) {
    const QPointF at(static_cast<double>(x) * window->Image->width() / window->Picture.width(),
                     static_cast<double>(y) * window->Image->height() / window->Picture.height());
    QMouseEvent press(QEvent::MouseButtonPress, at, window->Image->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window->Image, &press);
  }

  dsfix::ProgramFolders program;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerDataSource source;
  std::unique_ptr<TfDeviceGrafic> window;
  std::unique_ptr<TBasicLogger> logger;
};

TEST_F(DevicePicture, TheDeviceByItsIdentificationLines) {
  struct Row {
    int subTyp, fwNumber, expected;
  };
  // [5] needs SubTyp 12, [6] firmware number 7 or above; [7] has only
  // ErrorTable lines and fits every logger.
  const Row rows[] = {{12, 0, 5}, {13, 0, 7}, {13, 7, 6}, {13, 8, 6}, {13, 6, 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.subTyp * 100 + r.fwNumber);
    TBasicLogger l(&source, 0x11, false);
    l.Setting.LoggerSetting.Status.SubTyp = r.subTyp;
    l.Setting.LoggerSetting.Version.FW_Number = r.fwNumber;
    EXPECT_EQ(DeviceIdFromIni(l), r.expected);
    EXPECT_EQ(l.DeviceID, r.expected);
  }
  // No fitting section: 0, not cached.
  Write(program.File("DeviceDef2.ini"), "[5]\r\nStatus.Subtype=12\r\n[x]\r\nName.ChannelCount=0\r\n");
  SetDeviceDefIniFile(program.File("DeviceDef2.ini"));
  TBasicLogger none(&source, 0x11, false);
  EXPECT_EQ(DeviceIdFromIni(none), 0);
  EXPECT_EQ(none.DeviceID, -1);
}

TEST_F(DevicePicture, TheErrorTableOfTheDevice) {
  std::string table;
  EXPECT_FALSE(LoadErrorTableName(*logger, table));  // [5] names Err5, which is not there
  EXPECT_EQ(table, "Err5");
  Write(services.Tables() + "Err5.TBL", "");
  EXPECT_TRUE(LoadErrorTableName(*logger, table));
  TBasicLogger unknown(&source, 0x11, false);
  Write(program.File("None.ini"), "");
  SetDeviceDefIniFile(program.File("None.ini"));
  EXPECT_FALSE(LoadErrorTableName(unknown, table));
}

TEST_F(DevicePicture, ElementNamesByNodeKind) {
  struct Row {
    int kind, channel, iface;
    bool children;
    const char* caption;
    const char* expected;
  };
  logger->Setting.InterfaceSetting.resize(3);
  logger->Setting.InterfaceSetting[0].Data.Typ = 6;
  logger->Setting.InterfaceSetting[1].Data.Typ = 2;
  logger->Setting.InterfaceSetting[2].Data.Typ = 1;
  const Row rows[] = {
      {3, 5, -1, false, "", "Analog_2"},   // second channel of type 0x2
      {4, 2, -1, false, "", "Digital_1"},
      {7, 3, -1, false, "", "Out_2"},
      {25, 4, -1, false, "", "Out_3"},
      {31, 1, -1, false, "", "Out_1"},
      {9, 0, -1, false, "", "CAN_1"},
      {22, -1, 2, false, "", "CanInt_2"},  // the second of kind 1 or 6
      {24, -1, -1, true, "Page 3", "Page_3"},
      {3, 5, -1, true, "", "None"},        // an item with children
      {3, -1, -1, false, "", "Analog_0"},  // no object
      {26, 0, -1, false, "", "None"},
  };
  for (const Row& r : rows) {
    TDeviceGraficNode n{r.kind, r.children, r.caption, r.channel, r.iface};
    EXPECT_EQ(TreeNodeElementName(*logger, n), r.expected) << r.kind;
  }
}

TEST_F(DevicePicture, TheElementMarkedInRedAndAClickSelectsAnother) {
  ASSERT_TRUE(ShowDeviceGrafic(logger.get(), Channel(7, 3)));  // Out_2
  EXPECT_TRUE(window->FileFound);
  EXPECT_EQ(window->windowTitle(), "Kart display");
  EXPECT_EQ(window->PictureEntry, "Grafic_0");
  EXPECT_EQ(window->DeviceID, "5");
  const auto shapes = AreaShapes("Grafic_0,RECTANGLE,20,10,60,50");
  ASSERT_EQ(shapes.size(), 1u);
  const TDeviceShape& s = shapes[0];
  EXPECT_TRUE(Reddish(window->Picture.pixel(s.Left, (s.Top + s.Bottom) / 2)));
  EXPECT_TRUE(Reddish(window->Picture.pixel((s.Left + s.Right) / 2, s.Top)));
  EXPECT_FALSE(Reddish(window->Picture.pixel((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2)));
  EXPECT_FALSE(Reddish(window->Picture.pixel(85, 30)));  // the other area is not drawn
  // For a person to look at: into a folder of the build, not beside the
  // programs.
  const std::string pictures = std::string(TELVANO_BIN_DIR) + "/../test-pictures/";
  std::error_code ec;
  std::filesystem::create_directories(pictures, ec);
  window->Picture.save(QString::fromStdString(pictures + "device-picture.png"));

  // Seven words: one shape, the POLYLINE's two words ignored.
  EXPECT_EQ(AreaShapes("Grafic_0,ELLIPSE,70,10,100,50,POLYLINE,1").size(), 1u);
  // A click inside the clickable-only area selects the third output.
  Click(85, 30);
  EXPECT_EQ(TakeMainWindowText(TMainWindowText::PictureElement), "Out_3");
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(std::get<0>(services.Posted[0]), 1054u);
  // The analog area belongs to the other picture: no reaction here.
  Click(5, 70);
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(window->HitTest(5, 70), "");

  // Closing while a picture shows tells the main window.
  window->close();
  ASSERT_EQ(services.Posted.size(), 2u);
  EXPECT_EQ(std::get<1>(services.Posted[1]), 8012);
}

TEST_F(DevicePicture, MissingCorruptAndOutsideFiles) {
  // Analog_1 names Grafic_1, whose file does not exist.
  EXPECT_FALSE(ShowDeviceGrafic(logger.get(), Channel(3, 0)));
  EXPECT_FALSE(window->FileFound);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(ui.History().empty());

  logger->DeviceID = 6;
  ui.ExpectMessage("Error loading file ");
  EXPECT_FALSE(ShowDeviceGrafic(logger.get(), Channel(3, 0)));
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_NE(ui.History()[0].text.find("bad.jpg  : "), std::string::npos) << ui.History()[0].text;
  EXPECT_TRUE(ui.Unexpected().empty());

  // A name with a path in it does not leave the pictures' folder.
  logger->DeviceID = 7;
  EXPECT_FALSE(ShowDeviceGrafic(logger.get(), Channel(3, 0)));
  EXPECT_EQ(ui.History().size(), 1u);
}

TEST_F(DevicePicture, CtrlAltLReadsThePictureDefinitionsAgain) {
  ASSERT_TRUE(ShowDeviceGrafic(logger.get(), Channel(7, 3)));
  EXPECT_EQ(window->HitTest(110, 70), "");
  // The definitions change on disk: a new area in the picture's corner.
  Write(program.System() + "/Devices.ini",
        "[5]\r\nName=Kart display\r\nGrafic_0=kart.JPG\r\nDigital_1=Grafic_0,RECTANGLE,100,60,119,79\r\n");
  const struct Row {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    bool reloads;
  } rows[] = {
      {"L alone", Qt::NoModifier, false},
      {"Ctrl+L", Qt::ControlModifier, false},
      {"Alt+L", Qt::AltModifier, false},
      {"Ctrl+Shift+L", Qt::ControlModifier | Qt::ShiftModifier, false},
      {"Ctrl+Alt+L", Qt::ControlModifier | Qt::AltModifier, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.reloads) ui.ExpectMessage("Definition reloaded!");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_L, r.modifiers);
    QApplication::sendEvent(window.get(), &key);
    EXPECT_TRUE(ui.Unexpected().empty());
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_EQ(window->HitTest(110, 70), r.reloads ? "Digital_1" : "");
  }
  // Only the picture definitions are read again: the device stays the one
  // the identification file named, and no event reaches the main window.
  EXPECT_EQ(window->DeviceID, "5");
  EXPECT_TRUE(services.Posted.empty());
}

}  // namespace DeviceGraficTestFile
