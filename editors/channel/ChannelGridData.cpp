/*
 * Keeps the rows and cell texts of the channel grid apart from any widget. The SetData methods go
 * through Load, which picks channels, fills Puffer through ChangePuffer and writes Cells through
 * FillGrid; edits and sorting come back through RefreshData, while UpdateGrid rewrites only the
 * live cells. Row 0 of Cells is the title line, so grid row r belongs to Puffer[r - 1]. The rows
 * hold plain pointers into the logger's channels, so SetLoggerToNil has to run before those are
 * freed. The selection is kept in the channels (Data.Selected), not in the rows, and so survives
 * sorting.
 */
#include "editors/channel/ChannelGridData.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "comm/BasicLogger.h"
#include "comm/Comm.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

bool HexMode = false;
bool LiveValuesEnabled = true;
bool MarkOrgChannels = false;
bool ShowAllValues = false;
// Shared by all grids, like the switches around it. SortByColumn uses it as the second sort key,
// and Load sets it back to column 0.
int LastSortColumn = 0;
// While this is false, rows that are equal in the sorted column stay equal, and their order is
// whatever the quicksort leaves, since that sort is not stable.
bool TieBreakEnabled = true;

namespace {

std::string GridCut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

std::string PadLeft(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), ' ');
  return s;
}

// A live text right-aligned in its cell. An empty text (no value: a
// channel without digits in its format, a channel of width 0 for the
// voltage) stays empty, as the cell of a row no value has reached yet
// shows it, instead of turning into blanks after the first pass.
std::string AlignedLiveText(const std::string& text, bool rightAlign, std::size_t width) {
  return rightAlign && !text.empty() ? PadLeft(text, width) : text;
}

// Undoes the padding of PadLeft before a text is compared as a number or copied. Only blanks are
// removed, and a text of blanks alone becomes empty.
std::string GridTrim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Builds the digits from the lowest nibble upwards. The loop runs at least once, so 0 gives "0";
// 0x1A with three digits gives "01A", and longer numbers are not cut.
std::string UpperHex(std::uint64_t v, int minDigits) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), d[v & 15]);
    v >>= 4;
  } while (v);
  if (s.size() < static_cast<std::size_t>(minDigits)) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return s;
}

// Folds ASCII letters only; other bytes, such as umlauts, keep their value, so they sort by their
// code.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A scaled difference as the sort uses it: truncated toward zero, clamped to
// the Integer range (only its sign counts).
int TruncDiff(double a, double b, double scale) {
  // Differences smaller than 1 / scale count as a tie: with scale 100, 0.500 and 0.504 give
  // trunc(50 - 50.4) = 0.
  const double d = std::trunc(a * scale - b * scale);
  // NaN fits no integer, so the cast below must not see it; such a pair counts as equal.
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(d);
}

int Sign(int v) { return (v > 0) - (v < 0); }

int TextCompare(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return Sign(c);
}

}  // namespace

// Indexed by column kind, not by screen position: FillGrid takes title k and puts it at ColOf(k).
// The order here therefore has to match the kind constants.
const std::array<const char*, kGridColumnCount>& ChannelGridTitles() {
  static const std::array<const char*, kGridColumnCount> t{
      "Nr", "Recording", "Name", "Samplingrate", "Alarm", "Digits", "Value", "Dimension",
      "Parameter1", "Parameter2", "Parameter3", "ID-Send", "FB-Send", "Res-Send", "Multiplicator", "Offset",
      "On", "CAN-Port", "Voltage", "Sensor info", "S. type", "S. serial"};
  return t;
}

// Typ and SubTyp are tested as bit sets. A channel with type bit 64 passes only if Mask is exactly
// 64 or 0xFFFF: a Mask of 66 takes type 2 but leaves type 64 out. ExcludeSubType counts only while
// SubType is 0, and a SubType of 0xFFFF also takes channels whose SubTyp is 0, which a bit test
// alone would drop.
bool ChannelInTypeMask(const T_Channel& c, int Mask, int SubType, int ExcludeSubType) {
  const int typ = c.Data.Status.Typ;
  const int sub = c.Data.Status.SubTyp;
  if ((typ & Mask) == 0) return false;
  if (!(Mask == 64 || (typ & 64) == 0 || Mask == 0xFFFF)) return false;
  if (SubType == 0) return (sub & ExcludeSubType) == 0;
  return (sub & SubType) != 0 || (SubType == 0xFFFF && sub == 0);
}

bool ChannelOnCanPort(const TBasicLogger& Logger, const T_Channel& c, int CanPort, bool SelectByResolution,
                      bool Select16Bit) {
  if ((c.Data.Status.Typ & (4 | 8)) == 0) return false;
  // The low four bits of P3 name the port. With a single interface the port is not compared, so
  // every channel of type 4 or 8 belongs to it.
  if ((c.Data.Params.P3 & 0x0F) != CanPort && Logger.Setting.InterfaceSetting.size() > 1) return false;
  // The split lies at 16 bits: Select16Bit keeps widths up to 16, its opposite keeps the wider
  // ones.
  if (SelectByResolution && ((c.Data.Status.Resolution <= 16) != Select16Bit)) return false;
  return true;
}

// ---------------------------------------------------------------- sorting

void QuickSortRows(std::vector<TTableRowData>& Rows, int L, int R,
                   const std::function<int(const TTableRowData&, const TTableRowData&)>& Compare) {
  // Hoare's scheme with the pivot at the middle; the pivot's index follows
  // its entry when it is swapped. The indexes stay inside [L, R] whatever the
  // comparer answers, so the sort ends for any comparer.
  while (L < R) {
    // P is an index, not a copy of the pivot row, so it has to move along whenever a swap moves
    // that row; otherwise the scans would compare against a different row halfway through.
    int I = L, J = R, P = (L + R) / 2;
    do {
      while (I < R && Compare(Rows[static_cast<std::size_t>(I)], Rows[static_cast<std::size_t>(P)]) < 0) ++I;
      while (J > L && Compare(Rows[static_cast<std::size_t>(J)], Rows[static_cast<std::size_t>(P)]) > 0) --J;
      if (I <= J) {
        if (I != J) {
          std::swap(Rows[static_cast<std::size_t>(I)], Rows[static_cast<std::size_t>(J)]);
          if (P == I)
            P = J;
          else if (P == J)
            P = I;
        }
        ++I;
        --J;
      }
    } while (I <= J);
    // Recurse into the smaller half, loop over the larger (bounded depth).
    if (J - L < R - I) {
      if (L < J) QuickSortRows(Rows, L, J, Compare);
      L = I;
    } else {
      if (I < R) QuickSortRows(Rows, I, R, Compare);
      R = J;
    }
  }
}

