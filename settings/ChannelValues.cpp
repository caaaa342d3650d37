/*
 * Turns the raw digits of a channel into physical values and display text, and back again. A
 * reading starts at CurrentChannelDigits, which picks the filtered digits or the shared value
 * cell; ChannelUsesTable then decides whether the table handler or the channel's own calibration
 * gives the value. A channel without a value cell reads as 0 or as empty text. The second half
 * keeps dependent data in step: it attaches and imports the tables of a setting, recomputes
 * warning limits and fix offsets, and writes value files and error reports. Format.TabNr is the
 * position of a channel's table in TableSetting, and User.TabellenName carries the name by which
 * the handler finds it.
 */
#include "settings/ChannelValues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/Cp1252Case.h"
#include "settings/Channel.h"
#include "settings/ChannelFiles.h"
#include "settings/ChangeReportHold.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"
#include "settings/SingleRange.h"
#include "settings/TableFiles.h"
#include "settings/TableHandler.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// Switches CurrentChannelDigits between the filtered digits and the raw value cell. It is read
// with relaxed ordering, so seeing it set says nothing about other data written before it by the
// same thread.
std::atomic<bool> FilterActive{false};

namespace {

// Change code handed to ReportSettingChange together with the table's Number, once a table has
// been attached or imported.
constexpr std::int32_t kSettingChanged = 1000;

const TSetting* OwningSetting(const T_Channel& channel) {
  return SettingsServices().SettingOfLogger(channel.Data.MyLogger);
}

// Gives null when the channel has no owning setting or its TabNr lies outside the table list. The
// pointer refers into the vector, so it must not be kept across a change of the list's size.
const TLoggerTable* TableOfChannel(const T_Channel& channel) {
  const TSetting* setting = OwningSetting(channel);
  if (!setting) return nullptr;
  const std::int32_t nr = channel.Data.Format.TabNr;
  if (nr < 0 || nr >= static_cast<std::int32_t>(setting->TableSetting.size())) return nullptr;
  return &setting->TableSetting[static_cast<size_t>(nr)];
}

// Copies the sign bit of a value of the given width into all higher bits: with 12 bits, 0xFFF
// becomes -1 and 0x7FF stays 2047.
std::int64_t SignExtend(std::uint64_t digits, int bits) {
  // Widths outside 1 to 63 leave the digits as they are; shifting a 64-bit value by 64 or more
  // would be undefined.
  if (bits <= 0 || bits >= 64) return static_cast<std::int64_t>(digits);
  if (digits & (std::uint64_t{1} << (bits - 1))) digits |= ~std::uint64_t{0} << bits;
  return static_cast<std::int64_t>(digits);
}

// Position of the highest set bit, 11 for 0x0FFF. The argument must not be 0, since the logarithm
// would be minus infinity and has no int value; MaskWidth tests for zero before each call.
int TruncLog2(std::uint32_t v) { return static_cast<int>(std::floor(std::log2(static_cast<double>(v)))); }

// Width of a CAN signal taken from its AND mask. A mask whose top bit is set
// marks the signal by its high bits: the width is then counted from the
// complement. A zero mask, or a complement of 0, says nothing more than the
// signal length does.
int MaskWidth(std::uint32_t mask, int bits) {
  if (mask == 0) return bits;
  if (bits <= 16) {
    // A mask filled from the low end: 0x0FFF has its highest bit at position 11, so the width is
    // 12.
    if (!(mask & 0x8000)) return TruncLog2(mask) + 1;
    // A mask filled from the high end: 0xFFF0 has the complement 0x000F with highest bit 3, so the
    // width is 16 - 3 - 1 = 12.
    const std::uint32_t complement = ~mask & 0xFFFF;
    return complement == 0 ? 16 : 16 - TruncLog2(complement) - 1;
  }
  if (!(mask & 0x80000000u)) return TruncLog2(mask) + 1;
  const std::uint32_t complement = ~mask;
  return complement == 0 ? 32 : 32 - TruncLog2(complement) - 1;
}

// Evaluates (M1 * x + M2) / (D1 * x + D2). With D1 = 0 this is a straight line of slope M1 / D2. A
// denominator of practically zero gives 0 instead of an infinity or a NaN.
double Rational(const TCalibration& c, double x) {
  const double den = c.D1 * x + c.D2;
  if (std::fabs(den) <= 1e-10) return 0;
  return (c.M1 * x + c.M2) / den;
}

// The value of digits for a channel without table: float, signed or
// calibrated as its data type says.
double PlainValueOfDigits(const T_Channel& channel, std::uint32_t d) {
  const TLoggerChannel& data = channel.Data;
  // The digits are the bit pattern of a float here and must be reinterpreted, not converted:
  // 0x3F800000 means 1.0. This is tested before the signed bit, so a 32-bit channel with both bits
  // set is read as a float.
  if ((data.Calc.DataType & 2) && data.Status.Resolution == 32)
    return Rational(data.Calc.Calibration, std::bit_cast<float>(d));
  if (data.Calc.DataType & 1)
    return Rational(data.Calc.Calibration, static_cast<double>(SignedChannelDigits(d, channel)));
  return CalibratedValue(data.Calc.Calibration, d);
}

// Also the gate for conversions of digits supplied by the caller, which do not read the cell
// themselves.
bool HasValueCell(const T_Channel* channel) { return channel && channel->Data.Status.LastValue; }

std::string FormatValue(const T_Channel& channel, double value) {
  std::string mask = FormatToHashMask(channel.Data.Format.Format);
  std::string text = FormatPicture(mask, value);
  // A '*' in the text is taken to mean that the value did not fit the picture. The mask then grows
  // by one '#' at a time on the left; at 20 characters the loop gives up and the stars stay
  // visible.
  while (text.find('*') != std::string::npos && mask.size() < 20) {
    mask.insert(mask.begin(), '#');
    text = FormatPicture(mask, value);
  }
  return text;
}

// Counts the places needed before the decimal point, with the minus sign as one of them: 1000
// needs 4 and -123.4 also needs 4.
int ChannelValuesIntegerDigits(double v) {
  // A Single has at most 39 integer digits; beyond (an infinity) counts as that.
  const double a = std::fabs(v);
  // The comparison is negated so that a NaN also lands on 39 and never reaches the conversion to
  // int, which would be undefined for it.
  int n = a < 1 ? 1 : !(a < 1e39) ? 39 : static_cast<int>(std::trunc(std::log10(a))) + 1;
  return v < 0 ? n + 1 : n;
}

std::string ChannelLabel(const T_Channel& channel) {
  return std::to_string(channel.Data.User.ChannelNr) + ": " + channel.Data.Name.Name.str();
}

// Whether a calculation text refers to the table index as "TAB(n" (n
// 1-based, read from the next three characters). Every occurrence is
// examined: one that is no number does not hide a later one; each such
// occurrence adds a message to Errors.
bool CalcUsesTable(const T_Channel& channel, int tableIndex, std::vector<std::string>& Errors) {
  const std::string text = platform::Cp1252UpperText(channel.Data.Name.SensorInfo.view());
  bool uses = false;
  for (size_t p = text.find("TAB("); p != std::string::npos; p = text.find("TAB(", p + 4)) {
    // For "TAB(3)" the text read is "3)": one digit is counted and the 1-based 3 matches
    // tableIndex 2. At most three digits reach stoi, so it cannot overflow.
    const std::string next = Trim(text.substr(p + 4, 3));
    size_t digits = 0;
    while (digits < next.size() && next[digits] >= '0' && next[digits] <= '9') ++digits;
    if (digits == 0) {
      Errors.push_back("'" + next + "' is not a valid table number");
      continue;
    }
    if (std::stoi(next.substr(0, digits)) - 1 == tableIndex) uses = true;
  }
  return uses;
}

void ShowWarning(const std::string& text, const std::string& caption = {}) {
  platform::Ui().ShowMessage(text, platform::MessageKind::Warning, caption);
}

}  // namespace

