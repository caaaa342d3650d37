// The channel editor on screen (offscreen): the docked frame with a
// channel of every kind, and the channel-setting window opened through
// EditChannel with the user's actions queued before it runs its loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/interface/CanFrame.h"
#include "frame/widgets/PictureEdit.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/Interface.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace ChannelSettingWindowTestFile {


using Posts = std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>;

// Sends one key press per character, with key code 0 and only the text set, and no release.
// sendEvent delivers at once, so the widget's handlers have run when this returns and a test can
// check the result on the next line. It also moves the focus to the widget, so a test of the focus
// has to read it beforehand.
void Type(QWidget* w, const QString& text) {
  w->setFocus();
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

// For keys that carry no text, such as Page Down. Unlike Type it leaves the focus alone.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

class ChannelWindowTest : public WidgetSuite {
 protected:
  void SetUp() override {
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    // A page remembered from an earlier window decides which page opens when no field is asked
    // for, so each test starts with none.
    LastChannelSettPage.clear();
  }

  // Grows the channel list by one and fills the new last entry. The result refers into the list,
  // and tests go on using it after a further Add, so growing the list has to leave the existing
  // channels where they are.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, std::int32_t mode = 0, const std::string& name = "ch") {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Mode = mode;
    c.Data.Status.Sampling = 1000;
    // With these four numbers the physical value equals the digits. The call below works on the
    // same record, so the calibration has to be set before it.
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    // The count already includes the new channel, so numbers start at 1.
    c.Data.User.ChannelNr = chs.Count();
    return c;
  }

  // Runs `during` once the window's loop runs, then EditChannel's result.
  bool Edit(T_Channel& c, TChannelEditType type, int field, std::function<void(TfChannelSetting&)> during) {
    // The zero timer fires only once an event loop runs, which here is the one inside EditChannel.
    // That call returns when the window ends, so each callback has to finish with a button or key
    // that closes it; otherwise the test hangs. EditChannel is not handed the window: the callback
    // relies on the fixture's window being the one that opens.
    QTimer::singleShot(0, [this, during] { during(*window); });
    return EditChannel(&logger, &c, type, field);
  }

  // Members are destroyed in reverse order: the window goes first, then the logger, and the
  // services and scripted UI they may use go last. ScopedUi takes ui by reference and so has to
  // follow it.
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped{ui};
  TBasicLogger logger{nullptr, 1, false};
  std::unique_ptr<TfChannelSetting> window = std::make_unique<TfChannelSetting>();
};

// One frame shows all the kinds in turn, so pages and controls left over from the kind before
// would be noticed.
TEST_F(ChannelWindowTest, TheDockedFrameShowsEveryKind) {
  TChannelSettFrame frame;
  frame.resize(600, 500);
  frame.show();
  const std::pair<std::int32_t, std::int32_t> kinds[] = {
      {0x1, 0},     {0x1, 0x1000}, {0x1, 0x2000}, {0x2, 0x112}, {0x2, 0x12},  {0x4, 0x1000}, {0x8, 0},
      {0x10, 0},    {0x20, 0x100}, {0x20, 0x210}, {0x20, 0x600}, {0x20, 0x800}, {0x40, 0x10}, {0x80, 0},
      {0x100, 0},   {0x400, 0},    {0x800, 0},    {0x2000, 0x40}, {0x2000, 0}};
  for (const auto& [typ, sub] : kinds) {
    T_Channel& c = Add(typ, sub);
    TChannelSettFrame::ShowChannel(&frame, &logger, &c);
    QApplication::processEvents();
    // Compares both ways: a page the model hides must not be shown, and one it allows must not be
    // missing.
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(frame.PageShown(ChannelSettPages[i]), frame.Model.PageVisible(ChannelSettPages[i])) << typ;
    // The mask 0xC takes types 0x4 and 0x8. For 0x2 it gives 0, so the CAN part has to be hidden
    // whichever page is current.
    EXPECT_EQ(frame.Control("CanFrame")->isVisibleTo(&frame), (typ & 0xC) != 0 && frame.CurrentPage() == "ParameterSeite");
    // Filling the fields from a channel must not count as an edit. The check after the loop asks
    // the same of the posted messages.
    EXPECT_FALSE(TChannelSettFrame::ChannelChanged(&frame)) << typ;
  }
  EXPECT_TRUE(services.Posted.empty());
}

