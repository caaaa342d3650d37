// The channel grid's rules without widgets: which channels a loading lists,
// the cell texts, selection by mouse and keys, the switch toggles, sorting,
// the selection query and the clipboard texts.
#include <gtest/gtest.h>

#include <random>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridData.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/settings/LogCapture.h"
#include "tests/editors/KeptValue.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelGridDataTestFile {


// Drives the channel grid's data class directly, with no widget behind it. Make fills the logger's
// channel list from short descriptions, a SetData call lists the matching channels as rows, and
// the tests then send clicks, keys, sorts or live passes and read back the cells, the selection
// and the posted messages. Rows refer to the logger's channels, so selection and switches live in
// the channel data itself. Display switches such as FilterActive are program-wide, which is why
// the fixture saves and restores them.
struct Ch {
  int typ = 2, sub = 0, mode = 0;
  std::string name{};
  bool disabled = false;
  int groups = 0, p3 = 0, resolution = 16, pos = 0;
  float sampling = 100;
};

class GridTest : public ::testing::Test {
 protected:
  // The logger receives the address of the data source, so the source is declared, and thus
  // constructed, before it.
  GridTest() : logger(&ds, 1, false) {}
  // Replaces the whole channel list, so references taken from an earlier list must not be used
  // afterwards. Channel numbers start at 1 and follow the order of the descriptions, which lets
  // tests name the expected rows by number.
  void Make(const std::vector<Ch>& list) {
    T_Channels& c = logger.Setting.ChannelSetting.emplace();
    c.SetLength(static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      TLoggerChannel& d = c[static_cast<int>(i)]->Data;
      d.Status.Typ = list[i].typ;
      d.Status.SubTyp = list[i].sub;
      d.Status.Mode = list[i].mode;
      d.Status.Resolution = list[i].resolution;
      d.Status.Sampling = list[i].sampling;
      d.Params.P3 = list[i].p3;
      d.Diverse.InGruppen = list[i].groups;
      d.User.ChannelNr = static_cast<int>(i) + 1;
      d.User.PosInRARecord = list[i].pos;
      d.Name.Name = list[i].name.empty() ? "C" + std::to_string(i + 1) : list[i].name;
      // A calibration of 1:1 makes the value equal the digits unless a test sets another one.
      d.Calc.Calibration = {1, 0, 0, 1};
      d.Format.Format = {1, 3};
      c[static_cast<int>(i)]->Disabled = list[i].disabled;
    }
  }
  // Counts from 0 in the logger's list, whereas ChannelOfRow counts from 1 in the grid's current
  // order. Both agree, apart from the shift by one, only while nothing is left out or sorted.
  T_Channel& C(int i) { return *(*logger.Setting.ChannelSetting)[i]; }
  // Channel numbers of the rows.
  std::vector<int> Rows() const {
    std::vector<int> v;
    for (const TTableRowData& r : g.Puffer) v.push_back(r.Channel ? r.Channel->Data.User.ChannelNr : 0);
    return v;
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> v;
    // Row 0 holds the titles and has no channel, so the count starts at 1.
    for (int r = 1; r <= g.Count(); ++r)
      if (g.ChannelOfRow(r)->Data.Selected) v.push_back(r);
    return v;
  }
  // Counts the posted messages of number 1046 that carry this code. The count runs over the whole
  // test, so expected values add up from step to step.
  int Posted(int code) const {
    int n = 0;
    for (const auto& [m, w, l] : services.Posted)
      if (m == 1046 && w == code) ++n;
    return n;
  }
  // Looks a cell up by the kind of column, so the tests do not depend on where the column order
  // places it.
  std::string Cell(int row, int kind) const {
    return g.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(g.ColOf(kind))];
  }

  // The grids' program-wide switches: each test starts from the program's
  // defaults and leaves them as it found them.
  editorstest::Kept<bool> hexMode_{HexMode, false}, showAll_{ShowAllValues, false},
      markOrg_{MarkOrgChannels, false};
  editorstest::Kept<std::atomic<bool>> filter_{FilterActive, false};
  editorstest::Kept<int> sortColumn_{LastSortColumn, 0};
  TestSettingsServices services;
  TLoggerDataSource ds;
  TBasicLogger logger;
  TChannelGridData g;
};

void AddCan(TIntArray& ints, const std::string& name, std::vector<std::int32_t> ids) {
  // An interface of kind 1 holds the CAN alternative; for another kind the std::get below would
  // throw.
  TInterface& i = AddInterface(ints, 1);
  i.Name = name;
  std::get<TCanInterface>(i.Additional).SendIds = std::move(ids);
}

