// The instrument dialogs' decisions without widgets: channel defaults, the
// digit/value coupling, the formula check, layouts by type, the placement,
// the channel list editor and the two-channel dialog's sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/InstrumentDialogs.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/live/StateGuards.h"

namespace InstrumentDialogLogicTestFile {


// Plays the user against the dialog models with no widgets in between. A test that needs channels
// builds its own Logger, so a channel changed in one test does not reach another. It then fills a
// model from a record or chooses a channel item, calls the typed-change methods, and reads the
// fields back. Close moves the edited fields into the model's Parameter, while the list editor
// changes its Parameter with each operation and gets the nested dialogs as callbacks. The layout
// and placement tests call plain functions that need no channels.
struct FixedTexts : TSettingsServices {
  std::string TranslatorText(int Number) override { return Number == 1300001 ? "Missing channel" : "?"; }
};

// Speed: 12 bits, y = 0.1·x, warnings at 100/3000 digits, alarms at 50/4000,
// km/h, format ###.## ; Oil temp: display limits 0 … 100, y = 0.5·x ;
// Raw: resolution 0, identity ; Wide: 16 bits, identity, groups 1 and 3 ;
// "-": group 3 too.
struct Logger {
  T_Channels channels;
  // The position here is the channel's index in the list and also the item number the dialogs work
  // with, so reordering the names shifts the item numbers used throughout the tests.
  std::vector<std::string> names{"Speed", "Oil temp", "Raw", "Wide", "-"};
  Logger() {
    channels.SetLength(5);
    // All five channels start cleared, named and on the identity calibration. The lines after the
    // loop then override single settings, so they have to stay below it.
    for (int i = 0; i < 5; ++i) {
      T_Channel& ch = *channels.GetObject(i);
      ClearChannel(ch, 100);
      ch.Data.Name.Name = names[static_cast<std::size_t>(i)];
      ch.Data.Calc.Calibration = TCalibration{1, 0, 0, 1};
    }
    T_Channel& speed = *channels.GetObject(0);
    speed.Data.Status.Resolution = 12;
    speed.Data.Calc.Calibration = TCalibration{0.1f, 0, 0, 1};
    speed.Data.Params.MinWarn = 100;
    speed.Data.Params.MaxWarn = 3000;
    speed.Data.Params.MinAlarm = 50;
    speed.Data.Params.MaxAlarm = 4000;
    speed.Data.Name.Dimension = "km/h";
    // Two decimals in six characters, which ChannelDefaults turns into "##0.00".
    speed.Data.Format.Format = TFrmtRec{2, 6};
    T_Channel& oil = *channels.GetObject(1);
    oil.Data.Status.Resolution = 10;
    oil.Data.Calc.Calibration = TCalibration{0.5f, 0, 0, 1};
    oil.Data.Diverse.GrenzeUnten = 0;
    oil.Data.Diverse.GrenzeOben = 100;
    channels.GetObject(2)->Data.Status.Resolution = 0;
    channels.GetObject(3)->Data.Status.Resolution = 16;
    // Group g is bit g - 1: 0b101 sets bits 0 and 2, which are groups 1 and 3, and 0b100 is group
    // 3 alone.
    channels.GetObject(3)->Data.Diverse.InGruppen = 0b101;
    channels.GetObject(4)->Data.Diverse.InGruppen = 0b100;
    channels.GetObject(0)->Data.Diverse.InGruppen = 0b100;
    channels.NumberChannels();
    // Runs after NumberChannels, so the numbers 1 to 5 stand whatever that call has put there.
    for (int i = 0; i < 5; ++i) channels.GetObject(i)->Data.User.ChannelNr = i + 1;
  }
  // Hands out the channel itself even from a const Logger. Tests use this both to compare pointers
  // and to change a channel's settings in place.
  T_Channel* operator[](int i) const { return channels.GetObject(i); }
};

TEST(ChannelDefaults, RangesBordersAndDisplayLimits) {
  Logger lg;
  // The digit range comes from the resolution unless display limits are set. 12 bits end at 4095,
  // which is 409.5 at 0.1 a digit. Oil temp has 10 bits, yet its limit of 100 wins and gives 100 /
  // 0.5 = 200 digits. Resolution 0 ends at 65536, one more than the 65535 of 16 bits.
  struct Row {
    int channel;
    std::int32_t digitsFrom, digitsTo;
    double valueFrom, valueTo;
  } rows[] = {
      {0, 0, 4095, 0, 409.5},   // 12 bits, y = 0.1·x
      {1, 0, 200, 0, 100},      // display limits 0 … 100 back through y = 0.5·x
      {2, 0, 65536, 0, 65536},  // resolution 0
      {3, 0, 65535, 0, 65535},  // 16 bits
  };
  for (const Row& r : rows) {
    const TChannelDefaults d = ChannelDefaults(*lg[r.channel]);
    EXPECT_EQ(d.DigitsFrom, r.digitsFrom) << r.channel;
    EXPECT_EQ(d.DigitsTo, r.digitsTo) << r.channel;
    // Compared with a tolerance because the calibration factor 0.1f has no exact single-precision
    // form.
    EXPECT_NEAR(d.ValueFrom, r.valueFrom, 1e-3) << r.channel;
    EXPECT_NEAR(d.ValueTo, r.valueTo, 1e-3) << r.channel;
  }
  // The borders are stored in digits and come out as values: 100 and 3000 digits at 0.1 give
  // warnings at 10 and 300, 50 and 4000 give alarms at 5 and 400.
  const TChannelDefaults s = ChannelDefaults(*lg[0]);
  EXPECT_EQ(s.Name1, "");
  EXPECT_EQ(s.Name2, "Speed");
  EXPECT_EQ(s.Unit, "km/h");
  EXPECT_EQ(s.Format, "##0.00");
  EXPECT_NEAR(s.WarnFrom, 10, 1e-4);
  EXPECT_NEAR(s.WarnTo, 300, 1e-3);
  EXPECT_NEAR(s.AlarmFrom, 5, 1e-4);
  EXPECT_NEAR(s.AlarmTo, 400, 1e-3);
  // Display limits that cannot be converted back give no digit range.
  lg[2]->Data.Calc.Calibration = TCalibration{0, 0, 0, 0};
  // An upper limit puts this channel on the display-limit path. Without one, in the table above,
  // it took its range from the resolution.
  lg[2]->Data.Diverse.GrenzeOben = 5;
  const TChannelDefaults z = ChannelDefaults(*lg[2]);
  EXPECT_EQ(z.DigitsFrom, 0);
  EXPECT_EQ(z.DigitsTo, 0);
  // The value side takes the display limit as it is and needs no calibration, so it survives where
  // the digit side falls to 0.
  EXPECT_EQ(z.ValueTo, 5);
}

TEST(SingleChannelDialog, ChannelChosenFillsTheDefaults) {
  Logger lg;
  TSingleChannelModel m(&lg.channels, lg.names, 1);
  // The formula item comes after all channel names, so with five channels it is item 5.
  EXPECT_EQ(m.ChannelItems().back(), "<Calculation Line>");
  EXPECT_FALSE(m.ParamFieldsEnabled);  // disabled until a channel is chosen
  // A sound left from earlier editing, put in so that the check below proves a channel choice
  // clears it.
  m.F.LowSound = "/old.wav";
  m.ChannelChosen(0);
  EXPECT_TRUE(m.ParamFieldsEnabled);
  EXPECT_EQ(m.Channel, lg[0]);
  EXPECT_EQ(m.F.DigitsTo, 4095);
  EXPECT_NEAR(m.F.ValueTo, 409.5, 1e-3);
  EXPECT_EQ(m.F.MinAlarmTime, 100);
  EXPECT_EQ(m.F.LowSound, "");
  // Item -1 stands for no channel. It drops the channel pointer and disables the fields again.
  m.ChannelChosen(-1);
  EXPECT_FALSE(m.ParamFieldsEnabled);
  EXPECT_EQ(m.Channel, nullptr);
}

TEST(SingleChannelDialog, CouplingRunsForTypedChangesOnly) {
  Logger lg;
  TSingleChannelModel m(&lg.channels, lg.names, 1);
  m.ChannelChosen(0);
  // Typed digits go through the calibration and typed values go back through it: 1000 · 0.1 = 100,
  // 250 / 0.1 = 2500, 2000 · 0.1 = 200. Each end of the range couples on its own.
  m.DigitsFromTyped(1000);
  EXPECT_NEAR(m.F.ValueFrom, 100, 1e-3);
  m.ValueToTyped(250);
  EXPECT_EQ(m.F.DigitsTo, 2500);
  m.DigitsToTyped(2000);
  EXPECT_NEAR(m.F.ValueTo, 200, 1e-3);
  // Filling from a record runs no coupling: the stored pairs stay as they are.
  TInstrumentenParameter p;
  p.ParamArray.resize(1);
  p.ParamArray[0].Channel = lg[0];
  // A pair that does not match on purpose: 7 digits are 0.7 on this channel, not 123. A coupling
  // run while filling would change one of the two and show up below.
  p.ParamArray[0].DigitsFrom = 7;
  p.ParamArray[0].ValueFrom = 123;
  m.SetFieldsFromParams(p);
  EXPECT_EQ(m.F.DigitsFrom, 7);
  EXPECT_EQ(m.F.ValueFrom, 123);
  // The item is found from the channel pointer in the record, since the record's name was left
  // empty.
  EXPECT_EQ(m.F.ChannelItem, 0);
  // Without a channel the coupled field becomes 0.
  m.ChannelChosen(-1);
  m.ValueFromTyped(50);
  EXPECT_EQ(m.F.DigitsFrom, 0);
  // A formula couples nothing.
  m.ChannelChosen(m.CalcLineItem());
  m.DigitsFromTyped(99);
  // 0 is the value a formula starts with, so it shows that the 99 digits typed had no effect on
  // it.
  EXPECT_EQ(m.F.ValueFrom, 0);
}

TEST(SingleChannelDialog, CalculationLineLayoutAndCheck) {
  Logger lg;
  TSingleChannelModel m(&lg.channels, lg.names, 3);
  m.ChannelChosen(m.CalcLineItem());
  EXPECT_TRUE(m.IsCalculationLine);
  EXPECT_TRUE(m.FormulaShown);
  // A formula has no channel to take defaults from, so it gets the fixed range 0 to 100 and a
  // fixed format.
  EXPECT_EQ(m.F.ValueFrom, 0);
  EXPECT_EQ(m.F.ValueTo, 100);
  EXPECT_EQ(m.F.Format, "####0.00");
  EXPECT_EQ(m.F.Name2, "<Calculation Line>");
  // A null message means that some text must come back without fixing its wording, and pos -1
  // leaves the position unchecked. Positions count from 1 and point at the "#": in "1+#Sped*2"
  // that is the third character. Names match without regard to case.
  struct Row {
    const char* line;
    bool ok;
    const char* message;
    int pos;
  } rows[] = {
      {"#Speed*2", true, "", 0},
      {"#SPEED*2+#speed", true, "", 0},             // one constant for both spellings
      {"#Sped*2", false, "Channel Sped not found!", 1},
      {"1+#Sped*2", false, "Channel Sped not found!", 3},
      {"#\"Oil temp\"+1", true, "", 0},             // a quoted name with a blank
      {"#Oil temp+1", true, "", 0},
      {"#Speed*(2", false, nullptr, -1},            // the evaluator's own message
  };
  for (const Row& r : rows) {
    m.F.CalcLine = r.line;
    // OkPressed judges the text that is in the field at that moment, so one model can serve all
    // rows.
    const TCalcLineCheck c = m.OkPressed();
    EXPECT_EQ(c.Ok, r.ok) << r.line;
    if (r.message) {
      EXPECT_EQ(c.Message, r.message) << r.line;
    } else {
      EXPECT_FALSE(c.Message.empty()) << r.line;
    }
    if (r.pos >= 0) {
      EXPECT_EQ(c.ErrorPos, r.pos) << r.line;
    }
  }
  // A channel entry closes at once.
  m.ChannelChosen(0);
  // This text would fail as a formula. It passes because the check applies to the formula item
  // alone.
  m.F.CalcLine = "#nothing";
  EXPECT_TRUE(m.OkPressed().Ok);
}

TEST(SingleChannelDialog, CloseWritesEntryZero) {
  Logger lg;
  TSingleChannelModel m(&lg.channels, lg.names, 1);
  m.ChannelChosen(0);
  // This switch decides which border pair Close copies into the limits: the alarm pair when off,
  // the warning pair when on.
  m.F.UseWarnForLimits = false;
  // Longer than the record can hold: Close cuts the name from 40 to 32 characters and the format
  // from 30 to 20.
  m.F.Name1 = std::string(40, 'n');
  m.F.Format = std::string(30, '#');
  m.F.DrawNames = false;
  m.Close();
  // The reference is read again after later Close calls, so it relies on Close rewriting entry 0
  // in place and not rebuilding the array.
  const TInstrumentenParameterOneChannel& e = m.Parameter.ParamArray[0];
  EXPECT_EQ(e.Channel, lg[0]);
  EXPECT_EQ(e.NameOfChannel, "Speed");
  EXPECT_FALSE(e.UseWarnForLimits);
  EXPECT_NEAR(e.LimitFrom, 5, 1e-4);  // the alarm pair
  EXPECT_NEAR(e.LimitTo, 400, 1e-3);
  EXPECT_EQ(e.Name1.size(), 32u);
  EXPECT_EQ(e.FormatStr.size(), 20u);
  EXPECT_FALSE(m.Parameter.DrawNames);
  EXPECT_FALSE(e.IsCalcChannel);
  m.F.UseWarnForLimits = true;
  m.Close();
  EXPECT_NEAR(e.LimitFrom, 10, 1e-4);  // the warning pair
  // Closing without a channel writes "-" over the "Speed" of the earlier Close, so no stale name
  // stays in the record.
  m.ChannelChosen(-1);
  m.Close();
  EXPECT_EQ(e.NameOfChannel, "-");
  // With the formula item the entry carries the item's caption as its channel name. IsCalcChannel
  // is what marks it as a formula.
  m.ChannelChosen(m.CalcLineItem());
  m.F.CalcLine = "#Speed*2";
  m.Close();
  EXPECT_EQ(e.NameOfChannel, "<Calculation Line>");
  EXPECT_TRUE(e.IsCalcChannel);
  EXPECT_EQ(e.CalcLine, "#Speed*2");
  // An empty record gets one entry with names drawn.
  TSingleChannelModel fresh(&lg.channels, lg.names, 1);
  fresh.SetFieldsFromParams(TInstrumentenParameter{});
  EXPECT_TRUE(fresh.F.DrawNames);
  // Entry 0 has to exist after filling, because Close writes into it.
  EXPECT_EQ(fresh.Parameter.ParamArray.size(), 1u);
}

TEST(SingleChannelDialog, NoCalculationLineForTheOtherTypes) {
  Logger lg;
  // For these types the list ends with the last channel name. The types in the second loop have
  // one item more, the formula.
  for (int type : {11, 12, 14, 15, 18}) {
    TSingleChannelModel m(&lg.channels, lg.names, type);
    EXPECT_EQ(m.ChannelItems().size(), lg.names.size()) << type;
  }
  for (int type : {1, 9, 10, 17, 19}) {
    TSingleChannelModel m(&lg.channels, lg.names, type);
    EXPECT_EQ(m.ChannelItems().size(), lg.names.size() + 1) << type;
  }
}

TEST(SingleChannelDialog, LayoutByType) {
  using P = TMeterPanel;
  // The window ends this much below its lowest visible panel, so the expected heights are that
  // panel's bottom plus this amount.
  const int buttons = kMeterButtonPanelHeight + 5;
  // The heights add up from the panels left visible. Type 15 closes the gap from 80 on with unit,
  // format and value range, 32 + 32 + 56, so its panels end at 200. Type 18 has the names, 72
  // high, and then the unit, 32 high, and ends at 184.
  struct Row {
    int type;
    std::vector<P> hidden;
    bool digits, limitVisible, limitEnabled, alarm, namesEnabled;
    int clientHeight;
  } rows[] = {
      // as designed: the value range panel ends at 408 + 56
      {1, {}, true, true, true, false, true, 464 + buttons},
      {9, {P::ValueRange}, false, true, true, false, true, 376 + 32 + buttons},
      {15, {P::Border, P::Sound, P::Name}, true, false, true, false, true, 80 + 32 + 32 + 56 + buttons},
      {17, {}, true, true, false, true, false, 464 + buttons},
      {19, {}, true, true, false, true, false, 464 + buttons},
      {18, {P::Border, P::Sound, P::ValueRange, P::Format}, true, false, true, false, true, 80 + 72 + 32 + buttons},
  };
  for (const Row& r : rows) {
    const TSingleChannelLayout l = SingleChannelLayout(r.type);
    for (const auto& [panel, place] : l.Panels) {
      const bool hidden = std::find(r.hidden.begin(), r.hidden.end(), panel) != r.hidden.end();
      EXPECT_EQ(place.Visible, !hidden) << r.type << " panel " << static_cast<int>(panel);
    }
    EXPECT_EQ(l.DigitsVisible, r.digits) << r.type;
    EXPECT_EQ(l.LimitChoiceVisible, r.limitVisible) << r.type;
    EXPECT_EQ(l.LimitChoiceEnabled, r.limitEnabled) << r.type;
    // Types 17 and 19 still show the warning or alarm choice, but it is disabled and set to alarm.
    EXPECT_EQ(l.ForceAlarmBorder, r.alarm) << r.type;
    EXPECT_EQ(l.NamesBoxEnabled, r.namesEnabled) << r.type;
    // A disabled names box must also be checked, otherwise the user would be stuck with names he
    // could not switch on.
    EXPECT_EQ(l.ForceNamesChecked, !r.namesEnabled) << r.type;
    EXPECT_EQ(l.ClientHeight, r.clientHeight) << r.type;
  }
  // Moved panels: the multi-bar's unit, format and value range where the
  // border panel was; the lap-time clock's names there and the unit below.
  const TSingleChannelLayout bar = SingleChannelLayout(15);
  EXPECT_EQ(bar.Panels.at(P::Unit).Top, 80);
  EXPECT_EQ(bar.Panels.at(P::Format).Top, 112);
  EXPECT_EQ(bar.Panels.at(P::ValueRange).Top, 144);
  const TSingleChannelLayout lap = SingleChannelLayout(18);
  EXPECT_EQ(lap.Panels.at(P::Name).Top, 80);
  EXPECT_EQ(lap.Panels.at(P::Unit).Top, 152);
}

TEST(InstrumentDialogPlacement, HeldOnTheDesktopOrTheWorkArea) {
  // The work area is 40 shorter than the monitor at the bottom, which is what the third row runs
  // into.
  const TDialogRect monitor{0, 0, 1920, 1080}, work{0, 0, 1920, 1040};
  const TDialogRect desktop{0, 0, 3840, 1080};
  // The wanted corner is the board's corner plus the offset, and the size 400 × 500 is kept. In
  // row two 1700 + 400 passes 1920, so left becomes 1520. In row four 3600 + 400 passes the
  // desktop's 3840 and 900 + 500 its 1080, which gives 3440 and 580.
  struct Row {
    int boardLeft, boardTop, ox, oy;
    TDialogRect placed;
  } rows[] = {
      {100, 100, 16, 32, {116, 132, 400, 500}},     // fits
      {1700, 100, 0, 0, {1520, 100, 400, 500}},     // right edge beyond the work area
      {100, 700, 0, 0, {100, 540, 400, 500}},       // bottom beyond the work area (1040)
      {3000, 0, 600, 900, {3440, 580, 400, 500}},   // beyond the first monitor: the desktop
      {2000, 100, 0, 0, {2000, 100, 400, 500}},     // second monitor, fits the desktop
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PlaceInstrumentDialog(r.boardLeft, r.boardTop, r.ox, r.oy, 400, 500, monitor, work, desktop), r.placed)
        << r.boardLeft << "," << r.boardTop;
  }
}

