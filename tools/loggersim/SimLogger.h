#pragma once
// One simulated logger on a bus: its setting (as settings text), its
// communication state and its answers to the device command protocol.
//
// The link engine (LoggerSim) hands it the frames addressed to it and the
// bytes of raw transfers, and calls Tick for its timers; the logger answers
// through the SimLink it is given. All members are used under the bus lock;
// the public accessors take it themselves.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/loggersim/SettingStore.h"

namespace loggersim {

constexpr char kStart = 0x04, kStx = 0x02, kEtx = 0x03, kEnq = 0x05, kAck = 0x06, kNak = 0x15;

// One command frame as the device received it.
struct Frame {
  int Endpoint = 0;       // the connection it came on
  int Address = 0;
  std::string Command;    // two letters
  bool HasParam = false;  // STX ... ETX rather than ENQ
  std::string Param;      // both parameters, blank-separated as sent
  std::size_t Length = 0; // bytes from the start byte to ENQ / ETX
  std::string Raw;
};

// How an answer goes on the wire.
struct SendOptions {
  int DelayMs = 0;
  bool Bank = false;       // a memory bank: a new frame aborts it
  bool Live = false;       // a live value record
  int GarbleAt = -1;       // this byte of the answer is changed
  int DropAfter = -1;      // the link drops after this many bytes of it
  int Endpoint = 0;        // the connection it goes to; 0: the last command's
  std::function<void()> After;  // runs once the bytes are written
};

class SimLogger;

// What a logger may ask of the link it answers on.
class SimLink {
 public:
  virtual ~SimLink() = default;
  virtual std::int64_t NowMs() const = 0;
  virtual bool IsTcp() const = 0;
  virtual void Send(SimLogger& from, std::string bytes, SendOptions options) = 0;
};

// Failures a test can switch on, per logger, for one command or all.
enum class FaultKind {
  NoAnswer,         // the command is not heard (nothing happens)
  AnswerOnAttempt,  // the first Param - 1 receipts are not heard, the Param-th is
  Refuse,           // NAK instead of the answer; nothing happens
  GarbleByte,       // byte Param of the answer (-1: the middle one) is changed
  WrongBlockCheck,  // the block check of a bank is off by one
  LiveGarbage,      // Param garbage bytes before a live value record
  SlowAnswer,       // the answer comes Param ms late
  DropLink,         // the link drops after Param bytes of the answer
  StopAnswering,    // after Param more commands the logger hears nothing at all
  NoiseBefore,      // Param noise bytes (no STX among them) before the answer
  SplitAnswer,      // the answer comes in two halves, Param ms apart
};

struct Fault {
  FaultKind Kind = FaultKind::NoAnswer;
  std::string Command;  // two letters; empty: every command
  int Param = 0;
  int Times = 1;        // how often it acts (for AnswerOnAttempt: rounds); -1: always
  int Skip = 0;         // receipts of its command let through before it acts
};

struct LoggerKnobs {
  int RestartMs = 100;            // deaf after a reset
  int StoreMs = 50;               // storing before the ACK of a storing reset, "FC", "FK"
  int LiveIntervalMs = 10;        // between live value records while streaming
  bool RefuseChannelReadBack = false;   // "RR" refused
  bool RefuseWholeChannelRead = false;  // "CR" without parameter refused
  int WrongSumAnswers = 0;        // setting answers with a wrong sum line (-1: all)
  bool QQRefused = false;         // "QQ" answered with NAK
  bool QQProbeAckOnly = false;    // "QQ" "0" is a probe: ACK, no bank
  bool FaRefused = false;         // "FA" with a new address answered with NAK
  bool Kind4Trailer = true;       // bank number after the bank data of kind 4
  int VectorSize = 0;             // bytes per sampling vector; 0: the live record size
  int RawQuietMs = 200;           // an upload or flash block ends after this silence
  int BtScanMs = 300;             // wait reported by "BT" after "BS"
  char AckByte = 0x06;            // some loggers acknowledge with 0xFC
  std::vector<RejectEntry> Rejects;
};

struct LoggerCounters {
  int Frames = 0;                 // frames heard (addressed to it or broadcast)
  int Acks = 0, Naks = 0;
  int OversizeFrames = 0;         // setting frames longer than its buffer allows, refused
  int SumErrors = 0;              // setting packets with a bad sum, refused
  int IgnoredWhileRestarting = 0;
  int IgnoredByFault = 0;
  int Resets = 0;
  int BankAcks = 0, BankNaks = 0, BanksAborted = 0, BanksSent = 0;
  int LiveRecords = 0;
  int Uploads = 0, UploadSumErrors = 0;
  int FlashBlocks = 0;
  int UnknownCommands = 0;
};

class SimLogger {
 public:
  // lddText: the setting as settings text (an .LDD file's bytes).
  SimLogger(std::recursive_mutex& busLock, const std::string& lddText);

