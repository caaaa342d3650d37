// The CAN message layout frame on screen (offscreen): byte labels clicked
// with the mouse, the order buttons, the identifier field and the messages
// over the main window, with a recording stand-in for the main window's
// services.
#include <gtest/gtest.h>

#include "tests/editors/WidgetSuite.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "frame/widgets/PictureEdit.h"
#include "editors/interface/CanFrame.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"

namespace CanFrameTestFile {


class RecordingServices : public TSettingsServices {
 public:
  RecordingServices() { SetSettingsServices(this); }
  ~RecordingServices() override { SetSettingsServices(nullptr); }
  void PostMainWindowMessage(std::uint32_t msg, std::int64_t w, std::int64_t l) override {
    posted.emplace_back(msg, w, l);
  }
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> posted;
};

void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// The frames need a QApplication; it lives only while these tests run, so
// that the other tests of this program (the conversion library binding
// among them) run without one, as in the program's worker code.
class CanFrameTest : public WidgetSuite {
 protected:
  void SetUp() override {
    channel.Data.Status.Typ = 4;
    channel.Data.Params.P1 = 0x123;
    channel.Data.Status.Resolution = 16;
    frame.show();
  }
  std::string Label(int tag) { return frame.ByteLabel(tag)->text().toStdString(); }

  RecordingServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped{ui};
  TSetting setting;
  T_Channel channel;
  TCanFrame frame;
};

TEST_F(CanFrameTest, ByteClicksAssignAndTheOrderButtonsReverse) {
  frame.SetData(setting, &channel);
  EXPECT_EQ(Label(3), "2");
  Click(frame.ByteLabel(3));
  Click(frame.ByteLabel(4));
  EXPECT_EQ(Label(3), "Lo");
  EXPECT_EQ(Label(4), "Hi");
  EXPECT_TRUE(frame.IntelButton()->isChecked());
  EXPECT_FALSE(frame.MotorolaButton()->isChecked());
  ASSERT_EQ(services.posted.size(), 1u);
  EXPECT_EQ(services.posted[0], std::make_tuple(1046u, std::int64_t{1000}, std::int64_t{0}));

  frame.MotorolaButton()->click();
  EXPECT_EQ(Label(3), "Hi");
  EXPECT_EQ(Label(4), "Lo");
  EXPECT_FALSE(frame.IntelButton()->isChecked());
  TLoggerChannel record = channel.Data;
  frame.GetData(record);
  EXPECT_EQ(record.Params.P1, 0x123);
  EXPECT_EQ(record.Params.P2, 0x9010);

  Click(frame.ByteLabel(3));  // release the second byte: no order left
  EXPECT_FALSE(frame.IntelButton()->isChecked());
  EXPECT_FALSE(frame.MotorolaButton()->isChecked());
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(CanFrameTest, RefusedClicksShowTheirMessage) {
  frame.SetData(setting, &channel);
  frame.SetByteCaption(1, "MUX");
  EXPECT_EQ(Label(1), "MUX");
  ui.ExpectMessage("Text 4000400").ExpectMessage("Text 4000401");
  Click(frame.ByteLabel(1));
  Click(frame.ByteLabel(5));
  Click(frame.ByteLabel(7));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(Label(1), "MUX");
  EXPECT_EQ(Label(7), "6");
}

// Every click of the user on a byte label that the layout took is heard by
// the channel editor, after the layout took it: an assignment and a
// release; a refused byte and a marked one change nothing and are told,
// not heard (there is nothing to apply); a click the program replays is
// not heard either.
TEST_F(CanFrameTest, EveryByteLabelClickTheLayoutTakesIsHeard) {
  channel.Data.Params.P2 = 0x1010;
  frame.SetData(setting, &channel);
  std::vector<std::string> heard;
  frame.ByteLabelClicked = [&] { heard.push_back(Label(3) + "/" + Label(4) + "/" + Label(5)); };
  frame.SetByteCaption(1, "MUX");
  ui.ExpectMessage("Text 4000402").ExpectMessage("Text 4000400");
  Click(frame.ByteLabel(4));  // the high byte: released
  Click(frame.ByteLabel(4));  // assigned again
  Click(frame.ByteLabel(7));  // a third byte of a 16-bit value: refused
  Click(frame.ByteLabel(1));  // the multiplexer byte
  frame.ClickByteByTag(4);
  EXPECT_EQ(heard, (std::vector<std::string>{"Lo/3/4", "Lo/Hi/4"}));
  EXPECT_EQ(Label(4), "3") << "the replayed click released the byte";
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(CanFrameTest, FieldsFollowTheChannel) {
  channel.Data.Status.SubTyp = 0x800;
  channel.Data.Status.Mode = 0x900;
  channel.Data.Params.P1 = 0x1234567;
  channel.Data.Params.P2 = 0x2000;
  channel.Data.Status.Resolution = 32;
  channel.Data.Calc.DataType = 2;
  channel.Data.Calc.MaskValue = 0xFF00FF;
  frame.SetData(setting, &channel);
  EXPECT_TRUE(frame.IdFieldLong()->isVisible());
  EXPECT_FALSE(frame.IdField()->isVisible());
  EXPECT_EQ(frame.IdFieldLong()->Text(), "01234567");
  EXPECT_TRUE(frame.MaskGroup()->isVisible());
  EXPECT_TRUE(frame.FloatBox()->isEnabled());
  EXPECT_TRUE(frame.FloatBox()->isChecked());
  EXPECT_TRUE(services.posted.empty()) << "loading reports nothing";

  Click(frame.ByteLabel(4));  // release the fourth byte
  EXPECT_FALSE(frame.FloatBox()->isEnabled());
  EXPECT_FALSE(frame.FloatBox()->isChecked());
}

TEST_F(CanFrameTest, ATypedSendIdentifierIsRefusedOverTheMainWindow) {
  TInterface& can = AddInterface(setting.InterfaceSetting, 1);
  can.Name = "Bus A";
  std::get<TCanInterface>(can.Additional).SendIds = {0x321};
  frame.SetData(setting, &channel);
  ui.ExpectMessage("Bus A");
  frame.IdField()->setText("32");
  EXPECT_EQ(ui.Pending(), 1u) << "checked only at full length";
  frame.IdField()->setText("321");
  EXPECT_EQ(ui.Pending(), 0u);
  ASSERT_FALSE(ui.History().empty());
  EXPECT_EQ(ui.History().back().text, "Text 2600006 Bus A");
  EXPECT_EQ(frame.IdField()->Text(), "321") << "the value stays in the field";
}


}  // namespace CanFrameTestFile
