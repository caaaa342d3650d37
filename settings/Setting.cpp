/*
 * Small operations on a setting in memory: its identifying text, table access by number, release
 * of its contents, and the display values that share fields with the logger status. Unpack and
 * pack are counterparts and have to agree on the bit layout of Status.Error.
 */
#include "settings/Setting.h"

#include "settings/TextHelpers.h"

std::string LoggerIdText(const TSetting& setting) {
  return IntToHexText(setting.LoggerSetting.Comm.Adresse, 2) + "h" +
         IntToHexText(setting.LoggerSetting.Version.SerienNr, 8);
}

// Hands out a copy, so changes need PutTableByNumber to take effect; without a match, table stays
// untouched.
bool GetTableByNumber(const TTableSetting& tables, std::int32_t number, TLoggerTable& table) {
  for (const TLoggerTable& t : tables)
    if (t.Number == number) {
      table = t;
      return true;
    }
  return false;
}

void PutTableByNumber(TTableSetting& tables, std::int32_t number, const TLoggerTable& table) {
  for (TLoggerTable& t : tables)
    if (t.Number == number) {
      t = table;
      return;
    }
}

namespace {
bool WideDisplay(const TLoggerSetting& l) { return (l.Status.SubTyp & 0xF) == 2; }
}  // namespace

void UnpackDisplayStatus(TLoggerSetting& l) {
  l.Display.AktPage = l.Status.TotalResets;
  l.Display.BackLight = l.Status.Status;
  const std::uint32_t e = static_cast<std::uint32_t>(l.Status.Error);
  // Error 0x00500123 gives contrast 0x123 and brightness 0x50 on a wide display, but contrast 0x23
  // and brightness 0x01 on the other kind.
  if (WideDisplay(l)) {
    l.Display.Contrast = static_cast<std::int32_t>(e & 0xFFFF);
    l.Display.Brightness = static_cast<std::int32_t>((e >> 16) & 0xFF);
  } else {
    l.Display.Contrast = static_cast<std::int32_t>(e & 0xFF);
    l.Display.Brightness = static_cast<std::int32_t>((e >> 8) & 0xFF);
  }
}

void PackDisplayStatus(TLoggerSetting& l) {
  l.Status.TotalResets = l.Display.AktPage;
  l.Status.Status = l.Display.BackLight;
  // The top byte of Error is no display value and is carried over; the lower 24 bits are rebuilt.
  std::uint32_t e = static_cast<std::uint32_t>(l.Status.Error) & 0xFF000000u;
  const std::uint32_t contrast = static_cast<std::uint32_t>(l.Display.Contrast);
  const std::uint32_t brightness = static_cast<std::uint32_t>(l.Display.Brightness) & 0xFF;
  if (WideDisplay(l)) e += (contrast & 0xFFFF) + (brightness << 16);
  else e += (contrast & 0xFF) + (brightness << 8);
  l.Status.Error = static_cast<std::int32_t>(e);
}

// The read flags and the plain logger values stay as they are.
void FreeSetting(TSetting& setting) {
  setting.ChannelSetting.reset();
  setting.TableSetting.clear();
  FreeInterfaces(setting.InterfaceSetting);
  setting.LoggerSetting.Display.AlarmFlashRecs.clear();
  setting.LoggerSetting.RateDivArrayArray.clear();
  setting.SettingAsText.clear();
}
