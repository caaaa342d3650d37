/*
 * Turns a logger's setting into plain view records for the dashboard, flash-pattern and output
 * frames, and writes the edits of those frames back into the same setting. Contrast bytes, mode
 * bits and the input index share words with other data, so the store functions replace only their
 * own bits there. When no display line was received, the dashboard functions unpack the display
 * values from the status before using them, and an edit is packed back afterwards. The channel
 * lists of a module hold plain pointers into the setting's channel list.
 */
#include "editors/logger/DisplayPages.h"

#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"

#include <algorithm>

bool IsSegmentDisplay(const TLoggerSetting& s) { return (s.Status.SubTyp & 3) == 2; }

bool IsSingleContrastDisplay(const TLoggerSetting& s) {
  return s.Status.Typ == 255 && s.Version.HardwareNr == 9 && s.Version.RevisionsNr == 6;
}

bool IsDisplayWithoutBacklight(const TLoggerSetting& s) {
  return s.Version.HardwareNr == 9 && s.Version.RevisionsNr == 11 && s.Version.HW_Typ == 1;
}

// Takes the setting non-const because unpacking writes the derived values into it.
TDashboardView DashboardView(TLoggerSetting& s) {
  if (!s.Display.Line9Received) UnpackDisplayStatus(s);
  TDashboardView v;
  const bool segment = IsSegmentDisplay(s);
  v.BackLightMax = segment ? 4 : 1;
  v.StatusText = std::to_string(s.Display.Status);
  for (std::int32_t d : s.Debug)
    if (d > 0) ++v.PageCount;
  v.CurrentPage = s.Display.AktPage;
  v.BackLight = s.Display.BackLight;
  v.ContrastMatrix = s.Display.Contrast & 0xFF;
  v.ContrastSegment = segment ? (s.Display.Contrast >> 8) & 0xFF : 0;
  v.Brightness = s.Display.Brightness;
  v.SegmentVisible = !IsSingleContrastDisplay(s);
  // Comes after the segment visibility set above, because this kind hides that bar too.
  if (IsDisplayWithoutBacklight(s)) v.BackLightVisible = v.MatrixVisible = v.SegmentVisible = false;
  v.FlashFrameVisible = !s.Display.AlarmFlashRecs.empty();
  return v;
}

void StoreDashboard(TLoggerSetting& s, const TDashboardEdit& e) {
  if (!s.Display.Line9Received) UnpackDisplayStatus(s);
  // No page selected (a display without pages, or a page beyond its list):
  // the device's page stays rather than becoming -1.
  if (e.CurrentPage && *e.CurrentPage >= 0) s.Display.AktPage = *e.CurrentPage;
  if (e.BackLight) s.Display.BackLight = *e.BackLight;
  // Unsigned, so that the masks work on plain bits. With 0x1234 held, a matrix value of 0x56 gives
  // 0x1256, and a segment value of 0x78 on a segment display then gives 0x7856.
  auto contrast = static_cast<std::uint32_t>(s.Display.Contrast);
  if (e.ContrastMatrix) contrast = (contrast & ~0xFFu) | (static_cast<std::uint32_t>(*e.ContrastMatrix) & 0xFFu);
  if (e.ContrastSegment && IsSegmentDisplay(s))
    contrast = (contrast & ~0xFF00u) | ((static_cast<std::uint32_t>(*e.ContrastSegment) & 0xFFu) << 8);
  s.Display.Contrast = static_cast<std::int32_t>(contrast);
  if (e.Brightness) s.Display.Brightness = *e.Brightness;
  // The next view or store unpacks from the status again; without packing here it would bring back
  // the values from before the edit.
  if (!s.Display.Line9Received) PackDisplayStatus(s);
}

int ScreenValue(const TLoggerSetting& s, TScreenChange Change, int BackLight, int ContrastMatrix,
                int ContrastSegment, int Brightness) {
  switch (Change) {
    case TScreenChange::BackLight: return BackLight;
    case TScreenChange::Brightness: return Brightness;
    // Matrix 5 and segment 2 on a segment display send 2 * 256 + 5 = 517.
    case TScreenChange::Contrast: return ContrastMatrix + (IsSegmentDisplay(s) ? ContrastSegment * 256 : 0);
    case TScreenChange::None: break;
  }
  return 0;
}

TFlashView FlashView(const TLoggerSetting& s, int ActiveTab) {
  TFlashView v;
  const int n = static_cast<int>(s.Display.AlarmFlashRecs.size());
  v.TabCount = std::min(n, kFlashTabs);
  v.BoxCount = s.LEDLine.GotLEDLine ? std::clamp(s.LEDLine.LEDCount, 0, kFlashBoxes) : 8;
  v.BoxWidth = v.BoxCount * 22 + 8;
  // A tab number left over from a longer list falls back to the first tab.
  v.ActiveTab = ActiveTab >= 0 && ActiveTab < v.TabCount ? ActiveTab : 0;
  if (v.TabCount > 0) {
    const TFlashRec& r = s.Display.AlarmFlashRecs[static_cast<std::size_t>(v.ActiveTab)];
    // Boxes beyond the LED count are unticked (and hidden).
    v.Ticked = static_cast<std::uint32_t>(r.Mask) & ((1u << v.BoxCount) - 1u);
    v.Time = r.Time;
  }
  return v;
}

