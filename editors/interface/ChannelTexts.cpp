/*
 * Turns a channel record into display texts, ending in one tab-separated line per channel.
 * ChannelToTabText builds the line column by column and takes the three parameter columns from
 * ChannelParamTexts, which reads P1 to P3 differently for each channel type. The helpers look up
 * tables, interfaces and reference channels in the logger's settings and fall back to a
 * placeholder or blank when there is no logger or no match. ChannelBusInterfaceIndex also serves
 * the CAN layout's identifier check, so both count buses alike.
 */
#include "editors/interface/ChannelTexts.h"

#include <algorithm>
#include <cmath>

#include "comm/BasicLogger.h"
#include "frame/SettingsHelpers.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/TextHelpers.h"

namespace {

std::string Dec(std::int64_t v) { return std::to_string(v); }

// The reference channel a counter, output or comparison channel names by
// the low 16 bits of its P3; nil without logger or beyond the list.
const T_Channel* ReferenceChannel(const TBasicLogger* logger, std::int32_t p3) {
  if (logger == nullptr) return nullptr;
  const T_Channels* channels = logger->Channels();
  if (channels == nullptr) return nullptr;
  return channels->GetObject(p3 & 0xFFFF);
}

// The number picture of a display format.
std::string NumberPicture(TFrmtRec format) { return FormatToHashMask(format); }

// The same with two more digits before and after the point, for the
// calibration factor and offset.
std::string WideNumberPicture(TFrmtRec format) {
  // The cap keeps the sum within the 8-bit field; 254 + 2 would otherwise wrap to 0. The format is
  // a by-value copy, so the channel's own stays as it is.
  format.Pre = static_cast<std::uint8_t>(std::min(format.Pre + 2, 255));
  format.Post = static_cast<std::uint8_t>(std::min(format.Post + 2, 255));
  return FormatToHashMask(format);
}

// The first matching bit decides, so a value with both 40h and 1h reads "Output".
// ChannelParamTexts compares the whole value instead.
std::string TypeText(std::int32_t typ) {
  if (typ & 0x40) return "Output";
  if (typ & 0x1) return "Digital";
  if (typ & 0x2) return "Analog";
  if (typ & 0x4) return "Can_In";
  if (typ & 0x8) return "Can_Out";
  if (typ & 0x10) return "Count";
  if (typ & 0x20) return "Event";
  if (typ & 0x80) return "Time";
  if (typ & 0x100) return "Calc";
  if (typ & 0x400) return "Mem";
  return "Unknown";
}

// "_" when the device offers no switch for the feature, else "X" or "O".
std::string SwitchText(bool offered, bool on) {
  if (!offered) return "_";
  return on ? "X" : "O";
}

std::string FitText(const std::string& picture, double x) {
  std::string text;
  FormatFitPicture(picture, text, x);
  return text;
}

std::string ChannelSendIdText(const TCanIdArray& idArrays, std::int32_t pos) {
  if (idArrays.empty()) return " -";
  std::string text;
  // Eight channels share one send identifier: position 19 lies in block 2, and column 17 of the
  // tab line shows the remaining 3.
  const std::int32_t block = pos / 8;
  for (const auto& ids : idArrays) {
    const std::int32_t id = (block >= 0 && static_cast<std::size_t>(block) < ids.size()) ? ids[block] : 0;
    text += id != 0 ? IntToHexText(id, 3) + "/" : "-/";
  }
  // Drops the last slash. The list is not empty here, so text holds at least "-/".
  text.pop_back();
  return text;
}

// "_" stands for a channel without the table feature and also for a table number that is not
// found; "O" means the feature is there but switched off.
std::string TableText(const TBasicLogger* logger, const TLoggerChannel& d) {
  if ((d.Status.SubTyp & 0x1) == 0) return "_";
  if ((d.Status.Mode & 0x1) == 0) return "O";
  if (logger != nullptr) {
    for (const auto& table : logger->Setting.TableSetting)
      if (table.Number == d.Format.TabNr) return table.Name.str();
  }
  return "_";
}

std::string FormatText(const TBasicLogger* logger, const TLoggerChannel& d) {
  // In this case Post is no digit count but a zero-based index into the comma-separated FormatFunc
  // list: Post 2 picks the third entry.
  if (logger != nullptr && logger->Setting.LoggerSetting.Comm.Adresse >= 240 &&
      !logger->Setting.LoggerSetting.FormatFunc.empty() && d.Format.Format.Pre == 0)
    return ExtractWord(static_cast<std::size_t>(d.Format.Format.Post) + 1, logger->Setting.LoggerSetting.FormatFunc,
                       ",");
  return NumberPicture(d.Format.Format);
}

std::string GroupsText(const TLoggerChannel& d) {
  std::string text;
  for (int group = 1; group <= 32; ++group) {
    // Bit 0 is group 1, so the value 5 lists groups 1 and 3. The unsigned cast lets bit 31, group
    // 32, be shifted without a sign.
    if ((static_cast<std::uint32_t>(d.Diverse.InGruppen) >> (group - 1) & 1u) == 0) continue;
    if (!text.empty()) text += ", ";
    text += GetGroupName(group);
  }
  return text;
}

}  // namespace

