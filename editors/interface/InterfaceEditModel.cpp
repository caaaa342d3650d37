/*
 * Turns one interface record into named controls with their ranges, list items and visibility,
 * takes the user's edits into them and copies the edited ones back into the record. Load has to
 * run first: it rebuilds the control table, the group captions and the page flags for the record's
 * type. The edit methods then change a control, mark it edited, update the fields that depend on
 * it and report the change; while Loading is set that report is held back. Store writes a control
 * marked as edited and leaves the other fields as the record holds them. The camera's trigger
 * belongs to the whole setting and has its own store method.
 */
#include "editors/interface/InterfaceEditModel.h"
#include "settings/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "editors/interface/BtCamera.h"
#include "editors/interface/CanBusLoad.h"
#include "settings/Setting.h"

namespace {

// Keeps a wrong or damaged count in the record from building a list of millions of items.
constexpr int kMaxListItems = 4096;  // counts from the device that build lists

// Bit 31 can be asked for as well: the shift brings the sign bit down and the mask drops the
// copies of it.
bool Bit(std::int32_t v, int bit) { return ((v >> bit) & 1) != 0; }

void SetBit(std::int32_t& v, int bit, bool on) {
  if (on) v |= (1 << bit);
  else v &= ~(1 << bit);
}

std::string InterfaceEditModelDec(std::int64_t v) { return std::to_string(v); }

// The value goes through 32 unsigned bits first, so a field holding -1 shows as FFFFFFFF and not
// as sixteen digits. Digits is a minimum width: 1F with 4 digits gives 001F, while 12345 with 4
// digits keeps its five.
std::string InterfaceEditModelHex(std::int64_t v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*llX", digits, static_cast<unsigned long long>(static_cast<std::uint32_t>(v)));
  return b;
}

// Strips blanks and tabs at both ends; a text of nothing else gives an empty one.
std::string EditModelTrim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Compares numbers and not texts. Items that are no number are skipped, the first match wins, and
// without a match nothing stays selected.
void SelectByNumber(TEditControl& c, std::int64_t value) {
  c.Index = -1;
  for (std::size_t i = 0; i < c.Items.size(); ++i) {
    std::int64_t n = 0;
    if (EditNumber(c.Items[i], n) && n == value) {
      c.Index = static_cast<int>(i);
      break;
    }
  }
}

// Number of the selected item; 0 when it is no number.
std::int64_t SelectedNumber(const TEditControl& c) {
  std::int64_t n = 0;
  // No selection also gives 0, so a caller for which 0 would be wrong has to test Index itself.
  if (c.Index < 0 || c.Index >= static_cast<int>(c.Items.size())) return 0;
  return EditNumber(c.Items[static_cast<std::size_t>(c.Index)], n) ? n : 0;
}

// Clamps in 64 bits before narrowing, so a huge count cannot wrap to a negative int; a negative
// count gives an empty list.
int Bounded(std::int64_t count) { return static_cast<int>(std::clamp<std::int64_t>(count, 0, kMaxListItems)); }

}  // namespace

// Succeeds when the whole trimmed text is one number. Value may be used on true alone: for "12a"
// the result is false, yet Value already holds 12.
bool EditNumber(const std::string& Text, std::int64_t& Value) {
  const std::string t = EditModelTrim(Text);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, Value);
  return ec == std::errc{} && p == e;
}

// Reads up to eight hexadecimal digits, with or without 0x in front, so the result lies between 0
// and FFFFFFFF and is never negative. On false, Value is left untouched.
bool EditHex(const std::string& Text, std::int64_t& Value) {
  std::string t = EditModelTrim(Text);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  if (t.empty() || t.size() > 8) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (ec != std::errc{} || p != t.data() + t.size()) return false;
  Value = static_cast<std::int64_t>(v);
  return true;
}

// Without a text source the number itself is shown, such as "Text 1000014", so the model also
// works with no language texts at hand.
std::string TInterfaceEditModel::T(int Id) const { return Text ? Text(Id) : std::string("Text ") + InterfaceEditModelDec(Id); }

// Load fills controls that nobody edited, so no change is reported while it runs.
void TInterfaceEditModel::Changed() const {
  if (!Loading && ReportChange) ReportChange();
}

// An existing control of the same name is reset completely. Load holds on to returned references,
// such as the one to the baud list, while it adds more controls; controls_ therefore has to be a
// container that does not move its elements on insertion.
TEditControl& TInterfaceEditModel::Add(const std::string& Name, TEditControl::Kind What, const std::string& Caption) {
  TEditControl& c = controls_[Name];
  c = TEditControl{};
  c.What = What;
  c.Caption = Caption;
  return c;
}

void TInterfaceEditModel::AddHex(const std::string& Name, const std::string& Caption, int Digits, std::int64_t Value) {
  TEditControl& c = Add(Name, TEditControl::Kind::Hex, Caption);
  c.Digits = Digits;
  c.Text = InterfaceEditModelHex(Value, Digits);
  // as many digits as the field has, or as the value shown has when wider
  c.Whole = true;
  c.Base = 16;
  c.MaxLength = std::max(Digits, static_cast<int>(c.Text.size()));
  // Four bits for each digit: 3 digits give (1 << 12) - 1 = FFF. A value of 12345 in a 4-digit
  // field widens the field to five digits and the range to FFFFF, so the value on show stays
  // enterable.
  c.RangeMax = c.MaxLength >= 8 ? 0xFFFFFFFFLL : (std::int64_t{1} << (4 * c.MaxLength)) - 1;
}

// The range limits what may be entered, not what is shown: a value from the device outside Min to
// Max appears as it is. For -128 to 127 the entry may have four characters, the length of "-128".
void TInterfaceEditModel::AddNumber(const std::string& Name, const std::string& Caption, std::int64_t Value,
                                    std::int64_t Min, std::int64_t Max) {
  TEditControl& c = Add(Name, TEditControl::Kind::Number, Caption);
  c.Text = InterfaceEditModelDec(Value);
  c.Whole = true;
  c.RangeMin = Min;
  c.RangeMax = Max;
  // as many characters as the widest end of the range
  c.MaxLength = static_cast<int>(std::max(InterfaceEditModelDec(Min).size(), InterfaceEditModelDec(Max).size()));
}

