/*
 * Holds the logic of the instrument dialogs apart from their widgets: the models load parameters
 * into editable fields, react to choices and typed numbers, and write the fields back on closing.
 * Choosing a channel fills the fields from its calibration and limits; after that, digits and
 * values are converted into each other as they are typed. The list editor works directly on its
 * own parameter copy and hands single entries to a callback for editing. Callers load the fields
 * first, pass on the user's input, then call Close before reading Parameter of the single- or
 * two-channel model.
 */
#include "live/InstrumentDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "live/EntryValues.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/StZorqExpression.h"

namespace {
// Saturates instead of wrapping: 3000000000 becomes 2147483647.
std::int32_t ToInteger(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Round of a conversion result; false when it is no Integer.
bool RoundToInteger(double v, std::int32_t& out) {
  // Infinity and NaN are refused before the cast, whose result would be undefined for them; `out`
  // then keeps its old value.
  const double r = std::nearbyint(v);
  if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

std::string ChannelName(const T_Channel& ch) { return ch.Data.Name.Name.str(); }

T_Channel* ChannelAt(const T_Channels* channels, int item) {
  return (channels && item >= 0) ? channels->GetObject(item) : nullptr;
}

// The reverse of ChannelAt: channel number 1 is item 0. A number outside the list gives -1,
// meaning nothing is selected.
int ItemOf(const T_Channel* ch, const T_Channels* channels) {
  if (!ch || !channels) return -1;
  const int i = ch->Data.User.ChannelNr - 1;
  return (i >= 0 && i < channels->Count()) ? i : -1;
}

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    // The unsigned char parameters keep std::tolower defined for bytes above 127.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) < std::tolower(y);
    });
  }
};
}  // namespace

// A resolution of 12 gives 4095, and a negative one counts by its magnitude. The cap at 31 bits
// keeps the result within an Integer, so 32 gives 2147483647; resolution 0 gives 65536 rather than
// an empty range.
std::int64_t ChannelDigitMaximum(const T_Channel& ch) {
  const std::int64_t bits = std::min<std::int64_t>(std::llabs(static_cast<long long>(ch.Data.Status.Resolution)), 31);
  const std::int64_t m = (std::int64_t{1} << bits) - 1;
  return m == 0 ? 65536 : m;
}

double ValueOfDigits(const T_Channel* ch, std::int64_t digits) {
  return ch ? GetChannelValueOfDigits(ch, digits) : 0.0;
}

// Returns 0 without a channel, and also when the uncalibrated value does not fit an Integer.
std::int32_t DigitsOfValue(const T_Channel* ch, double value) {
  std::int32_t d = 0;
  if (!ch || !RoundToInteger(UncalibratedValue(ch->Data.Calc.Calibration, value), d)) return 0;
  return d;
}

TChannelDefaults ChannelDefaults(const T_Channel& ch) {
  TChannelDefaults d;
  d.Format = FormatToZeroMask(ch.Data.Format.Format);
  d.Name2 = ChannelName(ch);
  const std::int64_t m = ChannelDigitMaximum(ch);
  // A falling calibration yields a smaller value at the maximum than at 0, so the two ends are
  // sorted. The digits stay 0 to m either way.
  const double v0 = ValueOfDigits(&ch, 0), vm = ValueOfDigits(&ch, m);
  d.ValueFrom = std::min(v0, vm);
  d.ValueTo = std::max(v0, vm);
  d.DigitsFrom = 0;
  d.DigitsTo = ToInteger(m);
  d.Unit = ch.Data.Name.Dimension.str();
  const TCalibration& cal = ch.Data.Calc.Calibration;
  d.WarnFrom = CalibratedValue(cal, ch.Data.Params.MinWarn);
  d.WarnTo = CalibratedValue(cal, ch.Data.Params.MaxWarn);
  d.AlarmFrom = CalibratedValue(cal, ch.Data.Params.MinAlarm);
  d.AlarmTo = CalibratedValue(cal, ch.Data.Params.MaxAlarm);
  const double low = ch.Data.Diverse.GrenzeUnten, high = ch.Data.Diverse.GrenzeOben;
  // Two different limits on the channel replace the range derived from the resolution; equal ones,
  // such as 0 and 0, count as not set.
  if (low != high) {
    d.ValueTo = high;
    d.ValueFrom = low;
    std::int32_t from = 0, to = 0;
    // Both ends must convert. If one fails, both digits become 0, so that a new end is not
    // combined with one from the resolution range.
    if (RoundToInteger(UncalibratedValue(cal, high), to) && RoundToInteger(UncalibratedValue(cal, low), from)) {
      d.DigitsTo = to;
      d.DigitsFrom = from;
    } else {
      d.DigitsTo = d.DigitsFrom = 0;
    }
  }
  return d;
}