// Zeros go first and the separator after them, so "10.000" shrinks to "10" and "0.500" to "0.5".
// Stripping stops at the separator, which protects the zeros of the whole part.
void FloatToTrimmedText(std::string& Text, double X) {
  Text = FormatPicture("#####.###", X);
  while (!Text.empty() && Text.back() == '0') Text.pop_back();
  if (!Text.empty() && (Text.back() == ',' || Text.back() == '.')) Text.pop_back();
}

void FormatFitPicture(std::string Picture, std::string& Text, double X) {
  Text = FormatPicture(Picture, X);
  // A '*' in the text is taken to mean that the number did not fit, and each round adds one place
  // in front. The size limit ends the loop once the picture has 21 characters, so the text can
  // still contain '*' afterwards.
  while (Text.find('*') != std::string::npos && Picture.size() <= 20) {
    Picture.insert(Picture.begin(), '#');
    Text = FormatPicture(Picture, X);
  }
}

// Bus counts only interfaces of kinds 1 and 6, from zero. With kinds 1, 5, 6 in the list, bus 1
// gives index 2. Callers must check for -1 before indexing.
int ChannelBusInterfaceIndex(const TIntArray& Interfaces, int Bus) {
  if (Bus < 0) return -1;
  int n = 0;
  for (std::size_t i = 0; i < Interfaces.size(); ++i) {
    const int kind = Interfaces[i].Data.Typ;
    if (kind != 1 && kind != 6) continue;
    if (n == Bus) return static_cast<int>(i);
    ++n;
  }
  return -1;
}

void ChannelParamTexts(const TBasicLogger* Logger, const T_Channel* Channel, std::string& P1Text,
                       std::string& P2Text, std::string& P3Text) {
  // Cleared up front because many types fill only some of the three texts, and the rest must not
  // keep a previous channel's values.
  P1Text.clear();
  P2Text.clear();
  P3Text.clear();
  if (Channel == nullptr) return;
  const TLoggerChannel& d = Channel->Data;
  const TParams& p = d.Params;
  switch (d.Status.Typ) {
    case 1:
      P1Text = Dec(p.P1);
      P2Text = Dec(p.P2);
      break;
    case 2:
      if ((d.Status.SubTyp & 0x100) == 0) {
        // Values below 16 read 5 V, 16 to 47 read 10 V, and from 48 on 20 V.
        P1Text = p.P1 < 16 ? "5 V" : p.P1 < 48 ? "10 V" : "20 V";
        P2Text = Dec(p.P2);
      } else {
        P1Text = Dec(p.P1);
        // P2 counts tenths here, so 125 stands for 12.5.
        P2Text = FormatPicture("####.#", p.P2 / 10.0);
        P3Text = Dec(p.P3 & 0xFF);
      }
      break;
    case 4:
    case 8: {
      // The same rule as in the CAN layout: an identifier is extended only when both bits are set.
      const bool extended = (d.Status.SubTyp & 0x800) != 0 && (d.Status.Mode & 0x800) != 0;
      const std::int32_t id = extended ? (p.P1 & 0x1FFFFFFF) : (p.P1 & 0x7FF);
      if (id == 0) {
        P1Text = " - ";
        P2Text = "-";
        P3Text = "-";
      } else {
        P1Text = IntToHexText(id, extended ? 8 : 3);
        // P2 = 9010h gives start byte 16 / 8 = 2, counted from zero, and length 16; the mask 7Fh
        // keeps the Motorola flag out of the length. A stored length of 0 is shown as 1.
        P2Text = Dec((p.P2 & 0xFF) / 8);
        const std::int32_t length = (p.P2 >> 8) & 0x7F;
        P3Text = Dec(length == 0 ? 1 : length);
      }
      break;
    }
    case 16:
    case 64: {
      if (d.Status.Typ == 64) P2Text = Dec(p.P2);
      // Shows the whole P3, although only its low 16 bits select the reference channel whose name
      // follows.
      P3Text = Dec(p.P3);
      if (const T_Channel* ref = ReferenceChannel(Logger, p.P3)) P3Text += " " + ref->Data.Name.Name.str();
      break;
    }
    case 32:
      P1Text = Dec(p.P1);
      break;
    case 256:
      P1Text = Dec(p.P1);
      P2Text = Dec(p.P2);
      P3Text = Dec(p.P3);
      break;
    case 1024:
      P1Text = IntToHexText(p.P1, 1);
      P2Text = IntToHexText(p.P2, 1);
      P3Text = IntToHexText(p.P3, 1);
      break;
    case 2048: {
      const T_Channel* ref = ReferenceChannel(Logger, p.P3);
      // The threshold is scaled and formatted by the reference channel, so without one all three
      // texts stay empty.
      if (ref == nullptr) break;
      static const char* const kComparisons[] = {">", "<", ">=", "<=", "=", "AND"};
      // The remainder keeps the index inside the six entries; 7 selects "<".
      P1Text = kComparisons[(p.P1 & 0x7F) % 6];
      P2Text = FormatPicture(NumberPicture(ref->Data.Format.Format), GetChannelValueOfDigits(ref, p.P2 & 0xFFFF));
      P3Text = ref->Data.Name.Name.str();
      break;
    }
    default:
      break;
  }
}

