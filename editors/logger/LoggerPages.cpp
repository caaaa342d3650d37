/*
 * Converts between the logger setting's stored values and the texts, check states, page flags and
 * positions that the setting pages show. Most functions work one way, from setting to display;
 * mode bits, clock, gap, mounting angle and regression also have a store function that reverses
 * the conversion, so the two halves of such a pair must change together. Only DDDView reads from
 * disk. The helpers at the top supply number formatting, splitting and bounded rounding for the
 * rest.
 */
#include "editors/logger/LoggerPages.h"
#include "settings/TextHelpers.h"

#include "frame/SettingsHelpers.h"
#include "platform/DelphiMath.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/MyMemIniFile.h"
#include "settings/TextTrim.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

std::string Dec(std::int64_t v) { return std::to_string(v); }

// Nearest whole number (halves to even) held in T; values beyond T's range
// end at its limits, a value that is no number gives 0. The fields take user
// entries that their masks bound, so this only guards against the odd one.
template <typename T>
T RoundInto(double v) {
  // Infinities also give 0 here instead of a limit.
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  // The limits are checked before the cast, since converting a floating value outside T's range is
  // undefined.
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

std::vector<std::string> LoggerPagesSplitAt(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part is added even when empty, so n separators give n + 1 parts: "a,,b" gives three,
  // and an empty text gives one empty part.
  out.push_back(cur);
  return out;
}

// True for an empty text as well, which lets StoreClock clear a field.
bool DigitsOnly(const std::string& t) {
  for (unsigned char c : t)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string Two(int v) { return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v); }

// The shortest text that gives the value back, as the system writes a
// floating value (at most 15 significant digits).
std::string FloatText(double v) { return FormatC("%.15g", v); }

}  // namespace

std::string HexText(std::int32_t Value) {
  char buf[16];
  // The unsigned cast makes negative values print as their bit pattern: -1 gives FFFFFFFF.
  std::snprintf(buf, sizeof buf, "%08X", static_cast<std::uint32_t>(Value));
  return buf;
}

TSamplingItems SamplingRateItems(const TLoggerSetting& Setting) {
  TSamplingItems r;
  const std::int32_t rate = Setting.SamplingRate;
  if (Setting.GotPossibleRates) {
    for (std::int32_t v : Setting.PossibleBaseRates) {
      // A zero ends the list of rates. If the current rate is not among those before it, Selected
      // keeps its initial value.
      if (v == 0) break;
      if (v == rate && r.Selected < 0) r.Selected = static_cast<int>(r.Items.size());
      r.Items.push_back(Dec(v));
    }
    return r;
  }
  // Without a list from the device, choices are built around the current rate: 400 gives 1600,
  // 800, 400, 200, 100. The multiplication is done in 64 bits so that a large rate cannot
  // overflow.
  r.Items = {Dec(std::int64_t{rate} * 4), Dec(std::int64_t{rate} * 2), Dec(rate)};
  // Halves and quarters appear only when they are whole: 50 offers 25 but no quarter.
  if (rate % 2 == 0) r.Items.push_back(Dec(rate / 2));
  if (rate % 4 == 0) r.Items.push_back(Dec(rate / 4));
  // Index of the unchanged rate, which follows the two multiples.
  r.Selected = 2;
  return r;
}

