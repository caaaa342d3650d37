// What a first start on a fresh account gives, through the real window:
// the program settings as their table gives them (the device picture's
// button down and kept so at the close; OK on the untouched Options window
// changes no setting the program uses), and the long-lived windows keep no
// place before they were ever shown; the first one shown stands centred
// over the main window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors/channel/ChannelGridFrame.h"
#include "frame/ParamHandler.h"
#include "platform/RegistryStore.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace FirstStartRoadTestFile {

using testsupport::SimLink;

// Reads one integer from the current user's settings store, under the subkey of the given form.
// The empty optional means that nothing is stored there, which a test can tell from a stored 0.
std::optional<long long> StoredValue(const std::string& form, const std::string& value) {
  return platform::RegistryStore::CurrentUser().ReadInteger(
      "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\" + form, value);
}

// No logger is linked here, so the test waits for the start to report itself initialized instead
// of for a logger.
TEST(FirstStart, TheDevicePictureButtonIsDownAndStaysSoAtTheClose) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  EXPECT_TRUE(program.Main().Action("DevicePictureButton")->isChecked());
  // The windows are ended while the program object still lives, so the settings can be read
  // afterwards as the close left them.
  program.EndWindows();
  EXPECT_EQ(ParamHandler->IniFile->ReadString("Appearance", "ShowDeviceGraphic", "<none>"), "1");
}

// The settings the Options window shows and writes back, as the program
// reads them; with nothing stored each is its table's default.
struct Used {
  // Only names the row in a failure message; the value is read through the function beside it.
  const char* key;
  // Called anew at each comparison, so one row can be read both before and after OK.
  std::function<std::string()> value;
  std::string byDefault;
};

// Both helpers turn a typed setting into text, so that numbers, switches and strings fit one
// table: true becomes "1", a wait time of 500 becomes "500".
std::string B(bool b) { return b ? "1" : "0"; }
std::string I(int i) { return std::to_string(i); }

std::vector<Used> OptionsSettings() {
  return {
      {"COM MaxWaitTime", [] { return I(GetMaxWaitTime()); }, "500"},
      {"COM TCP PingTimeout", [] { return I(GetTCPPingTimeout()); }, "100"},
      {"COM SearchOnNativeSIO", [] { return B(GetSearchOnNativeSIO()); }, "0"},
      {"COM ReplacePortsOnScan", [] { return B(GetReplacePortsOnScan()); }, "1"},
      {"COM SearchOnBlueTooth", [] { return B(GetSearchOnBlueTooth()); }, "0"},
      {"COM AutoScanPortsWanted", [] { return B(GetAutoScanPortsWanted()); }, "0"},
      {"COM TCP IP Adresses", [] { return GetTCPIPAdresses(); }, ",,,,,,,,"},
      {"Special FullLogIn", [] { return B(GetFullLogIn()); }, "1"},
      {"Special Terminate", [] { return B(GetTerminate()); }, "1"},
      {"Special ReadFromAnalyzer", [] { return B(GetReadFromAnalyzer()); }, "0"},
      {"Special WriteToAnanlyzer", [] { return B(GetWriteToAnalyzer()); }, "0"},
      {"Special ShowTimer", [] { return B(GetShowTimer()); }, "1"},
      {"Special BackupFileCount", [] { return I(GetBackupFileCount()); }, "9"},
      {"Special TerminateOnUSBRemoval", [] { return B(GetTerminateOnUSBRemoval()); }, "0"},
      {"Special AutoExchangeUsbPorts", [] { return B(GetAutoExchangeUsbPorts()); }, "1"},
      {"User Interface ActAsKitSystem", [] { return B(GetActAsKitSystem()); }, "0"},
      {"Appearance FilterActive", [] { return B(GetFilterActive()); }, "0"},
      {"Appearance FilterDepth", [] { return I(GetFilterDepth()); }, "5"},
      {"Telemetry SettingPort", [] { return I(GetSettingPort()); }, "20001"},
      {"Telemetry DataPort", [] { return I(GetDataPort()); }, "20000"},
      {"Telemetry COM", [] { return I(GetTelemetryCOM()); }, "1"},
      {"Telemetry COM Baudrate", [] { return I(GetTelemetryCOMBaudrate()); }, "115200"},
      {"Telemetry Setting", [] { return GetTelemetrySetting(); }, ""},
      {"Telemetry Show speed buttons", [] { return B(GetShowSpeedButtons()); }, "0"},
      {"Telemetry UseTeleServerRingBuffer", [] { return B(GetUseTeleServerRingBuffer()); }, "0"},
      {"Telemetry WriteErrorsToProtocol", [] { return B(GetWriteErrorsToProtocol()); }, "1"},
      {"Decompressor Minimum Run Length", [] { return I(GetMinimumRunLength()); }, "10"},
      {"Decompressor DivideByOnOffTable", [] { return B(GetDivideByOnOffTable()); }, "0"},
      {"Decompressor DivideByStartStopTable", [] { return B(GetDivideByStartStopTable()); }, "0"},
  };
}

