// The kit channel tile: what it offers for each channel kind and show type,
// the value it shows, switching, and the events of its buttons.
#include "editors/logger/ChannelFrame.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/widgets/PictureEdit.h"
#include "tests/editors/logger/FieldKeys.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelFrameTestFile {

// Each test gets one logger system holding one device with one channel, plus a tile that has not
// been filled yet. A test edits the channel record directly and then calls SetData, which brings
// the record into the widgets. Posted messages are read from services, message boxes from ui. The
// systems collection owns the device, so device and channel are plain pointers that must not be
// deleted here.
class ChannelFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    systems.AddDataSource(std::make_unique<TLoggerDataSource>());
    auto l = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 0x12, false);
    l->Setting.LoggerSetting.Name = "Module";
    l->Setting.LoggerSetting.Comm.Adresse = 0x12;
    l->Setting.LoggerSetting.Version.SerienNr = 0x77;
    // The channel settings are optional and have to be created before they can be given a length.
    // One channel is enough; it is fetched as index 0 below.
    l->Setting.ChannelSetting.emplace().SetLength(1);
    l->Setting.PointerToLogger = l.get();
    // The pointer stored one line earlier has to be taken before this move, which empties l.
    // Ownership goes to systems, and device receives the plain pointer the tests work with.
    systems.AddSingleLogger(std::move(l), &device);
    device->SetLoggerOfChannels();
    SetCurrentLoggerSystems(&systems);
    channel = device->Channels()->GetChannel(0);
    channel->Data.Name.Name = "Oil";
    channel->Data.Name.Dimension = "bar";
    channel->Data.Status.Resolution = 16;
    // A multiplier and divisor of 1 leave the fix formula neutral, so calibrating asks no
    // question. TheFixFormulaQuestion sets FixMulti to 2 to provoke it.
    channel->Data.FixFormula.FixMulti = channel->Data.FixFormula.FixDivi = 1;
    tile = std::make_unique<TChannelFrame>();
  }
  // The tile goes first, while the logger system it was filled from is still the current one. The
  // two window hooks are cleared because tests install lambdas that refer to their own local
  // counters, which no longer exist once the test body has ended.
  void TearDown() override {
    tile.reset();
    SetCurrentLoggerSystems(nullptr);
    SetFixZeroSetWindow(nullptr);
    SetFixCalibrationWindow(nullptr);
  }
  // Keeps only the communication events among the posted messages and turns the second message
  // argument back into an object id. Nothing is removed from Posted, so the list covers the whole
  // test so far: a count still at 1 after a second action means that action posted nothing.
  std::vector<std::pair<std::int64_t, TObjectId>> Events() {
    std::vector<std::pair<std::int64_t, TObjectId>> out;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == kMsgCommEvent) out.emplace_back(w, TObjectId::FromMessageArgument(l));
    return out;
  }
  TObjectId ChannelId() { return ChannelObjectId(systems, *channel); }
  TObjectId DeviceId() { return LoggerObjectId(systems, *device); }

  TestSettingsServices services;
  platform::ScriptedUi ui;
  // Keeps ui installed for the life of the fixture. It is declared after ui so that it is
  // destroyed before the object it refers to.
  platform::ScopedUi scope{ui};
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  TBasicLogger* device = nullptr;
  T_Channel* channel = nullptr;
  // Held by a pointer so that TearDown, or a test in the middle of a call, can destroy the tile at
  // a chosen moment.
  std::unique_ptr<TChannelFrame> tile;
};

