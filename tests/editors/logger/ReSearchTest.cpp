/*
 * Checks the question put to the user when no logger was found: which scans to repeat, whether to
 * change the communication settings instead, and how found ports enter the port list. TReSearch
 * holds the state of the boxes, Prepare fills it from the [COM] settings, and TFReSearch shows it
 * as a dialog. AskReSearch ties them together and hands the choice back through its reference
 * parameters. Some tests put a function in place of the window with SetReSearchWindow, others
 * drive the real dialog. All share the global ParamHandler and ComPortScanCount, which the fixture
 * resets.
 */
#include "editors/logger/ReSearch.h"
#include "editors/logger/ReSearchForm.h"

#include "comm/ComPortScan.h"
#include "frame/ParamHandler.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ReSearchTestFile {


// Gives each test its own temporary settings file. ParamHandler is a global owned by the test from
// Open to TearDown, and a test that needs no settings may leave out Open.
class ReSearchTest : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    testsupport::WriteFile(file, text);
    ParamHandler = new TParamHandler(file);
  }
  void TearDown() override {
    // Takes the replacement window out again. It refers to local variables of the test that
    // installed it, and the modal test needs the real dialog.
    SetReSearchWindow(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
    ComPortScanCount = 0;
  }
  testsupport::TempHome home;
  std::string file = home.Path("Telvano.Ini");
};

// What the user does in the window: optional box changes, then a button.
struct UserAction {
  // An empty value leaves the box as the window was given it, which is how a row checks that the
  // preset state itself comes back.
  std::optional<bool> serial, tcp, replace;
  TReSearch::TResult result;
};

struct Case {
  const char* name;
  const char* ini;  // [COM] section
  // Passed to AskReSearch: when true, the scan boxes start ticked for the kinds of communication
  // that are switched on.
  bool preset;
  // what the window is shown
  bool serialShown, serialEnabled, tcpShown, tcpEnabled, replaceShown;
  UserAction action;
  // what comes back
  bool result, serialScan, tcpScan, change;
  bool replaceAfter;  // ReplacePortsOnScan afterwards
  int scanCountAfter;  // ComPortScanCount, 5 before
};

// The scan choices come back even on Cancel, where the return value alone says no. Storing the
// port-list choice and resetting the scan count both need OK together with the serial scan: the
// TCP-only row asks for false yet keeps true and 5, the serial row ends with false and 0. That
// row's settings have no ReplacePortsOnScan, so its ticked box also shows that the default is on.
const Case kCases[] = {
    // Cancel: false whatever is ticked; no setting changed.
    {"CancelChangesNothing", "Serial Communication=1\nTCP Communication=1\n", true, true, true, true, true, true,
     {std::nullopt, std::nullopt, false, TReSearch::TResult::Cancel}, false, true, true, false, true, 5},
    // "Change communication settings": true, both scans false.
    {"ChangeCommunicationClearsScans", "Serial Communication=1\nTCP Communication=1\n", true, true, true, true,
     true, true, {std::nullopt, std::nullopt, false, TReSearch::TResult::ChangeCommunication}, true, false, false,
     true, true, 5},
    // OK with only TCP: true; the port-list choice is not stored.
    {"OkTcpOnlyKeepsPortListChoice", "Serial Communication=1\nTCP Communication=1\nReplacePortsOnScan=1\n", false,
     false, true, false, true, true, {false, true, false, TReSearch::TResult::Ok}, true, false, true, false, true, 5},
    // OK with the serial scan: the choice is stored, the scan count reset.
    {"OkSerialStoresChoiceAndResetsCount", "Serial Communication=1\n", false, false, true, false, false, true,
     {true, std::nullopt, false, TReSearch::TResult::Ok}, true, true, false, false, false, 0},
    // Serial switched off: the box is disabled and, with preset, unticked;
    // "Add to port list" shown when ReplacePortsOnScan is off.
    {"SerialOffDisablesAndUnticks", "Serial Communication=0\nTCP Communication=1\nReplacePortsOnScan=0\n", true,
     false, false, true, true, false, {std::nullopt, std::nullopt, std::nullopt, TReSearch::TResult::Ok}, true,
     false, true, false, false, 5},
};

