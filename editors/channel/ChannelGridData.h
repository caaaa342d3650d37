#pragma once
// What the channel grid holds and decides, without widgets: the row buffer
// of one logger's channels, the cell texts of its up to 22 column kinds, the
// selection (the channels' Data.Selected flags), the switch toggles, the
// cursor and mouse rules, sorting, the selection query, the clipboard texts,
// the live update pass and the transmit-list step. The grid widget binds to
// it and installs the few outside actions (editor, redraw, beep, timer).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editors/interface/ChannelTexts.h"
#include "frame/GridColumns.h"

class TBasicLogger;
class T_Channel;
struct TLoggerChannel;

using TChannelArray = std::vector<T_Channel*>;

// The column kinds, numbered as in the column layout.
enum TGridColumnKind {
  NrCol, RecCol, NameCol, SamplingCol, AlarmCol, DigitsCol, ValueCol, DimCol, P1Col, P2Col, P3Col, CanIDCol,
  CanFBCol, CanResCol, MultiCol, OffsetCol, OnCol, CanPortCol, VoltageCol, SInfoCol, STypCol, SSNumCol
};

// The channel editor's edit types, in the editor's order.
enum TGridEditType {
  getNormal, getName, getSampling, getDimension, getParams1, getParams2, getParams3, getMulti, getOffset,
  getLoAlarm, getHiAlarm, getSInfo, getSType, getSSNum
};

// Grid-wide switches, one for all grids (GUI thread).
extern bool HexMode;            // digits in hexadecimal
extern bool LiveValuesEnabled;  // transmit lists may be sent
extern bool MarkOrgChannels;    // the stream options window shades its original channels
extern bool ShowAllValues;      // values also of switched-off channels
extern int LastSortColumn;
extern bool TieBreakEnabled;

// The channel editor every grid opens (installed with the channel-setting
// window): true when the channel was changed. EditType is a TGridEditType.
using TGridChannelEditor = std::function<bool(TBasicLogger* Logger, T_Channel& Channel, int EditType, int FieldToSet)>;
void SetGridChannelEditor(TGridChannelEditor Editor);

// One row of the grid.
struct TTableRowData {
  int Recording = 0;  // switch picture: 1 on, 0 off, -1 none
  std::string Nr, Name, Sampling;
  std::uint32_t Value = 0;  // digits last written to the digits cell
  std::string Dimension;
  int Alarm = 0;
  std::string Physical, P1Str, P2Str, P3Str, CanID, CanFirstByte, CanResolution, Multiplikator, Offset, CanPort;
  int An = 0;
  std::string Voltage, SensorInfo, SensorTyp, SensorSerNum;
  T_Channel* Channel = nullptr;
};

// The column titles of the kinds.
const std::array<const char*, kGridColumnCount>& ChannelGridTitles();

// Which channels the masked loadings take.
bool ChannelInTypeMask(const T_Channel& Channel, int Mask, int SubType, int ExcludeSubType);
bool ChannelOnCanPort(const TBasicLogger& Logger, const T_Channel& Channel, int CanPort, bool SelectByResolution,
                      bool Select16Bit);

// Orders Rows[L..R] with Compare(entry, pivot) (negative, zero, positive):
// a quicksort that ends for any comparer, also one that is no strict order.
void QuickSortRows(std::vector<TTableRowData>& Rows, int L, int R,
                   const std::function<int(const TTableRowData&, const TTableRowData&)>& Compare);
// The comparer of a column kind (ascending); empty for kinds that do not sort.
std::function<int(const TTableRowData&, const TTableRowData&)> RowComparer(int Kind);

// The rows a source channel takes when it is pasted or dropped onto a grid
// row showing Dest: one; a value wider than 16 bits on a 16-bit channel two,
// or three when Dest ends its 8-byte CAN message (the pair then lies on the
// second and third row).
int GridRowsTaken(const TLoggerChannel& Source, const TLoggerChannel* Dest);

class TChannelGridData {
 public:
  TChannelGridData();
  virtual ~TChannelGridData() = default;

  // For each kind its grid column, -1 when hidden.
  TGridColumns ColOrder{};
  std::vector<TTableRowData> Puffer;  // entry i is grid row i + 1
  TBasicLogger* LoggerOfGrid = nullptr;
  bool DatenVorhanden = false;
  TCanIdArray CanIDs;
  bool UseAlarm = false;
  int MaxLen = 7;
  bool RightAlign = true;
  bool ShiftPressed = false, CtrlPressed = false, TopLeftChanged = false, LeftButtonPressed = false,
       WasDblClicked = false;
  bool fShowCANGroups = false;
  int fSortierung = 0;
  bool ComputeUpdateMessage = false;
  int NextField = 0;
  int SpaltenAnzahl = kGridColumnCount;
  bool AufsteigendSortiert = true;
  int ClickedRow = 0, ClickedCol = 0;
  bool KeyPressed = false;
  // The cursor (grid row, 0 = titles) and the rows on screen.
  int CurRow = 0, CurCol = 0;
  int TopRow = 1, VisibleRowCount = 0;
  // Cells [row][grid column], row 0 the titles.
  std::vector<std::vector<std::string>> Cells;
  // Widths of the grid columns (by kind), pixels.
  TGridColumns ColWidths{};

