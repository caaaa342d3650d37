#pragma once
// DBC to channel description conversion: every CAN signal of a CAN database
// (DBC file) becomes one CAN input channel; the channels are written as the
// channel sections of a settings text (.LDD file).
//
// One TDbcToLdd object holds the state of one conversion, so conversions on
// different threads never share anything.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "settings/Channels.h"
#include "settings/SettingTextContext.h"

// What a conversion shows the user: the progress of its first pass, its
// messages and the lines it left out. Texts are Windows-1252 bytes.
class TDbcConversionUi {
public:
  virtual ~TDbcConversionUi() = default;
  virtual void OpenProgressWindow(const std::string& caption) = 0;
  virtual void SetProgressMax(int max) = 0;
  virtual void StepProgress() = 0;
  virtual void CloseProgressWindow() = 0;
  virtual void ShowMessageHidingStatus(const std::string& text) = 0;
  // A line of the status window's text: each signal line left out is
  // named there, however many there are.
  virtual void AddStatusText(const std::string& text) = 0;
};

// Shows nothing: for conversions without a user (fuzzing, benchmarks).
class TQuietDbcConversionUi : public TDbcConversionUi {
public:
  void OpenProgressWindow(const std::string&) override {}
  void SetProgressMax(int) override {}
  void StepProgress() override {}
  void CloseProgressWindow() override {}
  void ShowMessageHidingStatus(const std::string&) override {}
  void AddStatusText(const std::string&) override {}
};

// The text of a DBC file as Windows-1252 bytes: a UTF-8 or UTF-16 byte-order
// mark selects that encoding, otherwise the bytes are taken as they are.
std::string DecodeDbcText(std::string_view fileBytes);

// Lines of a text; CR LF, LF and a lone CR all end a line.
std::vector<std::string> SplitDbcLines(std::string_view text);

// The fields of a signal's channel record that the conversion sets, but
// for its texts.
struct TDbcSignalFields {
  int32_t Identifier = 0;  // Params.P1
  int32_t Layout = 0;      // Params.P2
  int32_t Multiplex = 0;   // Params.P3
  int32_t Mode = 0x40;
  int32_t Resolution = 16;
  int32_t DataType = 0;
  bool GotDataType = false;
  float Factor = 1;
  float Offset = 0;
  float Sampling = 400;
};

// One converted signal. Its texts are already cut to their field lengths;
// they live in the conversion's memory.
struct TDbcSignal : TDbcSignalFields {
  using allocator_type = std::pmr::polymorphic_allocator<>;
  TDbcSignal() = default;
  explicit TDbcSignal(const allocator_type& memory) : Name(memory), Unit(memory), Comment(memory) {}
  TDbcSignal(const TDbcSignal& other, const allocator_type& memory)
      : TDbcSignalFields(other), Name(other.Name, memory), Unit(other.Unit, memory), Comment(other.Comment, memory) {}
  TDbcSignal(TDbcSignal&& other, const allocator_type& memory)
      : TDbcSignalFields(other),
        Name(std::move(other.Name), memory),
        Unit(std::move(other.Unit), memory),
        Comment(std::move(other.Comment), memory) {}
  TDbcSignal(const TDbcSignal&) = default;
  TDbcSignal(TDbcSignal&&) = default;
  TDbcSignal& operator=(const TDbcSignal&) = default;
  TDbcSignal& operator=(TDbcSignal&&) = default;

  std::pmr::string Name{};
  std::pmr::string Unit{};
  std::pmr::string Comment{};
};

// Why a signal line was left out without a message of its own; the lines
// are counted per reason and shown in one message at the end.
enum class TDbcRefusal { StartBit, Length, MultiplexerValue, SwitchByte, SwitchRefused, SingleRange, Count };

using TDbcSignals = std::pmr::vector<TDbcSignal>;

class TDbcToLdd {
public:
  // `memory` holds what one conversion takes (the signals, their texts and
  // indexes); the default heap when none is given.
  explicit TDbcToLdd(TDbcConversionUi& ui, std::pmr::memory_resource* memory = std::pmr::get_default_resource());

  // Both passes over the lines of one DBC text. Throws EDbcConversionError
  // when a message identifier cannot be read (the conversion cannot go on).
  void ConvertText(std::string_view text, const std::string& caption);
  void ConvertLines(const std::vector<std::string>& lines, const std::string& caption);

  // The signals converted, in the order of the signal lines.
  const TDbcSignals& Signals() const { return signals_; }
  // The same as channel records (made on first use after a conversion).
  T_Channels& Channels();

  // The channel record of signal `index` in the form the .LDD file holds
  // it (numbered, storage type settled, sampling capped at the main rate),
  // written over `record`, which was cleared with main sampling 400 once
  // and has since only been given to this function.
  void FillLddRecord(int index, TLoggerChannel& record);

