/*
 * Translates between a display's stored setting and the numbers its sheets show: the screen
 * values, and eight shift-light steps kept as raw digits in channels. Reading, writing and
 * predicting a step all pick the holder the same way: a text-form channel wins, and LED channels
 * count just for the big kind without one, so a change to that choice belongs in all three. Digits
 * become steps through a channel's conversion, the text channel's own or that of an LED channel's
 * source, and are then rounded. No state is kept here between calls.
 */
#include "editors/logger/KitDisplayModel.h"

#include <cmath>

#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

constexpr std::size_t kMaxAdditional = 255;

// Accepts bare digits alone: an empty item, a sign or a "0x" prefix fails.
bool IsHexItem(const std::string& item) {
  if (item.empty()) return false;
  for (char c : item)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Ties go to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundStep(float value) {
  const double r = std::nearbyint(static_cast<double>(value));
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0;
  // converting such a value to int would be undefined.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int>(r);
}

// An incomplete text is still used: it causes a warning, and its missing items go through the
// conversion as digits 0.
TShiftSteps StepsOfText(const T_Channel& channel) {
  bool complete = true;
  const TShiftDigits digits = ShiftLightTextDigits(channel.Data.Additional.str(), &complete);
  if (!complete)
    ProtWarning("Display shift light text of channel " + channel.Data.Name.Name.str() +
                " holds fewer than eight hexadecimal steps: \"" + channel.Data.Additional.str() + "\"");
  TShiftSteps steps{};
  for (int k = 0; k < kShiftSteps; ++k) steps[k] = RoundStep(GetChannelValueOfDigits(&channel, digits[k]));
  return steps;
}

// Starts from the digits already held, so a step the mask leaves out is not converted again. A
// null mask writes all eight.
void WriteText(T_Channel& channel, const TShiftSteps& steps, const TShiftMask* only) {
  TShiftDigits digits = ShiftLightTextDigits(channel.Data.Additional.str(), nullptr);
  for (int k = 0; k < kShiftSteps; ++k)
    if (!only || (*only)[k]) digits[k] = GetDigitsOfChannelValue(&channel, static_cast<float>(steps[k]));
  channel.Data.Additional = ShiftLightTextWithDigits(channel.Data.Additional.str(), digits);
}

}  // namespace

bool IsBigDash(const TLoggerSetting& s) { return (s.Status.SubTyp & 0xF) == 2 || s.Status.Typ == 254; }

bool IsBigDashHQ(const TLoggerSetting& s) { return s.Status.Typ == 254; }

bool IsMidiDash(const TLoggerSetting& s) {
  return s.Status.Typ == 255 && s.Version.HardwareNr == 9 && s.Version.RevisionsNr == 6;
}

// Mini is the fallback for every display that is neither midi nor big, not a kind that is
// recognised by itself.
TKitDashKind KitDashKind(const TLoggerSetting* Display) {
  if (!Display) return TKitDashKind::None;
  if (IsMidiDash(*Display)) return TKitDashKind::Midi;
  if (IsBigDash(*Display)) return TKitDashKind::Big;
  return TKitDashKind::Mini;
}

int KitBackLightMax(TKitDashKind Kind) { return Kind == TKitDashKind::Mini ? 1 : 4; }

std::string BigDashPictureName(const TLoggerSetting& Setting) {
  return IsBigDashHQ(Setting) ? "Telvano_BigDashHQ.BMP" : "Telvano_BigDash.BMP";
}

// Matrix 5 and Segment 3 give 5 + 3 * 256 = 773, which splits back into 5 and 3. Matrix must lie
// in 0..255, since it is added unmasked and would carry into the segment byte.
int KitContrast(int Matrix, int Segment) { return Matrix + (Segment & 0xFF) * 256; }
int KitContrastMatrix(int Contrast) { return Contrast & 0xFF; }
int KitContrastSegment(int Contrast) { return (Contrast >> 8) & 0xFF; }

TKitScreenValues ReadKitScreenValues(TLoggerSetting& Setting) {
  if (!Setting.Display.Line9Received) UnpackDisplayStatus(Setting);
  const TLoggerDisplay& d = Setting.Display;
  return {d.BackLight, d.Brightness, KitContrastMatrix(d.Contrast), KitContrastSegment(d.Contrast)};
}

