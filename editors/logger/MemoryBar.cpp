/*
 * Turns a logger's memory counters into finished texts, byte sizes and pixel widths, without
 * drawing anything itself. ComputeMemoryBar works from top to bottom on one TLoggerMemory: it asks
 * the input's callbacks for the vector size and time, writes them into the setting and calculates
 * on with them, so the order of its blocks matters. ComputeWrapAroundBox only reads the setting,
 * and its duration rests on the vector size and time stored there. Both recognise wrap-around
 * storage by the same bit of Status.Mode.
 */
#include "editors/logger/MemoryBar.h"

#include "settings/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr std::int32_t kWrapAroundBit = 0x8000;
constexpr double kMB = 1048576.0;

std::string MemoryBarTrim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Rounds half to even; nullopt-like `ok` false when out of the 64-bit range.
std::int64_t RoundChecked(double v, bool& ok) {
  // The limits lie just inside the 64-bit range, so the cast below can't overflow. `ok` is cleared
  // on failure but not set on success: callers start it at true, and one failure then carries
  // through later calls.
  if (!std::isfinite(v) || v <= -9.2e18 || v >= 9.2e18) {
    ok = false;
    return 0;
  }
  return static_cast<std::int64_t>(std::nearbyint(v));
}

// The picture's decimal mark comes out as ","; the page shows a point.
std::string PictureText(std::string_view picture, double v) {
  std::string s = MemoryBarTrim(FormatPicture(picture, v));
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

std::string TwoDecimals(double v) { return FormatC("%.2f", v); }

// The range includes 7, which ComputeMemoryBar also treats apart: it asks for no recording times,
// and a vector size of 0 costs it no space.
bool CompressedVector(std::int32_t compression) { return compression >= 4 && compression <= 11; }

// The memory kinds whose Pointer counts the recorded sectors of 512 bytes.
bool SectorCounted(std::int32_t compression) { return compression == 0 || compression == 2; }

}  // namespace

TMemoryBarView ComputeMemoryBar(TLoggerSetting& Setting, const TMemoryBarInput& Input, int BarWidth) {
  TMemoryBarView v;
  TLoggerMemory& m = Setting.Memory;
  const bool wrap = (Setting.Status.Mode & kWrapAroundBit) != 0;
  v.Full = wrap && m.SpeicherLaeufe > 0;
  v.Figures.emplace_back("Akt Bank", std::to_string(m.AktBank));
  v.Figures.emplace_back("Pointer", std::to_string(m.Pointer));
  v.Figures.emplace_back("Memory runs", std::to_string(m.SpeicherLaeufe));

  // Calling an empty std::function would throw, so the callback itself is tested too. The size it
  // brings is stored before the Vectorsize line is built from it.
  if (Input.ChannelRead && m.Compression != 7 && Input.RecordingTimes) {
    const TRecordingFigures r = Input.RecordingTimes();
    m.VectorSize = r.VectorSize;
    v.Figures.emplace_back("Max. recordingtime", SecondsToText(r.MaxSeconds));
    v.Figures.emplace_back("Remaining recordingtime", SecondsToText(r.MaxSeconds - r.RecordedSeconds));
  } else {
    v.Figures.emplace_back("Max. recordingtime", "unknown");
    v.Figures.emplace_back("Remaining recordingtime", "unknown");
  }

  if (CompressedVector(m.Compression))
    v.Figures.emplace_back("Vectorsize", std::to_string(m.VectorSize));
  else if (m.VectorSize == 0)
    v.Figures.emplace_back("Vectorsize", "0 --> 0 " + Input.VectorsPerSectorText);
  else
    v.Figures.emplace_back("Vectorsize", std::to_string(m.VectorSize) + " --> " + std::to_string(512 / m.VectorSize) +
                                             " " + Input.VectorsPerSectorText);

  if (Setting.Comm.Adresse >= 240) {
    v.Figures.emplace_back("Data rate", "-");
  } else {
    // This may replace the VectorSize used so far; the rate, the lost space and the used bytes
    // below take the new one. For addresses from 240 up it is skipped and the stored values stay.
    if (Input.VectorSizeAndInterval) {
      const TVectorFigures f = Input.VectorSizeAndInterval();
      m.VectorSize = f.VectorSize;
      m.VectorTime = f.VectorTime;
    }
    // A time of 0 or less gives 0 for both rates, and so does a failure of either. 91 bytes every
    // 0.5 s give 182 byte/s and (91 + 9) * 10 / (0.5 * 8) = 250 Telemetry.
    bool ok = m.VectorTime > 0;
    const std::int64_t rate = ok ? RoundChecked(m.VectorSize / m.VectorTime, ok) : 0;
    const std::int64_t telemetry = ok ? RoundChecked((m.VectorSize + 9.0) * 10.0 / (m.VectorTime * 8.0), ok) : 0;
    v.Figures.emplace_back("Data rate", std::to_string(ok ? rate : 0) + " byte/s (" +
                                            std::to_string(ok ? telemetry : 0) + " Telemetry)");
  }

  // Later lines override earlier ones, so keep their order. Vectors of 100 bytes leave 512 % 100 =
  // 12 bytes, about 2.34 % of a sector.
  double lost = 0;
  if (m.VectorSize >= 512) lost = 100;
  if (m.VectorSize >= 1 && m.VectorSize <= 511) lost = (512 % m.VectorSize) * 100.0 / 512.0;
  if (m.Compression == 1 || CompressedVector(m.Compression)) lost = 0;
  if (m.VectorSize == 0 && m.Compression != 7) lost = 100;
  v.Figures.emplace_back("Lost space in Sector", PictureText("###.##", lost) + " %");

  // Sizes; an impossible figure makes both 0.
  bool ok = true;
  std::int64_t total = m.AnzBank < 1 ? 0 : std::int64_t{m.BankSize} * m.AnzBank;
  std::int64_t used = std::int64_t{m.BankSize} * m.AktBank + m.Pointer;
  // Kinds 0 and 2 count the whole recording in 512-byte sectors (the
  // download reads Pointer sectors), so the box shows what the download gets.
  if (SectorCounted(m.Compression)) used = std::int64_t{m.Pointer} * 512;
  if (m.Compression == 1)
    used = RoundChecked(double(m.Pointer) * m.VectorSize * 0.7 + double(m.BankSize) * m.AktBank, ok);
  // With wrap-around on, the recording has StopAdresse banks to itself, so they replace the bank
  // count in the total.
  if (wrap) total = std::int64_t{m.BankSize} * m.StopAdresse;
  if (!ok || total < 0 || used < 0) total = used = 0;

  const bool hasData = m.Pointer > 1 || m.AktBank > 0 || (wrap && m.SpeicherLaeufe > 0);
  v.DownloadEnabled = (Input.Connected && Setting.Comm.Adresse < 240 && hasData) || Input.MemoryDumpMode;

  // Capped so that the free size can't go negative and the widths below stay within BarWidth.
  if (used > total) used = total;
  v.Total = total;
  v.Used = used;

  if (v.Full) {
    v.SizeText = TwoDecimals(total / kMB) + " MB";
    v.UsedText = v.SizeText;
    v.FreeText = "0.00 MB <--> 100 %";
  } else {
    v.SizeText = TwoDecimals(total / kMB) + " MB";
    v.UsedText = TwoDecimals(used / kMB) + " MB";
    // With 1 of 4 MB used this reads "3.00 MB <--> 75 %"; a total of 0 must not reach the
    // division.
    const std::int64_t free = total - used;
    const std::string freeText = TwoDecimals(free / kMB) + " MB <--> ";
    v.FreeText = total > 0 ? freeText + std::to_string(std::int64_t(std::nearbyint(100.0 * free / total))) + " %"
                           : freeText + "0 %";
  }

  if (v.Full) {
    v.Colour = TBarColour::Green;
    v.FilledWidth = BarWidth;
    // Without a total there is no position to mark.
    v.MarkVisible = total > 0;
    if (v.MarkVisible) v.MarkOffset = int(std::nearbyint(double(BarWidth) * used / total));
  } else if (total > 0) {
    v.Colour = TBarColour::Blue;
    v.FilledWidth = int(std::nearbyint(double(used) / total * BarWidth));
  } else {
    v.Colour = TBarColour::Red;
    v.FilledWidth = BarWidth;
  }
  return v;
}

