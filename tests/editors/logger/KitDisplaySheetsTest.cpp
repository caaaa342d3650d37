// The kit frame's display sheets as widgets (offscreen): which sheet shows,
// filling without events, the change events with the display's id, one
// send per burst inside the search-thread pause, reading an incomplete
// display on show, the write-back of GetData and the pictures.
#include "editors/logger/KitDisplaySheets.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/StatusWindow.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/editors/logger/FieldKeys.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace KitDisplaySheetsTestFile {

// A data source that records the display operations, each with the number
// of open search-thread pauses at that moment.
class RecordingSource : public TLoggerDataSource {
 public:
  explicit RecordingSource(TestSettingsServices& s) : services_(s) {}
  // The three send stubs ignore the setting, log the value and report success through Note, so the
  // sheets never meet a failed send here.
  bool SendBackLightToDisplay(TSetting&, int v) override { return Note("HL", v); }
  bool SendBrightnessToDisplay(TSetting&, int v) override { return Note("BR", v); }
  bool SendContrastToDisplay(TSetting&, int v) override { return Note("CO", v); }
  // The call is logged first, then the hook runs, and only then is the status window looked at. A
  // failed read leaves ChannelRead as it was.
  bool ReadRestOfIncompleteLogger(TSetting& s) override {
    Note("READ", 0);
    // Lets a test change the sheets in the middle of a read, as a user switching displays would.
    if (DuringRead) DuringRead();
    // The window state is copied while the read is still running, because the window is closed
    // again by the time Show returns.
    StatusOpen = IsStatusWindowOpen();
    StatusCaption = StatusWindowState().Caption;
    StatusLine = StatusWindowState().Lines[0];
    if (!ReadSucceeds) return false;
    // Only the flag changes. AddDisplay has already put the channels into the setting, so the
    // sheet can be filled from there after the read.
    s.ChannelRead = true;
    return true;
  }
  // Pushes minus pops is the number of pauses open right now: 1 means the call came inside exactly
  // one pause, 0 that the search thread was not held.
  bool Note(const std::string& what, int v) {
    Calls.emplace_back(what, v, services_.Pushes - services_.Pops);
    return true;
  }
  std::vector<std::tuple<std::string, int, int>> Calls;  // what, value, open pauses
  bool ReadSucceeds = true;
  std::function<void()> DuringRead;
  bool StatusOpen = false;
  std::string StatusCaption, StatusLine;

 private:
  TestSettingsServices& services_;
};

// An output channel holding the shift-light steps as text, 10 rpm a digit.
void TextChannel(T_Channel& c) {
  c.Data.Name.Name = "ShiftLights";
  c.Data.Status.Typ = ChTypOutput;
  c.Data.Status.SubTyp = 0x100;
  // The first number scales the digits, the second is added and the last divides. Here 500 digits
  // give 5000 rpm.
  c.Data.Calc.Calibration = {10, 0, 0, 1};
  // The steps are hexadecimal digits spread over two lines: 01F4 is 500, so 5000 rpm, and the last
  // one, 0352, is 850, so 8500 rpm.
  c.Data.Additional = "SL1=01F4,0226,0258,028A,\nSL2=02BC,02EE,0320,0352,\n";
}

// The LED form of the steps: channel 1 an LED channel without a text whose
// steps are digits of channel 2, an analog channel with the calibration
// given. Digits >= 0: every step's digits; else they stay as they are.
void LedForm(T_Channels& ch, const TCalibration& source, int digits = -1) {
  // The second channel has to exist before it is configured as the source below. Callers that go
  // back to the text form cut the length to 1 again.
  ch.SetLength(2);
  ch[0]->Data.Additional = "";
  ch[0]->Data.LEDUsage.GotLEDUsage = true;
  ch[0]->Data.Params.P3 = 1;
  // Steps sit at indices 1 to kShiftSteps of the column, while the edit fields count from 0, so
  // field 2 belongs to index 3.
  if (digits >= 0)
    for (int k = 1; k <= kShiftSteps; ++k) ch[0]->Data.LEDUsage.ColumnArray[0][k] = digits;
  ch[1]->Data.Status.Typ = ChTypAnalog;
  ch[1]->Data.Calc.Calibration = source;
}