TEST_F(GridTest, LoadingsListTheChosenChannels) {
  Make({{.typ = 2},                      // 1 analog
        {.typ = 1, .groups = 2},         // 2 digital, group 2
        {.typ = 4, .p3 = 1},             // 3 CAN in, port 1
        {.typ = 8, .p3 = 0},             // 4 CAN out, port 0
        {.typ = 2, .disabled = true},    // 5 disabled: never listed
        {.typ = 2 | 64},                 // 6 analog with the output bit
        {.typ = 64, .sub = 4}});         // 7 output with a sub-type
  AddCan(logger.Setting.InterfaceSetting, "CAN1", {});
  AddCan(logger.Setting.InterfaceSetting, "CAN2", {});
  // Channel 6 has both the analog and the output bit and appears under mask 64 but not under mask
  // 2: the output bit decides. The second number of a masked loading demands a sub-type bit and
  // the third excludes one, which separates channels 6 and 7.
  struct Row {
    std::function<void()> load;
    std::vector<int> rows;
  } table[] = {
      {[&] { g.SetDataLogger(&logger); }, {1, 2, 3, 4, 6, 7}},
      {[&] { g.SetDataLoggerMasked(&logger, 2, 0, 0); }, {1}},
      {[&] { g.SetDataLoggerMasked(&logger, 64, 0, 0); }, {6, 7}},
      {[&] { g.SetDataLoggerMasked(&logger, 64, 0, 4); }, {6}},
      {[&] { g.SetDataLoggerMasked(&logger, 64, 4, 0); }, {7}},
      {[&] { g.SetDataCanMasked(&logger, 1, false, false); }, {3}},
      {[&] { g.SetDataCanMasked(&logger, 0, false, false); }, {4}},
      {[&] { g.SetDataLoggerByGroup(&logger, 2); }, {2}},
      {[&] { g.SetDataLoggerByGroup(&logger, 0); }, {1, 3, 4, 6, 7}},
  };
  for (std::size_t i = 0; i < std::size(table); ++i) {
    table[i].load();
    EXPECT_EQ(Rows(), table[i].rows) << i;
  }
  // One interface: the CAN channels of every port.
  logger.Setting.InterfaceSetting.pop_back();
  // The same call listed only channel 3 while there were two interfaces; with one left, the port
  // no longer narrows the list.
  g.SetDataCanMasked(&logger, 1, false, false);
  EXPECT_EQ(Rows(), (std::vector<int>{3, 4}));
}

TEST_F(GridTest, DisplayPagesDealOutTheOutputs) {
  Make({{.typ = 64}, {.typ = 2}, {.typ = 64, .disabled = true}, {.typ = 64}, {.typ = 64}, {.typ = 64}});
  // The debug numbers give the rows of each display page, and the outputs 1, 3, 4, 5 and 6 are
  // dealt out in order. With {3, 2}, page 1 takes three and page 2 the remaining two; pages 0 and
  // 3 do not exist and stay empty.
  struct Row {
    std::vector<std::int32_t> debug;
    int page;
    std::vector<int> rows;
  } table[] = {
      {{3, 2}, 1, {1, 3, 4}},  // a disabled output is listed too
      {{3, 2}, 2, {5, 6}},
      {{3, 2}, 3, {}},
      {{3, 2}, 0, {}},
      {{0, 2}, 1, {}},      // a page without rows
      {{0, 2}, 2, {1, 3}},  // the outputs start on the next page with rows
      {{100, 1}, 1, {1, 3, 4, 5, 6}},  // more rows than channels: bounded
  };
  for (const Row& r : table) {
    logger.Setting.LoggerSetting.Debug = r.debug;
    g.SetDataDisplayByPage(&logger, r.page);
    EXPECT_EQ(Rows(), r.rows) << r.debug[0] << "," << r.debug[1] << " page " << r.page;
  }
}

TEST_F(GridTest, CanColumnsAndPort) {
  // The position counts bytes across messages of eight. Position 13 is message 13 / 8 = 1, byte 13
  // % 8 = 5; position 3 is message 0, byte 3.
  Make({{.typ = 4, .p3 = 1, .resolution = 12, .pos = 13}, {.typ = 8, .p3 = 0, .pos = 3}, {.typ = 2, .pos = -8}});
  g.SetDataLogger(&logger);  // no CAN interface
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(Cell(r, CanIDCol), " -");
    EXPECT_EQ(Cell(r, CanFBCol), "-");
    EXPECT_EQ(Cell(r, CanResCol), "-");
  }
  AddCan(logger.Setting.InterfaceSetting, "CAN1", {0x100, 0x101});
  AddInterface(logger.Setting.InterfaceSetting, 2).Name = "Serial";  // adds no list
  AddCan(logger.Setting.InterfaceSetting, "CAN2", {0x200});
  g.SetDataLogger(&logger);
  // The ID cell has one part per CAN interface. Message 1 is 0x101 on the first, while the second
  // has a single message and gives "-".
  EXPECT_EQ(Cell(1, CanIDCol), "101/-");
  EXPECT_EQ(Cell(1, CanFBCol), "5");
  EXPECT_EQ(Cell(1, CanResCol), "12");
  // The ports count through all interfaces, including the serial one that adds no part to the ID
  // cell.
  EXPECT_EQ(Cell(1, CanPortCol), "Serial");  // port 1 is the second interface
  EXPECT_EQ(Cell(2, CanIDCol), "100/200");
  EXPECT_EQ(Cell(2, CanFBCol), "3");
  EXPECT_EQ(Cell(2, CanPortCol), "CAN1");
  EXPECT_EQ(Cell(3, CanIDCol), "-/-");  // a negative position names no message
  EXPECT_EQ(Cell(3, CanPortCol), "-");
}

