#pragma once
// The decisions of the instrument parameter dialogs, without widgets: the
// defaults a chosen channel gives, the digit/value coupling, the formula
// check, the layout by instrument type, the placement next to the board,
// the channel list editor's operations and the two-channel dialog's sets.
// The dialogs in live/forms only show these fields and apply the results.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gauges/InstrumentParameter.h"

class T_Channel;
class T_Channels;

constexpr const char* kCalculationLineItem = "<Calculation Line>";

// What a chosen channel puts into the fields.
struct TChannelDefaults {
  std::string Format, Name1, Name2, Unit;
  std::int32_t DigitsFrom = 0, DigitsTo = 0;
  double ValueFrom = 0, ValueTo = 0;
  double WarnFrom = 0, WarnTo = 0, AlarmFrom = 0, AlarmTo = 0;
};
// 2^min(|Resolution|, 31) − 1, or 65536 when that is 0.
std::int64_t ChannelDigitMaximum(const T_Channel& ch);
TChannelDefaults ChannelDefaults(const T_Channel& ch);
// The digits a channel's calibration maps to the value; 0 without a
// channel or when the conversion fails.
std::int32_t DigitsOfValue(const T_Channel* ch, double value);
// The physical value of the digits; 0 without a channel.
double ValueOfDigits(const T_Channel* ch, std::int64_t digits);

// The channel name an entry keeps when its dialog closes without a channel:
// the name it holds while the user chose no other (the board was made for a
// channel this logger lacks), else "-".
std::string NameWithoutChannel(const std::string& held, bool chosenByUser);

// --- single-channel dialog -------------------------------------------------

struct TSingleChannelFields {
  int ChannelItem = -1;  // item of the channel box; -1 none
  std::int64_t DigitsFrom = 0, DigitsTo = 0;
  double ValueFrom = 0, ValueTo = 0, WarnFrom = 0, WarnTo = 0, AlarmFrom = 0, AlarmTo = 0;
  bool UseWarnForLimits = true;  // the first item of the limit choice
  std::string Name1, Name2, Unit, Format, LowSound, HighSound, CalcLine;
  bool DrawNames = true;
  std::int32_t MinAlarmTime = 0;
};

struct TCalcLineCheck {
  bool Ok = true;
  std::string Message;
  int ErrorPos = 0;  // 1-based column in the formula
};

class TSingleChannelModel {
 public:
  // names: the channel box items, item i being channel i of channels.
  TSingleChannelModel(const T_Channels* channels, std::vector<std::string> names, int type);

  // The channel box's items: the names, then "<Calculation Line>" for types
  // 1 to 10, 17 and 19.
  std::vector<std::string> ChannelItems() const;
  int CalcLineItem() const { return CalcLinePossible ? static_cast<int>(names_.size()) : -2; }

  void SetFieldsFromParams(const TInstrumentenParameter& params);
  // The user chose an item (-1: none).
  void ChannelChosen(int item);
  // Changes typed by the user; each runs its coupling.
  void DigitsFromTyped(std::int64_t v);
  void DigitsToTyped(std::int64_t v);
  void ValueFromTyped(double v);
  void ValueToTyped(double v);
  void MinAlarmTimeTyped(std::int32_t v);
  void DrawNamesClicked(bool checked) { F.DrawNames = checked; }

  TCalcLineCheck ValidateCalcLine();
  // OK closes the dialog: at once for a channel entry, for a formula only
  // when it checks.
  TCalcLineCheck OkPressed() { return IsCalculationLine ? ValidateCalcLine() : TCalcLineCheck{}; }
  // Entry 0 of Parameter from the fields (whatever closed the dialog).
  void Close();

  TSingleChannelFields F;
  TInstrumentenParameter Parameter;
  T_Channel* Channel = nullptr;
  int TypeOfInstrument = 0;
  bool IsCalculationLine = false;
  bool CalcLinePossible = false;
  bool ParamFieldsEnabled = false;  // the field set of EnableParamFields
  bool FormulaShown = false;
  // The user chose an item of the channel box. Until then an entry whose
  // channel the logger lacks keeps the channel name it holds.
  bool ChannelChosenByUser = false;

