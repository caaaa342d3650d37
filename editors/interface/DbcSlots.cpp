/*
 * Fits CAN signals into a logger's free input channels and writes the calculations for those
 * recorded only as raw words. LayoutOf decodes a channel's packed parameters, and the placing, the
 * masks and the calculation lines all build on it. AssignChannelsToSlots tries whole bytes first,
 * then a mask with a divider, then raw 16-bit words, and leaves its outcome in IsExported,
 * NameList and Channels. DbcImportCalLines must run after it, because it skips exported signals
 * and needs the recorded word names; WriteDbcImportCal then saves its lines.
 */
#include "editors/interface/DbcSlots.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

// Bits of Status.Mode. The same positions in Status.SubTyp tell what a slot is able to do, which
// is why TakeFlags tests the multiplexed bit in both.
constexpr std::int32_t kModeMask = 1 << 8;
constexpr std::int32_t kModeMultiplexed = 1 << 10;
constexpr std::int32_t kModeExtended = 1 << 11;
constexpr std::int32_t kModeFixpoint = 1 << 15;
constexpr std::int32_t kModeOn = (1 << 6) | (1 << 7);

// Where a signal lies in its message, as the converter describes it.
struct TSignalLayout {
  std::uint32_t id = 0;
  bool extended = false;
  int length = 0;
  int start = 0;
  bool motorola = false;
  int firstBits = 0;  // bits in the first byte, in the signal's order
  int firstByte = 0;
  int lastByte = 0;
};

// P2 packs the start bit in bits 0 to 7, the length in bits 8 to 14 and the Motorola order in bit
// 15. Intel 0x0C04 is start 4, length 12: four bits in byte 0, the last byte is 1.
TSignalLayout LayoutOf(const TLoggerChannel& c) {
  TSignalLayout s;
  const std::int32_t p2 = c.Params.P2;
  s.extended = (c.Status.Mode & kModeExtended) != 0;
  // CAN identifiers have 29 bits in extended and 11 in standard frames; other bits of P1 are
  // dropped.
  s.id = static_cast<std::uint32_t>(c.Params.P1) & (s.extended ? 0x1FFFFFFFu : 0x7FFu);
  s.length = (p2 >> 8) & 0x7F;
  s.start = p2 & 0xFF;
  s.motorola = (p2 & 0x8000) != 0;
  // The start bit is the highest bit of a Motorola signal and the lowest of an Intel one. Start 3
  // leaves bits 3 to 0, four bits, in Motorola order, but bits 3 to 7, five bits, in Intel order.
  s.firstBits = s.motorola ? s.start % 8 + 1 : 8 - s.start % 8;
  s.firstByte = s.start / 8;
  const int more = std::max(0, s.length - s.firstBits);
  s.lastByte = s.motorola ? s.firstByte + (more + 7) / 8 : (s.start + std::max(s.length, 1) - 1) / 8;
  return s;
}

// The raw words a signal needs: the byte offsets of the first and (or -1)
// the second word; false when it needs more than two or leaves bytes 0..7.
bool RawWords(const TSignalLayout& s, int& first, int& second) {
  int last;
  // Words begin at even bytes. Intel start 12, length 8 covers bits 12 to 19 and so needs the
  // words at bytes 0 and 2; start 8, length 32 ends at bit 39, in the word at byte 4, and is
  // refused.
  if (s.motorola) {
    first = s.firstByte / 2 * 2;
    last = s.lastByte / 2 * 2;
  } else {
    first = s.start / 16 * 2;
    last = (s.start + std::max(s.length, 1) - 1) / 16 * 2;
  }
  // Set even when a third word would be needed, so the offsets count only if the function returns
  // true.
  second = last > first ? first + 2 : -1;
  return s.lastByte <= 7 && last <= first + 2;
}

// The place of the signal's lowest bit in the last byte it covers, for
// Motorola order; for Intel order in its first byte.
int MaskShift(const TSignalLayout& s) {
  if (!s.motorola) return s.start % 8;
  // 64 is a multiple of 8 that keeps the difference positive for the signals of up to 32 bits that
  // get here. Start 3, length 10 has 6 bits after the first byte: 58 % 8 = 2, so the lowest bit is
  // bit 2 of the last byte.
  if (s.length > s.firstBits) return (64 - (s.length - s.firstBits)) % 8;
  return s.firstBits - s.length;
}