std::int32_t SamplingRateFromText(const std::string& Text, std::int32_t Fallback) {
  const std::string t = Trim(Text);
  // An empty text means 400, not Fallback; Fallback is for texts that are no whole 32-bit number.
  if (t.empty()) return 400;
  try {
    std::size_t used = 0;
    const long long v = std::stoll(t, &used);
    // stoll stops at the first character it cannot use, so comparing the used length rejects a
    // text such as "400x".
    if (used != t.size() || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
      return Fallback;
    return static_cast<std::int32_t>(v);
  } catch (const std::exception&) {
    return Fallback;
  }
}

std::vector<std::string> RateDivItems(const TLoggerSetting& Setting, const std::string& ComboText) {
  std::int32_t rate = Setting.SamplingRate;
  {
    const std::string t = Trim(ComboText);
    // A rate typed in the combo box takes precedence over the stored one, so the figures follow
    // the entry before it is saved.
    if (!t.empty()) rate = SamplingRateFromText(t, Setting.SamplingRate);
  }
  std::vector<std::string> items;
  for (const TLoggerRateDivArray& dividers : Setting.RateDivArrayArray) {
    std::string item;
    for (std::size_t i = 0; i < dividers.size(); ++i) {
      if (i) item += " / ";
      // A zero divider gives no figure; the device never sends one.
      item += dividers[i] == 0 ? std::string("0") : FloatText(static_cast<double>(rate) / dividers[i]);
    }
    items.push_back(item);
  }
  return items;
}

TFigureList StatusFigures(const TLoggerSetting& s) {
  return {{"Typ", Dec(s.Status.Typ)},       {"Subtyp", HexText(s.Status.SubTyp)},
          {"Status", HexText(s.Status.Status)}, {"Error", HexText(s.Status.Error)},
          {"Resets", Dec(s.Status.Resets)}, {"Totalresets", Dec(s.Status.TotalResets)}};
}

TFigureList MemoryListFigures(const TLoggerMemory& m) {
  return {{"Error", Dec(m.Error)},
          {"StopAdresse", Dec(m.StopAdresse)},
          {"Memory runs", Dec(m.SpeicherLaeufe)},
          {"Compression", Dec(m.Compression)},
          {"Number of banks", Dec(m.AnzBank)},
          {"Blocksize", Dec(m.BankSize)}};
}

std::string MinTelvanoText(std::int32_t v) {
  if (v == 0) return "n.a.";
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return "20??.?." + Dec((u >> 16) & 0xFF) + "." + Dec((u >> 8) & 0xFF) + "." + Dec(u & 0xFF);
}

std::string KernelText(const TLoggerVersion& v) {
  if (!v.GotFWDef) return "n.a.";
  const std::uint32_t u = static_cast<std::uint32_t>(v.KernelVer);
  return Dec(u >> 24) + "." + Dec((u >> 16) & 0xFF) + "." + Dec((u >> 8) & 0xFF) + "." + Dec(u & 0xFF);
}

TFigureList VersionFigures(const TLoggerVersion& v) {
  // Figures passed through fw read "n.a." until the firmware definition has been received; the
  // others are shown regardless.
  const auto fw = [&](const std::string& t) { return v.GotFWDef ? t : std::string("n.a."); };
  return {{"Seriennr.", HexText(v.SerienNr)},
          {"Quartz", Dec(v.Quarz)},
          {"HW Version", Dec(v.HardwareNr)},
          {"HW Revision", Dec(v.RevisionsNr)},
          {"Bootsoftwarenr.", Dec(v.BootVer)},
          {"Boot type", Dec(v.BootType)},
          {"Date", v.Date},
          {"Time", v.Time},
          {"Typ", Dec(v.Typ)},
          {"Softwarenr.", Dec(v.SoftwareNr)},
          {"HW Type", fw(Dec(v.HW_Typ))},
          {"Version", fw(Dec(v.FW_Version))},
          {"Revision", fw(Dec(v.FW_Revision))},
          {"FW-Nr.", fw(Dec(v.FW_Number))},
          {"Firmware", fw(v.FW_Name)},
          {"Boot Revision", fw(Dec(v.BootRevision))},
          {"Boot firmware", v.Boot_Name.empty() ? std::string("n.a.") : fw(v.Boot_Name)},
          {"Kernelversion", KernelText(v)},
          {"Min Telvano", MinTelvanoText(v.MinTelvanover)}};
}

std::string BootGroupCaption(const std::string& FormText, const TLoggerVersion& v) {
  if (v.BootDate.empty()) return FormText;
  return FormText + "  (" + v.BootDate + " " + v.BootTime + ")";
}

TFigureList CommFigures(const TLoggerComm& c) {
  char adr[8];
  // The mask limits the address to two hex digits, which keeps the text within the small buffer.
  std::snprintf(adr, sizeof adr, "0x%02X", static_cast<unsigned>(c.Adresse) & 0xFFu);
  std::string rates;
  for (std::size_t i = 0; i < c.PossibleRates.size(); ++i) rates += (i ? ", " : "") + Dec(c.PossibleRates[i]);
  return {{"Adress", adr},
          {"COM-Baud", Dec(c.COMBaud)},
          {"DTX-Baud", Dec(c.DTXBaud)},
          {"Buffersize", Dec(c.BufferSize)},
          {"Possible COM-Rates", rates}};
}

TModeView ModeView(const TLoggerSetting& s, bool IntelFormat, bool RoutingChangeable) {
  TModeView v;
  for (std::size_t i = 0; i < kModeBits.size(); ++i) v.Boxes[i].Checked = (s.Status.Mode & kModeBits[i]) != 0;
  // Set after the loop so that IntelFormat, not the mode bit, decides this box.
  v.Boxes[4].Checked = IntelFormat;
  v.Boxes[4].Enabled = (s.Status.SubTyp & 0x40) != 0;
  v.Boxes[5].Enabled = (s.Status.SubTyp & 0x2000) != 0;
  v.GroupEnabled = RoutingChangeable;
  v.VarCanEnabled = (s.Status.SubTyp & 0x20000) != 0;
  v.VarCanChecked = (s.Status.Mode & 0x20000) != 0;
  v.FactoryVisible = (static_cast<std::uint32_t>(s.Status.Status) & 0x20000000u) != 0;
  v.DealerVisible = (static_cast<std::uint32_t>(s.Status.Status) & 0x10000000u) != 0;
  return v;
}

// Counterpart of ModeView: box i belongs to kModeBits[i] in both. It starts from the old Mode, so
// bits without a box survive.
std::int32_t StoreModeBits(std::int32_t Mode, const std::array<bool, 6>& Checked, bool VarCanEnabled,
                           bool VarCanChecked) {
  std::uint32_t m = static_cast<std::uint32_t>(Mode);
  for (std::size_t i = 0; i < kModeBits.size(); ++i) {
    const std::uint32_t bit = static_cast<std::uint32_t>(kModeBits[i]);
    m = Checked[i] ? (m | bit) : (m & ~bit);
  }
  // While the box is disabled its check state is ignored and the stored bit stays as it was.
  if (VarCanEnabled) m = VarCanChecked ? (m | 0x20000u) : (m & ~0x20000u);
  return static_cast<std::int32_t>(m);
}

// Eight entries or fewer keep the page hidden.
bool DebugPageShown(const TLoggerDebug& Debug) { return Debug.size() > 8; }

std::vector<std::array<std::string, 3>> DebugRows(const TLoggerDebug& Debug) {
  std::vector<std::array<std::string, 3>> rows;
  for (std::size_t k = 0; k < Debug.size(); ++k) {
    std::string dec = Dec(Debug[k]);
    // Pads on the left to eight characters to align the column; longer numbers are not cut.
    if (dec.size() < 8) dec.insert(0, 8 - dec.size(), ' ');
    rows.push_back({Dec(static_cast<std::int64_t>(k) + 1), HexText(Debug[k]), dec});
  }
  return rows;
}

std::vector<std::string> OpModeItems(const std::string& List) {
  // Splitting an empty list would give one blank item instead of none.
  if (List.empty()) return {};
  return LoggerPagesSplitAt(List, ',');
}

std::array<std::string, 6> ClockTexts(const TLoggerTimeRec& t) {
  return {std::string(t.YearStr.view()), std::string(t.MonthStr.view()), std::string(t.DayStr.view()),
          std::string(t.HourStr.view()), std::string(t.MinStr.view()),   std::string(t.SecStr.view())};
}

// Each field is judged on its own: a text with anything but digits leaves the old value standing,
// and a long one is cut, so "20245" is stored as "2024".
void StoreClock(TLoggerTimeRec& t, const std::array<std::string, 6>& x) {
  if (DigitsOnly(x[0])) t.YearStr = x[0].substr(0, 4);
  if (DigitsOnly(x[1])) t.MonthStr = x[1].substr(0, 2);
  if (DigitsOnly(x[2])) t.DayStr = x[2].substr(0, 2);
  if (DigitsOnly(x[3])) t.HourStr = x[3].substr(0, 2);
  if (DigitsOnly(x[4])) t.MinStr = x[4].substr(0, 2);
  if (DigitsOnly(x[5])) t.SecStr = x[5].substr(0, 2);
}

std::array<std::string, 6> SystemTimeTexts(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  return {Dec(Year), Two(Month), Two(Day), Two(Hour), Two(Minute), Two(Second)};
}

TAddOpModeLayout AddOpModeLayout(const TLoggerSetting& s, int FrameWidth, int FrameHeight, int PageWidth) {
  TAddOpModeLayout l;
  // Counted in a pass of its own, because both the gap and the choice between one and two columns
  // depend on the total.
  for (const TLoggerAddOpModes& m : s.AdditionalOpModes)
    if (m.GotOpModes) ++l.Count;
  l.Gap = l.Count < 6 ? 10 : 0;
  int i = 0;
  for (int g = 0; g < AdditionalOpModeGroups; ++g) {
    // Groups without modes do not advance i, so the shown ones close up without holes.
    if (!s.AdditionalOpModes[static_cast<std::size_t>(g)].GotOpModes) continue;
    TAddOpModePlace p;
    p.Group = g;
    p.Top = (FrameHeight + l.Gap) * (i % 8);
    if (l.Count <= 8)
      p.Left = (PageWidth - FrameWidth) / 2;
    else
      p.Left = i < 8 ? PageWidth / 2 - FrameWidth - 10 : PageWidth / 2 + 10;
    l.Places.push_back(p);
    ++i;
  }
  return l;
}

// The stored length is nine tenths of the shown one: 900 shows as 1000, and 1000 stores as 900.
std::int32_t GapTrackLengthShown(std::int32_t P1) { return RoundInto<std::int32_t>(P1 / 0.9); }
std::int32_t GapTrackLengthStored(double Metres) { return RoundInto<std::int32_t>(Metres * 0.9); }
// Stored in thousandths, again at nine tenths: 90000 shows as 100 seconds. The shown value is
// whole seconds, so 90500 shows as 101, which stores as 90900.
std::int32_t GapLaptimeShown(std::int32_t P1) { return RoundInto<std::int32_t>(P1 * 0.001 / 0.9); }
std::int32_t GapLaptimeStored(double Seconds) { return RoundInto<std::int32_t>(Seconds * 0.9 / 0.001); }

TGapChannels FindGapChannels(const TSetting& Setting) {
  TGapChannels g;
  // Without a channel list both channel pointers keep their initial values, and only the tables
  // are searched.
  if (const T_Channels* ch = Setting.ChannelSetting.get()) {
    g.Laptime = ch->FindByNameAndTyp("Laptime", 0x20);
    g.Gap = ch->FindByNameAndTyp("GAP", 0x20);
  }
  for (const TLoggerTable& t : Setting.TableSetting) {
    std::string n(t.Name.view());
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == "GAP") g.TablePresent = true;
  }
  // Until the channels have been read the page is shown regardless; afterwards it needs the table
  // and both channels.
  g.PageShown = !Setting.ChannelRead || (g.TablePresent && g.Laptime && g.Gap);
  return g;
}