void StoreKitScreenValues(TLoggerSetting& Setting, TKitDashKind Kind, const TKitScreenValues& Values) {
  TLoggerDisplay& d = Setting.Display;
  d.BackLight = Values.BackLight;
  d.Brightness = Values.Brightness;
  // The two bars hold bits 0..15; bits above them no bar shows stay.
  if (Kind == TKitDashKind::Big)
    d.Contrast = static_cast<std::int32_t>((static_cast<std::uint32_t>(d.Contrast) & 0xFFFF0000u) |
                                           (static_cast<std::uint32_t>(KitContrast(Values.Matrix, Values.Segment)) & 0xFFFFu));
  // Packing comes last because it must see the new values; otherwise the next read would unpack
  // the old status words over them.
  if (!d.Line9Received) PackDisplayStatus(Setting);
}

// The whole second byte of the sub-type must equal 1, whereas the LED form tests bit 8 alone:
// 0x0300 can pass there but not here.
bool IsShiftLightTextChannel(const T_Channel& Channel) {
  const TLoggerChannel& d = Channel.Data;
  return (d.Status.Typ & ChTypOutput) && ((d.Status.SubTyp >> 8) & 0xFF) == 1 && !d.Additional.empty();
}

T_Channel* FindShiftLightTextChannel(const T_Channels* Channels) {
  if (!Channels) return nullptr;
  for (int i = Channels->Count() - 1; i >= 0; --i)
    if (T_Channel* c = Channels->GetObject(i); c && IsShiftLightTextChannel(*c)) return c;
  return nullptr;
}

T_Channel* FindShiftLightLedChannel(const T_Channels* Channels, int n) {
  if (!Channels || n < 1) return nullptr;
  int found = 0;
  for (int i = 0; i < Channels->Count(); ++i) {
    T_Channel* c = Channels->GetObject(i);
    if (!c) continue;
    const TLoggerChannel& d = c->Data;
    // The counter stands last in the condition, so it rises just for channels that pass the other
    // tests; n counts matches, not list positions.
    if ((d.Status.Typ & ChTypOutput) && (d.Status.SubTyp & 0x100) && d.LEDUsage.GotLEDUsage && ++found == n) return c;
  }
  return nullptr;
}

T_Channel* LedSourceChannel(const T_Channels* Channels, const T_Channel& Led) {
  if (!Channels) return nullptr;
  return Channels->GetObject(Led.Data.Params.P3 & 0xFFFF);
}

// Lines are joined without a separator, so an item may run across two of them: "A=0010,00" and
// "B=20," give "0010,0020,". A line without "=" adds nothing.
TShiftDigits ShiftLightTextDigits(const std::string& Additional, bool* Complete) {
  std::string joined;
  for (const std::string& line : SplitTextLines(Additional)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) joined += line.substr(eq + 1);
  }
  TShiftDigits digits{};
  bool complete = true;
  std::size_t start = 0;
  for (int k = 0; k < kShiftSteps; ++k) {
    // Keeps substr from throwing once the text is used up. After "0010," start equals the size 5,
    // so one empty item is still read and marks the text incomplete; then start is 6 and the rest
    // are skipped, staying 0.
    if (start > joined.size()) {
      complete = false;
      continue;
    }
    std::size_t end = joined.find(',', start);
    if (end == std::string::npos) end = joined.size();
    const std::string item = Trim(joined.substr(start, end - start));
    start = end + 1;
    if (!IsHexItem(item)) complete = false;
    digits[k] = HexTextToInt(item);
  }
  if (Complete) *Complete = complete;
  return digits;
}

std::string ShiftLightTextWithDigits(const std::string& Additional, const TShiftDigits& Digits) {
  std::string items;
  for (std::int32_t d : Digits) items += IntToHexText(d, 4) + ",";
  std::string text;
  for (const std::string& line : SplitTextLines(Additional)) {
    const std::size_t eq = line.find('=');
    text += (eq == std::string::npos ? std::string() : line.substr(0, eq)) + "=" + items + "\n";
  }
  // With a three-character key and four-digit items a line takes 3 + 1 + 40 + 1 = 45 characters:
  // five lines make 225, and a sixth keeps just its first 30. Reading still finds all eight items,
  // as the first line carries them.
  if (text.size() > kMaxAdditional) text.resize(kMaxAdditional);
  return text;
}