TEST_F(GridTest, TitlesSwitchesAndTexts) {
  // The bits 128, 64 and 16 stand for recording, on and alarm. The sub-type says which switches a
  // channel has and the mode which of them are set: a cell is -1 without the switch, otherwise 0
  // or 1. The second channel's mode has 64 set, yet On stays -1 because its sub-type lacks the
  // bit.
  Make({{.typ = 2, .sub = 128 | 64, .mode = 128, .name = "Speed", .sampling = 12.5f},
        {.typ = 1, .sub = 16, .mode = 16 | 64}});
  C(0).Data.Name.Dimension = "km/hour";
  C(0).Data.Name.SensorTyp = 42;
  g.SetDataLogger(&logger);
  // The default order: number, recording, on, name, sampling rate,
  // multiplicator, digits, offset, value, dimension, parameters 1 to 3, the
  // three CAN columns, CAN port and voltage.
  const std::vector<std::string> titles{"Nr", "Recording", "On", "Name", "Samplingrate", "Multiplicator",
                                        "Digits", "Offset", "Value", "Dimension", "Amp.", "Offset", "",
                                        "ID-Send", "FB-Send", "Res-Send", "CAN-Port", "Voltage"};
  EXPECT_EQ(g.ColumnCount(), 18);
  // Only the first 18 cells are compared, as many as there are columns in use.
  EXPECT_EQ(std::vector<std::string>(g.Cells[0].begin(), g.Cells[0].begin() + 18), titles);
  const TTableRowData& a = g.Puffer[0];
  EXPECT_EQ(a.Recording, 1);
  EXPECT_EQ(a.An, 0);
  EXPECT_EQ(a.Alarm, -1);
  EXPECT_EQ(a.Nr, " 1");
  // The cell puts one more blank before the number that the row data holds.
  EXPECT_EQ(Cell(1, NrCol), "  1");
  EXPECT_EQ(a.Sampling, "   12,5");  // "#####.###" without its trailing zeros
  // The unit is cut to six characters.
  EXPECT_EQ(a.Dimension, "km/hou");
  EXPECT_EQ(a.SensorTyp, "42");
  const TTableRowData& b = g.Puffer[1];
  EXPECT_EQ(b.Recording, -1);
  EXPECT_EQ(b.Alarm, 1);
  EXPECT_EQ(b.An, -1);
  // Filter on: the value and digits titles say so.
  FilterActive = true;
  // The titles are written when the grid is filled, so a changed filter switch shows only after
  // this call.
  g.FillGrid();
  EXPECT_EQ(Cell(0, DigitsCol), "Digits (Filter)");
  EXPECT_EQ(Cell(0, ValueCol), "Value (Filter)");
  // Hidden parameters show "***".
  C(1).Data.Status.Mode |= 0x4000;
  // The mode bit was set behind the grid's back, so the row data has to be read again.
  g.RefreshData();
  EXPECT_EQ(Cell(2, P1Col), "***");
  EXPECT_EQ(Cell(2, MultiCol), "***");
  EXPECT_NE(Cell(1, P1Col), "***");
}

TEST_F(GridTest, CalibrationTexts) {
  Make({{}, {}});
  C(0).Data.Calc.Calibration = {3, 5, 0, 0};  // D2 = 0: M1 and M2
  C(1).Data.Calc.Calibration = {3, 5, 0, 2};  // D2 = 2: halved
  g.SetDataLogger(&logger);
  // Make sets the format {1, 3}; two more on each side give {3, 5}.
  const std::string mask = FormatToHashMask({3, 5});  // the format's digits + 2
  // Builds the expected text, right-aligned to nine characters. The min keeps the unsigned
  // subtraction from wrapping around if a text is longer than that.
  auto text = [&](double x) {
    std::string t;
    FormatFitPicture(mask, t, x);
    return std::string(9 - std::min<std::size_t>(9, t.size()), ' ') + t;  // MaxLen 7 + 2
  };
  EXPECT_EQ(g.Puffer[0].Multiplikator, text(3));
  EXPECT_EQ(g.Puffer[0].Offset, text(5));
  EXPECT_EQ(g.Puffer[1].Multiplikator, text(1.5));
  EXPECT_EQ(g.Puffer[1].Offset, text(2.5));
}

// The hundredth row needs a third digit, so the sample text that sets the column width grows by
// one character.
TEST_F(GridTest, FirstColumnWidensAtAHundredRows) {
  Make(std::vector<Ch>(99));
  g.SetDataLogger(&logger);
  EXPECT_EQ(g.FirstColumnSizeText(), "XXXXX");
  Make(std::vector<Ch>(100));
  g.SetDataLogger(&logger);
  EXPECT_EQ(g.FirstColumnSizeText(), "XXXXXX");
}