// For a calibratable analog channel, show types 0 and 1 give both buttons, 2 only zeroing, 3 only
// calibrating and 4 neither. With SubTyp 0 instead of 0x2 both buttons disappear at show type 0,
// and a table channel shows its table label in their place. The digital rows get the two number
// fields from show type 1 on, but can edit them only from 2 on.
TEST_F(ChannelFrameTest, WhatTheTileOffersByKindAndShowType) {
  struct Row {
    const char* Case;
    int Typ, SubTyp, Mode, ShowType;
    // The show type the tile holds after the fill. A request of -1 is replaced, by 0 for the
    // digital channel and by 4 for the analog one; the other requests stay as given, even 7.
    int ShowTypeAfter;
    // Editable is compared only where Fields is true, so its value in the other rows has no
    // effect.
    bool Fields, Editable, Calibrate, Zero, TableLabel, Missing;
    int Height;
  } rows[] = {
      {"digital -1", 0x1, 0x2, 0, -1, 0, false, false, false, false, false, false, 55},
      {"digital 0", 0x1, 0x2, 0, 0, 0, false, false, false, false, false, false, 55},
      {"digital 1", 0x1, 0x2, 0, 1, 1, true, false, false, false, false, false, 110},
      {"digital 2", 0x1, 0x2, 0, 2, 2, true, true, false, false, false, false, 110},
      {"digital 7", 0x1, 0, 0, 7, 7, true, true, false, false, false, false, 110},
      {"analog -1", 0x2, 0x2, 0, -1, 4, false, false, false, false, false, false, 55},
      {"analog 0", 0x2, 0x2, 0, 0, 0, false, false, true, true, false, false, 55},
      {"analog 1", 0x2, 0x2, 0, 1, 1, false, false, true, true, false, false, 55},
      {"analog 2", 0x2, 0x2, 0, 2, 2, false, false, false, true, false, false, 55},
      {"analog 3", 0x2, 0x2, 0, 3, 3, false, false, true, false, false, false, 55},
      {"analog 4", 0x2, 0x2, 0, 4, 4, false, false, false, false, false, false, 55},
      {"not calibratable 0", 0x2, 0x0, 0, 0, 0, false, false, false, false, false, false, 55},
      {"table channel", 0x2, 0x2, 0x1, 0, 0, false, false, false, false, true, true, 55},
      {"table not needed", 0x2, 0x2, 0x10001, 0, 0, false, false, false, false, true, false, 55},
  };
  // Both table rows use this name. With Mode 0x1 the table is reported as missing; with 0x10001
  // the table label stays but the report does not appear.
  channel->Data.User.TabellenName = "NOFILE";
  // One tile serves all rows, so a fill also has to undo what the row before it showed: "analog
  // -1" must hide the fields and halve the height that "digital 7" left at 110.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    channel->Data.Status.Typ = r.Typ;
    channel->Data.Status.SubTyp = r.SubTyp;
    channel->Data.Status.Mode = r.Mode;
    tile->SetData(channel, TPosition::pMiddle, r.ShowType, true, false);
    EXPECT_EQ(tile->ShowType, r.ShowTypeAfter);
    // The tile is never shown on screen, so isVisible would be false for its children. isVisibleTo
    // asks whether the child would appear if the tile did.
    EXPECT_EQ(tile->UmfangField->isVisibleTo(tile.get()), r.Fields);
    EXPECT_EQ(tile->ImpulseField->isVisibleTo(tile.get()), r.Fields);
    EXPECT_EQ(tile->UmfangLabel->isVisibleTo(tile.get()), r.Fields);
    if (r.Fields) {
      EXPECT_EQ(tile->UmfangField->isEnabled(), r.Editable);
    }
    EXPECT_EQ(tile->CalibrateButton->isVisibleTo(tile.get()), r.Calibrate);
    EXPECT_EQ(tile->ZeroButton->isVisibleTo(tile.get()), r.Zero);
    EXPECT_EQ(tile->TableLabel->isVisibleTo(tile.get()), r.TableLabel);
    EXPECT_EQ(tile->MissingLabel->isVisibleTo(tile.get()), r.Missing);
    EXPECT_EQ(tile->height(), r.Height);
    EXPECT_EQ(tile->Position, TPosition::pMiddle);
    EXPECT_EQ(tile->GroupBox->title(), "Oil");
  }
  EXPECT_EQ(tile->TableLabel->text(), "NOFILE");
  EXPECT_TRUE(services.Posted.empty());  // filling posts nothing
}

TEST_F(ChannelFrameTest, TheFieldsCarryCircumferenceAndImpulsesAndAreWrittenBack) {
  channel->Data.Status.Typ = 0x1;
  channel->Data.Params.P1 = 1950;
  channel->Data.Params.P2 = 4;
  // Show type 2 is the one that offers a digital channel its fields for editing.
  tile->SetData(channel, TPosition::pLeft, 2, true, false);
  EXPECT_EQ(tile->UmfangField->AsDouble(), 1950);
  EXPECT_EQ(tile->ImpulseField->AsDouble(), 4);
  EXPECT_EQ(tile->UmfangLabel->text(), "T1000713");
  EXPECT_EQ(tile->ImpulseLabel->text(), "T1000714");
  EXPECT_TRUE(services.Posted.empty());
  // After a fill, setting a field counts as a user's change and posts an event, whereas the fill
  // itself put 1950 into the same field without posting.
  tile->UmfangField->SetAsDouble(2010);
  ASSERT_EQ(Events().size(), 1u);  // a user change: 1000 with the device
  EXPECT_EQ(Events()[0].first, 1000);
  EXPECT_EQ(Events()[0].second, DeviceId());
  tile->ImpulseField->SetAsDouble(6);
  tile->GetData();
  EXPECT_EQ(channel->Data.Params.P1, 2010);
  EXPECT_EQ(channel->Data.Params.P2, 6);

  // An RPM channel names the circumference field otherwise; hidden fields
  // are not written back.
  channel->Data.Name.Dimension = "rpm";
  // Show type 0 hides the fields of a digital channel. The 1 set below must therefore not reach
  // the channel, and P1 keeps the 2010 written before.
  tile->SetData(channel, TPosition::pLeft, 0, true, false);
  EXPECT_EQ(tile->UmfangLabel->text(), "T3009000");
  tile->UmfangField->SetAsDouble(1);
  tile->GetData();
  EXPECT_EQ(channel->Data.Params.P1, 2010);
}

