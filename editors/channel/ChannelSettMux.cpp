// The channel editor's multiplex group (which byte of a multiplexed CAN
// message holds the multiplexer, its value and an optional SID byte before
// it, marked in the CAN sub-frame) and the trigger threshold group of event
// channels that trigger on another channel's value.
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
std::string Num(int i) { return std::to_string(i); }

// SetMuxGroup writes texts with this and ReadMuxGroup reads them back through FieldValue; both
// must use the same base, or a field left as shown would store another number.
std::string ValueText(std::uint32_t v, bool hex) { return hex ? IntToHexText(v, 2) : std::to_string(v); }

// The text of a value field: hexadecimal in SID mode, else decimal; 0 for
// anything else.
std::uint32_t FieldValue(const std::string& text, bool hex) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  // Parsing stops at the first character that is no digit of the base: "1F" gives 31 in
  // hexadecimal but 1 in decimal.
  return static_cast<std::uint32_t>(std::strtoul(t.c_str(), nullptr, hex ? 16 : 10));
}

}  // namespace

// Tests the loaded record, not a control, so a mode change counts here once it is written into
// Channel->Data.
bool TChannelSettModel::MuxSidMode() const { return Channel && (Channel->Data.Status.Mode & 0x2000) != 0; }

void TChannelSettModel::CopyMuxIds() {
  if (!CanFrameIds) return;
  const TCanIdFields ids = CanFrameIds();
  C("MuxIdFeldLong").Visible = ids.LongVisible;
  C("MuxIdFeldLong").Text = ids.LongText;
  C("MuxIDFeld").Visible = ids.ShortVisible;
  C("MuxIDFeld").Text = ids.ShortText;
}

// Unpacks P3: bits 4..7 hold the multiplexer's byte position, bits 8..15 its value and, in SID
// mode, bits 16..23 the SID value. P3 = 0x3F2210 in SID mode shows "22" at byte 1 and "3F" at byte
// 0.
void TChannelSettModel::SetMuxGroup() {
  if (!Channel) return;
  const TLoggerChannel& d = Channel->Data;
  // ReadMuxGroup stores whichever SID field is visible, so one left over from the channel shown
  // before must be hidden first.
  for (int i = 0; i < 8; ++i) C("SIDValueEdit" + Num(i)).Visible = false;
  bool shown = false;
  if ((d.Status.Typ & ChTypCanIn) && (d.Status.SubTyp & 0x2400)) {
    const bool sid = MuxSidMode();
    for (int i = 0; i < 8; ++i) {
      TCtlState& e = C("MuxValueEdit" + Num(i));
      e.Picture = sid ? "KK" : "999";
      e.MaxLength = sid ? 2 : 3;
    }
    // Either bit, 0x400 or 0x2000, is enough to show the group.
    if (d.Status.Mode & 0x2400) {
      const std::uint32_t p3 = static_cast<std::uint32_t>(d.Params.P3);
      int pos = static_cast<int>((p3 >> 4) & 0xF);
      // The SID byte is shown at pos - 1, which would be -1 for a stored position of 0.
      if (sid && pos < 1) pos = 1;
      ShowMuxPosition(pos, ValueText((p3 >> 8) & 0xFF, sid));
      shown = true;
      CopyMuxIds();
      if (sid) ShowSidPosition(pos - 1, ValueText((p3 >> 16) & 0xFF, true));
    }
  }
  C("MuxGroup").Visible = shown;
}

// All eight fields receive the value, but just the one at Pos is shown, and its visibility is what
// records the position. A Pos of 8..15, which P3's four bits allow, shows none, and ReadMuxGroup
// then leaves P3 as it is.
void TChannelSettModel::ShowMuxPosition(int Pos, const std::string& Value) {
  for (int i = 0; i < 8; ++i) {
    TCtlState& e = C("MuxValueEdit" + Num(i));
    e.Text = Value;
    e.Visible = i == Pos;
    if (i == Pos) {
      if (SetCanByteMark) SetCanByteMark(i + 1, "MUX");
    } else if (CanByteCaption && SetCanByteMark && CanByteCaption(i + 1) == "MUX") {
      SetCanByteMark(i + 1, "");
    }
  }
}

void TChannelSettModel::ShowSidPosition(int Pos, const std::string& Value) {
  for (int i = 0; i < 8; ++i) {
    TCtlState& e = C("SIDValueEdit" + Num(i));
    e.Text = Value;
    e.Visible = i == Pos;
    if (i == Pos) {
      if (SetCanByteMark) SetCanByteMark(i + 1, "SID");
    } else if (CanByteCaption && SetCanByteMark && CanByteCaption(i + 1) == "SID") {
      SetCanByteMark(i + 1, "");
    }
  }
}

