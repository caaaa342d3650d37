#pragma once
// The value of an instrument entry: a channel's cached value, its raw
// digits, its formatted text, or the result of a calculation line over
// channels ("#" followed by a channel name). The board owns one of these
// with its value cache and the logger's channels.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/StZorqExpression.h"

class T_Channel;
class T_Channels;
class TValueCache;

// One channel reference of a calculation line: the "#" at Start, the text
// up to End (exclusive), and the name as it is looked up.
struct TCalcLineRef {
  std::size_t Start = 0, End = 0;
  std::string Name;
};
// The reference whose "#" stands at hashPos. The name runs up to the first
// of ! & ( ) * + , - / ; < = > ^ | ~ outside double quotes, or to the end;
// quotes stay in it, except a pair that encloses the whole name.
TCalcLineRef CalcLineRefAt(std::string_view line, std::size_t hashPos);
// Every reference of the line, left to right.
std::vector<TCalcLineRef> CalcLineRefs(std::string_view line);
// A value as the evaluator reads it back: scientific notation with seven
// significant digits, "." as the decimal separator.
std::string CalcLineNumber(double v);

class TEntryValues {
 public:
  // channels: the logger's channels (may be none).
  TEntryValues(const TValueCache& cache, const T_Channels* channels) : cache_(cache), channels_(channels) {}

  double GetEntryValue(const T_Channel* channel, bool& missing, const std::string& calcLine);
  int GetEntryDigits(const T_Channel* channel) const;
  std::string FormatEntryValue(const T_Channel* channel, bool& missing, const std::string& formatStr,
                               const std::string& calcLine);
  // 0 for a line with a syntax error; Missing when a named channel does not exist.
  double EvaluateCalcLine(const std::string& calcLine, bool& missing);
  // Each reference of the line to an existing channel is announced.
  void RegisterCalcLineChannels(const std::string& calcLine, const std::function<void(T_Channel&)>& channelAdded) const;

  // The text the evaluator analysed last (for tests and the log).
  const std::string& LastExpression() const { return expression_.Expression(); }

 private:
  bool CachedValue(const T_Channel& channel, float& v) const;
  T_Channel* ChannelNamed(const std::string& name) const;

  const TValueCache& cache_;
  const T_Channels* channels_;
  TStZorqExpression expression_;
};