TEST_F(ChannelWindowTest, TheDockedFrameReportsAUserEditOnce) {
  TChannelSettFrame frame;
  frame.show();
  T_Channel& c = Add(0x2, 0x2, 0, "speed");
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  Type(frame.Control("NameEdit"), "X");
  // One typed character gives exactly one post, with 1000 as its second element. Filling the
  // fields in ShowChannel must therefore have posted nothing.
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(std::get<1>(services.Posted[0]), 1000);
  // ChannelChanged stores as well as answers: the first call finds the typed X and returns true,
  // the second finds nothing new and returns false.
  EXPECT_TRUE(TChannelSettFrame::ChannelChanged(&frame));
  EXPECT_EQ(c.Data.Name.Name.str(), "speedX");
  EXPECT_FALSE(TChannelSettFrame::ChannelChanged(&frame));
}

// Each store writes what the fields hold then: a second edit after a store
// reaches the channel too (it was lost, the frame stored once per showing);
// an untouched frame leaves a change made to its channel elsewhere.
TEST_F(ChannelWindowTest, EveryStoreOfTheDockedFrameWritesItsFieldsOfThatMoment) {
  TChannelSettFrame frame;
  frame.show();
  T_Channel& c = Add(0x2, 0x2, 0, "speed");
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  EXPECT_FALSE(TChannelSettFrame::ChannelChanged(&frame)) << "nothing typed";
  Type(frame.Control("NameEdit"), "X");
  EXPECT_TRUE(TChannelSettFrame::ChannelChanged(&frame));
  Type(frame.Control("NameEdit"), "Y");
  EXPECT_TRUE(TChannelSettFrame::ChannelChanged(&frame));
  EXPECT_EQ(c.Data.Name.Name.str(), "speedXY");

  // The frame's fields still hold speedXY. A store that wrote them regardless would put that old
  // text over tempo and the old sampling over 500.
  c.Data.Name.Name = "tempo";
  c.Data.Status.Sampling = 500;
  EXPECT_FALSE(TChannelSettFrame::ChannelChanged(&frame));
  EXPECT_EQ(c.Data.Name.Name.str(), "tempo");
  EXPECT_EQ(c.Data.Status.Sampling, 500.0f);
}

// One edit goes into the record as it is typed, the others are made in fields and a check box.
// Cancel therefore has to put the record back, not merely skip the final store.
TEST_F(ChannelWindowTest, CancelLeavesTheRecordAsItWas) {
  T_Channel& c = Add(0x2, 0x12, 0x10, "speed");
  c.Data.Params.MaxAlarm = 20;
  // A copy by value, taken after the alarm limit is set, so the comparison at the end covers the
  // whole record and not just the edited fields.
  const TLoggerChannel before = c.Data;
  const bool changed = Edit(c, cetNormal, 0, [](TfChannelSetting& w) {
    TChannelSettFrame& f = *w.ChannelSettFrame;
    Type(f.Control("NameEdit"), "abc");
    f.ShowPage("AnalyseSeite");
    Type(f.Control("MultiplicatorEdit"), "5");  // written into the record at once
    f.ShowPage("ParameterSeite");
    static_cast<QCheckBox*>(f.Control("AlarmCheckBox"))->click();
    w.CancelButton()->click();
  });
  EXPECT_FALSE(changed);
  EXPECT_TRUE(c.Data == before);
}