TEST(ChannelListEditor, Operations) {
  FixedTexts texts;
  // Installed before the model is built, because the lines of missing channels take their text
  // from these services. Declared after texts, it is also destroyed before them.
  stateguard::ScopedServices scopedTexts(texts);
  Logger lg;
  TInstrumentenParameter p;
  for (int i : {0, 1, 2}) {
    TInstrumentenParameterOneChannel e;
    e.Channel = lg[i];
    p.ParamArray.push_back(e);
  }
  TInstrumentenParameterOneChannel calc;
  // Neither entry has a channel. The formula flag makes the first one show its own name, "Sum",
  // while the second counts as missing and shows "Missing channel Gone!".
  calc.IsCalcChannel = true;
  calc.Name2 = "Sum";
  TInstrumentenParameterOneChannel gone;
  gone.Name1 = "Gone";
  // A new entry the single-channel dialog hands back, and a refusal.
  int runs = 0;
  std::string lastTitle;
  bool lastHave = true;
  auto accept = [&](const TInstrumentenParameterOneChannel& e) {
    return [&, e](const std::string& title, bool have, TInstrumentenParameter& rec) {
      ++runs;
      lastTitle = title;
      lastHave = have;
      rec.ParamArray = {e};
      return true;
    };
  };
  auto cancel = [&](const std::string&, bool, TInstrumentenParameter& rec) {
    ++runs;
    // Empties the record before refusing, so an Insert that used the record in spite of the
    // refusal would show up as a changed list.
    rec.ParamArray.clear();
    return false;
  };

  // The steps run on one model and build on each other: the lines expected by one row are the
  // starting point of the next, so a row cannot be moved or removed alone.
  struct Step {
    const char* op;
    int selectBefore;
    std::vector<std::string> lines;
    int selectedAfter;
  };
  TChannelListModel m(p, &lg.channels);
  EXPECT_EQ(m.Lines, (std::vector<std::string>{"Speed", "Oil temp", "Raw"}));
  const Step steps[] = {
      {"edit", -1, {"Speed", "Oil temp", "Raw"}, -1},            // no selection: nothing
      {"delete", -1, {"Speed", "Oil temp", "Raw"}, -1},
      {"up", -1, {"Speed", "Oil temp", "Raw"}, -1},
      {"up", 0, {"Speed", "Oil temp", "Raw"}, 0},                // first line: nothing
      {"down", 2, {"Speed", "Oil temp", "Raw"}, 2},              // last line: nothing
      {"down", 0, {"Oil temp", "Speed", "Raw"}, 1},
      {"up", 2, {"Oil temp", "Raw", "Speed"}, 1},
      {"insert", -1, {"Oil temp", "Raw", "Speed", "Sum"}, 3},    // no selection: appended
      {"insert", 1, {"Oil temp", "Missing channel Gone!", "Raw", "Speed", "Sum"}, 1},
      {"add", 0, {"Oil temp", "Missing channel Gone!", "Raw", "Speed", "Sum", "Wide"}, 5},
      {"edit", 0, {"Sum", "Missing channel Gone!", "Raw", "Speed", "Sum", "Wide"}, 0},
      {"cancelinsert", 0, {"Sum", "Missing channel Gone!", "Raw", "Speed", "Sum", "Wide"}, 0},
      {"delete", 5, {"Sum", "Missing channel Gone!", "Raw", "Speed", "Sum"}, -1},  // last line
      {"delete", 1, {"Sum", "Raw", "Speed", "Sum"}, 1},
  };
  TInstrumentenParameterOneChannel wide;
  wide.Channel = lg[3];
  for (const Step& s : steps) {
    // Set by hand before each step, so a row does not depend on the selection the previous one
    // left.
    m.Selected = s.selectBefore;
    const std::string op = s.op;
    // Insert takes the formula while the list still has its three entries and the missing channel
    // from then on, which is how one operation name serves both rows. Insert puts the entry before
    // the selected line; Add appends it whatever is selected.
    if (op == "edit") m.Edit(accept(calc));
    else if (op == "delete") m.Delete();
    else if (op == "up") m.Up();
    else if (op == "down") m.Down();
    else if (op == "insert") m.Insert(accept(m.Count() == 3 ? calc : gone));
    else if (op == "add") m.Add(accept(wide));
    else if (op == "cancelinsert") m.Insert(cancel);
    EXPECT_EQ(m.Lines, s.lines) << op << " at " << s.selectBefore;
    EXPECT_EQ(m.Selected, s.selectedAfter) << op << " at " << s.selectBefore;
    // Lines and entries are parallel arrays with one index. The test stops here if they drift
    // apart, since later steps would then work on the wrong entry.
    ASSERT_EQ(m.Count(), static_cast<int>(m.Lines.size())) << op;
  }
  // Entries follow their lines.
  EXPECT_EQ(m.Parameter.ParamArray[2].Channel, lg[0]);
  // Edit titles the dialog with the line and hands the entry over; Insert
  // says "ValueGrid" with no record.
  m.Selected = 2;
  m.Edit(accept(wide));
  EXPECT_EQ(lastTitle, "Speed");
  EXPECT_TRUE(lastHave);
  m.Insert(accept(wide));
  EXPECT_EQ(lastTitle, "ValueGrid");
  EXPECT_FALSE(lastHave);
  // The caller's record is untouched.
  EXPECT_EQ(p.ParamArray.size(), 3u);
  EXPECT_EQ(p.ParamArray[0].Channel, lg[0]);
}