// Fixture with one recording source and one logger system. Tests change the display's setting
// directly and call Show again, rather than adding a second display.
class KitDisplaySheets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The collection takes ownership of the source. The raw pointer kept in source stays usable
    // for as long as systems lives.
    auto src = std::make_unique<RecordingSource>(services);
    source = src.get();
    systems.AddDataSource(std::move(src));
    tabs = std::make_unique<QTabWidget>();
    // Besides its place in front, this page gives the tests somewhere to go: leaving a display
    // sheet for page 0 lets the next Show bring it up anew.
    tabs->addTab(new QWidget, "Device");  // the device pages come first
    // The sheets share the flag coded with the fixture: a test sets it to imitate the frame
    // filling its own widgets.
    sheets = std::make_unique<TKitDisplaySheets>(tabs.get(), coded);
  }
  // The sheets object goes first, while the tab widget it was built on still exists.
  void TearDown() override {
    sheets.reset();
    tabs.reset();
  }
  // A display at 0xF1 with a text channel; status type, sub-type, hardware
  // and revision decide its kind.
  TBasicLogger* AddDisplay(int typ, int subTyp, int hardware, int revision, bool channelsRead = true) {
    // Sources, systems and loggers are counted from 1 in these getters, so this is the source
    // added in SetUp.
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0xF1, false);
    TLoggerSetting& s = l->Setting.LoggerSetting;
    s.Name = "Dash";
    s.Comm.Adresse = 0xF1;
    s.Version.SerienNr = 0x4242;
    s.Status.Typ = typ;
    s.Status.SubTyp = subTyp;
    s.Version.HardwareNr = hardware;
    s.Version.RevisionsNr = revision;
    s.Display.Line9Received = true;
    s.Display.BackLight = 1;
    s.Display.Brightness = 120;
    // Both contrasts share one word: matrix in the low byte, segment in the next. This is 2311 and
    // shows as 7 and 9 on the two bars.
    s.Display.Contrast = 7 + 9 * 256;
    T_Channels& ch = l->Setting.ChannelSetting.emplace();
    ch.SetLength(1);
    TextChannel(*ch[0]);
    l->Setting.LoggerRead = true;
    l->Setting.ChannelRead = channelsRead;
    // Must be set before the move below, after which l is empty. The logger object itself stays at
    // the same address.
    l->Setting.PointerToLogger = l.get();
    TBasicLogger* kept = nullptr;
    // The system owns the logger from here on. The returned pointer only refers to it and must not
    // be deleted.
    systems.AddSingleLogger(std::move(l), &kept);
    system = systems.GetLoggerSystem(1);
    return kept;
  }
  // Prepare decides the kind of sheet, SetVisibility uncovers its tab, and making that tab current
  // fills it, reading the rest first if needed. A sheet already in front is not shown anew, so
  // tests go to page 0 before a second Show.
  void Show(TBasicLogger* display) {
    sheets->Prepare(system, display);
    sheets->SetVisibility();
    tabs->show();
    tabs->setCurrentWidget(sheets->VisibleSheet());
  }
  // A posted entry is message, code and argument. This keeps the entries with the given code in
  // the order they were posted.
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> Events(int code) {
    std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> out;
    for (const auto& e : services.Posted)
      if (std::get<1>(e) == code) out.push_back(e);
    return out;
  }
  // Change events carry the display's object id in this packed form, so a test can check which
  // display an event is about.
  std::int64_t Id(TBasicLogger* l) { return LoggerObjectId(systems, *l).ToMessageArgument(); }
  std::vector<std::string> Steps(const std::array<QLineEdit*, kShiftSteps>& edits) {
    std::vector<std::string> out;
    for (QLineEdit* e : edits) out.push_back(e->text().toStdString());
    return out;
  }
  // Returns at once when the timer is not running, so the callers must check the recorded calls to
  // know that something was sent. A failed assertion here ends only this helper, not the test.
  void WaitForTimer() {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !sheets->ScreenTimer->isActive(); }, 5000));
  }

  dsfix::ProgramFolders program;
  // Declared before systems so that it outlives the recording source, which holds a reference to
  // it.
  TestSettingsServices services;
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  RecordingSource* source = nullptr;
  TLoggerSystem* system = nullptr;
  bool coded = false;
  std::unique_ptr<QTabWidget> tabs;
  std::unique_ptr<TKitDisplaySheets> sheets;
};

TEST_F(KitDisplaySheets, ThreeHiddenSheetsCaptionedDisplayUntilPrepared) {
  // One device page plus the three display sheets.
  ASSERT_EQ(tabs->count(), 4);
  for (QWidget* s : {sheets->MiniDashSheet, sheets->BigDashSheet, sheets->MidiDashSheet}) {
    const int i = tabs->indexOf(s);
    ASSERT_GE(i, 1);
    EXPECT_FALSE(tabs->isTabVisible(i));
    EXPECT_EQ(tabs->tabText(i), "Display");
  }
  EXPECT_EQ(sheets->VisibleSheet(), nullptr);
  // Preparing without a system or display is allowed: no sheet becomes visible and the captions
  // stay at their default.
  sheets->Prepare(nullptr, nullptr);
  sheets->SetVisibility();
  EXPECT_EQ(sheets->VisibleSheet(), nullptr);
  EXPECT_EQ(tabs->tabText(tabs->indexOf(sheets->BigDashSheet)), "Display");
}

