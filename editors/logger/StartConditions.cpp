/*
 * Translates between the start channel's raw fields and the values a user edits. Fill finds the
 * start channel, remembers it together with the source indexes for distance and time, and returns
 * a view. Store, HeldThreshold and SourceIndexFor work from what Fill remembered, so Fill has to
 * run first and Store has to get the same setting. Both Store and HeldThreshold convert through
 * ThresholdDigits, which keeps the displayed threshold equal to the stored one.
 */
#include "editors/logger/StartConditions.h"

#include "comm/SettingChecker.h"
#include "frame/MessageBoxes.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"

#include <cctype>
#include <cmath>

namespace {

constexpr std::int32_t kAutomaticModeBit = 0x80;

std::string TrimmedUpper(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  std::string out(s.substr(b, e - b + 1));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool IsCounter(const T_Channel* c) { return c && (c->Data.Status.Typ & ChTypCounter) != 0; }

}  // namespace

// A channel found as TRIGGER wins. Otherwise the position is counted from the recordable channels:
// 32 of them give index 46.
T_Channel* FindStartChannel(const TSetting& Setting) {
  const T_Channels* channels = Setting.ChannelSetting.get();
  const int recordable = Setting.LoggerSetting.RecordableChannels;
  if (!channels || recordable == 0) return nullptr;
  if (T_Channel* trigger = channels->FindByName("TRIGGER", true)) return trigger;
  return channels->GetObject(recordable + 14);
}

bool HasDistanceCounter(const T_Channels& Channels) {
  for (int i = 0; i < Channels.Count(); ++i) {
    const T_Channel* c = Channels.GetObject(i);
    if (!IsCounter(c) || TrimmedUpper(c->Data.Name.Name.view()) == "TRIGGER") continue;
    // The counted channel's index is the low half of P3: 0x00020005 gives 5.
    const int source = c->Data.Params.P3 & 0xFFFF;
    const T_Channel* counted = Channels.GetObject(source);
    if (source < Channels.Count() && counted && (counted->Data.Status.Typ & ChTypDigital)) return true;
  }
  return false;
}

TStartConditionsView TStartConditions::Fill(TSetting& Setting) {
  TStartConditionsView v;
  StartChannel = nullptr;
  // At any other address StartChannel stays null, so the view comes back hidden and a later Store
  // does nothing.
  if (IsMasterAdress(Setting.LoggerSetting.Comm.Adresse)) StartChannel = FindStartChannel(Setting);
  const T_Channels* channels = Setting.ChannelSetting.get();
  if (!StartChannel || !channels) return v;
  const int count = channels->Count();

  v.DistanceVisible = HasDistanceCounter(*channels);
  DistanceSourceIndex = Setting.LoggerSetting.RecordableChannels;
  for (int i = 0; i < count; ++i)
    if (IsCounter(channels->GetObject(i))) {
      DistanceSourceIndex = i;
      break;
    }
  v.Dimension = StartChannel->Data.Name.Dimension.str();
  v.Visible = true;
  int source = StartChannel->Data.Params.P3;

  for (int i = 0; i < count; ++i) {
    const T_Channel* c = channels->GetObject(i);
    // Unlike the TRIGGER comparison this one is case-sensitive. Without a match TimeSourceIndex
    // keeps its earlier value.
    if (Trimmed(c->Data.Name.Name.view()) == "SysTime" && !(c->Data.Status.SubTyp & 0x80)) {
      TimeSourceIndex = i;
      break;
    }
  }

  // With no counter in the list DistanceSourceIndex is only the fallback set above, so the source
  // must also prove to be a counter.
  if (source == DistanceSourceIndex && source < count && IsCounter(channels->GetObject(source))) {
    v.Choice = TStartSource::Distance;
    v.Dimension = "m";
  } else if (source == TimeSourceIndex) {
    v.Choice = TStartSource::Time;
    v.Dimension = "sec";
  } else {
    v.Choice = TStartSource::User;
  }

  for (int i = 0; i < count; ++i) {
    const T_Channel* c = channels->GetObject(i);
    // The label counts from 1 while ItemIndex and P3 count from 0: index 6 is shown as 7.
    v.Items.push_back(c->Data.Name.Name.str() + "  (" + std::to_string(i + 1) + ": " +
                      ChannelTypeText(c->Data.Status.Typ) + ")");
  }
  if (source >= 0 && source < count) v.ItemIndex = source;

  if (source < 0 || source >= count) {
    ProtError("Starting conditions bad! Reference to non existing channel!");
    ShowMessageHidingStatus("Starting conditions of logger " + Setting.LoggerSetting.Name +
                            " are referenceing a non existing channel!\r\r"
                            "Please set new starting conditions, otherwise the logger will not record correctly");
    // Only the threshold conversion below uses this substitute: ItemIndex stays -1 and P3 keeps
    // its bad value until Store runs.
    source = 0;
  }
  v.Threshold = GetChannelValueOfDigits(channels->GetObject(source), StartChannel->Data.Params.P1);
  v.Automatic = (Setting.LoggerSetting.Status.Mode & kAutomaticModeBit) != 0;
  return v;
}

void TStartConditions::Store(TSetting& Setting, int ItemIndex, bool Automatic, double Threshold) const {
  if (!StartChannel) return;
  TLoggerChannel& start = StartChannel->Data;
  // Without a source only P3 is reset; the threshold, the calibration and the automatic bit stay
  // as they were.
  if (ItemIndex < 0) {
    start.Params.P3 = 0;
    return;
  }
  start.Params.P3 = ItemIndex;
  const T_Channels* channels = Setting.ChannelSetting.get();
  const T_Channel* source = channels ? channels->GetObject(ItemIndex) : nullptr;
  if (source) {
    // The start channel takes over the source's calibration, dimension and format, so that its
    // threshold reads on the source's scale.
    start.Calc = source->Data.Calc;
    start.Name.Dimension = source->Data.Name.Dimension;
    start.Format = source->Data.Format;
  }
  std::int32_t& mode = Setting.LoggerSetting.Status.Mode;
  mode = Automatic ? (mode | kAutomaticModeBit) : (mode & ~kAutomaticModeBit);
  start.Params.P1 = ThresholdDigits(start, source, Threshold);
}

std::int32_t TStartConditions::ThresholdDigits(const TLoggerChannel& Start, const T_Channel* Source, double Threshold) {
  double raw = 0;
  if (Source) {
    raw = GetDigitsOfChannelValue(Source, static_cast<float>(Threshold));
  } else {
    const TCalibration& k = Start.Calc.Calibration;
    // Inverts value = (M1 * raw + M2) / (D1 * raw + D2). With M1 = 2, M2 = 10, D1 = 0, D2 = 1 a
    // threshold of 50 gives (50 - 10) / 2 = 20.
    const double divisor = k.M1 - Threshold * k.D1;
    // Without a usable divisor the threshold cannot be converted: 0.
    raw = divisor != 0 ? (Threshold * k.D2 - k.M2) / divisor : 0;
  }
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined. 14.6 becomes 15, 3e9 becomes 0.
  return (std::isfinite(raw) && raw > -2147483648.0 && raw < 2147483647.0) ? static_cast<std::int32_t>(std::nearbyint(raw))
                                                                            : 0;
}

// Converts to digits and back without storing anything; with no start channel or source the
// threshold returns unchanged.
double TStartConditions::HeldThreshold(const TSetting& Setting, int ItemIndex, double Threshold) const {
  const T_Channels* channels = Setting.ChannelSetting.get();
  const T_Channel* source = channels && ItemIndex >= 0 ? channels->GetObject(ItemIndex) : nullptr;
  if (!StartChannel || !source) return Threshold;
  return GetChannelValueOfDigits(source, ThresholdDigits(StartChannel->Data, source, Threshold));
}

int TStartConditions::SourceIndexFor(TStartSource Choice) const {
  switch (Choice) {
    case TStartSource::Distance: return DistanceSourceIndex;
    case TStartSource::Time: return TimeSourceIndex;
    case TStartSource::User: break;
  }
  return -1;
}