// Judges a text that may still be half typed. For a range of -128 to 127, an empty text and "-"
// are incomplete, "-12" is taken, "200" is out of range and "1x" is no number. Blanks count as
// wrong characters, so callers with finished text trim it first.
TNumberEntry CheckNumberEntry(const TEditControl& Control, const std::string& Text) {
  if (Text.empty()) return TNumberEntry::Incomplete;
  const bool minus = Text[0] == '-';
  if (minus && Control.RangeMin >= 0) return TNumberEntry::NoNumber;
  if (minus && Text.size() == 1) return TNumberEntry::Incomplete;
  const bool hex = Control.Base == 16;
  std::int64_t v = 0;
  for (std::size_t i = minus ? 1 : 0; i < Text.size(); ++i) {
    const char ch = Text[i];
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    if (d < 0) return TNumberEntry::NoNumber;
    // Stops long before the 64-bit value could overflow: the next step at most multiplies 10^12 by
    // 16. Leading zeros do not trigger it, as the value stays 0.
    if (v > 1'000'000'000'000LL) return TNumberEntry::OutOfRange;
    v = v * Control.Base + d;
  }
  if (minus) v = -v;
  // Every beginning of a value in a range that holds 0 lies in it too, so a
  // key that leaves the range can never lead back into it.
  if (v < Control.RangeMin || v > Control.RangeMax) return TNumberEntry::OutOfRange;
  // The forbidden value can be the start of an allowed one, so it is not refused outright: with 1
  // forbidden, "1" is incomplete and "12" is taken.
  if (v == Control.NotAllowed) return TNumberEntry::Incomplete;
  return TNumberEntry::Taken;
}

// The value of a finished entry, or nothing unless the check says it is taken; an incomplete text
// and the forbidden value thus give nothing too. The check comes first and refuses a leading plus
// and 0x, although the two parsers would accept them.
std::optional<std::int64_t> NumberEntryValue(const TEditControl& Control, const std::string& Text) {
  const std::string t = EditModelTrim(Text);
  if (CheckNumberEntry(Control, t) != TNumberEntry::Taken) return std::nullopt;
  std::int64_t v = 0;
  // Can still fail after the check: nine hexadecimal digits with leading zeros, such as 000000012,
  // are in range but too long for EditHex.
  if (Control.Base == 16 ? !EditHex(t, v) : !EditNumber(t, v)) return std::nullopt;
  return v;
}

// The forbidden value gets its own message, since naming the range would not explain why a number
// inside it is refused. With 1 forbidden, the entry "1" gives "Identifier 0x01 is not allowed!".
std::string NumberRangeText(const TEditControl& Control, const std::string& Text) {
  std::int64_t v = -1;
  if (Control.Base == 16 && EditHex(Text, v) && v == Control.NotAllowed)
    return "Identifier 0x" + InterfaceEditModelHex(v, 2) + " is not allowed!";
  if (Control.Base == 16)
    return "\"" + Text + "\" is no value for \"" + Control.Caption + "\": it takes hexadecimal numbers from " +
           InterfaceEditModelHex(Control.RangeMin, 1) + " to " + InterfaceEditModelHex(Control.RangeMax, 1) + ".";
  return "\"" + Text + "\" is no value for \"" + Control.Caption + "\": it takes whole numbers from " +
         InterfaceEditModelDec(Control.RangeMin) + " to " + InterfaceEditModelDec(Control.RangeMax) + ".";
}

// The same bit number is read from two words: in SubTyp it says whether the box can be operated,
// in ModeNew whether it is checked. Store writes the state back to ModeNew, so the number given
// here must match the one used there for the same name.
void TInterfaceEditModel::AddBox(const std::string& Name, const std::string& Caption, const TInterface& I, int B) {
  TEditControl& c = Add(Name, TEditControl::Kind::Box, Caption);
  c.Enabled = Bit(I.SubTyp, B);
  c.Checked = Bit(I.ModeNew, B);
}

// MaxLength and Masked are only passed on to the control; a longer value is not cut here.
void TInterfaceEditModel::AddText(const std::string& Name, const std::string& Caption, const std::string& Value,
                                  int MaxLength, bool Masked) {
  TEditControl& c = Add(Name, TEditControl::Kind::Text, Caption);
  c.Text = Value;
  c.MaxLength = MaxLength;
  c.Masked = Masked;
}

// Gives nullptr for a control the current interface type does not have, which callers must expect.
// Unlike controls_[Name], the lookup adds no empty control. The pointer ends with the next Load,
// which clears the table.
const TEditControl* TInterfaceEditModel::Control(const std::string& Name) const {
  auto it = controls_.find(Name);
  return it == controls_.end() ? nullptr : &it->second;
}

TEditControl* TInterfaceEditModel::Control(const std::string& Name) {
  auto it = controls_.find(Name);
  return it == controls_.end() ? nullptr : &it->second;
}

// Value counts tenths of a millisecond: 125 gives "12.5 ms" and 5 gives "0.5 ms".
std::string TInterfaceEditModel::WaitTimeText(std::int64_t Value) {
  // One decimal, no leading digits beyond the value's own.
  const std::int64_t tenths = Value;
  std::string s = InterfaceEditModelDec(tenths / 10);
  // Integer division turns -5 / 10 into 0 and loses the sign, so it is put back by hand to give
  // "-0.5 ms".
  if (tenths < 0 && tenths / 10 == 0) s = "-0";
  const std::int64_t r = tenths % 10;
  s += "." + InterfaceEditModelDec(r < 0 ? -r : r);
  return s + " ms";
}

// An empty result means no hint. The baud list exists for further types, but only types 1 and 4
// have a hint text.
std::string TInterfaceEditModel::EnterHint(const std::string& Name, bool FromFile) const {
  if (FromFile) return {};
  if (Name != "BaudRateBox" && Name != "RFChannelEdit" && Name != "RFChannelNrBox" && Name != "OpModeBox") return {};
  if (Typ == 1) return T(4000900);
  if (Typ == 4) return T(4000901);
  return {};
}

