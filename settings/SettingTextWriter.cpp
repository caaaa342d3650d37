/*
 * Composes the settings text: section headers such as [30A], followed by key lines whose values
 * are mostly hexadecimal and end in a comma. The public functions each set up a Writer, hand it to
 * the section functions, which append to its one buffer, and then take the buffer out. Texts of
 * the setting pass through the Writer's character filter, which notes replacements in the caller's
 * context. Values are known by their place in the line, so optional ones stand at the end and many
 * empty texts leave as 0x7F. Building can change the setting: CCP formats and channel storage
 * sizes are corrected on the way.
 */
#include "settings/SettingTextWriter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

#include "platform/HeapPolicy.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

// Characters that would break a line or a value of the text. CR, LF and the
// link's control bytes 0x02..0x05 never belong in a text; a comma only
// where the text is a single value; a double quote only where key 4 quotes
// the sensor text.
enum : std::uint8_t { BreaksLine = 1, BreaksValue = 2, BreaksQuote = 4 };

// One byte of flags for each possible character, filled at compile time, so that the filter needs
// a single lookup per character. A character may carry several flags; the caller masks out those
// that matter for its kind of text.
constexpr std::array<std::uint8_t, 256> MakeCharClass() {
  std::array<std::uint8_t, 256> t{};
  t['\r'] = t['\n'] = BreaksLine;
  for (int c = 2; c <= 5; ++c) t[c] = BreaksLine;
  t[','] = BreaksValue;
  t['"'] = BreaksQuote;
  return t;
}
constexpr std::array<std::uint8_t, 256> CharClass = MakeCharClass();

// Chooses which characters AppendText replaces. Single and ListElement are filtered alike, and so
// are Raw and Quoted, where only the line breakers are replaced.
enum class TextKind {
  Single,       // one value: commas become blanks
  ListElement,  // one element of a text list: commas become blanks
  Raw,          // a raw line ending: a comma list of its own
  Quoted,       // the sensor text of channel key 4: keeps its commas
  KeyFourField  // other texts of channel key 4: no commas, no double quotes
};

// Holds one text under construction. The expected order is Section, then for each line Key, values
// and EndLine; nothing checks it, and a value written without a Key simply joins the line before.
// The value methods put the comma after the value, so a finished list ends in a comma, while
// RawText adds none.
class Writer {
public:
  explicit Writer(TSettingTextContext& ctx) : ctx_(ctx) {}

  std::string& Out() { return out_; }
  // Moves the buffer out, so it has to be the last call on a Writer.
  std::string Take() { return std::move(out_); }

  // The kind digit and the number run together, the number in at least two hex digits: kind 3 with
  // number 10 gives [30A], and number 256 gives [3100]. The header is also kept for later reports.
  void Section(char kind, std::uint32_t number) {
    section_.assign(1, '[');
    section_ += kind;
    AppendHexTo(section_, number, 2);
    section_ += ']';
    out_ += section_;
    out_ += "\r\n";
  }

  void Key(std::string_view key) {
    key_ = key;
    out_ += key;
    out_ += '=';
  }
  void EndLine() { out_ += "\r\n"; }
  // A raw line that brings its own key: the key is noted for reports only.
  void RawLine(std::string_view line, std::string_view field) {
    key_ = line.substr(0, line.find('='));
    AppendText(line, field, TextKind::Raw, false);
    EndLine();
  }

  void Hex(std::uint32_t v) {
    // A channel section holds some fifty of these values.
    static constexpr char digits[] = "0123456789ABCDEF";
    // Filled from the back, comma first, because the digits come out lowest first: 0x1F stores the
    // comma, then F, then 1. Eight digits and the comma fit in the twelve bytes. The do loop runs
    // once even for zero, which gives "0,".
    char buffer[12];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    *--p = ',';
    do {
      *--p = digits[v & 0xF];
      v >>= 4;
    } while (v != 0);
    out_.append(p, static_cast<std::size_t>(end - p));
  }
  // Negative numbers leave as their 32-bit two's complement: -1 becomes FFFFFFFF.
  void Int(std::int32_t v) { Hex(static_cast<std::uint32_t>(v)); }
  void Hex64(std::uint64_t v) {
    // The lower half needs all eight digits once an upper half stands before it, otherwise its
    // leading zeros would be lost: 0x100000002 must give 100000002 and not 12.
    if (v >> 32) {
      AppendHexTo(out_, static_cast<std::uint32_t>(v >> 32), 1);
      AppendHexTo(out_, static_cast<std::uint32_t>(v), 8);
    } else {
      AppendHexTo(out_, static_cast<std::uint32_t>(v), 1);
    }
    out_ += ',';
  }
  // Writes the bit pattern and not the number, so no precision is lost: 1.0 becomes 3F800000.
  // DecodeHexFloat is the way back.
  void Single(float f) { Hex(std::bit_cast<std::uint32_t>(f)); }
  // Cuts to 16 bits and extends the sign again, so 0xFFFF leaves as FFFFFFFF. Low16Unsigned leaves
  // the same value as FFFF; the two must not be exchanged for a field.
  void Low16Signed(std::int32_t v) { Int(static_cast<std::int16_t>(v)); }
  void Low16Unsigned(std::int32_t v) { Hex(static_cast<std::uint32_t>(v) & 0xFFFF); }

