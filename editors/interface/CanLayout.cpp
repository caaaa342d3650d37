/*
 * Unpacks a channel's identifier and packed layout word into numbered data bytes, lets clicks
 * rearrange them and packs the result again. SetData replays the stored layout through ClickByte,
 * so loaded and clicked layouts obey the same rules; meanwhile codedChange_ keeps the change sink
 * quiet. Assigning the second byte fixes the byte order and runs FormatGroupClick, which also
 * reverses the numbers when a picked order disagrees with them. GetData derives the order from the
 * numbers, not from format_. SetData has to come first, since it supplies the size limit and the
 * interface list.
 */
#include "editors/interface/CanLayout.h"

#include <variant>

#include "editors/interface/ChannelTexts.h"
#include "settings/Channel.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

const char* const kTwoByteCaptions[] = {"Lo", "Hi"};
const char* const kFourByteCaptions[] = {"LL", "LH", "HL", "HH"};

// Both bits must be set; the Mode bit alone leaves the identifier at 11 bits and three digits.
bool IsExtendedId(const TLoggerChannel& d) {
  return (d.Status.SubTyp & 0x800) != 0 && (d.Status.Mode & 0x800) != 0;
}

// The send identifiers of a CAN (kind 1) or CCP V2 (kind 6) interface.
const std::vector<std::int32_t>* SendIdsOf(const TInterface& i) {
  if (const auto* can = std::get_if<TCanInterface>(&i.Additional)) return &can->SendIds;
  if (const auto* ccp = std::get_if<TCcpVariantInterface>(&i.Additional)) return &ccp->SendIds;
  return nullptr;
}

}  // namespace

// Calling an empty std::function throws std::bad_function_call, so without a sink the message is
// dropped.
void TCanLayout::Message(int id, const std::string& p1, const std::string& p2) {
  if (message_) message_(id, p1, p2);
}

void TCanLayout::Changed() {
  if (change_) change_();
}

// The marks go too, so MUX and SID marks have to be set again after SetData.
void TCanLayout::ClearLayout() {
  belegung_.fill(0);
  marks_.fill(std::string());
  lastUsed_ = 0;
}

// A mark wins over a number. Up to two assigned bytes read Lo and Hi; a third turns them into LL
// and LH and itself reads HL, since (3 - 1) & 3 is index 2.
std::string TCanLayout::Caption(int tag) const {
  if (tag < 1 || tag > 8) return {};
  if (!marks_[tag].empty()) return marks_[tag];
  const int n = belegung_[tag];
  if (n == 0) return std::to_string(tag - 1);
  if (lastUsed_ <= 2) return kTwoByteCaptions[(n - 1) & 1];
  return kFourByteCaptions[(n - 1) & 3];
}

void TCanLayout::SetByteMark(int tag, const std::string& mark) {
  if (tag >= 1 && tag <= 8) marks_[tag] = mark;
}

// Needs a tag in 1..8. Tags 1 and 8 read the border slots 0 and 9, whose 0 matches no order
// number.
bool TCanLayout::NeighbourHolds(int tag, int number) const {
  return belegung_[tag - 1] == number || belegung_[tag + 1] == number;
}