void TInterfaceEditModel::Load(const TSetting& Setting, const TInterface& I) {
  Loading = true;
  controls_.clear();
  Groups.clear();
  Typ = I.Typ;
  HasSendIds = false;
  RecordChannels.clear();
  RecordChannelsEdited = false;
  TriggerUnits.clear();
  // EditBox falls back on this copy when its caller passes no flag of its own.
  SettingChangedShown = Setting.SettingChanged;
  for (bool& p : PageVisible) p = false;
  // The other pages stay hidden until a case below finds data for them.
  PageVisible[epGeneral] = true;
  ActivePage = epGeneral;
  bool general = true;

  Add("ModeLabel", TEditControl::Kind::Label, "Mode").Text = InterfaceEditModelDec(I.ModeNew);
  Add("StatusLabel", TEditControl::Kind::Label, "Status").Text = InterfaceEditModelDec(I.StatusNew);
  Add("SubTypLabel", TEditControl::Kind::Label, "Subtyp").Text = InterfaceEditModelDec(I.SubTyp);
  Add("OkLabel", TEditControl::Kind::Label, "OK-messages").Text = InterfaceEditModelDec(I.ReceivedMSG_Ok);
  Add("BadLabel", TEditControl::Kind::Label, "Bad messages").Text = InterfaceEditModelDec(I.ReceivedMSG_Bad);
  Add("NameLabel", TEditControl::Kind::Label, "Name").Text = I.Name.str();
  // Hidden until a type supplies its rates through baudItems. The selection is made after the
  // switch, when the items are complete.
  TEditControl& baud = Add("BaudRateBox", TEditControl::Kind::List, "Baudrate in kbaud");
  baud.Visible = false;
  auto baudItems = [&](std::vector<std::string> items) {
    baud.Items = std::move(items);
    baud.Visible = true;
  };
  const std::vector<std::string> ccpBauds{"100", "125", "250", "500", "1000"};

  switch (I.Typ) {
    case 1: {
      TypeText = T(1000014);
      Groups.push_back(" CAN ");
      baudItems({"0", "100", "125", "250", "500", "1000"});
      const auto* can = std::get_if<TCanInterface>(&I.Additional);
      if (!can) break;
      AddHex("GMSFeld", "Global Mask Short", 4, can->GlobalMaskShort);
      AddHex("GMLFeld", "Global Mask Long", 8, can->GlobalMaskLong);
      AddHex("MLMFeld", "Mask Last Message", 8, can->MaskLastMessage);
      // The register is held as two bytes with the high one second: the bytes 01 and 1C show as
      // 1C01. Store splits the value in the same order.
      AddHex("BTRFeld", "Bit-Timing-Register", 4, can->BitTimingRegister[1] * 256 + can->BitTimingRegister[0]);
      AddHex("CanIDFeld", "Base CAN-ID", 4, can->BaseCanId);
      AddBox("TerminateBox", "Terminate CAN line", I, 0);
      AddBox("LongCanBox", "29 bit CAN identifier", I, 2);
      AddBox("HideCanParamsBox", "Hide CAN parameter", I, 6);
      AddBox("FilterBox", "Filter CAN stream", I, 3);
      AddBox("ListenOnlyBox", "Listen only on CAN line", I, 10);
      // The test for 0 also protects the division by SendCycleTime below.
      const bool cycle = can->HasCycleData && can->SendCycleTime != 0;
      TEditControl& freq = Add("FrameCycleFreqBox", TEditControl::Kind::List, "CAN send cycle frequency (hz)");
      TEditControl& max = Add("MaxIdPerFrameEdit", TEditControl::Kind::Label, "Max CAN messages per cycle");
      TEditControl& cur = Add("CurrentIDPerFrameBox", TEditControl::Kind::List, "Current CAN messages per cycle");
      TEditControl& est = Add("LoadEstimateLabel", TEditControl::Kind::Label, "CANbus load (%)");
      // The four controls exist even without cycle data, just hidden and empty. Store and
      // RefreshEstimate look at Visible to leave them alone.
      freq.Visible = max.Visible = cur.Visible = est.Visible = cycle;
      if (cycle) {
        const std::int32_t rate = Setting.LoggerSetting.SamplingRate;
        // Offers the sampling rate divided by 1, 2, 4 and so on up to 128. A rate of 1000 gives
        // 1000, 500, 250, 125, 62, 31, 15 and 7.
        for (int d = 1; d <= 128; d *= 2) freq.Items.push_back(InterfaceEditModelDec(rate / d));
        // The cycle time is in microseconds, so 4000 means 250 per second and selects the third
        // item at a rate of 1000. A time that fits no item leaves the list as it was added; where
        // integer division makes items equal, the last match stays.
        const std::int64_t want = 1000000 / can->SendCycleTime;
        for (std::size_t k = 0; k < freq.Items.size(); ++k)
          if (rate / (1 << k) == want) freq.Index = static_cast<int>(k);
        max.Text = InterfaceEditModelDec(can->MaxIdsPerCycle);
        // The list runs from 0 up to and including the maximum, so a maximum of 8 makes nine
        // items. Adding 1 in 64 bits avoids an overflow at the largest 32-bit count. Each item's
        // position equals its number, which lets Store write the index as the count.
        const int n = can->MaxIdsPerCycle < 0 ? 0 : Bounded(static_cast<std::int64_t>(can->MaxIdsPerCycle) + 1);
        for (int k = 0; k < n; ++k) cur.Items.push_back(InterfaceEditModelDec(k));
        cur.Index = can->CurIdsPerCycle >= 0 && can->CurIdsPerCycle < n ? can->CurIdsPerCycle : -1;
      }
      HasSendIds = !can->SendIds.empty();
      // The identifier page is hidden when listen-only is both supported and switched on.
      // HasSendIds remembers that there are identifiers, so EditBox can bring the page back once
      // the box is cleared.
      PageVisible[epCanIds] = HasSendIds && !(Bit(I.SubTyp, 10) && Bit(I.ModeNew, 10));
      PageVisible[epRouting] = !can->RoutingIds.empty();
      PageVisible[epCanLoad] = can->CanLoad.Received;
      break;
    }
    case 2: {
      TypeText = T(1000013);
      baudItems({"9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"});
      const auto* sio = std::get_if<TSerialInterface>(&I.Additional);
      if (!sio) break;
      // Bit 12 of SubTyp stands for routing between this port and CAN; it also decides below
      // whether the routing list and both identifiers are visible.
      if (Bit(I.SubTyp, 12)) Groups.push_back("SIO- CAN-Routing");
      // Three digits make AddHex set the upper limit to FFF, which the loop below narrows to 7FF.
      // A device value with more digits got a wider range and keeps it.
      AddHex("SioCanIdEdit", "Send-ID (SIO -> CAN)", 3, sio->SioToCanId);
      AddHex("CanSioIdEdit", "Receive-ID (CAN -> SIO)", 3, sio->CanToSioId);
      // standard identifiers; the send identifier 1 is not allowed
      for (const char* n : {"SioCanIdEdit", "CanSioIdEdit"})
        if (controls_[n].RangeMax == 0xFFF) controls_[n].RangeMax = 0x7FF;
      controls_["SioCanIdEdit"].NotAllowed = 1;
      TEditControl& r = Add("SioRoutingBox", TEditControl::Kind::List, "Routing interface");
      // The interface itself is left out, so item positions and interface indexes drift apart;
      // ItemValues maps one to the other. For interface 1 of four, the items stand for 0, 2 and 3,
      // and a routing target of 2 is shown as the second item.
      for (std::size_t k = 0; k < Setting.InterfaceSetting.size(); ++k) {
        const TInterface& other = Setting.InterfaceSetting[k].Data;
        // Compares addresses, because names may be equal.
        if (&other == &I) continue;
        r.Items.push_back(other.Name.str());
        r.ItemValues.push_back(static_cast<int>(k));
        if (static_cast<std::int32_t>(k) == sio->RoutingInterface) r.Index = static_cast<int>(r.Items.size()) - 1;
      }
      // With a single other interface there is nothing to choose.
      r.Enabled = r.Items.size() > 1;
      r.Visible = Bit(I.SubTyp, 12);
      for (const char* n : {"SioCanIdEdit", "CanSioIdEdit"}) controls_[n].Visible = r.Visible;
      if (sio->HasSioSetting) {
        Groups.push_back("SIO setting");
        AddBox("XonXoffBox", "Xon/Xoff", I, 31);
        // This state lives in the record's XonXoff field and not in the mode word, so both values
        // AddBox took from bit 31 are replaced.
        controls_["XonXoffBox"].Enabled = true;
        controls_["XonXoffBox"].Checked = sio->XonXoff == 1;
        TEditControl& rc = Add("RtsCtsBox", TEditControl::Kind::List, "Handshake");
        rc.Items = {"Off", "RTS", "CTS", "RTS+CTS"};
        // An unknown value shows no selection, and Store then leaves the field alone until the
        // user picks an item.
        rc.Index = sio->RtsCts >= 0 && sio->RtsCts < 4 ? sio->RtsCts : -1;
        AddNumber("SioBufferSizeEdit", "Buffersize", sio->SioBufferSize, 0, INT32_MAX);
        AddNumber("SioWaitTimeEdit", "Waittime [100 \xC2\xB5sec]", sio->SioWaitTime, 0, INT32_MAX);
        Add("WaitTimeLabel", TEditControl::Kind::Label).Text = WaitTimeText(sio->SioWaitTime);
      }
      break;
    }
    case 3: {
      TypeText = T(1000016);
      Groups.push_back("TCP/IP");
      const auto* tcp = std::get_if<TTcpInterface>(&I.Additional);
      if (!tcp) break;
      // The fields are numbered from 1, GateFeld1 to GateFeld4, while the bytes count from 0.
      // Store builds the same names.
      for (int k = 0; k < 4; ++k) {
        AddNumber("GateFeld" + InterfaceEditModelDec(k + 1), "Gateway", tcp->Gateway[static_cast<std::size_t>(k)], 0, 255);
        AddNumber("IPFeld" + InterfaceEditModelDec(k + 1), "IP-address", tcp->IpAddress[static_cast<std::size_t>(k)], 0, 255);
        AddNumber("MaskFeld" + InterfaceEditModelDec(k + 1), "Subnet mask", tcp->SubnetMask[static_cast<std::size_t>(k)], 0, 255);
      }
      AddNumber("TimeOutEdit", "Timeout", tcp->TimeOut, 0, INT32_MAX);
      std::string mac;
      for (std::size_t k = 0; k < tcp->MacAddress.size(); ++k) mac += (k ? ":" : "") + InterfaceEditModelHex(tcp->MacAddress[k], 2);
      Add("MACLabel", TEditControl::Kind::Label, "MAC-adress").Text = mac;
      break;
    }
    case 4: {
      TypeText = T(1000017);
      Groups.push_back(" Radio ");
      const auto* radio = std::get_if<TRadioInterface>(&I.Additional);
      // The rates the device reports take precedence over the fixed list, and the caption differs
      // between the two.
      if (radio && !radio->RadioBaudRates.empty()) {
        std::vector<std::string> items;
        for (auto b : radio->RadioBaudRates) items.push_back(InterfaceEditModelDec(b));
        baudItems(std::move(items));
        baud.Caption = FormText ? FormText(1009) : T(1009);
      } else {
        baudItems({"125", "250", "500", "1000"});
        baud.Caption = FormText ? FormText(1007) : T(1007);
      }
      if (!radio) break;
      // the channels a radio interface has: 0 to 63, as the field's caption says
      AddNumber("RFChannelEdit", "Radio channel [0-63]", radio->RadioChannel, 0, 63);
      TEditControl& chEdit = controls_["RFChannelEdit"];
      TEditControl& chBox = Add("RFChannelNrBox", TEditControl::Kind::List, "Radio channel");
      // Either the number field or the list is visible, depending on whether the device gives a
      // channel count. Store reads the one that is visible, so the two flags must stay opposite.
      chEdit.Visible = !radio->HasChannelCount;
      chBox.Visible = radio->HasChannelCount;
      if (radio->HasChannelCount) {
        for (int k = 0; k < Bounded(radio->RadioChannelCount); ++k) chBox.Items.push_back(InterfaceEditModelDec(k));
        SelectByNumber(chBox, radio->RadioChannel);
      }
      AddNumber("TransmitEdit", "Transmit power [dBm]", radio->TransmitPower, -128, 127);
      TEditControl& pEdit = controls_["TransmitEdit"];
      TEditControl& pBox = Add("RFTransmitPowerBox", TEditControl::Kind::List, "Transmit power");
      // The same choice between field and list as for the channel: the list is used when the
      // device names its possible powers.
      pEdit.Visible = radio->TransmitPowers.empty();
      pBox.Visible = !pEdit.Visible;
      for (auto p : radio->TransmitPowers) pBox.Items.push_back(InterfaceEditModelDec(p));
      SelectByNumber(pBox, radio->TransmitPower);
      TEditControl& base = Add("RFBaseFreqEdit", TEditControl::Kind::Label, "Base frequency");
      base.Text = InterfaceEditModelDec(radio->BaseFrequency);
      TEditControl& op = Add("OpModeBox", TEditControl::Kind::List, "Modulation mode");
      // Splits the comma-separated names. The comma appended to the text closes the last name, and
      // empty names are dropped, so "A,,B" gives two items.
      std::string name;
      for (char ch : radio->ModulationList + ",") {
        if (ch == ',') {
          if (!name.empty()) op.Items.push_back(name);
          name.clear();
        } else {
          name += ch;
        }
      }
      // The record counts modes from 1, the list from 0: mode 1 selects the first item, while 0 or
      // a mode beyond the list selects none.
      op.Index = radio->ModulationMode >= 1 && radio->ModulationMode <= static_cast<std::int32_t>(op.Items.size())
                     ? radio->ModulationMode - 1
                     : -1;
      PageVisible[epCanIds] = !radio->RadioList3.empty();
      // Identifiers are shown with 8 or 3 digits by this interface's own bit.
      Add("RadioIdDigits", TEditControl::Kind::Label).Text = Bit(I.ModeNew, 2) ? "8" : "3";
      // The label is not meant for display; LongIds reads it to learn how long this interface's
      // identifiers are.
      controls_["RadioIdDigits"].Visible = false;
      break;
    }
    case 5:
    case 6: {
      TypeText = T(1000018) + (I.Typ == 6 ? " V2" : "");
      Groups.push_back(" CCP ");
      baudItems(ccpBauds);
      AddBox("PollingBox", "Polling", I, 9);
      AddBox("HideCanCCPBox", "Hide CAN parameter", I, 6);
      // std::get_if matches the exact alternative, so the variant type needs its own lookup even
      // though it converts to the common type. From here on ccp serves the shared fields, and v2
      // is needed for the send identifiers alone.
      const TCcpInterface* ccp = I.Typ == 5 ? std::get_if<TCcpInterface>(&I.Additional) : nullptr;
      const auto* v2 = std::get_if<TCcpVariantInterface>(&I.Additional);
      if (v2) ccp = v2;
      // Holds when the additional data are missing; otherwise the list of DAQ identifiers decides
      // further down.
      PageVisible[epDaq] = true;
      if (!ccp) break;
      AddHex("CCPModulAddressEdit", "Modul address", 4, ccp->ModuleAddress);
      AddHex("CCPReceiveIDEdit", "CCP Receive ID", 8, ccp->ReceiveId);
      AddHex("CCPSendIDEdit", "CCP Send ID", 8, ccp->SendId);
      TEditControl& f = Add("CCPFormatGroup", TEditControl::Kind::List, " CCP Format ");
      f.Items = {"Big Endian (Motorola)", "Little Endian (Intel)"};
      // The two low bits hold 1 for big endian and 2 for little endian; 0 and 3 show no selection.
      // The bit above them belongs to burst mode and is masked off.
      const int order = ccp->CcpFormat & 3;
      f.Index = order >= 1 && order <= 2 ? order - 1 : -1;
      AddBox("CCPTerminateBox", "Terminate CAN line", I, 0);
      AddBox("CCPLongCanBox", "29 bit CAN identifier", I, 2);
      TEditControl& burst = Add("BurstBox", TEditControl::Kind::Box, "Burst-Mode");
      burst.Checked = ccp->BurstMode;
      PageVisible[epDaq] = !ccp->DaqIds.empty();
      PageVisible[epCanIds] = v2 && !v2->SendIds.empty();
      PageVisible[epRouting] = !ccp->Routes.empty();
      PageVisible[epCanLoad] = ccp->LoadStats.Received;
      break;
    }
    case 7: {
      TypeText = "GSM";
      Groups.push_back("GSM");
      const auto* gsm = std::get_if<TGsmInterface>(&I.Additional);
      if (!gsm) break;
      AddText("P_PinEdit", "PIN", gsm->ProviderPin.str(), 8, true);
      AddText("P_AddressEdit", "Address", gsm->ProviderAddress.str(), 64);
      AddText("P_UserNameEdit", "Username", gsm->ProviderUser.str(), 32);
      AddText("P_PasswordEdit", "Password", gsm->ProviderPassword.str(), 32, true);
      AddText("FTP_AddressEdit", "Server address", gsm->FtpAddress.str(), 32);
      AddText("FTP_PortEdit", "Port", gsm->FtpPort.str(), 5);
      AddText("FTP_UserNameEdit", "Username", gsm->FtpUser.str(), 32);
      AddText("FTP_PasswordEdit", "Password", gsm->FtpPassword.str(), 32, true);
      AddText("FTP_PathEdit", "Path", gsm->FtpPath.str(), 128);
      AddText("FTP_FileNameEdit", "Filename", gsm->FtpFileName.str(), 128);
      break;
    }
    case 8:
    case 9:
    case 10: {
      // These three kinds have no baud rate, routing box or general group; the flag drops them
      // after the switch.
      general = false;
      Groups.push_back(I.Typ == 8 ? "Bluetooth central" : I.Typ == 9 ? "Bluetooth peripheral" : "GoPro interface");
      // the general controls are hidden; the kind's own come below
      for (auto& [n, c] : controls_) c.Visible = false;
      // From here the data held in the record decide, not the type number.
      if (const auto* bt = std::get_if<TBtCentralInterface>(&I.Additional)) {
        AddText("BtNameEdit", "Name", I.Name.str(), 32);
        Add("BtHwAddressLabel", TEditControl::Kind::Label, "BT hardware adress logger").Text = bt->HwAddress.str();
      } else if (const auto* bp = std::get_if<TBtPeripheralInterface>(&I.Additional)) {
        // A label and not a field, as Store has no case that writes a name for type 9.
        Add("BtNameLabel", TEditControl::Kind::Label, "Name").Text = I.Name.str();
        Add("BtHwAddressLabel", TEditControl::Kind::Label, "BT hardware adress logger").Text = bp->HwAddress.str();
      } else if (const auto* g = std::get_if<TGoProInterface>(&I.Additional)) {
        AddText("GoProNameEdit", "Name", I.Name.str(), 32);
        Add("SerialLabel", TEditControl::Kind::Label, "Serien number of camera").Text =
            g->SerialNumber.str() + "   -   " + g->HwAddress.str();
        AddText("AppearanceEdit", "Name of camera", g->Appearance.str(), 128);
        Add("CameraTypeLabel", TEditControl::Kind::Label, "Type of camera").Text = g->CameraType.str();
        char st[16];
        std::snprintf(st, sizeof st, "%X", static_cast<unsigned>(g->CameraStatus));
        Add("CameraStateLabel", TEditControl::Kind::Label, "State").Text = st;
        // An index outside the option list becomes no selection, and Store keeps the record's
        // number until an item is chosen.
        auto option = [&](const char* n, const char* caption, const TOptionList& list, std::int32_t index) {
          TEditControl& c = Add(n, TEditControl::Kind::List, caption);
          for (const auto& o : list) c.Items.push_back(o.str());
          c.Index = index >= 0 && index < static_cast<std::int32_t>(c.Items.size()) ? index : -1;
        };
        option("OrientationBox", "Orientation", g->OrientationOptions, g->Orientation);
        option("CameraModeBox", "Camera mode", g->ModeOptions, g->CameraMode);
        option("VideoResolutionBox", "Video resolution", g->ResolutionOptions, g->VideoResolution);
        option("FpsBox", "Frames per second", g->FpsOptions, g->Fps);
        option("FovBox", "Field of view", g->FovOptions, g->Fov);
        option("ProfileBox", "Injection profile", g->ProfileOptions, g->Profile);
        option("PhotoResolutionBox", "Photo resolution", g->PhotoOptions, g->PhotoResolution);
        // The model works on its own copy; the record's list is replaced on Store if
        // SetRecordChannels was called.
        RecordChannels = g->RecordChannels;
        Add("SelectedChannelsLabel", TEditControl::Kind::Label, "Selected channels").Text =
            SelectedChannelsText(RecordChannels);
        TEditControl& trig = Add("TriggerChannelBox", TEditControl::Kind::List, "Trigger channel");
        TEditControl& value = Add("TriggerValueEdit", TEditControl::Kind::Number, "Trigger value");
        TEditControl& unit = Add("TriggerUnitLabel", TEditControl::Kind::Label, "");
        TTriggerView view;
        const bool hasTrigger = LoadTrigger(Setting, view);
        if (hasTrigger) {
          trig.Items = TriggerItems(Setting);
          // Collects the units by channel index. EditIndex looks them up with the trigger list's
          // index, so they must follow the same order as the items.
          for (int k = 0; Setting.ChannelSetting && k < Setting.ChannelSetting->Count(); ++k)
            TriggerUnits.push_back(Setting.ChannelSetting->GetObject(k)->Data.Name.Dimension.str());
          trig.Index = view.Index;
          value.Text = view.Value;
          unit.Text = view.Unit;
        }
        trig.Enabled = value.Enabled = hasTrigger;
        // Needs the camera mode and the profile selected, so it comes after the option lists are
        // filled.
        CameraReactions();
      }
      break;
    }
    default: TypeText = "unknown"; break;
  }
  // Inserted in front, because the type's own groups were added during the switch.
  if (general) Groups.insert(Groups.begin(), " General ");
  Add("TypeLabel", TEditControl::Kind::Label, "Type").Text = TypeText;
  if (Typ != 8 && Typ != 9 && Typ != 10) {
    TEditControl& b = controls_["BaudRateBox"];
    SelectByNumber(b, I.Baudrate);
  }
  // Has to be set before the estimate is worked out, which reads it. The estimate also needs the
  // baud selection made just above.
  LoadedBaudrate = I.Baudrate;
  RefreshEstimate();
  TEditControl& routing = Add("RoutingBox", TEditControl::Kind::Box, "Routing active");
  routing.Enabled = Bit(I.SubTyp, 7);
  routing.Checked = Bit(I.ModeNew, 7);
  routing.Visible = general;
  // The type label was added after the loop that hid the general controls, so it has to be hidden
  // here.
  if (!general)
    for (const char* n : {"TypeLabel", "BaudRateBox"}) controls_[n].Visible = false;
  Loading = false;
}