  // A text as stored, followed by ",".
  void Text(std::string_view t, std::string_view field, TextKind kind = TextKind::Single, bool secret = false) {
    AppendText(t, field, kind, secret);
    out_ += ',';
  }
  // Trailing blanks removed; empty becomes 0x7F so that it keeps its place.
  void Padded(std::string_view t, std::string_view field, TextKind kind = TextKind::Single, bool secret = false) {
    const std::size_t start = out_.size();
    AppendText(t, field, kind, secret);
    // Trimming comes after the filter, so a comma at the end of the text, already turned into a
    // blank, goes as well: "ab ," ends as "ab". The start position keeps the loop from eating into
    // values written before this one.
    std::size_t end = out_.size();
    while (end > start && static_cast<unsigned char>(out_[end - 1]) <= ' ') --end;
    out_.resize(end);
    if (end == start) out_ += '\x7F';
    out_ += ',';
  }
  // Empty becomes 0x7F; trailing blanks stay.
  void NonEmpty(std::string_view t, std::string_view field) {
    if (t.empty()) out_ += '\x7F';
    else AppendText(t, field, TextKind::Single, false);
    out_ += ',';
  }
  void RawText(std::string_view t, std::string_view field, TextKind kind = TextKind::Raw) {
    AppendText(t, field, kind, false);
  }

private:
  static void AppendHexTo(std::string& s, std::uint32_t v, int minDigits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Rounds the number of used bits up to whole hex digits. For 0x100 there are 23 leading zero
    // bits, and (35 - 23) / 4 gives 3 digits. Zero is taken apart because the formula would give
    // it no digit.
    int n = v == 0 ? 1 : (35 - std::countl_zero(v)) / 4;
    if (n < minDigits) n = minDigits;
    // Built apart and appended once: most values take a digit or two, and
    // a channel section holds some fifty of them.
    char buffer[16];
    // Runs down from the last digit. When the value is used up before the minimum width is
    // reached, the remaining places become zeros: 5 with two digits gives 05.
    char* p = buffer + n;
    for (int i = 0; i < n; ++i) {
      *--p = digits[v & 0xF];
      v >>= 4;
    }
    s.append(buffer, static_cast<std::size_t>(n));
  }

  void AppendText(std::string_view t, std::string_view field, TextKind kind, bool secret) {
    std::uint8_t forbidden = BreaksLine;
    if (kind == TextKind::Single || kind == TextKind::ListElement || kind == TextKind::KeyFourField)
      forbidden |= BreaksValue;
    if (kind == TextKind::KeyFourField) forbidden |= BreaksQuote;
    // Looks through the text first, so the usual text without forbidden characters is appended in
    // one piece and leaves no report. The cast to unsigned char keeps characters from 0x80 up from
    // becoming negative indexes.
    bool clean = true;
    for (char c : t)
      if (CharClass[static_cast<unsigned char>(c)] & forbidden) {
        clean = false;
        break;
      }
    if (clean) {
      out_ += t;
      return;
    }
    // Each forbidden character is exchanged for exactly one other, so the length stays the same. A
    // double quote becomes an apostrophe, the rest become blanks. However many are replaced, the
    // text is reported once.
    for (char c : t) {
      const std::uint8_t cls = CharClass[static_cast<unsigned char>(c)] & forbidden;
      out_ += cls == 0 ? c : (cls & BreaksQuote) ? '\'' : ' ';
    }
    Report(field, secret);
  }

  void Report(std::string_view field, bool secret) {
    // The record and the log line name the place only, never the text itself, so a PIN or password
    // does not reach the log. SecretChanged tells the caller that such a value in the text differs
    // from the stored one.
    TTextReplacement r{section_, std::string(key_), std::string(field)};
    ProtWarning("Settings text: characters that would break the format replaced in " + r.Section + " key " + r.Key +
                " field " + r.Field);
    if (secret) ctx_.SecretChanged = true;
    ctx_.Replacements.push_back(std::move(r));
  }

  // Held by reference, so the context must outlive the Writer.
  TSettingTextContext& ctx_;
  std::string out_;
  // The current header with its brackets, as it appears in reports; empty until the first Section
  // call.
  std::string section_;
  // The key of the line being written, for reports; a literal or a view
  // into the raw line, both alive while the line is written.
  std::string_view key_;
};

std::string KeyHex(std::uint32_t key) { return IntToHexText(key, 1); }

// ---- logger section --------------------------------------------------------