TEST_F(KitDisplaySheets, OneSheetPerDisplayKind) {
  struct Row {
    int Typ, SubTyp, Hardware, Revision;
    // A pointer to member, because the table names a sheet without being tied to one sheets
    // object. It is resolved against the fixture's object in the loop.
    QWidget* TKitDisplaySheets::*Sheet;
  };
  // Type 254 is big on its own; type 100 is big through the low nibble 2 of its sub-type 0x12.
  // Type 255 with hardware 9 and revision 6 is midi even with sub-type 2, while revision 5 falls
  // back to mini.
  const std::vector<Row> rows = {
      {254, 0, 0, 0, &TKitDisplaySheets::BigDashSheet},
      {100, 0x12, 0, 0, &TKitDisplaySheets::BigDashSheet},
      {255, 9, 9, 6, &TKitDisplaySheets::MidiDashSheet},
      {255, 2, 9, 6, &TKitDisplaySheets::MidiDashSheet},
      {255, 0, 9, 5, &TKitDisplaySheets::MiniDashSheet},
  };
  TBasicLogger* display = AddDisplay(0, 0, 0, 0);
  for (const Row& r : rows) {
    TLoggerSetting& s = display->Setting.LoggerSetting;
    s.Status.Typ = r.Typ;
    s.Status.SubTyp = r.SubTyp;
    s.Version.HardwareNr = r.Hardware;
    s.Version.RevisionsNr = r.Revision;
    // The same display is prepared again after its fields changed, so the kind must be worked out
    // afresh and not remembered per display.
    sheets->Prepare(system, display);
    sheets->SetVisibility();
    EXPECT_EQ(sheets->VisibleSheet(), (*sheets).*r.Sheet) << r.Typ << "/" << r.SubTyp;
    // Counts the visible tabs, which proves that the sheet of the previous row was hidden again.
    int shown = 0;
    for (QWidget* w : {sheets->MiniDashSheet, sheets->BigDashSheet, sheets->MidiDashSheet})
      shown += tabs->isTabVisible(tabs->indexOf(w));
    EXPECT_EQ(shown, 1);
    // The caption follows the display's name on the mini sheet too, even in rows where another
    // sheet is the visible one.
    EXPECT_EQ(tabs->tabText(tabs->indexOf(sheets->MiniDashSheet)), "Dash");
  }
  sheets->Hide();
  EXPECT_EQ(sheets->VisibleSheet(), nullptr);
  EXPECT_TRUE(services.Posted.empty());
}

TEST_F(KitDisplaySheets, ShowingFillsWithoutEventsAndSelectsTheDisplaysNode) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  Show(display);
  EXPECT_EQ(sheets->BDBackLightBar->maximum(), 4);
  EXPECT_EQ(sheets->BDBackLightBar->value(), 1);
  EXPECT_EQ(sheets->BDBrightnessBar->maximum(), 255);
  EXPECT_EQ(sheets->BDBrightnessBar->value(), 120);
  EXPECT_EQ(sheets->BDContrastMatrixBar->maximum(), 31);
  EXPECT_EQ(sheets->BDContrastMatrixBar->value(), 7);
  EXPECT_EQ(sheets->BDContrastSegmentBar->value(), 9);
  EXPECT_EQ(sheets->BDBrightnessBar->toolTip(), "120");
  EXPECT_EQ(sheets->BDContrastSegmentBar->toolTip(), "9");
  EXPECT_EQ(Steps(sheets->BDSLEdit),
            (std::vector<std::string>{"5000", "5500", "6000", "6500", "7000", "7500", "8000", "8500"}));
  // The display's channel has a text form, so the steps did not have to come from the LED form.
  EXPECT_FALSE(sheets->RPM_WithoutAdditional);
  EXPECT_FALSE(coded);
  EXPECT_FALSE(sheets->ScreenTimer->isActive());
  // Only the three node selections: 255, 254, 253.
  const std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> select = {
      {kMsgCommEvent, 8006, 255}, {kMsgCommEvent, 8006, 254}, {kMsgCommEvent, 8006, 253}};
  // The whole list is compared, so a change event caused by filling the bars or fields would fail
  // here as well.
  EXPECT_EQ(services.Posted, select);
  EXPECT_TRUE(source->Calls.empty());
  EXPECT_EQ(services.Pushes, 0);
}