// Keeps the stored name of a channel that could not be found, so closing the dialog unchanged does
// not lose it. Once the user has made a choice, the old name no longer applies and "-" takes its
// place.
std::string NameWithoutChannel(const std::string& held, bool chosenByUser) {
  return chosenByUser || held.empty() ? std::string("-") : held;
}

// --- single-channel dialog -------------------------------------------------

TSingleChannelModel::TSingleChannelModel(const T_Channels* channels, std::vector<std::string> names, int type)
    : TypeOfInstrument(type), channels_(channels), names_(std::move(names)) {
  // One entry must exist from the start, because Close writes to ParamArray[0] even if no
  // parameters were loaded.
  Parameter.ParamArray.resize(1);
  CalcLinePossible = (type >= 1 && type <= 10) || type == 17 || type == 19;
}

std::vector<std::string> TSingleChannelModel::ChannelItems() const {
  std::vector<std::string> items = names_;
  // Appended after the channel names so that the item numbers of the channels still match their
  // list positions.
  if (CalcLinePossible) items.push_back(kCalculationLineItem);
  return items;
}

// Presets for an entry without a channel. Digits, sounds and the minimum alarm time are not
// touched.
void TSingleChannelModel::ShowCalcLineFields() {
  FormulaShown = true;
  F.WarnFrom = F.WarnTo = F.AlarmFrom = F.AlarmTo = 0;
  F.Name1.clear();
  F.Name2 = kCalculationLineItem;
  F.Unit.clear();
  F.Format = "####0.00";
  F.ValueFrom = 0;
  F.ValueTo = 100;
  IsCalculationLine = true;
}

void TSingleChannelModel::SetFieldsFromParams(const TInstrumentenParameter& params) {
  Parameter = params;
  if (Parameter.ParamArray.empty()) {
    Parameter.ParamArray.resize(1);
    Parameter.DrawNames = true;
  }
  const TInstrumentenParameterOneChannel& e = Parameter.ParamArray[0];
  // The mode must be switched before the fields are copied: ShowCalcLineFields writes presets such
  // as the range 0 to 100, which would otherwise replace the stored values.
  if (e.IsCalcChannel) ShowCalcLineFields();
  else HideCalcLineFields();
  Channel = e.Channel;
  F.DigitsFrom = e.DigitsFrom;
  F.DigitsTo = e.DigitsTo;
  F.UseWarnForLimits = e.UseWarnForLimits;
  F.WarnFrom = e.WarnFrom;
  F.WarnTo = e.WarnTo;
  F.AlarmFrom = e.AlarmFrom;
  F.AlarmTo = e.AlarmTo;
  F.Name1 = e.Name1.str();
  F.Name2 = e.Name2.str();
  F.Unit = e.Dimension.str();
  F.Format = e.FormatStr.str();
  F.ValueFrom = e.ValueFrom;
  F.ValueTo = e.ValueTo;
  // A stored calculation line selects its own item if this instrument type offers one; otherwise
  // the channel decides, and no channel gives -1.
  F.ChannelItem = (e.IsCalcChannel && CalcLinePossible) ? CalcLineItem() : ItemOf(Channel, channels_);
  F.DrawNames = Parameter.DrawNames;
  F.LowSound = e.LowAlarmSoundFileName.str();
  F.HighSound = e.HighAlarmSoundFileName.str();
  F.MinAlarmTime = e.MinAlarmTime;
  F.CalcLine = e.CalcLine.str();
  ParamFieldsEnabled = true;
}

