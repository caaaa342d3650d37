#pragma once
// What the CAN message layout frame edits, without any widget: the CAN
// identifier of a CAN-received channel, which of the eight data bytes carry
// its value and in which byte order, the AND mask and the float flag.
// Bytes are assigned by clicking them least significant first; the order
// numbers always form one run of adjacent bytes with number 1 at one end.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/LoggerChannel.h"
#include "settings/Setting.h"

class T_Channel;

enum class TCanByteOrder { None, Intel, Motorola };

class TCanLayout {
 public:
  // A message to the user by translator number; `p1`, `p2` fill "%1", "%2".
  // 2600006 comes with the interface name as `p1` (shown after a blank).
  using MessageSink = std::function<void(int textId, const std::string& p1, const std::string& p2)>;
  // The channel was changed by the user (the frame posts 1046 / 1000).
  using ChangeSink = std::function<void()>;

  void SetMessageSink(MessageSink sink) { message_ = std::move(sink); }
  void SetChangeSink(ChangeSink sink) { change_ = std::move(sink); }

  // Fills the state from the channel; the setting's interface list is
  // copied for the identifier check. The channel is not owned.
  void SetData(const TSetting& setting, T_Channel* channel);
  // Identifier and layout into `record`; the float flag and the mask into
  // the shown channel's record.
  void GetData(TLoggerChannel& record);

  // A click on the byte label with tag 1..8 (data byte tag - 1).
  void ClickByte(int tag);
  // The user picks a byte order; reverses the assigned bytes when it
  // contradicts their order.
  void SelectFormat(TCanByteOrder order);
  // The user edits the visible identifier field; checks it once it has its
  // full length.
  void SetIdText(const std::string& text);
  // The user toggles the float box.
  void SetFloatChecked(bool checked);
  // The user types the AND mask.
  void SetMaskText(const std::string& text);
  // Marks a byte as multiplexer ("MUX") or sub-identifier ("SID") byte, or
  // clears the mark (empty); a marked byte cannot be assigned.
  void SetByteMark(int tag, const std::string& mark);

  // Warns when the identifier is one the channel's CAN or CCP V2 interface
  // sends itself; true when it did.
  bool CheckId();

  // ---- state the widgets show ----
  int Number(int tag) const { return tag >= 1 && tag <= 8 ? belegung_[tag] : 0; }
  int LastUsedNumber() const { return lastUsed_; }
  // "0".."7", a mark, or the order caption ("Lo"/"Hi", "LL"/"LH"/"HL"/"HH").
  std::string Caption(int tag) const;
  bool Assigned(int tag) const { return Number(tag) != 0; }
  TCanByteOrder Format() const { return format_; }
  bool ExtendedId() const { return extended_; }
  // Characters of the visible identifier field: 8 or 3.
  int IdLength() const { return extended_ ? 8 : 3; }
  const std::string& IdText() const { return idText_; }
  bool FloatEnabled() const { return floatEnabled_; }
  bool FloatChecked() const { return floatChecked_; }
  bool MaskVisible() const { return maskVisible_; }
  int MaskDigits() const { return maskDigits_; }
  const std::string& MaskText() const { return maskText_; }
  bool CodedChange() const { return codedChange_; }
  int ResInBits() const { return resInBits_; }
  int ResInBytes() const { return resInBytes_; }
  int CanPort() const { return canPort_; }
  T_Channel* Channel() const { return channel_; }

 private:
  void ClearLayout();
  void FormatGroupClick();
  void Message(int id, const std::string& p1 = {}, const std::string& p2 = {});
  void Changed();
  bool NeighbourHolds(int tag, int number) const;

  std::array<int, 10> belegung_{};  // 1..8: data bytes 0..7; 0 and 9 stay 0
  std::array<std::string, 10> marks_{};
  int lastUsed_ = 0;
  int canPort_ = 0;
  int resInBits_ = 0;
  int resInBytes_ = 0;
  bool codedChange_ = false;
  bool extended_ = false;
  std::string idText_;
  TCanByteOrder format_ = TCanByteOrder::None;
  bool floatEnabled_ = false;
  bool floatChecked_ = false;
  bool maskVisible_ = false;
  int maskDigits_ = 4;
  std::string maskText_;
  std::int32_t maskLoaded_ = 0;
  bool maskEdited_ = false;
  T_Channel* channel_ = nullptr;
  TIntArray interfaces_;  // the logger's interfaces, for the identifier check only
  MessageSink message_;
  ChangeSink change_;
};