TEST(ChannelListEditor, AddGroup) {
  Logger lg;
  struct Row {
    int group;
    bool ok;
    std::vector<std::string> added;
  } rows[] = {
      {3, true, {"Speed", "Wide"}},  // "-" skipped
      {1, true, {"Wide"}},
      {2, true, {}},
      {0, true, {}},     // "<None>"
      {3, false, {}},    // Cancel
  };
  for (const Row& r : rows) {
    // A new empty model for each row, so the lines afterwards are just what this group added, in
    // channel order.
    TChannelListModel m(TInstrumentenParameter{}, &lg.channels);
    m.AddGroup([&](int& g) {
      // The group is written even in the row that refuses, so that row shows that the return value
      // decides and not the number.
      g = r.group;
      return r.ok;
    });
    EXPECT_EQ(m.Lines, r.added) << r.group << " " << r.ok;
  }
  TChannelListModel m(TInstrumentenParameter{}, &lg.channels);
  m.AddGroup([](int& g) {
    g = 1;
    return true;
  });
  ASSERT_EQ(m.Count(), 1);
  const TInstrumentenParameterOneChannel& e = m.Parameter.ParamArray[0];
  EXPECT_EQ(e.Channel, lg[3]);
  EXPECT_EQ(e.DigitsFrom, 0);
  EXPECT_EQ(e.DigitsTo, 65535);  // 16 bits, no display limits
  EXPECT_EQ(e.ValueTo, 65535);
  EXPECT_EQ(e.Name1, "");
  EXPECT_EQ(e.Name2, "Wide");
  EXPECT_FALSE(e.UseWarnForLimits);
  // Entries added by group start with alarm duration 0, unlike the 100 that choosing the same kind
  // of channel in the single-channel dialog gives.
  EXPECT_EQ(e.MinAlarmTime, 0);
  EXPECT_FALSE(e.IsCalcChannel);
  const std::vector<std::string> items = ChannelGroupItems([](int g) { return "G" + std::to_string(g); });
  // "<None>" and 32 groups. With "<None>" at 0, the item index is the group number itself.
  ASSERT_EQ(items.size(), 33u);
  EXPECT_EQ(items[0], "<None>");
  EXPECT_EQ(items[32], "G32");
}