// Replaces the fields with the chosen channel's defaults, so earlier edits to names, ranges and
// limits are lost. The choice between warning and alarm limits and the calculation text are kept.
void TSingleChannelModel::ChannelChosen(int item) {
  ChannelChosenByUser = true;
  F.ChannelItem = item;
  // Cleared first so that the early returns below leave no former channel behind for Close to
  // store.
  Channel = nullptr;
  if (item < 0) {
    ParamFieldsEnabled = false;
    return;
  }
  if (item == CalcLineItem()) {
    ShowCalcLineFields();
    return;
  }
  HideCalcLineFields();
  Channel = ChannelAt(channels_, item);
  if (!Channel) return;
  const TChannelDefaults d = ChannelDefaults(*Channel);
  F.Format = d.Format;
  F.Name1 = d.Name1;
  F.Name2 = d.Name2;
  F.ValueFrom = d.ValueFrom;
  F.ValueTo = d.ValueTo;
  F.DigitsFrom = d.DigitsFrom;
  F.DigitsTo = d.DigitsTo;
  F.Unit = d.Unit;
  F.WarnFrom = d.WarnFrom;
  F.WarnTo = d.WarnTo;
  F.AlarmFrom = d.AlarmFrom;
  F.AlarmTo = d.AlarmTo;
  F.MinAlarmTime = 100;
  F.LowSound.clear();
  F.HighSound.clear();
  ParamFieldsEnabled = true;
}

void TSingleChannelModel::DigitsFromTyped(std::int64_t v) {
  F.DigitsFrom = v;
  // A calculation line has no calibration, so its digits and values are independent. Without a
  // channel the conversion gives 0.
  if (!IsCalculationLine) F.ValueFrom = ValueOfDigits(Channel, v);
}

void TSingleChannelModel::DigitsToTyped(std::int64_t v) {
  F.DigitsTo = v;
  if (!IsCalculationLine) F.ValueTo = ValueOfDigits(Channel, v);
}

void TSingleChannelModel::ValueFromTyped(double v) {
  F.ValueFrom = v;
  // The digits are rounded to a whole number, while the typed value stays exactly as entered.
  if (!IsCalculationLine) F.DigitsFrom = DigitsOfValue(Channel, v);
}

void TSingleChannelModel::ValueToTyped(double v) {
  F.ValueTo = v;
  if (!IsCalculationLine) F.DigitsTo = DigitsOfValue(Channel, v);
}

void TSingleChannelModel::MinAlarmTimeTyped(std::int32_t v) {
  F.MinAlarmTime = v;
  // The minimum alarm duration shares the digits-to handler.
  if (!IsCalculationLine) F.ValueTo = ValueOfDigits(Channel, F.DigitsTo);
}

// Checks the line without live data: each "#name" becomes a constant "_name" with value 1, and the
// evaluator then analyses the result. An unknown channel ends the check at once with its name and
// position.
TCalcLineCheck TSingleChannelModel::ValidateCalcLine() {
  TStZorqExpression expression;
  expression.ClearIdentifiers();
  expression.AddInternalFunctions();
  std::set<std::string, CaseLess> added;
  std::string text = F.CalcLine;
  std::size_t pos = text.find('#');
  while (pos != std::string::npos) {
    const TCalcLineRef ref = CalcLineRefAt(text, pos);
    const std::string written = text.substr(pos + 1, ref.End - pos - 1);
    // The same test by which CalcLineRefAt strips the quotes, repeated because ref.Name no longer
    // shows whether they were there.
    const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
    if (!channels_ || channels_->IndexOfName(ref.Name) < 0)
      return TCalcLineCheck{false, "Channel " + ref.Name + " not found!", static_cast<int>(pos) + 1};
    // The set ignores case, so "#Temp" and "#TEMP" define one constant between them.
    if (added.insert(ref.Name).second) expression.AddConstant("_" + ref.Name, 1);
    // The replacement is as long as the text it replaces, since "_" stands for "#" and stripped
    // quotes are put back. Positions in the rewritten text therefore still fit the line the user
    // typed.
    text.replace(pos, ref.End - pos, quoted ? "_\"" + ref.Name + "\"" : "_" + ref.Name);
    pos = text.find('#');
  }
  expression.SetExpression(text);
  try {
    expression.AnalyzeExpression();
  } catch (const std::exception& e) {
    return TCalcLineCheck{false, e.what(), expression.ErrorPos()};
  }
  return TCalcLineCheck{};
}