// Says whether identifiers are 29 bits long. For types 1, 5 and 6 it follows the box as it stands
// now, stored or not; type 4 has no such box and uses the digits noted by Load. Other types give
// false.
bool TInterfaceEditModel::LongIds() const {
  const char* name = Typ == 1 ? "LongCanBox" : (Typ == 5 || Typ == 6) ? "CCPLongCanBox" : nullptr;
  if (Typ == 4) {
    const TEditControl* d = Control("RadioIdDigits");
    return d && d->Text == "8";
  }
  const TEditControl* c = name ? Control(name) : nullptr;
  return c && c->Checked;
}

// Video settings and photo resolution exclude each other: the camera mode enables one side and
// disables the other. The profile also counts for the channel selection, so EditIndex calls this
// again when either list changes.
void TInterfaceEditModel::CameraReactions() {
  auto text = [&](const char* n) {
    const TEditControl* c = Control(n);
    return c && c->Index >= 0 && c->Index < static_cast<int>(c->Items.size()) ? c->Items[static_cast<std::size_t>(c->Index)]
                                                                               : std::string();
  };
  const bool video = CameraVideoMode(text("CameraModeBox"));
  for (const char* n : {"VideoResolutionBox", "FpsBox", "FovBox", "ProfileBox"})
    if (TEditControl* c = Control(n)) c->Enabled = video;
  if (TEditControl* c = Control("PhotoResolutionBox")) c->Enabled = !video;
  SelectChannelsEnabled = CameraSelectChannels(text("CameraModeBox"), text("ProfileBox"));
}