// With false, Digits keeps what the caller put there, so callers set it beforehand. The cell is
// read through atomic_ref, which requires that accesses running at the same time to that cell also
// go through one.
bool CurrentChannelDigits(const T_Channel* Channel, std::uint32_t& Digits) {
  if (!HasValueCell(Channel)) return false;
  Digits = FilterActive.load(std::memory_order_relaxed) ? Channel->FilteredDigits()
                                                             : std::atomic_ref<std::uint32_t>(*Channel->Data.Status.LastValue).load(std::memory_order_relaxed);
  return true;
}

bool ChannelUsesTable(const T_Channel* Channel) {
  if (!Channel || !(Channel->Data.Status.Mode & 1)) return false;
  const TLoggerTable* table = TableOfChannel(*Channel);
  // A channel in table mode whose table cannot be found still counts as using one, so its values
  // go through the table handler and not through the calibration.
  if (!table) return true;
  // Mode bit 0x10000 or a table named GAP, in either case, puts the channel back on its own
  // calibration although table mode is set.
  return !(Channel->Data.Status.Mode & 0x10000) &&
         platform::Cp1252UpperText(table->Name.view()) != "GAP";
}

// Unlike ChannelUsesTable, this answers false for a table that cannot be found and ignores both
// the 0x10000 bit and the name GAP. GetChannelValueAsString therefore asks both.
bool ChannelUsesStringTable(const T_Channel* Channel) {
  if (!Channel || !(Channel->Data.Status.Mode & 1)) return false;
  const TLoggerTable* table = TableOfChannel(*Channel);
  return table && (table->Typ & TableTypString);
}

