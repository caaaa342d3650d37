/*
 * Encodes simulated channel samples into the memory image of a logger, together with the bytes a
 * decoder is expected to get back from it. EncodeMemory runs one Encoder: it reads the channels
 * from the setting, works out widths, periods and phases, and then hands over to one of four
 * writers chosen by the compression number. The writers pull samples through the signal callback,
 * append the stored form to the banks and the decoded form to each channel's Out, which Finish
 * trims and pads into Expected. PutMemory loads the result into a SimLogger and updates the
 * matching setting fields; RecordLoggerMemory does the whole round from the logger's own setting
 * and signals.
 */
#include "tools/loggersim/BankEncoder.h"

#include <algorithm>
#include <stdexcept>

#include "tools/loggersim/SimLogger.h"

namespace loggersim {

namespace {

const char* const kLogger = "200";
constexpr int kDeltaBlock = 32768;
// The two count bytes sit at 32734 and 32735; the 32 bytes after them up to kDeltaBlock stay zero.
constexpr int kDeltaRows = 32734;  // rows end here; the vector count follows
constexpr std::uint8_t kFiller = 0xFF;  // memory the device has not written this time

// Reinterprets the 32 bits, so 0xFFFFFFFF reads as -1.
std::int32_t Signed32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// One channel as the device sees it.
struct Chan {
  int Position = 0;
  std::string Section;
  int Typ = 0, SubTyp = 0, Mode = 0, Divider = 0, Resolution = 0;
  int P1 = 0, P2 = 0, P3 = 0;
  // Tells a missing field from a stored zero: without it no sign is extended, whatever DataType
  // holds.
  bool GotDataType = false;
  // Bit 0 marks the values as signed.
  int DataType = 0;
  bool FixFormula = false;
  std::string Extension;
  // Layout
  int Ovs = 0;       // base ticks per value
  int Raw = 0;       // bytes a value takes in memory
  int Org = 0;       // bytes of the resolution
  int File = 0;      // bytes a value takes in the channel file
  // Zero or negative: a negative offset moves the value to an earlier tick of its period.
  int Offset = 0;    // phase offset in ticks
  int ListIndex = 0; // place in the device's channel order
  int Drop = 0;      // leading bytes a decoder leaves out (and pads at the end)
  std::vector<std::uint8_t> Out;  // stored bytes, in order
  // Index of the sample the signal is asked for next.
  std::int64_t NextSample = 0;
  // Bytes the latest value added to Out, which can differ from Raw: a 3-byte value in kind 2 or 4
  // is kept as 4.
  int LastLen = 0;
};

bool IsCanKind(const Chan& c) { return (c.Typ & 0xC) != 0; }
// Signal length from bits 8 to 14 of P2: 0x0C00 gives 12. Zero means none is given.
int CanBits(const Chan& c) { return (c.P2 >> 8) & 0x7F; }

// Bits of a signed channel's value: the resolution (whole bytes for a
// fixpoint channel), the signal length for a CAN input.
int SignBits(const Chan& c) {
  int bits = c.Resolution;
  // Bit 0x8000 of SubTyp decides where the fixpoint flag is found: in Mode when it is set,
  // otherwise in the presence of the formula line.
  const bool fixpoint = (c.SubTyp & 0x8000) ? (c.Mode & 0x8000) != 0 : c.FixFormula;
  if (fixpoint) bits = (bits + 7) / 8 * 8;
  // Comes last so that a CAN input overrides the rounding. A length of 0 makes Keep skip the sign
  // extension.
  if (c.Typ & 0x4) bits = CanBits(c);
  return bits;
}

// The bytes a decoder keeps of a stored value of len bytes (byte 0 lowest).
void Keep(Chan& c, const std::uint8_t* bytes, int len) {
  std::uint64_t v = 0;
  for (int i = 0; i < len; ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  // Sign extension works on the bits inside the stored width: a signed 12-bit value 0x0FFF in 2
  // bytes becomes 0xFFFF, while 0x07FF stays as it is. Bits set above len are cut off again by the
  // loop below.
  if (len <= 4 && c.GotDataType && (c.DataType & 1)) {
    const int bits = SignBits(c);
    if (bits > 0 && bits < 64 && ((v >> (bits - 1)) & 1)) v |= ~std::uint64_t{0} << bits;
  }
  for (int i = 0; i < len; ++i) c.Out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  c.LastLen = len;
}

// Keeps the low bytes: Cut(0x1234, 1) is 0x34. The case of 8 bytes is split off because shifting a
// 64-bit value by 64 is undefined.
std::uint64_t Cut(std::uint64_t v, int bytes) {
  return bytes >= 8 ? v : v & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

// Smallest multiple of the slowest channel's ticks that the others divide,
// found by doubling; the device gives up after five doublings.
int VectorTicks(const std::vector<Chan*>& used) {
  int ticks = 0;
  for (const Chan* c : used) ticks = std::max(ticks, c->Ovs);
  int doublings = 0;
  bool again = ticks > 0;
  while (again) {
    again = false;
    for (const Chan* c : used) {
      if (ticks % c->Ovs == 0) continue;
      ticks *= 2;
      ++doublings;
      again = true;
    }
    // Checked after a full pass, so a pass in which several channels fail can go beyond five.
    if (doublings >= 5) break;
  }
  return ticks;
}

// Phase of the n-th CAN channel, counted from 1. The channels move in blocks of eight: 49 to 56
// give -7, 57 to 64 give -6, up to 0 for 105 to 112, and then the pattern repeats from 113.
int Offset56(int n) {
  if (n >= 49) return (n - 49) % 64 / 8 - 7;
  if (n <= 8 || (n >= 33 && n <= 40)) return n >= 1 ? -1 : 0;
  if (n >= 17 && n <= 24) return -3;
  if (n >= 25 && n <= 32) return -2;
  return 0;
}

// The same idea for kind 8, with n as the 1-based place in the whole channel list. From 81 on the
// blocks of eight run from -7 to 0 and repeat every 64 channels.
int Offset8(int n) {
  if (n >= 81) return (n - 81) % 64 / 8 - 7;
  if (n >= 49 && n <= 56) return -3;
  if (n >= 57 && n <= 64) return -2;
  if ((n >= 17 && n <= 24) || (n >= 33 && n <= 40) || (n >= 65 && n <= 72)) return -1;
  return 0;
}

struct LoggerInfo {
  int Rate = 0;
  int Mode = 0;
  int Compression = 0;
  int BankSize = 0;
  bool GotCounts = false;
  // Over is the size of the group at the front of the list that is sampled OverFactor times a
  // round; Fast, Half and Quarter size the groups after it.
  int Fast = 0, Half = 0, Quarter = 0, Over = 0, OverFactor = 1;
};

// A due value: which channel, in memory order.
using DueList = std::vector<Chan*>;

// Good for a single Run, since the results pile up in its members. It holds the setting, signal
// and options by reference, so they must outlive it.
class Encoder {
 public:
  Encoder(const SettingStore& s, const ChannelSignal& signal, const EncodeOptions& o)
      : setting_(s), signal_(signal), options_(o) {}

  EncodedMemory Run();

 private:
  void ReadSetting();
  void Layout();
  std::uint64_t NextValue(Chan& c);
  void PackValue(Chan& c, std::vector<std::uint8_t>& out);
  DueList StepDue(std::vector<int>& counts, bool exact);
  DueList CounterDue();
  DueList OversampledDue();
  std::vector<std::uint8_t> Vector(const DueList& due);
  void Continuous();
  void Sectors();
  void DeltaBlocks();
  void Stream();
  void Finish();

  const SettingStore& setting_;
  const ChannelSignal& signal_;
  const EncodeOptions& options_;
  LoggerInfo logger_;
  std::vector<Chan> all_;     // in the device's order
  // Points into all_, so all_ must not grow or be reordered once Layout has filled this.
  std::vector<Chan*> used_;
  int kind_ = 0;
  int vectorTicks_ = 0;
  int step_ = 1;
  EncodedMemory m_;
};

void Encoder::ReadSetting() {
  logger_.Rate = static_cast<int>(setting_.HexField(kLogger, "1", 1));
  logger_.Mode = Signed32(setting_.HexField(kLogger, "2", 2));
  logger_.Compression = static_cast<int>(setting_.HexField(kLogger, "3", 7));
  logger_.BankSize = static_cast<int>(setting_.HexField(kLogger, "3", 5));
  // Without these fields the group sizes stay 0 and the factor 1, which puts the channels into the
  // last phase group of kind 11.
  logger_.GotCounts = !setting_.Field(kLogger, "3", 10).empty();
  if (logger_.GotCounts) {
    logger_.Fast = static_cast<int>(setting_.HexField(kLogger, "3", 10));
    logger_.Half = static_cast<int>(setting_.HexField(kLogger, "3", 11));
    logger_.Quarter = static_cast<int>(setting_.HexField(kLogger, "3", 12));
    logger_.Over = static_cast<int>(setting_.HexField(kLogger, "3", 14));
    // At least 1, because the periods are divided by it.
    logger_.OverFactor = std::max(1, static_cast<int>(setting_.HexField(kLogger, "3", 15)));
  }
  // Numbers outside 1 to 11, such as 0 and 12, are encoded as kind 2; the number itself still goes
  // out unchanged in the result.
  kind_ = logger_.Compression >= 1 && logger_.Compression <= 11 ? logger_.Compression : 2;
  for (const SettingStore::ChannelInfo& info : setting_.Channels()) {
    Chan c;
    c.Position = info.Position;
    // The section name is a '3' followed by the position in hex, so position 10 is found under
    // "3A" or "30A" alike. If several match, the last one counts.
    for (const auto& s : setting_.Sections())
      if (!s.Name.empty() && s.Name[0] == '3' && ParseHex(std::string_view(s.Name).substr(1)) == static_cast<std::uint32_t>(info.Position))
        c.Section = s.Name;
    c.Typ = Signed32(setting_.HexField(c.Section, "1", 0));
    c.SubTyp = Signed32(setting_.HexField(c.Section, "1", 1));
    c.Mode = Signed32(setting_.HexField(c.Section, "1", 2));
    c.Divider = Signed32(setting_.HexField(c.Section, "1", 4));
    c.Resolution = Signed32(setting_.HexField(c.Section, "1", 5));
    c.P1 = Signed32(setting_.HexField(c.Section, "2", 0));
    c.P2 = Signed32(setting_.HexField(c.Section, "2", 1));
    c.P3 = Signed32(setting_.HexField(c.Section, "2", 2));
    c.GotDataType = !setting_.Field(c.Section, "3", 7).empty();
    // Narrowed to 16 bits first, so a stored 0xFFFF becomes -1 and not 65535.
    c.DataType = static_cast<std::int16_t>(setting_.HexField(c.Section, "3", 7));
    c.FixFormula = setting_.Values(c.Section, "9").has_value();
    c.Extension = setting_.Field(c.Section, "6", 3);
    all_.push_back(c);
  }
  // Kinds 5 and 6 keep their channels in groups.
  if (kind_ == 5 || kind_ == 6) {
    std::vector<Chan> ordered;
    int analogSeen = 0;
    std::vector<bool> firstEight(all_.size(), false);
    // Marks the first eight analog channels in setting order, before any regrouping; kind 6 places
    // them apart from the others.
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (all_[i].Typ & 0x2) firstEight[i] = analogSeen++ < 8;
    // Appends the matching channels in their existing order. The four tests below exclude one
    // another and together cover any Typ, so no channel is lost or doubled.
    auto group = [&](auto belongs) {
      for (std::size_t i = 0; i < all_.size(); ++i)
        if (belongs(all_[i], i)) ordered.push_back(all_[i]);
    };
    auto analog = [](const Chan& c, std::size_t) { return (c.Typ & 0x2) != 0; };
    auto digital = [](const Chan& c, std::size_t) { return !(c.Typ & 0x2) && (c.Typ & 0x1); };
    auto can = [](const Chan& c, std::size_t) { return !(c.Typ & 0x3) && (c.Typ & 0x4); };
    auto rest = [](const Chan& c, std::size_t) { return !(c.Typ & 0x7); };
    if (kind_ == 5) {
      group(analog);
      group(digital);
      group(can);
      group(rest);
    } else {
      // Kind 6 order: analog channels from the ninth on, digital ones, the first eight analog
      // ones, CAN inputs, then the rest.
      group([&](const Chan& c, std::size_t i) { return analog(c, i) && !firstEight[i]; });
      group(digital);
      group([&](const Chan& c, std::size_t i) { return analog(c, i) && firstEight[i]; });
      group(can);
      group(rest);
    }
    all_ = ordered;
  }
  // Numbered after the regrouping, because phases, the oversampled group and the delta markers go
  // by the device's order.
  for (std::size_t i = 0; i < all_.size(); ++i) all_[i].ListIndex = static_cast<int>(i);
}

void Encoder::Layout() {
  int canSeen = 0, analogSeen = 0;
  for (Chan& c : all_) {
    // Counted before the skip below, so channels that are not recorded still take a place in the
    // phase pattern.
    if (c.Typ & 0x4) ++canSeen;
    if (c.Typ & 0x2) ++analogSeen;
    // Mode bit 0x80 switches recording on. A divider of zero or less is refused too, since the
    // period is used as a divisor later.
    if (!(c.Mode & 0x80) || c.Divider <= 0) continue;
    c.Ovs = c.Divider;
    // A kind-4 memory channel of 2 or 4 stored bytes reaches the decoder
    // with that width as its resolution (the downloaded setting says so), so
    // its sign is taken at the stored width.
    if (kind_ == 4 && (c.Typ & 0x400) && (c.P2 == 2 || c.P2 == 4)) c.Resolution = c.P2 * 8;
    // Rounded up to whole bytes: 12 bits take 2.
    c.Org = (c.Resolution + 7) / 8;
    c.Raw = c.Org;
    if (kind_ == 4 && (c.Typ & 0x400)) c.Raw = c.P2;
    const int canBits = CanBits(c) != 0 ? CanBits(c) : c.Resolution;
    // Kind 10 stores a CAN value at its signal length: a 12-bit signal of a 32-bit channel takes 2
    // bytes in memory instead of 4.
    if (kind_ == 10 && IsCanKind(c)) c.Raw = (canBits + 7) / 8;
    // A CAN value takes whole 16-bit words in the file, but no more than its resolution: 20 bits
    // become 4 bytes, while 8 bits at an 8-bit resolution stay at 1.
    c.File = IsCanKind(c) ? std::min((canBits + 15) / 16 * 2, c.Org) : c.Org;
    if (kind_ == 5 || kind_ == 6) {
      // Needs a period above 1, as there is no earlier tick in a period of one. A CAN input
      // replaces this value on the next line.
      if ((c.Typ & 0x1) && c.Ovs > 1) c.Offset = -1;
      if (c.Typ & 0x4) c.Offset = Offset56(canSeen);
    } else if (kind_ == 8) {
      c.Offset = Offset8(c.ListIndex + 1);
    } else if (kind_ == 11) {
      // Place behind the oversampled group; negative for the members of that group, which have no
      // phase shift.
      const int a = c.ListIndex - logger_.Over;
      const int F = logger_.Fast, H = logger_.Half, Q = logger_.Quarter;
      if (a < 0 || a < F) c.Offset = 0;
      else if (a < F + H) c.Offset = (a - F) % 16 >= 8 ? 0 : -1;
      else if (a < F + H + Q) c.Offset = (a - F - H) % 32 / 8 - 3;
      else c.Offset = (a - F - H - Q) % 64 / 8 - 7;
      // analogSeen already includes this channel, so this covers the 33rd to the 64th analog one.
      // The factor makes the drop span 8 ticks: period 2 with 2-byte values drops 4 values, 8
      // bytes. Other periods drop nothing.
      if ((c.Typ & 0x2) && analogSeen >= 33 && analogSeen <= 64) {
        const int factor = c.Ovs == 1 ? 8 : c.Ovs == 2 ? 4 : c.Ovs == 4 ? 2 : c.Ovs == 8 ? 1 : 0;
        c.Drop = factor * c.Raw;
      }
    }
    // PackValue builds a value in 8-byte buffers, so wider ones must be stopped here.
    if (c.Raw > 8 || c.File > 8) throw std::invalid_argument("a value wider than 8 bytes");
    used_.push_back(&c);
  }
  if (used_.empty() && kind_ != 7) throw std::invalid_argument("no channel records");
  // A stream is made from frames instead of channel values, so it needs neither vectors nor steps.
  if (kind_ == 7) return;
  vectorTicks_ = VectorTicks(used_);
  int slowest = 0;
  step_ = 0;
  for (Chan* c : used_) {
    slowest = std::max(slowest, c->Ovs);
    const int ticks = kind_ == 11 ? (c->Ovs + logger_.OverFactor - 1) / logger_.OverFactor : c->Ovs;
    step_ = step_ == 0 ? ticks : std::min(step_, ticks);
  }
  // The first value of the slowest channel falls at the end of its period, so the faster ones lose
  // what lies before it. With a slowest period of 8, a channel of period 2 has values at ticks 2,
  // 4, 6 and 8; three are dropped, 6 bytes at 2 bytes each.
  if (kind_ == 1 || kind_ == 2 || kind_ == 3 || kind_ == 4)
    for (Chan* c : used_) c->Drop = (slowest / c->Ovs - 1) * c->Raw;
}

// Uses the sample up: a second call gives the next one. DeltaBlocks asks the signal directly where
// it only wants to look ahead.
std::uint64_t Encoder::NextValue(Chan& c) { return signal_(c.Position, c.NextSample++); }

// The value's bytes in memory, and what a decoder keeps of them.
void Encoder::PackValue(Chan& c, std::vector<std::uint8_t>& out) {
  // Excess high bits are cut before packing, so the memory and the expected bytes start from the
  // same value.
  const std::uint64_t v = Cut(NextValue(c), c.Raw);
  std::uint8_t b[8] = {};
  const int n = c.Raw;
  switch (kind_) {
    case 2: {
      // Most significant first; a 4-byte value as two such words, low word first.
      if (n == 1) b[0] = static_cast<std::uint8_t>(v);
      if (n == 2) { b[0] = static_cast<std::uint8_t>(v >> 8); b[1] = static_cast<std::uint8_t>(v); }
      if (n == 3) { b[0] = static_cast<std::uint8_t>(v >> 16); b[1] = static_cast<std::uint8_t>(v >> 8); b[2] = static_cast<std::uint8_t>(v); }
      // 0x11223344 is stored as 33 44 11 22, and the mapping below brings it back to 44 33 22 11,
      // lowest byte first.
      if (n == 4) {
        b[0] = static_cast<std::uint8_t>(v >> 8); b[1] = static_cast<std::uint8_t>(v);
        b[2] = static_cast<std::uint8_t>(v >> 24); b[3] = static_cast<std::uint8_t>(v >> 16);
      }
      out.insert(out.end(), b, b + std::max(n, 0));
      // The decoder's mapping of the raw bytes.
      if (n == 1) { std::uint8_t k[1] = {b[0]}; Keep(c, k, 1); }
      if (n == 2) { std::uint8_t k[2] = {b[1], b[0]}; Keep(c, k, 2); }
      // Three bytes are kept as two words: 0x112233 is stored as 11 22 33 and kept as 11 00 33 22,
      // with the high byte alone in the first word.
      if (n == 3) { std::uint8_t k[4] = {b[0], 0, b[2], b[1]}; Keep(c, k, 4); }
      if (n == 4) { std::uint8_t k[4] = {b[1], b[0], b[3], b[2]}; Keep(c, k, 4); }
      break;
    }
    case 4: {
      // Kind 4 stores the highest byte first throughout, without the word swap of kind 2.
      for (int i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
      out.insert(out.end(), b, b + std::max(n, 0));
      if (n >= 1 && n <= 4) {
        std::uint8_t k[4] = {};
        for (int i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>(v >> (8 * i));
        // A 3-byte value is kept as 4 bytes with a zero on top, which Keep may then replace by the
        // sign.
        Keep(c, k, n == 3 ? 4 : n);
      }
      break;
    }
    default: {
      for (int i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
      out.insert(out.end(), b, b + n);
      std::uint8_t k[8];
      // Kind 10 may store fewer bytes than the file takes, so a signed value is widened by the top
      // bit of its last stored byte: F0 in 1 byte becomes F0 FF in 2. The other kinds fill with
      // zeros.
      const bool negative = kind_ == 10 && c.GotDataType && (c.DataType & 1) && n > 0 && (b[n - 1] & 0x80);
      for (int i = 0; i < 8; ++i) k[i] = i < n ? b[i] : (negative ? 0xFF : 0x00);
      // Kept at the file width, so a value with more stored bytes loses its high ones.
      Keep(c, k, c.File);
      break;
    }
  }
}

// Step order: every step of the shortest period, each channel counts down
// and is due at zero (exact: only at exactly zero).
DueList Encoder::StepDue(std::vector<int>& counts, bool exact) {
  DueList due;
  int left = vectorTicks_;
  while (left > 0) {
    left -= step_;
    for (std::size_t i = 0; i < used_.size(); ++i) {
      counts[i] -= step_;
      // With period 3 and step 2 a count runs 3, 1, -1: the plain mode takes the channel at the
      // second step, while the exact mode has stepped over zero and does not take it.
      if (exact ? counts[i] == 0 : counts[i] <= 0) {
        due.push_back(used_[i]);
        // Restarts from the full period; an overshoot below zero is not carried on.
        counts[i] = used_[i]->Ovs;
      }
    }
  }
  return due;
}

// Counter order: tick by tick, a channel is due at its period's phase.
DueList Encoder::CounterDue() {
  DueList due;
  // Starts from zero at each call, so successive vectors have the same layout, unlike the carried
  // counts of StepDue.
  std::vector<int> counts(used_.size(), 0);
  for (int t = 1; t <= vectorTicks_; ++t)
    for (std::size_t i = 0; i < used_.size(); ++i) {
      const Chan& c = *used_[i];
      ++counts[i];
      // A value can move to an earlier tick of its period, not before it.
      const int phase = (kind_ == 9 || kind_ == 10) ? c.Ovs : std::max(c.Ovs + c.Offset, 1);
      if (counts[i] == phase) due.push_back(used_[i]);
      // Separate from the due test, because the period runs on to its end after an early value.
      if (counts[i] == c.Ovs) counts[i] = 0;
    }
  return due;
}

// Kind 11: the oversampled group several times per round, the others once.
DueList Encoder::OversampledDue() {
  DueList due;
  const int f = logger_.OverFactor;
  std::vector<int> counts(used_.size(), 0);
  // Rounded up: a vector of 8 ticks at factor 4 takes 2 rounds, in which an oversampled channel of
  // period 1 gives 8 values.
  const int rounds = (vectorTicks_ + f - 1) / f;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < f; ++k)
      for (std::size_t i = 0; i < used_.size(); ++i) {
        if (used_[i]->ListIndex >= logger_.Over) continue;
        if (++counts[i] == used_[i]->Ovs) {
          due.push_back(used_[i]);
          counts[i] = 0;
        }
      }
    for (std::size_t i = 0; i < used_.size(); ++i) {
      const Chan& c = *used_[i];
      if (c.ListIndex < logger_.Over) continue;
      // The period in rounds, rounded up: period 8 at factor 4 comes every second round.
      const int period = (c.Ovs + f - 1) / f;
      ++counts[i];
      if (counts[i] == std::max(period + c.Offset, 1)) due.push_back(used_[i]);
      if (counts[i] == period) counts[i] = 0;
    }
  }
  return due;
}

// Draws a sample from the signal for each entry and extends the channels' Out, so building a
// vector has lasting effects even if its bytes are thrown away.
std::vector<std::uint8_t> Encoder::Vector(const DueList& due) {
  std::vector<std::uint8_t> v;
  for (Chan* c : due) PackValue(*c, v);
  return v;
}

// Vectors back to back across bank files (kinds 4 .. 6, 8 .. 11).
void Encoder::Continuous() {
  int bank = options_.BankSize;
  // A size in the options wins, then the setting's own for kinds 6 and up, then 32 KiB. Kind 5
  // ignores both.
  if (bank <= 0) bank = (kind_ >= 6 && logger_.BankSize > 0) ? logger_.BankSize : 32768;
  if (kind_ == 5) bank = 32768;
  if (kind_ == 4 && bank < 32768) throw std::invalid_argument("a kind-4 bank holds at least 32768 bytes");
  m_.BankSize = bank;
  // Needed by kind 4 alone; the other two orders count afresh for each vector.
  std::vector<int> counts;
  for (Chan* c : used_) counts.push_back(c->Ovs);
  auto nextDue = [&]() {
    if (kind_ == 4) return StepDue(counts, false);
    if (kind_ == 11) return OversampledDue();
    return CounterDue();
  };
  std::vector<std::uint8_t> memory;
  if (!options_.Ring) {
    for (std::int64_t k = 0; k < options_.Vectors; ++k) {
      std::vector<std::uint8_t> v = Vector(nextDue());
      m_.VectorSize = static_cast<int>(v.size());
      memory.insert(memory.end(), v.begin(), v.end());
    }
    // At least one bank, even when no vector was recorded.
    const std::size_t banks = std::max<std::size_t>(1, (memory.size() + bank - 1) / bank);
    const std::size_t rest = memory.size() - (banks - 1) * static_cast<std::size_t>(bank);
    // An exactly full last bank is reported in two ways. With two full banks of 32768, kinds 5 and
    // 6 say bank 1, pointer 32768; the others say bank 2, pointer 0, although that bank is not
    // part of the image.
    if (kind_ == 5 || kind_ == 6 || rest < static_cast<std::size_t>(bank)) {
      m_.AktBank = static_cast<int>(banks - 1);
      m_.Pointer = static_cast<int>(rest);
    } else {
      m_.AktBank = static_cast<int>(banks);
      m_.Pointer = 0;
    }
    m_.AnzBank = static_cast<int>(banks) + 2;
    memory.resize(banks * static_cast<std::size_t>(bank), kFiller);
  } else {
    if (kind_ == 4) throw std::invalid_argument("kind 4 has no ring memory");
    // Whole vectors round the memory; the device starts again at the front
    // when the next one does not fit.
    const std::size_t room = static_cast<std::size_t>(options_.RingBanks) * static_cast<std::size_t>(bank);
    // One entry per vector place in the ring; a later lap overwrites what an earlier one left
    // there.
    std::vector<std::vector<std::uint8_t>> slotList;
    std::vector<std::vector<std::uint8_t>> stored;  // per slot, per channel: bytes it gave
    std::size_t written = 0;
    for (std::int64_t k = 0; k < options_.Vectors; ++k) {
      // Where each channel's Out ended before this vector, so that its share can be cut out again
      // below.
      std::vector<std::size_t> before;
      for (Chan* c : used_) before.push_back(c->Out.size());
      std::vector<std::uint8_t> v = Vector(nextDue());
      m_.VectorSize = static_cast<int>(v.size());
      const std::size_t capacity = room / v.size();
      const std::size_t slot = static_cast<std::size_t>(k) % capacity;
      if (slotList.size() <= slot) slotList.resize(slot + 1);
      slotList[slot] = v;
      // Remember what each channel kept from this vector, by slot.
      std::vector<std::uint8_t> kept;
      if (stored.size() <= slot) stored.resize(slot + 1);
      std::vector<std::uint8_t>& s = stored[slot];
      s.clear();
      for (std::size_t i = 0; i < used_.size(); ++i) {
        std::vector<std::uint8_t>& out = used_[i]->Out;
        // Each share goes into the slot behind a 4-byte length, lowest byte first, because the
        // number of bytes differs from channel to channel.
        const std::uint32_t len = static_cast<std::uint32_t>(out.size() - before[i]);
        for (int b = 0; b < 4; ++b) s.push_back(static_cast<std::uint8_t>(len >> (8 * b)));
        s.insert(s.end(), out.begin() + static_cast<std::ptrdiff_t>(before[i]), out.end());
        // Taken back out of Out: which vectors survive, and in what order they are read, is known
        // only after the last lap.
        out.resize(before[i]);
      }
      written = static_cast<std::size_t>(k) + 1;
    }
    const std::size_t vs = static_cast<std::size_t>(m_.VectorSize);
    const std::size_t capacity = room / vs;
    // After exactly one full lap nothing has been overwritten yet, so at least one more vector is
    // required.
    if (written <= capacity) throw std::invalid_argument("the ring memory has not wrapped");
    for (const auto& v : slotList) memory.insert(memory.end(), v.begin(), v.end());
    memory.resize(room, kFiller);
    // A decoder reads the memory front to back, this many vectors.
    const std::int64_t readable =
        (static_cast<std::int64_t>(options_.RingBanks) * bank - 512) / static_cast<std::int64_t>(vs) - 2;
    // With two banks of 32768 and vectors of 100 bytes there are 655 slots, and (65536 - 512) /
    // 100 - 2 = 648 of them are read. The order is by slot and not by age, so values of the newest
    // lap come before the older ones behind the write position.
    for (std::int64_t slot = 0; slot < readable; ++slot) {
      const std::vector<std::uint8_t>& s = stored[static_cast<std::size_t>(slot)];
      std::size_t at = 0;
      for (Chan* c : used_) {
        std::uint32_t len = 0;
        for (int b = 0; b < 4; ++b) len |= static_cast<std::uint32_t>(s[at + b]) << (8 * b);
        at += 4;
        c->Out.insert(c->Out.end(), s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
      }
    }
    m_.Ring = true;
    m_.StopAdresse = options_.RingBanks;
    m_.AnzBank = options_.RingBanks;
    // Completed laps: 700 vectors in 655 slots make 1, and the next write goes to slot 45, byte
    // 4500.
    m_.SpeicherLaeufe = static_cast<int>(written / capacity);
    const std::size_t next = (written % capacity) * vs;
    m_.AktBank = static_cast<int>(next / bank);
    m_.Pointer = static_cast<int>(next % bank);
  }
  for (std::size_t at = 0; at < memory.size(); at += static_cast<std::size_t>(bank)) {
    std::vector<std::uint8_t> b(memory.begin() + static_cast<std::ptrdiff_t>(at),
                                memory.begin() + static_cast<std::ptrdiff_t>(at + bank));
    m_.Wire.push_back(b);
    m_.Files.push_back(b);
  }
}

// Kind 2: whole vectors per 512-byte sector; the vectors of the last sector
// that the recording did not reach end in 0xFE 0xFE.
void Encoder::Sectors() {
  std::vector<int> counts;
  for (Chan* c : used_) counts.push_back(c->Ovs);
  std::vector<std::vector<std::uint8_t>> vectors;
  // The counts persist across the vectors, so the loop must run in recording order.
  for (std::int64_t k = 0; k < options_.Vectors; ++k) vectors.push_back(Vector(StepDue(counts, false)));
  const int vs = static_cast<int>(vectors.empty() ? 0 : vectors[0].size());
  if (vs <= 0 || vs > 512) throw std::invalid_argument("a kind-2 vector must fit a sector");
  m_.VectorSize = vs;
  // A vector does not cross a sector border: at 100 bytes, 5 fit and 500 bytes of the sector are
  // used.
  const int perSector = 512 / vs;
  const int block = perSector * vs;  // bytes of a sector the device sends
  const std::size_t sectors = (vectors.size() + perSector - 1) / perSector;
  if (sectors % 64 == 1) throw std::invalid_argument("a last bank of one sector is not downloaded");
  // What the unwritten vectors of the last sector take back from the decoder.
  const int unwritten = static_cast<int>(sectors * perSector - vectors.size());
  if (unwritten > 0) {
    std::vector<std::size_t> before;
    for (Chan* c : used_) before.push_back(c->Out.size());
    for (int k = 0; k < unwritten; ++k) {
      // Built for its length and then overwritten. The values it adds to Out are removed after the
      // loop, since the recording did not reach them.
      std::vector<std::uint8_t> v = Vector(StepDue(counts, false));
      std::fill(v.begin(), v.end(), 0xFE);
      vectors.push_back(v);
    }
    for (std::size_t i = 0; i < used_.size(); ++i) used_[i]->Out.resize(before[i]);
  }
  // A real vector ending in 0xFE 0xFE just before them counts as unwritten too.
  int endVectors = 0;
  // Looks back over the last sector at most and stops at the first vector without the end mark.
  for (int k = static_cast<int>(vectors.size()) - 1; k >= static_cast<int>(vectors.size()) - perSector && k >= 0; --k) {
    const auto& v = vectors[static_cast<std::size_t>(k)];
    if (v[v.size() - 1] == 0xFE && v[v.size() - 2] == 0xFE) ++endVectors;
    else break;
  }
  if (endVectors > unwritten) {
    for (Chan* c : used_) {
      // Values per vector times surplus vectors times kept width: at 8 ticks, a channel of period
      // 2 with 2-byte values loses 8 bytes per surplus vector.
      const std::size_t lose = static_cast<std::size_t>(vectorTicks_ / c->Ovs) * (endVectors - unwritten) *
                               static_cast<std::size_t>(c->LastLen);
      c->Out.resize(c->Out.size() > lose ? c->Out.size() - lose : 0);
    }
  }
  const std::size_t banks = (sectors + 63) / 64;
  for (std::size_t b = 0; b < banks; ++b) {
    std::vector<std::uint8_t> wire, file;
    // A bank has 64 sectors; those past the recording hold filler.
    for (std::size_t s = b * 64; s < (b + 1) * 64; ++s) {
      std::vector<std::uint8_t> sector;
      if (s < sectors) {
        for (int k = 0; k < perSector; ++k) {
          const auto& v = vectors[s * perSector + static_cast<std::size_t>(k)];
          sector.insert(sector.end(), v.begin(), v.end());
        }
      } else {
        sector.assign(static_cast<std::size_t>(block), kFiller);
      }
      // The wire carries the used bytes without the gap at the sector's end, the file has full
      // sectors: with 100-byte vectors a bank is 32000 bytes on the wire and 32768 in the file.
      wire.insert(wire.end(), sector.begin(), sector.end());
      sector.resize(512, 0);  // the download puts each block in its 512-byte slot
      file.insert(file.end(), sector.begin(), sector.end());
    }
    m_.Wire.push_back(wire);
    m_.Files.push_back(file);
  }
  m_.BankSize = 32768;
  // Counts sectors over the whole memory here, not bytes within the current bank as in the
  // continuous kinds.
  m_.Pointer = static_cast<int>(sectors);
  m_.AktBank = static_cast<int>((sectors - 1) / 64);
  m_.AnzBank = static_cast<int>(banks) + 2;
}

// Kinds 1 and 3: 32 KiB blocks of rows, each value a signed byte difference
// or an absolute value behind the channel's marker.
void Encoder::DeltaBlocks() {
  // The markers lie between 125 and 130. Differences from -121 to 120 take the bytes 135 to 255
  // and 0 to 120, so a marker cannot be mistaken for one.
  static constexpr std::uint8_t markers[8] = {130, 129, 126, 127, 128, 128, 125, 125};
  for (Chan* c : used_)
    if (c->ListIndex >= 32) throw std::invalid_argument("delta-coded memory holds channel positions 0 .. 31");
  // The value before the next one, per channel; the first block starts
  // from each channel's first sample.
  std::vector<std::int64_t> previous(used_.size(), 0);
  // Uses up the first sample of each channel: it shows in the priming row but not among the
  // expected values.
  for (std::size_t i = 0; i < used_.size(); ++i) previous[i] = static_cast<std::int64_t>(Cut(NextValue(*used_[i]), 2));
  std::int64_t done = 0;
  while (done < options_.Vectors || m_.Wire.empty()) {
    std::vector<std::uint8_t> block;
    // Starts at zero for each block, so a block can be decoded without the one before it.
    std::vector<std::int64_t> last(used_.size(), 0);
    auto put = [&](std::size_t i, std::int64_t value, std::vector<std::uint8_t>& row) {
      const std::int64_t d = value - last[i];
      // 1000 after 990 is the single byte 10; 1000 after 0 is out of range and becomes the marker,
      // 3 and 232, high byte first.
      if (!options_.AbsoluteValues && d >= -121 && d <= 120) {
        row.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(d)));
      } else {
        row.push_back(markers[used_[i]->ListIndex % 8]);
        row.push_back(static_cast<std::uint8_t>(value >> 8));
        row.push_back(static_cast<std::uint8_t>(value));
      }
      last[i] = value;
    };
    // The priming row: every channel's value before the block.
    for (std::size_t i = 0; i < used_.size(); ++i) put(i, previous[i], block);
    std::vector<int> counts;
    for (Chan* c : used_) counts.push_back(c->Ovs);
    int cycles = 0;
    // The count at the end of the block has 16 bits, which limits the vectors per block.
    while (done < options_.Vectors && cycles < 65535) {
      // The next vector's rows, kept only when they fit the block.
      std::vector<int> c2 = counts;
      const DueList due = StepDue(c2, true);
      std::vector<std::int64_t> last2 = last;
      std::vector<std::int64_t> taken(used_.size(), 0);
      std::vector<std::pair<std::size_t, std::int64_t>> values;
      std::vector<std::uint8_t> rows;
      for (Chan* c : due) {
        const std::size_t i = static_cast<std::size_t>(std::find(used_.begin(), used_.end(), c) - used_.begin());
        // Looks ahead without using the sample up; taken[i] counts the values this vector has
        // already drawn. A vector that does not fit thus leaves the channel as it was.
        const std::int64_t value = static_cast<std::int64_t>(Cut(signal_(c->Position, c->NextSample + taken[i]++), 2));
        // put works on last by reference, so the trial copy is swapped in for the call and out
        // again after it.
        std::swap(last, last2);
        put(i, value, rows);
        std::swap(last, last2);
        values.emplace_back(i, value);
      }
      if (block.size() + rows.size() > static_cast<std::size_t>(kDeltaRows)) break;
      // The vector fits: from here on samples, previous values, counts and expected bytes move
      // forward together.
      for (const auto& [i, value] : values) {
        Chan& c = *used_[i];
        ++c.NextSample;
        // Becomes the priming row if the next vector opens a new block.
        previous[i] = value;
        const std::uint8_t k[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
        Keep(c, k, 2);
      }
      last = last2;
      block.insert(block.end(), rows.begin(), rows.end());
      counts = c2;
      ++cycles;
      ++done;
    }
    // Without this, a vector that does not fit an empty block would be tried again without end.
    if (cycles == 0 && done < options_.Vectors) throw std::invalid_argument("a vector larger than a block");
    // Length of the rows before padding; the last block's value stays.
    m_.Pointer = static_cast<int>(block.size());
    block.resize(kDeltaRows, 0);
    block.push_back(static_cast<std::uint8_t>(cycles));
    block.push_back(static_cast<std::uint8_t>(cycles >> 8));
    block.resize(kDeltaBlock, 0);
    m_.Wire.push_back(block);
    m_.Files.push_back(block);
    if (cycles == 0) break;
  }
  m_.BankSize = kDeltaBlock;
  m_.AktBank = static_cast<int>(m_.Wire.size()) - 1;
  m_.AnzBank = static_cast<int>(m_.Wire.size()) + 2;
  m_.StopAdresse = m_.AnzBank;
  int bytes = 0;
  // Size of a vector in plain values, since its coded size changes with the data.
  for (Chan* c : used_) bytes += c->Raw * (vectorTicks_ / c->Ovs);
  m_.VectorSize = bytes;
}

void Encoder::Finish() {
  for (Chan& c : all_) {
    if (c.Ovs == 0) continue;
    // Leading bytes a decoder drops; the same number of values at the end,
    // copies of the last one.
    std::size_t dropped = 0, at = 0;
    // The width actually kept, or 2 for a channel that gave no value.
    const std::size_t width = static_cast<std::size_t>(c.LastLen > 0 ? c.LastLen : 2);
    // Drop is in memory bytes but is taken in whole kept values: 9 bytes of 3-byte values kept as
    // 4 take 12 bytes, three values.
    while (static_cast<int>(dropped) < c.Drop && at < c.Out.size()) {
      dropped += width;
      at += width;
    }
    std::vector<std::uint8_t> out(c.Out.begin() + static_cast<std::ptrdiff_t>(std::min(at, c.Out.size())), c.Out.end());
    const int pad = c.Raw > 0 ? c.Drop / c.Raw : 0;
    // Zeros serve as the padding value when the drop has left less than one value.
    std::vector<std::uint8_t> last(width, 0);
    if (out.size() >= width) last.assign(out.end() - static_cast<std::ptrdiff_t>(width), out.end());
    for (int k = 0; k < pad; ++k) out.insert(out.end(), last.begin(), last.end());
    if (!out.empty()) m_.Expected[c.Position] = out;
    m_.Extensions[c.Position] = c.Extension;
  }
}

// Kind 7: 16-byte records, 32 to a sector: a header with the time
// constant, then every frame with the low 24 bits of its stamp, a wrap
// record whenever the 24-bit time runs over, empty records at the end.
void Encoder::Stream() {
  std::vector<std::uint8_t> memory;
  auto record = [&](const std::uint8_t* r) { memory.insert(memory.end(), r, r + 16); };
  {
    std::uint8_t h[16] = {};
    // Header layout: version in byte 0, type word in bytes 4 to 7, nanoseconds per tick in bytes 8
    // to 11, both lowest byte first.
    h[0] = options_.StreamVersion;
    h[3] = 4;  // the time constant takes 4 bytes
    const std::uint32_t d = 0x60000000u;
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<std::uint8_t>(d >> (8 * i));
    for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<std::uint8_t>(options_.StreamTimeNs >> (8 * i));
    record(h);
  }
  std::int64_t wraps = 0;
  for (const StreamFrame& f : options_.Frames) {
    // Frames may go back in time within one 24-bit period, but not into an earlier one, because
    // wrap records only count upwards.
    if (f.Tick < 0 || f.Tick / 16777216 < wraps) throw std::invalid_argument("a stamp before the last time wrap");
    // One record per period passed: tick 50000000 from the start needs two, and the frame then
    // carries 50000000 - 33554432 = 16445568.
    while (f.Tick / 16777216 > wraps) {
      std::uint8_t w[16] = {};
      const std::uint32_t d = 0x40000000u | 0x1FFFFFFFu;
      for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<std::uint8_t>(d >> (8 * i));
      record(w);
      ++wraps;
    }
    std::uint8_t r[16] = {};
    const std::uint32_t low = static_cast<std::uint32_t>(f.Tick % 16777216);
    r[0] = static_cast<std::uint8_t>(low);
    r[1] = static_cast<std::uint8_t>(low >> 8);
    r[2] = static_cast<std::uint8_t>(low >> 16);
    std::uint32_t d = f.Id & 0x1FFFFFFFu;
    if (f.Bus >= 0) {
      if (f.Bus > 6) throw std::invalid_argument("bus numbers 0 .. 6");
      // The bus is stored plus one, so bus 0 with length 8 gives 0x18. A high digit of zero marks
      // an internal frame.
      r[3] = static_cast<std::uint8_t>(((f.Bus + 1) << 4) | (f.Length & 0xF));
      if (f.Extended) d |= 0x80000000u;
    } else if (low == 0 && d == 0) {
      throw std::invalid_argument("an internal frame of channel 1 at stamp 0 reads as padding");
    }
    for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<std::uint8_t>(d >> (8 * i));
    const int len = std::clamp(f.Length, 0, 8);
    for (int i = 0; i < len; ++i) r[8 + i] = static_cast<std::uint8_t>(f.Data >> (8 * i));
    record(r);
  }
  const std::uint8_t empty[16] = {};
  // The requested empty records come first, then as many as complete the 512-byte sector.
  for (int k = 0; k < options_.PaddingRecords; ++k) record(empty);
  while (memory.size() % 512 != 0) record(empty);
  int bank = options_.BankSize > 0 ? options_.BankSize : (logger_.BankSize > 0 ? logger_.BankSize : 32768);
  if (bank % 512 != 0) throw std::invalid_argument("a stream bank holds whole sectors");
  m_.BankSize = bank;
  const std::size_t banks = (memory.size() + bank - 1) / bank;
  m_.AktBank = static_cast<int>(banks - 1);
  // Includes the header and the padding records, and equals the bank size when the last bank is
  // full.
  m_.Pointer = static_cast<int>(memory.size() - (banks - 1) * static_cast<std::size_t>(bank));
  m_.AnzBank = static_cast<int>(banks) + 2;
  memory.resize(banks * static_cast<std::size_t>(bank), kFiller);
  for (std::size_t at = 0; at < memory.size(); at += static_cast<std::size_t>(bank)) {
    std::vector<std::uint8_t> b(memory.begin() + static_cast<std::ptrdiff_t>(at),
                                memory.begin() + static_cast<std::ptrdiff_t>(at + bank));
    m_.Wire.push_back(b);
    m_.Files.push_back(b);
  }
  for (const Chan& c : all_) m_.Extensions[c.Position] = c.Extension;
}

EncodedMemory Encoder::Run() {
  ReadSetting();
  // The number from the setting and not kind_, so that PutMemory can still see 0 or 12.
  m_.Compression = logger_.Compression;
  Layout();
  // Stays 0 for a stream, where Layout returns before working it out.
  m_.MaxOversampling = vectorTicks_;
  switch (kind_) {
    case 1:
    case 3: DeltaBlocks(); break;
    case 2: Sectors(); break;
    case 7: Stream(); break;
    default: Continuous(); break;
  }
  // A stream has no channel values to trim, and it stores the extensions itself.
  if (kind_ != 7) Finish();
  return m_;
}

}  // namespace

// Leaves the setting unchanged; ApplyMemoryFields brings it in line with the result. Combinations
// that cannot be encoded throw std::invalid_argument.
EncodedMemory EncodeMemory(const SettingStore& setting, const ChannelSignal& signal, const EncodeOptions& options) {
  Encoder e(setting, signal, options);
  return e.Run();
}

void ApplyMemoryFields(SettingStore& setting, const EncodedMemory& m) {
  setting.SetHexField(kLogger, "3", 0, static_cast<std::uint32_t>(m.AktBank));
  setting.SetHexField(kLogger, "3", 1, static_cast<std::uint32_t>(m.Pointer));
  setting.SetHexField(kLogger, "3", 3, static_cast<std::uint32_t>(m.StopAdresse));
  setting.SetHexField(kLogger, "3", 4, static_cast<std::uint32_t>(m.SpeicherLaeufe));
  setting.SetHexField(kLogger, "3", 5, static_cast<std::uint32_t>(m.BankSize));
  setting.SetHexField(kLogger, "3", 6, static_cast<std::uint32_t>(m.AnzBank));
  std::uint32_t mode = setting.HexField(kLogger, "2", 2);
  // Changes the ring bit alone: mode 0x8001 becomes 0x0001 for a memory that is not a ring.
  mode = m.Ring ? (mode | 0x8000u) : (mode & ~0x8000u);
  setting.SetHexField(kLogger, "2", 2, mode);
}

// The banks and the setting fields belong together: the pointers written here describe this very
// image.
void PutMemory(SimLogger& logger, const EncodedMemory& m) {
  for (std::size_t b = 0; b < m.Wire.size(); ++b) logger.SetBank(static_cast<int>(b), m.Wire[b]);
  logger.EditSetting([&](SettingStore& s) { ApplyMemoryFields(s, m); });
  if (m.Compression == 2 || m.Compression == 0 || m.Compression == 12) logger.Knobs()->VectorSize = m.VectorSize;
}

EncodedMemory RecordLoggerMemory(SimLogger& logger, std::int64_t count) {
  const SettingStore setting = logger.Setting();
  EncodeOptions options;
  options.Vectors = count;
  // A stream needs its frames made up beforehand, as the encoder does not ask the signal for them.
  if (setting.HexField(kLogger, "3", 7) == 7) {
    struct Id {
      std::uint32_t Value;
      int Bus;
      bool Extended;
      int Position;
    };
    std::vector<Id> ids;
    for (const SettingStore::Section& s : setting.Sections()) {
      if (s.Name.empty() || s.Name[0] != '3') continue;
      const std::string& section = s.Name;
      const int position = static_cast<int>(ParseHex(std::string_view(section).substr(1)));
      const std::uint32_t typ = setting.HexField(section, "1", 0);
      const std::uint32_t id = setting.HexField(section, "2", 0);
      // Takes CAN inputs with an id; an id of zero counts as not set.
      if (!(typ & 0x4) || id == 0) continue;
      ids.push_back({id, static_cast<int>(setting.HexField(section, "2", 2) & 0xF),
                     (setting.HexField(section, "1", 2) & 0x800) != 0, position});
    }
    // Keeps the list from being empty, since the loop below divides by its size.
    if (ids.empty()) ids.push_back({0x100, 0, false, 0});
    for (std::int64_t k = 0; k < count; ++k) {
      // The ids take turns. With three of them, frames 0 to 2 carry sample 0 of their channels and
      // frames 3 to 5 carry sample 1.
      const Id& id = ids[static_cast<std::size_t>(k) % ids.size()];
      StreamFrame f;
      // Rising stamps, as Stream requires them not to fall behind a wrap; starting at 1000 avoids
      // stamp 0.
      f.Tick = (k + 1) * 1000;
      // The setting's field can go up to 15, but Stream refuses buses above 6.
      f.Bus = std::min(id.Bus, 6);
      f.Id = id.Value;
      f.Extended = id.Extended;
      f.Data = logger.SignalValue(id.Position, k / static_cast<std::int64_t>(ids.size()));
      options.Frames.push_back(f);
    }
  }
  EncodedMemory memory = EncodeMemory(
      setting, [&logger](int position, std::int64_t sample) {
        return static_cast<std::uint64_t>(logger.SignalValue(position, static_cast<std::uint64_t>(sample)));
      },
      options);
  PutMemory(logger, memory);
  return memory;
}

}  // namespace loggersim