// The fields hold 32-bit whole numbers of up to 11 characters: a letter
// or a point is not taken, nor a key that takes the value beyond 32 bits
// (the channel gets the number the field shows), an emptied field holds 0
// and shows it once left.
TEST_F(ChannelFrameTest, TheFieldsShowTheWholeNumbersTheChannelHolds) {
  channel->Data.Status.Typ = 0x1;
  channel->Data.Params.P1 = 1950;
  channel->Data.Params.P2 = 4;
  tile->SetData(channel, TPosition::pLeft, 2, true, false);
  TPictureEdit* field = tile->UmfangField;
  const struct {
    const char* typed;
    const char* shown;
    std::int32_t held;
  } rows[] = {
      {"20x1.5", "2015", 2015},
      {"-1234", "-1234", -1234},
      {"99999999999", "999999999", 999999999},  // the tenth 9 is not taken
      {"2147483648", "214748364", 214748364},   // nor the last 8
      {"2147483647", "2147483647", 2147483647},
      {"", "0", 0},
  };
  // The field is typed into again and again without a new fill. In the first row the x and the
  // point are dropped and 2015 remains. In the fourth, 214748364 still fits, but a following 8
  // would make 2147483648, one above the 32-bit maximum, so that key is refused.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    fieldkeys::TypeOverAndLeave(field, r.typed);
    EXPECT_EQ(field->text().toStdString(), r.shown);
    tile->GetData();
    EXPECT_EQ(channel->Data.Params.P1, r.held);
  }
  // GetData writes both fields back, so the untouched impulse count has to survive every round.
  EXPECT_EQ(channel->Data.Params.P2, 4);
}

TEST_F(ChannelFrameTest, ACounterShowsItsUnitText) {
  channel->Data.Status.Typ = 0x10;
  // The unit shown for a counter is the same text that labels the impulse field of a digital
  // channel.
  tile->SetData(channel, TPosition::pLeft, -1, true, false);
  EXPECT_EQ(tile->DimensionLabel->text(), "T1000714");
}

TEST_F(ChannelFrameTest, ALongDurationLosesItsPointAndDigit) {
  channel->Data.Status.Typ = 0x80;
  // With this factor the digits are seconds: 36005 is 10 hours and 5 seconds, 3605 is 1 hour and 5
  // seconds, and 65 is 1 minute and 5 seconds.
  channel->Data.Calc.Calibration.M1 = 1;  // one digit per second
  struct Row {
    std::uint32_t Digits;
    const char* Text;
    const char* Unit;
  } rows[] = {
      {36005, "10:00:05", "h"},   // "10:00:05.0" has ten characters
      {3605, "1:00:05.0", "h"},   // nine stay whole
      {65, "1:05.0", "min"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Text);
    channel->SetValue(r.Digits);
    tile->SetData(channel, TPosition::pLeft, -1, true, false);
    EXPECT_EQ(tile->WertPanel->text().toStdString(), r.Text);
    EXPECT_EQ(tile->DimensionLabel->text().toStdString(), r.Unit);
  }
  // "LapTime" by name counts as a duration too.
  channel->Data.Status.Typ = 0x2;
  // The type was just set to the ordinary analog one, so only the name can make this a duration.
  // The factor of one digit per second is still in place from above.
  channel->Data.Name.Name = "LapTime";
  channel->SetValue(36005);
  tile->SetData(channel, TPosition::pLeft, -1, true, false);
  EXPECT_EQ(tile->WertPanel->text(), "10:00:05");
}

