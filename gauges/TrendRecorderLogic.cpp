/*
 * Holds the recorder's records in order of appending, oldest at index 0, and turns digits, spans
 * and times into chart rows and label texts. OverflowDrop just returns a count; removing the
 * records takes a DeleteRecords call, which refuses 0.
 */
#include "gauges/TrendRecorderLogic.h"

#include <cmath>

#include "settings/TextHelpers.h"

bool TTrendRecords::DeleteRecords(int no) {
  if (no <= 0 || Count() < no + 1) return false;
  recs_.erase(recs_.begin(), recs_.begin() + no);
  return true;
}

int TTrendRecords::OverflowDrop(bool flow, int maxRecords, int gridXPixel) const {
  if (!flow || LastIndex() < maxRecords) return 0;
  // Makes room for a whole grid step at once. With maxRecords 1000, gridXPixel 50 and last index
  // 1000 the result is 50, which leaves the last index at 950.
  return LastIndex() + gridXPixel - maxRecords;
}

bool TTrendRecords::AddSeparator(int pos2) {
  if (pos2 < 1 || pos2 > LastIndex()) return false;
  SignRec sep = recs_[static_cast<std::size_t>(pos2 - 1)];
  sep.Time = kSeparatorTime;
  recs_.insert(recs_.begin() + pos2, 5, sep);
  return true;
}

void TTrendRecords::UpdateInfo(TRecInfo& info) const {
  if (Count() < 2) {
    info.TotalRecords = 0;
    info.FirstRecord = 0;
    info.LastRecord = 0;
    return;
  }
  info.TotalRecords = static_cast<std::uint32_t>(Count());
  info.FirstRecord = recs_.front().Time;
  info.LastRecord = recs_.back().Time;
}

std::vector<std::string> TrendScaleLabels(double from, double span, const std::string& format, int steps) {
  std::vector<std::string> labels;
  for (int k = 0; k <= steps; ++k) labels.push_back(FormatFloat(format, from + span - span * k / steps));
  return labels;
}

int TrendRow(int base, std::int64_t digit, float pixelPerDigit) {
  const double y = base - std::nearbyint(static_cast<double>(digit) * pixelPerDigit);
  // The limits are tested on the double, because converting one beyond the int range is undefined.
  // Base 200, digit 100 and 0.5 pixels per digit give row 150.
  if (!std::isfinite(y) || y < -1) return -1;
  if (y > base + 1) return base + 1;
  return static_cast<int>(y);
}

std::string TrendTimeLabel(double time, const std::string& timeFormat) {
  return FormatDateTime(timeFormat.empty() ? std::string("hh:nn:ss") : timeFormat, time);
}

std::string TrendDateLabel(double time) { return FormatDateTime("ddddd", time); }