void WriteLogger(Writer& w, const TSetting& s) {
  const TLoggerSetting& l = s.LoggerSetting;
  w.Section('2', 0);

  w.Key("1");
  w.Text(l.Name, "Name");
  w.Int(l.SamplingRate);
  w.Hex(l.RecordableChannels);
  w.Hex(l.AdditionalChannels);
  w.Hex(l.Zabrin1);
  w.Hex(l.Zabrin2);
  w.Hex(l.TabellenAnzahl);
  // Last on its line, so leaving it out moves no other value. When it was received but is empty it
  // still takes its place as 0x7F.
  if (l.GotInfoLine) w.NonEmpty(l.InfoLine, "InfoLine");
  w.EndLine();

  const TLoggerStatus& st = l.Status;
  w.Key("2");
  for (std::int32_t v : {st.Typ, st.SubTyp, st.Mode, st.Status, st.Error, st.Resets, st.TotalResets, st.RateDivSelection})
    w.Int(v);
  w.EndLine();

  const TLoggerMemory& m = l.Memory;
  w.Key("3");
  for (std::int32_t v : {m.AktBank, m.Pointer, m.Error, m.StopAdresse, m.SpeicherLaeufe, m.BankSize, m.AnzBank,
                         m.Compression, m.DealerSettSize, m.FactorySettSize})
    w.Int(v);
  // The channel counts are appended only when the setting has them. A reader tells by the length
  // of the line whether they are there, so new values must not be put before them; the same holds
  // for the firmware block of key 4.
  if (m.GotChannelCount)
    for (std::int32_t v : {m.FastChannels, m.HalfChannels, m.QuarterChannels, m.MaxSpread, m.OverSChCount,
                           m.OverSampFactor})
      w.Int(v);
  w.EndLine();

  const TLoggerVersion& v = l.Version;
  w.Key("4");
  w.Text(v.Date, "Date");
  w.Text(v.Time, "Time");
  for (std::int32_t x : {v.Typ, v.SerienNr, v.SoftwareNr, v.Quarz, v.HardwareNr, v.RevisionsNr, v.BootVer, v.BootType,
                         v.CompilerNr})
    w.Int(x);
  if (v.GotFWDef) {
    for (std::int32_t x : {v.HW_Typ, v.FW_Version, v.FW_Revision, v.FW_Number}) w.Int(x);
    w.Text(v.FW_Name, "FW_Name");
    for (std::int32_t x : {v.MinTelvanover, v.KernelVer, v.BootRevision}) w.Int(x);
    w.Padded(v.Boot_Name, "Boot_Name");
    w.Padded(v.BootDate, "BootDate");
    w.Padded(v.BootTime, "BootTime");
  }
  w.EndLine();

  const TLoggerComm& c = l.Comm;
  w.Key("5");
  w.Int(c.Adresse);
  // Both rates of this line travel as rate codes, unlike the baud rate in key 1 of an interface
  // section: 115200 is 2D00 here but 1C200 there.
  w.Int(BaudToRateCode(c.COMBaud));
  w.Int(BaudToRateCode(c.DTXBaud));
  w.Int(c.BufferSize);
  w.Int(c.ComType);
  w.EndLine();

  // An empty list leaves out its whole line. Since missing keys leave a reader's fields as they
  // were, the text does not tell that a list was emptied.
  if (!c.PossibleRates.empty()) {
    w.Key("6");
    for (std::int32_t r : c.PossibleRates) w.Int(r);
    w.EndLine();
  }
  if (!l.Debug.empty()) {
    w.Key("7");
    for (std::int32_t d : l.Debug) w.Int(d);
    w.EndLine();
  }
  if (!l.FormatFunc.empty()) {
    w.Key("8");
    w.RawText(l.FormatFunc, "FormatFunc");
    w.EndLine();
  }
  const TLoggerDisplay& d = l.Display;
  if (d.Line9Received) {
    w.Key("9");
    for (std::int32_t x : {d.Status, d.AktPage, d.BackLight, d.Contrast, d.Brightness}) w.Int(x);
    for (const TFlashRec& f : d.AlarmFlashRecs) {
      w.Int(f.Mask);
      w.Int(f.Time);
    }
    w.EndLine();
  }
  if (!d.DimensionList.empty()) {
    w.Key("A");
    w.RawText(d.DimensionList, "DimensionList");
    w.EndLine();
  }
  if (l.OpModes.GotOpModes) {
    w.Key("B");
    w.Int(l.OpModes.PossibleOpModes);
    w.Int(l.OpModes.CurrentOpMode);
    w.RawText(l.OpModes.OpModeList, "OpModeList");
    w.EndLine();
  }
  // Groups without data are skipped but the others keep their number: when only group 2 is
  // present, the one line written has key B2.
  for (int i = 0; i < AdditionalOpModeGroups; ++i) {
    const TLoggerAddOpModes& a = l.AdditionalOpModes[i];
    if (!a.GotOpModes) continue;
    w.Key("B" + KeyHex(static_cast<std::uint32_t>(i)));
    w.Text(a.OpModeName, "OpModeName");
    w.Int(a.CurrentOpMode);
    w.RawText(a.OpModeList, "OpModeList");
    w.EndLine();
  }
  const TLoggerStrLength& sl = l.StrLength;
  if (sl.GotStrLength) {
    w.Key("C");
    for (std::int32_t x : {sl.Name, sl.Dimension, sl.Prefix, sl.SensorInfo, sl.SensorSerNum}) w.Int(x);
    w.EndLine();
  }
  const TLoggerTimeRec& t = l.TimeRec;
  if (t.GotTimeRec) {
    w.Key("D");
    w.Text(t.YearStr, "YearStr");
    w.Text(t.MonthStr, "MonthStr");
    w.Text(t.DayStr, "DayStr");
    w.Text(t.HourStr, "HourStr");
    w.Text(t.MinStr, "MinStr");
    w.Text(t.SecStr, "SecStr");
    w.EndLine();
  }
  const TLoggerMountPos& mp = l.MountPos;
  if (mp.GotMountPos) {
    w.Key("E");
    w.Int(mp.AngleX);
    w.Int(mp.AngleY);
    w.Int(mp.AngleZ);
    w.Int(mp.Regression);
    w.EndLine();
  }
  const TLoggerLEDLine& led = l.LEDLine;
  if (led.GotLEDLine) {
    w.Key("10");
    for (std::int32_t x : {led.LEDCount, led.PosLEDColors, led.UsableLEDColors, led.MaxSecondChSteps}) w.Int(x);
    // The stored count is written unchanged above, but the loop is held to the size of the colour
    // array. A negative count gives no colours.
    const int n = std::clamp(led.LEDCount, 0, LEDLineColors);
    for (int i = 0; i < n; ++i) w.Int(led.PosLEDColorArray[i]);
    w.EndLine();
  }
  if (l.GotPossibleRates) {
    w.Key("11");
    // A zero marks the end of the rates in the array: 1000, 500, 0, 200 is written as 3E8,1F4, and
    // the 200 is dropped.
    for (std::int32_t r : l.PossibleBaseRates) {
      if (r == 0) break;
      w.Int(r);
    }
    w.EndLine();
  }
  for (std::size_t n = 0; n < l.RateDivArrayArray.size(); ++n) {
    // The number after 11 is decimal, while the groups of key B above are numbered in hex. The
    // first array gets key 110, and an empty array still gets its line so that the numbering can
    // be followed.
    w.Key("11" + std::to_string(n));
    for (std::int32_t x : l.RateDivArrayArray[n]) w.Int(x);
    w.EndLine();
  }
  if (l.FirmwareModuleList.GotFirmwareModuleList) {
    w.Key("13");
    for (const std::string& m2 : l.FirmwareModuleList.ModuleList) w.Text(m2, "ModuleList", TextKind::ListElement);
    w.EndLine();
  }
}

// ---- interface sections ----------------------------------------------------

template <class T>
void IntList(Writer& w, std::string_view key, const std::vector<T>& list) {
  if (list.empty()) return;
  w.Key(key);
  for (T v : list) w.Int(static_cast<std::int32_t>(v));
  w.EndLine();
}

void WriteCanLoad(Writer& w, const TCanLoad& load) {
  if (!load.Received) return;
  w.Key("9");
  w.Int(load.BusLoad);
  w.Int(load.MaxLoad);
  // The entry count comes from the list itself and stands before the entries, three values each.
  // Two entries therefore make a line of 3 + 6 = 9 values.
  w.Int(static_cast<std::int32_t>(load.LoadArray.size()));
  for (const TSingleCanLoadEntry& e : load.LoadArray) {
    w.Int(e.ID);
    w.Int(e.AvgRecTime);
    w.Int(e.Count);
  }
  w.EndLine();
}

void WriteCcpHead(Writer& w, TCcpInterface& c) {
  // The burst flag travels as bit 2 of the format; the setting keeps the
  // adjusted format.
  if (c.BurstMode) c.CcpFormat |= 4;
  else c.CcpFormat &= ~4;
  w.Key("2");
  w.Int(c.ModuleAddress);
  w.Int(c.SendId);
  w.Int(c.ReceiveId);
  w.Int(c.CcpFormat);
  w.EndLine();
}