TEST_F(ReSearchTest, ChoicesAndStoredSettings) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Open(std::string("[COM]\n") + c.ini);
    ComPortScanCount = 5;
    TReSearch shown;
    // Stands in for the modal window. The boxes are copied before the row's action changes them,
    // so that the state offered and the state returned can be checked separately.
    SetReSearchWindow([&](QWidget*, TReSearch& boxes) {
      shown = boxes;
      if (c.action.serial) boxes.SerialScanChecked = *c.action.serial;
      if (c.action.tcp) boxes.TcpScanChecked = *c.action.tcp;
      if (c.action.replace) boxes.ReplacePortList = *c.action.replace;
      return c.action.result;
    });
    // The start values differ from what most rows expect, so a parameter that AskReSearch left
    // unwritten would show up.
    bool serial = false, tcp = false, change = true;
    EXPECT_EQ(AskReSearch(nullptr, serial, tcp, change, c.preset), c.result);
    EXPECT_EQ(shown.SerialScanChecked, c.serialShown);
    EXPECT_EQ(shown.SerialScanEnabled, c.serialEnabled);
    EXPECT_EQ(shown.TcpScanChecked, c.tcpShown);
    EXPECT_EQ(shown.TcpScanEnabled, c.tcpEnabled);
    EXPECT_EQ(shown.ReplacePortList, c.replaceShown);
    EXPECT_EQ(serial, c.serialScan);
    EXPECT_EQ(tcp, c.tcpScan);
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(GetReplacePortsOnScan(), c.replaceAfter);
    EXPECT_EQ(ComPortScanCount.load(), c.scanCountAfter);
    // Open overwrites the pointer without freeing it, so the handler has to go before the next
    // row. Setting it to null keeps TearDown from deleting it twice.
    delete ParamHandler;
    ParamHandler = nullptr;
  }
}

// The preset decides the ticks only. Whether a box can be used follows from the settings, so both
// stay enabled here.
TEST_F(ReSearchTest, WithoutPresetTheScanBoxesStartUnticked) {
  Open("[COM]\nSerial Communication=1\nTCP Communication=1\n");
  TReSearch boxes;
  boxes.Prepare(false);
  EXPECT_FALSE(boxes.SerialScanChecked);
  EXPECT_FALSE(boxes.TcpScanChecked);
  EXPECT_TRUE(boxes.SerialScanEnabled);
  EXPECT_TRUE(boxes.TcpScanEnabled);
}

// No settings file is opened, since the form takes its state from the boxes passed in. The choice
// between replacing and adding ports matters only for a serial scan, so its group is disabled and
// enabled again as the serial box is clicked off and on.
TEST_F(ReSearchTest, DialogShowsBoxesAndPortChoiceFollowsSerialBox) {
  TReSearch boxes;
  boxes.SerialScanChecked = true;
  boxes.SerialScanEnabled = true;
  boxes.TcpScanEnabled = false;
  boxes.ReplacePortList = false;
  TFReSearch form(boxes);
  EXPECT_EQ(form.windowTitle(), "Nothing found");
  EXPECT_TRUE(form.SerialScanBox->isChecked());
  EXPECT_FALSE(form.TCPScanBox->isEnabled());
  EXPECT_TRUE(form.AddPortsButton->isChecked());
  EXPECT_TRUE(form.AutoSearchPortsBox->isEnabled());
  form.SerialScanBox->click();
  EXPECT_FALSE(form.AutoSearchPortsBox->isEnabled());
  form.SerialScanBox->click();
  EXPECT_TRUE(form.AutoSearchPortsBox->isEnabled());
}

// Escape does not count as Cancel here. sendEvent delivers the key before it returns and does not
// take ownership, so the event can live on the stack and the outcome can be read at once without
// running the dialog.
TEST_F(ReSearchTest, EscapeMeansChangeCommunicationSettings) {
  TReSearch boxes;
  TFReSearch form(boxes);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &escape);
  EXPECT_EQ(form.Outcome, TReSearch::TResult::ChangeCommunication);
}

TEST_F(ReSearchTest, ModalDialogOkReturnsTheTickedScans) {
  Open("[COM]\nSerial Communication=1\nTCP Communication=1\nReplacePortsOnScan=1\n");
  ComPortScanCount = 3;
  // Queued before AskReSearch, which blocks until the dialog closes. The timer fires inside the
  // dialog's own event loop, when the form is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<TFReSearch*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->TCPScanBox->setChecked(true);
    form->AddPortsButton->setChecked(true);
    form->btnOk->click();
  });
  bool serial = false, tcp = false, change = true;
  EXPECT_TRUE(AskReSearch(nullptr, serial, tcp, change, true));
  // Nobody ticks the serial box in this test: the preset did it, because serial communication is
  // switched on.
  EXPECT_TRUE(serial);
  EXPECT_TRUE(tcp);
  EXPECT_FALSE(change);
  // The file started with 1. Choosing to add ports and pressing OK with the serial scan ticked
  // stores the opposite.
  EXPECT_FALSE(GetReplacePortsOnScan());
  EXPECT_EQ(ComPortScanCount.load(), 0);
}


}  // namespace ReSearchTestFile