void TSingleChannelModel::Close() {
  TInstrumentenParameterOneChannel& e = Parameter.ParamArray[0];
  e.Channel = Channel;
  // A calculation line takes precedence over a channel here. Channel names are cut to 32
  // characters.
  if (IsCalculationLine) e.NameOfChannel = kCalculationLineItem;
  else if (Channel) e.NameOfChannel = ChannelName(*Channel).substr(0, 32);
  else e.NameOfChannel = NameWithoutChannel(e.NameOfChannel.str(), ChannelChosenByUser);
  e.DigitsFrom = ToInteger(F.DigitsFrom);
  e.DigitsTo = ToInteger(F.DigitsTo);
  e.WarnFrom = F.WarnFrom;
  e.WarnTo = F.WarnTo;
  e.AlarmFrom = F.AlarmFrom;
  e.AlarmTo = F.AlarmTo;
  e.UseWarnForLimits = F.UseWarnForLimits;
  // The effective limits are a copy of the warning or the alarm pair, depending on the choice.
  // Both pairs are stored as well, so switching the choice later loses nothing.
  e.LimitFrom = F.UseWarnForLimits ? F.WarnFrom : F.AlarmFrom;
  e.LimitTo = F.UseWarnForLimits ? F.WarnTo : F.AlarmTo;
  e.Name1 = F.Name1;
  e.Name2 = F.Name2;
  e.Dimension = F.Unit;
  e.FormatStr = F.Format;
  e.ValueFrom = F.ValueFrom;
  e.ValueTo = F.ValueTo;
  Parameter.DrawNames = F.DrawNames;
  e.LowAlarmSoundFileName = F.LowSound;
  e.HighAlarmSoundFileName = F.HighSound;
  e.MinAlarmTime = F.MinAlarmTime;
  e.CalcLine = F.CalcLine;
  e.IsCalcChannel = IsCalculationLine;
}

// Starts from the full design, 464 high without the button panel, then hides and shifts panels for
// the given type. Types not listed keep the full design.
TSingleChannelLayout SingleChannelLayout(int type) {
  using P = TMeterPanel;
  TSingleChannelLayout l;
  // The panels as designed, top to bottom.
  l.Panels = {{P::Channel, {true, 0, 80}},   {P::Border, {true, 80, 96}}, {P::Name, {true, 176, 72}},
              {P::Sound, {true, 248, 96}},   {P::Unit, {true, 344, 32}},  {P::Format, {true, 376, 32}},
              {P::ValueRange, {true, 408, 56}}};
  // The panel that ends the dialog. A case that hides the lowest panel must name the new lowest
  // one here, because the client height is taken from it.
  P last = P::ValueRange;
  auto hide = [&](P p) { l.Panels[p].Visible = false; };
  auto moveTo = [&](P p, int top) {
    l.Panels[p].Top = top;
    return top + l.Panels[p].Height;
  };
  const int borderTop = l.Panels[P::Border].Top;
  switch (type) {
    // Format becomes the lowest panel and ends at 376 + 32 = 408.
    case 9:
      hide(P::ValueRange);
      l.DigitsVisible = false;
      last = P::Format;
      break;
    case 15: {
      hide(P::Border);
      hide(P::Sound);
      hide(P::Name);
      l.LimitChoiceVisible = false;
      // The remaining panels close the gap from the border panel's top: Unit at 80, Format at 112,
      // ValueRange at 144, ending at 200. Each moveTo returns the bottom edge that the next panel
      // starts from.
      int top = moveTo(P::Unit, borderTop);
      top = moveTo(P::Format, top);
      moveTo(P::ValueRange, top);
      break;
    }
    case 17:
    case 19:
      l.LimitChoiceEnabled = false;
      l.ForceAlarmBorder = true;
      l.NamesBoxEnabled = false;
      l.ForceNamesChecked = true;
      break;
    case 18: {
      hide(P::Border);
      hide(P::Sound);
      hide(P::ValueRange);
      hide(P::Format);
      l.LimitChoiceVisible = false;
      // Name moves to 80 and Unit to 152, so the panels end at 184.
      const int top = moveTo(P::Name, borderTop);
      moveTo(P::Unit, top);
      last = P::Unit;
      break;
    }
    default:
      break;
  }
  const TPanelPlace& end = l.Panels[last];
  l.ClientHeight = end.Top + end.Height + kMeterButtonPanelHeight + 5;
  return l;
}