TEST(TwoChannelDialog, StoredRecordDefaultsAndClose) {
  Logger lg;
  TInstrumentenParameter p;
  p.ParamArray.resize(2);
  p.ParamArray[0].Channel = lg[0];
  // Values that do not fit the channel: 100 and 200 digits would be 10 and 20 at 0.1 a digit, not
  // 1 and 2. A coupling during filling would therefore be seen.
  p.ParamArray[0].DigitsFrom = 100;
  p.ParamArray[0].DigitsTo = 200;
  p.ParamArray[0].ValueFrom = 1;
  p.ParamArray[0].ValueTo = 2;
  // This dialog's fields do not cover the border, the sound and the formula, so Close has to leave
  // them as they are in the record.
  p.ParamArray[0].WarnFrom = 7;
  p.ParamArray[0].LowAlarmSoundFileName = "/a.wav";
  p.ParamArray[0].CalcLine = "#x";
  p.ParamArray[1].Name2 = "none";
  TTwoChannelModel m(&lg.channels);
  m.SetFieldsFromParams(p);
  EXPECT_FALSE(m.CodedChange);
  // Shown unchanged: no coupling ran while filling.
  EXPECT_EQ(m.Sets[0].ChannelItem, 0);
  EXPECT_EQ(m.Sets[0].DigitsFrom, 100);
  EXPECT_EQ(m.Sets[0].ValueFrom, 1);
  EXPECT_EQ(m.Sets[1].ChannelItem, -1);
  // A new channel 1 resets the digits.
  m.ChannelChosen(0, 3);
  EXPECT_EQ(m.Sets[0].DigitsFrom, 0);
  EXPECT_EQ(m.Sets[0].DigitsTo, 65535);
  EXPECT_EQ(m.Sets[0].Name2, "Wide");
  // Wide is on the identity calibration, so the value 1000 is also 1000 digits.
  m.ValueToTyped(0, 1000);
  EXPECT_EQ(m.Sets[0].DigitsTo, 1000);
  m.Close();
  EXPECT_EQ(m.Parameter.ParamArray[0].Channel, lg[3]);
  EXPECT_EQ(m.Parameter.ParamArray[0].NameOfChannel, "Wide");
  // The second entry held no channel name of its own, so there is nothing to keep and it becomes
  // "-".
  EXPECT_EQ(m.Parameter.ParamArray[1].NameOfChannel, "-");
  // Borders, sounds and formulas untouched.
  EXPECT_EQ(m.Parameter.ParamArray[0].WarnFrom, 7);
  EXPECT_EQ(m.Parameter.ParamArray[0].LowAlarmSoundFileName, "/a.wav");
  EXPECT_EQ(m.Parameter.ParamArray[0].CalcLine, "#x");
  // A short record grows to two entries.
  TTwoChannelModel shortOne(&lg.channels);
  shortOne.SetFieldsFromParams(TInstrumentenParameter{});
  EXPECT_EQ(shortOne.Parameter.ParamArray.size(), 2u);
}