// Treats the rows as one run: k equal to width is the first element of the second row. k is not
// checked; callers here pass 1..8.
std::int32_t LedStepDigits(const T_Channel& Led, int k) {
  constexpr int width = LEDUsageMaxLEDs + 1;
  return Led.Data.LEDUsage.ColumnArray[k / width][k % width];
}

void SetLedStepDigits(T_Channel& Led, int k, std::int32_t Digits) {
  constexpr int width = LEDUsageMaxLEDs + 1;
  Led.Data.LEDUsage.ColumnArray[k / width][k % width] = Digits;
}

TKitShiftRead ReadKitShiftSteps(const TSetting& Display, TKitDashKind Kind) {
  TKitShiftRead r;
  const T_Channels* channels = Display.ChannelSetting.get();
  if (const T_Channel* text = FindShiftLightTextChannel(channels)) {
    r.Found = true;
    r.Steps = StepsOfText(*text);
    return r;
  }
  if (Kind != TKitDashKind::Big) return r;
  // Set before the LED search, so it also holds when no LED channel or source is found and Found
  // stays false.
  r.WithoutText = true;
  const T_Channel* led = FindShiftLightLedChannel(channels, 1);
  if (!led) return r;
  const T_Channel* source = LedSourceChannel(channels, *led);
  if (!source) {
    ProtWarning("Display LED channel " + led->Data.Name.Name.str() + " names no source channel (" +
                IntToText(led->Data.Params.P3 & 0xFFFF) + ")");
    return r;
  }
  r.Found = true;
  for (int k = 1; k <= kShiftSteps; ++k)
    r.Steps[k - 1] = RoundStep(GetChannelValueOfDigits(source, LedStepDigits(*led, k)));
  return r;
}

void WriteKitShiftSteps(TSetting& Display, TKitDashKind Kind, const TShiftSteps& Steps, const TShiftMask* Only) {
  T_Channels* channels = Display.ChannelSetting.get();
  if (!channels) return;
  if (T_Channel* text = FindShiftLightTextChannel(channels)) {
    // Reading uses the last text channel, and the mini and midi kinds write that one alone; the
    // big kind keeps all its text channels in step.
    if (Kind != TKitDashKind::Big) {
      WriteText(*text, Steps, Only);
      return;
    }
    for (int i = 0; i < channels->Count(); ++i)
      if (T_Channel* c = channels->GetObject(i); c && IsShiftLightTextChannel(*c)) WriteText(*c, Steps, Only);
    return;
  }
  if (Kind != TKitDashKind::Big) return;
  // Each LED channel is converted through its own source, so the same step may need different
  // digits in the two. Reading looks at the first one only.
  for (int n = 1; n <= 2; ++n) {
    T_Channel* led = FindShiftLightLedChannel(channels, n);
    if (!led) continue;
    const T_Channel* source = LedSourceChannel(channels, *led);
    // Without its source the steps cannot be converted: the channel keeps
    // its own rather than getting zeros.
    if (!source) continue;
    for (int k = 1; k <= kShiftSteps; ++k)
      if (!Only || (*Only)[k - 1])
        SetLedStepDigits(*led, k, GetDigitsOfChannelValue(source, static_cast<float>(Steps[k - 1])));
  }
}

// Writes nothing: it runs the step to digits and back through the channel that ReadKitShiftSteps
// would use.
std::optional<int> HeldKitShiftStep(const TSetting& Display, TKitDashKind Kind, int Step) {
  const T_Channels* channels = Display.ChannelSetting.get();
  // The text form carries each step's digits as hexadecimal text.
  if (const T_Channel* text = FindShiftLightTextChannel(channels)) {
    const std::int32_t digits = GetDigitsOfChannelValue(text, static_cast<float>(Step));
    return RoundStep(GetChannelValueOfDigits(text, HexTextToInt(IntToHexText(digits, 4))));
  }
  if (Kind != TKitDashKind::Big) return std::nullopt;
  const T_Channel* led = FindShiftLightLedChannel(channels, 1);
  const T_Channel* source = led ? LedSourceChannel(channels, *led) : nullptr;
  if (!source) return std::nullopt;
  return RoundStep(GetChannelValueOfDigits(source, GetDigitsOfChannelValue(source, static_cast<float>(Step))));
}
