#pragma once
// Settings the data source tests hand to the simulated logger: built as
// records, written as settings text (an .LDD file's bytes).
#include <string>
#include <vector>

#include "settings/ChannelFunctions.h"
#include "settings/SettingTextWriter.h"
#include "tests/settings/SampleSetting.h"

namespace setfix {

inline std::string Text(TSetting& s) {
  std::string text;
  WriteSettingText(s, text);
  return text;
}

// A channel of a kind with a resolution, recording, at the logger's rate.
inline void MakeChannel(T_Channel& c, int index, std::int32_t typ, int resolution, std::int32_t rate) {
  ClearChannel(c, rate);
  TLoggerChannel& d = c.Data;
  d.Status.Typ = typ;
  d.Status.Mode = 0x80;
  d.Status.Resolution = resolution;
  d.Status.Sampling = static_cast<float>(rate);
  d.Status.MainSampling = rate;
  d.Calc.Multi = 1;
  d.Calc.Divi = 1;
  d.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
  d.Name.Name = "Ch" + std::to_string(index + 1);
  d.Name.Dimension = "V";
  d.User.ChannelNr = index + 1;
}

// A logger at the address with the channels' resolutions, for live values.
inline TSetting LiveSetting(int address, int compression, int softwareNr, const std::vector<int>& resolutions) {
  TSetting s;
  TLoggerSetting& l = s.LoggerSetting;
  l.Name = "Live";
  l.SamplingRate = 100;
  l.Comm.Adresse = address;
  l.Comm.COMBaud = 115200;
  l.Comm.DTXBaud = 115200;
  l.Comm.BufferSize = 0x100;
  l.Memory.Compression = compression;
  l.Memory.BankSize = 0x8000;
  l.Memory.AnzBank = 4;
  l.Version.SoftwareNr = softwareNr;
  l.Version.SerienNr = 0x77;
  const int n = static_cast<int>(resolutions.size());
  l.RecordableChannels = static_cast<std::uint16_t>(n);
  l.ChannelCount = static_cast<std::uint16_t>(n);
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(n);
  for (int i = 0; i < n; ++i) MakeChannel(*c[i], i, ChTypAnalog, resolutions[static_cast<std::size_t>(i)], 100);
  s.LoggerRead = s.ChannelRead = true;
  return s;
}

// A rich logger: every logger key, every interface kind, `channels`
// channels of analog, digital, CAN and calculated kinds, numeric and string
// tables, and nothing that the device read changes by itself (unique
// names, no control bytes, a recording kind without default tables).
inline TSetting RichSetting(int channels, int address = 0x11) {
  TSetting s;
  FillSampleLogger(s.LoggerSetting);
  TLoggerSetting& l = s.LoggerSetting;
  l.Comm.Adresse = address;
  l.Comm.BufferSize = 0x400;
  l.Comm.ComType = 1;
  l.Memory.Compression = 4;
  l.Memory.DealerSettSize = 0x400;
  l.Memory.FactorySettSize = 0x400;
  l.Status.Status = 0x30000000;  // holds a dealer and a factory setting
  l.Status.SubTyp = 0x2;
  l.Version.MinTelvanover = 0;
  l.RecordableChannels = static_cast<std::uint16_t>(channels);
  l.AdditionalChannels = 0;
  l.ChannelCount = static_cast<std::uint16_t>(channels);
  l.TabellenAnzahl = 2;
  l.StrLength = {0x20, 8, 5, 0x40, 0x10, true};
  AddSampleInterfaces(s.InterfaceSetting);
  s.InterfaceSetting.pop_back();  // the kinds outside 1..10 are not a device's
  s.InterfaceSetting.pop_back();
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(channels);
  const std::int32_t kinds[] = {ChTypAnalog, ChTypDigital, ChTypCanIn, ChTypAnalog | ChTypCalc, ChTypCounter};
  for (int i = 0; i < channels; ++i) {
    const std::int32_t kind = kinds[i % 5];
    MakeChannel(*c[i], i, kind, kind == ChTypDigital ? 1 : (i % 3 == 0 ? 16 : 12), l.SamplingRate);
    TLoggerChannel& d = c[i]->Data;
    d.Params.P1 = kind == ChTypCanIn ? 0x100 + i : i;
    d.Params.P2 = i * 3;
    d.Params.P3 = kind == ChTypCanIn ? 0 : 2;
    d.Calc.Multi = 2 + i % 7;
    d.Calc.Divi = 3;
    d.Calc.Offset = i;
    d.Calc.Calibration = {0.5f + i, 1.0f * i, 0.0f, 1.0f};
    d.Name.Dimension = i % 2 ? "km/h" : "\xB0" "C";
    d.Name.Prefix = "p";
    d.Name.SensorInfo = kind & ChTypCalc ? "Ch1*2" : "Sensor " + std::to_string(i);
    d.Name.GotSensorInfo = true;
    d.Format.TabNr = i % 2;
    d.Format.Format = {1, 5};
    d.Diverse.Farbe = 0x00FF00 + i;
    d.Diverse.GrenzeOben = 100.0f + i;
  }
  AddSampleTables(s.TableSetting);
  s.TableSetting[0].Number = 0;
  s.TableSetting[1].Number = 1;
  s.DealerSetting = "[300]\r\n1=2,0,80,\r\n";
  s.FactorySetting = "[301]\r\n1=2,0,80,\r\n";
  s.LoggerRead = s.InterfaceRead = s.ChannelRead = s.TableRead = true;
  return s;
}

}  // namespace setfix