// --- placement -------------------------------------------------------------------

TDialogRect PlaceInstrumentDialog(int boardLeft, int boardTop, int offsetX, int offsetY, int width, int height,
                                  const TDialogRect& firstMonitor, const TDialogRect& workArea,
                                  const TDialogRect& desktop) {
  TDialogRect r{boardLeft + offsetX, boardTop + offsetY, width, height};
  // A dialog starting to the right of the first monitor is kept within the whole desktop,
  // otherwise within the work area.
  const TDialogRect& keep = r.Left > firstMonitor.Width ? desktop : workArea;
  // With an area from 0 to 1920, a dialog 400 wide at 1800 moves left to 1520.
  if (r.Left + r.Width > keep.Left + keep.Width) r.Left = keep.Left + keep.Width - r.Width;
  if (r.Top + r.Height > keep.Top + keep.Height) r.Top = keep.Top + keep.Height - r.Height;
  return r;
}

// --- channel list editor -----------------------------------------------------------

std::string EntryLineText(const TInstrumentenParameterOneChannel& e) {
  // The order matters: a resolved channel wins over the calculation mark, and the text for a
  // missing channel is the last resort.
  if (e.Channel) return ChannelName(*e.Channel);
  if (e.IsCalcChannel) return EntryDisplayName(e);
  return MissingChannelText(e);
}

// Builds the entry a channel gets when it is added through its group. The entry points to the
// channel object, which must outlive it.
TInstrumentenParameterOneChannel GroupEntry(T_Channel& ch) {
  const TChannelDefaults d = ChannelDefaults(ch);
  TInstrumentenParameterOneChannel e;
  e.Channel = &ch;
  e.DigitsFrom = d.DigitsFrom;
  e.DigitsTo = d.DigitsTo;
  e.LimitFrom = e.LimitTo = 0;
  e.WarnFrom = d.WarnFrom;
  e.WarnTo = d.WarnTo;
  e.AlarmFrom = d.AlarmFrom;
  e.AlarmTo = d.AlarmTo;
  e.UseWarnForLimits = false;
  e.Name2 = d.Name2;
  e.Dimension = d.Unit;
  e.FormatStr = d.Format;
  e.ValueFrom = d.ValueFrom;
  e.ValueTo = d.ValueTo;
  return e;
}

TChannelListModel::TChannelListModel(const TInstrumentenParameter& params, const T_Channels* channels)
    : Parameter(params), channels_(channels) {
  // Lines and ParamArray run in parallel: line i describes entry i. Each method that inserts,
  // removes or swaps must do so in both.
  for (const TInstrumentenParameterOneChannel& e : Parameter.ParamArray) Lines.push_back(EntryLineText(e));
}