  // Appends the .LDD file's channel section of signal `index`: the settings
  // text writer's section of that record, built directly for the records
  // this conversion makes (they differ in a few fields only); a text the
  // writer would have to change goes through the writer itself.
  void AppendLddSection(int index, std::string& text);
  void AppendLddSection(int index, std::pmr::string& text);

  // The signal lines left out for a reason of their own (not the messages
  // that show by themselves): how many, and the one message naming them;
  // empty when there are none.
  int RefusedCount() const { return refusedTotal_; }
  std::string RefusedSummary() const;

private:
  void Convert(std::string_view text, const std::string& caption);
  template <class Text>
  void AppendSection(int index, Text& text);

  // First pass; pos_ is where the head of the line list starts in the text
  // (lines before it are consumed).
  bool ListEmpty() const { return pos_ >= text_.size(); }
  std::string_view FirstLine() const { return LineAt(pos_, nullptr); }
  void DeleteFirstLine() { LineAt(pos_, &pos_); }
  // The line starting at `at`; `next` (when given) gets where the next one
  // starts.
  std::string_view LineAt(std::size_t at, std::size_t* next) const;
  void SkipToNextMessage();
  void ParseDbcMessage();
  void FindMultiplexerByte(std::string_view line);
  void ParseDbcSignal(int32_t identifier, std::string_view line);
  void Refuse(TDbcRefusal reason, std::string_view line, const std::string& why);

  // Second pass.
  void IndexSignals();
  void ApplySignalComments(std::string_view line);
  void ApplyCycleTimes(std::string_view line);
  void ApplySignalValueTypes(std::string_view line);

  void FillChannel(const TDbcSignal& s, TLoggerChannel& c);

  TDbcConversionUi& ui_;
  // The text of the running conversion; it is the caller's and is let go
  // before the conversion returns.
  std::string_view text_;
  std::size_t pos_ = 0;
  int32_t DbcMultiplexerByte = 0;
  // The switch line of the current message when it was itself left out;
  // its multiplexed signals are then left out naming it.
  std::string refusedSwitch_;
  bool DbcExtendedMessage = false;
  TDbcSignals signals_;

  // Signal positions for the second pass: open addressing, each slot the
  // first signal of its key (-1: empty), Next the further signals of the
  // same key in file order.
  struct SignalTable {
    explicit SignalTable(std::pmr::memory_resource* memory) : Slots(memory), Next(memory) {}
    // Empty, its memory given back.
    void Clear() {
      std::pmr::vector<int>(Slots.get_allocator()).swap(Slots);
      std::pmr::vector<int>(Next.get_allocator()).swap(Next);
      Mask = 0;
    }
    std::pmr::vector<int> Slots;
    std::pmr::vector<int> Next;
    std::size_t Mask = 0;
  };
  SignalTable byId_, byName_, byUpperName_;
  std::pmr::vector<std::pmr::string> upperNames_;
  bool upperIndexed_ = false;

  // Integer calibration (Multi, Divi, Offset) by factor and offset: DBC
  // files repeat a few scalings over thousands of signals.
  std::unordered_map<uint64_t, std::array<int32_t, 3>> integerCalibration_;

  // The record and writer state for sections that go through the writer.
  std::unique_ptr<TLoggerChannel> writerRecord_;
  std::unique_ptr<TSettingTextContext> writerContext_;

  int refusedTotal_ = 0;
  std::array<int, static_cast<int>(TDbcRefusal::Count)> refusedBy_{};
  std::vector<std::string> firstRefused_;

  T_Channels channels_;
  bool channelsMade_ = false;
};

// A failure that ends the conversion; what() is the text shown to the user.
class EDbcConversionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The conversion's progress window and messages: the shared status window
// and the message boxes of the application frame. The window is updated,
// and pending events processed, at most every 50 ms and once at the end:
// per line the window would cost far more than the conversion.
class TFrameDbcConversionUi : public TDbcConversionUi {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kUpdateInterval{50};

  // clock: the time source (empty: the steady clock).
  explicit TFrameDbcConversionUi(Clock clock = {});

  void OpenProgressWindow(const std::string& caption) override;
  void SetProgressMax(int max) override;
  void StepProgress() override;
  void CloseProgressWindow() override;
  void ShowMessageHidingStatus(const std::string& text) override;
  void AddStatusText(const std::string& text) override;

private:
  std::chrono::steady_clock::time_point Now() const;
  void UpdateWindow();

  Clock clock_;
  long long steps_ = 0;
  long long shown_ = 0;
  std::chrono::steady_clock::time_point lastUpdate_{};
};

// Writes bytes to a file descriptor as ::write does; tests put a failing
// one in its place.
using TDbcWriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);

// The whole conversion of a DBC file into an .LDD file; true when the .LDD
// file was written. The file is written under a temporary name in the
// target's folder and renamed when complete, so a failed or killed
// conversion never leaves a partial .LDD file. A failure is shown through
// the UI; nothing is thrown.
bool ConvertDbcFileToLdd(const std::string& dbcPath, const std::string& lddPath, TDbcConversionUi& ui,
                         TDbcWriteFunction write = nullptr);
