/*
 * Examines a device setting for values out of range and logs each finding. CheckCompleteSetting
 * runs the four checks in turn: logger, interfaces, channels and tables. Most findings are only
 * reported, but CheckAllChannels also repairs text fields in place by removing control characters.
 * CheckLoggerSetting alone posts events as well, through Report, with a code for the kind of
 * finding.
 */
#include "comm/SettingChecker.h"

#include <chrono>
#include <cstdint>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/ObjectIds.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

std::string DevicePrefix(const TSetting& s) { return "Device " + s.LoggerSetting.Name; }

std::string WithoutControlChars(std::string_view text) {
  std::string out;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
  // and be dropped as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

bool HasControlChars(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

// Cleans one text field; returns the cleaned text when it had to be changed.
template <class Field>
bool CleanField(Field& field, std::string& cleaned) {
  // A clean field is not written to, and the caller's text keeps its old content, so it is valid
  // only after a true result.
  if (!HasControlChars(field.view())) return false;
  cleaned = WithoutControlChars(field.view());
  field = cleaned;
  return true;
}

// The logger goes by its id: the window resolves it when the message
// arrives, and a logger gone by then is no longer named.
void Report(std::int64_t code, const TSetting& s) {
  PostCommEvent(kMsgSettingCheck, code,
                LoggerObjectId(static_cast<const TBasicLogger*>(s.PointerToLogger)).ToMessageArgument());
}

}  // namespace

// The low digit is 1 and the high digit 1 to 4, so 0x51 is not among them.
bool IsMasterAdress(int address) { return address == 0x11 || address == 0x21 || address == 0x31 || address == 0x41; }

TSettingChecker& SettingChecker() {
  static TSettingChecker checker;
  return checker;
}

void TSettingChecker::CheckCompleteSetting(TSetting& Setting) {
  if (Setting.RunNoChecker) return;
  // The steady clock keeps the duration right when the system time is changed meanwhile.
  const auto t0 = std::chrono::steady_clock::now();
  ProtWrite("");
  ProtWrite("Setting checker: examining " + Setting.LoggerSetting.Name);
  CheckLoggerSetting(Setting);
  CheckAllInterfaces(Setting);
  CheckAllChannels(Setting);
  CheckAllTables(Setting);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  ProtWrite("End of setting checker. Duration: " + IntToText(ms) + "ms");
  ProtWrite("");
}

void TSettingChecker::CheckLoggerSetting(TSetting& Setting) {
  const TLoggerSetting& l = Setting.LoggerSetting;
  const std::string device = DevicePrefix(Setting);
  // A rate of 0 is an error only once LoggerRead is set.
  if (Setting.LoggerRead && l.SamplingRate == 0) ProtError(device + ":  Invalid samplingrate: 0");
  // The memory values are checked for master addresses only. Compression must lie in 1..11: 0
  // reports 7020 and 12 reports 7021.
  if (IsMasterAdress(l.Comm.Adresse)) {
    if (l.Memory.Compression < 1) {
      ProtError(device + ":  Invalid compression: " + IntToText(l.Memory.Compression));
      Report(7020, Setting);
    }
    if (l.Memory.Compression > 11) {
      ProtError(device + ":  Invalid compression: " + IntToText(l.Memory.Compression));
      Report(7021, Setting);
    }
    if (l.Memory.AktBank > 65535) {
      ProtError(device + ":  Number of recorded memory banks is higher that 65535: " + IntToText(l.Memory.AktBank));
      Report(7030, Setting);
    }
  }
  if (ProgramOlderThan(l.Version.MinTelvanover)) {
    ProtError(device + " requires a higher version of Telvano: " + MinVersionText(l.Version.MinTelvanover));
    Report(1, Setting);
  }
}

void TSettingChecker::CheckAllChannels(TSetting& Setting) {
  T_Channels* channels = Setting.ChannelSetting.get();
  // A setting without a channel list has nothing to check.
  if (!channels) return;
  const std::string device = DevicePrefix(Setting);
  for (int i = 0; i < channels->Count(); ++i) {
    // A reference, so that the repairs below reach the setting itself.
    TLoggerChannel& d = channels->GetObject(i)->Data;
    const std::string nr = IntToText(d.User.ChannelNr);
    std::string cleaned;
    if (d.Status.Typ == 0)
      ProtError(device + ":  Found bad channeltype for channel " + nr + " " + d.Name.Name.str() + "!");
    if (d.Status.Sampling == 0.0f)
      ProtError(device + ":  Found channel with bad samplingrate " + nr + " " + d.Name.Name.str() + "!");
    // Valid are 1 to 32; 0 and 33 are both reported.
    if (d.Status.Resolution == 0 || d.Status.Resolution > 32)
      ProtError(device + ":  Found channel with bad resolution " + nr + " " + d.Name.Name.str() + ": " +
                IntToText(d.Status.Resolution));
    // The name is cleaned before the other fields, so that their messages show it without control
    // characters. The three messages above may still print it raw.
    if (CleanField(d.Name.Name, cleaned))
      ProtError(device + ":  Found bad name in channel number " + nr + "! Fixed it to \"" + cleaned + "\"!");
    if (CleanField(d.Name.Dimension, cleaned))
      ProtError(device + ":  Found bad dimension in channel " + nr + " " + d.Name.Name.str() + "! Fixed it to \"" +
                cleaned + "\"!");
    if (CleanField(d.Name.Prefix, cleaned))
      ProtError(device + ":  Found bad prefix in channel " + nr + " " + d.Name.Name.str() + "! Fixed it to \"" +
                cleaned + "\"!");
    if (CleanField(d.Name.SensorInfo, cleaned))
      ProtError(device + ":  Found bad sensorinfo in channel " + nr + " " + d.Name.Name.str() + "! Fixed it to \"" +
                cleaned + "\"!");
  }
}

void TSettingChecker::CheckAllInterfaces(TSetting& Setting) {
  for (const TInterfaceComponent& c : Setting.InterfaceSetting) {
    const TInterface& i = c.Data;
    const std::string name = "\"" + i.Name.str() + "\"";
    if (i.Typ < 1 || i.Typ > 10)
      ProtError("Found interface " + name + " with unsuported type: " + IntToText(i.Typ) + "!");
    // Allowed are bits 0 to 3 and 6 to 14: 0x0040 passes, 0x0010 and 0x8000 are reported. The
    // unsigned cast makes a negative value fail through its high bits.
    if (static_cast<std::uint32_t>(i.SubTyp) & 0xFFFF8030u)
      ProtError("Found interface " + name + " with unsuported subtype: 0x" + IntToHexText(i.SubTyp, 8) + "!");
    // One bit narrower than the subtype: 0x4000 passes there but is reported here.
    if (static_cast<std::uint32_t>(i.ModeNew) & 0xFFFFC030u)
      ProtError("Found interface " + name + " with unsuported Mode: 0x" + IntToHexText(i.ModeNew, 8) + "!");
  }
}

void TSettingChecker::CheckAllTables(TSetting& Setting) {
  const std::string device = DevicePrefix(Setting);
  for (const TLoggerTable& t : Setting.TableSetting) {
    const std::string head = device + ":  Invalid table type for table " + IntToText(t.Number) + " " + t.Name.str();
    // Zero has no bits for the mask below to catch, so it needs its own test. The mask allows bits
    // 0 to 12: 0x1FFF passes and 0x2000 is reported with its hex value.
    if (t.Typ == 0) ProtError(head + "!");
    else if (static_cast<std::uint32_t>(t.Typ) & ~0x1FFFu) ProtError(head + ": 0x" + IntToHexText(t.Typ, 8));
  }
}