// Returns the comparer for a column kind, or an empty function for kinds that cannot be sorted
// (CanPortCol, VoltageCol and the -1 of KindAt), so callers test the result before calling it. The
// comparers read only what is stored in the rows, which is as fresh as the last ChangePuffer or
// UpdateGrid.
std::function<int(const TTableRowData&, const TTableRowData&)> RowComparer(int Kind) {
  using R = const TTableRowData&;
  switch (Kind) {
    case NrCol:
      // The number was padded with blanks for the display, so it is trimmed before it is read.
      return [](R a, R b) { return Sign(TextToInt(GridTrim(a.Nr)) - TextToInt(GridTrim(b.Nr))); };
    case RecCol: return [](R a, R b) { return a.Recording - b.Recording; };
    case OnCol: return [](R a, R b) { return a.An - b.An; };
    case AlarmCol: return [](R a, R b) { return a.Alarm - b.Alarm; };
    case NameCol: return [](R a, R b) { return TextCompare(Upper(a.Name), Upper(b.Name)); };
    case DimCol: return [](R a, R b) { return TextCompare(Upper(a.Dimension), Upper(b.Dimension)); };
    case SInfoCol: return [](R a, R b) { return TextCompare(Upper(a.SensorInfo), Upper(b.SensorInfo)); };
    case SSNumCol: return [](R a, R b) { return TextCompare(Upper(a.SensorSerNum), Upper(b.SensorSerNum)); };
    case SamplingCol:
      return [](R a, R b) { return TruncDiff(TextToReal(a.Sampling), TextToReal(b.Sampling), 100); };
    // Digits are unsigned 32-bit numbers. A subtraction would wrap around, so the order comes from
    // two comparisons.
    case DigitsCol: return [](R a, R b) { return a.Value < b.Value ? -1 : (a.Value > b.Value ? 1 : 0); };
    case ValueCol:
      // Values closer than 0.001 tie here; the second sort key then decides.
      return [](R a, R b) { return TruncDiff(TextToReal(GridTrim(a.Physical)), TextToReal(GridTrim(b.Physical)), 1000); };
    case MultiCol:
      return [](R a, R b) {
        return TruncDiff(TextToReal(GridTrim(a.Multiplikator)), TextToReal(GridTrim(b.Multiplikator)), 10000);
      };
    case OffsetCol:
      return [](R a, R b) { return TruncDiff(TextToReal(GridTrim(a.Offset)), TextToReal(GridTrim(b.Offset)), 10000); };
    // The parameter columns compare as plain text, so "10" comes before "9".
    case P1Col: return [](R a, R b) { return TextCompare(a.P1Str, b.P1Str); };
    case P2Col: return [](R a, R b) { return TextCompare(a.P2Str, b.P2Str); };
    case P3Col: return [](R a, R b) { return TextCompare(a.P3Str, b.P3Str); };
    case CanIDCol: return [](R a, R b) { return TextCompare(a.CanID, b.CanID); };
    case CanResCol: return [](R a, R b) { return TextCompare(a.CanResolution, b.CanResolution); };
    case STypCol: return [](R a, R b) { return TextCompare(a.SensorTyp, b.SensorTyp); };
    case CanFBCol:
      return [](R a, R b) {
        // The text holds one character at most, so its code is enough: "-" sorts before the
        // digits, and an empty text counts as 0 and comes first.
        const int x = a.CanFirstByte.empty() ? 0 : static_cast<unsigned char>(a.CanFirstByte[0]);
        const int y = b.CanFirstByte.empty() ? 0 : static_cast<unsigned char>(b.CanFirstByte[0]);
        return x - y;
      };
    default: return {};
  }
}

// ---------------------------------------------------------------- the grid

namespace {
TGridChannelEditor& InstalledEditor() {
  // A static inside the function is built at its first use, so an editor can be installed without
  // regard to the order in which globals are set up.
  static TGridChannelEditor e;
  return e;
}
}  // namespace

void SetGridChannelEditor(TGridChannelEditor Editor) { InstalledEditor() = std::move(Editor); }

TChannelGridData::TChannelGridData() {
  ColOrder = GridColumnOrder(ParseGridColumns(kDefaultGridColumns));
  ColWidths.fill(60);
  // The title row exists from the start, so code that reads Cells[0] works before the first Load.
  Cells.assign(1, std::vector<std::string>(kGridColumnCount));
  // The installed editor is looked up when the call happens, not when the grid is built, so one
  // installed later is still used. Without an editor the answer is false, which the callers treat
  // like a cancelled edit.
  EditChannel = [](TBasicLogger* Logger, T_Channel& Channel, int EditType, int FieldToSet) {
    return InstalledEditor() && InstalledEditor()(Logger, Channel, EditType, FieldToSet);
  };
  PostMainWindowCode = [](int Code) { SettingsServices().PostMainWindowMessage(static_cast<std::uint32_t>(Code), 0, 0); };
}

// ColOrder is indexed by kind and holds the screen position; a negative position marks a hidden
// column, which does not count here.
int TChannelGridData::ColumnCount() const {
  int n = 0;
  for (int p : ColOrder)
    if (p >= 0) ++n;
  return n;
}

int TChannelGridData::KindAt(int Col) const {
  // Hidden kinds carry a negative position, so a negative Col would match one of them in the loop.
  // It is refused first.
  if (Col < 0) return -1;
  for (int k = 0; k < kGridColumnCount; ++k)
    if (ColOrder[static_cast<std::size_t>(k)] == Col) return k;
  return -1;
}

T_Channel* TChannelGridData::ChannelOfRow(int Row) const {
  return HasRow(Row) ? Puffer[static_cast<std::size_t>(Row - 1)].Channel : nullptr;
}

std::uint32_t TChannelGridData::CurrentDigits(const T_Channel& C) const {
  std::uint32_t d = 0;
  // A failed read also gives 0, so the result cannot tell a missing value from a real zero.
  // UpdateGrid checks LastValue before it asks.
  if (!CurrentChannelDigits(&C, d)) return 0;
  return d;
}

std::string TChannelGridData::DigitsText(std::uint32_t D) {
  // 255 becomes "      FF" (8 places) or "   255" (6 places). Longer numbers stay whole, since
  // PadLeft never cuts.
  return HexMode ? PadLeft(UpperHex(D, 1), 8) : PadLeft(std::to_string(D), 6);
}

void TChannelGridData::ClearRows() {
  // This also drops the Channel pointers, so Load has to assign them after this call. The number
  // of rows stays as it is.
  for (TTableRowData& r : Puffer) r = TTableRowData{};
  NextField = 0;
  ShiftPressed = CtrlPressed = false;
  ReadAlignment();
}

void TChannelGridData::ReadAlignment() {
  RightAlign = GetRightAlignValues();
  if (!RightAlign) return;
  // The width is at least 7 and grows with the largest Pre among all channels of the logger, not
  // only those shown, so the alignment does not depend on the filter. With RightAlign off MaxLen
  // keeps its old value, which nothing uses then.
  MaxLen = 7;
  if (LoggerOfGrid && LoggerOfGrid->Channels()) {
    const T_Channels& list = *LoggerOfGrid->Channels();
    for (int i = 0; i < list.Count(); ++i)
      if (const T_Channel* c = list.GetObject(i)) MaxLen = std::max<int>(MaxLen, c->Data.Format.Format.Pre);
  }
}

void TChannelGridData::BuildCanIds() {
  CanIDs.clear();
  if (!LoggerOfGrid) return;
  // Each interface of type 1 or 6 adds exactly one list, in the order of the settings. If
  // Additional does not hold the variant that fits the type, the list is empty but keeps its
  // place, and ChangePuffer shows "-" for it.
  for (const TInterfaceComponent& i : LoggerOfGrid->Setting.InterfaceSetting) {
    if (const auto* can = std::get_if<TCanInterface>(&i.Data.Additional); can && i.Data.Typ == 1)
      CanIDs.push_back(can->SendIds);
    else if (const auto* ccp = std::get_if<TCcpVariantInterface>(&i.Data.Additional); ccp && i.Data.Typ == 6)
      CanIDs.push_back(ccp->SendIds);
    else if (i.Data.Typ == 1 || i.Data.Typ == 6)
      CanIDs.emplace_back();
  }
}