double MountAngleShown(std::int16_t Angle) { return Angle / 100.0; }
// Held in hundredths of a degree: 12.34 stores as 1234. RoundInto ends at the 16-bit limits, so
// 400 degrees stores as 32767.
std::int16_t MountAngleStored(double Degrees) { return RoundInto<std::int16_t>(Degrees * 100); }
double RegressionShown(std::int32_t Regression, std::int32_t SamplingRate) {
  // Stored as a number of samples: 200 at a rate of 400 shows as 0.5 seconds. A rate of 0 shows 0
  // instead of dividing by it.
  return SamplingRate == 0 ? 0.0 : static_cast<double>(Regression) / SamplingRate;
}
std::int32_t RegressionStored(double Seconds, std::int32_t SamplingRate) {
  return RoundInto<std::int32_t>(Seconds * SamplingRate);
}

std::array<bool, kLoggerPageCount> PageVisibility(const TSetting& Setting, bool CalibrationFile, bool IsDisplay) {
  std::array<bool, kLoggerPageCount> v{};
  const TLoggerSetting& s = Setting.LoggerSetting;
  if (CalibrationFile) {
    v[kDDDPage] = true;
  } else {
    for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage}) v[p] = true;
    v[kDashboardPage] = IsDisplay;
  }
  // From here on each page depends only on what the setting holds, for calibration files too.
  v[kOpModePage] = s.OpModes.GotOpModes;
  v[kDebugPage] = DebugPageShown(s.Debug);
  v[kGapPage] = FindGapChannels(Setting).PageShown;
  v[kClockPage] = s.TimeRec.GotTimeRec;
  v[kMountPosPage] = s.MountPos.GotMountPos;
  bool anyAdd = false;
  for (const TLoggerAddOpModes& m : s.AdditionalOpModes) anyAdd = anyAdd || m.GotOpModes;
  v[kAddOpModePage] = anyAdd;
  v[kLedPage] = s.LEDLine.GotLEDLine;
  return v;
}