TEST_F(KitDisplaySheets, BacklightRangesOfTheThreeSheets) {
  TBasicLogger* display = AddDisplay(255, 0, 0, 0);  // mini
  display->Setting.LoggerSetting.Display.BackLight = 3;
  Show(display);
  EXPECT_EQ(sheets->MDBackLightBar->maximum(), 1);
  EXPECT_EQ(sheets->MDBackLightBar->value(), 1);  // 3 does not fit 0..1
  EXPECT_EQ(Steps(sheets->MDSLEdit)[7], "8500");
  // Leaves the mini sheet before the same display turns into a midi one through its hardware and
  // revision.
  tabs->setCurrentIndex(0);
  display->Setting.LoggerSetting.Version.HardwareNr = 9;
  display->Setting.LoggerSetting.Version.RevisionsNr = 6;
  Show(display);
  EXPECT_EQ(sheets->VisibleSheet(), sheets->MidiDashSheet);
  EXPECT_EQ(sheets->MidiDashBackLightBar->maximum(), 4);
  EXPECT_EQ(sheets->MidiDashBackLightBar->value(), 3);
  // Clamping 3 to 1 on the mini bar must not count as a change by the user, so no change event is
  // posted.
  EXPECT_TRUE(Events(1000).empty());
}

TEST_F(KitDisplaySheets, AnIncompleteDisplayIsReadInsideAPauseWithTheStatusWindow) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0, false);
  Show(display);
  ASSERT_EQ(source->Calls.size(), 1u);
  // The tuple is the operation, its value (a read has none, hence 0) and one open pause.
  EXPECT_EQ(source->Calls[0], std::make_tuple(std::string("READ"), 0, 1));
  EXPECT_TRUE(source->StatusOpen);
  EXPECT_EQ(source->StatusCaption, "T1000003");
  EXPECT_EQ(source->StatusLine, "T1000004 0xF1");
  EXPECT_FALSE(IsStatusWindowOpen());
  EXPECT_EQ(services.Pushes, 1);
  EXPECT_EQ(services.Pops, 1);
  EXPECT_EQ(sheets->BDBrightnessBar->value(), 120);  // filled after the read
  EXPECT_EQ(Events(8006).size(), 3u);
  EXPECT_TRUE(Events(1000).empty());
}

TEST_F(KitDisplaySheets, ADisplayThatCannotBeReadStaysUnfilledButItsNodeIsSelected) {
  source->ReadSucceeds = false;
  TBasicLogger* display = AddDisplay(254, 0, 0, 0, false);
  Show(display);
  // The setting holds 120, so a bar still at 0 shows that the filling was skipped after the failed
  // read.
  EXPECT_EQ(sheets->BDBrightnessBar->value(), 0);
  EXPECT_EQ(Steps(sheets->BDSLEdit)[0], "");
  EXPECT_EQ(Events(8006).size(), 3u);
  // The pause is closed on the failure path too; a push left open would keep the search thread
  // suspended.
  EXPECT_EQ(services.Pushes, services.Pops);
  // Nothing was shown of the display: nothing is written back.
  sheets->GetData();
  // Had GetData written the unfilled sheet back, the bar's 0 would have replaced the 120.
  EXPECT_EQ(display->Setting.LoggerSetting.Display.Brightness, 120);
}

TEST_F(KitDisplaySheets, ADisplayReplacedDuringTheReadIsNotFilled) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0, false);
  // Takes the display away while its read is running. When the read returns, the sheet must notice
  // this and not fill itself from the old display.
  source->DuringRead = [&] { sheets->Prepare(system, nullptr); };
  Show(display);
  EXPECT_EQ(sheets->BDBrightnessBar->value(), 0);
  EXPECT_EQ(Events(8006).size(), 3u);
  EXPECT_EQ(services.Pushes, services.Pops);
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST_F(KitDisplaySheets, TheSheetOfTheDisplayPreparedBeforeTheUnloadIsShown) {
  // Hide takes the tabs away but keeps the prepared display, so SetVisibility alone finds the midi
  // sheet again.
  TBasicLogger* display = AddDisplay(255, 9, 9, 6);
  sheets->Prepare(system, display);
  sheets->Hide();
  sheets->SetVisibility();
  EXPECT_EQ(sheets->VisibleSheet(), sheets->MidiDashSheet);
}

TEST_F(KitDisplaySheets, ASheetNeverShownForTheDisplayWritesNothingBack) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  // A full copy of the setting, taken before the sheets touch it, to compare with after GetData.
  const TSetting before = display->Setting;
  sheets->Prepare(system, display);
  sheets->SetVisibility();
  tabs->show();  // the device page stays in front
  ASSERT_EQ(tabs->currentIndex(), 0);
  sheets->GetData();
  EXPECT_EQ(display->Setting.LoggerSetting, before.LoggerSetting);
  EXPECT_EQ(display->Setting.ChannelSetting->GetObject(0)->Data.Additional,
            before.ChannelSetting->GetObject(0)->Data.Additional);
  // Shown once, then another display: the sheet holds nothing of the new one.
  tabs->setCurrentWidget(sheets->BigDashSheet);
  tabs->setCurrentIndex(0);
  TLoggerSetting& s = display->Setting.LoggerSetting;
  s.Display.Brightness = 5;
  // Preparing no display in between drops the sheet's claim to be filled. Preparing the same
  // display again does not restore it; only showing the sheet does.
  sheets->Prepare(system, nullptr);
  sheets->Prepare(system, display);
  sheets->SetVisibility();
  sheets->GetData();
  // The bar still stands at 120 from the first showing, so a write-back would turn the 5 into 120.
  EXPECT_EQ(s.Display.Brightness, 5);
}