// The common path of the SetData methods: take puts the wanted channels into chosen, everything
// else is the same for all of them. It is not called without a logger and its channel list, so the
// callbacks may use the logger without testing it.
template <class Take>
void TChannelGridData::Load(TBasicLogger* Logger, Take take) {
  LoggerOfGrid = Logger;
  LeftButtonPressed = false;
  BuildCanIds();
  SpaltenAnzahl = kGridColumnCount;
  WasDblClicked = false;
  std::vector<T_Channel*> chosen;
  if (Logger && Logger->Channels()) take(*Logger->Channels(), chosen);
  Puffer.assign(chosen.size(), TTableRowData{});
  // Has to stand between the assignment of LoggerOfGrid and the loop: it reads MaxLen from that
  // logger, which ChangePuffer needs for padding, and it would wipe the Channel pointers set in
  // the loop.
  ClearRows();
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    Puffer[k].Channel = chosen[k];
    ChangePuffer(static_cast<int>(k));
  }
  // The rows are in the logger's order again, so the sort state returns to column 0, ascending.
  AufsteigendSortiert = true;
  fSortierung = 0;
  LastSortColumn = 0;
  FillGrid();
  CurRow = 0;
  if (RowCount() > 1 && ColumnCount() > 1) {
    CurCol = 1;
    // Comes after FillGrid, which would overwrite the parameter titles that this move sets. With
    // no key or button held, the move also clears the old selection and selects the first row.
    MoveCursor(1);
  }
}

// With 0xFFFF for both masks and no exclusion, type 64 and channels with SubTyp 0 pass as well;
// what stays out are disabled channels and those whose Typ is 0.
void TChannelGridData::SetDataLogger(TBasicLogger* Logger) { SetDataLoggerMasked(Logger, 0xFFFF, 0xFFFF, 0); }

void TChannelGridData::SetDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType) {
  Load(Logger, [&](const T_Channels& list, std::vector<T_Channel*>& out) {
    for (int i = 0; i < list.Count(); ++i)
      if (T_Channel* c = list.GetObject(i); c && !c->Disabled && ChannelInTypeMask(*c, Mask, SubType, ExcludeSubType))
        out.push_back(c);
  });
  // Data count as present once the memory pointer has left 0 or a bank other than 0 is active.
  DatenVorhanden = Logger && (Logger->Setting.LoggerSetting.Memory.Pointer >= 1 ||
                              Logger->Setting.LoggerSetting.Memory.AktBank >= 1);
}

void TChannelGridData::SetDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution,
                                        bool Select16Bit) {
  Load(Logger, [&](const T_Channels& list, std::vector<T_Channel*>& out) {
    for (int i = 0; i < list.Count(); ++i)
      if (T_Channel* c = list.GetObject(i);
          c && !c->Disabled && ChannelOnCanPort(*Logger, *c, CanPort, SelectByResolution, Select16Bit))
        out.push_back(c);
  });
  DatenVorhanden = Logger && (Logger->Setting.LoggerSetting.Memory.Pointer >= 1 ||
                              Logger->Setting.LoggerSetting.Memory.AktBank >= 1);
}

void TChannelGridData::SetDataLoggerByGroup(TBasicLogger* Logger, int Gruppe) {
  Load(Logger, [&](const T_Channels& list, std::vector<T_Channel*>& out) {
    for (int i = 0; i < list.Count(); ++i)
      if (T_Channel* c = list.GetObject(i); c && !c->Disabled && c->GetIsInGroup(Gruppe)) out.push_back(c);
  });
  DatenVorhanden = Logger && (Logger->Setting.LoggerSetting.Memory.Pointer >= 1 ||
                              Logger->Setting.LoggerSetting.Memory.AktBank >= 1);
}

// Debug holds the number of rows of each display page, and the channels of type 64 are dealt out
// to the pages in list order. With Debug = {2, 0, 3} the first two go to page 1, page 2 gets none
// and the next three go to page 3. Only those that fall on the wanted Page are kept.
void TChannelGridData::SetDataDisplayByPage(TBasicLogger* Logger, int Page) {
  Load(Logger, [&](const T_Channels& list, std::vector<T_Channel*>& out) {
    const std::vector<std::int32_t>& debug = Logger->Setting.LoggerSetting.Debug;
    // A page that Debug does not describe leaves the grid empty.
    if (Page < 1 || Page > static_cast<int>(debug.size())) return;
    // A page has at most as many rows as the logger has channels.
    const int rows = std::clamp<int>(debug[static_cast<std::size_t>(Page - 1)], 0, list.Count());
    std::vector<T_Channel*> entries(static_cast<std::size_t>(rows), nullptr);
    int position = 0, page = 0;
    // The walk always starts at the first channel, because the place of a page follows only from
    // the rows of the pages before it.
    for (int i = 0; i < list.Count(); ++i) {
      T_Channel* c = list.GetObject(i);
      if (!c || c->Data.Status.Typ != 64) continue;
      // A page without rows takes no channel: the next page with rows starts.
      if (position == 0) {
        do ++page;
        while (page <= static_cast<int>(debug.size()) && debug[static_cast<std::size_t>(page - 1)] <= 0);
      }
      if (page > static_cast<int>(debug.size())) break;  // beyond the described pages
      const int pageRows = debug[static_cast<std::size_t>(page - 1)];
      if (page == Page && position < rows) entries[static_cast<std::size_t>(position)] = c;
      if (++position >= pageRows) position = 0;
    }
    // Places without a channel are closed up, so the grid shows no empty rows.
    for (T_Channel* c : entries)
      if (c) out.push_back(c);
  });
  DatenVorhanden = false;
}

void TChannelGridData::SetLoggerToNil() {
  // The rows point into the logger's channels, which go with it: the grid
  // keeps none of them, so no later drawing reads a freed channel.
  LoggerOfGrid = nullptr;
  Puffer.clear();
  CanIDs.clear();
  CurRow = 0;
  FillGrid();
}