TDDDView DDDView(const std::string& FileName, int ChannelCount) {
  TDDDView v;
  std::string folder = platform::NativePath(FileName);
  const auto slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  v.Folder = folder;
  v.Channels = Dec(ChannelCount);
  const auto last = folder.rfind('/');
  const std::string lastName = last == std::string::npos ? folder : folder.substr(last + 1);
  // The header file is named after its folder: for a file in "/data/Run7" this looks for
  // "/data/Run7/Run7.HED".
  const auto hed = platform::FindPathNoCase(folder + "/" + lastName + ".HED");
  // Folder and channel count are already filled in, so they are shown even without a header file.
  if (!hed || !std::filesystem::is_regular_file(*hed)) return v;
  TMyMemIniFile ini(*hed, true);
  v.LoggerName = ini.ReadString("Download", "Loggername", "");
  const std::string run = Trim(ini.ReadString("Download", "Run recording [s]", "0"));
  const double seconds = TextToReal(run);
  // A zero or non-finite recording time leaves Length untouched.
  if (seconds != 0 && std::isfinite(seconds)) {
    std::string text, unit;
    FormatDuration(seconds, 0, 1, text, unit);
    v.Length = text + " " + unit;
  }
  const std::string mileage = Trim(ini.ReadString("Download", "Mileage calculated", "n.a."));
  if (mileage != "n.a.") {
    // Keeps the part before the first bracket, so "123 km (x)" gives "123 km"; without a bracket
    // cut is npos and the whole text is taken.
    const auto cut = mileage.find_first_of("()");
    v.Mileage = TrimRight(mileage.substr(0, cut));
  }
  return v;
}