TEST_F(ChannelWindowTest, OkWithoutARealChangeIsNoChange) {
  T_Channel& c = Add(0x2, 0x2);
  EXPECT_FALSE(Edit(c, cetNormal, 0, [](TfChannelSetting& w) { w.OkButton()->click(); }));
  T_Channel& e = Add(0x100, 0);
  e.Data.Status.ErrorCode = 3;
  // Two differences that do not count as a change: the Selected flag set while the window is open,
  // and the error code, which goes from 3 to 0 by the time the window has closed.
  EXPECT_FALSE(Edit(e, cetNormal, 0, [&e](TfChannelSetting& w) {
    e.Data.Selected = true;
    w.OkButton()->click();
  }));
  EXPECT_EQ(e.Data.Status.ErrorCode, 0);
  // The counterpart: one typed character is a real change, so the same button now yields true. The
  // channel is the first one, still used after a second was added.
  EXPECT_TRUE(Edit(c, cetName, 0, [](TfChannelSetting& w) {
    Type(w.ChannelSettFrame->Control("NameEdit"), "2");
    w.OkButton()->click();
  }));
  // No change message while the window is open.
  for (const auto& p : services.Posted) EXPECT_NE(std::get<1>(p), 1000);
}

TEST_F(ChannelWindowTest, PageDownEndsLikeOkAndTheFieldIsFocusedAgain) {
  T_Channel& c = Add(0x2, 0x12, 0);
  bool focused = false;
  EXPECT_TRUE(Edit(c, cetNormal, 32, [&](TfChannelSetting& w) {
    QWidget* p2 = w.ChannelSettFrame->Control("P2Edit");
    // A widget has the keyboard focus only while its window is active, and activation arrives
    // through events, so the test waits for it before asking.
    testsupport::ProcessEventsUntil([&] { return w.isActiveWindow(); }, 5000);
    // Read before Type, which sets the focus itself and would hide a field that never got it.
    focused = p2->hasFocus();
    Type(p2, "7");
    // The user's choice of page.
    w.ChannelSettFrame->PageControl()->setCurrentWidget(w.ChannelSettFrame->Control("AnalyseSeite"));
    // The key goes to the P2 field although another page is now in front. Page Down still has to
    // store the 7 and end the window with a result of true.
    Key(p2, Qt::Key_PageDown);
  }));
  EXPECT_TRUE(focused);
  EXPECT_EQ(c.Data.Params.P2, 7);
  ASSERT_FALSE(services.Posted.empty());
  // The last post carries 7 for Page Down and the field number 32 that was passed to Edit. The
  // previous button further down gives 8 in the same place.
  EXPECT_EQ(services.Posted.back(), (std::tuple<std::uint32_t, std::int64_t, std::int64_t>{1046, 7, 32}));
  // The page chosen last is shown again.
  EXPECT_EQ(LastChannelSettPage, "AnalyseSeite");
  std::string page;
  Edit(c, cetNormal, 0, [&](TfChannelSetting& w) {
    page = w.ChannelSettFrame->CurrentPage();
    w.PrevButton()->click();
  });
  EXPECT_EQ(page, "AnalyseSeite");
  EXPECT_EQ(std::get<1>(services.Posted.back()), 8);
}

// A field asked for keeps its page: the page chosen last would hide it,
// and the keys the user types would go elsewhere.
TEST_F(ChannelWindowTest, TheFieldAskedForKeepsItsPageOverThePageChosenLast) {
  T_Channel& c = Add(0x2, 0x12, 0);
  // The first two rows ask for a field, by edit type or by number, and expect its page although
  // another is remembered. The last row asks for none, so the remembered page opens and the OK
  // button has the focus.
  const struct {
    TChannelEditType type;
    int field;
    const char* page;
    const char* focused;
  } rows[] = {
      {cetName, 0, "GeneralSeite", "NameEdit"},
      {cetNormal, 32, "ParameterSeite", "P2Edit"},
      {cetNormal, 0, "AnalyseSeite", "btnOk"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.focused);
    // Set anew for each row, because a closed window can leave its own page here.
    LastChannelSettPage = "AnalyseSeite";
    std::string page;
    bool focused = false;
    Edit(c, r.type, r.field, [&](TfChannelSetting& w) {
      testsupport::ProcessEventsUntil([&] { return w.isActiveWindow(); }, 5000);
      page = w.ChannelSettFrame->CurrentPage();
      const std::string name = r.focused;
      QWidget* expected = name == "btnOk" ? w.OkButton() : w.ChannelSettFrame->Control(name);
      // Visibility is checked too, as the point is that the user sees the field that receives the
      // keys.
      focused = expected && expected->hasFocus() && expected->isVisible();
      w.CancelButton()->click();
    });
    EXPECT_EQ(page, r.page);
    EXPECT_TRUE(focused);
  }
}