void WriteOptionList(Writer& w, std::string_view key, const TOptionList& list) {
  if (list.empty()) return;
  w.Key(key);
  for (const auto& o : list) w.Text(o, "Option", TextKind::ListElement);
  w.EndLine();
}

void WriteBtDevices(Writer& w, const std::vector<TBtSinglePeripheralDevice>& devices, std::string_view listName) {
  if (!devices.empty()) {
    w.Key("2");
    for (const TBtSinglePeripheralDevice& d : devices) {
      w.Int(d.Typ);
      w.Int(d.ConnectionStatus);
      w.Padded(d.CentralHwAdress, listName);
      w.Padded(d.Name, listName);
    }
    w.EndLine();
  }
}

// Padded always ends with a comma, even for an empty address, so exactly that comma is taken off
// again. An empty address leaves 0x7F alone on the line.
void WriteBtAddress(Writer& w, std::string_view address) {
  w.Key("3");
  w.Padded(address, "HwAddress");
  w.Out().pop_back();  // a raw line: no comma
  w.EndLine();
}

// Called through std::visit, so the type held in the variant picks the keys. The same key number
// means different things in different kinds. The empty alternative writes nothing, which leaves
// such an interface with key 1 only.
struct KindWriter {
  Writer& w;

  void operator()(std::monostate&) {}

  void operator()(TCanInterface& c) {
    w.Key("2");
    for (std::int32_t v : {c.GlobalMaskShort, c.GlobalMaskLong, c.MaskLastMessage}) w.Int(v);
    w.Hex(c.BitTimingRegister[0]);
    w.Hex(c.BitTimingRegister[1]);
    w.Int(c.BaseCanId);
    w.Int(c.CanParam);
    if (c.HasCycleData)
      for (std::int32_t v : {c.SendCycleTime, c.MaxIdsPerCycle, c.CurIdsPerCycle}) w.Int(v);
    w.EndLine();
    IntList(w, "3", c.SendIds);
    IntList(w, "8", c.RoutingIds);
    WriteCanLoad(w, c.CanLoad);
  }

  void operator()(TSerialInterface& s) {
    if (s.HasSerialFrame) {
      w.Key("2");
      for (std::int32_t v : {s.FrameHeader, s.FrameLength, s.FrameOffset, s.PageOffset, s.ChecksumType}) w.Int(v);
      for (std::uint8_t b : {s.PageId0, s.PageId1, s.ByteOrWord0, s.ByteOrWord1, s.ByteOrWord2, s.ByteOrWord3})
        w.Hex(b);
      w.Int(s.IntelEncoded);
      w.EndLine();
    }
    w.Key("3");
    w.Int(s.SioToCanId);
    w.Int(s.CanToSioId);
    w.Int(s.RoutingInterface);
    w.EndLine();
    if (s.HasSioSetting) {
      w.Key("4");
      for (std::int32_t v : {s.XonXoff, s.RtsCts, s.SioBufferSize, s.SioWaitTime}) w.Int(v);
      w.EndLine();
    }
  }

  void operator()(TTcpInterface& t) {
    // Each byte becomes a hex value of its own with a comma, without leading zeros: 192 is C0 and
    // 10 is A.
    const auto bytes = [this](std::string_view key, const auto& arr) {
      w.Key(key);
      for (std::uint8_t b : arr) w.Hex(b);
      w.EndLine();
    };
    bytes("2", t.IpAddress);
    bytes("3", t.Gateway);
    bytes("4", t.SubnetMask);
    bytes("5", t.MacAddress);
    w.Key("6");
    for (std::int32_t v : {t.TimeOut, t.TcpParam1, t.TcpParam2, t.TcpParam3}) w.Int(v);
    w.EndLine();
  }

  void operator()(TRadioInterface& r) {
    w.Key("2");
    w.Hex(r.RadioChannel);
    w.Int(r.BaseFrequency);
    w.Int(r.TransmitPower);
    w.EndLine();
    IntList(w, "3", r.RadioList3);
    w.Key("4");
    w.Int(r.RadioParam);
    w.Int(r.ModulationMode);
    w.RawText(r.ModulationList, "ModulationList");
    w.EndLine();
    IntList(w, "8", r.RadioBaudRates);
    if (r.HasChannelCount) {
      w.Key("9");
      w.Int(r.RadioChannelCount);
      w.EndLine();
    }
    IntList(w, "A", r.TransmitPowers);
  }

  // Needs its own overload although WriteCcpHead accepts it as a TCcpInterface: the send
  // identifiers take key 3 here, which moves the DAQ and event lists up by one key compared with
  // the plain form. Routes stay at key 8 in both.
  void operator()(TCcpVariantInterface& c) {
    WriteCcpHead(w, c);
    IntList(w, "3", c.SendIds);
    IntList(w, "4", c.DaqIds);
    IntList(w, "5", c.EventIds);
    IntList(w, "6", c.EventTimes);
    IntList(w, "7", c.DaqSizes);
    IntList(w, "8", c.Routes);
  }

  void operator()(TCcpInterface& c) {
    WriteCcpHead(w, c);
    IntList(w, "3", c.DaqIds);
    IntList(w, "4", c.EventIds);
    IntList(w, "5", c.EventTimes);
    IntList(w, "6", c.DaqSizes);
    IntList(w, "8", c.Routes);
  }

  void operator()(TGsmInterface& g) {
    w.Key("2");
    // The last argument marks the value as secret. It changes nothing in the text, but a replaced
    // character then also sets SecretChanged in the context.
    w.Padded(g.ProviderPin, "ProviderPin", TextKind::Single, true);
    w.Padded(g.ProviderAddress, "ProviderAddress");
    w.Padded(g.ProviderUser, "ProviderUser");
    w.Padded(g.ProviderPassword, "ProviderPassword", TextKind::Single, true);
    w.EndLine();
    w.Key("3");
    w.Padded(g.FtpAddress, "FtpAddress");
    w.Padded(g.FtpPort, "FtpPort");
    w.Padded(g.FtpUser, "FtpUser");
    w.Padded(g.FtpPassword, "FtpPassword", TextKind::Single, true);
    w.Padded(g.FtpPath, "FtpPath");
    w.Padded(g.FtpFileName, "FtpFileName");
    w.EndLine();
  }

