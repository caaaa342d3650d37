/*
 * Turns an instrument entry into a number or text, either from one channel's cached value or from
 * a calculation line. A calculation line is handled as text: the "#name" references are located,
 * the cached values are written in their place as numerals, and the evaluator then works on a
 * plain expression. Channels come from the shared list and values from the shared cache, so
 * results change with the cache. The formatting path prefers the channel over the line, while the
 * plain value path prefers the line.
 */
#include "live/EntryValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "live/ValueCache.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/TextHelpers.h"

namespace {
bool EndsName(char c) {
  switch (c) {
    case '!': case '&': case '(': case ')': case '*': case '+': case ',': case '-':
    case '/': case ';': case '<': case '=': case '>': case '^': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// FormatStr with every "0" a "#", or the hash mask of the channel's format.
std::string PictureOf(const std::string& formatStr, const T_Channel* channel) {
  if (formatStr.empty()) return channel ? FormatToHashMask(channel->Data.Format.Format) : std::string();
  std::string picture = formatStr;
  for (char& c : picture)
    if (c == '0') c = '#';
  return picture;
}
}  // namespace

// For "#A+1" with hashPos 0 the scan stops at "+", so End is 2 and the name "A". In "#"A-B"*2" the
// quotes hide the "-", End lands on "*", and the name loses its quotes: A-B.
TCalcLineRef CalcLineRefAt(std::string_view line, std::size_t hashPos) {
  TCalcLineRef ref;
  ref.Start = hashPos;
  std::size_t i = hashPos + 1;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && EndsName(c)) break;
  }
  ref.End = i;
  ref.Name = std::string(line.substr(hashPos + 1, i - hashPos - 1));
  if (ref.Name.size() >= 2 && ref.Name.front() == '"' && ref.Name.back() == '"')
    ref.Name = ref.Name.substr(1, ref.Name.size() - 2);
  return ref;
}

std::vector<TCalcLineRef> CalcLineRefs(std::string_view line) {
  std::vector<TCalcLineRef> refs;
  std::size_t pos = line.find('#');
  while (pos != std::string_view::npos) {
    refs.push_back(CalcLineRefAt(line, pos));
    // Continuing from End keeps a "#" inside a name from starting a second reference. End lies
    // beyond the "#", so the loop advances.
    pos = line.find('#', refs.back().End);
  }
  return refs;
}

// 1234.5 prints as 1.234500E+03 and is returned as 1.234500E+0003.
std::string CalcLineNumber(double v) {
  std::string s = FormatC("%.6E", v);
  const std::size_t e = s.find('E');
  if (e == std::string::npos || e + 2 > s.size()) return s;  // INF, NAN: the evaluator refuses them
  // The exponent with its sign and at least four digits.
  const char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  return s.substr(0, e + 1) + sign + digits;
}

T_Channel* TEntryValues::ChannelNamed(const std::string& name) const {
  if (!channels_) return nullptr;
  const int i = channels_->IndexOfName(name);
  return i < 0 ? nullptr : channels_->GetObject(i);
}

bool TEntryValues::CachedValue(const T_Channel& channel, float& v) const {
  // Channel numbers start at 1, cache positions at 0.
  return cache_.Read(static_cast<long long>(channel.Data.User.ChannelNr) - 1, v);
}

// Writes `missing` solely when there is a calculation line, so the caller must initialise it. A
// channel without a cached value counts as 0.
double TEntryValues::GetEntryValue(const T_Channel* channel, bool& missing, const std::string& calcLine) {
  if (!calcLine.empty()) return EvaluateCalcLine(calcLine, missing);
  float v = 0;
  if (channel && CachedValue(*channel, v)) return v;
  return 0;
}

int TEntryValues::GetEntryDigits(const T_Channel* channel) const {
  float v = 0;
  if (!channel || !CachedValue(*channel, v)) return 0;
  const double d = std::nearbyint(UncalibratedValue(channel->Data.Calc.Calibration, v));
  // The range is checked first because converting an out-of-range double to int is undefined.
  if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(d);
}

std::string TEntryValues::FormatEntryValue(const T_Channel* channel, bool& missing, const std::string& formatStr,
                                           const std::string& calcLine) {
  if (channel) {
    const double v = GetEntryValue(channel, missing, std::string());
    return FormatPicture(PictureOf(formatStr, channel), static_cast<float>(v));
  }
  if (calcLine.empty()) return std::string();
  const double v = EvaluateCalcLine(calcLine, missing);
  return FormatPicture(PictureOf(formatStr, nullptr), static_cast<float>(v));
}

// With A at 1.5, "#A*2" is evaluated as "1.500000E+0000*2". An unknown channel becomes 0 and sets
// `missing`, yet the rest is still evaluated.
double TEntryValues::EvaluateCalcLine(const std::string& calcLine, bool& missing) {
  missing = false;
  std::string text;
  text.reserve(calcLine.size());
  std::size_t from = 0;
  for (const TCalcLineRef& ref : CalcLineRefs(calcLine)) {
    text.append(calcLine, from, ref.Start - from);
    const T_Channel* ch = ChannelNamed(ref.Name);
    if (!ch) {
      missing = true;
      text += '0';
    } else {
      bool ignored = false;
      // The empty calculation line makes this a plain cache read, so evaluation does not recurse.
      text += CalcLineNumber(GetEntryValue(ch, ignored, std::string()));
    }
    from = ref.End;
  }
  text.append(calcLine, from, std::string::npos);
  expression_.SetExpression(text);
  try {
    return static_cast<double>(expression_.AnalyzeExpression());
  } catch (...) {
    return 0;
  }
}

// A channel named twice in the line is announced twice; unknown names are passed over.
void TEntryValues::RegisterCalcLineChannels(const std::string& calcLine,
                                            const std::function<void(T_Channel&)>& channelAdded) const {
  for (const TCalcLineRef& ref : CalcLineRefs(calcLine))
    if (T_Channel* ch = ChannelNamed(ref.Name)) channelAdded(*ch);
}