TEST_F(ChannelWindowTest, ApplyPostsFourAndEndsWithOk) {
  T_Channel& c = Add(0x2, 0x2);
  EXPECT_TRUE(Edit(c, cetName, 0, [](TfChannelSetting& w) {
    Type(w.ChannelSettFrame->Control("NameEdit"), "z");
    w.ApplyButton()->click();
  }));
  // Searched for anywhere in the list, so the test does not depend on what else is posted before
  // or after it.
  EXPECT_NE(std::find(services.Posted.begin(), services.Posted.end(),
                      std::tuple<std::uint32_t, std::int64_t, std::int64_t>{1046, 4, 0}),
            services.Posted.end());
}

TEST_F(ChannelWindowTest, FormulaErrorShowsTheTextAndPutsTheCaret) {
  T_Channel& c = Add(0x100, 0);
  c.Data.Name.SensorInfo = "A+B*";
  c.Data.Status.ErrorCode = 152;
  // Position 3 in A+B* lies between B and the asterisk, and the caret is expected there.
  c.Data.Status.ErrorPos = 3;
  ui.ExpectMessage("T4001010\r\rT5000153");
  int caret = -1;
  Edit(c, cetNormal, 0, [&](TfChannelSetting& w) {
    // The message is only queued here. The wait ends when the expected error text has been shown,
    // and the extra round of events lets work queued behind it run before the caret is read.
    platform::PostWindowMessage(w.Handle(), 1055, 0, 0);
    testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }, 5000);
    QApplication::processEvents();
    caret = static_cast<QLineEdit*>(w.ChannelSettFrame->Control("CalcFormulaEdit"))->cursorPosition();
    w.CancelButton()->click();
  });
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(caret, 3);
}



TEST_F(ChannelWindowTest, ADeviceZeroInsideTheWindowStaysAfterCancel) {
  T_Channel& c = Add(0x2, 0x8006, 0x8000);
  c.Data.FixFormula.GotFixFormula = true;
  c.Data.FixFormula.FixMulti = c.Data.FixFormula.FixDivi = 1;
  window->Frame();
  int zeros = 0;
  // Plays the device: it changes the channel it is given directly, the way a value read back
  // would.
  window->DeviceZero = [&zeros](T_Channel& ch) {
    ++zeros;
    ch.Data.FixFormula.FixOffset = -123;  // what the device read back
    ch.Data.Status.Status |= 4;
  };
  EXPECT_FALSE(Edit(c, cetNormal, 0, [](TfChannelSetting& w) {
    w.ChannelSettFrame->ShowPage("FixFormulaSheet");
    static_cast<QPushButton*>(w.ChannelSettFrame->Control("FixZeroButton"))->click();
    w.CancelButton()->click();
  }));
  // The window reports no change, yet the offset and the status bit stay. Cancel takes back the
  // user's edits, but the device has already been zeroed and the record has to match it.
  EXPECT_EQ(zeros, 1);
  EXPECT_EQ(c.Data.FixFormula.FixOffset, -123);
  EXPECT_EQ(c.Data.Status.Status & 4, 4);
}

// Counts pixels of the curve's colours in the chart's picture.
std::pair<int, int> RedAndBlack(const QImage& img) {
  int red = 0, black = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      // The limits leave room for blended edge pixels. No pixel counts twice, since red cannot be
      // above 200 and below 40 at once.
      if (p.red() > 200 && p.green() < 60 && p.blue() < 60) ++red;
      if (p.red() < 40 && p.green() < 40 && p.blue() < 40) ++black;
    }
  return {red, black};
}

