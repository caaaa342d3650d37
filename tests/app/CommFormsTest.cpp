// The device link's windows over their logic: what the widgets show and
// hand back.
#include "comm/AddressDialogs.h"
#include "comm/BasicLogger.h"
#include "comm/BluetoothPortTest.h"
#include "comm/LoggerSystem.h"
#include "comm/forms/CommForms.h"
#include "comm/forms/GetSingleParameter.h"
#include "comm/forms/UserAdressChange.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include "tests/app/ProcessState.h"

namespace CommFormsTestFile {


TEST(CommForms, SingleParameterDialogStartsWithThePresets) {
  TfGetSingleParameter form;
  const TSingleParameterFields f = form.Fields();
  // The position is not the group number itself: SingleParameterOf turns position 2 with index "0"
  // into group 0x300, as checked below.
  EXPECT_EQ(f.GroupPosition, 2);
  EXPECT_EQ(f.GroupIndex, "0");
  EXPECT_EQ(f.Row, "1");
  EXPECT_EQ(f.Entry, "1");
  EXPECT_EQ(f.Value, "");
  const TSingleParameter p = SingleParameterOf(f);
  EXPECT_EQ(p.Group, 0x300);
}

TEST(CommForms, AChoiceInOneRowNarrowsTheOthers) {
  TLoggerSystem sys(1);
  for (int serial : {1, 2}) {
    auto logger = std::make_unique<TBasicLogger>(nullptr, 0x12, false);
    // Both loggers get the same address and differ in their serial number alone, so the dialog has
    // two rows to tell apart.
    logger->Setting.LoggerSetting.Comm.Adresse = 0x12;
    logger->Setting.LoggerSetting.Version.SerienNr = serial;
    sys.AddLogger(logger);
  }
  TUserAdressChange logic;
  logic.SetData(sys);
  TFUserAdressChange form(logic);
  auto boxes = form.findChildren<QComboBox*>();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0]->count(), 48);
  // The entry is looked up by its address, not by its place in the list. Changing the index has to
  // reach the logic and then the other box, which loses 0x13 and drops from 48 entries to 47.
  boxes[1]->setCurrentIndex(boxes[1]->findData(0x13));
  EXPECT_EQ(logic.FrameArray[1].SelectedAdress(), 0x13);
  EXPECT_EQ(boxes[0]->count(), 47);
  EXPECT_EQ(boxes[0]->findData(0x13), -1);
  EXPECT_EQ(boxes[1]->currentData().toInt(), 0x13);
}

TEST(CommForms, BluetoothWindowClosesAfterTheLimitWhenTheOpenHangs) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;  // a private runtime folder
  InstallCommForms();
  // The open below blocks on this promise until the test releases it. The callback holds its own
  // copy of the shared future, as it is still waiting after CheckBluetoothPort has returned.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  bool sawWindow = false;
  QObject look;  // the look goes with the test, should the window never come
  // Fires at 50 ms, well inside the limit of 300, and can run only if the check keeps processing
  // events while it waits.
  QTimer::singleShot(50, &look, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "fCheckBluetoothPortForm" && w->isVisible()) sawWindow = true;
  });
  // The callback cannot return before the release further down, so this false comes from the limit
  // and not from the -1.
  EXPECT_FALSE(CheckBluetoothPort("COM5", [released](const std::string&) {
    released.wait();
    return -1;
  }, 300));
  EXPECT_TRUE(sawWindow);
  // Lets the open that is still waiting come to its end; without this it would block for good.
  release->set_value();
  SetBluetoothCheckWindow({});
}


}  // namespace CommFormsTestFile