// Rebuilds the texts of one row from its channel. Number counts from 0 in Puffer, unlike the grid
// rows. Value and Physical are left alone because they belong to UpdateGrid; Voltage is cleared,
// and the next live pass fills it again.
void TChannelGridData::ChangePuffer(int Number) {
  if (Number < 0 || Number >= Count()) return;
  TTableRowData& r = Puffer[static_cast<std::size_t>(Number)];
  if (!r.Channel) return;
  const T_Channel& C = *r.Channel;
  const TLoggerChannel& d = C.Data;
  r.Recording = C.SwitchedOn() ? 1 : 0;
  // -1 means that the channel has no recording switch; ToggleRecording leaves such a row alone.
  // This overrides the state read in the line before.
  if ((d.Status.SubTyp & 128) == 0) r.Recording = -1;
  r.Nr = PadLeft(std::to_string(d.User.ChannelNr), 2);
  r.Name = std::string(d.Name.Name);
  std::string s;
  FloatToTrimmedText(s, d.Status.Sampling);
  r.Sampling = GridCut(s, 8);
  // The row only reads the digits: it never writes the channel's value.
  r.Dimension = GridCut(std::string(d.Name.Dimension), 6);
  // SubTyp bit 16 tells whether there is an alarm switch at all, Mode bit 16 whether it is on: -1,
  // 0 or 1, as for Recording.
  r.Alarm = (d.Status.SubTyp & 16) ? ((d.Status.Mode & 16) ? 1 : 0) : -1;
  if (CanIDs.empty()) {
    r.CanID = " -";
    r.CanFirstByte = "-";
    r.CanResolution = "-";
  } else {
    // The position counts bytes across messages of 8 bytes: 19 is byte 3 (19 % 8) of message 2 (19
    // / 8), and the message number is the index into each list of ids.
    const int P = d.User.PosInRARecord;
    // One character is kept; for a position of -1 that is just the minus sign.
    r.CanFirstByte = std::to_string(P % 8).substr(0, 1);
    r.CanResolution = GridCut(std::to_string(d.Status.Resolution), 2);
    r.CanID.clear();
    // Each interface adds its id and a slash, or "-/" if the id is 0 or the message lies beyond
    // the list. The ids 0x123 and 0 give "123/-/", and the last slash is removed after the loop.
    for (const auto& L : CanIDs) {
      // A negative position names no message.
      const int index = P / 8;
      const std::int32_t I = P >= 0 && index < static_cast<int>(L.size()) ? L[static_cast<std::size_t>(index)] : 0;
      r.CanID += I != 0 ? UpperHex(static_cast<std::uint32_t>(I), 3) + "/" : "-/";
      r.CanID = GridCut(r.CanID, 17);
    }
    if (!r.CanID.empty()) r.CanID.pop_back();
  }
  std::string p1, p2, p3;
  ChannelParamTexts(LoggerOfGrid, &C, p1, p2, p3);
  r.P1Str = GridCut(p1, 10);
  r.P2Str = GridCut(p2, 10);
  r.P3Str = GridCut(p3, 10);
  // Factor and offset get two more places before and after the point than the channel's own
  // values: Pre 3 and Post 1 become 5 and 3.
  TFrmtRec f = d.Format.Format;
  f.Pre = static_cast<std::uint8_t>(f.Pre + 2);
  f.Post = static_cast<std::uint8_t>(f.Post + 2);
  const std::string mask = FormatToHashMask(f);
  const TCalibration& cal = d.Calc.Calibration;
  double factor = cal.M1, offset = cal.M2;
  // The column shows the quotients, so M1 = 5 with D2 = 2 appears as 2.5. A D2 of practically zero
  // cannot divide, and M1 and M2 are then shown as they are.
  if (std::fabs(cal.D2) > 1e-10) {
    factor = static_cast<double>(cal.M1) / cal.D2;
    offset = static_cast<double>(cal.M2) / cal.D2;
  }
  std::string m, o;
  FormatFitPicture(mask, m, factor);
  FormatFitPicture(mask, o, offset);
  if (RightAlign) {
    // MaxLen + 2 matches the two places that were added to Pre above. The sort trims these blanks
    // again.
    m = PadLeft(m, static_cast<std::size_t>(MaxLen + 2));
    o = PadLeft(o, static_cast<std::size_t>(MaxLen + 2));
  }
  r.Multiplikator = GridCut(m, 20);
  r.Offset = GridCut(o, 20);
  r.CanPort = "-";
  if (LoggerOfGrid && (d.Status.Typ & (4 | 8))) {
    // The same four bits of P3 that ChannelOnCanPort tests, here as an index into the interfaces;
    // a port beyond the list keeps the "-".
    const std::size_t port = static_cast<std::size_t>(d.Params.P3 & 0x0F);
    if (port < LoggerOfGrid->Setting.InterfaceSetting.size())
      r.CanPort = GridCut(std::string(LoggerOfGrid->Setting.InterfaceSetting[port].Data.Name), 10);
  }
  // The same three states as Alarm, from bit 64 of SubTyp and Mode.
  r.An = (d.Status.SubTyp & 64) ? ((d.Status.Mode & 64) ? 1 : 0) : -1;
  r.Voltage.clear();
  r.SensorInfo = std::string(d.Name.SensorInfo);
  r.SensorTyp = GridCut(std::to_string(d.Name.SensorTyp), 10);
  r.SensorSerNum = GridCut(std::string(d.Name.SensorSerNum), 16);
}

// Brings rows and cells up to date after an edit or a sort. The order of the rows and their last
// live values stay.
void TChannelGridData::RefreshData() {
  for (int i = 0; i < Count(); ++i) ChangePuffer(i);
  FillGrid();
}

void TChannelGridData::SetCell(int Row, int Col, const std::string& Text) {
  if (Row < 0 || Row >= static_cast<int>(Cells.size()) || Col < 0 || Col >= kGridColumnCount) return;
  std::string& cell = Cells[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Col)];
  // An unchanged text is not reported, so a live pass causes repainting only where something
  // really differs.
  if (cell == Text) return;
  cell = Text;
  if (CellChanged) CellChanged(Row, Col);
}

void TChannelGridData::FillGrid() {
  // All cells are built anew without a CellChanged for each; Refilled reports the whole change
  // once at the end.
  Cells.assign(static_cast<std::size_t>(RowCount()), std::vector<std::string>(kGridColumnCount));
  for (int k = 0; k < kGridColumnCount; ++k) {
    const int col = ColOf(k);
    if (col < 0 || col >= kGridColumnCount) continue;
    std::string title = ChannelGridTitles()[static_cast<std::size_t>(k)];
    if (FilterActive && (k == ValueCol || k == DigitsCol)) title += " (Filter)";
    Cells[0][static_cast<std::size_t>(col)] = title;
  }
  for (int i = 0; i < Count(); ++i) {
    const TTableRowData& r = Puffer[static_cast<std::size_t>(i)];
    std::vector<std::string>& row = Cells[static_cast<std::size_t>(i + 1)];
    for (int c = 0; c < SpaltenAnzahl; ++c) {
      std::string t;
      switch (KindAt(c)) {
        // Continues the column loop, not just the switch: a position without a kind keeps its
        // empty text.
        case -1: continue;
        case NrCol: t = RowHeight(i + 1) <= 0 ? " " : " " + r.Nr; break;
        // These columns hold switches and carry no text; their state is in the row (Recording,
        // Alarm, An), where GridClipboardText reads it as well.
        case RecCol: case AlarmCol: case OnCol: break;
        case DigitsCol: t = r.Channel ? DigitsText(CurrentDigits(*r.Channel)) : ""; break;
        case NameCol: t = r.Name; break;
        case SamplingCol: t = r.Sampling; break;
        case ValueCol: t = r.Physical; break;
        case DimCol: t = r.Dimension; break;
        // The mask is applied while the cell is written, so a change in what is hidden shows after
        // the next FillGrid.
        case P1Col: t = IsChannelParamHidden(LoggerOfGrid, r.Channel) ? "***" : r.P1Str; break;
        case P2Col: t = IsChannelParamHidden(LoggerOfGrid, r.Channel) ? "***" : r.P2Str; break;
        case P3Col: t = IsChannelParamHidden(LoggerOfGrid, r.Channel) ? "***" : r.P3Str; break;
        case CanIDCol: t = r.CanID; break;
        case CanFBCol: t = r.CanFirstByte; break;
        case CanResCol: t = r.CanResolution; break;
        case MultiCol: t = IsChannelParamHidden(LoggerOfGrid, r.Channel) ? "***" : r.Multiplikator; break;
        case OffsetCol: t = IsChannelParamHidden(LoggerOfGrid, r.Channel) ? "***" : r.Offset; break;
        case CanPortCol: t = r.CanPort; break;
        case VoltageCol: t = r.Voltage; break;
        case SInfoCol: t = r.SensorInfo; break;
        case STypCol: t = r.SensorTyp; break;
        case SSNumCol: t = r.SensorSerNum; break;
      }
      row[static_cast<std::size_t>(c)] = t;
    }
  }
  // The column cursor falls back to 0 at every refill; Load moves it to 1 afterwards.
  CurCol = 0;
  if (Refilled) Refilled();
  if (Redraw) Redraw();
}

// Lets the alarm column appear only if some row has an alarm switch, and trades its width with the
// name column so that the total stays the same: with Nr 30 and Name 200, showing it gives Alarm 30
// and Name 170, hiding it gives the 30 back. Calling it again without a change alters nothing.
void TChannelGridData::CalculateColumnWidths() {
  UseAlarm = false;
  if (ColOf(AlarmCol) >= 0)
    for (const TTableRowData& r : Puffer)
      if (r.Alarm >= 0) UseAlarm = true;
  const int n = ColumnCount();
  auto& alarmW = ColWidths[AlarmCol];
  if (UseAlarm && alarmW == 0) {
    alarmW = ColWidths[NrCol];
    if (ColOf(NameCol) >= 0) ColWidths[NameCol] = std::max(0, ColWidths[NameCol] - alarmW);
  } else if (!UseAlarm && ColOf(AlarmCol) >= 0) {
    if (ColOf(NameCol) >= 0 && ColOf(NameCol) < n && ColOf(AlarmCol) < n) {
      ColWidths[NameCol] += alarmW;
      alarmW = 0;
    }
  }
}