void ChannelToTabText(const TBasicLogger* Logger, const TCanIdArray& IdArrays, const T_Channel* Channel,
                      std::string& Line) {
  Line.clear();
  if (Channel == nullptr) return;
  const TLoggerChannel& d = Channel->Data;
  // Each column ends in a tab, the last one included. Readers depend on position, so a column
  // without a value still needs its call, or the later ones shift left.
  auto column = [&Line](const std::string& text) {
    Line += text;
    Line += '\t';
  };

  column(Dec(d.User.ChannelNr));                                                    // 1
  column(d.Name.Name.str());                                                              // 2
  column(TypeText(d.Status.Typ));                                                   // 3
  column(SwitchText((d.Status.SubTyp & 0x80) != 0, Channel->SwitchedOn()));         // 4
  column(SwitchText((d.Status.SubTyp & 0x40) != 0, (d.Status.Mode & 0x40) != 0));   // 5
  column(SwitchText((d.Status.SubTyp & 0x10) != 0, (d.Status.Mode & 0x10) != 0));   // 6
  std::string sampling;
  FloatToTrimmedText(sampling, d.Status.Sampling);
  column(sampling);                                                                 // 7

  const TCalibration& c = d.Calc.Calibration;
  // A divisor of practically zero counts as not set, and M1 and M2 are used undivided, which
  // avoids a division by zero. Otherwise M1 = 5 with D2 = 2 gives the factor 2.5.
  const bool noDivisor = std::fabs(c.D2) <= 1e-10;
  const double factor = noDivisor ? c.M1 : static_cast<double>(c.M1) / c.D2;
  const double offset = noDivisor ? c.M2 : static_cast<double>(c.M2) / c.D2;
  const std::string wide = WideNumberPicture(d.Format.Format);
  column(FitText(wide, factor));                                                    // 8
  column(FitText(wide, offset));                                                    // 9
  column(d.Name.Dimension.str());                                                         // 10
  column(d.Name.Prefix.str());                                                            // 11

  std::string p1, p2, p3;
  ChannelParamTexts(Logger, Channel, p1, p2, p3);
  column(p1);                                                                       // 12
  column(p2);                                                                       // 13
  column(p3);                                                                       // 14

  // Only received CAN channels name a port; the dash also stays when the low four bits of P3 point
  // past the last bus.
  std::string port = "-";
  if (Logger != nullptr && (d.Status.Typ & 0x4) != 0) {
    const TIntArray& interfaces = Logger->Setting.InterfaceSetting;
    const int index = ChannelBusInterfaceIndex(interfaces, d.Params.P3 & 0xF);
    if (index >= 0) port = interfaces[static_cast<std::size_t>(index)].Data.Name.str();
  }
  column(port);                                                                     // 15

  column(ChannelSendIdText(IdArrays, d.User.PosInRARecord));                               // 16
  // A remainder from 0 to 7 is one digit already; for a negative position such as -3 the cut
  // leaves just "-".
  column(IdArrays.empty() ? "-" : Dec(d.User.PosInRARecord % 8).substr(0, 1));      // 17
  column(IdArrays.empty() ? "-" : Dec(d.Status.Resolution));                        // 18

  column(GetChannelValueOfDigitsAsString(Channel, d.Params.MinAlarm));              // 19
  column(GetChannelValueOfDigitsAsString(Channel, d.Params.MaxAlarm));              // 20
  column(GetChannelValueOfDigitsAsString(Channel, d.Params.MinWarn));               // 21
  column(GetChannelValueOfDigitsAsString(Channel, d.Params.MaxWarn));               // 22
  column(Dec(d.Format.Filter));                                                     // 23
  column(FormatText(Logger, d));                                                    // 24
  const std::string picture = NumberPicture(d.Format.Format);
  // The two limits are formatted as they stand, whereas the alarm and warning values above are
  // first converted from digits.
  column(FitText(picture, d.Diverse.GrenzeUnten));                                  // 25
  column(FitText(picture, d.Diverse.GrenzeOben));                                   // 26
  column(d.Name.SensorInfo.str());                                                        // 27
  column(Dec(d.Name.SensorTyp));                                                    // 28
  column(d.Name.SensorSerNum.str());                                                      // 29
  column(TableText(Logger, d));                                                     // 30
  column(GroupsText(d));                                                            // 31
}