std::int64_t SignedChannelDigits(std::uint32_t Digits, const T_Channel& Channel) {
  const TLoggerChannel& d = Channel.Data;
  // Unsigned digits pass through unchanged, so the result can reach 2^32 - 1; this is why the
  // return type is 64 bits wide.
  if (!(d.Calc.DataType & 1)) return Digits;
  int bits = d.Status.Resolution;
  // SubTyp bit 0x8000 selects where the fixpoint state is read from: the Mode bit when set, the
  // stored formula flag otherwise.
  const bool subTypDecides = (d.Status.SubTyp & 0x8000) != 0;
  const bool fixpoint = subTypDecides ? (d.Status.Mode & 0x8000) != 0 : d.FixFormula.GotFixFormula;
  // Fixpoint digits fill whole bytes, so the sign sits at the top of the storage: a resolution of
  // 12 becomes (12 + 7) / 8 * 8 = 16 bits.
  if (fixpoint) bits = (bits + 7) / 8 * 8;
  // This must come after the fixpoint step because it replaces that width. The signal length is
  // held in bits 8 to 14 of P2, and Mode bit 0x100 lets the AND mask narrow it.
  if (d.Status.Typ & 0x4) {
    bits = (d.Params.P2 >> 8) & 0x7F;
    if (d.Status.Mode & 0x100) bits = MaskWidth(static_cast<std::uint32_t>(d.Calc.MaskValue), bits);
  }
  return SignExtend(Digits, bits);
}

double GetChannelValue(const T_Channel* Channel) {
  std::uint32_t d = 0;
  if (!CurrentChannelDigits(Channel, d)) return 0;
  // The table handler is given the channel and not the digits read above, so the word swap below
  // applies to calibrated values only.
  if (ChannelUsesTable(Channel)) return TableHandler().PhysicalValueOfChannel(*Channel);
  const TLoggerChannel& data = Channel->Data;
  // Exchanges the 16-bit halves before any interpretation, as sign and float exponent sit in the
  // upper half: 0x56781234 becomes 0x12345678.
  if (data.SwapWords && (data.Status.Typ & 0xC) && data.Status.Resolution == 32) d = (d << 16) | (d >> 16);
  return PlainValueOfDigits(*Channel, d);
}

float GetChannelValueOfDigits(const T_Channel* Channel, std::int64_t Digits) {
  if (!HasValueCell(Channel)) return 0;
  if (ChannelUsesTable(Channel))
    return TableHandler().PhysicalValueOfDigits(*Channel, static_cast<std::int32_t>(Digits));
  // Only the low 32 bits of Digits count. A negative number survives this on a signed channel: -1
  // becomes 0xFFFFFFFF and is sign-extended again on the way to the value.
  return SaturateToSingle(PlainValueOfDigits(*Channel, static_cast<std::uint32_t>(Digits)));
}

float ChannelValueOfDigits(const T_Channel* Channel, std::int64_t Digits) {
  return GetChannelValueOfDigits(Channel, Digits);
}

std::string GetChannelValueOfDigitsAsString(const T_Channel* Channel, std::int64_t Digits) {
  if (!HasValueCell(Channel)) return {};
  try {
    return FormatValue(*Channel, GetChannelValueOfDigits(Channel, Digits));
  } catch (const std::exception& e) {
    ProtError(std::string("GetChannelValueAsString excepted: ") + e.what());
    return {};
  }
}