std::string SlotText(int id) { return Translator ? Translator->GetStringConstant(id) : std::to_string(id); }

// The port fills the low four bits of P3 and is not masked here, so it must lie in 0 to 15.
void SetPort(TLoggerChannel& d, int port) { d.Params.P3 = (d.Params.P3 & ~0xF) | port; }

void CopyChannelTexts(TLoggerChannel& d, const TLoggerChannel& s) {
  d.Name.Name = s.Name.Name;
  d.Name.Dimension = s.Name.Dimension;
  d.Name.Prefix = s.Name.Prefix.view().substr(0, 3);
  d.Name.PossibleDims = s.Name.PossibleDims;
  d.Name.SensorInfo = s.Name.SensorInfo;
  d.Name.GotSensorInfo = s.Name.GotSensorInfo;
  d.Name.SensorTyp = s.Name.SensorTyp;
  d.Name.GotSensorTyp = s.Name.GotSensorTyp;
  d.Name.SensorSerNum = s.Name.SensorSerNum;
  d.Name.GotSensorSerNum = s.Name.GotSensorSerNum;
}

void SetModeBit(TLoggerChannel& d, std::int32_t bit, bool on) {
  d.Status.Mode = on ? (d.Status.Mode | bit) : (d.Status.Mode & ~bit);
}

// The extended and multiplexed bits and the sampling of a slot set up for c.
void TakeFlags(TLoggerChannel& d, const TLoggerChannel& c, bool extended) {
  SetModeBit(d, kModeExtended, extended);
  // A slot that lacks the ability gets the bit cleared, even when the signal is multiplexed.
  SetModeBit(d, kModeMultiplexed, (c.Status.Mode & kModeMultiplexed) && (d.Status.SubTyp & kModeMultiplexed));
  d.Status.Sampling = c.Status.Sampling;
}

// SetPort must follow the copy of Params, which brings the signal's own P3 along.
void TakeSignal(TLoggerChannel& d, const TLoggerChannel& c, int port, bool extended) {
  CopyChannelTexts(d, c);
  d.Params = c.Params;
  SetPort(d, port);
  d.Calc = c.Calc;
  d.TempCorrection.M1 = 0;
  TakeFlags(d, c, extended);
}

// The lock covers only the lookup of the id and is released before the message is posted. Without
// logger systems the id stays 0.
void ReportChanged(const T_Channel& slot) {
  std::int64_t id = 0;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    id = ChannelObjectId(*systems, slot).ToMessageArgument();
  }
  SettingsServices().PostMainWindowMessage(1046, 1000, id);
}

}  // namespace

// The list points at the setting's own channels, so whoever fills a slot changes the setting in
// place, and the setting must outlive the list.
TChannelArray FreeCanInputChannels(const T_Channels& channels) {
  TChannelArray free;
  for (int i = 0; i < channels.Count(); ++i) {
    T_Channel* c = channels[i];
    if (c && (c->Data.Status.Typ & ChTypCanIn) && c->Data.Params.P1 == 0) free.push_back(c);
  }
  return free;
}

// 0x123 at byte 2 gives "CAN_DB_123_2", or "CAN_DB_00000123_2" when extended, so the width keeps
// equal numbers of both kinds apart. AddCalSection builds the name anew to find the word, so both
// sides must use this function.
std::string RawWordName(std::uint32_t identifier, bool extended, int byteOffset) {
  char hex[16];
  std::snprintf(hex, sizeof hex, extended ? "%08X" : "%03X", static_cast<unsigned>(identifier));
  return "CAN_DB_" + std::string(hex) + "_" + std::to_string(byteOffset);
}

// slotList is already moved from when used_ is built, so the size comes from slots_. This relies
// on slots_ being declared before used_.
TDbcSlotAssigner::TDbcSlotAssigner(TChannelArray slotList, bool combine)
    : Combine(combine), slots_(std::move(slotList)), used_(slots_.size(), false) {}