// The first loop pins the defaults, so the same comparison after OK shows that the window wrote
// back what it had read. EXPECT lets a run report each setting that differs, not just the first.
TEST(FirstStart, OkOnTheUntouchedOptionsWindowKeepsEverySettingAsTheProgramUsedIt) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  for (const Used& u : OptionsSettings()) EXPECT_EQ(u.value(), u.byDefault) << u.key << " with nothing stored";
  // Set up before the menu click: Done() is checked as soon as the click returns, without a wait,
  // so the window has to be met and closed while the click is still running.
  road::WhenShown dialog(road::Named("FEditCommParams"), [&](QWidget* w) {
    road::Settle();
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&Device", "&Settings"});
  // Without this stop the second loop would also pass if the window had not come up, since nothing
  // would have touched the settings.
  ASSERT_TRUE(dialog.Done());
  road::Settle();
  for (const Used& u : OptionsSettings()) EXPECT_EQ(u.value(), u.byDefault) << u.key << " after OK";
  EXPECT_EQ(program.Unexpected(), "");
}

TEST(FirstStart, WindowsNeverShownKeepNoPlace) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  // Ending the windows comes before the reads, so that anything the close itself stores is seen
  // too.
  program.EndWindows();
  for (const char* form : {"fChannelSetting", "fInterfaceEdit", "fDeviceGrafic"}) {
    EXPECT_EQ(StoredValue(form, "frmWidth"), std::nullopt) << form;
    EXPECT_EQ(StoredValue(form, "frmLeft"), std::nullopt) << form;
  }
}

TEST(FirstStart, TheChannelSettingWindowOpensCentredOverTheMainWindow) {
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  TfMarvekMain& main = program.Main();
  road::ClickItem(main.LoggerTree(), program.Item("Channels"));
  TChannelGridFrame* grid = main.ChannelGridFrame();
  // The rows are awaited as well as the page, because the cell clicked below is in row 0 and has
  // no place on screen while the model is empty.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Grid()->model()->rowCount() > 0; }))
      << "page " << program.Start().ActivePage;
  // The main window in the screen's lower right part, so that centred over
  // it is not centred on the screen (moved once its page shows, so that no
  // click lands while the tree is laid out anew).
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const int w = area.width() * 3 / 4, h = area.height() * 3 / 4;
  // On an area of 1920 x 1080 at 0,0 the window is 1440 x 810 at 469,259. Its centre is then near
  // 1188,663, well away from the screen's 959,539, so the two ways of centring cannot be confused.
  main.setGeometry(area.right() - w - 10, area.bottom() - h - 10, w, h);
  road::Settle();
  const QPoint mainCentre = main.frameGeometry().center();
  QRect seen;
  // The frame is noted after settling and before Cancel, while the window still stands where it
  // opened.
  road::WhenShown hand(road::Named("fChannelSetting"), [&](QWidget* w) {
    road::Settle();
    seen = w->frameGeometry();
    road::ClickButton(road::FindButton(w, "&Cancel"));
  });
  QTableView* view = grid->Grid();
  // visualRect gives viewport coordinates, so both clicks go to the viewport and not to the view.
  const QPoint at = view->visualRect(view->model()->index(0, grid->ColOf(NameCol))).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  // Here the end is waited for, as the window may close after the double click has returned. Until
  // the hand has run, `seen` is empty and the comparison below would mean nothing.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }));
  // Centred, unless the screen's edge holds it back.
  const QRect centred(mainCentre - QPoint(seen.width() / 2, seen.height() / 2), seen.size());
  // Each axis is pushed back by what sticks out. With an area from 0 to 1919 and a centre at 1188,
  // a window 1600 wide would span 388 to 1987; the 68 too many on the right move its left edge to
  // 320. A window that fits is not moved.
  const QRect expected = centred.translated(
      std::max(0, area.left() - centred.left()) - std::max(0, centred.right() - area.right()),
      std::max(0, area.top() - centred.top()) - std::max(0, centred.bottom() - area.bottom()));
  // Two pixels are allowed because the centre and the halved sizes are whole numbers: half of 801
  // counts as 400.
  EXPECT_LE(std::abs(seen.left() - expected.left()), 2) << seen.left() << " " << expected.left();
  EXPECT_LE(std::abs(seen.top() - expected.top()), 2) << seen.top() << " " << expected.top();
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace FirstStartRoadTestFile
