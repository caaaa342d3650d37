#pragma once
// The byte table of a calculated multiplex channel: one CAN message of
// eight bytes, each copied from a byte of another channel, one byte the
// multiplex counter. The table lies in the four correction words (one
// 16-bit slot per byte: source channel in bits 0-12, source byte in bits
// 13-15) and in P3 (port bits 0-3, counter position 4-7, counter value
// 8-15). Widget-free: the group's eight byte frames mirror Bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/Interface.h"

struct TLoggerChannel;

// "Lo"/"Hi" for a 2-byte source, "LL".."HH" for 3 or more, else empty.
std::string ByteHalfName(int Selector, int ByteCount);

// The identifier of the message: the send identifier at PosInRARecord div 8
// of the CAN (kind 1) or CCP V2 (kind 6) interface counted by the port.
void GetCalcMuxMessageId(const TIntArray& Interfaces, std::int32_t P3, std::int32_t PosInRARecord, std::int32_t& Id,
                         bool& Extended);
std::string CalcMuxIdText(std::int32_t Id, bool Extended);

struct TCalcMuxSource {
  std::string Name;
  int Resolution = 0;
};

struct TCalcMuxByte {
  bool IsCounter = false;
  std::string CounterText;  // the counter value field
  int Channel = -1;         // chosen source channel, -1 none
  int Selector = 0;         // the ticked byte button
  std::array<bool, 4> ByteEnabled{};
  std::string Usage;
  std::uint16_t LoadedSlot = 0;  // the slot as read
  bool ChannelChosen = false;    // the user chose a channel since loading
};

class TCalcMuxGroup {
 public:
  // Fills the eight bytes from the record; Sources are the logger's channels.
  void Load(const TLoggerChannel& d, const std::vector<TCalcMuxSource>& Sources);
  // Writes the slots and P3 back; nothing unless the group was filled since
  // the channel was loaded. A slot whose channel box shows no channel keeps
  // its bits as read.
  void Store(TLoggerChannel& d) const;

  void ChooseChannel(int Byte, int Channel);
  void ChooseCounter(int Byte);
  void ChooseSelector(int Byte, int Selector);
  void SetCounterText(int Byte, const std::string& Text);

  static std::uint16_t Slot(const TLoggerChannel& d, int Byte);

  bool Filled = false;
  int Port = 0;
  std::array<TCalcMuxByte, 8> Bytes;

 private:
  void Refresh(int Byte);
  std::vector<TCalcMuxSource> sources_;
};