TEST_F(GridTest, DrawingColours) {
  Make({{.pos = 0}, {.pos = 8}, {.name = "X"}});
  C(2).Data.Name.SensorInfo = "OrgLoggerChannel";
  g.SetDataLogger(&logger);
  EXPECT_EQ(g.RowBackground(1), 0xFFFFFF);
  g.fShowCANGroups = true;
  // Position 0 lies in message 0 and is shaded, while position 8 begins message 1 and stays white.
  // The shading thus changes from message to message.
  EXPECT_EQ(g.RowBackground(1), GetBlockBackGroundColor());  // message 0: even
  EXPECT_EQ(g.RowBackground(2), 0xFFFFFF);
  MarkOrgChannels = true;
  // Marking original channels takes precedence over the CAN groups, which are still switched on
  // here.
  EXPECT_EQ(g.RowBackground(1), 0xFFFFFF);
  EXPECT_EQ(g.RowBackground(3), 0xE0E0E0);
  g.fSortierung = 2;
  EXPECT_EQ(g.RowBackground(3), 0xFFFFFF);  // sorted: no shading
  FilterActive = true;
  // The second argument is the colour to use when nothing special applies. The digits column
  // replaces it while the filter is on; the name column passes it through.
  EXPECT_EQ(g.CellTextColour(g.ColOf(DigitsCol), 0x123456), 0x006800);
  EXPECT_EQ(g.CellTextColour(g.ColOf(NameCol), 0x123456), 0x123456);
  // Selected: only with focus, several rows, or the setting window shown.
  EXPECT_TRUE(C(0).Data.Selected);  // the load selects the first row
  EXPECT_FALSE(g.RowDrawnSelected(1, false, false));
  EXPECT_TRUE(g.RowDrawnSelected(1, true, false));
  EXPECT_TRUE(g.RowDrawnSelected(1, false, true));
  C(1).Data.Selected = true;
  // Two selected rows are drawn as selected even without the focus, unlike the single one above.
  EXPECT_TRUE(g.RowDrawnSelected(1, false, false));
}

// ---------------------------------------------------------------- selection

TEST_F(GridTest, MouseSelection) {
  Make(std::vector<Ch>(6));
  struct Row {
    const char* what;
    std::vector<int> before;
    int anchor;
    bool shift, ctrl;
    int row;
    std::vector<int> after;
  } table[] = {
      {"click", {1}, 1, false, false, 3, {3}},
      {"ctrl click adds", {3}, 3, false, true, 5, {3, 5}},
      {"ctrl click removes", {3, 5}, 5, false, true, 3, {5}},
      {"shift click down", {3}, 3, true, false, 5, {3, 4, 5}},
      {"shift click up across the anchor", {3}, 3, true, false, 1, {1, 2, 3}},
      {"shift click in the titles selects nothing more", {3}, 3, true, false, 0, {3}},
  };
  for (const Row& r : table) {
    g.SetDataLogger(&logger);
    // A loading selects the first row by itself, so the selection is cleared before each case sets
    // its own.
    g.DeselectAllChannels();
    for (int s : r.before) g.ChannelOfRow(s)->Data.Selected = true;
    // The row clicked last is the fixed end from which a shift click spans its range.
    g.ClickedRow = r.anchor;
    g.MouseDown(true, r.shift, r.ctrl, r.row, 3);
    EXPECT_EQ(SelectedRows(), r.after) << r.what;
  }
}

// With shift held, the cursor is the moving end of the selected run and the other end stays. Going
// from 4 to 3 in the run 2 to 4 drops row 4, while going from 2 to 1 adds row 1.
TEST_F(GridTest, CursorKeysSelection) {
  Make(std::vector<Ch>(6));
  struct Row {
    const char* what;
    std::vector<int> before;
    int cursor;
    bool shift;
    int to;
    std::vector<int> after;
  } table[] = {
      {"shift+down extends the run", {2, 3, 4}, 4, true, 5, {2, 3, 4, 5}},
      {"shift+up shrinks it", {2, 3, 4}, 4, true, 3, {2, 3}},
      {"shift+up from the run's top extends upward", {2, 3, 4}, 2, true, 1, {1, 2, 3, 4}},
      {"shift+down from the run's top shrinks it", {2, 3, 4}, 2, true, 3, {3, 4}},
      {"down alone moves the selection", {2, 3, 4}, 4, false, 5, {5}},
  };
  for (const Row& r : table) {
    g.SetDataLogger(&logger);
    g.DeselectAllChannels();
    for (int s : r.before) g.ChannelOfRow(s)->Data.Selected = true;
    g.CurRow = r.cursor;
    g.ShiftPressed = r.shift;
    g.MoveCursor(r.to);
    EXPECT_EQ(SelectedRows(), r.after) << r.what;
    EXPECT_EQ(g.CurRow, r.to) << r.what;
  }
  // Control and A select every row, whatever was selected before.
  g.KeyDown(TChannelGridData::keyA, false, true);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GridTest, SpaceTogglesTheClickedSwitch) {
  Make({{.sub = 128 | 64 | 16, .mode = 0}, {.sub = 0}});
  C(0).Data.Params.MaxAlarm = 5;  // a border set: no editor
  // The default order shows no alarm column, so the test gives the grid an order that includes
  // one, and does so before loading.
  g.ColOrder = GridColumnOrder(ParseGridColumns("0,1,3,4,18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,"));
  g.SetDataLogger(&logger);
  // The expected modes and message counts build on the row before: 128, then 128 + 64, then + 16,
  // and the alarm bit off again. The second channel has no switches, so neither its mode nor the
  // count of 4 changes.
  struct Row {
    int row, kind, mode, posts;
  } table[] = {
      {1, RecCol, 128, 1},
      {1, OnCol, 128 | 64, 2},
      {1, AlarmCol, 128 | 64 | 16, 3},
      {1, AlarmCol, 128 | 64, 4},
      {2, RecCol, 0, 4},  // a -1 switch stays
      {2, OnCol, 0, 4},
      {2, AlarmCol, 0, 4},
  };
  for (const Row& r : table) {
    g.CurRow = r.row;
    g.ClickedCol = g.ColOf(r.kind);
    g.KeyDown(TChannelGridData::keySpace, false, false);
    EXPECT_EQ(g.ChannelOfRow(r.row)->Data.Status.Mode, r.mode) << r.kind;
    EXPECT_EQ(Posted(1000), r.posts) << r.kind;
  }
}