std::string GetChannelValueAsString(const T_Channel* Channel) {
  std::uint32_t d = 0;
  if (!CurrentChannelDigits(Channel, d)) return {};
  try {
    // A string table delivers text, which is returned as it stands; the number format applies only
    // to the numeric paths below.
    if (ChannelUsesTable(Channel) && ChannelUsesStringTable(Channel))
      return TableHandler().StringOfStringTable(*Channel);
    const double value = ChannelUsesTable(Channel) ? TableHandler().PhysicalValueOfChannel(*Channel)
                                                   : PlainValueOfDigits(*Channel, d);
    return FormatValue(*Channel, value);
  } catch (const std::exception& e) {
    ProtError(std::string("GetChannelValueAsString excepted: ") + e.what());
    return {};
  }
}

std::int64_t GetChannelDigitsAfterTable(const T_Channel* Channel) {
  std::uint32_t d = 0;
  // A result of 0 is ambiguous: it stands for a missing value cell, for a failed table lookup
  // (which is logged) and for digits that really are 0.
  if (!CurrentChannelDigits(Channel, d)) return 0;
  try {
    if (ChannelUsesTable(Channel)) return TableHandler().DigitsAfterTable(*Channel);
    return SignedChannelDigits(d, *Channel);
  } catch (const std::exception& e) {
    ProtError(std::string("GetChannelDigitsAfterTable excepted: ") + e.what());
    return 0;
  }
}