  // ---- for tests and the program (each takes the bus lock) ----
  int Address() const;               // the address it answers on now
  std::uint32_t Serial() const;
  int LineRate() const;              // serial rate it talks at now
  int BufferSize() const;            // the frame size it takes now
  bool Streaming() const;
  bool Restarting() const;
  std::vector<std::uint8_t> TransmitList() const;
  SettingStore Setting() const;      // a copy
  std::string SettingText() const;   // the whole text, without trailer
  std::string DealerText() const;
  std::string FactoryText() const;
  void SetDealerText(const std::string& text);   // also sets the status bit
  void SetFactoryText(const std::string& text);
  // Gives the logger another address and / or serial number at once (in its
  // setting and in what it answers on).
  void SetIdentity(std::optional<int> address, std::optional<std::uint32_t> serial);
  bool Recording() const;
  std::pair<int, int> ReplayMode() const;
  std::string QuickList() const;
  std::map<std::string, std::string> DisplayValues() const;  // "HL", "BR", "CO", "CM", "CS" -> last parameter
  std::vector<std::string> ZeroRequests() const;             // "PZ" parameters
  int CommandCount(const std::string& command) const;
  LoggerCounters Counters() const;
  void ResetCounters();

  // The knobs under the bus lock for the length of one expression:
  // logger.Knobs()->QQRefused = true.
  class KnobsAccess {
   public:
    KnobsAccess(std::recursive_mutex& lock, LoggerKnobs& knobs) : lock_(lock), knobs_(knobs) {}
    LoggerKnobs* operator->() { return &knobs_; }
    LoggerKnobs& operator*() { return knobs_; }

   private:
    std::unique_lock<std::recursive_mutex> lock_;
    LoggerKnobs& knobs_;
  };
  KnobsAccess Knobs() { return KnobsAccess(lock_, knobs_); }
  int AddFault(const Fault& fault);        // returns an id
  int FaultHits(int id) const;             // how often the fault acted
  void ClearFaults();
  void Revive();                           // undoes StopAnswering

  // Memory banks: explicit contents, or generated from the channel signals.
  void SetBank(int bank, std::vector<std::uint8_t> bytes);
  // Changes the setting text in place (the memory fields of an encoded memory).
  void EditSetting(const std::function<void(SettingStore&)>& edit);
  std::vector<std::uint8_t> BankData(int bank) const;      // the data bytes it sends for the bank
  std::vector<std::uint8_t> UploadedBank(int bank) const;  // what an "UL" stored
  std::string LastFlashBlock() const;
  // The raw value a channel (by position) has at a sample; tests may replace
  // the signal. Values are cut to the channel's bytes.
  using Signal = std::function<std::uint32_t(int position, std::uint64_t sample)>;
  void SetSignal(Signal signal);
  std::uint32_t SignalValue(int position, std::uint64_t sample) const;
  // The raw value record (all channels at their offsets) at a sample.
  std::vector<std::uint8_t> RawVector(std::uint64_t sample) const;
  // The live record with identifier id at a sample (19 bytes, STX..ETX).
  std::string LiveRecord(std::uint8_t id, std::uint64_t sample) const;
  bool UsesRecordNumbers() const;          // live identifiers are record numbers, not offsets
  std::uint64_t LiveSample() const;        // records sent so far

  // ---- for the link engine (bus lock held) ----
  bool Accepts(const Frame& frame) const;
  void HandleFrame(const Frame& frame, SimLink& link);
  bool InRawMode() const { return raw_.Active; }
  void FeedRaw(std::string_view bytes, SimLink& link);
  // A firmware block is hex text: a byte that is neither printable nor a
  // line end (a start byte, or what the line makes of a byte sent at another
  // rate) cannot belong to it and ends the block (the program polls the
  // logger right after sending it). The position of that byte in bytes (as
  // the logger hears them), or npos.
  std::size_t FlashBlockEnd(std::string_view bytes) const;
  void EndFlashBlock(SimLink& link);
  void LooseByte(std::uint8_t byte);
  void AbortBank();
  void Tick(SimLink& link);
  std::int64_t NextTimerMs() const;        // -1: none
  int Endpoint() const { return endpoint_; }
  int LiveEndpoint() const { return liveEndpoint_; }
  // The connection id closed (a command's or the live records').
  void OnLinkDropped(int endpoint);

