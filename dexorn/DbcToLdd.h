#pragma once
// DBC to channel description conversion: every CAN signal of a CAN database
// (DBC file) becomes one CAN input channel; the channels are written as the
// channel sections of a settings text (.LDD file).
//
// One TDbcToLdd object holds the state of one conversion, so conversions on
// different threads never share anything.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/Channels.h"

// What a conversion shows the user: the progress of its first pass and its
// messages. Texts are Windows-1252 bytes.
class TDbcConversionUi {
public:
  virtual ~TDbcConversionUi() = default;
  virtual void OpenProgressWindow(const std::string& caption) = 0;
  virtual void SetProgressMax(int max) = 0;
  virtual void StepProgress() = 0;
  virtual void CloseProgressWindow() = 0;
  virtual void ShowMessageHidingStatus(const std::string& text) = 0;
};

// Shows nothing: for conversions without a user (fuzzing, benchmarks).
class TQuietDbcConversionUi : public TDbcConversionUi {
public:
  void OpenProgressWindow(const std::string&) override {}
  void SetProgressMax(int) override {}
  void StepProgress() override {}
  void CloseProgressWindow() override {}
  void ShowMessageHidingStatus(const std::string&) override {}
};

// The text of a DBC file as Windows-1252 bytes: a UTF-8 or UTF-16 byte-order
// mark selects that encoding, otherwise the bytes are taken as they are.
std::string DecodeDbcText(std::string_view fileBytes);

// Lines of a text; CR LF, LF and a lone CR all end a line.
std::vector<std::string> SplitDbcLines(std::string_view text);

class TDbcToLdd {
public:
  explicit TDbcToLdd(TDbcConversionUi& ui);

  // Both passes over the lines of one DBC file. Throws EDbcConversionError
  // when a message identifier cannot be read (the conversion cannot go on).
  void ConvertLines(const std::vector<std::string>& lines, const std::string& caption);

  // The channels made so far, in the order of the signal lines.
  T_Channels& Channels() { return channels_; }

private:
  // First pass; pos_ is the head of the line list (lines before it are
  // consumed).
  bool ListEmpty() const { return pos_ >= lines_->size(); }
  const std::string& FirstLine() const { return (*lines_)[pos_]; }
  void SkipToNextMessage();
  void ParseDbcMessage();
  void FindMultiplexerByte(const std::string& line);
  void ParseDbcSignal(int32_t identifier, const std::string& line);
  void AddCanChannel(const std::string& name, const std::string& unit, int32_t identifier,
                     int32_t startBit, int32_t length, float factor, float offset, bool isSigned,
                     bool intel, bool multiplexed, int32_t multiplexerByte,
                     int32_t multiplexerValue);

  // Second pass.
  void IndexChannels();
  void ApplySignalComments(std::string_view line);
  void ApplyCycleTimes(std::string_view line);
  void ApplySignalValueTypes(std::string_view line);

  TDbcConversionUi& ui_;
  const std::vector<std::string>* lines_ = nullptr;
  std::size_t pos_ = 0;
  int32_t DbcMultiplexerByte = 0;
  bool DbcExtendedMessage = false;
  T_Channels channels_;
  // Channel positions by message identifier, for the second pass.
  std::unordered_multimap<int32_t, int> byIdentifier_;
};

// A failure that ends the conversion; what() is the text shown to the user.
class EDbcConversionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The conversion's progress window and messages: the shared status window
// and the message boxes of the application frame.
class TFrameDbcConversionUi : public TDbcConversionUi {
public:
  void OpenProgressWindow(const std::string& caption) override;
  void SetProgressMax(int max) override;
  void StepProgress() override;
  void CloseProgressWindow() override;
  void ShowMessageHidingStatus(const std::string& text) override;
};

// The whole conversion of a DBC file into an .LDD file; true when the .LDD
// file was written. A failure leaves no .LDD file behind and is shown
// through the UI; nothing is thrown.
bool ConvertDbcFileToLdd(const std::string& dbcPath, const std::string& lddPath,
                         TDbcConversionUi& ui);