// An empty list counts as an edit too, and Store then clears the record's channels.
void TInterfaceEditModel::SetRecordChannels(const std::vector<std::int32_t>& Numbers) {
  RecordChannels = Numbers;
  RecordChannelsEdited = true;
  if (TEditControl* l = Control("SelectedChannelsLabel")) l->Text = SelectedChannelsText(Numbers);
  Changed();
}

void TInterfaceEditModel::StoreTrigger(TSetting& Setting) const {
  if (Typ != 10) return;
  const TEditControl* list = Control("TriggerChannelBox");
  const TEditControl* value = Control("TriggerValueEdit");
  if (!list || !value) return;
  // Stored with every store of the camera, edited or not: a trigger index
  // beyond the channel list shows no selection and becomes 0. A threshold
  // on show as loaded keeps its raw digits (the field shows it rounded).
  TTriggerView loaded;
  // Two unselected lists would also compare as equal, so the test for an index of at least 0 is
  // needed: without it the reset to 0 would be skipped.
  if (!list->Edited && !value->Edited && LoadTrigger(Setting, loaded) && loaded.Index >= 0 &&
      loaded.Index == list->Index)
    return;
  // The value is shown as the system's number texts show it (" 12,5"):
  // read back by the same rules.
  StoreGoProTrigger(Setting, list->Index, TextToReal(value->Text));
}