// The callback edits a copy holding the single selected entry. If it returns false or leaves no
// entry, the list stays as it was.
void TChannelListModel::Edit(const EditEntry& run) {
  if (Selected < 0 || Selected >= Count()) return;
  const std::size_t i = static_cast<std::size_t>(Selected);
  TInstrumentenParameter one;
  one.DrawNames = Parameter.DrawNames;
  one.ParamArray = {Parameter.ParamArray[i]};
  // The callback may empty ParamArray, so this is tested before element 0 is read.
  if (!run(Lines[i], true, one) || one.ParamArray.empty()) return;
  Parameter.ParamArray[i] = one.ParamArray[0];
  Lines[i] = EntryLineText(Parameter.ParamArray[i]);
}

// The callback starts with no entries and has to supply one. The position is clamped to the list,
// so a p beyond the end appends, and the new entry becomes the selected one.
void TChannelListModel::InsertNewEntry(int p, const EditEntry& run) {
  TInstrumentenParameter one;
  if (!run("ValueGrid", false, one) || one.ParamArray.empty()) return;
  p = std::clamp(p, 0, Count());
  Parameter.ParamArray.insert(Parameter.ParamArray.begin() + p, one.ParamArray[0]);
  Lines.insert(Lines.begin() + p, EntryLineText(one.ParamArray[0]));
  Selected = p;
}

void TChannelListModel::Delete() {
  if (Selected < 0 || Selected >= Count()) return;
  Parameter.ParamArray.erase(Parameter.ParamArray.begin() + Selected);
  Lines.erase(Lines.begin() + Selected);
  // Selected now refers to the entry that followed the deleted one. If the last was deleted there
  // is no such entry, and the selection is cleared.
  if (Selected >= Count()) Selected = -1;
}

void TChannelListModel::Up() {
  if (Selected <= 0 || Selected >= Count()) return;
  std::swap(Parameter.ParamArray[static_cast<std::size_t>(Selected)],
            Parameter.ParamArray[static_cast<std::size_t>(Selected - 1)]);
  std::swap(Lines[static_cast<std::size_t>(Selected)], Lines[static_cast<std::size_t>(Selected - 1)]);
  // The selection follows the moved entry, so repeated calls carry it further up.
  --Selected;
}

void TChannelListModel::Down() {
  if (Selected < 0 || Selected >= Count() - 1) return;
  std::swap(Parameter.ParamArray[static_cast<std::size_t>(Selected)],
            Parameter.ParamArray[static_cast<std::size_t>(Selected + 1)]);
  std::swap(Lines[static_cast<std::size_t>(Selected)], Lines[static_cast<std::size_t>(Selected + 1)]);
  ++Selected;
}

void TChannelListModel::AddGroup(const SelectGroup& select) {
  int group = 0;
  // A cancelled selection, or a group outside 1 to 32 such as the "<None>" item 0, adds nothing.
  if (!select(group) || group < 1 || group > 32 || !channels_) return;
  for (int i = 0; i < channels_->Count(); ++i) {
    T_Channel& ch = *channels_->GetObject(i);
    // Channels named "-" are left out; MergeHiLoChannels gives that name to the unused half of a
    // pair.
    if (!ch.GetIsInGroup(group) || ChannelName(ch) == "-") continue;
    Parameter.ParamArray.push_back(GroupEntry(ch));
    Lines.push_back(ChannelName(ch));
  }
}

// "<None>" comes first, so an item's index equals its group number.
std::vector<std::string> ChannelGroupItems(const std::function<std::string(int)>& groupName) {
  std::vector<std::string> items{"<None>"};
  for (int g = 1; g <= 32; ++g) items.push_back(groupName(g));
  return items;
}

// --- two-channel dialog ------------------------------------------------------------

TTwoChannelModel::TTwoChannelModel(const T_Channels* channels) : channels_(channels) {
  // Close writes entries 0 and 1 without a size check, so both must exist.
  Parameter.ParamArray.resize(2);
}