// Field is left untouched when nothing is visible. Callers take the byte position from the last
// character of the name, so the names must keep ending in a single digit.
bool TChannelSettModel::FindVisibleMuxEdit(std::string& Field) const {
  bool found = false;
  for (int i = 0; i < 8; ++i)
    if (C("MuxValueEdit" + Num(i)).Visible) Field = "MuxValueEdit" + Num(i), found = true;
  return found;
}

bool TChannelSettModel::FindVisibleSidEdit(std::string& Field) const {
  bool found = false;
  for (int i = 0; i < 8; ++i)
    if (C("SIDValueEdit" + Num(i)).Visible) Field = "SIDValueEdit" + Num(i), found = true;
  return found;
}

void TChannelSettModel::ClearMuxLabels() {
  if (!CanByteCaption || !SetCanByteMark) return;
  for (int i = 0; i < 8; ++i)
    if (CanByteCaption(i + 1) == "MUX") SetCanByteMark(i + 1, "");
}

void TChannelSettModel::TntLabel1Click(int Tag) {
  if (!Channel) return;
  const int clicked = std::abs(Tag);
  if (clicked > 7) return;
  const bool sid = MuxSidMode();
  // In SID mode the multiplexer sits behind the SID byte 0.
  const int pos = sid ? 1 : clicked;
  // A free byte shows its number; value bytes and marks show letters.
  const std::string caption = (CanByteCaption ? CanByteCaption(clicked + 1) : std::string()) + "0";
  if (!std::isdigit(static_cast<unsigned char>(caption[0]))) {
    if (ShowMessage) ShowMessage("A recorded byte can not be used as multiplex byte!");
    return;
  }
  std::string field;
  // The value must be fetched before ShowMuxPosition moves the visible field, so that the typed
  // text travels to the new byte.
  const std::string value = FindVisibleMuxEdit(field) ? C(field).Text : std::string();
  ShowMuxPosition(pos, value);
  if (sid) {
    const std::string sidValue = FindVisibleSidEdit(field) ? C(field).Text : std::string();
    ShowSidPosition(pos - 1, sidValue);
  }
  // Byte positions count from 0, label names from 1: Tag -3 is byte 3 and reports "TntLabel4".
  NameEditChange("TntLabel" + Num(clicked + 1));
}

void TChannelSettModel::CanFrameIdFeldLongChange() { CopyMuxIds(); }

void TChannelSettModel::ModeBox11Click() {
  NameEditChange("ModeBox11");
  if (CodedChange || !Channel) return;
  TLoggerChannel& d = Channel->Data;
  const bool on = C("ModeBox11").Checked;
  if (on) d.Status.Mode |= 0x400;
  else d.Status.Mode &= ~0x400;
  if (d.Status.Typ & (ChTypCanIn | ChTypCanOut)) {
    if (on) {
      // The fields are stored before SetData reloads them from the record; without this, edits not
      // yet stored would be lost.
      GetData(*Channel);
      if ((Channel->Data.Params.P2 & 0xFF) == 0) Channel->Data.Params.P2 = 0;
      SetData(Logger, Channel, true);
    } else {
      ClearMuxLabels();
    }
  }
  // Runs after the mode bit is changed, since the group's visibility is derived from it. Unticking
  // still leaves the group shown if bit 0x2000 is set.
  SetMuxGroup();
}

void TChannelSettModel::ModeBox9Click() {
  if (CodedChange || !Channel) return;
  NameEditChange("ModeBox9");
  if (!C("CanFrame").Visible || !Logger) return;
  // The sub-frame's edits go into the record before the mode bit changes and the refill overwrites
  // its fields.
  if (CanFrameGetData) CanFrameGetData(Channel->Data);
  if (C("ModeBox9").Checked) Channel->Data.Status.Mode |= 0x100;
  else Channel->Data.Status.Mode &= ~0x100;
  if (CanFrameSetData) CanFrameSetData(Logger->Setting, Channel);
  // Refilling the sub-frame drops its marks: the multiplexer and SID bytes
  // stay where the group shows them, so no value byte can take them.
  std::string field;
  if (C("MuxGroup").Visible && FindVisibleMuxEdit(field)) {
    ShowMuxPosition(field.back() - '0', C(field).Text);
    if (FindVisibleSidEdit(field)) ShowSidPosition(field.back() - '0', C(field).Text);
  }
}