int TDbcSlotAssigner::FindFreeSlot(const TLoggerChannel& signal) {
  const TSignalLayout s = LayoutOf(signal);
  // Narrow means the signal touches at most two bytes. Intel start 4, length 12 has 8 bits after
  // the first byte and prefers a 16-bit slot; length 13 has 9 and prefers a 32-bit one. The other
  // size is the second choice, so callers must still check the resolution they got.
  const bool narrow = s.length < 17 && s.length - s.firstBits < 9;
  for (int want : {narrow ? 16 : 32, narrow ? 32 : 16}) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!used_[i] && slots_[i]->Data.Status.Resolution == want) {
        used_[i] = true;
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

void TDbcSlotAssigner::AssignChannelsToSlots(T_Channels& signalList) {
  if (signalList.Count() == 0 || slots_.empty()) {
    if (signalList.Count() > 0) ShowMessageHidingStatus(SlotText(4060000));
    return;
  }
  // The port is read once, from the first slot, and given to all slots filled here, as the signals
  // bring their own P3.
  const TLoggerChannel& firstSlot = slots_[0]->Data;
  const int port = (firstSlot.Status.Typ & 0xC) ? (firstSlot.Params.P3 & 0xF) : 0;
  std::string tooLong;
  bool extendedRefused = false;
  std::vector<int> taken;  // in order
  // Undoes take completely: the slot is free for the next signal and is no longer among those
  // switched on and copied at the end.
  const auto giveBack = [&](int slot) {
    used_[static_cast<std::size_t>(slot)] = false;
    taken.erase(std::remove(taken.begin(), taken.end(), slot), taken.end());
  };
  const auto take = [&](const TLoggerChannel& c) {
    const int slot = FindFreeSlot(c);
    if (slot >= 0) taken.push_back(slot);
    return slot;
  };

  for (int n = 0; n < signalList.Count(); ++n) {
    TLoggerChannel& c = signalList[n]->Data;
    // Cleared first, so that a signal which ends up as raw words counts as not exported and gets
    // its calculation section.
    c.IsExported = false;
    const int slot = take(c);
    // Leaves only the loop: the signals placed so far are still switched on and copied below.
    if (slot < 0) {
      ShowMessageHidingStatus(SlotText(4060000));
      break;
    }
    TLoggerChannel& d = slots_[static_cast<std::size_t>(slot)]->Data;
    const bool floatSlot = (d.Status.SubTyp & 0x1000) != 0;
    // The mask way needs a slot that can both mask and divide, or a float slot, and the Combine
    // setting switched off.
    bool canSplit = (floatSlot || (d.Status.SubTyp & 0x100)) && (floatSlot || (d.Status.SubTyp & 0x8000)) && !Combine;
    const bool extendedAbility = (d.Status.SubTyp & 0x800) != 0;
    const bool wide = d.Status.Resolution == 32;
    const TSignalLayout s = LayoutOf(c);
    if (s.extended && !extendedAbility) {
      extendedRefused = true;
      giveBack(slot);
      continue;
    }
    // More than 8 bits after the first byte means at least three bytes, which a 16-bit slot cannot
    // read.
    if (s.length - s.firstBits > 8 && !wide) canSplit = false;
    // Filled by RawWords in the next test and used by the raw word loop; word2 stays -1 when one
    // word is enough.
    int word1 = 0, word2 = -1;
    // Longer than 32 bits, beyond the eight data bytes, or over more than
    // two raw words: the logger cannot record it.
    if (s.length > 32 || s.lastByte > 7 || !RawWords(s, word1, word2)) {
      if (!tooLong.empty()) tooLong += ", ";
      tooLong += c.Name.Name.str();
      giveBack(slot);
      continue;
    }
    const std::string name = c.Name.Name.str();
    if (!s.motorola && s.start % 8 == 0 && s.length % 8 == 0) {
      if (s.length <= 16 || wide) {
        TakeSignal(d, c, port, s.extended);
        c.IsExported = true;
        continue;
      }
      // Reached by 24 and 32-bit signals that got a 16-bit slot. FindFreeSlot prefers 32 bits for
      // them, so no 32-bit slot was free and the second one has 16 bits too.
      const int second = take(c);
      if (second < 0) {
        giveBack(slot);
        ShowMessageHidingStatus(SlotText(4060000));
        break;
      }
      TLoggerChannel& h = slots_[static_cast<std::size_t>(second)]->Data;
      TakeSignal(d, c, port, s.extended);
      TakeSignal(h, c, port, s.extended);
      // The endings and the order matter: AddMake32Sections joins neighbouring channels by them,
      // and Lo was taken before Hi.
      d.Name.Name = (name + "Lo").substr(0, 128);
      h.Name.Name = (name + "Hi").substr(0, 128);
      // The shift binds tighter than the "or". Start 8, length 24 gives Lo 0x1008 (start 8, 16
      // bits) and Hi 0x0818 (start 24, 8 bits).
      d.Params.P2 = (c.Params.P2 & 0x8000) | s.start | 16 << 8;
      h.Params.P2 = (c.Params.P2 & 0x8000) | (s.start + 16) | (s.length - 16) << 8;
      c.IsExported = true;
      continue;
    }
    const bool aligned = (s.motorola ? s.start % 8 == 7 : s.start % 8 == 0) && s.length % 8 == 0 &&
                         s.length <= d.Status.Resolution;
    // Whole Motorola bytes need neither mask nor divider, so they go into a slot without these
    // abilities, and also when Combine is set.
    if (!canSplit && aligned) canSplit = true;
    if (canSplit) {
      const int inFirst = s.start % 8;
      // A Motorola signal has its top inFirst + 1 bits in the first byte; one more byte may follow
      // in a 16-bit slot, three in a 32-bit one.
      const bool maskFits = (!s.motorola && inFirst + s.length <= 16) || (!s.motorola && wide && inFirst + s.length <= 32) ||
                            s.length - (inFirst + 1) <= 8 || (wide && s.length - (inFirst + 1) <= 24);
      if (!maskFits) canSplit = false;
    }
    const int shift = MaskShift(s);
    // Computed in 64 bits, so that a length of 32 can be shifted and bits pushed beyond 32 show up
    // in the next test. Length 12 with shift 4 gives 0xFFF0.
    const std::uint64_t mask = ((std::uint64_t{1} << s.length) - 1) << shift;
    if (canSplit && mask <= 0xFFFFFFFFu) {
      TakeSignal(d, c, port, s.extended);
      TFixFormula& f = d.FixFormula;
      f.FixMulti = 1;
      f.FixOffset = 0;
      // Dividing by 2^shift moves the masked value down to bit 0: shift 4 divides by 16.
      f.FixDivi = 1 << shift;
      f.TempFixMulti = 1;
      f.TempFixOffset = 0;
      f.TempFixDivi = f.FixDivi;
      f.GotFixFormula = f.FixDivi != 1;
      SetModeBit(d, kModeFixpoint, f.FixDivi != 1);
      const bool byteMask = mask == 0xFF || mask == 0xFFFF || mask == 0xFFFFFF || mask == 0xFFFFFFFF;
      // A float slot gets its mask in any case, in TempCorrection.O2; other slots need one only
      // when the signal does not fill whole bytes.
      if (!byteMask || floatSlot) {
        if (floatSlot) {
          d.TempCorrection.O2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask));
          d.TempCorrection.M1 = 0;
          d.TempCorrection.O1 = 0;
        } else {
          SetModeBit(d, kModeMask, true);
          d.Calc.GotMask = true;
          d.Calc.GotDataType = true;
          d.Calc.MaskValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask));
        }
      }
      // Rounds up to the whole bytes the signal touches: length 12 with 4 bits in the first byte
      // gives (8 + 7) / 8 * 8 + 8 = 16.
      const int bitsRead = s.length <= s.firstBits ? 8 : (s.length - s.firstBits + 7) / 8 * 8 + 8;
      d.Params.P2 = s.firstByte * 8 | bitsRead << 8 | (s.motorola ? 0x8000 : 0);
      c.IsExported = true;
      continue;
    }
    // Raw words.
    int slotOfWord = slot;
    bool stop = false;
    // The slot already taken serves the first word; the second takes one of its own.
    for (int offset : {word1, word2}) {
      if (offset < 0) break;
      if (slotOfWord < 0) {
        slotOfWord = take(c);
        if (slotOfWord < 0) {
          ShowMessageHidingStatus(SlotText(4060000));
          stop = true;
          break;
        }
      }
      const std::string word = RawWordName(s.id, s.extended, offset);
      // Signals that share a word record it once: a known name gives the slot back. NameList
      // outlives the call, so this also holds between two signal lists.
      if (!NameList.insert(word).second) {
        giveBack(slotOfWord);
      } else {
        TLoggerChannel& w = slots_[static_cast<std::size_t>(slotOfWord)]->Data;
        w.Name.Name = word;
        w.Params = c.Params;
        SetPort(w, port);
        w.Calc = c.Calc;
        w.TempCorrection.M1 = 0;
        w.Params.P1 = static_cast<std::int32_t>(s.id);
        // 0x1000 is a length of 16 in Intel order; byte offset 2 gives 0x1010, start bit 16.
        w.Params.P2 = offset * 8 | 0x1000;
        w.Format.Format.Post = 0;
        w.Format.Format.Pre = 7;
        TakeFlags(w, c, s.extended);
      }
      slotOfWord = -1;
    }
    if (stop) break;
  }

  if (!tooLong.empty()) ShowMessageHidingStatus(SlotText(4060001) + "\r" + SlotText(4060002) + "\r\r" + tooLong);
  if (extendedRefused) ShowMessageHidingStatus(SlotText(4060003) + "\r" + SlotText(4060004));
  // taken holds only the slots of this call, so a second call appends to Channels without
  // repeating earlier ones. The mode bits are set before the copy, so the copy carries them too.
  for (int slot : taken) {
    T_Channel& ch = *slots_[static_cast<std::size_t>(slot)];
    ch.Data.Status.Mode |= kModeOn;
    const int at = Channels.Count();
    Channels.SetLength(at + 1);
    *Channels[at] = ch;
    ReportChanged(ch);
  }
}