void TTwoChannelModel::SetFieldsFromParams(const TInstrumentenParameter& params) {
  // While this is set, change handlers triggered by filling the fields neither replace them with
  // channel defaults nor recompute one number from another, so the stored values arrive unaltered.
  CodedChange = true;
  Parameter = params;
  if (Parameter.ParamArray.size() < 2) Parameter.ParamArray.resize(2);
  for (int k = 0; k < 2; ++k) {
    const TInstrumentenParameterOneChannel& e = Parameter.ParamArray[static_cast<std::size_t>(k)];
    TChannelSet& s = Sets[k];
    s.Channel = e.Channel;
    s.DigitsFrom = e.DigitsFrom;
    s.DigitsTo = e.DigitsTo;
    s.Name1 = e.Name1.str();
    s.Name2 = e.Name2.str();
    s.Unit = e.Dimension.str();
    s.Format = e.FormatStr.str();
    s.ValueFrom = e.ValueFrom;
    s.ValueTo = e.ValueTo;
    s.ChannelItem = ItemOf(e.Channel, channels_);
  }
  CodedChange = false;
}

// Choices made by the program are ignored, so ChosenByUser records a real selection. An item
// without a channel clears the set's channel but leaves its other fields.
void TTwoChannelModel::ChannelChosen(int set, int item) {
  if (CodedChange || set < 0 || set > 1) return;
  TChannelSet& s = Sets[set];
  s.ChosenByUser = true;
  s.ChannelItem = item;
  s.Channel = ChannelAt(channels_, item);
  if (!s.Channel) return;
  const TChannelDefaults d = ChannelDefaults(*s.Channel);
  s.Format = d.Format;
  s.Name1 = d.Name1;
  s.Name2 = d.Name2;
  s.ValueFrom = d.ValueFrom;
  s.ValueTo = d.ValueTo;
  s.DigitsFrom = d.DigitsFrom;
  s.DigitsTo = d.DigitsTo;
  s.Unit = d.Unit;
}

void TTwoChannelModel::DigitsFromTyped(int set, std::int64_t v) {
  if (set < 0 || set > 1) return;
  Sets[set].DigitsFrom = v;
  // The digits are stored even during a coded change; just the conversion is held back.
  if (!CodedChange) Sets[set].ValueFrom = ValueOfDigits(Sets[set].Channel, v);
}

void TTwoChannelModel::DigitsToTyped(int set, std::int64_t v) {
  if (set < 0 || set > 1) return;
  Sets[set].DigitsTo = v;
  if (!CodedChange) Sets[set].ValueTo = ValueOfDigits(Sets[set].Channel, v);
}

void TTwoChannelModel::ValueFromTyped(int set, double v) {
  if (set < 0 || set > 1) return;
  Sets[set].ValueFrom = v;
  if (!CodedChange) Sets[set].DigitsFrom = DigitsOfValue(Sets[set].Channel, v);
}

void TTwoChannelModel::ValueToTyped(int set, double v) {
  if (set < 0 || set > 1) return;
  Sets[set].ValueTo = v;
  if (!CodedChange) Sets[set].DigitsTo = DigitsOfValue(Sets[set].Channel, v);
}

// Writes back what the two sets hold. Warning and alarm limits have no field here and keep the
// values they were loaded with.
void TTwoChannelModel::Close() {
  for (int k = 0; k < 2; ++k) {
    TInstrumentenParameterOneChannel& e = Parameter.ParamArray[static_cast<std::size_t>(k)];
    const TChannelSet& s = Sets[k];
    e.Channel = s.Channel;
    e.NameOfChannel =
        s.Channel ? ChannelName(*s.Channel).substr(0, 32) : NameWithoutChannel(e.NameOfChannel.str(), s.ChosenByUser);
    e.DigitsFrom = ToInteger(s.DigitsFrom);
    e.DigitsTo = ToInteger(s.DigitsTo);
    e.Name1 = s.Name1;
    e.Name2 = s.Name2;
    e.Dimension = s.Unit;
    e.FormatStr = s.Format;
    e.ValueFrom = s.ValueFrom;
    e.ValueTo = s.ValueTo;
  }
}