  void operator()(TBtCentralInterface& b) {
    WriteBtDevices(w, b.Peripherals, "Peripherals");
    WriteBtAddress(w, b.HwAddress);
  }

  void operator()(TBtPeripheralInterface& b) {
    WriteBtDevices(w, b.Services, "Services");
    WriteBtAddress(w, b.HwAddress);
  }

  void operator()(TGoProInterface& g) {
    w.Key("2");
    for (std::int32_t v : {g.CameraMode, g.VideoResolution, g.Fps, g.Fov, g.PhotoResolution, g.Orientation, g.Profile})
      w.Int(v);
    w.EndLine();
    w.Key("3");
    w.Int(g.CameraStatus);
    // The reader takes this line in non-empty pieces: an empty serial number
    // keeps its place as 0x7F like the texts beside it.
    w.NonEmpty(g.SerialNumber, "SerialNumber");
    w.Padded(g.Appearance, "Appearance");
    w.NonEmpty(g.CameraType, "CameraType");
    w.EndLine();
    WriteOptionList(w, "4", g.ModeOptions);
    WriteOptionList(w, "5", g.ResolutionOptions);
    WriteOptionList(w, "6", g.FpsOptions);
    WriteOptionList(w, "7", g.FovOptions);
    WriteOptionList(w, "8", g.PhotoOptions);
    WriteOptionList(w, "9", g.OrientationOptions);
    WriteOptionList(w, "A", g.ProfileOptions);
    IntList(w, "B", g.RecordChannels);
    w.Key("C");
    w.Text(g.HwAddress, "HwAddress");
    w.EndLine();
  }
};

void WriteInterface(Writer& w, TInterface& i, int number) {
  w.Section('1', static_cast<std::uint32_t>(number));
  w.Key("1");
  for (std::int32_t v : {i.Typ, i.SubTyp, i.ModeNew, i.StatusNew, i.Baudrate, i.ReceivedMSG_Ok, i.ReceivedMSG_Bad})
    w.Int(v);
  w.Text(i.Name, "Name");
  w.EndLine();
  std::visit(KindWriter{w}, i.Additional);
}

// An index of -1 means all of them. Section numbers are positions in InterfaceSetting, so the
// order of that list is part of the text.
void WriteInterfaces(Writer& w, TSetting& s, int index) {
  if (index == -1) {
    for (std::size_t n = 0; n < s.InterfaceSetting.size(); ++n)
      WriteInterface(w, s.InterfaceSetting[n].Data, static_cast<int>(n));
    return;
  }
  if (index >= 0 && static_cast<std::size_t>(index) < s.InterfaceSetting.size()) {
    WriteInterface(w, s.InterfaceSetting[static_cast<std::size_t>(index)].Data, index);
    return;
  }
  // A number the setting does not have: an empty interface of that number,
  // the caller's setting untouched.
  TInterface empty;
  WriteInterface(w, empty, index);
}

// ---- channel sections --------------------------------------------------------

// A negative divider (a negative main rate) is written as its 32-bit two's
// complement like every other negative number.
std::uint32_t SamplingDivider(const TStatus& st) {
  // Written as a negation so that a not-a-number rate is caught together with zero and negative
  // ones before the division.
  if (!(st.Sampling > 0)) return 0;
  // Rounds to the nearest whole divider, with halves going to the even neighbour in the default
  // rounding mode: 1000 / 400 = 2.5 gives 2, and 1000 / 300 gives 3.
  const double d = std::nearbyint(static_cast<double>(st.MainSampling) / st.Sampling);
  if (std::isnan(d)) return 0;
  // Converting a negative or too large double straight to an unsigned type is undefined, hence the
  // limits and the step through 64 bits. A divider of -2 leaves as FFFFFFFE, and one beyond 32
  // bits as FFFFFFFF.
  if (d < 0) return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::max(d, -2147483648.0)));
  return d > 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(d);
}

// Storage follows the resolution: whole bytes, 4 written as -4.
void CorrectStorage(TLoggerChannel& ch) {
  // A resolution of 12 bits needs (12 + 7) / 8 = 2 bytes, and 32 bits need 4. A Storage whose size
  // already matches keeps its sign, so 4 at 32 bits stays 4, while 2 at 32 bits becomes -4. The
  // 64-bit arithmetic keeps extreme values from overflowing in the sum and in abs.
  const std::int64_t bytes = (static_cast<std::int64_t>(ch.Status.Resolution) + 7) / 8;
  if (std::abs(static_cast<std::int64_t>(ch.User.Storage)) != bytes)
    ch.User.Storage = bytes == 4 ? -4 : static_cast<std::int32_t>(bytes);
}