TWrapAroundView ComputeWrapAroundBox(const TLoggerSetting& Setting) {
  TWrapAroundView w;
  w.Active = (Setting.Status.Mode & kWrapAroundBit) != 0;
  if (!w.Active) return w;
  const TLoggerMemory& m = Setting.Memory;
  // With 8 banks, a StopAdresse of 12 gives the range 1 to 12, and a StopAdresse of 0 gives 0 to
  // 8.
  w.SliderMin = std::min(1, m.StopAdresse);
  w.SliderMax = std::max(m.AnzBank, m.StopAdresse);
  w.SliderValue = m.StopAdresse;
  w.BlocksText = std::to_string(m.StopAdresse);
  const double amount = double(m.StopAdresse) * m.BankSize;
  // Both limits belong to the smaller unit: exactly 1073741824 bytes count as 1024 mb, exactly
  // 1048576 as 1024 kb.
  if (amount > 1073741824.0)
    w.MemoryText = PictureText("####.##", amount / 1073741824.0) + " gb";
  else if (amount <= 1048576.0)
    w.MemoryText = PictureText("####.##", amount / 1024.0) + " kb";
  else
    w.MemoryText = PictureText("####.##", amount / 1048576.0) + " mb";
  std::int64_t seconds = 0;
  if (m.VectorSize != 0) {
    // Vectors per bank times seconds per vector times banks: 65536 / 64 * 0.5 * 4 = 2048 s. The
    // cast keeps the first division from dropping its fraction.
    const double s = double(m.BankSize) / m.VectorSize * m.VectorTime * m.StopAdresse;
    bool ok = true;
    seconds = RoundChecked(s, ok);
    if (!ok) seconds = 0;
  }
  w.TimeText = SecondsToText(seconds);
  return w;
}

std::int32_t WrapAroundBlocks(const TLoggerMemory& Memory) {
  // The inner max keeps the upper limit from falling below 1, which std::clamp doesn't allow. With
  // 8 banks, 12 becomes 8 and 0 becomes 1.
  return std::clamp(Memory.StopAdresse, 1, std::max(1, Memory.AnzBank));
}