// Returns at once for interfaces without send cycle data, where the label is missing or hidden. No
// selected message count is taken as 0, and no selected baud rate as an empty text.
void TInterfaceEditModel::RefreshEstimate() {
  TEditControl* est = Control("LoadEstimateLabel");
  const TEditControl* baud = Control("BaudRateBox");
  const TEditControl* freq = Control("FrameCycleFreqBox");
  const TEditControl* cur = Control("CurrentIDPerFrameBox");
  if (!est || !est->Visible || !baud || !freq || !cur) return;
  const std::string baudText =
      baud->Index >= 0 && baud->Index < static_cast<int>(baud->Items.size()) ? baud->Items[static_cast<std::size_t>(baud->Index)] : "";
  est->Text = LoadEstimateText(baudText, LoadedBaudrate, SelectedNumber(*freq), cur->Index < 0 ? 0 : cur->Index);
}

// Keeps the text as typed, even when it is no valid number yet; the check follows in ExitField and
// Store. Labels are refused, so values that are only shown cannot be marked as edited.
void TInterfaceEditModel::EditText(const std::string& Name, const std::string& Value) {
  TEditControl* c = Control(Name);
  if (Loading || !c || c->What == TEditControl::Kind::Label) return;
  c->Text = Value;
  c->Edited = true;
  if (Name == "SioWaitTimeEdit") {
    std::int64_t v = 0;
    // A text that is no number leaves the last readable time on show.
    if (TEditControl* l = Control("WaitTimeLabel"); l && EditNumber(Value, v)) l->Text = WaitTimeText(v);
  }
  Changed();
}

// Corrects a number when its field is left and returns true if the text was replaced, so the
// caller knows to show it again. An invalid entry is not touched and gives false.
bool TInterfaceEditModel::ExitField(const std::string& Name) {
  const TEditControl* c = Control(Name);
  if (Loading || !c || !c->Whole) return false;
  const std::optional<std::int64_t> v = NumberEntryValue(*c, c->Text);
  if (!v) return false;
  std::int64_t held = *v;
  // A time-out of 3000 becomes 5000, while 0 stays 0. Store applies the same limits, for an entry
  // stored before its field was left.
  if (Name == "TimeOutEdit" && held >= 1 && held <= 4999) held = 5000;
  if (held == *v) return false;
  EditText(Name, c->Base == 16 ? InterfaceEditModelHex(held, c->Digits) : InterfaceEditModelDec(held));
  return true;
}