// Without alarm borders, switching the alarm on opens the editor at the low alarm. The switch is
// already on during editing and goes off again if the editor is cancelled.
TEST_F(GridTest, AlarmWithoutBordersOpensTheEditor) {
  Make({{.sub = 16}});
  g.SetDataLogger(&logger);
  std::vector<std::pair<int, int>> calls;
  int codes1031 = 0;
  g.PostMainWindowCode = [&](int code) { codes1031 += code == 1031; };
  for (bool answer : {false, true}) {
    g.EditChannel = [&](TBasicLogger* l, T_Channel& c, int type, int field) {
      EXPECT_EQ(l, &logger);
      EXPECT_EQ(&c, &C(0));
      EXPECT_EQ(c.Data.Status.Mode & 16, 16);  // switched on while it is edited
      calls.emplace_back(type, field);
      return answer;
    };
    g.ToggleAlarm(1);
    EXPECT_EQ(g.Puffer[0].Alarm, answer ? 1 : 0);
    EXPECT_EQ(C(0).Data.Status.Mode & 16, answer ? 16 : 0);
    // Switching off needs no editor, so the recorded calls stay at two, one for each answer.
    if (answer) g.ToggleAlarm(1);
  }
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{getLoAlarm, 0}, {getLoAlarm, 0}}));
  EXPECT_EQ(codes1031, 2);
  // Each of the two rounds posts once for switching on and once after the editor, which makes
  // four; the final switching off adds the fifth.
  EXPECT_EQ(Posted(1000), 5);  // on + after the editor, twice; then off
}

TEST_F(GridTest, DoubleClickEditTypes) {
  Make({{}, {}});
  // The order maps each kind of column to its position, and -1 hides it. Numbering the kinds from
  // 0 below makes a clicked column equal the index into both tables.
  g.ColOrder.fill(-1);
  const int kinds[] = {NameCol, SamplingCol, DimCol, MultiCol, OffsetCol, P1Col, P2Col, P3Col,
                       SInfoCol, STypCol, SSNumCol, DigitsCol, NrCol};
  const int types[] = {getName, getSampling, getDimension, getMulti, getOffset, getParams1, getParams2,
                       getParams3, getSInfo, getSType, getSSNum, getNormal, getNormal};
  for (int i = 0; i < 13; ++i) g.ColOrder[static_cast<std::size_t>(kinds[i])] = i;
  g.SetDataLogger(&logger);
  std::vector<int> seen;
  // This editor is installed for all grids and not on this one alone.
  SetGridChannelEditor([&](TBasicLogger*, T_Channel&, int type, int) {  // the installed editor
    seen.push_back(type);
    return false;
  });
  for (int i = 0; i < 13; ++i) {
    g.ClickedRow = 1;
    g.ClickedCol = i;
    g.DblClick();
  }
  EXPECT_EQ(seen, std::vector<int>(std::begin(types), std::end(types)));
  // A field to set asks the normal page; hidden parameters the name.
  seen.clear();
  // Column 0 is the name column, which would ask for the name page. A field waiting in NextField
  // turns that into the normal page, but hidden parameters still win and lead to the name.
  g.ClickedCol = 0;
  g.NextField = 3;
  g.DblClick();
  C(0).Data.Status.Mode |= 0x4000;
  g.NextField = 3;
  g.DblClick();
  EXPECT_EQ(seen, (std::vector<int>{getNormal, getName}));
  // The waiting field is used up by the double click, so it cannot affect the next one.
  EXPECT_EQ(g.NextField, 0);
  // The installed editor refers to a local of this test and must be removed before that goes away.
  SetGridChannelEditor({});
}

TEST_F(GridTest, NextAndPreviousBeepAtTheEnds) {
  Make({{}, {}});
  g.SetDataLogger(&logger);
  int beeps = 0;
  std::vector<std::pair<T_Channel*, int>> edited;
  g.Beep = [&] { ++beeps; };
  g.EditChannel = [&](TBasicLogger*, T_Channel& c, int, int field) {
    edited.emplace_back(&c, field);
    return false;
  };
  // The number is the field handed on to the editor. At the last row the grid beeps and stays, yet
  // opens the editor again for the same channel; PrevChannel does the same at the first row.
  g.NextChannel(7);
  EXPECT_EQ(g.CurRow, 2);
  g.NextChannel(7);
  EXPECT_EQ(beeps, 1);
  g.PrevChannel(0);
  g.PrevChannel(0);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(edited, (std::vector<std::pair<T_Channel*, int>>{{&C(1), 7}, {&C(1), 7}, {&C(0), 0}, {&C(0), 0}}));
}

// ---------------------------------------------------------------- sorting