TEST_F(ChannelFrameTest, ASwitchedOffSwitchableChannelShowsTheOffTextOrItsValueInRed) {
  channel->Data.Status.Typ = 0x2;
  // With this subtype the channel can be switched; the tests below set it to 0 for a channel that
  // cannot.
  channel->Data.Status.SubTyp = 0x80;
  channel->SetSwitchedOn(false);
  channel->SetValue(1234);
  tile->SetData(channel, TPosition::pLeft, 0, true, false);
  EXPECT_EQ(tile->WertPanel->text(), "Off");
  EXPECT_TRUE(tile->WertPanel->styleSheet().contains("red"));

  tile->ValueShouldAlwayBeVisible = true;
  // The last argument tells a refresh from a new fill. Only the new fill further down resets the
  // flag set here.
  tile->SetData(channel, TPosition::pLeft, 0, true, true);  // refresh keeps the flag
  EXPECT_EQ(tile->WertPanel->text().toStdString(), GetChannelValueAsString(channel));
  EXPECT_NE(tile->WertPanel->text(), "Off");
  EXPECT_TRUE(tile->WertPanel->styleSheet().contains("red"));

  tile->SetData(channel, TPosition::pLeft, 0, true, false);  // a new fill clears it
  EXPECT_FALSE(tile->ValueShouldAlwayBeVisible);
  EXPECT_EQ(tile->WertPanel->text(), "Off");
}

// A channel that cannot be switched is aqua even when its flag says off. For a switchable subtype,
// off gives red whether or not the tile may switch it; on gives lime where the tile may switch it
// and aqua where it may not.
TEST_F(ChannelFrameTest, TheColourOfTheValue) {
  struct Row {
    const char* Case;
    int SubTyp;
    bool On, OnOffAble;
    const char* Colour;
  } rows[] = {
      {"not switchable", 0, false, true, "aqua"},
      {"fixed and on", 0x80, true, false, "aqua"},
      {"switchable and on", 0x80, true, true, "lime"},
      {"fixed and off", 0x80, false, false, "red"},
      {"switchable and off", 0x80, false, true, "red"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    channel->Data.Status.SubTyp = r.SubTyp;
    channel->SetSwitchedOn(r.On);
    tile->SetData(channel, TPosition::pLeft, -1, r.OnOffAble, false);
    EXPECT_TRUE(tile->WertPanel->styleSheet().contains(r.Colour)) << tile->WertPanel->styleSheet().toStdString();
  }
}

TEST_F(ChannelFrameTest, ADoubleClickSwitchesOnlyWhenTheTileMay) {
  channel->Data.Status.SubTyp = 0x80;
  channel->SetSwitchedOn(false);
  tile->SetData(channel, TPosition::pLeft, -1, true, false);
  // The handler is called directly instead of sending mouse events. It turns the channel on,
  // recolours the value without another fill and reports the change with the device's id.
  tile->WertPanelDblClick();
  EXPECT_TRUE(channel->SwitchedOn());
  EXPECT_TRUE(tile->WertPanel->styleSheet().contains("lime"));
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].first, 1000);
  EXPECT_EQ(Events()[0].second, DeviceId());

  // The fourth argument is now false: the channel could be switched, but not through this tile.
  // The user gets a message, the channel stays on and no second event is posted.
  tile->SetData(channel, TPosition::pLeft, -1, false, false);
  ui.ExpectMessage("It is not possible to switch this channel on or off!");
  tile->WertPanelDblClick();
  EXPECT_TRUE(channel->SwitchedOn());
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(ui.Pending(), 0u);

  // A channel that cannot be switched ignores the double click.
  channel->Data.Status.SubTyp = 0;
  tile->SetData(channel, TPosition::pLeft, -1, true, false);
  tile->WertPanelDblClick();
  EXPECT_TRUE(channel->SwitchedOn());
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ChannelFrameTest, ZeroAndCalibratePost10000WithTheChannel) {
  channel->Data.Status.Typ = 0x2;
  channel->Data.Status.SubTyp = 0x2;
  int zeroed = 0, calibrated = 0;
  // The hooks take the place of the real windows and only count how often they are opened. They
  // capture the counters by reference, which is why TearDown has to remove them.
  SetFixZeroSetWindow([&](TFixZeroSetLogic&) { ++zeroed; });
  SetFixCalibrationWindow([&](TFixCalibrationLogic&) {
    ++calibrated;
    return true;
  });
  tile->SetData(channel, TPosition::pLeft, 0, true, false);
  tile->ZeroButton->click();
  tile->CalibrateButton->click();
  EXPECT_EQ(zeroed, 1);
  EXPECT_EQ(calibrated, 1);
  ASSERT_EQ(Events().size(), 2u);
  for (const auto& e : Events()) {
    EXPECT_EQ(e.first, 10000);
    EXPECT_EQ(e.second, ChannelId());
  }
  EXPECT_EQ(ChannelId().Kind, TObjectKind::Channel);
}