std::int32_t GetDigitsOfChannelValue(const T_Channel* Channel, float Value) {
  if (!HasValueCell(Channel)) return 0;
  if (ChannelUsesTable(Channel)) return TableHandler().DigitsOfPhysicalValue(*Channel, Value);
  // Rounds to the nearest whole digit; in the default rounding mode a tie goes to the even
  // neighbour, so 2.5 gives 2.
  const double raw = std::nearbyint(UncalibratedValue(Channel->Data.Calc.Calibration, Value));
  // An unsigned channel reaches 2^32 - 1; such digits travel as the bit
  // pattern of an Integer.
  const double top = (Channel->Data.Calc.DataType & 1) ? std::numeric_limits<std::int32_t>::max()
                                                       : std::numeric_limits<std::uint32_t>::max();
  // Written as a negated range test so that a NaN fails it too. Values out of range give 0 and are
  // not clamped to the nearest end.
  if (!(raw >= std::numeric_limits<std::int32_t>::min() && raw <= top)) return 0;
  // The detour through the unsigned type is needed because converting a double above 2^31 - 1
  // straight to int32 is undefined. 3000000000 comes back as -1294967296.
  if (raw > std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
  return static_cast<std::int32_t>(raw);
}

// Finds a short text for an edit field that still converts back to the same digits, so that
// entering the text unchanged does not move the stored digits.
std::string ChannelValueFieldText(const T_Channel* Channel, std::int64_t Digits) {
  const float value = GetChannelValueOfDigits(Channel, Digits);
  if (!std::isfinite(value)) return "0";
  // Compared through the same conversion: a signed channel's digits come
  // back sign-extended.
  const std::int32_t held = GetDigitsOfChannelValue(Channel, value);
  const auto readsBack = [&](const std::string& t) {
    return GetDigitsOfChannelValue(Channel, static_cast<float>(TextToReal(t))) == held;
  };
  std::string text;
  // With a calibration of slope 1 and offset 0, 16777216 prints as 1.677722e+07 at 7 places and
  // reads back as 16777220; 8 places give the exact number. Nine significant digits are enough to
  // identify a float, so the search ends there.
  for (int precision = 7; precision <= 9; ++precision) {
    text = FormatC("%.*g", precision, static_cast<double>(value));
    if (readsBack(text)) break;
  }
  // A large number shows its digits rather than an exponent.
  if (text.find('e') != std::string::npos && std::fabs(value) >= 1 && std::fabs(value) < 1e15) {
    // 20000000 comes out of the loop as "2e+07" and is shown as "20000000". The long form is taken
    // only if it also leads back to the same digits.
    const std::string whole = FormatC("%.0f", static_cast<double>(value));
    if (readsBack(whole)) text = whole;
  }
  return text;
}

// Builds a display mask wide enough for the values at both ends of the channel's digit range.
std::string ChannelValueMask(const T_Channel* Channel) {
  if (!Channel) return "#####.#";
  // The digits of a float channel are bit patterns, not a range: its ends
  // would be a NaN and the largest Single (a 41-character mask). Its own
  // format stands; the display widens it where a value needs more.
  if ((Channel->Data.Calc.DataType & 2) && Channel->Data.Status.Resolution == 32)
    return FormatToHashMask(Channel->Data.Format.Format);
  const std::int64_t max = ChannelMaxDigits(Channel->Data);
  double lo, hi;
  if (Channel->Data.Calc.DataType & 1) {
    // Splits the unsigned range around zero: a maximum of 4095 gives -2048 here and 2047 for the
    // upper end.
    lo = GetChannelValueOfDigits(Channel, -((max + 1) / 2));
    hi = GetChannelValueOfDigits(Channel, (max - 1) / 2);
  } else {
    lo = GetChannelValueOfDigits(Channel, 0);
    hi = GetChannelValueOfDigits(Channel, max);
  }
  if (hi < lo) std::swap(lo, hi);
  // Works on a copy, so widening the mask leaves the channel's own format alone.
  TFrmtRec format = Channel->Data.Format.Format;
  EnsureFormatDigits(format, std::max(ChannelValuesIntegerDigits(lo), ChannelValuesIntegerDigits(hi)));
  return FormatToHashMask(format);
}

// ---------------------------------------------------------------- tables of a setting

void SetChannelTableName(const TSetting& Setting, T_Channel& Channel) {
  // An index outside the table list leaves the old name in place.
  const std::int32_t nr = Channel.Data.Format.TabNr;
  if (nr >= 0 && nr < static_cast<std::int32_t>(Setting.TableSetting.size()))
    Channel.Data.User.TabellenName = Setting.TableSetting[static_cast<size_t>(nr)].Name.view();
}

void SetChannelTableNames(TSetting& Setting) {
  if (!Setting.ChannelSetting) return;
  for (int i = 0; i < Setting.ChannelSetting->Count(); ++i) {
    T_Channel* channel = Setting.ChannelSetting->GetObject(i);
    if (channel && (channel->Data.Status.Mode & 1)) SetChannelTableName(Setting, *channel);
  }
}

// Writes the table's calibration to both the parameter and the channel; when the channel uses no
// table, both stay unchanged. TabellenName must be up to date before the call, because the table
// is looked up by that name.
void TakeTableCalibration(T_Channel& Channel, TCalibration& Calibration) {
  if (!ChannelUsesTable(&Channel)) return;
  const auto table = TableHandler().EnsureTableLoaded(Channel.Data.User.TabellenName.str(),
                                                      Channel.Data.Status.Resolution, false);
  Calibration.M1 = static_cast<float>(table->M1);
  Calibration.M2 = static_cast<float>(table->M2);
  Calibration.D1 = static_cast<float>(table->D1);
  Calibration.D2 = static_cast<float>(table->D2);
  Channel.Data.Calc.Calibration = Calibration;
  // Multi, Divi and Offset derive from the calibration and would describe the previous one without
  // this call.
  CalibrationToMultiDivi(Channel.Data, false);
}

// Points the channel at the table called Name: first one already in the setting, otherwise a free
// slot that is filled from the table's file. False means that no slot was free, and the channel is
// then unchanged.
bool AttachTableToChannel(TSetting& Setting, T_Channel& Channel, const std::string& Name,
                          std::int32_t TypeBits) {
  const std::string name = platform::Cp1252UpperText(Name);
  auto& tables = Setting.TableSetting;
  // Without a table list only the name can be noted; TabNr keeps its old value.
  if (tables.empty()) {
    Channel.Data.User.TabellenName = name;
    return true;
  }
  const bool anyRomBit = Setting.LoggerSetting.Comm.Adresse >= 0xF0;
  // A slot is free when nothing counts as using it, its type bits allow it and bit 0x200 agrees
  // with TypeBits. Bit 0x80 must agree as well, unless checkBit7 is off or the device address is
  // 0xF0 or higher.
  auto isFree = [&](const TLoggerTable& t, bool checkBit7) {
    return t.UsageCounter == 0 && ((t.Typ & 0xFFF0) == 0 || (t.Typ & 0x40)) &&
           (!checkBit7 || anyRomBit || (t.Typ & 0x80) == (TypeBits & 0x80)) &&
           (t.Typ & 0x200) == (TypeBits & 0x200);
  };
  int freeIndex = -1;
  // Runs downwards and overwrites freeIndex, so the lowest free slot wins. A table with the wanted
  // name ends the search at once, even if a free slot was seen before. Tables numbered 0xF0 and up
  // are not considered.
  for (int i = static_cast<int>(tables.size()) - 1; i >= 0; --i) {
    const TLoggerTable& t = tables[static_cast<size_t>(i)];
    if (t.Number >= 0xF0) continue;
    if (platform::Cp1252UpperText(t.Name.view()) == name) {
      Channel.Data.Format.TabNr = i;
      Channel.Data.User.TabellenName = name;
      return true;
    }
    if (isFree(t, true)) freeIndex = i;
  }
  // Second pass only when no slot matched completely; it drops the demand on bit 0x80 and keeps
  // the others.
  if (freeIndex < 0)
    for (int i = static_cast<int>(tables.size()) - 1; i >= 0; --i)
      if (tables[static_cast<size_t>(i)].Number < 0xF0 && isFree(tables[static_cast<size_t>(i)], false))
        freeIndex = i;
  if (freeIndex < 0) return false;

  TLoggerTable& table = tables[static_cast<size_t>(freeIndex)];
  LoadTableFromTblFile(table, name, TableHasToBeSend(Setting, table));
  // Judged on what was loaded: a table that now has content must reach the
  // device.
  table.HasToBeSend = TableHasToBeSend(Setting, table);
  Channel.Data.Format.TabNr = freeIndex;
  Channel.Data.User.TabellenName = name;
  ReportSettingChange(kSettingChanged, table.Number);
  return true;
}

// Collects the channels that depend on the table, either through their TabNr or through a "TAB(n"
// in their calculation text, and asks before it is replaced. With no such channel the answer is
// true without a question.
bool AskReplaceTable(const TSetting& Setting, int TableIndex) {
  std::vector<std::string> users;
  if (Setting.ChannelSetting) {
    for (int i = 0; i < Setting.ChannelSetting->Count(); ++i) {
      const T_Channel* channel = Setting.ChannelSetting->GetObject(i);
      const TLoggerChannel& d = channel->Data;
      if ((d.Status.Mode & 1) && d.Format.TabNr == TableIndex) users.push_back(ChannelLabel(*channel));
      if ((d.Status.Typ & 0x100) && (d.Status.Mode & 0xC0)) {
        std::vector<std::string> errors;
        if (CalcUsesTable(*channel, TableIndex, errors)) users.push_back(ChannelLabel(*channel));
        // An unreadable table number is only logged; it neither counts as a use nor stops the
        // search.
        for (const std::string& e : errors)
          ProtError("Parsing calc line of channel " + std::to_string(d.User.ChannelNr) + " excepted: " + e);
      }
    }
  }
  if (users.empty()) return true;
  std::string text = SettingsServices().TranslatorText(1100011) + "\r";
  for (const auto& u : users) text += u + "\r";
  text += SettingsServices().TranslatorText(1100012);
  // Replacing a table in use needs the user's yes; without a user it is no.
  return platform::Ui().AskYesNo(text, false);
}

bool ImportTableFile(TSetting& Setting, int TableIndex, const std::string& FileName) {
  namespace fs = std::filesystem;
  TSearchSuspendGuard suspend;
  if (TableIndex < 0 || TableIndex >= static_cast<int>(Setting.TableSetting.size())) return false;
  if (!AskReplaceTable(Setting, TableIndex)) return false;

  auto& services = SettingsServices();
  const fs::path source(platform::NativePath(FileName));
  for (const std::string& folder : {services.TablePath(), services.EventPath()}) {
    if (folder.empty()) continue;
    const fs::path target = fs::path(folder) / source.filename();
    std::error_code ec;
    // Skips a folder that already holds this very file, so that it is not copied onto itself.
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) continue;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    // A failed copy does not end the import; it is logged and the next folder is tried.
    if (ec)
      ProtError("Copying table file " + LogPath(source.string()) + " to " +
                LogPath(target.string()) + " failed: " + ec.message());
  }
  TableHandler().EntladeTabelleWennVorhanden(platform::PathToText(source.filename().string()));
  // Loaded into a separate record, so a refusal below leaves the setting's table untouched.
  TLoggerTable file;
  LoadTableFromTblFile(file, platform::PathToText(source.stem().string()), false);

  TLoggerTable& target = Setting.TableSetting[static_cast<size_t>(TableIndex)];
  int refusal = 0;
  // The first mismatch decides the message. Both sides must agree on being a string table, and the
  // file must fit the slot in entries and resolution, where 0 in the slot means no limit. Bit
  // 0x800 is demanded only when the slot has it.
  if ((file.Typ & TableTypString) && !(target.Typ & TableTypString)) refusal = 4003003;
  else if ((target.Typ & TableTypString) && !(file.Typ & TableTypString)) refusal = 4003004;
  else if (target.MaxEntries != 0 && target.MaxEntries < file.Count) refusal = 4003000;
  else if (target.Resolution != 0 && target.Resolution < file.Resolution) refusal = 4003001;
  else if ((target.Typ & 0x800) && !(file.Typ & 0x800)) refusal = 4003002;
  if (refusal) {
    ShowWarning(services.TranslatorText(refusal));
    return false;
  }

  // Takes the bits of 0xE0F from the file and those of 0xF3F0 from the slot: file 0x0803 and slot
  // 0x0040 give 0x0843. Bit 0x200 is in both masks, so it is set when either side has it.
  target.Typ = (file.Typ & 0xE0F) | (target.Typ & 0xF3F0);
  target.Name = file.Name.view().substr(0, 20);
  target.Count = file.Count;
  target.Calc = file.Calc;
  target.Index = file.Index;
  target.Strings = file.Strings;
  target.Values = file.Values;
  target.Dimension = file.Dimension;
  target.IC_Count = file.IC_Count;
  target.InputCalibrations = file.InputCalibrations;
  target.ContentsRead = true;
  // Must follow the assignments above, since the decision depends on the new contents.
  target.HasToBeSend = TableHasToBeSend(Setting, target);
  if (Setting.ChannelSetting) {
    for (int i = 0; i < Setting.ChannelSetting->Count(); ++i) {
      T_Channel* channel = Setting.ChannelSetting->GetObject(i);
      if ((channel->Data.Status.Mode & 1) && channel->Data.Format.TabNr == TableIndex) {
        // The name has to be set first, because TakeTableCalibration finds the table by it. The
        // local calibration merely receives the second copy; the channel itself is updated inside
        // the call.
        channel->Data.User.TabellenName = target.Name.view();
        TCalibration calibration;
        TakeTableCalibration(*channel, calibration);
      }
    }
  }
  ReportSettingChange(kSettingChanged, target.Number);
  return true;
}