TEST_F(KitDisplaySheets, ABurstOfMovementsPostsEachAndSendsOnceInsideOnePause) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  Show(display);
  // Drops the node selections posted by Show, so that only events of the movements are left.
  services.Posted.clear();
  // The bar starts at 7, so each of these values is a real change. Together with the segment bar
  // below that makes the four events expected.
  for (int v : {5, 12, 20}) sheets->BDContrastMatrixBar->setValue(v);
  sheets->BDContrastSegmentBar->setValue(3);
  EXPECT_TRUE(sheets->ScreenTimer->isActive());
  EXPECT_EQ(sheets->ScreenTimer->interval(), 200);
  EXPECT_TRUE(source->Calls.empty());  // nothing before the timer
  ASSERT_EQ(Events(1000).size(), 4u);
  for (const auto& e : Events(1000)) EXPECT_EQ(std::get<2>(e), Id(display));
  EXPECT_EQ(sheets->BDContrastMatrixBar->toolTip(), "20");
  EXPECT_EQ(sheets->BDContrastSegmentBar->toolTip(), "3");
  WaitForTimer();
  ASSERT_EQ(source->Calls.size(), 1u);
  // Only the final positions count: 20 + 3 * 256 = 788, sent inside one open pause.
  EXPECT_EQ(source->Calls[0], std::make_tuple(std::string("CO"), 788, 1));
  EXPECT_EQ(services.Pushes, 1);
  EXPECT_EQ(services.Pops, 1);

  source->Calls.clear();
  sheets->BDBackLightBar->setValue(4);
  sheets->BDBackLightBar->setValue(2);
  // Waiting here separates the two bars into two sends with a pause each. With the pause of the
  // contrast that makes the three pushes below; the counters are not reset.
  WaitForTimer();
  sheets->BDBrightnessBar->setValue(255);
  WaitForTimer();
  EXPECT_EQ(source->Calls, (std::vector<std::tuple<std::string, int, int>>{{"HL", 2, 1}, {"BR", 255, 1}}));
  EXPECT_EQ(sheets->BDBackLightBar->toolTip(), "2");
  EXPECT_EQ(services.Pushes, 3);
  EXPECT_EQ(services.Pops, 3);
}

// Sub-type 2 alone would make a big display, but hardware 9 with revision 6 makes it midi. The
// value sent must come from the bar of the sheet that is shown.
TEST_F(KitDisplaySheets, AMidiDisplayThatAlsoCountsAsBigSendsTheMidiBar) {
  TBasicLogger* display = AddDisplay(255, 2, 9, 6);
  Show(display);
  sheets->MidiDashBackLightBar->setValue(3);
  WaitForTimer();
  EXPECT_EQ(source->Calls, (std::vector<std::tuple<std::string, int, int>>{{"HL", 3, 1}}));
}

TEST_F(KitDisplaySheets, TheFramesOwnFillingSendsAndPostsNothing) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  Show(display);
  services.Posted.clear();
  // With the flag set, the bar and field changes below count as the frame's own filling: no event
  // is posted and the timer is not started.
  coded = true;
  sheets->BDBackLightBar->setValue(3);
  sheets->BDSLEdit[0]->setText("1234");
  EXPECT_FALSE(sheets->ScreenTimer->isActive());
  coded = false;
  EXPECT_TRUE(services.Posted.empty());
  sheets->BDSLEdit[0]->setText("4321");
  ASSERT_EQ(Events(1000).size(), 1u);
  EXPECT_EQ(std::get<2>(Events(1000)[0]), Id(display));
  EXPECT_FALSE(sheets->ScreenTimer->isActive());  // steps are not sent
}

