// The display alarm channel "13 Alarm" of the rich setting on its channel
// page: its value, typed and left with Tab, shows what the channel holds of
// it, and the device gets what the field shows. The value is held as whole
// digits of the checked channel "01 Speed" (0.00001 a digit over 0.25) in
// the 16 bits of P2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

#include "editors/channel/AlarmFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "frame/widgets/PictureEdit.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace AlarmFieldsRoadTestFile {

using road::Settle;
using testsupport::SimLink;

class AlarmFields : public road::RoadTest {
 protected:
  TTAlarmFrame* Frame() {
    Click("13 ");
    TChannelSettFrame* page = program->Main().ChannelSettFrame();
    road::ClickTabOf(page, "ParameterSeite");
    Settle();
    return page->AlarmFrame();
  }
};

TEST_P(AlarmFields, TheValueLeftShowsWhatTheDeviceGets) {
  loggersim::SettingStore rich;
  rich.Load(simfix::Ldd("rich.LDD"));
  OpenOn(rich.PartText(0));
  const struct {
    const char* typed;
    const char* shown;
    const char* device;  // P2
  } rows[] = {
      // 25000 = 61A8h digits.
      {"0.5", "0.5", "61A8"},
      // 75000 digits keep 9464 = 24F8h in 16 bits: 0.34464 (the logger has
      // colour LEDs: above the 16 bits P2 holds the colour, 0).
      {"1", "0.34464", "24F8"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    program->Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
    TTAlarmFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    QPointer<QLineEdit> field(frame->AlarmValueEdit());
    ASSERT_TRUE(road::Usable(field));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const char* c = r.typed; *c && field; ++c) QTest::keyClick(field, *c);
    ASSERT_TRUE(field);
    QTest::keyClick(field, Qt::Key_Tab);
    Settle();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text().toStdString(), r.shown) << "once left";
    road::Apply(*program);
    EXPECT_EQ(road::DeviceField(*program, "30C", "2", 1), r.device);
    EXPECT_EQ(road::ProgramField(*program, "30C", "2", 1), r.device);
    EXPECT_EQ(Frame()->AlarmValueEdit()->text().toStdString(), r.shown) << "after Apply";
  }
}

// The checked channel missing from the logger (P3 63h: channel 100 of a
// logger with fewer): the page shows the value as 0. A new delay typed,
// Tab, Apply: of the device's whole setting only the delay changed (250 =
// FAh); P2 keeps the colour 5 and the compare value 1234 (000504D2h). The
// fault: the compare value became 0 (00050000h).
TEST_P(AlarmFields, ANewDelayKeepsTheValueOfAMissingCheckedChannel) {
  loggersim::SettingStore rich;
  rich.Load(simfix::Ldd("rich.LDD"));
  rich.SetField("30C", "2", 1, "504D2");
  rich.SetField("30C", "2", 2, "63");
  OpenOn(rich.PartText(0));
  TTAlarmFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->AlarmValueEdit()->text().toStdString(), "0");
  const loggersim::SettingStore before = program->Sim().Logger(0).Setting();
  QPointer<QLineEdit> field(frame->DelayEdit());
  ASSERT_TRUE(road::Usable(field));
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const char* c = "250"; *c && field; ++c) QTest::keyClick(field, *c);
  ASSERT_TRUE(field);
  QTest::keyClick(field, Qt::Key_Tab);
  Settle();
  road::Apply(*program);
  EXPECT_EQ(road::ChangedFields(before, program->Sim().Logger(0).Setting()),
            std::vector<std::string>{"[30C] 2.3: 0 -> FA"});
  EXPECT_EQ(road::ProgramField(*program, "30C", "2", 1), "504D2");
}

INSTANTIATE_TEST_SUITE_P(Roads, AlarmFields, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace AlarmFieldsRoadTestFile