// Finds the digits that show the same physical value under the new calibration. If the slope
// changes from 1 to 0.5 with no offset, 100 becomes 200.
std::int32_t RecalcDigitsAfterFormulaChange(std::int32_t Digits, const TCalibration& OldCalibration,
                                            const TCalibration& NewCalibration) {
  // Double precision throughout: a Single would move large digits by up to
  // 128 (its step near 2^31).
  const double value = CalibratedValue(OldCalibration, Digits);
  const double digits = std::nearbyint(UncalibratedValue(NewCalibration, value));
  // A value without usable digits is logged and the old digits are kept, so the caller cannot tell
  // this from an unchanged result.
  if (!std::isfinite(value) || !std::isfinite(digits) ||
      digits < std::numeric_limits<std::int32_t>::min() || digits > std::numeric_limits<std::int32_t>::max()) {
    ProtError("Error in RecalcDigitsAfterFormulaChange: the value of digits " + std::to_string(Digits) +
              " has no digits under the new calibration");
    return Digits;
  }
  return static_cast<std::int32_t>(digits);
}

// Pairs channels by position and converts the limits of the old setting, so running it twice gives
// the same result. Where the calibration differs, limits already present in the new setting are
// overwritten; where it is equal, they stay.
void RecalcWarnLimits(const TSetting& OldSetting, TSetting& NewSetting) {
  if (!OldSetting.ChannelSetting || !NewSetting.ChannelSetting) return;
  const int n = std::min(OldSetting.ChannelSetting->Count(), NewSetting.ChannelSetting->Count());
  for (int i = 0; i < n; ++i) {
    const TLoggerChannel& o = OldSetting.ChannelSetting->GetObject(i)->Data;
    TLoggerChannel& c = NewSetting.ChannelSetting->GetObject(i)->Data;
    if (o.Calc.Calibration == c.Calc.Calibration) continue;
    c.Params.MinWarn = RecalcDigitsAfterFormulaChange(o.Params.MinWarn, o.Calc.Calibration, c.Calc.Calibration);
    c.Params.MaxWarn = RecalcDigitsAfterFormulaChange(o.Params.MaxWarn, o.Calc.Calibration, c.Calc.Calibration);
  }
}