 private:
  void ShowCalcLineFields();
  void HideCalcLineFields() {
    FormulaShown = false;
    IsCalculationLine = false;
  }

  const T_Channels* channels_;
  std::vector<std::string> names_;
};

// Where the panels of the single-channel dialog stand for a type.
enum class TMeterPanel { Channel, Border, Name, Sound, Unit, Format, ValueRange };
struct TPanelPlace {
  bool Visible = true;
  int Top = 0, Height = 0;
};
struct TSingleChannelLayout {
  std::map<TMeterPanel, TPanelPlace> Panels;
  bool DigitsVisible = true;
  bool LimitChoiceVisible = true, LimitChoiceEnabled = true;
  bool ForceAlarmBorder = false;  // the limit choice set to "Alarmborder"
  bool NamesBoxEnabled = true, ForceNamesChecked = false;
  int ClientHeight = 0;
};
constexpr int kMeterButtonPanelHeight = 41;
TSingleChannelLayout SingleChannelLayout(int type);

// --- placement ---------------------------------------------------------------

struct TDialogRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TDialogRect&) const = default;
};
// The dialog at the board's corner plus the offsets, kept on the desktop
// when it starts beyond the first monitor, else in that monitor's work area.
TDialogRect PlaceInstrumentDialog(int boardLeft, int boardTop, int offsetX, int offsetY, int width, int height,
                                  const TDialogRect& firstMonitor, const TDialogRect& workArea,
                                  const TDialogRect& desktop);

// --- channel list editor -------------------------------------------------------

// The line of an entry: its channel's name, a calculation line's display
// name, or the missing-channel text.
std::string EntryLineText(const TInstrumentenParameterOneChannel& e);
// A new entry for a channel of a group.
TInstrumentenParameterOneChannel GroupEntry(T_Channel& ch);

class TChannelListModel {
 public:
  // Runs the single-channel dialog on a one-entry record: title, have params,
  // record; true when it was closed with OK.
  using EditEntry = std::function<bool(const std::string& title, bool haveParams, TInstrumentenParameter& rec)>;
  // Asks for a channel group; true with a group 1 … 32.
  using SelectGroup = std::function<bool(int& group)>;

  TChannelListModel(const TInstrumentenParameter& params, const T_Channels* channels);

  void Edit(const EditEntry& run);
  void Insert(const EditEntry& run) { InsertNewEntry(Selected >= 0 ? Selected : Count(), run); }
  void Add(const EditEntry& run) { InsertNewEntry(Count(), run); }
  void Delete();
  void Up();
  void Down();
  void AddGroup(const SelectGroup& select);

  int Count() const { return static_cast<int>(Parameter.ParamArray.size()); }

  TInstrumentenParameter Parameter;
  std::vector<std::string> Lines;
  int Selected = -1;

 private:
  void InsertNewEntry(int p, const EditEntry& run);
  const T_Channels* channels_;
};

// The group list of the group dialog: "<None>" and the names of groups 1 … 32.
std::vector<std::string> ChannelGroupItems(const std::function<std::string(int)>& groupName);

// --- two-channel dialog ----------------------------------------------------------

struct TChannelSet {
  int ChannelItem = -1;
  T_Channel* Channel = nullptr;
  bool ChosenByUser = false;  // as TSingleChannelModel::ChannelChosenByUser
  std::int64_t DigitsFrom = 0, DigitsTo = 0;
  double ValueFrom = 0, ValueTo = 0;
  std::string Name1, Name2, Unit, Format;
};

class TTwoChannelModel {
 public:
  explicit TTwoChannelModel(const T_Channels* channels);
  void SetFieldsFromParams(const TInstrumentenParameter& params);
  void ChannelChosen(int set, int item);
  void DigitsFromTyped(int set, std::int64_t v);
  void DigitsToTyped(int set, std::int64_t v);
  void ValueFromTyped(int set, double v);
  void ValueToTyped(int set, double v);
  void Close();

  TChannelSet Sets[2];
  TInstrumentenParameter Parameter;
  bool CodedChange = false;

 private:
  const T_Channels* channels_;
};
