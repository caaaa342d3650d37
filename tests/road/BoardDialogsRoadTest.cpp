// Every kind of instrument a software dashboard holds, loaded from a board
// file through the main window: each instrument's dialog opened as a user
// opens it (a double click, or "&Properties" of its popup menu) and closed
// with OK as it opened; a list instrument's "Add &Group" answered with OK
// on the group it offers ("<None>"); the clock, which has no dialog, double
// clicked. The board saved again is the same file, byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <string>
#include <vector>

#include "gauges/AbGraphicControl.h"
#include "live/forms/InstrumentBoard.h"
#include "tests/road/BoardFileRoad.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace BoardDialogsRoadTestFile {

using testsupport::ProgramWindow;
using testsupport::SimLink;

// The dialog each type opens, empty for the clock (type 16), which has none.
QString DialogOf(int type) {
  if (type == 12 || type == 13) return "fObIns_2Chann";
  if (type == 15 || type == 17 || type == 19) return "fInstPropEdit";
  if (type == 16) return "";
  return "fObIns_Meter";
}

// One instrument of every type 1 to 19, six to a row; entries on Speed,
// Rpm and Temp with numbers of six decimals (shown with fewer) and
// limits of their own.
std::string BoardText() {
  const char* channels[] = {"Speed,1", "Rpm,2", "Temp,3"};
  std::string text;
  for (int type = 1; type <= 19; ++type) {
    const int i = type - 1;
    text += "[" + std::to_string(i) + "]\r\nInstrumentType=" + std::to_string(type) + "\r\nPosition=" +
            std::to_string(16 + (i % 6) * 176) + ",160," + std::to_string(16 + (i / 6) * 144) + ",128\r\n";
    if (type == 17 || type == 19) text += "ColWidths=60,60,60\r\n";
    text += "DrawNames=1\r\n";
    const int entries = type == 16 ? 0 : type == 12 || type == 13 || type == 15 || type == 17 || type == 19 ? 2 : 1;
    for (int e = 1; e <= entries; ++e) {
      const std::string k = std::to_string(e);
      text += "Channel" + k + "=" + channels[(type + e) % 3] + "\r\nNames" + k + "=,Front" + k + "\r\nUnit" + k +
              "=V\r\nValueFormat" + k + "=###0.00\r\nDigitRange" + k + "=0,65535\r\nValueRange" + k +
              "=0.123456,100.123456\r\nUseWarnForLimits" + k + "=1\r\nWarnRange" + k +
              "=1,50,0.234567,5.000001\r\nAlarmRange" + k + "=0,1000,10.123456,99.999999\r\nMinAlarmTime" + k +
              "=100\r\n";
    }
    text += "\r\n";
  }
  return text + "[WINDOW]\r\nLeft=20\r\nTop=20\r\nWidth=1100\r\nHeight=620\r\n\r\n";
}

void PressOk(QWidget* w) { road::ClickButton(road::ButtonOf(w, "&OK")); }

// The field a dialog opens in shows its offered text selected, so that
// typing replaces it.
void ExpectOfferSelected(QWidget* dialog) {
  // The user types once the window system gave the dialog the focus.
  testsupport::ProcessEventsUntil(
      [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; }, 10000);
  QWidget* field = dialog->focusWidget();
  if (auto* box = qobject_cast<QComboBox*>(field); box && box->isEditable()) field = box->lineEdit();
  auto* edit = qobject_cast<QLineEdit*>(field);
  if (!edit || edit->isReadOnly() || edit->text().isEmpty()) return;
  EXPECT_EQ(edit->selectedText(), edit->text()) << dialog->objectName().toStdString() << ": "
                                                << edit->objectName().toStdString() << " not selected";
}

// The list editor as it opened: "Add &Group" answered with OK on the
// group it offers, which adds nothing; then OK.
void GroupOfferedThenOk(QWidget* list, int& dialogs) {
  auto* lines = list->findChild<QListWidget*>();
  ASSERT_TRUE(road::Usable(lines));
  const int before = lines->count();
  EXPECT_EQ(before, 2);
  road::WhenShown group(road::Named("fGetGroupNumber"), [&](QWidget* d) {
    ++dialogs;
    EXPECT_EQ(d->windowTitle(), "Selection of channel group");
    auto* box = d->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), "<None>");
    PressOk(d);
  });
  road::ClickButton(road::ButtonOf(list, "Add &Group"));
  EXPECT_TRUE(group.Wait(10000));
  EXPECT_EQ(lines->count(), before) << "the offered group added lines";
  PressOk(list);
}

class BoardDialogsRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(BoardDialogsRoad, OkOnEveryInstrumentsDialogAsItOpenedKeepsTheBoardFile) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  int dialogs = 0;
  const auto steps = [&](TfInstrumentBoard& b) {
    for (int type = 1; type <= 19; ++type) {
      SCOPED_TRACE("type " + std::to_string(type));
      QWidget* instrument = b.Instruments()[static_cast<std::size_t>(type - 1)].Instrument;
      const QString name = DialogOf(type);
      if (name.isEmpty()) {
        // Nothing to open: a double click changes nothing.
        QTest::mouseDClick(instrument, Qt::LeftButton, {}, instrument->rect().center());
        road::Settle();
        continue;
      }
      road::WhenShown hand(road::Named(name), [&](QWidget* d) {
        ++dialogs;
        ExpectOfferSelected(d);
        if (name == "fInstPropEdit") GroupOfferedThenOk(d, dialogs);
        else PressOk(d);
      });
      // The even types through the popup menu's "&Properties", the others
      // with a double click.
      if (type % 2 == 0) road::ClickPopupAt(instrument, instrument->rect().center(), "&Properties");
      else QTest::mouseDClick(instrument, Qt::LeftButton, {}, instrument->rect().center());
      EXPECT_TRUE(hand.Wait(15000));
      road::Settle();
    }
  };
  const road::BoardKept kept = road::OnLoadedBoard(program, "Simkart", "Every.BRD", BoardText(), 19u, steps);
  // 18 instrument dialogs and the group dialogs of the three list instruments.
  EXPECT_EQ(dialogs, 21);
  road::ExpectBoardKept(kept, {"ValueRange1=0.123456,100.123456", ",10.123456,99.999999", ",0.234567,5.000001"});
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, BoardDialogsRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const ::testing::TestParamInfo<SimLink>& i) {
                           return i.param == SimLink::Tcp ? std::string("Tcp") : std::string("Pty");
                         });

}  // namespace BoardDialogsRoadTestFile