void TCanLayout::SetData(const TSetting& setting, T_Channel* channel) {
  codedChange_ = true;
  interfaces_ = setting.InterfaceSetting;
  channel_ = channel;
  ClearLayout();
  format_ = TCanByteOrder::None;
  floatEnabled_ = false;
  floatChecked_ = false;
  if (channel == nullptr) {
    idText_.clear();
    extended_ = false;
    maskVisible_ = false;
    codedChange_ = false;
    return;
  }
  const TLoggerChannel& d = channel->Data;
  extended_ = IsExtendedId(d);
  idText_ = extended_ ? IntToHexText(d.Params.P1 & 0x1FFFFFFF, 8) : IntToHexText(d.Params.P1 & 0x7FF, 3);

  // Bits 0-7 hold the start bit, bits 8-14 the length in bits and bit 15 the Motorola flag. For
  // 9010h that gives Motorola, 16 bits, so 2 bytes, and first = 16 / 8 + 1 = 3: tags 3 and 4.
  const std::int32_t p2 = d.Params.P2;
  const bool motorola = (p2 & 0x8000) != 0;
  const int bits = (p2 >> 8) & 0x7F;
  const int bytes = (bits + 7) / 8;
  const int first = (p2 & 0xFF) / 8 + 1;
  // Must be set before the replay, because ClickByte refuses more bytes than resInBytes_ allows.
  resInBits_ = d.Status.Resolution;
  resInBytes_ = (resInBits_ + 7) / 8;
  canPort_ = d.Params.P3 & 0xF;

  if (bytes > 0) {
    // Only tags 1..8 exist; a layout reaching beyond byte 7 is replayed as
    // far as it goes.
    if (motorola) {
      // Motorola has its least significant byte at the highest position, so the replay runs
      // downwards to give that byte number 1.
      for (int t = first + bytes - 1; t >= first; --t)
        if (t >= 1 && t <= 8) ClickByte(t);
    } else {
      for (int t = first; t <= first + bytes - 1; ++t)
        if (t >= 1 && t <= 8) ClickByte(t);
    }
    if (bytes > 1) format_ = motorola ? TCanByteOrder::Motorola : TCanByteOrder::Intel;
  }
  // Has to follow the replay: ClickByte clears the float mark while fewer than four bytes are
  // assigned.
  floatChecked_ = (d.Calc.DataType & 0x2) != 0;
  maskVisible_ = (d.Status.Mode & 0x100) != 0;
  maskDigits_ = d.Status.Resolution > 16 ? 8 : 4;
  maskLoaded_ = d.Calc.MaskValue;
  maskEdited_ = false;
  maskText_ = maskVisible_ ? IntToHexText(d.Calc.MaskValue, maskDigits_) : std::string();
  // Keeps the low four digits, so "12345" shows as "2345"; maskLoaded_ still holds the whole value
  // for GetData.
  if (maskVisible_ && maskDigits_ == 4 && maskText_.size() > 4) maskText_ = maskText_.substr(maskText_.size() - 4);
  codedChange_ = false;
}

void TCanLayout::ClickByte(int tag) {
  if (tag < 1 || tag > 8) return;
  floatEnabled_ = false;
  const std::string& mark = marks_[tag];
  if (mark == "MUX" || mark == "SID") {
    Message(4000400);
  } else if (lastUsed_ > 0 && belegung_[tag] == lastUsed_) {
    // Only the highest number can be released, which keeps the run free of gaps. Back at a single
    // byte there is no order left to show.
    belegung_[tag] = 0;
    --lastUsed_;
    if (lastUsed_ == 1) format_ = TCanByteOrder::None;
  } else {
    const std::string bitsText = std::to_string(resInBits_);
    const std::string bytesText = std::to_string(resInBytes_);
    switch (lastUsed_) {
      case 0:
        belegung_[tag] = 1;
        lastUsed_ = 1;
        format_ = TCanByteOrder::None;
        break;
      case 1:
        if (resInBytes_ < 2) {
          Message(4000402, bitsText, bytesText);
        } else if (NeighbourHolds(tag, 1)) {
          belegung_[tag] = 2;
          lastUsed_ = 2;
          // Number 1 just below this byte means significance grows with the position, which is
          // Intel.
          format_ = belegung_[tag - 1] == 1 ? TCanByteOrder::Intel : TCanByteOrder::Motorola;
          FormatGroupClick();
        } else {
          Message(4000401);
        }
        break;
      case 2:
      case 3:
        if (belegung_[tag] != 0) break;
        if (resInBytes_ < lastUsed_ + 1) {
          Message(4000402, bitsText, bytesText);
        } else if (NeighbourHolds(tag, lastUsed_)) {
          belegung_[tag] = lastUsed_ + 1;
          ++lastUsed_;
          if (lastUsed_ == 4) floatEnabled_ = true;
        } else {
          Message(4000401);
        }
        break;
      default:
        break;
    }
  }
  if (lastUsed_ < 4) floatChecked_ = false;
}

void TCanLayout::SelectFormat(TCanByteOrder order) {
  format_ = order;
  FormatGroupClick();
}