TEST_F(KitDisplaySheets, GetDataWritesScreenAndStepsBack) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  display->Setting.LoggerSetting.Display.Line9Received = false;
  display->Setting.LoggerSetting.Status.Status = 1;
  // Contrast 7 is in the low byte and brightness 120 in the one above. The 0x55 on top is there to
  // see that writing back preserves it.
  display->Setting.LoggerSetting.Status.Error = 0x55000000 + 120 * 256 + 7;
  Show(display);
  EXPECT_EQ(sheets->BDContrastMatrixBar->value(), 7);
  // The packed word has no room for a segment contrast, so the bar shows 0 although
  // Display.Contrast holds a 9 there.
  EXPECT_EQ(sheets->BDContrastSegmentBar->value(), 0);
  sheets->BDBackLightBar->setValue(4);
  sheets->BDBrightnessBar->setValue(200);
  sheets->BDContrastMatrixBar->setValue(20);
  sheets->BDContrastSegmentBar->setValue(3);
  for (int k = 0; k < kShiftSteps; ++k) sheets->BDSLEdit[k]->setText(QString::number(6000 + 100 * k));
  // Called while the screen timer is still running: the values are taken from the widgets and do
  // not depend on the send having happened.
  sheets->GetData();
  const TLoggerSetting& s = display->Setting.LoggerSetting;
  EXPECT_EQ(s.Display.BackLight, 4);
  EXPECT_EQ(s.Display.Brightness, 200);
  EXPECT_EQ(s.Display.Contrast, 788);
  // packed again (not wide: contrast low byte, brightness next; top byte kept)
  EXPECT_EQ(s.Status.Status, 4);
  // Of 788, which is 0x314, only the low byte 0x14 fits the packed word. The segment part 3
  // survives in Display.Contrast alone.
  EXPECT_EQ(static_cast<std::uint32_t>(s.Status.Error), 0x55000000u + 200 * 256 + (788 & 0xFF));
  // The fields hold 6000 to 6700, which is 600 to 670 digits or 0258 to 029E. Both lines now carry
  // all eight steps, where each had four before.
  EXPECT_EQ(display->Setting.ChannelSetting->GetObject(0)->Data.Additional.str(),
            "SL1=0258,0262,026C,0276,0280,028A,0294,029E,\nSL2=0258,0262,026C,0276,0280,028A,0294,029E,\n");
  // The movements left a send pending; stopping the timer keeps it from firing after the checks.
  sheets->ScreenTimer->stop();
}

TEST_F(KitDisplaySheets, UpdateDashValuesRefillsTheShownSheetsWithoutEvents) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    // Only the first pass adds a display. The later ones fetch the same logger and change its
    // kind.
    TBasicLogger* display = kind == 0 ? AddDisplay(255, 0, 0, 0) : systems.GetLoggerSystem(1)->GetLogger(1);
    TLoggerSetting& s = display->Setting.LoggerSetting;
    if (kind == 1) s.Status.Typ = 254;
    // The commas keep all three assignments under the one condition.
    if (kind == 2) s.Status.Typ = 255, s.Version.HardwareNr = 9, s.Version.RevisionsNr = 6;
    tabs->setCurrentIndex(0);
    Show(display);
    services.Posted.clear();
    // A different value for each kind, so a number left over from another sheet cannot pass the
    // check.
    s.Display.Brightness = 33 + kind;
    // One line under another key with all eight steps: neither the key's name nor the split over
    // two lines matters. 0064 is 100 digits, so 1000 rpm.
    display->Setting.ChannelSetting->GetObject(0)->Data.Additional = "K=0064,0064,0064,0064,0064,0064,0064,0064,\n";
    sheets->UpdateDashValues();
    QSlider* brightness = kind == 0 ? sheets->MDBrightnessBar : kind == 1 ? sheets->BDBrightnessBar : sheets->MidiDashBrightnessBar;
    const auto& steps = kind == 0 ? sheets->MDSLEdit : kind == 1 ? sheets->BDSLEdit : sheets->MidiDashSLEdit;
    EXPECT_EQ(brightness->value(), 33 + kind);
    EXPECT_EQ(Steps(steps)[0], "1000");
    EXPECT_TRUE(services.Posted.empty());
    EXPECT_FALSE(sheets->ScreenTimer->isActive());
    EXPECT_FALSE(coded);
    // Puts the old steps back, so the next sheet is first filled with 5000 and the refill to 1000
    // is a visible change.
    display->Setting.ChannelSetting->GetObject(0)->Data.Additional = "SL1=01F4,0226,0258,028A,\nSL2=02BC,02EE,0320,0352,\n";
  }
}

TEST_F(KitDisplaySheets, ABigDisplayWithoutTextTakesItsStepsFromTheLedForm) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  T_Channels& ch = *display->Setting.ChannelSetting;
  ch.SetLength(2);
  T_Channel& led = *ch[0];
  led.Data.Additional = "";  // no text form
  // The LED channel's own calibration differs from the source's on purpose: using it would show
  // 100 instead of 100 * 20 = 2000 for the first step.
  led.Data.Calc.Calibration = {1, 0, 0, 1};
  led.Data.LEDUsage.GotLEDUsage = true;
  led.Data.Params.P3 = 1;
  for (int k = 1; k <= 8; ++k) led.Data.LEDUsage.ColumnArray[0][k] = 100 * k;
  ch[1]->Data.Name.Name = "RPM";
  ch[1]->Data.Status.Typ = ChTypAnalog;
  ch[1]->Data.Calc.Calibration = {20, 0, 0, 1};
  Show(display);
  EXPECT_TRUE(sheets->RPM_WithoutAdditional);
  EXPECT_EQ(Steps(sheets->BDSLEdit),
            (std::vector<std::string>{"2000", "4000", "6000", "8000", "10000", "12000", "14000", "16000"}));
}