void WriteChannelGroup(Writer& w, TLoggerChannel& ch, int group, const TSettingTextContext& ctx) {
  switch (group) {
    case 1: {
      const TStatus& st = ch.Status;
      w.Key("1");
      for (std::int32_t v : {st.Typ, st.SubTyp, st.Mode, st.Status}) w.Int(v);
      w.Hex(SamplingDivider(st));
      w.Int(st.Resolution);
      w.Int(st.MainSampling);
      // The value cell is written by a read thread meanwhile.
      w.Hex(st.LastValue ? std::atomic_ref<std::uint32_t>(*st.LastValue).load(std::memory_order_relaxed) : 0);
      w.Int(st.ErrorPos);
      w.Int(st.ErrorCode);
      w.EndLine();
      // Group 6 writes Storage, so group 1 has to come before it in a full section. When group 6
      // is requested alone, the value goes out as it stands in the channel.
      CorrectStorage(ch);
      break;
    }
    case 2: {
      const TParams& p = ch.Params;
      w.Key("2");
      for (std::int32_t v : {p.P1, p.P2, p.P3, p.MinAlarm, p.MaxAlarm, p.MinWarn, p.MaxWarn}) w.Int(v);
      w.EndLine();
      break;
    }
    case 3: {
      const TCalc& c = ch.Calc;
      w.Key("3");
      // Multiplier and offset are signed 16-bit values, the divisor is unsigned: a stored 0xFFFF
      // means -1 in the first two and 65535 in the divisor.
      w.Low16Signed(c.Multi);
      w.Low16Unsigned(c.Divi);
      w.Low16Signed(c.Offset);
      w.Single(c.Calibration.M1);
      w.Single(c.Calibration.M2);
      w.Single(c.Calibration.D1);
      w.Single(c.Calibration.D2);
      if (c.GotDataType) {
        w.Low16Signed(c.DataType);
        w.Int(c.MaskValue);
      }
      w.EndLine();
      break;
    }
    case 4: {
      const TName& n = ch.Name;
      w.Key("4");
      w.Padded(n.Name, "Name", TextKind::KeyFourField);
      w.Padded(n.Dimension, "Dimension", TextKind::KeyFourField);
      w.Padded(n.Prefix, "Prefix", TextKind::KeyFourField);
      w.Int(n.PossibleDims);
      // For a device the sensor fields depend on each other: the type is written only after the
      // info, and the serial number only after the type, because a missing field in the middle
      // would shift those behind it. Without the device flag all three are written.
      const bool device = ctx.SettingTextForDevice;
      if (!device || n.GotSensorInfo) {
        std::string& out = w.Out();
        out += '"';
        w.Padded(n.SensorInfo, "SensorInfo", TextKind::Quoted);
        // Padded has already put the comma behind the text, so the closing quote is inserted in
        // front of it, giving "text", with the comma outside. An empty text stands as 0x7F between
        // the quotes.
        out.insert(out.size() - 1, 1, '"');
        if (!device || n.GotSensorTyp) {
          w.Int(n.SensorTyp);
          if (!device || n.GotSensorSerNum) w.Padded(n.SensorSerNum, "SensorSerNum", TextKind::KeyFourField);
        }
      }
      w.EndLine();
      break;
    }
    case 5: {
      const TFormat& f = ch.Format;
      w.Key("5");
      w.Int(f.TabNr);
      std::string& out = w.Out();
      // No comma follows the first number, so both form a single value: 3 and 2 leave as 32.
      out += IntToHexText(f.Format.Pre, 1);
      w.Hex(f.Format.Post);
      for (std::int32_t v : {f.Filter, f.Size, f.MinScal, f.MaxScal}) w.Int(v);
      w.EndLine();
      break;
    }
    case 6: {
      const TUser& u = ch.User;
      w.Key("6");
      w.Int(u.Storage);
      w.Text(u.StorageType, "StorageType");
      w.Text(u.DummyStr, "DummyStr");
      w.Text(u.Extension, "Extension");
      w.Text(u.TabellenName, "TabellenName");
      w.Int(u.ChannelNr);
      w.EndLine();
      break;
    }
    case 7: {
      const TDiverse& d = ch.Diverse;
      w.Key("7");
      w.Int(d.InGruppen);
      w.Int(d.Farbe);
      w.Single(d.GrenzeUnten);
      w.Single(d.GrenzeOben);
      w.Int(d.AnzeigeFormat);
      w.EndLine();
      break;
    }
    default: break;
  }
}

void WriteChannelTail(Writer& w, const TLoggerChannel& ch) {
  const TFixFormula& f = ch.FixFormula;
  if (f.GotFixFormula) {
    w.Key("9");
    w.Low16Signed(f.TempFixMulti);
    w.Low16Unsigned(f.TempFixDivi);
    w.Low16Signed(f.TempFixOffset);
    w.EndLine();
  }
  const TTempCorrection& t = ch.TempCorrection;
  if (t.GotTempCorrection) {
    w.Key("A");
    for (std::int32_t v : {t.M1, t.O1, t.M2, t.O2}) w.Int(v);
    w.EndLine();
  }
  std::string_view additional = ch.Additional;
  // The stored lines are separated by LF alone and bring their own keys. A CR left at the end of
  // one would be replaced by a blank and reported. Empty lines are dropped, as is the part behind
  // a final LF.
  while (!additional.empty()) {
    const std::size_t lf = additional.find('\n');
    const std::string_view line = additional.substr(0, lf);
    additional = lf == std::string_view::npos ? std::string_view() : additional.substr(lf + 1);
    if (!line.empty()) w.RawLine(line, "Additional");
  }
  const TLEDUsage& led = ch.LEDUsage;
  if (led.GotLEDUsage) {
    // The record holds at most ten LEDs whatever count it carries.
    const int n = std::clamp(led.LEDCount, 0, LEDUsageMaxLEDs);
    // The count itself is not on the line. First come n colour patterns, then n + 1 values for
    // each column: with three LEDs, three patterns and four values per column. The columns must
    // hold one element more than the largest number of LEDs.
    w.Key("B");
    for (int i = 0; i < n; ++i) w.Hex64(static_cast<std::uint64_t>(led.ColorPattern[i]));
    for (const auto& column : led.ColumnArray)
      for (int i = 0; i <= n; ++i) w.Int(column[i]);
    w.EndLine();
  }
  const TAccCompensation& a = ch.AccCompensation;
  if (a.GotAccCompensation) {
    w.Key("C");
    for (std::int32_t v : {a.CompX, a.CompY, a.CompZ}) w.Int(v);
    w.EndLine();
  }
}

// Group 0 writes the header alone, 1 to 7 one key line below it, and a negative group the full
// section. The tail (keys 9, A, B, C and the additional lines) comes only with the full section.
void WriteChannel(Writer& w, TLoggerChannel& ch, int position, int group, const TSettingTextContext& ctx) {
  w.Section('3', static_cast<std::uint32_t>(position));
  if (group == 0) return;
  if (group > 0) {
    WriteChannelGroup(w, ch, group, ctx);
    return;
  }
  for (int g = 1; g <= 7; ++g) WriteChannelGroup(w, ch, g, ctx);
  WriteChannelTail(w, ch);
}

bool Hidden(const TLoggerChannel& ch) { return (ch.Status.Typ & ChTypHidden) != 0; }

// Hidden and missing channels are skipped without renumbering: if channel 1 of three is hidden,
// sections [300] and [302] remain. The storage correction is made in the channel objects
// themselves, so they may differ after the call.
void WriteChannelObjects(Writer& w, T_Channels& channels, int index, int group, const TSettingTextContext& ctx) {
  const auto one = [&](int i) {
    T_Channel* c = channels.GetObject(i);
    if (c && !Hidden(c->Data)) WriteChannel(w, c->Data, i, group, ctx);
  };
  if (index == -1)
    for (int i = 0; i < channels.Count(); ++i) one(i);
  else
    one(index);
}