// ---------------------------------------------------------------- drawing

bool TChannelGridData::RowDrawnSelected(int Row, bool GridFocused, bool SettingWindowVisible) const {
  const T_Channel* c = ChannelOfRow(Row);
  if (!c || !c->Data.Selected) return false;
  // A single selected row is marked only while the grid has the focus or the setting window is
  // open; a selection of several rows stays marked in any case.
  return GridFocused || SelectedCount() > 1 || SettingWindowVisible;
}

int TChannelGridData::RowBackground(int Row) const {
  const T_Channel* c = ChannelOfRow(Row);
  // The colours follow the logger's order, so once another column is sorted they would be
  // scattered and all rows turn white.
  if (!c || fSortierung != 0) return 0xFFFFFF;
  if (MarkOrgChannels) return std::string(c->Data.Name.SensorInfo) == "OrgLoggerChannel" ? 0xE0E0E0 : 0xFFFFFF;
  // Blocks of 8 positions alternate, one block per message: positions 0 to 7 get the block colour,
  // 8 to 15 stay white.
  if (fShowCANGroups && (c->Data.User.PosInRARecord / 8) % 2 == 0) return GetBlockBackGroundColor();
  return 0xFFFFFF;
}

int TChannelGridData::CellTextColour(int Col, int FontColor) const {
  const int k = KindAt(Col);
  if (FilterActive && (k == DigitsCol || k == ValueCol)) return 0x006800;
  return FontColor;
}

// ---------------------------------------------------------------- selection

void TChannelGridData::DeselectAllChannels() {
  // Clears all channels of the logger, also those a filter or page keeps out of the grid, because
  // a selection left there could not be seen.
  if (LoggerOfGrid && LoggerOfGrid->Channels()) {
    const T_Channels& list = *LoggerOfGrid->Channels();
    for (int i = 0; i < list.Count(); ++i)
      if (T_Channel* c = list.GetObject(i)) c->Data.Selected = false;
  }
  for (TTableRowData& r : Puffer)
    if (r.Channel) r.Channel->Data.Selected = false;
}

void TChannelGridData::SelectAllRows() {
  for (TTableRowData& r : Puffer)
    if (r.Channel) r.Channel->Data.Selected = true;
  if (Redraw) Redraw();
}

int TChannelGridData::SelectedCount() const {
  int n = 0;
  for (const TTableRowData& r : Puffer)
    if (r.Channel && r.Channel->Data.Selected) ++n;
  return n;
}

int TChannelGridData::LastSelectedBelow(int Row) const {
  // Gives the end of the selected block that starts at Row: with rows 2 to 4 selected, 2 gives 4.
  // If Row itself is not selected, the answer is Row, so callers always get a usable bound.
  // FirstSelectedAbove does the same upwards.
  int last = Row;
  for (int r = Row; r <= Count(); ++r) {
    const T_Channel* c = ChannelOfRow(r);
    if (!c) continue;
    if (!c->Data.Selected) break;
    last = r;
  }
  return last;
}

int TChannelGridData::FirstSelectedAbove(int Row) const {
  int first = Row;
  for (int r = Row; r >= 1; --r) {
    const T_Channel* c = ChannelOfRow(r);
    if (!c) continue;
    if (!c->Data.Selected) break;
    first = r;
  }
  return first;
}

void TChannelGridData::ChangesMade(T_Channel& Channel) {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    // Held only while the id is formed and looked up; it is released at the end of the block,
    // before the message is posted.
    auto lock = systems->Lock();
    id = ChannelObjectId(*systems, Channel);
    // A channel of no logger the program holds (the CAN database picker's,
    // the stream options') is nobody's change: reported, it would mark the
    // selected logger changed and enable Apply.
    if (ResolveChannel(*systems, id) != &Channel) return;
  }
  // The message carries an object id rather than the pointer, so the receiver looks the channel up
  // again instead of relying on it still being there.
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, id.ToMessageArgument());
}

void TChannelGridData::ToggleRecording(int Row) {
  if (!HasRow(Row)) return;
  TTableRowData& r = Puffer[static_cast<std::size_t>(Row - 1)];
  // Rows with -1 have no switch and stay unchanged. Row and channel are changed together, because
  // drawing and sorting read the row while the logger's settings live in the channel.
  if (r.Recording == 0 || r.Recording == 1) {
    r.Recording = 1 - r.Recording;
    if (r.Channel) {
      r.Channel->SetSwitchedOn(r.Recording == 1);
      Changed(*r.Channel);
    }
  }
  if (Redraw) Redraw();
}

void TChannelGridData::ToggleOn(int Row) {
  if (!HasRow(Row)) return;
  TTableRowData& r = Puffer[static_cast<std::size_t>(Row - 1)];
  // The same scheme as ToggleRecording, but the state is bit 64 of Mode; the other bits of Mode
  // must keep their value.
  if ((r.An == 0 || r.An == 1) && r.Channel) {
    r.An = 1 - r.An;
    if (r.An)
      r.Channel->Data.Status.Mode |= 64;
    else
      r.Channel->Data.Status.Mode &= ~64;
    Changed(*r.Channel);
  }
  if (Redraw) Redraw();
}

void TChannelGridData::ToggleAlarm(int Row) {
  if (!HasRow(Row)) return;
  TTableRowData& r = Puffer[static_cast<std::size_t>(Row - 1)];
  if (!r.Channel) return;
  T_Channel& c = *r.Channel;
  if (r.Alarm == 1) {
    r.Alarm = 0;
    c.Data.Status.Mode &= ~16;
    Changed(c);
  } else if (r.Alarm == 0) {
    r.Alarm = 1;
    c.Data.Status.Mode |= 16;
    Changed(c);
    // Both limits at 0 count as not set yet, so switching the alarm on asks for them at once,
    // starting at the lower one. If the editor is cancelled or missing, the alarm is switched off
    // again.
    if (c.Data.Params.MaxAlarm == 0 && c.Data.Params.MinAlarm == 0) {
      const bool ok = EditChannel && EditChannel(LoggerOfGrid, c, getLoAlarm, 0);
      if (!ok) {
        c.Data.Status.Mode &= ~16;
        r.Alarm = 0;
      }
      // Reported a second time in either case: the first report went out with the alarm on, before
      // the editor had been answered.
      Changed(c);
      RefreshData();
      if (PostMainWindowCode) PostMainWindowCode(1031);
    }
  }
  if (Redraw) Redraw();
}

void TChannelGridData::MouseDown(bool LeftButton, bool Shift, bool Ctrl, int Row, int Col) {
  // The row of the previous click has to be saved before it is overwritten; it is the other end of
  // a range chosen with Shift.
  const int anchor = ClickedRow;
  // The press that follows a double click leaves LeftButtonPressed as DblClick cleared it.
  // Otherwise the next cursor move would be taken for dragging and extend the selection.
  if (!WasDblClicked) LeftButtonPressed = LeftButton;
  WasDblClicked = false;
  ClickedCol = Col;
  ClickedRow = Row;
  // Without Ctrl the click selects the row and acts on its column: the title row sorts, the three
  // switch columns toggle. With Ctrl only the selection below changes, so no switch is flipped by
  // accident.
  if (!Ctrl && LeftButton) {
    if (!Shift) DeselectAllChannels();
    if (ClickedRow > 0) {
      if (T_Channel* c = ChannelOfRow(ClickedRow)) c->Data.Selected = true;
      CurRow = ClickedRow;  // without the cursor rules
    }
    const int kind = KindAt(ClickedCol);
    if (ClickedRow < 1)
      SortByColumn(ClickedCol);
    else if (kind == RecCol)
      ToggleRecording(ClickedRow);
    else if (kind == AlarmCol)
      ToggleAlarm(ClickedRow);
    else if (kind == OnCol)
      ToggleOn(ClickedRow);
  }
  if (T_Channel* c = ChannelOfRow(ClickedRow)) {
    if (Ctrl && LeftButton) c->Data.Selected = !c->Data.Selected;
    if (Shift) {
      // The range runs from the lower to the higher row, whichever was clicked first: a click on 5
      // and then with Shift on 2 selects rows 2 to 5.
      const int from = std::min(anchor, ClickedRow), to = std::max(anchor, ClickedRow);
      for (int r = from; r <= to; ++r)
        if (T_Channel* x = ChannelOfRow(r)) x->Data.Selected = true;
    }
  }
  if (Redraw) Redraw();
}