// Rebuilds P3 from the visible fields, keeping its low four bits. Position 3 with value 5 over a
// low nibble of 2 gives 0x532. The bits above the value are dropped unless a SID field is visible
// to fill them.
void TChannelSettModel::ReadMuxGroup(TLoggerChannel& d) {
  std::string field;
  if (!C("MuxGroup").Visible || !FindVisibleMuxEdit(field)) return;
  const bool sid = (d.Status.Mode & 0x2000) != 0;
  std::uint32_t p3 = static_cast<std::uint32_t>(d.Params.P3);
  p3 = (p3 & 0xFu) | (static_cast<std::uint32_t>(field.back() - '0') << 4);
  p3 = (p3 & 0xFFu) | (FieldValue(C(field).Text, sid) << 8);
  if (FindVisibleSidEdit(field)) p3 = (p3 & 0xFFFFu) | (FieldValue(C(field).Text, true) << 16);
  d.Params.P3 = static_cast<std::int32_t>(p3);
}

void TChannelSettModel::SetTriggerThresholdBox() {
  // Stays false on the early returns below, which tells ReadTriggerThreshold not to take the
  // fields' contents as user input.
  triggerFilled_ = false;
  C("TriggerThresholdBox").Visible = true;
  if (!Channel || !Logger) return;
  const TLoggerChannel& d = Channel->Data;
  const int ref = d.Params.P3 & 0xFFFF;
  T_Channels* chs = Logger->Channels();
  T_Channel* r = chs && ref < chs->Count() ? chs->GetObject(ref) : nullptr;
  if (!r) {
    ProtWarning("Channel " + d.Name.Name.str() + " of device " + Logger->LoggerName() +
                " has a bad channel reference in P3!");
    return;
  }
  // The reference channel's format is widened so that its largest value fits.
  const double m = ChannelValueOfDigits(r, 0xFFFF);
  // Counts the places before the decimal point: 250 gives int(2.39 + 1) = 3, and a minus sign adds
  // one more below.
  int digits = std::fabs(m) < 1 || !std::isfinite(m) ? 1 : static_cast<int>(std::log10(std::fabs(m)) + 1);
  if (m < 0) ++digits;
  TFrmtRec& f = r->Data.Format.Format;
  // Pre counts the whole width including point and decimals: 3 digits with Post = 2 need Pre = 6.
  // This changes the reference channel's own record and must precede the mask built from it.
  if (f.Post > 0 && f.Pre - f.Post - 1 < digits) f.Pre = static_cast<std::uint8_t>(std::min(255, digits + f.Post + 1));
  else if (f.Post == 0 && f.Pre < digits) f.Pre = static_cast<std::uint8_t>(std::min(255, digits));
  TCtlState& e = C("TriggerThresholdValueEdit");
  e.Picture = ChannelValueMask(r);
  e.MaxLength = static_cast<int>(e.Picture.size());
  // The condition sits in the top byte of P2; conditions 2 and 3 disable the threshold field.
  const std::uint32_t cond = static_cast<std::uint32_t>(d.Params.P2) >> 24;
  // A condition the list does not offer stays unselected (and is kept).
  C("TriggerWhenBox").ItemIndex = cond <= 4 ? static_cast<int>(cond) : -1;
  e.Text = SingleFieldText(ChannelValueOfDigits(r, d.Params.MinAlarm));
  e.Enabled = cond != 2 && cond != 3;
  C("TeleSheet").Visible = false;
  triggerFilled_ = true;
}

void TChannelSettModel::ReadTriggerThreshold(TLoggerChannel& d) {
  if (!C("TriggerThresholdBox").Visible || !Logger) return;
  T_Channels* chs = Logger->Channels();
  const int ref = d.Params.P3 & 0xFFFF;
  T_Channel* r = chs && ref < chs->Count() ? chs->GetObject(ref) : nullptr;
  // A group the loading could not fill keeps condition and threshold.
  if (!triggerFilled_ || !r) {
    // P2 returns to its loaded value, and MinAlarm is not touched.
    d.Params.P2 = keptP2_;
    return;
  }
  const int index = C("TriggerWhenBox").ItemIndex;
  // With nothing selected, the loaded condition is written again, so a number above 4 survives a
  // store.
  const std::uint32_t cond = index >= 0 ? static_cast<std::uint32_t>(index) : static_cast<std::uint32_t>(keptP2_) >> 24;
  // The lower 24 bits become 0: index 1 stores 0x01000000.
  d.Params.P2 = static_cast<std::int32_t>(cond << 24);
  // The threshold is stored as digits of the reference channel, the reverse of the conversion used
  // when the box was filled.
  d.Params.MinAlarm = GetDigitsOfChannelValue(r, static_cast<float>(TextToReal(Trim(C("TriggerThresholdValueEdit").Text))));
}