bool AdjustFixOffset(T_Channel& Channel, std::int32_t Digits, double Target) {
  const double diff = Target - GetChannelValueOfDigits(&Channel, Digits);
  const TCalc& calc = Channel.Data.Calc;
  double d = 0;
  // One step of the offset moves the value by Multi / Divi, so the missing amount is divided by
  // that: with Multi 1 and Divi 10, a difference of 0.5 adds 5. The calibration slope M1 / D2
  // serves when Multi is 0; if both are 0 the offset stays as it is.
  if (calc.Multi != 0) d = std::nearbyint(diff * calc.Divi / calc.Multi);
  else if (calc.Calibration.M1 != 0) d = std::nearbyint(diff * calc.Calibration.D2 / calc.Calibration.M1);
  const double n = Channel.Data.FixFormula.FixOffset + d;
  // The offset must fit a signed 16-bit number. The negated test also rejects a NaN, and nothing
  // has been changed by then.
  if (!(n >= -32768 && n <= 32767)) return false;
  Channel.Data.FixFormula.FixOffset = static_cast<std::int32_t>(n);
  // The pending formula gets the same offset, so that it does not differ from the active one.
  Channel.Data.FixFormula.TempFixOffset = static_cast<std::int32_t>(n);
  return true;
}

namespace {

// Value i of the buffer widened to 32 bits: 1- and 2-byte values unsigned,
// wider ones by their low 32 bits.
std::uint32_t TableValueAt(const Kanal_Werte_Ptr& k, int i) {
  // ElementSize may be negative; only its magnitude is the byte width.
  const int size = std::abs(static_cast<int>(k.ElementSize));
  if (size == 0) return 0;
  const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(size);
  // An element that would reach past the buffer reads as 0.
  if (at + static_cast<std::size_t>(size) > k.Buffer.size()) return 0;
  std::uint32_t v = 0;
  for (int b = 0; b < size && b < 4; ++b) v |= static_cast<std::uint32_t>(k.Buffer[at + static_cast<std::size_t>(b)]) << (8 * b);
  return v;
}

// Appends the low byte first whatever the byte order of the machine: 0x12345678 is written as 78
// 56 34 12.
void PutWord32(std::string& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
}

}  // namespace