TEST_F(ChannelWindowTest, TheFixpointChartDrawsTheOutOfRangePartRed) {
  TChannelSettFrame frame;
  frame.resize(700, 700);
  frame.show();
  T_Channel& c = Add(0x2, 0x8002, 0x8000);
  // 4095 * 20 = 81900 is above 65535. The last digit value that fits is 3276 (65520), as 3277
  // already gives 65540.
  c.Data.FixFormula = {20, 1, 0, 20, 1, 0, true, false};  // 4095 * 20 leaves 16 bits
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  frame.ShowPage("FixFormulaSheet");
  QApplication::processEvents();
  // Inside up to 65535 / 20 = 3276 digits, above that outside.
  EXPECT_EQ(frame.Model.HiFixFormulaOKBorder, 3276);
  EXPECT_FALSE(frame.Model.FixSeries[1].empty());
  EXPECT_FALSE(frame.Model.FixSeries[2].empty());
  EXPECT_TRUE(frame.Model.FixSeries[0].empty());
  const QImage img = reinterpret_cast<QWidget*>(frame.FixChart())->grab().toImage();
  const auto [red, black] = RedAndBlack(img);
  EXPECT_GT(red, 20);
  EXPECT_GT(black, 20);
  // The red part lies right of the black one.
  int firstRedX = img.width();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      if (p.red() > 200 && p.green() < 60 && p.blue() < 60) firstRedX = std::min(firstRedX, x);
    }
  // The border lies at 3276 of 4095 digits, about four fifths of the way, so half the width is a
  // generous bound that allows for margins and axis labels.
  EXPECT_GT(firstRedX, img.width() / 2);
}



TEST_F(ChannelWindowTest, ACanIdentifierTypedInTheDockedFramePostsOne999PerChange) {
  TChannelSettFrame frame;
  frame.show();
  T_Channel& c = Add(0x4, 0);
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  frame.ShowPage("ParameterSeite");
  QApplication::processEvents();
  QWidget* id = reinterpret_cast<QWidget*>(frame.CanFrame()->IdField());
  ASSERT_TRUE(id->isVisibleTo(&frame));
  static_cast<QLineEdit*>(id)->clear();
  // Emptying the field may post as well, so the list is cleared after it and only the typed
  // characters are counted.
  services.Posted.clear();
  Type(id, "1A0");
  int alarms = 0;
  for (const auto& p : services.Posted)
    if (std::get<1>(p) == 999) ++alarms;
  EXPECT_EQ(alarms, 3);  // one per typed character, each a change of the field
  EXPECT_TRUE(TChannelSettFrame::ChannelChanged(&frame));
}

// An identifier that the channel's own CAN interface sends is refused once,
// when the field has its full length.
TEST_F(ChannelWindowTest, ASendIdentifierTypedInTheDockedFrameIsRefusedOnce) {
  // The entry has to be of kind 1 for its Additional part to hold a TCanInterface; std::get throws
  // for any other alternative.
  TInterface& can = AddInterface(logger.Setting.InterfaceSetting, 1);
  can.Name = "Bus A";
  std::get<TCanInterface>(can.Additional).SendIds = {0x1A0};
  TChannelSettFrame frame;
  frame.show();
  T_Channel& c = Add(0x4, 0);
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  frame.ShowPage("ParameterSeite");
  QApplication::processEvents();
  auto* id = static_cast<QLineEdit*>(reinterpret_cast<QWidget*>(frame.CanFrame()->IdField()));
  ASSERT_TRUE(id->isVisibleTo(&frame));
  id->clear();
  // Announced just before typing. The texts 1 and 1A are still incomplete; only the third
  // character makes 1A0, which is in SendIds.
  ui.ExpectMessage("Bus A");
  Type(id, "1A0");
  EXPECT_EQ(ui.Pending(), 0u);
  int refused = 0;
  // Adds 1 for each shown message that names the bus, so a second refusal of the same identifier
  // would give 2.
  for (const auto& shown : ui.History()) refused += shown.text.find("Bus A") != std::string::npos;
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(ui.Unexpected().empty());
}


}  // namespace ChannelSettingWindowTestFile