// A step typed over and left shows the step the display then holds: its
// whole digits converted back (text form: 10 rpm a digit; LED form: the
// source channel's 20 rpm a digit), an emptied field 0; the setting filled
// into a sheet again shows the same. A step of fewer than six digits counts
// as entered.
TEST_F(KitDisplaySheets, AStepLeftShowsWhatTheDisplayHolds) {
  // The six-digit row rounds up: 123456 is 12345.6 digits, held as 12346 and shown as 123460.
  const struct Row {
    const char* what;
    bool ledForm;
    const char* typed;
    const char* shown;
  } rows[] = {
      // 600.5 digits round to the even 600.
      {"text form between two digits", false, "6005", "6000"},
      {"text form on a digit", false, "6010", "6010"},
      {"text form emptied", false, "", "0"},
      {"six digits", false, "123456", "123460"},
      // 100.5 digits: 100.
      {"LED form between two digits", true, "2010", "2000"},
  };
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  T_Channels& ch = *display->Setting.ChannelSetting;
  for (const Row& r : rows) {
    // Back to one text channel in each pass, so the LED form of one row does not leak into the
    // next.
    ch.SetLength(1);
    TextChannel(*ch[0]);
    if (r.ledForm) LedForm(ch, {20, 0, 0, 1});
    tabs->setCurrentIndex(0);
    Show(display);
    QLineEdit* e = sheets->BDSLEdit[2];
    fieldkeys::TypeOverAndLeave(e, r.typed);
    EXPECT_EQ(e->text().toStdString(), r.shown) << r.what;
    sheets->GetData();
    // Puts a wrong text into the field without it counting as an entry. The fill that follows must
    // replace it, which proves the value comes from the setting.
    coded = true;
    e->setText("1");
    coded = false;
    tabs->setCurrentIndex(0);
    Show(display);
    sheets->UpdateDashValues();
    EXPECT_EQ(e->text().toStdString(), r.shown) << r.what << ": filled again";
  }
}

// What a big display holds that its sheet cannot show as it is: a step of
// seven places, a negative step, a shift-light text of fewer than eight
// steps, LED digits whose step rounds (1.5 shows as 2, which is 4 digits),
// a backlight above the bar's 4. The step fields show the step whole; the
// sheet left as filled writes nothing back.
TEST_F(KitDisplaySheets, ASheetLeftAsFilledChangesNothing) {
  // In the first row 2710 is 10000 digits, at 100 a digit 1000000. In the second, 0 digits with
  // the offset -1000 give -1000.
  const struct Row {
    const char* what;
    TCalibration calibration;  // of the text channel, or of the LED form's source
    const char* text;          // the text form; empty: the LED form, 3 digits a step
    int backLight;
    const char* firstStep;
  } rows[] = {
      {"seven places", {100, 0, 0, 1}, "SL1=2710,0001,0002,0003,\nSL2=0004,0005,0006,0007,\n", 1, "1000000"},
      {"negative", {10, -1000, 0, 1}, "SL1=0000,0001,0002,0003,\nSL2=0004,0005,0006,0007,\n", 1, "-1000"},
      {"fewer than eight steps", {10, 0, 0, 1}, "SL1=01F4,0226,\n", 1, "5000"},
      {"LED form rounding", {1, 0, 0, 2}, "", 1, "2"},
      {"backlight above its bar", {10, 0, 0, 1}, "SL1=01F4,0226,0258,028A,\nSL2=02BC,02EE,0320,0352,\n", 7, "5000"},
  };
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  T_Channels& ch = *display->Setting.ChannelSetting;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ch.SetLength(1);
    TextChannel(*ch[0]);
    if (*r.text) {
      ch[0]->Data.Calc.Calibration = r.calibration;
      ch[0]->Data.Additional = r.text;
    } else {
      LedForm(ch, r.calibration, 3);
    }
    display->Setting.LoggerSetting.Display.BackLight = r.backLight;
    // Copied after the row is set up but before the sheet is shown, so a change made by the
    // filling itself would be noticed too.
    const TSetting before = display->Setting;
    tabs->setCurrentIndex(0);
    Show(display);
    EXPECT_EQ(sheets->BDSLEdit[0]->text().toStdString(), r.firstStep);
    sheets->GetData();
    EXPECT_EQ(display->Setting.LoggerSetting, before.LoggerSetting);
    EXPECT_EQ(ch[0]->Data.Additional, before.ChannelSetting->GetObject(0)->Data.Additional);
    EXPECT_TRUE(ch[0]->Data.LEDUsage == before.ChannelSetting->GetObject(0)->Data.LEDUsage);
  }
}