  // Outside actions; tests install their own.
  // The channel editor (default: the installed one).
  TGridChannelEditor EditChannel;
  std::function<void()> Redraw;
  // The cells were all written anew (FillGrid).
  std::function<void()> Refilled;
  std::function<void(int Row, int Col)> CellChanged;
  std::function<void()> EnableTransmitTimer;
  std::function<void()> Beep;
  // Message to the main window (1031: renew the tree texts).
  std::function<void(int Code)> PostMainWindowCode;

  int Count() const { return static_cast<int>(Puffer.size()); }
  int RowCount() const { return Count() + 1; }
  int ColumnCount() const;
  // The kind shown in a grid column, -1 for none.
  int KindAt(int Col) const;
  // The grid column of a kind, -1 when hidden.
  int ColOf(int Kind) const { return ColOrder[static_cast<std::size_t>(Kind)]; }
  bool HasRow(int Row) const { return Row >= 1 && Row <= Count(); }
  T_Channel* ChannelOfRow(int Row) const;
  // A row of height 0 or less is hidden (none here yet; kept as the rule).
  virtual int RowHeight(int) const { return 20; }

  // Loading; each replaces the whole content.
  void SetDataLogger(TBasicLogger* Logger);
  void SetDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType);
  void SetDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution, bool Select16Bit);
  void SetDataLoggerByGroup(TBasicLogger* Logger, int Gruppe);
  void SetDataDisplayByPage(TBasicLogger* Logger, int Page);
  // Before the logger is freed or reloaded: the grid lets go of it and of
  // its rows.
  void SetLoggerToNil();
  void ClearComputeUpdateMessage() { ComputeUpdateMessage = false; }

  void BuildCanIds();
  void ChangePuffer(int Number);
  void RefreshData();
  void FillGrid();
  // The digits cell text of D.
  static std::string DigitsText(std::uint32_t D);
  // Column 0 is as wide as this text; whether an alarm column is needed.
  std::string FirstColumnSizeText() const { return Count() >= 100 ? "XXXXXX" : "XXXXX"; }
  // Steps of the sizing that decide the alarm and name widths.
  void CalculateColumnWidths();

  // Drawing decisions: colours as 0xBBGGRR, -1 for the highlight.
  bool RowDrawnSelected(int Row, bool GridFocused, bool SettingWindowVisible) const;
  int RowBackground(int Row) const;
  int CellTextColour(int Col, int FontColor) const;

  // Selection and input.
  void DeselectAllChannels();
  void SelectAllRows();
  int SelectedCount() const;
  int LastSelectedBelow(int Row) const;
  int FirstSelectedAbove(int Row) const;
  void ToggleRecording(int Row);
  void ToggleAlarm(int Row);
  void ToggleOn(int Row);
  void MouseDown(bool LeftButton, bool Shift, bool Ctrl, int Row, int Col);
  void MouseUp(bool LeftButton);
  // The grid is about to move the cursor to ARow: false refuses it, and
  // Redirect then names the row to move to instead (-1 none).
  bool SelectCell(int ACol, int ARow, int& Redirect);
  // Sets the cursor, with the cursor rules.
  void MoveCursor(int Row);
  // Keys: Space, A, Shift, Ctrl by these codes.
  enum TGridKey { keySpace, keyA, keyShift, keyCtrl, keyOther };
  void KeyDown(TGridKey Key, bool ShiftHeld, bool CtrlHeld);
  void KeyUp(TGridKey Key);
  void DblClick();
  // The edit type a double click in a grid column asks.
  int EditTypeOfColumn(int Col) const;
  void NextChannel(int FieldToSet);
  void PrevChannel(int FieldToSet);
  // An editor changed Channel: event 1000 names it to the main window.
  void ChangesMade(T_Channel& Channel);
  // The parameter titles by the channel type of a row.
  void SetParameterTitles(int Row);

  // Sorting.
  void SortByColumn(int Column);
  int GetSortierung() const { return AufsteigendSortiert ? fSortierung : -fSortierung; }
  void SetSortierung(int Value);

  // The selection, and the destinations of Source dropped onto this grid.
  void GetGridSelection(TChannelArray& SelectionArray, TChannelArray* SourceArray);
  std::string GridClipboardText() const;
  std::string AllChannelValuesClipboardText() const;

  // One live pass; returns how many rows were rewritten.
  int UpdateGrid();
  // The transmit-list step of the timer.
  void TransmitListTimerTimer();

 protected:
  template <class Take>
  void Load(TBasicLogger* Logger, Take take);
  void ClearRows();
  void ReadAlignment();
  void SetCell(int Row, int Col, const std::string& Text);
  void Changed(T_Channel& Channel) { ChangesMade(Channel); }
  std::uint32_t CurrentDigits(const T_Channel& C) const;
};
