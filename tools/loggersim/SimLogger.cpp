/*
 * Plays the device side of a two-letter command protocol for a data logger, so a program can be
 * run against it with faults injected on purpose. HandleFrame takes one parsed frame, lets
 * ApplyFaults swallow or mark it, and hands it to a handler that answers through Reply to the
 * SimLink. UL and FP switch to a raw phase, fed by FeedRaw and closed by FinishRaw. Tick ends
 * restarts, silent raw phases and sends the live stream; NextTimerMs tells when to call it. Stored
 * values live in setting_, while address, line rate and buffer size are working copies renewed
 * after a restart.
 */
#include "tools/loggersim/SimLogger.h"

#include <algorithm>
#include <cctype>

namespace loggersim {

namespace {

// Section of the setting that holds the logger's own fields; the HexField calls here address it by
// key and index within the line.
const char* const kSimLogger = "200";

// Digits only: a sign, a blank or an empty text fails. The limit of 12 digits keeps value below
// 10^12, so the sum cannot overflow. After a failure value may hold a partial number and must not
// be used.
bool ParseDecimal(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Cuts control characters as well as blanks. The cast to unsigned keeps bytes above 0x7F, which
// would be negative where char is signed and so be cut too.
std::string Trim(const std::string& t) {
  std::size_t b = 0, e = t.size();
  while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
  return t.substr(b, e - b);
}

// A rate code: the decimal digits of the rate with its last digit d telling
// that d + 1 zeros were cut (14401 = 1440 x 100), or the rate itself when it
// ends in 0; 11520 (0x2D00) is 115200.
int RateOfCode(long long code) {
  // Has to come first: 11520 ends in 0 and would otherwise be read as a plain rate of 11520.
  if (code == 11520) return 115200;
  long long d = code % 10;
  long long rate = code;
  if (d != 0) {
    rate = code / 10;
    // Runs d + 1 times: for 15002, d is 2 and 1500 is multiplied by 10 three times, giving
    // 1500000.
    for (long long i = 0; i <= d; ++i) rate *= 10;
  }
  // 0 tells the callers that the code gives no usable rate, be it zero or above 20000000.
  return rate > 0 && rate <= 20000000 ? static_cast<int>(rate) : 0;
}

// Commands that Accepts lets through at address 0 without further conditions; FA is tested there
// separately because it also needs a parameter.
bool IsBroadcastCommand(const std::string& cmd) {
  return cmd == "NA" || cmd == "SB" || cmd == "PZ" || cmd == "RS";
}

}  // namespace

// Decodes the decimal code of a rate command. Nothing is returned for text that is no number or a
// code without a usable rate, and DoRate then refuses.
std::optional<int> RateOfDeviceCode(const std::string& text) {
  long long code = 0;
  if (!ParseDecimal(Trim(text), code)) return std::nullopt;
  int rate = RateOfCode(code);
  if (rate <= 0) return std::nullopt;
  return rate;
}

// The way back from RateOfCode: each listed code decodes to its rate, such as 0x2D02 = 11522,
// which is 1152 x 1000. Other rates are stored as they are, which reads back unchanged only if
// they end in 0.
std::uint32_t RateCodeOf(int rate) {
  switch (rate) {
    case 115200: return 0x2D00;
    case 144000: return 0x3841;
    case 192000: return 0x4B01;
    case 230400: return 0x5A01;
    case 288000: return 0x7081;
    case 576000: return 0xE101;
    case 1152000: return 0x2D02;
    case 1500000: return 0x3A9A;
    default: return static_cast<std::uint32_t>(rate);
  }
}

// Same decoding for a code from the setting, but with 0 instead of an empty optional for an
// unusable one.
int RateOfStoredCode(std::uint32_t code) { return RateOfCode(code); }

// The order matters: the working values and the default transmit list are both computed from the
// setting, so it must be loaded first.
SimLogger::SimLogger(std::recursive_mutex& busLock, const std::string& lddText) : lock_(busLock) {
  setting_.Load(lddText);
  TakeActiveFromSetting();
  transmitList_ = DefaultTransmitList();
}

// ---------------------------------------------------------------- accessors

#define LOCKED std::lock_guard guard(lock_)

// The accessors return copies made while the guard still holds the lock. The mutex has to be
// recursive because locked methods call each other, as LiveRecord does with RawVector and
// UsesRecordNumbers.
int SimLogger::Address() const { LOCKED; return address_; }
// Read from the setting on each call, so an edit shows at once, unlike address, line rate and
// buffer size, which wait for a restart.
std::uint32_t SimLogger::Serial() const { LOCKED; return setting_.HexField(kSimLogger, "4", 3); }
int SimLogger::LineRate() const { LOCKED; return lineRate_; }
int SimLogger::BufferSize() const { LOCKED; return bufferSize_; }
bool SimLogger::Streaming() const { LOCKED; return streaming_; }
bool SimLogger::Restarting() const { LOCKED; return restartPending_; }
std::vector<std::uint8_t> SimLogger::TransmitList() const { LOCKED; return transmitList_; }
SettingStore SimLogger::Setting() const { LOCKED; return setting_; }
std::string SimLogger::SettingText() const { LOCKED; return setting_.PartText(0); }
std::string SimLogger::DealerText() const { LOCKED; return dealerText_; }
std::string SimLogger::FactoryText() const { LOCKED; return factoryText_; }
bool SimLogger::Recording() const { LOCKED; return recording_; }
std::pair<int, int> SimLogger::ReplayMode() const { LOCKED; return replay_; }
std::string SimLogger::QuickList() const { LOCKED; return quickList_; }
std::map<std::string, std::string> SimLogger::DisplayValues() const { LOCKED; return display_; }
std::vector<std::string> SimLogger::ZeroRequests() const { LOCKED; return zeroRequests_; }
LoggerCounters SimLogger::Counters() const { LOCKED; return counters_; }
std::uint64_t SimLogger::LiveSample() const { LOCKED; return liveSample_; }
std::string SimLogger::LastFlashBlock() const { LOCKED; return lastFlashBlock_; }

// Counts frames that reached HandleFrame outside a restart, including those a fault then swallowed
// or refused.
int SimLogger::CommandCount(const std::string& command) const {
  LOCKED;
  auto it = commandCounts_.find(command);
  return it == commandCounts_.end() ? 0 : it->second;
}

// Clears only the counters; the hits kept per fault and the running state stay.
void SimLogger::ResetCounters() {
  LOCKED;
  counters_ = {};
  commandCounts_.clear();
}

// The address is changed in both places: the working copy makes it valid at once, the stored field
// keeps it through a restart. Only its low byte counts, so 257 becomes 1. The serial number has no
// working copy.
void SimLogger::SetIdentity(std::optional<int> address, std::optional<std::uint32_t> serial) {
  LOCKED;
  if (address) {
    address_ = *address & 0xFF;
    setting_.SetHexField(kSimLogger, "5", 0, static_cast<std::uint32_t>(address_));
  }
  if (serial) setting_.SetHexField(kSimLogger, "4", 3, *serial);
}

namespace {
// A stored dealer or factory text is kept as "DS" / "FS" leave it: without
// its sum, so a text from a file that carries one loses it.
std::string WithoutSum(const std::string& text) {
  // Six characters are the least that can hold a line break and four hex digits. A text whose last
  // digits do not match the sum is kept whole, since they may belong to it.
  if (text.size() < 6 || text.compare(text.size() - 6, 2, "\r\n") != 0) return text;
  bool ok = false;
  const std::uint32_t sum = ParseHex(std::string_view(text).substr(text.size() - 4), &ok);
  if (!ok || sum != ByteSum16(std::string_view(text).substr(0, text.size() - 4))) return text;
  // Only the four digits go; the line break before them is covered by the sum and stays.
  return text.substr(0, text.size() - 4);
}
}  // namespace

// An empty text withdraws the stored one: MarkStoredText then clears its status bit.
void SimLogger::SetDealerText(const std::string& text) {
  LOCKED;
  dealerText_ = WithoutSum(text);
  MarkStoredText(8, 0x10000000u, dealerText_.size());
}

void SimLogger::SetFactoryText(const std::string& text) {
  LOCKED;
  factoryText_ = WithoutSum(text);
  MarkStoredText(9, 0x20000000u, factoryText_.size());
}

// Shared by the dealer and factory texts, which differ in their size field and status bit. An
// empty text leaves the size field alone, so the logger can still take a new one by DS or FS.
void SimLogger::MarkStoredText(int sizeField, std::uint32_t statusBit, std::size_t size) {
  // The status bit tells that the text is there; the size field is the
  // room the logger has for it.
  std::uint32_t status = setting_.HexField(kSimLogger, "2", 3);
  status = size == 0 ? status & ~statusBit : status | statusBit;
  setting_.SetHexField(kSimLogger, "2", 3, status);
  // The room only grows, and to 0x2000 at least: with no room, a text of 100 bytes sets 8192 and
  // one of 9000 bytes sets 9000. DoStore later reads this field as its capacity.
  if (size > 0 && setting_.HexField(kSimLogger, "3", sizeField) < size)
    setting_.SetHexField(kSimLogger, "3", sizeField, std::max<std::uint32_t>(0x2000, static_cast<std::uint32_t>(size)));
}

// Faults are tried in the order they were added. The returned id serves FaultHits until
// ClearFaults removes the entry.
int SimLogger::AddFault(const Fault& fault) {
  LOCKED;
  FaultState s;
  s.F = fault;
  s.Id = nextFaultId_++;
  faults_.push_back(s);
  return s.Id;
}

// An unknown or cleared id gives 0, the same as a fault that has not struck yet.
int SimLogger::FaultHits(int id) const {
  LOCKED;
  for (const FaultState& s : faults_) {
    if (s.Id == id) return s.Hits;
  }
  return 0;
}

// Also wakes a logger that a StopAnswering fault had silenced, since that state outlives the fault
// entry.
void SimLogger::ClearFaults() {
  LOCKED;
  faults_.clear();
  stopped_ = false;
}

// Ends the silence but keeps the faults: a StopAnswering entry with uses left stops the logger
// again at its next matching frame.
void SimLogger::Revive() {
  LOCKED;
  stopped_ = false;
}

// These bytes are served by BankData as they are, whatever their length, in place of generated
// ones, until an RP command clears them.
void SimLogger::SetBank(int bank, std::vector<std::uint8_t> bytes) {
  LOCKED;
  banks_[bank] = std::move(bytes);
}

// The callback runs under the lock. A changed address, rate or buffer size is stored only and
// takes effect after the next restart.
void SimLogger::EditSetting(const std::function<void(SettingStore&)>& edit) {
  LOCKED;
  edit(setting_);
}

std::vector<std::uint8_t> SimLogger::UploadedBank(int bank) const {
  LOCKED;
  auto it = uploaded_.find(bank);
  return it == uploaded_.end() ? std::vector<std::uint8_t>() : it->second;
}

// Replaces the source of channel values; an empty Signal brings back the built-in pattern.
void SimLogger::SetSignal(Signal signal) {
  LOCKED;
  signal_ = std::move(signal);
}

std::uint32_t SimLogger::SignalValue(int position, std::uint64_t sample) const {
  LOCKED;
  if (signal_) return signal_(position, sample);
  // Makes channels and samples tell apart: position 0 at sample 2 gives 0x01010107. FillRawVector
  // has the same formula, and the two must stay equal for expected values to match the bytes sent.
  return static_cast<std::uint32_t>((position + 1) * 0x01010101u + sample * 3u);
}

// Looked up anew each time, so a changed setting alters byte order, bank length and check at once.
// The methods below choose their cases by this number.
int SimLogger::Compression() const { return static_cast<int>(setting_.HexField(kSimLogger, "3", 7)); }

// Tells what a live record's id means: the number of a 16-byte piece, or directly a byte offset
// into the raw vector.
bool SimLogger::UsesRecordNumbers() const {
  LOCKED;
  return Compression() >= 4 && setting_.HexField(kSimLogger, "4", 4) >= 3;
}

// Places the channels one after another in the order the setting lists them. Every user of the raw
// vector takes offsets from here, so live records and generated banks agree.
SimLogger::VectorLayout SimLogger::RawLayout() const {
  VectorLayout layout;
  layout.BigEndian = Compression() < 4;
  for (const SettingStore::ChannelInfo& ch : setting_.Channels()) {
    // Rounds bits up to whole bytes: 12 bits take 2 bytes, 16 bits also 2.
    int bytes = ch.Resolution / 8 + (ch.Resolution % 8 != 0 ? 1 : 0);
    if (bytes <= 0) continue;
    // Length is still the sum of the slots before this one, hence the offset of this slot; it
    // grows only afterwards.
    layout.Slots.push_back({ch.Position, ch.Resolution, layout.Length, bytes});
    layout.Length += static_cast<std::size_t>(bytes);
  }
  return layout;
}

// The caller must provide layout.Length bytes at out. Takes no lock itself, because BankData calls
// it once per vector with the lock already held.
void SimLogger::FillRawVector(const VectorLayout& layout, std::uint64_t sample, std::uint8_t* out) const {
  std::fill(out, out + layout.Length, std::uint8_t{0});
  for (const VectorSlot& slot : layout.Slots) {
    // A value has 32 bits, so in a wider slot only the first four bytes are written and the rest
    // stay zero.
    const int size = std::min(4, slot.Bytes);
    std::uint32_t value = signal_ ? signal_(slot.Position, sample)
                                  : static_cast<std::uint32_t>((slot.Position + 1) * 0x01010101u + sample * 3u);
    // A shift by 32 would be undefined, so a full-width value skips the mask. With 12 bits the
    // mask is 0xFFF.
    if (slot.Resolution < 32) value &= (1u << slot.Resolution) - 1u;
    for (int i = 0; i < size; ++i) {
      // Byte i counts from the lowest: 0x0123 in two bytes becomes 01 23 in big-endian order and
      // 23 01 otherwise.
      out[slot.Offset + static_cast<std::size_t>(layout.BigEndian ? size - 1 - i : i)] =
          static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
}

std::vector<std::uint8_t> SimLogger::RawVector(std::uint64_t sample) const {
  LOCKED;
  const VectorLayout layout = RawLayout();
  std::vector<std::uint8_t> raw(layout.Length);
  FillRawVector(layout, sample, raw.data());
  return raw;
}

std::string SimLogger::LiveRecord(std::uint8_t id, std::uint64_t sample) const {
  LOCKED;
  std::vector<std::uint8_t> raw = RawVector(sample);
  // Id 2 means offset 32 with record numbers, but offset 2 without them.
  std::size_t offset = UsesRecordNumbers() ? static_cast<std::size_t>(id) * 16 : id;
  std::string record(1, kStx);
  record += static_cast<char>(id);
  for (std::size_t i = 0; i < 16; ++i) {
    // Bytes past the end of the vector are sent as zero, so a record has 19 bytes whatever the id:
    // start, id, 16 data bytes and end.
    record += static_cast<char>(offset + i < raw.size() ? raw[offset + i] : 0);
  }
  record += kEtx;
  return record;
}

// Cycles through the pieces of 16 bytes that cover the raw vector. A vector of 40 bytes needs
// three, so the 32 slots hold 0, 1, 2, 0 and so on as numbers, or 0, 16, 32, 0 as offsets.
std::vector<std::uint8_t> SimLogger::DefaultTransmitList() const {
  std::size_t len = RawVector(0).size();
  // At least one record, even without channels, since the count is used as a divisor below.
  std::size_t records = std::max<std::size_t>(1, (len + 15) / 16);
  const bool numbers = Compression() >= 4 && setting_.HexField(kSimLogger, "4", 4) >= 3;
  if (!numbers) records = std::min<std::size_t>(records, 16);  // offsets must fit a byte
  std::vector<std::uint8_t> list(32);
  for (std::size_t i = 0; i < 32; ++i) {
    std::size_t r = i % records;
    list[i] = static_cast<std::uint8_t>(numbers ? r : r * 16);
  }
  return list;
}

// The knob overrides the length computed from the channels. The result is 0 if neither gives one,
// which callers must handle.
int SimLogger::VectorBytes() const {
  return knobs_.VectorSize > 0 ? knobs_.VectorSize : static_cast<int>(RawLayout().Length);
}

// For the kinds not listed, a block holds whole vectors only: with 40 bytes, 512 % 40 is 32 and
// the block is 480. A vector of no size or above 512 bytes falls back to 512.
int SimLogger::BlockLength() const {
  int kind = Compression();
  if (kind == 1 || (kind >= 3 && kind <= 11)) return 512;
  int vs = VectorBytes();
  return vs > 0 && vs <= 512 ? 512 - 512 % vs : 512;
}

// Length of the bank data without trailer and check. Kinds 4 and 6 to 11 use the stored bank size,
// the first with 32768 as its minimum, the others with 32768 only when none is stored. The last
// case is 64 blocks, such as 64 x 480 = 30720.
std::size_t SimLogger::BankLength() const {
  int kind = Compression();
  std::size_t bankSize = setting_.HexField(kSimLogger, "3", 5);
  if (kind == 4) return std::max<std::size_t>(bankSize, 32768);
  if (kind >= 6 && kind <= 11) return bankSize > 0 ? bankSize : 32768;
  if (kind == 1 || kind == 3 || kind == 5) return 32768;
  return 64u * static_cast<std::size_t>(BlockLength());
}

// A bank set by SetBank comes first. Otherwise the content is computed from bank number, setting
// and signal, so asking again gives the same bytes while those do not change.
std::vector<std::uint8_t> SimLogger::BankData(int bank) const {
  LOCKED;
  auto it = banks_.find(bank);
  if (it != banks_.end()) return it->second;
  const std::size_t length = BankLength();
  std::vector<std::uint8_t> data;
  data.reserve(length);
  const int vs = VectorBytes();
  if (vs <= 0) {
    // Without a vector size the bank is a ramp that starts at the bank number and wraps after 255.
    for (std::size_t i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>(bank + i));
    return data;
  }
  const int kind = Compression();
  // Must name the same kinds as BlockLength and BankLength, or the data would not have the length
  // the others count on.
  const bool blocked = !(kind == 1 || (kind >= 3 && kind <= 11));
  const VectorLayout layout = RawLayout();
  const std::size_t vsize = static_cast<std::size_t>(vs);
  // FillRawVector writes the full layout even when the knob asks for a shorter vector, so the
  // buffer takes the larger of both sizes.
  std::vector<std::uint8_t> raw(std::max(layout.Length, vsize));
  // One vector of vs bytes (the raw vector cut or padded with zeros).
  auto append = [&](std::uint64_t sample) {
    FillRawVector(layout, sample, raw.data());
    if (layout.Length < vsize) std::fill(raw.begin() + static_cast<std::ptrdiff_t>(layout.Length), raw.end(), std::uint8_t{0});
    data.insert(data.end(), raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(vsize));
  };
  if (blocked) {
    // Whole vectors per block.
    const int blockLen = BlockLength();
    const std::uint64_t perBlock = static_cast<std::uint64_t>(blockLen / vs);
    // Continues where the bank before ended: with 12 vectors per block, bank 2 starts at sample 2
    // x 64 x 12 = 1536.
    std::uint64_t sample = static_cast<std::uint64_t>(bank) * 64 * perBlock;
    for (int block = 0; block < 64; ++block) {
      std::size_t end = data.size() + static_cast<std::size_t>(blockLen);
      while (data.size() + vsize <= end) append(sample++);
      data.resize(end, 0);
    }
    return data;
  }
  // Rounded up, because the last vector may be cut: 32768 bytes hold 819 vectors of 40 bytes and 8
  // bytes of another, so bank 1 starts at sample 820 with a whole vector.
  std::uint64_t sample = static_cast<std::uint64_t>(bank) * ((length + vsize - 1) / vsize);
  while (data.size() < length) append(sample++);
  data.resize(length);
  return data;
}

// Order on the wire is data, then the optional bank number in four bytes, lowest first, then the
// check.
std::string SimLogger::BankWire(int bank, bool withCheck, bool trailer) const {
  std::vector<std::uint8_t> data = BankData(bank);
  std::string wire(data.begin(), data.end());
  if (trailer) {
    for (int i = 0; i < 4; ++i) wire += static_cast<char>(static_cast<std::uint32_t>(bank) >> (8 * i));
  }
  if (!withCheck) return wire;
  const int kind = Compression();
  if (kind >= 4 && kind <= 11) {
    // Taken over wire and not over data, so a bank number trailer is part of the sum. The low byte
    // goes first, unlike in the other branch.
    std::uint16_t sum = ByteSum16(wire);
    wire += static_cast<char>(sum & 0xFF);
    wire += static_cast<char>(sum >> 8);
  } else {
    // Two 8-bit sums per block, added up over the blocks; high byte first.
    const std::size_t blockLen = static_cast<std::size_t>(BlockLength());
    std::uint32_t check = 0;
    for (std::size_t start = 0; start + blockLen <= data.size(); start += blockLen) {
      std::uint8_t first = 0, second = 0;
      for (std::size_t i = 0; i < blockLen; ++i) {
        // Each half wraps at 8 bits on its own, but their total does not: halves of 250 and 10 add
        // 260 per block, and 64 such blocks give 16640, sent as 41 00.
        if (i < 256) first = static_cast<std::uint8_t>(first + data[start + i]);
        else second = static_cast<std::uint8_t>(second + data[start + i]);
      }
      check += first + second;
    }
    wire += static_cast<char>((check >> 8) & 0xFF);
    wire += static_cast<char>(check & 0xFF);
  }
  return wire;
}

// Called at construction and when a restart ends; this is the moment when values written to the
// setting become active. A missing or unusable rate gives 38400, a missing buffer size 1024, and
// larger buffers are capped at 1 MiB.
void SimLogger::TakeActiveFromSetting() {
  address_ = static_cast<int>(setting_.HexField(kSimLogger, "5", 0) & 0xFF);
  int rate = RateOfStoredCode(setting_.HexField(kSimLogger, "5", 1));
  lineRate_ = rate > 0 ? rate : 38400;
  std::uint32_t buffer = setting_.HexField(kSimLogger, "5", 3);
  bufferSize_ = buffer > 0 ? static_cast<int>(std::min<std::uint32_t>(buffer, 1u << 20)) : 1024;
}

// ---------------------------------------------------------------- answers

void SimLogger::Reply(SimLink& link, std::string bytes, SendOptions extra) {
  // Frame faults strike only the first answer to a frame. HandleFrame clears the flag, while Tick
  // and FinishRaw set it beforehand to keep the faults of an older frame off their output.
  if (!frameAnswered_) {
    frameAnswered_ = true;
    extra.DelayMs += frameOptions_.DelayMs;
    if (frameOptions_.DropAfter >= 0) extra.DropAfter = frameOptions_.DropAfter;
    if (frameOptions_.GarbleAt != -1 && !bytes.empty()) {
      // -1 means no garbling and -2 the middle byte; an index past the end hits the last byte.
      std::size_t at = frameOptions_.GarbleAt < 0 ? bytes.size() / 2
                                                  : std::min<std::size_t>(static_cast<std::size_t>(frameOptions_.GarbleAt), bytes.size() - 1);
      // Flipping fixed bits makes sure the byte differs from the right one.
      bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    }
    if (frameNoise_ > 0) {
      static const char noise[] = {'\x55', '\x03', '\xAA', '\x15', '\x7E'};
      std::string prefix;
      for (int i = 0; i < frameNoise_; ++i) prefix += noise[i % 5];
      // Put in front after the garbling, so a garble position counts within the real answer and
      // not in the noise.
      bytes = prefix + bytes;
    }
    // An answer of one byte cannot be split and goes out whole. Seven bytes are sent as three and
    // four.
    if (frameSplitMs_ >= 0 && bytes.size() >= 2) {
      // The first half now, the second after the pause.
      std::string second = bytes.substr(bytes.size() / 2);
      bytes.resize(bytes.size() / 2);
      SendOptions first;
      first.DelayMs = extra.DelayMs;
      first.Bank = extra.Bank;
      // Both delays count from the same start: a delay of 20 with a split of 50 gives 20 and 70.
      // The After callback and a link drop travel with the second half only, so they belong to the
      // complete answer.
      extra.DelayMs = first.DelayMs + frameSplitMs_;
      link.Send(*this, std::move(bytes), std::move(first));
      link.Send(*this, std::move(second), std::move(extra));
      return;
    }
  }
  link.Send(*this, std::move(bytes), std::move(extra));
}

// State changes that must wait for the acknowledgement, such as a new line rate or a restart,
// belong in after and not behind the call, since the answer may be delayed.
void SimLogger::Ack(SimLink& link, std::function<void()> after, int delayMs) {
  ++counters_.Acks;
  SendOptions o;
  o.DelayMs = delayMs;
  o.After = std::move(after);
  Reply(link, std::string(1, knobs_.AckByte), std::move(o));
}

void SimLogger::Nak(SimLink& link) {
  ++counters_.Naks;
  Reply(link, std::string(1, kNak));
}

void SimLogger::Framed(SimLink& link, const std::string& text) {
  Reply(link, std::string(1, kStx) + text + std::string(1, kEtx));
}

void SimLogger::SettingAnswer(SimLink& link, const std::string& text) {
  std::string answer = WithSumTrailer(text);
  // A negative knob spoils every answer, otherwise the first so many: wrongSumsLeft_ counts up the
  // answers already spoiled, so a knob of 2 spoils two and the third is right.
  if (knobs_.WrongSumAnswers < 0 || wrongSumsLeft_ < knobs_.WrongSumAnswers) {
    ++wrongSumsLeft_;
    // One more than the right sum is certain to be wrong; the cast wraps FFFF to 0000 so that it
    // stays at four digits.
    std::uint16_t sum = static_cast<std::uint16_t>(ParseHex(answer.substr(answer.size() - 4)) + 1);
    answer.replace(answer.size() - 4, 4, Hex(sum, 4));
  }
  Framed(link, answer);
}

// ---------------------------------------------------------------- frames

bool SimLogger::Accepts(const Frame& frame) const {
  // At its own address the logger takes any command. HandleFrame does not look at the address, so
  // this has to be asked before. FA with a parameter may come to address 0 because its serial
  // number picks the logger.
  if (frame.Address == address_) return true;
  if (frame.Address != 0) return false;
  return IsBroadcastCommand(frame.Command) || (frame.Command == "FA" && frame.HasParam);
}

bool SimLogger::ApplyFaults(const Frame& f, SimLink& link) {
  // A stopped logger ignores all commands, not only the one that set off the fault.
  if (stopped_) {
    ++counters_.IgnoredByFault;
    return false;
  }
  for (FaultState& s : faults_) {
    // Several faults can act on one frame: those that only change the answer go on with the loop,
    // those that swallow or refuse the frame end it with false. An empty command matches every
    // frame.
    if (!s.F.Command.empty() && s.F.Command != f.Command) continue;
    // 0 means used up; a negative count is never lowered and so has no limit.
    if (s.F.Times == 0) continue;
    if (s.Skipped < s.F.Skip) {
      ++s.Skipped;
      continue;
    }
    auto consume = [&] {
      ++s.Hits;
      if (s.F.Times > 0) --s.F.Times;
    };
    switch (s.F.Kind) {
      case FaultKind::StopAnswering:
        // Lets Param matching frames pass before it strikes; with Param 2 the third one is the
        // first without an answer.
        if (s.Seen < s.F.Param) {
          ++s.Seen;
          continue;
        }
        consume();
        stopped_ = true;
        ++counters_.IgnoredByFault;
        return false;
      case FaultKind::NoAnswer:
        consume();
        ++counters_.IgnoredByFault;
        return false;
      case FaultKind::AnswerOnAttempt:
        // With Param 3, two frames are swallowed and the third goes through. Then the count starts
        // again, and Times goes down once per such round, not per frame.
        if (++s.Seen < s.F.Param) {
          ++s.Hits;
          ++counters_.IgnoredByFault;
          return false;
        }
        s.Seen = 0;
        if (s.F.Times > 0) --s.F.Times;
        continue;
      case FaultKind::Refuse:
        consume();
        Nak(link);
        return false;
      case FaultKind::GarbleByte:
        consume();
        // -2 asks Reply for the middle byte, because -1 already stands for no garbling.
        frameOptions_.GarbleAt = s.F.Param < 0 ? -2 : s.F.Param;
        continue;
      case FaultKind::SlowAnswer:
        consume();
        // Delays of several faults add up, while for the other marks the last fault wins.
        frameOptions_.DelayMs += s.F.Param;
        continue;
      case FaultKind::DropLink:
        consume();
        frameOptions_.DropAfter = s.F.Param;
        continue;
      case FaultKind::NoiseBefore:
        consume();
        frameNoise_ = s.F.Param;
        continue;
      case FaultKind::SplitAnswer:
        consume();
        frameSplitMs_ = s.F.Param;
        continue;
      case FaultKind::WrongBlockCheck:
      case FaultKind::LiveGarbage:
        continue;  // act on banks and live records
    }
  }
  return true;
}

void SimLogger::HandleFrame(const Frame& f, SimLink& link) {
  // Remembered so that OnLinkDropped can tell whether the raw phase or bank belongs to the lost
  // connection.
  endpoint_ = f.Endpoint;
  // A new frame means the program has moved on, so a later loose byte no longer counts as the
  // answer to a bank.
  awaitingBankAck_ = false;
  if (restartPending_) {
    ++counters_.IgnoredWhileRestarting;
    return;
  }
  ++counters_.Frames;
  ++commandCounts_[f.Command];
  // Marks left by the frame before must be gone before ApplyFaults sets new ones.
  frameOptions_ = {};
  frameOptions_.GarbleAt = -1;
  frameNoise_ = 0;
  frameSplitMs_ = -1;
  frameAnswered_ = false;
  if (!ApplyFaults(f, link)) return;
  // The buffer limits the setting frames the program splits to it. Its
  // packing rule makes frames of up to the buffer size + 2 bytes (no sum
  // trailer); other commands are short and never split.
  const bool split = f.Command == "CW" || f.Command == "DS" || f.Command == "FS";
  // With a buffer of 1024, frames of up to 1026 bytes pass.
  if (split && f.Length > static_cast<std::size_t>(bufferSize_) + 2) {
    ++counters_.OversizeFrames;
    Nak(link);
    return;
  }
  const std::string& c = f.Command;
  const std::string p = f.Param;
  long long n = 0;
  if (c == "LR" || c == "CR" || c == "IR" || c == "TR" || c == "RR") {
    DoSettingRead(f, link);
  } else if (c == "CW") {
    DoSettingWrite(f, link);
  } else if (c == "RS") {
    DoReset(f, link);
  } else if (c == "SE") {
    Framed(link, "h" + Hex(setting_.HexField(kSimLogger, "4", 3), 8));
  } else if (c == "NA") {
    Framed(link, "h" + Hex(static_cast<std::uint32_t>(address_), 4));
  } else if (c == "FA") {
    DoFixAddress(f, link);
  } else if (c == "LN") {
    std::string name = setting_.Field(kSimLogger, "1", 0);
    // DEL bytes in the stored name are left out of the answer.
    name.erase(std::remove(name.begin(), name.end(), '\x7F'), name.end());
    Framed(link, name);
  } else if (c == "RA") {
    DoLive(f, link);
  } else if (c == "TL") {
    // 64 hex digits are 32 ids. All are checked before the first is stored, so a refused list
    // leaves the old one whole.
    if (p.size() != 64 || !std::all_of(p.begin(), p.end(), [](unsigned char ch) { return std::isxdigit(ch); })) {
      Nak(link);
      return;
    }
    for (std::size_t i = 0; i < 32; ++i) transmitList_[i] = static_cast<std::uint8_t>(ParseHex(p.substr(2 * i, 2)));
    // The new list is sent from its first slot.
    liveSlot_ = 0;
    Ack(link);
  } else if (c == "SB") {
    DoRate(f, link, true);
  } else if (c == "TX") {
    DoRate(f, link, false);
  } else if (c == "AA" || c == "AE") {
    recording_ = c == "AE";
    Ack(link);
  } else if (c == "RP") {
    if (p != "0") {
      Nak(link);
      return;
    }
    // Drops the banks given by SetBank; reading one afterwards yields generated data.
    banks_.clear();
    setting_.SetHexField(kSimLogger, "3", 0, 0);
    setting_.SetHexField(kSimLogger, "3", 1, 0);
    Ack(link);
  } else if (c == "PZ") {
    // Accepted at address 0, where several loggers may listen; only recorded, without an answer.
    zeroRequests_.push_back(p);
  } else if (c == "BT") {
    // The rest of the scan time, in hex: a BS at 1000 with 3000 ms of scan leaves 2500 at 1500. It
    // is 0 when the scan is over or was not started.
    std::int64_t wait = btScanUntil_ >= 0 ? std::max<std::int64_t>(0, btScanUntil_ - link.NowMs()) : 0;
    Framed(link, Hex(static_cast<std::uint32_t>(wait)) + ",");
  } else if (c == "BS") {
    btScanUntil_ = link.NowMs() + knobs_.BtScanMs;
    Ack(link);
  } else if (c == "HL" || c == "BR" || c == "CO" || c == "CM" || c == "CS") {
    // These display commands get no answer; the value is kept for DisplayValues.
    display_[c] = p;
  } else if (c == "TS") {
    display_[c] = p;
    Ack(link);
  } else if (c == "FC" || c == "FK") {
    if (p != "S") {
      Nak(link);
      return;
    }
    display_[c] = p;
    Ack(link, {}, knobs_.StoreMs);
  } else if (c == "QL") {
    // An empty parameter passes both tests and empties the list.
    if (p.size() % 2 != 0 || !std::all_of(p.begin(), p.end(), [](unsigned char ch) { return std::isxdigit(ch); })) {
      Nak(link);
      return;
    }
    quickList_ = p;
    Ack(link);
  } else if (c == "SP") {
    if (!f.HasParam) {
      Framed(link, std::to_string(replay_.first) + " " + std::to_string(replay_.second));
      return;
    }
    auto blank = p.find(' ');
    long long mode = 0, block = 0;
    // Exactly two numbers with one blank between them; a second blank makes the second number
    // fail.
    if (blank == std::string::npos || !ParseDecimal(p.substr(0, blank), mode) ||
        !ParseDecimal(p.substr(blank + 1), block)) {
      Nak(link);
      return;
    }
    replay_ = {static_cast<int>(mode), static_cast<int>(block)};
    Ack(link);
  } else if (c == "DS") {
    DoStore(f, link, Store::Dealer);
  } else if (c == "FS") {
    DoStore(f, link, Store::Factory);
  } else if (c == "SR") {
    if (p == "1") Framed(link, dealerText_);
    else if (p == "0") Framed(link, factoryText_);
    else Nak(link);
  } else if (c == "DL" || c == "YK" || c == "QD" || c == "QQ") {
    DoBank(f, link);
  } else if (c == "UL") {
    if (!ParseDecimal(p, n)) {
      Nak(link);
      return;
    }
    // No answer yet: the bytes that follow are the bank and its two-byte sum, and FinishRaw
    // answers once they are in or the line falls silent.
    raw_ = {};
    raw_.Active = true;
    raw_.Bank = static_cast<int>(n);
    raw_.Expected = BankLength() + 2;
    raw_.LastByteMs = link.NowMs();
  } else if (c == "FP") {
    if (p.size() != 4 || p.compare(0, 2, "10") != 0) {
      Nak(link);
      return;
    }
    Ack(link);
    // Unlike UL, no length is set here: the block ends at the first byte that is not text, or
    // after a quiet time seen by Tick.
    raw_ = {};
    raw_.Active = true;
    raw_.Flash = true;
    raw_.LastByteMs = link.NowMs();
  } else {
    ++counters_.UnknownCommands;  // "LW", "UP" and anything else: not understood
  }
}

// Handles five read commands that differ in the part of the setting they return; all answers go
// through SettingAnswer and so carry a sum. A parameter is a decimal index and is checked before
// the command is looked at.
void SimLogger::DoSettingRead(const Frame& f, SimLink& link) {
  const std::string& c = f.Command;
  long long index = 0;
  if (f.HasParam && !ParseDecimal(f.Param, index)) {
    Nak(link);
    return;
  }
  if (c == "LR") {
    SettingAnswer(link, setting_.PartText('2'));
  } else if (c == "IR") {
    SettingAnswer(link, setting_.PartText('1'));
  } else if (c == "RR") {
    if (knobs_.RefuseChannelReadBack) Nak(link);
    else SettingAnswer(link, setting_.PartText('3'));
  } else if (c == "CR") {
    // The decimal index becomes two hex digits of the section name: 17 reads section 311.
    if (f.HasParam) SettingAnswer(link, setting_.SectionText("3" + Hex(static_cast<std::uint32_t>(index), 2)));
    else if (knobs_.RefuseWholeChannelRead) Nak(link);
    else SettingAnswer(link, setting_.PartText('3'));
  } else {  // TR
    if (f.HasParam) {
      SettingAnswer(link, setting_.SectionText("4" + Hex(static_cast<std::uint32_t>(index), 2)));
      return;
    }
    // The table part without the entries; those come per table.
    std::string text;
    for (const SettingStore::Section& s : setting_.Sections()) {
      if (s.Name.empty() || s.Name[0] != '4') continue;
      text += "[" + s.Name + "]\r\n";
      for (const std::string& line : s.Lines) {
        // Lines with key 2 are the entries left out here.
        if (line.rfind("2=", 0) != 0) text += line + "\r\n";
      }
    }
    SettingAnswer(link, text);
  }
}

void SimLogger::DoSettingWrite(const Frame& f, SimLink& link) {
  std::string body = f.Param;
  // The setting itself says whether packets carry a sum, so a packet that changes this bit affects
  // the next one, not itself.
  if (setting_.HexField(kSimLogger, "2", 1) & 0x200) {
    // Every packet carries its sum: the last line, over the text before it.
    auto pos = body.rfind("\r\n");
    // Exactly four characters must follow the last line break.
    bool ok = pos != std::string::npos && body.size() - pos - 2 == 4;
    if (ok) {
      bool hexOk = false;
      std::uint32_t sum = ParseHex(std::string_view(body).substr(pos + 2), &hexOk);
      ok = hexOk && sum == ByteSum16(std::string_view(body).substr(0, pos + 2));
    }
    if (!ok) {
      ++counters_.SumErrors;
      Nak(link);
      return;
    }
    // The sum is removed before the text is applied, but the line break it covered stays.
    body.resize(pos + 2);
  }
  // Acknowledged whatever Apply does with the single lines. New address, rate and buffer size wait
  // for the restart.
  setting_.Apply(body, knobs_.Rejects);
  Ack(link);
}

// Only opens the restart: frames are ignored until Tick finds the time over and takes the stored
// values. Stream and half-done transfers are dropped here, since their remaining bytes would be
// taken for something else afterwards.
void SimLogger::StartRestart(SimLink& link, bool flash) {
  ++counters_.Resets;
  restartPending_ = true;
  restartUntil_ = link.NowMs() + knobs_.RestartMs;
  flashRestart_ = flash;
  streaming_ = false;
  liveInFlight_ = false;
  store_ = Store::Closed;
  storeBuffer_.clear();
  raw_ = {};
  awaitingBankAck_ = false;
  // The beginning of a line left by the last packet must not join the first packet after the
  // restart.
  setting_.ForgetSplitLine();
}

void SimLogger::DoReset(const Frame& f, SimLink& link) {
  // The restart runs after the acknowledgement and perhaps after this method, so the link has to
  // live until then.
  SimLink* l = &link;
  auto restart = [this, l] { StartRestart(*l); };
  if (!f.HasParam) {
    const int kind = Compression();
    // These kinds, and addresses from 240 up, acknowledge after the store time and then restart;
    // the others restart at once without an answer.
    if ((kind >= 4 && kind <= 11) || address_ >= 240) {
      Ack(link, restart, knobs_.StoreMs);  // stores its setting first
    } else {
      StartRestart(link);
    }
    return;
  }
  long long grade = 0;
  // F or any number is accepted, and the number makes no difference.
  if (f.Param != "F" && !ParseDecimal(f.Param, grade)) {
    Nak(link);
    return;
  }
  Ack(link, restart);
}

// SB and TX differ only in persistent: SB also stores the rate, while that of TX is lost at the
// next restart, when the stored one is taken.
void SimLogger::DoRate(const Frame& f, SimLink& link, bool persistent) {
  std::optional<int> rate = RateOfDeviceCode(f.Param);
  if (!rate) {
    Nak(link);
    return;
  }
  if (link.IsTcp()) {  // the network interface has no line rate
    Ack(link);
    return;
  }
  const int newRate = *rate;
  // Acknowledged at the old rate, then the line switches.
  Ack(link, [this, newRate, persistent] {
    lineRate_ = newRate;
    flashRestart_ = false;
    if (persistent) setting_.SetHexField(kSimLogger, "5", 1, RateCodeOf(newRate));
  });
}

void SimLogger::DoFixAddress(const Frame& f, SimLink& link) {
  if (!f.HasParam) {
    Framed(link, "h" + Hex(setting_.HexField(kSimLogger, "4", 3), 8));
    return;
  }
  auto blank = f.Param.find(' ');
  long long serial = 0, address = 0;
  if (blank == std::string::npos || !ParseDecimal(f.Param.substr(0, blank), serial) ||
      !ParseDecimal(f.Param.substr(blank + 1), address) || address > 255) {
    return;  // not meant for anybody
  }
  // The command may reach several loggers at once, so one with another serial number keeps silent
  // instead of refusing.
  if (static_cast<std::uint32_t>(serial) != setting_.HexField(kSimLogger, "4", 3)) return;
  if (knobs_.FaRefused) {
    Nak(link);
    return;
  }
  // The new address is stored and taken at once, so that the reset that
  // follows reaches the logger there.
  address_ = static_cast<int>(address);
  setting_.SetHexField(kSimLogger, "5", 0, static_cast<std::uint32_t>(address));
  Ack(link);
}

// Without a parameter a running stream ends and one record is the answer. With 0 the stream
// starts; no acknowledgement is sent, and the first record is due at the next Tick.
void SimLogger::DoLive(const Frame& f, SimLink& link) {
  if (!f.HasParam) {
    streaming_ = false;
    SendLiveRecord(link);
    return;
  }
  if (f.Param != "0") {
    Nak(link);
    return;
  }
  streaming_ = true;
  liveEndpoint_ = f.Endpoint;
  nextLiveMs_ = link.NowMs();
}

void SimLogger::SendLiveRecord(SimLink& link) {
  std::uint8_t id = 255;
  // 255 marks an empty slot. The search goes on from the last position and makes one round at
  // most, so a list of empty slots ends it.
  for (std::size_t tries = 0; tries < transmitList_.size(); ++tries) {
    std::uint8_t candidate = transmitList_[liveSlot_];
    liveSlot_ = (liveSlot_ + 1) % transmitList_.size();
    if (candidate != 255) {
      id = candidate;
      break;
    }
  }
  if (id == 255) return;  // nothing to send
  // Each record advances the sample, so records sent in a row show different moments, not pieces
  // of one vector.
  std::string record = LiveRecord(id, liveSample_++);
  for (FaultState& s : faults_) {
    // Handled here and not in ApplyFaults, because streamed records are not answers to a frame.
    if (s.F.Kind != FaultKind::LiveGarbage || s.F.Times == 0) continue;
    if (!s.F.Command.empty() && s.F.Command != "RA") continue;
    ++s.Hits;
    if (s.F.Times > 0) --s.F.Times;
    static const char pattern[] = {'\xA5', '\x5A', '\xFF', '\x00', '\x03', '\x06'};
    std::string garbage;
    for (int i = 0; i < s.F.Param; ++i) garbage += pattern[i % 6];
    record = garbage + record;
  }
  ++counters_.LiveRecords;
  // Keeps Tick from queueing another record until this one is done, so a slow line does not pile
  // them up.
  liveInFlight_ = true;
  SendOptions o;
  o.Live = true;
  // A streamed record goes to the connection that started the stream, whichever sent the last
  // frame.
  if (streaming_) o.Endpoint = liveEndpoint_;
  o.After = [this] { liveInFlight_ = false; };
  if (!frameAnswered_) {
    Reply(link, std::move(record), std::move(o));
  } else {
    link.Send(*this, std::move(record), std::move(o));
  }
}

void SimLogger::DoBank(const Frame& f, SimLink& link) {
  if (f.Command == "QQ" && knobs_.QQRefused) {
    Nak(link);
    return;
  }
  if (f.Command == "QQ" && f.Param == "0" && knobs_.QQProbeAckOnly) {
    Ack(link);
    return;
  }
  long long bank = 0;
  // Bank numbers are limited to 16 bits.
  if (!ParseDecimal(f.Param, bank) || bank > 0xFFFF) {
    Nak(link);
    return;
  }
  // DL sends the bare data; the other three commands add the check and then expect a loose ACK or
  // NAK byte.
  const bool withCheck = f.Command != "DL";
  const bool trailer = withCheck && Compression() == 4 && knobs_.Kind4Trailer;
  std::string wire = BankWire(static_cast<int>(bank), withCheck, trailer);
  for (FaultState& s : faults_) {
    if (s.F.Kind != FaultKind::WrongBlockCheck || s.F.Times == 0 || !withCheck) continue;
    if (!s.F.Command.empty() && s.F.Command != f.Command) continue;
    ++s.Hits;
    if (s.F.Times > 0) --s.F.Times;
    // Changing one bit of the last byte spoils the check and leaves the data right.
    wire.back() = static_cast<char>(wire.back() ^ 0x01);
  }
  SendOptions o;
  o.Bank = true;
  o.After = [this, withCheck] {
    ++counters_.BanksSent;
    // Set only when the bank is out, so a byte that comes in earlier is not counted as its answer.
    awaitingBankAck_ = withCheck;
  };
  Reply(link, std::move(wire), std::move(o));
}

// One command in three roles: without a parameter it opens the store, with one it adds text, and
// without one again it closes it and checks the sum. store_ remembers which of the two texts is
// open.
void SimLogger::DoStore(const Frame& f, SimLink& link, Store which) {
  const int sizeField = which == Store::Dealer ? 8 : 9;
  const std::uint32_t capacity = setting_.HexField(kSimLogger, "3", sizeField);
  if (f.HasParam) {
    // Text without an open store, or for the other one, is refused and the open store stays as it
    // is.
    if (store_ != which) {
      Nak(link);
      return;
    }
    storeBuffer_ += f.Param;
    // Too much text closes the store, so the program has to begin again.
    if (storeBuffer_.size() > static_cast<std::size_t>(capacity) + 6) {  // room for the sum trailer
      store_ = Store::Closed;
      storeBuffer_.clear();
      Nak(link);
      return;
    }
    Ack(link);
    return;
  }
  if (store_ == Store::Closed) {
    if (capacity == 0) {  // this logger keeps no such setting
      Nak(link);
      return;
    }
    store_ = which;
    storeBuffer_.clear();
    Ack(link);
    return;
  }
  if (store_ != which) {
    Nak(link);
    return;
  }
  // Closing: the text carries its sum; it is kept without it.
  store_ = Store::Closed;
  bool ok = storeBuffer_.size() >= 4;
  std::string text;
  if (ok) {
    text = storeBuffer_.substr(0, storeBuffer_.size() - 4);
    bool hexOk = false;
    std::uint32_t sum = ParseHex(std::string_view(storeBuffer_).substr(storeBuffer_.size() - 4), &hexOk);
    // If the sum is wrong, the text stored before stays in place.
    ok = hexOk && sum == ByteSum16(text);
  }
  storeBuffer_.clear();
  if (!ok) {
    ++counters_.SumErrors;
    Nak(link);
    return;
  }
  std::uint32_t status = setting_.HexField(kSimLogger, "2", 3);
  if (which == Store::Dealer) {
    dealerText_ = text;
    status |= 0x10000000u;
  } else {
    factoryText_ = text;
    status |= 0x20000000u;
  }
  setting_.SetHexField(kSimLogger, "2", 3, status);
  Ack(link);
}

void SimLogger::FeedRaw(std::string_view bytes, SimLink& link) {
  if (!raw_.Active) return;
  raw_.Data.append(bytes);
  raw_.LastByteMs = link.NowMs();
  // A bank upload is complete by its length; a flash block is ended from outside or by silence.
  if (raw_.Expected > 0 && raw_.Data.size() >= raw_.Expected) FinishRaw(link);
}

// Gives the position of the first byte that is neither printable ASCII nor a line break, which is
// where the flash text ends. Without such a byte the whole input belongs to the block.
std::size_t SimLogger::FlashBlockEnd(std::string_view bytes) const {
  if (!raw_.Active || !raw_.Flash) return std::string_view::npos;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n')) return i;
  }
  return std::string_view::npos;
}

void SimLogger::EndFlashBlock(SimLink& link) {
  if (raw_.Active && raw_.Flash) FinishRaw(link);
}

void SimLogger::FinishRaw(SimLink& link) {
  // The raw phase is closed before anything is answered, so bytes that come in from now on are not
  // added to it.
  RawReceive r = std::move(raw_);
  raw_ = {};
  frameAnswered_ = true;  // the raw phase's answer carries no frame fault
  if (r.Flash) {
    lastFlashBlock_ = r.Data;
    ++counters_.FlashBlocks;
    StartRestart(link, true);  // comes back at 38400
    return;
  }
  // At least one data byte and the two sum bytes.
  bool ok = r.Data.size() >= 3;
  if (ok) {
    std::string data = r.Data.substr(0, r.Data.size() - 2);
    // Low byte first: 34 12 is 0x1234.
    std::uint16_t sum = static_cast<std::uint16_t>(static_cast<std::uint8_t>(r.Data[r.Data.size() - 2]) |
                                                    static_cast<std::uint8_t>(r.Data.back()) << 8);
    ok = sum == ByteSum16(data);
    // Kept without its sum; after a failed upload the bank keeps what an earlier one stored.
    if (ok) uploaded_[r.Bank] = std::vector<std::uint8_t>(data.begin(), data.end());
  }
  if (ok) {
    ++counters_.Uploads;
    Ack(link);
  } else {
    ++counters_.UploadSumErrors;
    Nak(link);
  }
}

// Takes bytes outside a frame. Only ACK (0x06) and NAK (0x15) end the wait for a bank's answer;
// others leave it open.
void SimLogger::LooseByte(std::uint8_t byte) {
  if (!awaitingBankAck_) return;
  if (byte == 0x06) {
    ++counters_.BankAcks;
    awaitingBankAck_ = false;
  } else if (byte == 0x15) {
    ++counters_.BankNaks;
    awaitingBankAck_ = false;
  }
}

void SimLogger::AbortBank() {
  ++counters_.BanksAborted;
  awaitingBankAck_ = false;
}

void SimLogger::OnLinkDropped(int endpoint) {
  // Two separate tests, because the stream may run on one connection while the last frame came
  // over another; losing one must not end the work of the other.
  if (endpoint == liveEndpoint_) {
    streaming_ = false;
    liveInFlight_ = false;
    liveEndpoint_ = 0;
  }
  if (endpoint == endpoint_) {
    awaitingBankAck_ = false;
    raw_ = {};
  }
}

void SimLogger::Tick(SimLink& link) {
  const std::int64_t now = link.NowMs();
  if (restartPending_ && now >= restartUntil_) {
    restartPending_ = false;
    TakeActiveFromSetting();
    // Has to follow TakeActiveFromSetting, which sets the stored rate.
    if (flashRestart_) lineRate_ = 38400;
  }
  if (raw_.Active) {
    const std::int64_t quiet = now - raw_.LastByteMs;
    // Once bytes have come, a short silence ends the phase; before the first one the program gets
    // 5000 ms to start.
    if ((!raw_.Data.empty() && quiet >= knobs_.RawQuietMs) || (raw_.Data.empty() && quiet >= 5000)) {
      if (raw_.Data.empty()) raw_ = {};  // nothing came: the transfer never started
      else FinishRaw(link);
    }
  }
  if (streaming_ && !liveInFlight_ && !restartPending_ && now >= nextLiveMs_) {
    frameAnswered_ = true;
    SendLiveRecord(link);
    // Counted from now, not from the time that was due, so a late call does not cause a burst of
    // records. The minimum of 1 ms keeps the timer moving.
    nextLiveMs_ = now + std::max(1, knobs_.LiveIntervalMs);
  }
}

// Earliest time at which Tick has work, or -1 for none. The conditions mirror those in Tick: a new
// timer there needs its line here, or it would be noticed late.
std::int64_t SimLogger::NextTimerMs() const {
  std::int64_t next = -1;
  auto take = [&next](std::int64_t t) {
    if (t >= 0 && (next < 0 || t < next)) next = t;
  };
  if (restartPending_) take(restartUntil_);
  if (raw_.Active) take(raw_.LastByteMs + (raw_.Data.empty() ? 5000 : knobs_.RawQuietMs));
  if (streaming_ && !liveInFlight_) take(nextLiveMs_);
  return next;
}

}  // namespace loggersim