// A step typed writes that step; the others keep their digits, and a bar
// not moved its value, though they show rounded or clamped.
TEST_F(KitDisplaySheets, ASheetWritesOnlyWhatWasChanged) {
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  T_Channels& ch = *display->Setting.ChannelSetting;
  LedForm(ch, {1, 0, 0, 2}, 3);  // half a step a digit
  TLoggerSetting& s = display->Setting.LoggerSetting;
  s.Display.BackLight = 7;
  Show(display);
  fieldkeys::TypeOverAndLeave(sheets->BDSLEdit[2], "6000");
  sheets->BDBrightnessBar->setValue(200);
  sheets->GetData();
  // Field 2 is index 3, and 6000 at half a step a digit is 12000 digits. The others show 2 but
  // keep their 3 digits; converting the shown 2 back would give 4.
  for (int k = 1; k <= kShiftSteps; ++k) EXPECT_EQ(ch[0]->Data.LEDUsage.ColumnArray[0][k], k == 3 ? 12000 : 3) << k;
  EXPECT_EQ(s.Display.Brightness, 200);
  // The bar could only show 4, yet the 7 stays because the bar was not moved.
  EXPECT_EQ(s.Display.BackLight, 7);
  sheets->ScreenTimer->stop();

  // The text form alike: 6000 is 12000 digits, 2EE0 hexadecimal.
  ch.SetLength(1);
  TextChannel(*ch[0]);
  ch[0]->Data.Calc.Calibration = {1, 0, 0, 2};
  ch[0]->Data.Additional = "SL1=0003,0003,0003,0003,\nSL2=0003,0003,0003,0003,\n";
  tabs->setCurrentIndex(0);
  Show(display);
  fieldkeys::TypeOverAndLeave(sheets->BDSLEdit[2], "6000");
  sheets->GetData();
  // The typed step is the third of eight, and both lines are written with the full set. The
  // untouched steps keep 0003 although they show rounded.
  const std::string line = "=0003,0003,2EE0,0003,0003,0003,0003,0003,\n";
  EXPECT_EQ(ch[0]->Data.Additional.str(), "SL1" + line + "SL2" + line);
}

// A mini display without a shift-light text channel holds no steps: its
// fields take no entry (GetData would keep none).
TEST_F(KitDisplaySheets, StepsADisplayCannotHoldTakeNoEntry) {
  TBasicLogger* display = AddDisplay(255, 0, 0, 0);
  Show(display);
  EXPECT_FALSE(sheets->MDSLEdit[0]->isReadOnly());
  // Taking the text away removes the one place where this mini display keeps its steps; the next
  // Show must then lock the fields.
  display->Setting.ChannelSetting->GetObject(0)->Data.Additional = "";
  tabs->setCurrentIndex(0);
  Show(display);
  for (QLineEdit* e : sheets->MDSLEdit) EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
}

TEST_F(KitDisplaySheets, PicturesFromTheSystemFolderWithoutRegardToCaseMidiWithWhiteTransparent) {
  const std::string bilder = program.System() + "/bilder/";
  std::filesystem::create_directories(bilder);
  // The format has no alpha channel, so any transparency found later was made when the picture was
  // loaded.
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  // The two file names are spelt in different case, so a lookup that minds the case would miss at
  // least one where the file system does.
  ASSERT_TRUE(image.save(QString::fromStdString(bilder + "telvano_bigdashhq.bmp"), "BMP"));
  ASSERT_TRUE(image.save(QString::fromStdString(bilder + "TELVANO_MIDIDASH.bmp"), "BMP"));
  TBasicLogger* display = AddDisplay(254, 0, 0, 0);
  // Prepare alone loads the pictures; no sheet has to be visible for that.
  sheets->Prepare(system, display);
  EXPECT_EQ(sheets->BDPicture->pixmap().size(), QSize(4, 2));
  // Converted to a format with alpha so that the transparency can be read pixel by pixel.
  const QImage midi = sheets->MidiDashPicture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(midi.size(), QSize(4, 2));
  EXPECT_EQ(qAlpha(midi.pixel(0, 0)), 255);  // red stays
  EXPECT_EQ(qAlpha(midi.pixel(1, 0)), 0);    // white is transparent
  EXPECT_TRUE(sheets->MDPicture->pixmap().isNull());  // no mini picture there
  // Sub-type nibble 2 without type 254: the plain picture, missing here.
  display->Setting.LoggerSetting.Status.Typ = 100;
  display->Setting.LoggerSetting.Status.SubTyp = 2;
  sheets->Prepare(system, display);
  // The big picture loaded before must be cleared and not left standing when the file for the new
  // kind is absent.
  EXPECT_TRUE(sheets->BDPicture->pixmap().isNull());
}

}  // namespace KitDisplaySheetsTestFile