void WriteChannelArray(Writer& w, const TLoggerChannelArray& channels, int index, int group,
                       const TSettingTextContext& ctx) {
  const auto one = [&](int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= channels.size()) return;
    if (Hidden(channels[static_cast<std::size_t>(i)])) return;
    // LastValue is still read through the pointer in the copy, so the value written is the current
    // one.
    TLoggerChannel copy = channels[static_cast<std::size_t>(i)];  // the correction stays in the copy
    WriteChannel(w, copy, i, group, ctx);
  };
  if (index == -1)
    for (std::size_t i = 0; i < channels.size(); ++i) one(static_cast<int>(i));
  else
    one(index);
}

// The array wins when it has entries; the channel objects are used only when it is empty. With
// neither, nothing is written.
void WriteSettingChannels(Writer& w, TSetting& s, int index, const TSettingTextContext& ctx) {
  if (!s.LoggerChannels.empty()) WriteChannelArray(w, s.LoggerChannels, index, -1, ctx);
  else if (s.ChannelSetting) WriteChannelObjects(w, *s.ChannelSetting, index, -1, ctx);
}

// ---- table sections ------------------------------------------------------------

std::uint32_t ReadElement(const std::uint8_t* p, int size) {
  switch (size) {
    case 1: return p[0];
    case 2: return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
    default:
      return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

void WriteTableEntries(Writer& w, const TLoggerTable& t) {
  w.Key("2");
  if (t.Typ & TableTypString) {
    for (const std::string& s : t.Strings) w.Text(s, "Strings", TextKind::ListElement);
  } else {
    const int size = t.Values.ElementSize;
    if (size == 1 || size == 2 || size == 4) {
      // ByteSize may claim more than the buffer holds, or be negative, so the smaller of the two
      // counts. A partial element at the end is dropped: 7 bytes of 2-byte elements give 3
      // entries.
      const std::size_t bytes =
          std::min(static_cast<std::size_t>(std::max(t.Values.ByteSize, 0)), t.Values.Buffer.size());
      const std::size_t n = bytes / static_cast<std::size_t>(size);
      const std::uint8_t* p = t.Values.Buffer.data();
      std::size_t i = 0;
      while (i < n) {
        const std::uint32_t v = ReadElement(p + i * size, size);
        // Equal neighbours are packed as value#repeats, where the number counts the repeats after
        // the first: 5, 5, 5, 7 is written as 5#2,7, and a pair as 5#1. The values are compared
        // and written unsigned, so a byte of -1 appears as FF.
        std::size_t run = 1;
        while (i + run < n && ReadElement(p + (i + run) * size, size) == v) ++run;
        std::string& out = w.Out();
        if (run == 1) {
          w.Hex(v);
        } else {
          out += IntToHexText(v, 1);
          out += '#';
          w.Hex(static_cast<std::uint32_t>(run - 1));
        }
        i += run;
      }
    }
  }
  w.EndLine();
}

// What was composed before a failure stays in the text.
void WriteTable(Writer& w, const TLoggerTable& t) {
  // The exception ends here, so a caller sees only a shorter text and the log line; in WriteTables
  // the tables that follow are still written.
  try {
    w.Section('4', static_cast<std::uint32_t>(t.Number));
    w.Key("1");
    for (std::int32_t v : {t.MaxEntries, t.Count, t.Resolution}) w.Int(v);
    w.Text(t.Name, "Name");
    for (std::int32_t v : {t.Typ, t.Index, t.Dimension}) w.Int(v);
    w.EndLine();
    if (t.ContentsRead) WriteTableEntries(w, t);
    if (t.Calc.CalcRead) {
      const TTableCalc& c = t.Calc;
      w.Key("3");
      w.Int(c.Multi);
      w.Int(c.Divi);
      w.Int(c.Offset);
      for (float f : {c.M1, c.M2, c.D1, c.D2}) w.Single(f);
      w.Int(c.DataType);
      w.EndLine();
    }
    if (t.IC_Count > 0) {
      w.Key("4");
      // Calibrations are counted in pairs, so an odd count is rounded down: 5 gives 4. The size of
      // the stored list limits it further.
      const int n = std::min(2 * (t.IC_Count / 2), static_cast<int>(t.InputCalibrations.size()));
      for (int i = 0; i < n; ++i) w.Single(t.InputCalibrations[static_cast<std::size_t>(i)]);
      w.EndLine();
    }
  } catch (const std::exception& e) {
    ProtError(std::string("BuildSingleTableCommmand excepted: ") + e.what());
  }
}

// Tables are chosen by their own number and not by their place in the list; several with the same
// number are all written. A number that is not found gives no text, unlike an interface index,
// which gives an empty interface.
void WriteTables(Writer& w, const TSetting& s, int number) {
  for (const TLoggerTable& t : s.TableSetting)
    if (number == -1 || t.Number == number) WriteTable(w, t);
}

}  // namespace

// ---- public ------------------------------------------------------------------------

std::int32_t BaudToRateCode(std::int32_t rate) {
  switch (rate) {
    case 19200: return 0x3A9A;  // the devices decode this code as 1.5 Mbaud
    case 115200: return 0x2D00;
    case 144000: return 0x3841;
    case 192000: return 0x4B01;
    case 230400: return 0x5A01;
    case 288000: return 0x7081;
    case 576000: return 0xE101;
    case 1152000: return 0x2D02;
    default: return rate;
  }
}

std::string BuildSettingText(TSetting& setting, std::string_view selector, int index, TSettingTextContext& ctx) {
  platform::KeepFreedHeapForReuse();
  Writer w(ctx);
  // Only the first character counts. With 0 the Read flags decide which parts are written, and the
  // index applies to the channels alone: index 3 still gives all interfaces and tables. The single
  // selectors 1 to 4 ignore the flags, and an empty or unknown selector gives an empty text.
  const char sel = selector.empty() ? '\0' : selector.front();
  switch (sel) {
    case '0':
      if (setting.InterfaceRead) WriteInterfaces(w, setting, -1);
      if (setting.LoggerRead) WriteLogger(w, setting);
      if (setting.ChannelRead) WriteSettingChannels(w, setting, index, ctx);
      if (setting.TableRead) WriteTables(w, setting, -1);
      break;
    case '1': WriteInterfaces(w, setting, index); break;
    case '2': WriteLogger(w, setting); break;
    case '3': WriteSettingChannels(w, setting, index, ctx); break;
    case '4': WriteTables(w, setting, index); break;
    default: break;
  }
  return w.Take();
}

// The context ends with the call, so Replacements and SecretChanged are lost and only the log
// lines remain. A caller that must know about changed texts passes its own context; this holds for
// the other short forms too.
std::string BuildSettingText(TSetting& setting, std::string_view selector, int index) {
  TSettingTextContext ctx;
  return BuildSettingText(setting, selector, index, ctx);
}

void AppendSettingChecksum(std::string& text) {
  // The line end is completed before summing because it is part of the sum. Testing the size first
  // keeps the index from running below zero.
  if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n') text += "\r\n";
  std::uint32_t sum = 0;
  // Sums bytes as unsigned, so characters from 0x80 up add to the sum instead of reducing it. Only
  // the low 16 bits are kept: an empty text becomes CR LF with the sum 13 + 10 = 23 and the
  // trailer 0017. No line end follows the trailer.
  for (unsigned char c : text) sum += c;
  text += IntToHexText(sum & 0xFFFF, 4);
}

void WriteSettingText(TSetting& setting, std::string& text, TSettingTextContext& ctx) {
  text = BuildSettingText(setting, "0", -1, ctx);
  AppendSettingChecksum(text);
}

void WriteSettingText(TSetting& setting, std::string& text) {
  TSettingTextContext ctx;
  WriteSettingText(setting, text, ctx);
}

void WriteSettingText(TSetting& setting, std::vector<std::string>& lines, TSettingTextContext& ctx) {
  std::string text;
  WriteSettingText(setting, text, ctx);
  // The checksum has no line end but still becomes the last element of the list, on its own.
  lines = SplitSettingLines(text);
}

void WriteSettingText(TSetting& setting, std::vector<std::string>& lines) {
  TSettingTextContext ctx;
  WriteSettingText(setting, lines, ctx);
}

// Replaces the lines with the channel sections alone; no checksum is added.
void WriteChannelsToStrings(T_Channels& channels, std::vector<std::string>& lines, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteChannelObjects(w, channels, -1, -1, ctx);
  lines = SplitSettingLines(w.Out());
}

void AppendChannelSection(std::string& text, TLoggerChannel& channel, int position, TSettingTextContext& ctx) {
  Writer w(ctx);
  // Lends the caller's text to the Writer, so the section is appended in place without copying
  // what is already there. The text is empty until the second swap. Neither the hidden flag nor
  // the position is checked here, and the storage correction stays in the caller's channel.
  w.Out().swap(text);
  WriteChannel(w, channel, position, -1, ctx);
  text.swap(w.Out());
}

void WriteChannelsToStrings(T_Channels& channels, std::vector<std::string>& lines) {
  TSettingTextContext ctx;
  WriteChannelsToStrings(channels, lines, ctx);
}

// Does not ask LoggerRead: the section is written from whatever the setting holds.
std::string LoggerSectionText(const TSetting& setting, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteLogger(w, setting);
  return w.Take();
}

std::string LoggerSectionText(const TSetting& setting) {
  TSettingTextContext ctx;
  return LoggerSectionText(setting, ctx);
}

std::string InterfaceSectionText(TSetting& setting, int index, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteInterfaces(w, setting, index);
  return w.Take();
}

std::string InterfaceSectionText(TSetting& setting, int index) {
  TSettingTextContext ctx;
  return InterfaceSectionText(setting, index, ctx);
}

std::string TablesText(const TSetting& setting, int number, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteTables(w, setting, number);
  return w.Take();
}

std::string TablesText(const TSetting& setting, int number) {
  TSettingTextContext ctx;
  return TablesText(setting, number, ctx);
}

std::string BuildSingleTableCommmand(const TLoggerTable& table, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteTable(w, table);
  return w.Take();
}

std::string BuildSingleTableCommmand(const TLoggerTable& table) {
  TSettingTextContext ctx;
  return BuildSingleTableCommmand(table, ctx);
}

std::string ChannelsText(T_Channels& channels, int index, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteChannelObjects(w, channels, index, -1, ctx);
  return w.Take();
}

std::string ChannelsText(T_Channels& channels, int index) {
  TSettingTextContext ctx;
  return ChannelsText(channels, index, ctx);
}

std::string ChannelsTextFromArray(const TLoggerChannelArray& channels, int index, TSettingTextContext& ctx) {
  Writer w(ctx);
  WriteChannelArray(w, channels, index, -1, ctx);
  return w.Take();
}

std::string ChannelsTextFromArray(const TLoggerChannelArray& channels, int index) {
  TSettingTextContext ctx;
  return ChannelsTextFromArray(channels, index, ctx);
}

std::string ChannelSectionText(T_Channels& channels, int index, int group, TSettingTextContext& ctx) {
  Writer w(ctx);
  // A negative index gives an empty text. Without this test -1 would reach WriteChannelObjects as
  // the request for all channels.
  if (index >= 0) WriteChannelObjects(w, channels, index, group, ctx);
  return w.Take();
}

std::string ChannelSectionText(T_Channels& channels, int index, int group) {
  TSettingTextContext ctx;
  return ChannelSectionText(channels, index, group, ctx);
}

std::string ChannelSectionTextFromArray(const TLoggerChannelArray& channels, int index, int group,
                                        TSettingTextContext& ctx) {
  Writer w(ctx);
  if (index >= 0) WriteChannelArray(w, channels, index, group, ctx);
  return w.Take();
}

std::string ChannelSectionTextFromArray(const TLoggerChannelArray& channels, int index, int group) {
  TSettingTextContext ctx;
  return ChannelSectionTextFromArray(channels, index, group, ctx);
}

void RemoveOpModeLine(std::vector<std::string>& lines) {
  // Goes from the end to the front, so erasing a line does not move those still to be looked at.
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string_view line = lines[i];
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    // The key must be the single letter, so the lines of the additional groups, such as B0, stay.
    // Sections are not told apart: key B of a channel section goes as well.
    if (key.size() == 1 && (key[0] == 'B' || key[0] == 'b')) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Splits at CR LF only; a lone CR or LF stays inside its line. Empty lines in the middle are kept,
// but a line end at the very end adds no empty line: "a", CR LF, CR LF, "b" gives three lines, and
// "a", CR LF gives one.
std::vector<std::string> SplitSettingLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}