namespace {

void AddCalSection(std::vector<std::string>& list, const TLoggerChannel& c, const std::set<std::string>& nameList) {
  TSignalLayout s = LayoutOf(c);
  // A length of 0 is calculated as one bit; the mask would otherwise be 0 and wipe out the value.
  if (s.length == 0) {
    s.length = 1;
    s.lastByte = LayoutOf(c).lastByte;
  }
  int first = 0, second = -1;
  if (s.length > 32 || !RawWords(s, first, second)) return;
  const std::string word1 = RawWordName(s.id, s.extended, first);
  if (!nameList.count(word1)) return;
  const std::string word2 = RawWordName(s.id, s.extended, first + 2);
  // A signal whose second word found no slot gets no section, although its first word was
  // recorded.
  if (second >= 0 && !nameList.count(word2)) return;
  const bool twoWords = second >= 0;
  const std::string name = c.Name.Name.str();
  const std::string mask = std::to_string((std::uint64_t{1} << s.length) - 1);
  list.push_back("[" + name + "]");
  list.push_back("IfExists(#" + word1 + ")");
  if (!s.motorola) {
    // Intel start 20, length 10 lies in the word at byte 2: dividing by 2^4 = 16 drops the lower
    // bits, and the mask 1023 removes what lies above.
    const std::string divisor = std::to_string(std::uint64_t{1} << (s.start % 16));
    if (!twoWords) {
      list.push_back("C1=Div(#" + word1 + "," + divisor + ")");
    } else {
      list.push_back("IfExists(#" + word2 + ")");
      list.push_back("C1=Make32(#" + word2 + ", #" + word1 + ")");
      if (divisor != "1") list.push_back("C1=Div(#C1," + divisor + ")");
    }
  } else {
    // The swapped words read the recorded bytes most significant first:
    // the signal's lowest bit lies MaskShift bits up in its last byte,
    // followed by the recorded bytes after it.
    const int recordedLast = first + (twoWords ? 3 : 1);
    // Start 5, length 2 lies in bits 5 and 4 of byte 0, while the word ends with byte 1: the shift
    // is 4 + 8 and the divisor 4096.
    const std::string divisor = std::to_string(std::uint64_t{1} << (MaskShift(s) + 8 * (recordedLast - s.lastByte)));
    if (!twoWords) {
      list.push_back("C1=Swap(#" + word1 + ")");
    } else {
      list.push_back("C1=Make32(#" + word2 + ", #" + word1 + ")");
      list.push_back("C1=Swap(#C1)");
    }
    if (divisor != "1") list.push_back("C1=Div(#C1," + divisor + ")");
  }
  list.push_back("C1=And(#C1," + mask + ")");
  const bool isSigned = (c.Calc.DataType & 1) != 0;
  // With 12 bits, 4095 becomes 65520, which is -16 once signed, and dividing by 16 gives -1.
  if (isSigned && s.length < 16) {
    // Signed takes bit 15 as the sign: the value is moved up until its sign
    // bit lies there (C1 * 65537 div 2^length = C1 * 2^(16 - length), as C1
    // is below 2^length) and, once signed, divided back, which is exact.
    list.push_back("C1=Make32(#C1, #C1)");
    list.push_back("C1=Div(#C1," + std::to_string(std::uint64_t{1} << s.length) + ")");
    list.push_back("C1=Word(#C1, 0, 65535)");
    list.push_back("C1=Signed(#C1)");
    list.push_back("C1=Div(#C1," + std::to_string(std::uint64_t{1} << (16 - s.length)) + ")");
  } else {
    if (s.length == 16) list.push_back("C1=Word(#C1, 0, 65535)");
    if (isSigned && (twoWords || s.length == 16)) list.push_back("C1=Signed(#C1)");
  }
  const std::string unit = c.Name.Dimension.str();
  if (unit.find_first_not_of(' ') != std::string::npos) list.push_back("C1=Set(DIM = " + unit + ")");
  list.push_back("Result=F(#C1, R(" + RealToText(c.Calc.Calibration.M1, 7) + "," +
                 RealToText(c.Calc.Calibration.M2, 7) + "))");
  list.push_back("");
}

// Compares the last two characters only, so tail must have exactly two.
bool DbcSlotsEndsWith(const std::string& s, const char* tail) {
  return s.size() >= 2 && s.compare(s.size() - 2, 2, tail) == 0;
}

// "SpeedLo" beside "SpeedHi", in either order, gives the section "Speed" with the Hi half first in
// Make32. Pairs that do not stand next to each other are not joined.
void AddMake32Sections(std::vector<std::string>& list, const T_Channels& channels) {
  for (int i = 0; i + 1 < channels.Count(); ++i) {
    const std::string a = channels[i]->Data.Name.Name.str();
    const std::string b = channels[i + 1]->Data.Name.Name.str();
    std::string hi, lo;
    if (DbcSlotsEndsWith(a, "Hi") && DbcSlotsEndsWith(b, "Lo")) hi = a, lo = b;
    else if (DbcSlotsEndsWith(a, "Lo") && DbcSlotsEndsWith(b, "Hi")) lo = a, hi = b;
    else continue;
    if (hi.substr(0, hi.size() - 2) != lo.substr(0, lo.size() - 2)) continue;
    list.push_back("[" + hi.substr(0, hi.size() - 2) + "]");
    list.push_back("IfExists(#" + hi + ")");
    list.push_back("IfExists(#" + lo + ")");
    list.push_back("Result=Make32(#" + hi + ",#" + lo + ")");
    list.push_back("");
    // Steps over the partner as well, so no channel is used in two pairs.
    ++i;
  }
}

}  // namespace