void TCanLayout::FormatGroupClick() {
  if (codedChange_ || format_ == TCanByteOrder::None) return;
  int n = 0;
  bool rising = true;
  for (int t = 1; t <= 8; ++t) {
    if (belegung_[t] == 0) continue;
    ++n;
    if (belegung_[t + 1] != 0) rising = belegung_[t + 1] > belegung_[t];
  }
  const bool contradicts =
      (rising && format_ == TCanByteOrder::Motorola) || (!rising && format_ == TCanByteOrder::Intel);
  // A single byte leaves rising at true and would seem to contradict Motorola, hence the test for
  // n > 1.
  if (n > 1 && contradicts) {
    // The clicks below change belegung_, so both walks read the copy. With 1, 2 on tags 3, 4 and
    // Motorola picked, tags 4 and 3 are released, then tag 4 gets 1 and tag 3 gets 2. That second
    // click calls this method again, which finds no contradiction and ends there.
    const auto copy = belegung_;
    // The highest number sits at byte 7's end for rising numbers, at byte
    // 0's end for falling ones: release from there, then reassign in the
    // same walk so that the former most significant byte becomes number 1.
    const int from = rising ? 8 : 1;
    const int step = rising ? -1 : 1;
    for (int t = from; t >= 1 && t <= 8; t += step)
      if (copy[t] != 0 && copy[t] == lastUsed_) ClickByte(t);
    int reassigned = 0;
    for (int t = from; t >= 1 && t <= 8; t += step) {
      if (copy[t] != 0 && copy[t] == n - reassigned) {
        ClickByte(t);
        ++reassigned;
      }
    }
  }
  Changed();
}

void TCanLayout::SetIdText(const std::string& text) {
  idText_ = text;
  if (codedChange_) return;
  if (static_cast<int>(idText_.size()) == IdLength()) CheckId();
}

void TCanLayout::SetFloatChecked(bool checked) {
  floatChecked_ = checked;
  if (!codedChange_) Changed();
}

void TCanLayout::SetMaskText(const std::string& text) {
  maskText_ = text;
  if (codedChange_) return;
  maskEdited_ = true;
  Changed();
}

bool TCanLayout::CheckId() {
  if (static_cast<int>(idText_.size()) != IdLength()) return false;
  const std::int32_t id = HexTextToInt(Trim(idText_));
  if (id == 0) return false;
  // canPort_ counts only CAN and CCP V2 interfaces, so it must be translated before it can index
  // the list.
  const int index = ChannelBusInterfaceIndex(interfaces_, canPort_);
  if (index < 0) return false;
  const TInterface& port = interfaces_[static_cast<std::size_t>(index)].Data;
  const auto* ids = SendIdsOf(port);
  if (ids == nullptr) return false;
  for (std::int32_t sent : *ids) {
    if (sent == id) {
      Message(2600006, port.Name.str());
      return true;
    }
  }
  return false;
}

void TCanLayout::GetData(TLoggerChannel& record) {
  const std::int32_t p1 = HexTextToInt(Trim(idText_));
  int lowest = 0;
  for (int t = 1; t <= 8 && lowest == 0; ++t)
    if (belegung_[t] != 0) lowest = t;
  int length = 0;
  int start = 0;
  bool motorola = false;
  if (lowest != 0) {
    length = 8;
    // Number() gives 0 beyond tag 8, so a run ending at the last byte needs no bounds check.
    if (Number(lowest + 1) != 0) {
      length = 16;
      motorola = belegung_[lowest] > belegung_[lowest + 1];
    }
    if (Number(lowest + 2) != 0) length = 24;
    if (Number(lowest + 3) != 0) length = 32;
    start = (lowest - 1) * 8;
  }
  bool isFloat = floatChecked_ && length == 32;
  // Inverse of the unpacking in SetData: numbers 2, 1 on tags 3, 4 give length 16, Motorola and
  // start 16, hence 9010h.
  std::int32_t p2 = ((length | (motorola ? 0x80 : 0)) << 8) | start;
  // Without an identifier the layout is not stored either.
  if (p1 == 0) {
    p2 = 0;
    isFloat = false;
  }
  record.Params.P1 = p1;
  record.Params.P2 = p2;
  if (channel_ != nullptr) {
    TLoggerChannel& d = channel_->Data;
    if (isFloat) d.Calc.DataType |= 0x2;
    else d.Calc.DataType &= ~0x2;
    // A mask wider than its field is kept unless the user typed a new one.
    if (maskVisible_ && maskEdited_) d.Calc.MaskValue = HexTextToInt(Trim(maskText_));
    else if (maskVisible_) d.Calc.MaskValue = maskLoaded_;
  }
}