void TChannelGridData::MouseUp(bool LeftButton) {
  if (LeftButton) LeftButtonPressed = false;
}

void TChannelGridData::SetParameterTitles(int Row) {
  const char* t[3] = {"", "", ""};
  if (const T_Channel* c = ChannelOfRow(Row)) {
    // The titles of the three parameter columns depend on the type of the current row. Typ is
    // compared as a whole here, not bit by bit; other types, or a row without a channel, leave the
    // three titles blank.
    switch (c->Data.Status.Typ) {
      case 1: t[0] = "Circ."; t[1] = "Pulse"; break;
      case 2: t[0] = "Amp."; t[1] = "Offset"; break;
      case 4: case 8: t[0] = "CAN-ID"; t[1] = "CAN-FB"; t[2] = "CAN-Res"; break;
      case 16: t[2] = "Source ch."; break;
      case 32: t[0] = "Timeout"; break;
      case 64: t[1] = "Port"; t[2] = "Source ch."; break;
      case 2048: t[0] = "Operator"; t[1] = "Alarm value"; t[2] = "Source ch."; break;
      default: break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Relies on P1Col, P2Col and P3Col being consecutive kinds.
    const int col = ColOf(P1Col + i);
    if (col >= 0 && !Cells.empty()) SetCell(0, col, t[i]);
  }
}

bool TChannelGridData::SelectCell(int, int ARow, int& Redirect) {
  Redirect = -1;
  // CurRow is still the row the cursor comes from; it tells the direction of the move and which
  // selected block is being extended.
  const int Cur = CurRow;
  // A row of negative height is hidden. Redirect names its neighbour in the direction of the move:
  // going down from 3 to a hidden 4 names 5, going up from 5 names 3. At either end it stays -1.
  if (RowHeight(ARow) < 0) {
    if (ARow >= Cur) {
      if (ARow + 1 < RowCount()) Redirect = ARow + 1;
    } else if (ARow > 1) {
      Redirect = ARow - 1;
    }
    return false;
  }
  SetParameterTitles(ARow);
  if (!HasRow(ARow)) return true;
  // A move without Shift, Ctrl or the mouse button starts a new selection of one row.
  if (!ShiftPressed && !CtrlPressed && !LeftButtonPressed) DeselectAllChannels();
  if (T_Channel* c = ChannelOfRow(ARow)) {
    if (ShiftPressed || (LeftButtonPressed && !CtrlPressed)) {
      // D to E is the selected block around the old cursor row, and the move grows or shrinks it.
      const int D = FirstSelectedAbove(Cur), E = LastSelectedBelow(Cur);
      auto set = [&](int a, int b, bool on) {
        for (int r = a; r <= b; ++r)
          if (T_Channel* x = ChannelOfRow(r)) x->Data.Selected = on;
      };
      // First the block is stretched to the new row: with rows 3 to 5 selected and the cursor on
      // 5, a move to 6 selects 3 to 6.
      if (ARow >= Cur) {
        if (ARow >= D) set(D, ARow, true);
      } else if (ARow <= E) {
        set(ARow, E, true);
      }
      // Moving back into the block drops the end that was left: with 3 to 5 selected, going from 5
      // to 4 clears 5, and going from 3 to 4 clears 3. D < E spares a block of one row, which
      // would otherwise lose its start when it begins to grow.
      if (Cur == D && ARow > D && D < E)
        set(D, ARow - 1, false);
      else if (Cur == E && ARow < E && D < E)
        set(ARow + 1, E, false);
    } else if (CtrlPressed) {
      // With Ctrl held only the row that was reached changes; the rest of the selection stays.
      c->Data.Selected = !c->Data.Selected;
    } else {
      c->Data.Selected = true;
    }
  }
  if (Redraw) Redraw();
  return true;
}

void TChannelGridData::MoveCursor(int Row) {
  int redirect = -1;
  // SelectCell has to run before CurRow changes, because it compares the new row with the old one.
  if (SelectCell(CurCol, Row, redirect)) {
    CurRow = Row;
  } else if (redirect >= 0 && SelectCell(CurCol, redirect, redirect)) {
    CurRow = redirect;
  }
}

void TChannelGridData::KeyDown(TGridKey Key, bool ShiftHeld, bool CtrlHeld) {
  KeyPressed = true;
  switch (Key) {
    // Space acts on the cursor's row but picks the switch by the column clicked last. For other
    // columns it toggles the recording, provided that column is shown at a position above 0.
    case keySpace:
      if (!HasRow(CurRow)) break;
      if (KindAt(ClickedCol) == AlarmCol)
        ToggleAlarm(CurRow);
      else if (KindAt(ClickedCol) == OnCol)
        ToggleOn(CurRow);
      else if (KindAt(ClickedCol) == RecCol || ColOf(RecCol) > 0)
        ToggleRecording(CurRow);
      break;
    // Shift and Ctrl are remembered here because SelectCell is not told which keys are held.
    case keyShift: ShiftPressed = true; break;
    case keyCtrl: CtrlPressed = true; break;
    case keyA:
      if (CtrlHeld && !ShiftHeld) SelectAllRows();
      break;
    case keyOther: break;
  }
}

void TChannelGridData::KeyUp(TGridKey Key) {
  if (Key == keyShift) ShiftPressed = false;
  if (Key == keyCtrl) CtrlPressed = false;
  KeyPressed = false;
  // After scrolling by key the timer starts only on release, so a held key does not send a new
  // list for each row it passes.
  if (TopLeftChanged && EnableTransmitTimer) EnableTransmitTimer();
}

// Tells the editor which field to open for the column that was double-clicked. Switches, live
// values and the CAN columns have none of their own and open the general view.
int TChannelGridData::EditTypeOfColumn(int Col) const {
  switch (KindAt(Col)) {
    case NameCol: return getName;
    case SamplingCol: return getSampling;
    case DimCol: return getDimension;
    case MultiCol: return getMulti;
    case OffsetCol: return getOffset;
    case P1Col: return getParams1;
    case P2Col: return getParams2;
    case P3Col: return getParams3;
    case SInfoCol: return getSInfo;
    case STypCol: return getSType;
    case SSNumCol: return getSSNum;
    default: return getNormal;
  }
}

void TChannelGridData::DblClick() {
  // The dialog may swallow the release of button and keys, so their states are cleared before it
  // opens.
  LeftButtonPressed = CtrlPressed = ShiftPressed = false;
  if (!HasRow(ClickedRow)) return;
  int type = EditTypeOfColumn(ClickedCol);
  // NextChannel and PrevChannel name the field themselves through NextField, so the column clicked
  // last no longer decides.
  if (NextField != 0) type = getNormal;
  T_Channel* c = ChannelOfRow(CurRow);
  // If the parameters of the channel are hidden, the editor opens at the name, whichever column
  // was clicked and whatever field was asked for.
  if (c && IsChannelParamHidden(LoggerOfGrid, c)) {
    NextField = 0;
    type = getName;
  }
  WasDblClicked = true;
  if (c && EditChannel && EditChannel(LoggerOfGrid, *c, type, NextField)) {
    RefreshData();
    if (PostMainWindowCode) PostMainWindowCode(1031);
    if (T_Channel* clicked = ChannelOfRow(ClickedRow)) Changed(*clicked);
  }
  // NextField holds for one call only; left set, it would override the column of the next double
  // click.
  NextField = 0;
}

// Moves to the next row and opens the editor there. On the last row the cursor stays, Beep sounds
// if it is set, and the same channel is opened again.
void TChannelGridData::NextChannel(int FieldToSet) {
  // A button still marked as pressed would turn the move into dragging and select both rows.
  LeftButtonPressed = false;
  if (CurRow + 1 < RowCount())
    MoveCursor(CurRow + 1);
  else if (Beep)
    Beep();
  // DblClick checks ClickedRow but edits the channel at CurRow, so both have to name the same row.
  ClickedRow = CurRow;
  NextField = FieldToSet;
  DblClick();
}

// Mirrors NextChannel; row 1 is the first channel, since row 0 holds the titles.
void TChannelGridData::PrevChannel(int FieldToSet) {
  LeftButtonPressed = false;
  if (CurRow > 1)
    MoveCursor(CurRow - 1);
  else if (Beep)
    Beep();
  ClickedRow = CurRow;
  NextField = FieldToSet;
  DblClick();
}

// ---------------------------------------------------------------- sorting

void TChannelGridData::SortByColumn(int Column) {
  if (Column < 0) return;
  // The same column again turns the direction round, another one starts ascending. Load leaves
  // column 0 ascending, so a first click on column 0 sorts descending.
  AufsteigendSortiert = Column == fSortierung ? !AufsteigendSortiert : true;
  fSortierung = Column;
  // Fewer than two channels need no sorting, but column and direction are already remembered
  // above.
  if (RowCount() < 3) return;
  if (auto cmp = RowComparer(KindAt(Column))) {
    const bool ascending = AufsteigendSortiert;
    auto compare = [&](const TTableRowData& a, const TTableRowData& b) {
      const int r = cmp(a, b);
      if (r == 0 && TieBreakEnabled) {
        // Ties are ordered ascending by the previously sorted column, in
        // either direction of this sort.
        TieBreakEnabled = false;
        // If the same column is sorted again, LastSortColumn names that column too, so ties stay
        // ties.
        auto second = RowComparer(KindAt(LastSortColumn));
        const int t = second ? second(a, b) : 0;
        TieBreakEnabled = true;
        return t;
      }
      // The smallest integer has no positive counterpart, and negating it would overflow.
      // TruncDiff can return it, so it turns into the largest one.
      return ascending ? r : (r == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -r);
    };
    QuickSortRows(Puffer, 0, Count() - 1, compare);
    // Only the rows in Puffer have moved so far; the cells follow with this refill.
    RefreshData();
  }
  LastSortColumn = fSortierung;
  // Other channels may now be in the visible rows, so the logger has to be asked for their values.
  if (EnableTransmitTimer) EnableTransmitTimer();
}

void TChannelGridData::SetSortierung(int Value) {
  // No column has the position -1, so the next call takes its column as a new one and sorts
  // ascending. A negative Value sorts once more and thereby turns the direction: -3 means column
  // 3, descending.
  fSortierung = -1;
  SortByColumn(std::abs(Value));
  if (Value < 0) SortByColumn(std::abs(Value));
}

// ---------------------------------------------------------------- selection query

int GridRowsTaken(const TLoggerChannel& Source, const TLoggerChannel* Dest) {
  // Tells how many grid rows a source channel covers when it is put onto Dest. For types 4 and 8,
  // bits 8 to 14 of P2 can also mark a source as narrow: a P2 of 0x1000 gives 16, which is below
  // 17.
  const bool narrow = Source.Status.Resolution <= 16 ||
                      ((Source.Status.Typ & (4 | 8)) && ((Source.Params.P2 >> 8) & 0x7F) < 17);
  if (narrow || !Dest || Dest->Status.Resolution > 16) return 1;
  // A wide source on a destination of up to 16 bits takes two rows, or three if the destination
  // starts behind byte 4 of its message: position 13 gives 13 % 8 = 5 and so 3 rows.
  return Dest->User.PosInRARecord % 8 > 4 ? 3 : 2;
}

// Without SourceArray this returns the selected channels. With it, the selection only marks the
// starting row, and the result lists the rows the sources would cover from there on. Nothing
// selected gives an empty array.
void TChannelGridData::GetGridSelection(TChannelArray& SelectionArray, TChannelArray* SourceArray) {
  SelectionArray.clear();
  int F = 0;
  for (int r = 1; r <= Count(); ++r)
    if (T_Channel* c = ChannelOfRow(r); c && c->Data.Selected) {
      if (!F) F = r;
      SelectionArray.push_back(c);
    }
  if (!SourceArray || !F) return;
  SelectionArray.clear();
  bool overflow = false;
  int O = 0;
  // O is the distance from the first selected row F. With F = 4 and three sources of which the
  // second takes two rows, the result is rows 4, 5, 6 and 7. It can thus be longer than
  // SourceArray, and the indexes of the two need not match.
  for (T_Channel* S : *SourceArray) {
    if (!HasRow(F + O)) {
      overflow = true;
      break;
    }
    T_Channel* dest = ChannelOfRow(F + O);
    SelectionArray.push_back(dest);
    const int take = GridRowsTaken(S->Data, dest ? &dest->Data : nullptr);
    if (take > 1) {
      if (!HasRow(F + O + take - 1)) {
        overflow = true;
        O += take;
        break;
      }
      for (int k = 1; k < take; ++k) SelectionArray.push_back(ChannelOfRow(F + O + k));
    }
    O += take;
  }
  if (overflow) {
    // If the grid ends too early, both arrays are cut to the same length. The caller's SourceArray
    // is changed as well, so it must not be a list that is still needed in full.
    const std::size_t n = std::min(SelectionArray.size(), SourceArray->size());
    SelectionArray.resize(n);
    SourceArray->resize(n);
    if (!SelectionArray.empty() && SelectionArray[0] && (SelectionArray[0]->Data.Status.Typ & (4 | 8)))
      ShowInfoOverMainForm(SettingsServices().TranslatorText(3050008));
  }
}

std::string TChannelGridData::GridClipboardText() const {
  std::string out;
  const int n = ColumnCount();
  for (int c = 0; c < n; ++c) out += Cells[0][static_cast<std::size_t>(c)] + "\t";
  out += "\r\n";
  for (int r = 1; r <= Count(); ++r) {
    const T_Channel* ch = ChannelOfRow(r);
    if (!ch || !ch->Data.Selected) continue;
    const TTableRowData& d = Puffer[static_cast<std::size_t>(r - 1)];
    for (int c = 0; c < kGridColumnCount; ++c) {
      const int k = KindAt(c);
      // X stands for on, O for off and _ for a channel without this switch; the cells of these
      // columns are empty, so the state comes from the row.
      auto sw = [](int v) { return v == 1 ? "X" : (v == 0 ? "O" : "_"); };
      if (k == RecCol)
        out += sw(d.Recording);
      else if (k == AlarmCol)
        out += sw(d.Alarm);
      else if (k == OnCol)
        out += sw(d.An);
      else if (r < static_cast<int>(Cells.size()))
        out += GridTrim(Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      out += "\t";
    }
    out += "\r\n";
  }
  return out;
}

std::string TChannelGridData::AllChannelValuesClipboardText() const {
  // The titles have to stay in the order in which ChannelToTabText writes its fields, since
  // nothing but the position links the two.
  static const char* names[] = {"Number", "Name", "Type", "Recording", "On", "Alarm", "Samplingrate",
                                "Mulitiplicator", "Offset", "Dimension", "Prefix", "1.Parameter", "2.Parameter",
                                "3.Parameter", "CAN-Port", "ID-Send", "FB-Send", "Res-Send", "Lo Alarm",
                                "Hi Alarm", "Lo Warn", "Hi Warn", "Filter", "Format", "Lo Disp Range",
                                "Hi Disp Range", "Sensor Info", "Sensor type", "Sensor serial", "Table",
                                "Member of group"};
  std::string out;
  for (const char* n : names) out += std::string(n) + "\t";
  out += "\r\n";
  for (const TTableRowData& r : Puffer) {
    if (!r.Channel || !r.Channel->Data.Selected) continue;
    std::string line;
    ChannelToTabText(LoggerOfGrid, CanIDs, r.Channel, line);
    out += line + "\r\n";
  }
  return out;
}

// ---------------------------------------------------------------- live values

int TChannelGridData::UpdateGrid() {
  // One live pass over all rows, returning how many were rewritten. It works on single cells
  // through SetCell instead of FillGrid, so the cursor and unchanged cells are left alone.
  const int digitsCol = ColOf(DigitsCol), valueCol = ColOf(ValueCol), voltCol = ColOf(VoltageCol),
            dimCol = ColOf(DimCol);
  if (!ComputeUpdateMessage || (digitsCol < 0 && valueCol < 0 && voltCol < 0)) return 0;
  int rewritten = 0;
  try {
    for (int i = 0; i < Count(); ++i) {
      TTableRowData& r = Puffer[static_cast<std::size_t>(i)];
      T_Channel* C = r.Channel;
      if (!C || !C->Data.Status.LastValue) continue;
      const int row = i + 1;
      const auto& cells = Cells[static_cast<std::size_t>(row)];
      const std::uint32_t D = CurrentDigits(*C);
      // A row is due if its digits changed or a live cell is still empty, as after a refill. A row
      // whose value is not shown is therefore visited in each pass, but SetCell finds no
      // difference and nothing is repainted.
      const bool due = D != r.Value || (valueCol > 0 && cells[static_cast<std::size_t>(valueCol)].empty()) ||
                       (voltCol > 0 && cells[static_cast<std::size_t>(voltCol)].empty());
      if (!due) continue;
      ++rewritten;
      r.Value = D;
      if (digitsCol > 0) SetCell(row, digitsCol, DigitsText(D));
      const TLoggerChannel& d = C->Data;
      // A value shows if the channel is recording, has no recording switch, or has Mode bit 64
      // set.
      bool shown = C->SwitchedOn() || (d.Status.SubTyp & 128) == 0 || (d.Status.Mode & 64) != 0;
      if (d.Status.Typ == 64 && LoggerOfGrid && LoggerOfGrid->IsDisplay()) shown = false;
      // Comes last because it overrides both rules above.
      if (ShowAllValues) shown = true;
      if (shown) {
        const std::string name = Upper(std::string(d.Name.Name));
        const bool time = (d.Status.Typ & 128) || name == "LAPTIME" || name == "SECTIME";
        // M1 is the divisor in the scale below, so 0 has to take the ordinary path.
        if (time && d.Calc.Calibration.M1 != 0) {
          std::string text, unit;
          // The unit is chosen together with the text, so the dimension cell has to be rewritten
          // along with the value.
          FormatDuration(static_cast<double>(C->Value()), d.Format.Format.Post, 1.0 / d.Calc.Calibration.M1, text,
                         unit);
          r.Physical = GridCut(AlignedLiveText(text, RightAlign, static_cast<std::size_t>(MaxLen)), 20);
          r.Dimension = GridCut(unit, 6);
          if (dimCol >= 0) SetCell(row, dimCol, r.Dimension);
        } else {
          const std::string v = GetChannelValueAsString(C);
          r.Physical = GridCut(AlignedLiveText(v, RightAlign, static_cast<std::size_t>(MaxLen)), 20);
        }
      } else {
        r.Physical.clear();
      }
      if (valueCol > 0) SetCell(row, valueCol, r.Physical);
      if (voltCol > 0) {
        // The input voltage shows whether or not the value does: it tells
        // what the sensor delivers even while recording is switched off.
        if ((d.Status.Typ & 2) == 0 || (d.Status.Mode & 0x10000)) {
          SetCell(row, voltCol, "");
        } else {
          const double R = AnalogInputRange(d);
          const std::int64_t M = ChannelMaxDigits(d);
          // The voltage is the share of V in the full digit range M, applied to the input range R:
          // with R = 10 and M = 4095, V = 2048 gives about 5.
          std::uint32_t V = D;
          // The digits of these channels have already been through the fix formula, so it is
          // inverted first to get back to what the input delivered.
          if (C->HasToBeCalibratedOverFixpoint()) {
            const std::int64_t S = SignedChannelDigits(D, *C);
            if (d.Calc.DataType & 1) {
              V = InvertFixFormula(d, S);
            } else {
              // The inversion works on a copy, so the settings of the channel itself cannot change
              // during a live pass.
              TLoggerChannel copy = d;
              V = static_cast<std::uint16_t>(InvertFixFormulaAny(copy, S, true));
            }
          }
          std::string t;
          if (M > 0) {  // a channel of width 0 has no voltage
            t = GridTrim(FormatPicture("##.##", static_cast<double>(V) * R / static_cast<double>(M)));
            // Five places are the width of the picture "##.##".
            t = AlignedLiveText(t, RightAlign, 5);
          }
          r.Voltage = GridCut(t, 10);
          SetCell(row, voltCol, r.Voltage);
        }
      }
    }
  } catch (const std::exception& e) {
    // An exception ends this pass but does not leave the method; the remaining rows wait for the
    // next one.
    ProtError(e.what());
  }
  return rewritten;
}

// Asks the logger to send only the channels in the visible rows. The new list is sent only if it
// differs from the previous one, and where sending fails or is impossible the previous list is put
// back, so that the difference is found again next time.
void TChannelGridData::TransmitListTimerTimer() {
  if (!LiveValuesEnabled || InSearch || DownloadRunning || !LoggerOfGrid) return;
  TBasicLogger& L = *LoggerOfGrid;
  if (L.IsDisplay() && L.Setting.LoggerSetting.Memory.Compression < 2) return;
  // A copy, since the list is cleared and refilled in place below.
  const TTransmitList old = L.TransmitList;
  try {
    L.ClearTransmitList();
    // The visible area can reach past the last row; such rows have no channel and are skipped.
    for (int r = TopRow; r < TopRow + VisibleRowCount; ++r)
      if (const T_Channel* c = ChannelOfRow(r))
        L.AddChannelNrToTransmitList(static_cast<std::uint16_t>(c->Data.User.ChannelNr));
    // The cast gives null for a data source of another kind, which then counts as not connected.
    auto* ds = dynamic_cast<TLDataSourceComm*>(L.LoggerDataSource());
    const bool connected = ds && ds->Comm() && ds->Comm()->Connected();
    if (L.Connected() == TConnected::Via_Comm && connected && !SameTransmitList(L.TransmitList, old)) {
      TSuspendGuard guard;
      if (ds->SetTransmitList(L.Setting, L.TransmitList)) {
        ProtWrite("Grid: TransmitList sent!");
      } else {
        ProtWrite("Grid: Could not send transmitList!");
        // Not taken for sent: the next scroll sends again.
        L.TransmitList = old;
      }
    }
    // Without a connection nothing was sent, so the list must not look as if it had been.
    if (!connected) L.TransmitList = old;
  } catch (const std::exception& e) {
    ProtError(std::string("Exception in TransmitTimerEvent: ") + e.what());
    L.TransmitList = old;
  }
  // The early returns above leave this flag set, so that the next key release starts the timer
  // again.
  TopLeftChanged = false;
}