// An index outside the items means no selection, which is marked as edited as well; that is why
// Store tests for an index of at least 0 in most places.
void TInterfaceEditModel::EditIndex(const std::string& Name, int Index) {
  TEditControl* c = Control(Name);
  if (Loading || !c || c->What != TEditControl::Kind::List) return;
  c->Index = Index >= 0 && Index < static_cast<int>(c->Items.size()) ? Index : -1;
  c->Edited = true;
  // a change of the baud rate alone does not refresh the estimate
  if (Name == "FrameCycleFreqBox" || Name == "CurrentIDPerFrameBox") RefreshEstimate();
  if (Name == "CameraModeBox" || Name == "ProfileBox") CameraReactions();
  if (Name == "TriggerChannelBox")
    if (TEditControl* u = Control("TriggerUnitLabel"))
      u->Text = c->Index >= 0 && c->Index < static_cast<int>(TriggerUnits.size())
                    ? TriggerUnits[static_cast<std::size_t>(c->Index)]
                    : std::string();
  Changed();
}

// Returns the state the box has to show afterwards, which may differ from the one asked for; the
// caller must set its widget to it. SettingChanged is read and updated when given, otherwise the
// model's own copy is used.
bool TInterfaceEditModel::EditBox(const std::string& Name, bool Checked, bool* SettingChanged) {
  TEditControl* c = Control(Name);
  if (!c || c->What != TEditControl::Kind::Box) return false;
  if (Loading) return c->Checked;
  // Hiding the CAN parameters needs a yes from the user, and showing them again is possible only
  // while the setting counts as changed. A refusal returns early, so the box is not marked as
  // edited and no change is reported.
  if (Name == "HideCanParamsBox" || Name == "HideCanCCPBox") {
    bool changed = SettingChanged ? *SettingChanged : SettingChangedShown;
    if (Checked) {
      // With no question handler set, the answer counts as no.
      if (!(AskYesNo && AskYesNo(T(4004000) + "\n\n" + T(4004001)))) return c->Checked = false;
      changed = true;
    } else if (!changed) {
      if (Message) Message(T(4004002));
      return c->Checked = true;
    }
    // Agreeing to hide marks the setting as changed, so the same user can clear the box again
    // afterwards.
    SettingChangedShown = changed;
    if (SettingChanged) *SettingChanged = changed;
  }
  c->Checked = Checked;
  c->Edited = true;
  // Listening only means sending nothing, so the send identifier page disappears. The editor then
  // goes back to the General page, whichever page was active.
  if (Name == "ListenOnlyBox") {
    PageVisible[epCanIds] = !Checked && HasSendIds;
    if (!PageVisible[epCanIds]) ActivePage = epGeneral;
  }
  Changed();
  return c->Checked;
}