// An entry whose channel the logger lacks (a board made for another
// logger) keeps the channel name it holds through a dialog closed without
// a choice; a choice of the user, even of none, writes what was chosen; a
// new entry without a channel is "-".
TEST(MissingChannelName, KeptUntilTheUserChoosesAnother) {
  Logger lg;
  // Entries with a name but no channel pointer. Neither name is in this logger's list: "Oil" is
  // not "Oil temp".
  TInstrumentenParameter held;
  held.ParamArray.resize(2);
  held.ParamArray[0].NameOfChannel = "Oil";
  held.ParamArray[1].NameOfChannel = "Boost";
  const struct {
    const char* road;
    // -1 is a real choice, that of no channel, so leaving the box alone needs a value of its own.
    int choice;  // item chosen by the user; -2: none chosen
    const char* single;
    const char* second;  // the two-channel dialog's second set
  } rows[] = {
      {"closed untouched", -2, "Oil", "Boost"},
      {"Speed chosen", 0, "Speed", "Speed"},
      {"nothing chosen by the user", -1, "-", "-"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.road);
    TSingleChannelModel single(&lg.channels, lg.names, 1);
    single.SetFieldsFromParams(held);
    EXPECT_EQ(single.F.ChannelItem, -1);
    if (r.choice != -2) single.ChannelChosen(r.choice);
    single.Close();
    EXPECT_EQ(single.Parameter.ParamArray[0].NameOfChannel.str(), r.single);
    TTwoChannelModel two(&lg.channels);
    two.SetFieldsFromParams(held);
    // The choice is made in the second set alone, so the first entry keeps "Oil" in each row: a
    // choice in one set must not touch the name in the other.
    if (r.choice != -2) two.ChannelChosen(1, r.choice);
    two.Close();
    EXPECT_EQ(two.Parameter.ParamArray[0].NameOfChannel.str(), "Oil");
    EXPECT_EQ(two.Parameter.ParamArray[1].NameOfChannel.str(), r.second);
  }
  // Never filled from a record, so there is no held name and Close writes "-".
  TSingleChannelModel fresh(&lg.channels, lg.names, 1);
  fresh.Close();
  EXPECT_EQ(fresh.Parameter.ParamArray[0].NameOfChannel.str(), "-");
}

}  // namespace InstrumentDialogLogicTestFile
