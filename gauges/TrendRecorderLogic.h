#pragma once
// The records of the eight-channel trend recorder and the numbers of its
// chart, without any widget: the record list with its overflow drop and
// separators, the record information, scale labels, curve rows, time labels
// and the values under the cursor.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTrendChannels = 8;
// A record whose time is this is a separator (recording was interrupted).
constexpr double kSeparatorTime = 0.0;

// The absolute digits of the eight channels. Kept whole: a 16-bit channel
// spans 0 ... 65535 from its lowest digit, which a 16-bit signed record
// would cut at 32767, and a 32-bit one 0 ... 2^32 − 1, beyond an Integer.
using ChArray = std::array<std::int64_t, kTrendChannels>;

struct SignRec {
  double Time = 0;
  ChArray Ch{};
};

struct TRecInfo {
  std::int32_t FirstDisplayedRec = 0;
  std::int32_t LastDisplayedRec = 0;
  std::uint32_t TotalRecords = 0;
  double FirstRecord = 0;
  double LastRecord = 0;
};

struct TVAtCursor {
  bool DataValid = false;
  std::int32_t RecordNo = 0;
  double Time = 0;
  // Double: a 32-bit channel's raw value reads whole.
  std::array<double, kTrendChannels> ValueCh{};
};

class TTrendRecords {
 public:
  int Count() const { return static_cast<int>(recs_.size()); }
  int LastIndex() const { return Count() - 1; }
  const SignRec& operator[](int i) const { return recs_[static_cast<std::size_t>(i)]; }
  void Append(const SignRec& r) { recs_.push_back(r); }
  void Clear() { recs_.clear(); }
  // Drops the `no` oldest records when at least no + 1 exist.
  bool DeleteRecords(int no);
  // How many records an append must drop first: with Flow on and the last
  // index at MaxRecords or beyond, last index + GridXPixel − MaxRecords.
  int OverflowDrop(bool flow, int maxRecords, int gridXPixel) const;
  // Five separator records at pos2 with the values of the record before it
  // (pos2 from 1 to the last index).
  bool AddSeparator(int pos2);
  // Zeros with fewer than two records.
  void UpdateInfo(TRecInfo& info) const;

 private:
  std::vector<SignRec> recs_;
};

// GridYSteps + 1 labels from the top end down: a channel's range from its
// ValueFrom over its span, or 0 … 100 for the percent scale.
std::vector<std::string> TrendScaleLabels(double from, double span, const std::string& format, int steps);
// The row of a stored digit above the base line; far-off rows are held just
// outside the chart (−1 … base + 1).
int TrendRow(int base, std::int64_t digit, float pixelPerDigit);
// A time label: TimeFormat when set, else the default time text.
std::string TrendTimeLabel(double time, const std::string& timeFormat);
std::string TrendDateLabel(double time);