// Writes a 12-byte header of count, Rate and a zero word, then 4 bytes per value whatever the
// element size was, so three values make 24 bytes. The contents are built in memory first and
// handed over in one call.
bool SaveValuesToFile(const Kanal_Werte_Ptr& Values, const std::string& FileName, std::int32_t Rate,
                      std::string* Reason) {
  const int n = KP_Count(Values);
  std::string bytes;
  bytes.reserve(12 + 4 * static_cast<std::size_t>(std::max(n, 0)));
  PutWord32(bytes, static_cast<std::uint32_t>(n));
  PutWord32(bytes, static_cast<std::uint32_t>(Rate));
  PutWord32(bytes, 0);
  for (int i = 0; i < n; ++i) PutWord32(bytes, TableValueAt(Values, i));
  return platform::WriteFileAtomic(FileName, bytes, Reason);
}

std::string ErrorFlagsText(const std::string& TableName, std::int32_t Flags) {
  // Zero is answered here without a table lookup.
  if (Flags == 0) return "*  No error bit set!  *";
  return TableHandler().StringOfStringTableByNameAndDigits(TableName, Flags);
}

void ModuleErrorFlagsReport(const TSetting& Setting, const std::string& TableName) {
  // Cuts at each '/'; a text without one gives a single part, even when it is empty.
  auto split = [](const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find('/', start)) != std::string::npos; start = p + 1)
      parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    return parts;
  };
  const auto set = split(ErrorFlagsText(TableName, Setting.LoggerSetting.Status.Error));
  // -1 has all 32 bits set, which asks the table for the names of all flags at once.
  const auto all = split(ErrorFlagsText(TableName, -1));
  std::string text = "The folowing error flags of the module are set: \r\r";
  for (size_t i = 0; i < set.size(); ++i) text += (i ? "\r" : "") + set[i];
  text += "\r\r\rNOT set error flags are: \r\r";
  bool first = true;
  for (const auto& flag : all) {
    // Flags are compared by their text, so two with the same wording count as one. With no error
    // set, the other list holds only the "no error" sentence and the flags named by the table
    // appear as not set.
    if (std::find(set.begin(), set.end(), flag) != set.end()) continue;
    text += (first ? "" : "\r") + flag;
    first = false;
  }
  platform::Ui().ShowMessage(text, platform::MessageKind::Information);
}