// Writes into the record as it is now, which may have changed since Load: a field without an edit
// keeps the device's newer value. Invalid entries are skipped silently. The camera's trigger is
// not written here but by StoreTrigger.
void TInterfaceEditModel::Store(TInterface& I, std::int32_t SamplingRate) const {
  auto edited = [&](const char* n) -> const TEditControl* {
    const TEditControl* c = Control(n);
    return c && c->Edited ? c : nullptr;
  };
  // The entry is checked against the control's range again. FFFFFFFF ends up as -1 in the signed
  // field, which Load shows as FFFFFFFF again.
  auto hex = [&](const char* n, std::int32_t& field) {
    if (const TEditControl* c = edited(n))
      if (const auto v = NumberEntryValue(*c, c->Text)) field = static_cast<std::int32_t>(*v);
  };
  // The limits must fit the field's type, because the value is cast to it without a further check.
  auto num = [&](const char* n, auto& field, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (const TEditControl* c = edited(n); c && EditNumber(c->Text, v) && v >= lo && v <= hi)
      field = static_cast<std::remove_reference_t<decltype(field)>>(v);
  };
  auto box = [&](const char* n, int bit) {
    if (const TEditControl* c = edited(n)) SetBit(I.ModeNew, bit, c->Checked);
  };
  // The controls were built for another type, so nothing at all may be written.
  if (I.Typ != Typ) return;
  // Without the index test, a cleared selection would be written as a baud rate of 0.
  if (const TEditControl* b = edited("BaudRateBox"); b && b->Index >= 0)
    I.Baudrate = static_cast<std::int32_t>(SelectedNumber(*b));
  box("RoutingBox", 7);
  switch (I.Typ) {
    case 1: {
      auto* can = std::get_if<TCanInterface>(&I.Additional);
      if (!can) break;
      hex("GMLFeld", can->GlobalMaskLong);
      hex("GMSFeld", can->GlobalMaskShort);
      hex("MLMFeld", can->MaskLastMessage);
      // Starts from the bytes in the record, so without an edit the split below writes back what
      // was there. An entry of 1C01 gives 01 for the first byte and 1C for the second.
      std::int32_t btr = can->BitTimingRegister[1] * 256 + can->BitTimingRegister[0];
      hex("BTRFeld", btr);
      can->BitTimingRegister[0] = static_cast<std::uint8_t>(btr & 0xFF);
      can->BitTimingRegister[1] = static_cast<std::uint8_t>((btr >> 8) & 0xFF);
      hex("CanIDFeld", can->BaseCanId);
      box("TerminateBox", 0);
      box("LongCanBox", 2);
      box("HideCanParamsBox", 6);
      box("FilterBox", 3);
      box("ListenOnlyBox", 10);
      const TEditControl* freq = Control("FrameCycleFreqBox");
      if (can->HasCycleData && freq && freq->Visible) {
        if (const TEditControl* f = edited("FrameCycleFreqBox"); f && f->Index >= 0) {
          std::int64_t n = 0;
          if (!EditNumber(f->Items[static_cast<std::size_t>(f->Index)], n)) n = SamplingRate;
          // Turns the frequency back into microseconds: 250 gives 4000. An item can be 0 when the
          // sampling rate is below the divisor, and the cycle time is then kept.
          if (n != 0) can->SendCycleTime = static_cast<std::int32_t>(1000000 / n);
        }
        if (const TEditControl* c = edited("CurrentIDPerFrameBox"); c && c->Index >= 0) can->CurIdsPerCycle = c->Index;
      }
      break;
    }
    case 2: {
      auto* sio = std::get_if<TSerialInterface>(&I.Additional);
      if (!sio) break;
      hex("SioCanIdEdit", sio->SioToCanId);
      hex("CanSioIdEdit", sio->CanToSioId);
      // The list position is not the interface index, as Load left out the interface itself;
      // ItemValues holds the real one.
      if (const TEditControl* r = edited("SioRoutingBox"); r && r->Index >= 0)
        sio->RoutingInterface = r->ItemValues[static_cast<std::size_t>(r->Index)];
      if (sio->HasSioSetting) {
        if (const TEditControl* x = edited("XonXoffBox")) sio->XonXoff = x->Checked ? 1 : 0;
        if (const TEditControl* r = edited("RtsCtsBox"); r && r->Index >= 0) sio->RtsCts = r->Index;
        num("SioBufferSizeEdit", sio->SioBufferSize, INT32_MIN, INT32_MAX);
        num("SioWaitTimeEdit", sio->SioWaitTime, INT32_MIN, INT32_MAX);
      }
      break;
    }
    case 3: {
      auto* tcp = std::get_if<TTcpInterface>(&I.Additional);
      if (!tcp) break;
      for (std::size_t k = 0; k < 4; ++k) {
        num(("GateFeld" + InterfaceEditModelDec(static_cast<std::int64_t>(k) + 1)).c_str(), tcp->Gateway[k], 0, 255);
        num(("IPFeld" + InterfaceEditModelDec(static_cast<std::int64_t>(k) + 1)).c_str(), tcp->IpAddress[k], 0, 255);
        num(("MaskFeld" + InterfaceEditModelDec(static_cast<std::int64_t>(k) + 1)).c_str(), tcp->SubnetMask[k], 0, 255);
      }
      // A time-out the user gives below 5000 ms is raised; the one the
      // device holds stays as it is while the field is not edited.
      if (edited("TimeOutEdit")) {
        num("TimeOutEdit", tcp->TimeOut, INT32_MIN, INT32_MAX);
        if (tcp->TimeOut >= 1 && tcp->TimeOut <= 4999) tcp->TimeOut = 5000;
      }
      break;
    }
    case 4: {
      auto* radio = std::get_if<TRadioInterface>(&I.Additional);
      if (!radio) break;
      // Back to counting from 1, the reverse of Load.
      if (const TEditControl* op = edited("OpModeBox"); op && op->Index >= 0) radio->ModulationMode = op->Index + 1;
      const TEditControl* pEdit = Control("TransmitEdit");
      // The hidden one of the two power controls is ignored; the channel below works in the same
      // way.
      if (pEdit && pEdit->Visible) {
        num("TransmitEdit", radio->TransmitPower, -128, 127);
      } else if (const TEditControl* p = edited("RFTransmitPowerBox")) {
        // Clamped before the cast, so a large number from the list ends at the limit instead of
        // wrapping to another sign.
        radio->TransmitPower = static_cast<std::int8_t>(std::clamp<std::int64_t>(SelectedNumber(*p), -128, 127));
      }
      const TEditControl* chEdit = Control("RFChannelEdit");
      if (chEdit && chEdit->Visible) {
        num("RFChannelEdit", radio->RadioChannel, 0, 63);
      } else if (const TEditControl* ch = edited("RFChannelNrBox")) {
        radio->RadioChannel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(SelectedNumber(*ch), 0, 255));
      }
      break;
    }
    case 5:
    case 6: {
      // The same two lookups as in Load: the variant type goes through the pointer to the common
      // one.
      TCcpInterface* ccp = I.Typ == 5 ? std::get_if<TCcpInterface>(&I.Additional) : nullptr;
      if (auto* v2 = std::get_if<TCcpVariantInterface>(&I.Additional)) ccp = v2;
      // These two bits are part of the mode word, so they are written even if the additional data
      // are missing.
      box("PollingBox", 9);
      box("HideCanCCPBox", 6);
      if (!ccp) break;
      hex("CCPModulAddressEdit", ccp->ModuleAddress);
      hex("CCPReceiveIDEdit", ccp->ReceiveId);
      hex("CCPSendIDEdit", ccp->SendId);
      // Replaces just the two low bits: a format of 6 with big endian chosen becomes 4 + 1 = 5,
      // and the burst bit stays set.
      if (const TEditControl* f = edited("CCPFormatGroup"); f && f->Index >= 0)
        ccp->CcpFormat = (ccp->CcpFormat & ~3) | (f->Index + 1);
      if (const TEditControl* b = edited("BurstBox")) {
        // Burst mode is kept twice, as a flag and as bit 2 of the format word, and both have to
        // agree.
        ccp->BurstMode = b->Checked;
        SetBit(ccp->CcpFormat, 2, b->Checked);
      }
      box("CCPTerminateBox", 0);
      box("CCPLongCanBox", 2);
      break;
    }
    case 7: {
      auto* gsm = std::get_if<TGsmInterface>(&I.Additional);
      if (!gsm) break;
      auto text = [&](const char* n, auto& field) {
        if (const TEditControl* c = edited(n)) field = c->Text;  // cut to the field's length
      };
      text("P_PinEdit", gsm->ProviderPin);
      text("P_AddressEdit", gsm->ProviderAddress);
      text("P_UserNameEdit", gsm->ProviderUser);
      text("P_PasswordEdit", gsm->ProviderPassword);
      text("FTP_AddressEdit", gsm->FtpAddress);
      text("FTP_PortEdit", gsm->FtpPort);
      text("FTP_UserNameEdit", gsm->FtpUser);
      text("FTP_PasswordEdit", gsm->FtpPassword);
      text("FTP_PathEdit", gsm->FtpPath);
      text("FTP_FileNameEdit", gsm->FtpFileName);
      break;
    }
    // The name sits in the common part of the record, so the additional data are not needed.
    case 8: {
      if (const TEditControl* n = edited("BtNameEdit")) I.Name = n->Text.substr(0, 32);
      break;
    }
    case 10: {
      auto* g = std::get_if<TGoProInterface>(&I.Additional);
      if (!g) break;
      if (const TEditControl* n = edited("GoProNameEdit")) I.Name = n->Text.substr(0, 32);
      if (const TEditControl* a = edited("AppearanceEdit")) g->Appearance = a->Text.substr(0, 128);
      auto index = [&](const char* n, std::int32_t& field) {
        if (const TEditControl* c = edited(n); c && c->Index >= 0) field = c->Index;
      };
      index("OrientationBox", g->Orientation);
      index("CameraModeBox", g->CameraMode);
      index("VideoResolutionBox", g->VideoResolution);
      index("FpsBox", g->Fps);
      index("FovBox", g->Fov);
      index("ProfileBox", g->Profile);
      index("PhotoResolutionBox", g->PhotoResolution);
      // Has its own flag, because the channels are chosen in a dialog and their label cannot be
      // edited.
      if (RecordChannelsEdited) g->RecordChannels = RecordChannels;
      break;
    }
    // Type 9 ends here too: it has no fields of its own to write.
    default: break;
  }
}