 private:
  struct FaultState {
    Fault F;
    int Id = 0;
    int Hits = 0;
    int Seen = 0;
    int Skipped = 0;
  };
  struct RawReceive {
    bool Active = false;
    bool Flash = false;
    int Bank = 0;
    std::size_t Expected = 0;  // 0: until quiet
    std::string Data;
    std::int64_t LastByteMs = 0;
  };
  enum class Store { Closed, Dealer, Factory };

  // Answers
  void Reply(SimLink& link, std::string bytes, SendOptions extra = {});
  void Ack(SimLink& link, std::function<void()> after = {}, int delayMs = 0);
  void Nak(SimLink& link);
  void Framed(SimLink& link, const std::string& text);
  void SettingAnswer(SimLink& link, const std::string& text);

  // Commands
  void DoSettingRead(const Frame& f, SimLink& link);
  void DoSettingWrite(const Frame& f, SimLink& link);
  void DoReset(const Frame& f, SimLink& link);
  void DoRate(const Frame& f, SimLink& link, bool persistent);
  void DoLive(const Frame& f, SimLink& link);
  void DoBank(const Frame& f, SimLink& link);
  void DoStore(const Frame& f, SimLink& link, Store which);
  void DoFixAddress(const Frame& f, SimLink& link);

  bool ApplyFaults(const Frame& f, SimLink& link);  // false: not heard
  void MarkStoredText(int sizeField, std::uint32_t statusBit, std::size_t size);
  void StartRestart(SimLink& link, bool flash = false);
  void TakeActiveFromSetting();
  void SendLiveRecord(SimLink& link);
  void FinishRaw(SimLink& link);
  std::vector<std::uint8_t> DefaultTransmitList() const;
  std::size_t BankLength() const;
  int BlockLength() const;
  int Compression() const;
  int VectorBytes() const;
  std::string BankWire(int bank, bool withCheck, bool trailer) const;
  // Where each channel's bytes lie in a raw vector, read from the setting
  // once, so that a vector costs no more than its values: a bank is made of
  // thousands of them while the program waits for its first byte.
  struct VectorSlot {
    int Position = 0;
    int Resolution = 0;
    std::size_t Offset = 0;
    int Bytes = 0;  // at most 4 carry the value
  };
  struct VectorLayout {
    std::vector<VectorSlot> Slots;
    std::size_t Length = 0;
    bool BigEndian = false;
  };
  VectorLayout RawLayout() const;
  // The raw vector at a sample into out (layout.Length bytes, zeroed here).
  void FillRawVector(const VectorLayout& layout, std::uint64_t sample, std::uint8_t* out) const;

  std::recursive_mutex& lock_;
  SettingStore setting_;
  LoggerKnobs knobs_;
  LoggerCounters counters_;
  std::map<std::string, int> commandCounts_;
  std::vector<FaultState> faults_;
  int nextFaultId_ = 1;
  bool stopped_ = false;

  int address_ = 0;
  int lineRate_ = 38400;
  int bufferSize_ = 1024;
  std::int64_t restartUntil_ = -1;
  bool restartPending_ = false;
  bool flashRestart_ = false;
  int endpoint_ = 0;

  bool streaming_ = false;
  int liveEndpoint_ = 0;  // live records go where "RA" "0" came from
  bool liveInFlight_ = false;
  std::int64_t nextLiveMs_ = 0;
  std::size_t liveSlot_ = 0;
  std::uint64_t liveSample_ = 0;
  std::vector<std::uint8_t> transmitList_;

  Store store_ = Store::Closed;
  std::string storeBuffer_;
  std::string dealerText_, factoryText_;

  bool awaitingBankAck_ = false;
  std::map<int, std::vector<std::uint8_t>> banks_;
  std::map<int, std::vector<std::uint8_t>> uploaded_;
  std::string lastFlashBlock_;
  RawReceive raw_;

  bool recording_ = true;
  std::pair<int, int> replay_{0, 0};
  std::string quickList_;
  std::map<std::string, std::string> display_;
  std::vector<std::string> zeroRequests_;
  std::int64_t btScanUntil_ = -1;
  int wrongSumsLeft_ = 0;
  Signal signal_;

  // Per frame: how its answer goes out (faults).
  SendOptions frameOptions_;
  int frameNoise_ = 0;
  int frameSplitMs_ = -1;
  bool frameAnswered_ = false;
};

// Device-side rate rules: the rate code of "SB"/"TX" or a plain rate, and
// the code stored in the logger section.
std::optional<int> RateOfDeviceCode(const std::string& text);
std::uint32_t RateCodeOf(int rate);
int RateOfStoredCode(std::uint32_t code);

}  // namespace loggersim