TEST_F(ChannelFrameTest, TheFixFormulaQuestion) {
  channel->Data.Status.Typ = 0x2;
  channel->Data.Status.SubTyp = 0x2;
  int calibrated = 0;
  // The comma expression first counts the call and then returns true, as the calibration hook in
  // the test above does.
  SetFixCalibrationWindow([&](TFixCalibrationLogic&) { return ++calibrated, true; });
  tile->SetData(channel, TPosition::pLeft, 0, true, false);

  // Refused: nothing changes, nothing is posted.
  channel->Data.FixFormula.FixMulti = 2;
  ui.ExpectQuestion(platform::Answer::No, "T4009200\r\rT4009201");
  tile->CalibrateButtonClick();
  EXPECT_EQ(calibrated, 0);
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_EQ(channel->Data.FixFormula.FixMulti, 2);

  // Accepted: the fix formula is reset, 1000 and 4 go first, then the
  // calibration and 10000.
  channel->Data.FixFormula.FixOffset = 7;
  channel->Data.FixFormula.TempFixMulti = 5;
  channel->Data.FixFormula.TempFixOffset = 9;
  ui.ExpectQuestion(platform::Answer::Yes, "T4009200");
  tile->CalibrateButtonClick();
  const auto& f = channel->Data.FixFormula;
  EXPECT_EQ(f.FixMulti, 1);
  EXPECT_EQ(f.FixDivi, 1);
  EXPECT_EQ(f.TempFixMulti, 1);
  EXPECT_EQ(f.TempFixDivi, 1);
  EXPECT_EQ(f.FixOffset, 0);
  EXPECT_EQ(f.TempFixOffset, 0);
  EXPECT_EQ(calibrated, 1);
  const auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].first, 1000);
  EXPECT_EQ(events[0].second, ChannelId());
  EXPECT_EQ(events[1].first, 4);
  EXPECT_EQ(events[2].first, 10000);
  EXPECT_EQ(ui.Pending(), 0u);
}

// Answers every question with Yes after running a callback (the page being
// rebuilt while the box is open).
class RebuildingUi : public platform::ScriptedUi {
 public:
  RebuildingUi() : platform::ScriptedUi([](const std::string&) {}) {}
  // Runs the callback while the caller is still waiting for its answer, then says Yes. The caller
  // therefore resumes with permission to go on, in surroundings that may have changed.
  platform::Answer Ask(const std::string&, platform::QuestionKind, platform::Answer, const std::string&) override {
    if (onAsk) onAsk();
    return platform::Answer::Yes;
  }
  std::function<void()> onAsk;
};

TEST_F(ChannelFrameTest, ATileFreedWhileTheFixFormulaQuestionIsOpenDoesNothingMore) {
  RebuildingUi rebuilding;
  platform::ScopedUi inner{rebuilding};
  channel->Data.Status.Typ = 0x2;
  channel->Data.Status.SubTyp = 0x2;
  channel->Data.FixFormula.FixMulti = 2;
  int calibrated = 0;
  SetFixCalibrationWindow([&](TFixCalibrationLogic&) { return ++calibrated, true; });
  tile->SetData(channel, TPosition::pLeft, 0, true, false);
  // Destroys the tile from inside its own CalibrateButtonClick. The answer is still Yes, so the
  // reset, the events and the calibration are left out only because the tile notices that it is
  // gone.
  rebuilding.onAsk = [this] { tile.reset(); };
  // The plain pointer starts the call, since tile becomes null during it. Afterwards raw points to
  // a destroyed object and must not be used.
  TChannelFrame* raw = tile.get();
  raw->CalibrateButtonClick();
  EXPECT_EQ(tile, nullptr);
  EXPECT_EQ(calibrated, 0);
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_EQ(channel->Data.FixFormula.FixMulti, 2);  // left as it was
}

TEST_F(ChannelFrameTest, TheSensorInfoIsTheHint) {
  channel->Data.Name.SensorInfo = "PT100 at the sump";
  tile->SetData(channel, TPosition::pRight, -1, true, false);
  EXPECT_EQ(tile->toolTip(), "PT100 at the sump");
}

}  // namespace ChannelFrameTestFile