void StoreFlash(TLoggerSetting& s, int ActiveTab, std::uint32_t Ticked, int Time) {
  if (ActiveTab < 0 || ActiveTab >= static_cast<int>(s.Display.AlarmFlashRecs.size())) return;
  TFlashRec& r = s.Display.AlarmFlashRecs[static_cast<std::size_t>(ActiveTab)];
  // The mask is replaced whole: bits above 9 are cleared, not kept as in the contrast.
  r.Mask = static_cast<std::int32_t>(Ticked & 0x3FFu);
  r.Time = Time;
}

TModuleChannels ModuleChannels(const TSetting& Setting) {
  TModuleChannels m;
  std::int64_t used = 0;
  // With Debug entries 4 and 3 the sum is 7, so the first seven enabled outputs are left out and
  // the eighth opens the list.
  for (std::int32_t d : Setting.LoggerSetting.Debug) used += d;
  const T_Channels* ch = Setting.ChannelSetting.get();
  int outputs = 0;
  for (int i = 0; ch && i < ch->Count(); ++i) {
    T_Channel* c = ch->GetObject(i);
    // Skipped before counting, so a disabled output does not use up one of the outputs the pages
    // own.
    if (c->Disabled) continue;
    const std::int32_t typ = c->Data.Status.Typ;
    if ((typ & 0x800) && m.Alarms.size() < kAlarmTabs) m.Alarms.push_back(c);
    // One channel may stand in several lists: the type bits are tested independently, and a shift
    // light is also counted as an output.
    if ((typ & 0x40) && c->Data.LEDUsage.GotLEDUsage && m.Shifts.size() < kShiftTabs) m.Shifts.push_back(c);
    if (typ & 0x40) {
      ++outputs;
      if (outputs > used && m.Outputs.size() < kStatusTabs) m.Outputs.push_back(c);
    }
  }
  return m;
}

std::string AlarmTabCaption(int Index, const T_Channel& c) {
  return "A" + std::to_string(Index + 1) + ": " + c.Data.Name.Name.str();
}

std::string ShiftTabCaption(int Index, const T_Channel& c) {
  return "Shift " + std::to_string(Index + 1) + ": " + c.Data.Name.Name.str();
}

TOutputView OutputView(const TSetting& Setting, const T_Channel& Output) {
  TOutputView v;
  const TLoggerChannel& d = Output.Data;
  v.TurnedOn = (d.Status.Mode & 0x40) != 0;
  v.Input = d.Params.P3 & 0xFFFF;
  const T_Channels* ch = Setting.ChannelSetting.get();
  // The borders are raw digits of the input channel, so they need that channel to become values;
  // without it they stay hidden and 0.
  if (const T_Channel* input = ch ? ch->GetObject(v.Input) : nullptr) {
    v.BordersShown = true;
    v.Low = ChannelValueOfDigits(input, d.Params.MinAlarm);
    v.High = ChannelValueOfDigits(input, d.Params.MaxAlarm);
    v.LowText = ChannelValueFieldText(input, d.Params.MinAlarm);
    v.HighText = ChannelValueFieldText(input, d.Params.MaxAlarm);
  }
  const TLoggerLEDLine& led = Setting.LoggerSetting.LEDLine;
  // The choice appears only with more than one usable colour and a Pre of 0; Colour is filled
  // either way.
  v.ColourShown = led.GotLEDLine && led.UsableLEDColors > 1 && d.Format.Format.Pre == 0;
  v.Colour = d.Format.Format.Post;
  return v;
}

std::string OutputBorderMask(const TSetting& Setting, const T_Channel& Output, int Input) {
  const T_Channels* ch = Setting.ChannelSetting.get();
  // The && binds before the ?:, so a missing list or a negative index gives null and the output's
  // own mask is used.
  if (const T_Channel* input = ch && Input >= 0 ? ch->GetObject(Input) : nullptr) return ChannelValueMask(input);
  return ChannelValueMask(&Output);
}

void StoreOutput(const TSetting& Setting, T_Channel& Output, int Input, std::optional<float> Low,
                 std::optional<float> High, bool TurnedOn, bool ColourShown, int Colour) {
  TLoggerChannel& d = Output.Data;
  if ((d.Status.Typ & 0x40) == 0) return;
  const T_Channels* ch = Setting.ChannelSetting.get();
  // Without an input there is no scale to convert with, so both borders keep their digits.
  if (const T_Channel* input = ch && Input >= 0 ? ch->GetObject(Input) : nullptr) {
    if (Low) d.Params.MinAlarm = GetDigitsOfChannelValue(input, *Low);
    if (High) d.Params.MaxAlarm = GetDigitsOfChannelValue(input, *High);
  }
  d.Status.Mode = TurnedOn ? (d.Status.Mode | 0x40) : (d.Status.Mode & ~0x40);
  // Judged on the digits just stored: borders 0 and 5 set bit 0x10, while 5 and 5 or 0 and 0 clear
  // it.
  const bool window = (d.Params.MinAlarm != 0 || d.Params.MaxAlarm != 0) && d.Params.MinAlarm != d.Params.MaxAlarm;
  d.Status.Mode = window ? (d.Status.Mode | 0x10) : (d.Status.Mode & ~0x10);
  // The upper half of P3 is kept. An Input of -1 is stored as 0xFFFF.
  d.Params.P3 = static_cast<std::int32_t>((static_cast<std::uint32_t>(d.Params.P3) & 0xFFFF0000u) |
                                          (static_cast<std::uint32_t>(Input) & 0xFFFFu));
  if (ColourShown) d.Format.Format.Post = static_cast<std::uint8_t>(Colour);
}

int LedColourRgb(int n) {
  static const int colours[8] = {-1, 0x0000FF, 0x00D000, 0x00D0D0, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  return n >= 0 && n < 8 ? colours[n] : -1;
}