std::vector<std::string> DbcImportCalLines(const T_Channels& selected, const std::set<std::string>& nameList,
                                           const T_Channels& channels) {
  std::vector<std::string> list;
  for (int i = 0; i < selected.Count(); ++i)
    if (!selected[i]->Data.IsExported) AddCalSection(list, selected[i]->Data, nameList);
  AddMake32Sections(list, channels);
  return list;
}

std::string DbcImportFolder(const std::string& folder) {
  std::string named = folder;
  if (!named.empty() && named.back() != '/') named += '/';
  // Only a rooted name is used as it is. "Events" becomes the data folder plus "Events/", and an
  // empty name the data folder itself; only the data folder is made, not the folder named below
  // it.
  if (!named.empty() && named.front() == '/') return named;
  const std::string data = GetDataFolder();
  ForceFolder(data);
  return data + named;
}

// Replaces the whole file, so an empty list leaves an empty file and no sections of an earlier
// import.
bool WriteDbcImportCal(const std::vector<std::string>& lines, const std::string& eventFolder) {
  const std::string file = platform::ResolvePathNoCase(DbcImportFolder(eventFolder) + "DBC_Import.CAL");
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  if (!platform::WriteFileAtomic(file, text)) {
    ProtCritical("Could not save " + file);
    return false;
  }
  return true;
}