TEST_F(GridTest, SortingByTitleClicks) {
  Make({{.name = "b", .sampling = 10}, {.name = "A", .sampling = 20}, {.name = "c", .sampling = 10}});
  g.SetDataLogger(&logger);
  const int name = g.ColOf(NameCol), rate = g.ColOf(SamplingCol);
  // A click in row 0 hits the titles and sorts. A second click on the same column reverses the
  // order, which GetSortierung reports as a negative column.
  g.MouseDown(true, false, false, 0, name);
  EXPECT_EQ(Rows(), (std::vector<int>{2, 1, 3}));  // upper-cased
  EXPECT_EQ(g.GetSortierung(), name);
  g.MouseDown(true, false, false, 0, name);
  EXPECT_EQ(Rows(), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(g.GetSortierung(), -name);
  // By rate after name: equal rates by name ascending, also descending.
  g.SortByColumn(name);  // ascending again: now the last sort column
  // The previous sort column breaks ties. Channels 1 and 3 both have rate 10 and come in the order
  // b, c, before channel 2 with rate 20.
  g.SortByColumn(rate);
  EXPECT_EQ(Rows(), (std::vector<int>{1, 3, 2}));
  // Names the tie-breaking column again by hand, as the sort just done was by rate. Descending
  // puts rate 20 first, but b still precedes c.
  LastSortColumn = name;
  g.SortByColumn(rate);
  EXPECT_EQ(Rows(), (std::vector<int>{2, 1, 3}));
  g.SetSortierung(-3);
  EXPECT_EQ(g.GetSortierung(), -3);
  EXPECT_FALSE(g.AufsteigendSortiert);
  // Setting the same order twice keeps it, unlike a title click, which would reverse it.
  g.SetSortierung(-3);
  EXPECT_EQ(g.GetSortierung(), -3);
}

// With a single row there is nothing to order, so the remembered sort column must survive as well.
TEST_F(GridTest, SortingOneRowChangesNothing) {
  Make({{}});
  g.SetDataLogger(&logger);
  LastSortColumn = 5;
  g.SortByColumn(3);
  EXPECT_EQ(LastSortColumn, 5);
}

TEST(GridSort, ComparerEdgeCases) {
  TTableRowData a, b;
  a.Sampling = "10,004";
  b.Sampling = "10,001";
  // The texts have a decimal comma and are compared as numbers: 0.003 apart counts as equal, while
  // 10,004 and 9,99 differ by 0.014 and do not.
  EXPECT_EQ(RowComparer(SamplingCol)(a, b), 0);  // below 0.01 apart
  b.Sampling = "9,99";
  EXPECT_GT(RowComparer(SamplingCol)(a, b), 0);
  // 20-character texts: the scaled difference is clamped, not undefined.
  a.Multiplikator = "99999999999999999999";
  b.Multiplikator = "-9999999999999999999";
  EXPECT_GT(RowComparer(MultiCol)(a, b), 0);
  EXPECT_LT(RowComparer(MultiCol)(b, a), 0);
  a.Physical = "  99999999999999999";
  b.Physical = "-9999999999999999999";
  EXPECT_GT(RowComparer(ValueCol)(a, b), 0);
  // Byte-wise texts: "10" before "9".
  a.SensorTyp = "10";
  b.SensorTyp = "9";
  EXPECT_LT(RowComparer(STypCol)(a, b), 0);
  a.Value = 0xFFFFFFFF;
  b.Value = 1;
  // Digits are compared as unsigned numbers. Read as signed, 0xFFFFFFFF would be -1 and sort below
  // 1.
  EXPECT_GT(RowComparer(DigitsCol)(a, b), 0);
  // An empty comparer means that the grid cannot sort by this column.
  EXPECT_FALSE(RowComparer(CanPortCol));
  EXPECT_FALSE(RowComparer(VoltageCol));
}

TEST(GridSort, ManyEqualKeysSortAndEnd) {
  // The fixed seed gives the same rows on every run.
  std::mt19937 rnd(7);
  std::vector<TTableRowData> rows(2000);
  // Rows with the same whole number differ by at most 0.009, which the comparer treats as equal.
  // The 2000 rows therefore fall into just four groups of equal keys.
  for (TTableRowData& r : rows) r.Sampling = std::to_string(rnd() % 4) + ",00" + std::to_string(rnd() % 10);
  const auto cmp = RowComparer(SamplingCol);
  // The bounds are indexes and both are included, so 1999 is the last row.
  QuickSortRows(rows, 0, 1999, cmp);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(cmp(rows[i - 1], rows[i]), 0) << i;
  // A comparer that answers at random still ends.
  QuickSortRows(rows, 0, 1999, [&](const TTableRowData&, const TTableRowData&) { return int(rnd() % 3) - 1; });
}

// ---------------------------------------------------------------- selection query, clipboard

TEST_F(GridTest, SelectionQueryAndDrops) {
  Make({{.typ = 4, .pos = 6}, {.typ = 4, .pos = 8}, {.typ = 4, .pos = 10}, {.typ = 4, .pos = 12},
        {.typ = 4, .pos = 14}});
  platform::ScriptedUi ui;
  platform::ScopedUi scoped{ui};
  g.SetDataLogger(&logger);
  TChannelArray sel;
  g.DeselectAllChannels();
  g.GetGridSelection(sel, nullptr);
  EXPECT_TRUE(sel.empty());
  TChannelArray none{&C(0)};
  g.GetGridSelection(sel, &none);
  EXPECT_TRUE(sel.empty());  // nothing selected: no destination

  g.ChannelOfRow(2)->Data.Selected = true;
  g.ChannelOfRow(4)->Data.Selected = true;
  // Without sources the query returns exactly the selected channels in row order, gaps included.
  g.GetGridSelection(sel, nullptr);
  EXPECT_EQ(sel, (TChannelArray{&C(1), &C(3)}));

  // Two wide sources onto 16-bit destinations from byte position 6: three
  // rows for the first, two for the second (position 12 mod 8 = 4).
  T_Channel wide1, wide2;
  wide1.Data.Status.Resolution = wide2.Data.Status.Resolution = 32;
  g.DeselectAllChannels();
  g.ChannelOfRow(1)->Data.Selected = true;
  TChannelArray src{&wide1, &wide2};
  g.GetGridSelection(sel, &src);
  EXPECT_EQ(sel, (TChannelArray{&C(0), &C(1), &C(2), &C(3), &C(4)}));
  // The five rows are enough for both sources, so the source list is not shortened.
  EXPECT_EQ(src.size(), 2u);

  // Five narrow sources onto three rows: both cut to three, with the info.
  g.DeselectAllChannels();
  // From row 3 only three rows remain down to the end of the grid, which limits both lists.
  g.ChannelOfRow(3)->Data.Selected = true;
  T_Channel n[5];
  TChannelArray five{&n[0], &n[1], &n[2], &n[3], &n[4]};
  ui.ExpectMessage("T3050008");
  g.GetGridSelection(sel, &five);
  EXPECT_EQ(sel, (TChannelArray{&C(2), &C(3), &C(4)}));
  EXPECT_EQ(five.size(), 3u);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(GridTest, ClipboardTexts) {
  Make({{.sub = 128, .name = "A"}, {.sub = 128, .mode = 128, .name = " B "}, {.name = "C"}});
  // Hides every column and then shows three, so the expected text stays short.
  g.ColOrder.fill(-1);
  g.ColOrder[NrCol] = 0;
  g.ColOrder[RecCol] = 1;
  g.ColOrder[NameCol] = 2;
  g.SetDataLogger(&logger);
  g.DeselectAllChannels();
  C(1).Data.Selected = C(2).Data.Selected = true;
  // A channel line has 22 cells, each ended by a tab, so 19 empty ones follow the three in use.
  // The title line stops after the visible columns.
  const std::string tail(19, '\t');
  EXPECT_EQ(g.GridClipboardText(), "Nr\tRecording\tName\t\r\n"
                                   "2\tX\tB\t" + tail + "\r\n"
                                   "3\t_\tC\t" + tail + "\r\n");
  std::string line2, line3;
  // The expected lines come from the same helper for a single channel, so this checks the titles,
  // the choice of selected rows and how the lines are joined.
  ChannelToTabText(&logger, g.CanIDs, &C(1), line2);
  ChannelToTabText(&logger, g.CanIDs, &C(2), line3);
  EXPECT_EQ(g.AllChannelValuesClipboardText(),
            "Number\tName\tType\tRecording\tOn\tAlarm\tSamplingrate\tMulitiplicator\tOffset\tDimension\tPrefix\t"
            "1.Parameter\t2.Parameter\t3.Parameter\tCAN-Port\tID-Send\tFB-Send\tRes-Send\tLo Alarm\tHi Alarm\t"
            "Lo Warn\tHi Warn\tFilter\tFormat\tLo Disp Range\tHi Disp Range\tSensor Info\tSensor type\t"
            "Sensor serial\tTable\tMember of group\t\r\n" +
                line2 + "\r\n" + line3 + "\r\n");
}

// ---------------------------------------------------------------- live pass

TEST_F(GridTest, LivePassRewritesOnlyChangedRows) {
  Make({{.typ = 2, .sub = 128, .mode = 128, .resolution = 12},   // on: value and voltage
        {.typ = 2, .sub = 128, .mode = 0, .resolution = 12},     // off: digits only
        {.typ = 128, .name = "T", .resolution = 16}});           // time channel
  C(0).Data.Calc.Calibration = {2, 0, 0, 1};
  C(2).Data.Calc.Calibration = {0.5f, 0, 0, 1};  // 0.5 s a digit
  C(2).Data.Format.Format = {0, 3};
  int changes = 0;
  g.CellChanged = [&](int, int) { ++changes; };
  g.SetDataLogger(&logger);
  // Without this permission UpdateGrid leaves all rows alone and returns 0, as the end of the test
  // shows.
  g.ComputeUpdateMessage = true;
  C(0).SetValue(4095);
  C(1).SetValue(100);
  // 120 digits at 0.5 s each are 60 seconds, which the time channel shows as "1:00" with the unit
  // "min".
  C(2).SetValue(120);  // 60 seconds
  EXPECT_EQ(g.UpdateGrid(), 3);
  EXPECT_EQ(Cell(1, DigitsCol), "  4095");
  EXPECT_EQ(Cell(1, VoltageCol), " 5,00");  // full scale of the 5 V range
  // The digits are shown even with recording off; the value cell alone stays empty until
  // ShowAllValues is set.
  EXPECT_EQ(Cell(2, DigitsCol), "   100");
  EXPECT_EQ(Cell(2, ValueCol), "");
  // Its input voltage shows all the same: 100 × 5 V / 4095 = 0,12 V.
  EXPECT_TRUE(Cell(2, VoltageCol).ends_with(",12")) << Cell(2, VoltageCol);
  EXPECT_EQ(g.Puffer[2].Physical, "   1:00");  // 60 s, padded to 7
  EXPECT_EQ(Cell(3, DimCol), "min");
  // Nothing changed: no cell rewritten (the off row stays due for its empty
  // value cell, but writes the same texts).
  changes = 0;
  g.UpdateGrid();
  EXPECT_EQ(changes, 0);
  // All values shown: the switched-off row gets its value.
  ShowAllValues = true;
  // A new reading makes the row due again, so that the pass writes it.
  C(1).SetValue(101);
  g.UpdateGrid();
  EXPECT_FALSE(Cell(2, ValueCol).empty());
  EXPECT_FALSE(Cell(2, VoltageCol).empty());
  // Hexadecimal digits.
  HexMode = true;
  C(1).SetValue(255);
  g.UpdateGrid();
  // Hexadecimal digits are padded to eight characters, decimal ones to six.
  EXPECT_EQ(Cell(2, DigitsCol), "      FF");
  // Not allowed: nothing happens.
  g.ClearComputeUpdateMessage();
  C(1).SetValue(1);
  EXPECT_EQ(g.UpdateGrid(), 0);
}

TEST_F(GridTest, FilterSwitchesDigitsValueAndVoltage) {
  Make({{.typ = 2, .sub = 0, .resolution = 12, .sampling = 100}});
  C(0).Data.Calc.Calibration = {2, 0, 0, 1};
  g.SetDataLogger(&logger);
  g.ComputeUpdateMessage = true;
  // The moving average of 0, 0, 0, 0 and 4000 is not 4000.
  for (std::uint32_t v : {0u, 0u, 0u, 0u, 4000u}) C(0).SetValue(v);
  const std::uint32_t filtered = C(0).FilteredDigits();
  ASSERT_NE(filtered, 4000u);
  // Going from filtered back to raw shows that the row follows the switch both ways and keeps
  // nothing of the filtered reading.
  for (bool on : {true, false}) {
    FilterActive = on;
    g.RefreshData();
    g.UpdateGrid();
    const std::uint32_t d = on ? filtered : 4000u;
    EXPECT_EQ(Cell(1, DigitsCol), TChannelGridData::DigitsText(d)) << on;
    EXPECT_EQ(g.Puffer[0].Value, d) << on;
    EXPECT_EQ(Cell(1, ValueCol), std::string(7 - std::min<std::size_t>(7, GetChannelValueAsString(&C(0)).size()), ' ') +
                                     GetChannelValueAsString(&C(0)))
        << on;
    std::uint32_t current = 0;
    // The helper outside the grid must follow the same filter switch, so both name the same
    // digits.
    ASSERT_TRUE(CurrentChannelDigits(&C(0), current));
    EXPECT_EQ(current, d) << on;
    char volt[16];
    // A 12-bit channel spreads 5 V over 4095 digits, so 4000 gives 4.88. The loop below replaces
    // the point with the comma that the grid shows.
    std::snprintf(volt, sizeof volt, "%5.2f", d * 5.0 / 4095);
    std::string v = volt;
    for (char& c : v)
      if (c == '.') c = ',';
    EXPECT_EQ(Cell(1, VoltageCol), v) << on;
  }
  EXPECT_EQ(C(0).Value(), 4000u);  // the row never writes the channel's value
}

TEST_F(GridTest, ValueColumnAtPositionZeroIsNotUpdated) {
  Make({{.typ = 2}});
  g.ColOrder = GridColumnOrder(ParseGridColumns("1,2,3,4,5,6,0,7,8,9,10,11,12,13,14,15,16,17,18,"));
  // If the value column were elsewhere, the checks below would prove nothing, so the test stops
  // here.
  ASSERT_EQ(g.ColOf(ValueCol), 0);
  g.SetDataLogger(&logger);
  g.ComputeUpdateMessage = true;
  C(0).SetValue(77);
  g.UpdateGrid();
  // The live pass skips a value column in position 0, while the digits of the same row are updated
  // as usual.
  EXPECT_EQ(g.Cells[1][0], "");
  EXPECT_EQ(Cell(1, DigitsCol), "    77");
}

TEST_F(GridTest, AFailingPassEndsWithOneErrorLine) {
  Make({{}, {}, {}});
  g.SetDataLogger(&logger);
  g.ComputeUpdateMessage = true;
  // All three rows get a new value and are due, so a pass that carried on after the error would
  // call back more than once.
  for (int i = 0; i < 3; ++i) C(i).SetValue(5);
  int calls = 0;
  g.CellChanged = [&](int, int) {
    ++calls;
    throw std::runtime_error("cell gone");
  };
  // Must exist before the pass, so that the error line is caught.
  LogCapture log;
  // The exception from the callback does not leave UpdateGrid; it ends the pass and is logged once
  // with its text.
  g.UpdateGrid();
  EXPECT_EQ(calls, 1);
  int lines = 0;
  for (const std::string& l : log.Lines()) lines += l.find("cell gone") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(GridTest, SetLoggerToNilLetsGoOfTheRows) {
  Make({{}, {}});
  g.SetDataLogger(&logger);
  g.SetLoggerToNil();
  EXPECT_EQ(g.LoggerOfGrid, nullptr);
  EXPECT_EQ(g.Count(), 0);
  // The title row remains when the channel rows are gone.
  EXPECT_EQ(g.Cells.size(), 1u);
  EXPECT_EQ(g.ChannelOfRow(1), nullptr);
  // Even with updates allowed, a grid without a logger has no row to visit and must return 0.
  g.ComputeUpdateMessage = true;
  EXPECT_EQ(g.UpdateGrid(), 0);
}


}  // namespace ChannelGridDataTestFile
