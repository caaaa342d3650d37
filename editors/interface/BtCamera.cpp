/*
 * Turns Bluetooth and camera records into display text and writes the user's edits back into them.
 * The functions keep no state of their own; each works on the setting or record passed in. The
 * trigger condition lives in one channel found by name, read by LoadTrigger and written by
 * StoreGoProTrigger, with a zero-based channel index in P3 and raw digits in P1. The camera's
 * channel list instead uses numbers that start at 1, so the two must not be mixed.
 */
#include "editors/interface/BtCamera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"

namespace {

constexpr const char* kTriggerName = "GOPRO_TRIGGER";

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A setting without a channel list counts as having no channels, so the loops and range checks
// below need no null test of their own.
int Count(const TSetting& s) { return s.ChannelSetting ? s.ChannelSetting->Count() : 0; }

}  // namespace

std::vector<std::array<std::string, 4>> BtCentralRows(const TBtCentralInterface& c) {
  std::vector<std::array<std::string, 4>> rows;
  for (const auto& p : c.Peripherals)
    rows.push_back({IntToHexText(p.Typ, 8), p.Name.str(), IntToHexText(p.ConnectionStatus, 8), p.CentralHwAdress.str()});
  return rows;
}

std::string BtServiceTypeText(std::int32_t Typ) {
  if (Typ == 1) return "SPP-Service";
  if (Typ == 2) return "GoPro-Service";
  return "Unknown type";
}

int BtServiceStateText(std::int32_t State) {
  switch (State) {
    case 0: return 4200000;
    case 1: return 4200001;
    case 3: return 4200002;
    case 5: return 4200003;
    // States 2 and 4 share this text number with every other unlisted value.
    default: return 4200004;
  }
}

std::vector<std::array<std::string, 3>> BtServiceRows(const TBtPeripheralInterface& p,
                                                      const std::function<std::string(int)>& Text) {
  std::vector<std::array<std::string, 3>> rows;
  for (const auto& s : p.Services)
    rows.push_back({BtServiceTypeText(s.Typ), s.Name.str(), Text(BtServiceStateText(s.ConnectionStatus))});
  return rows;
}

bool SetBtRequest(std::vector<TBtSinglePeripheralDevice>& Devices, int Row, bool On) {
  if (Row < 0 || Row >= static_cast<int>(Devices.size())) return false;
  auto& s = Devices[static_cast<std::size_t>(Row)].ConnectionStatus;
  // Only bit 0 is the request and the other status bits survive: 6 becomes 7 when switched on and
  // 6 again when switched off.
  s = On ? (s | 1) : (s & ~1);
  return true;
}

bool EditBtServiceName(TBtPeripheralInterface& p, int Row, const std::string& Name) {
  if (Row < 0 || Row >= static_cast<int>(p.Services.size())) return false;
  p.Services[static_cast<std::size_t>(Row)].Name = Name.substr(0, 128);
  return true;
}

bool CameraVideoMode(const std::string& ModeText) { return Upper(ModeText) == "VIDEO"; }

bool CameraSelectChannels(const std::string& ModeText, const std::string& ProfileText) {
  return CameraVideoMode(ModeText) && Upper(ProfileText) == "CHANNELS";
}

std::string SelectedChannelsText(const std::vector<std::int32_t>& Numbers) {
  if (Numbers.empty()) return "-none-";
  std::string t;
  for (std::size_t k = 0; k < Numbers.size(); ++k) t += (k ? ", " : "") + std::to_string(Numbers[k]);
  return t;
}

std::vector<std::string> TriggerItems(const TSetting& s) {
  std::vector<std::string> items;
  for (int i = 0; i < Count(s); ++i) {
    const TLoggerChannel& d = s.ChannelSetting->GetObject(i)->Data;
    items.push_back(d.Name.Name.str() + "  (" + std::to_string(i + 1) + ": " + ChannelTypeText(d.Status.Typ) + ")");
  }
  return items;
}

bool LoadTrigger(const TSetting& s, TTriggerView& v) {
  v = {};
  const T_Channel* trigger = s.ChannelSetting ? s.ChannelSetting->FindByName(kTriggerName) : nullptr;
  if (!trigger) return false;
  const std::int32_t p3 = trigger->Data.Params.P3;
  // With P3 out of range the view keeps index -1 and empty texts, yet the result is still true
  // because the trigger channel exists.
  if (p3 >= 0 && p3 < Count(s)) {
    const T_Channel* chosen = s.ChannelSetting->GetObject(p3);
    v.Index = p3;
    v.Value = GetChannelValueOfDigitsAsString(chosen, trigger->Data.Params.P1);
    v.Unit = chosen->Data.Name.Dimension.str();
  }
  return true;
}

void StoreGoProTrigger(TSetting& s, int Index, double Value) {
  T_Channel* trigger = s.ChannelSetting ? s.ChannelSetting->FindByName(kTriggerName) : nullptr;
  if (!trigger) return;
  TParams& p = trigger->Data.Params;
  if (Index < 0) {
    p.P3 = 0;
    return;
  }
  p.P3 = Index;
  double raw = 0;
  if (Index < Count(s)) {
    raw = GetDigitsOfChannelValue(s.ChannelSetting->GetObject(Index), static_cast<float>(Value));
  } else {
    // An index beyond the list has no channel to convert with, so the trigger channel's own
    // calibration is inverted, solving Value = (M1 * raw + M2) / (D1 * raw + D2) for raw. With M1
    // = 2, M2 = 10, D1 = 0, D2 = 1 and Value 30 this gives 20 / 2 = 10.
    const TCalibration& c = trigger->Data.Calc.Calibration;
    const double den = static_cast<double>(c.M1) - Value * c.D1;
    raw = den == 0 ? 0 : (Value * c.D2 - c.M2) / den;
  }
  const double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. The bounds are exclusive, so a raw value exactly at either limit is stored as 0
  // too.
  p.P1 = std::isfinite(raw) && raw > lo && raw < hi ? static_cast<std::int32_t>(std::nearbyint(raw)) : 0;
}

std::vector<TGoProChannelItem> GoProChannelItems(const TSetting& s, const std::vector<std::int32_t>& Numbers) {
  std::vector<TGoProChannelItem> items;
  for (int i = 0; i < Count(s); ++i) {
    const TLoggerChannel& d = s.ChannelSetting->GetObject(i)->Data;
    items.push_back({d.Name.Name.str() + "   (" + std::to_string(i + 1) + ")",
                     std::find(Numbers.begin(), Numbers.end(), i + 1) != Numbers.end()});
  }
  return items;
}

std::optional<std::vector<std::int32_t>> ChosenGoProChannels(const std::vector<TGoProChannelItem>& Offered,
                                                             const std::vector<TGoProChannelItem>& Chosen) {
  const std::vector<std::int32_t> chosen = GoProChannelNumbers(Chosen);
  // Ticks are compared with ticks, not with the stored list: a stored 3, 1, 99 over three channels
  // is offered as 1 and 3, and leaving those ticks alone returns nothing.
  if (chosen == GoProChannelNumbers(Offered)) return std::nullopt;
  return chosen;
}

std::vector<std::int32_t> GoProChannelNumbers(const std::vector<TGoProChannelItem>& Items) {
  std::vector<std::int32_t> n;
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Ticked) n.push_back(static_cast<std::int32_t>(i) + 1);
  return n;
}
