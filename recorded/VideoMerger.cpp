/*
 * Merges camera measurements into a logger measurement, working on files in both folders.
 * VideoMerger selects candidate folders by marker and stamp, hands them one by one to
 * MergeVideoMeasurement and notes a success in the logger's .HED file, which keeps a later run
 * from merging the same path again. Inside a merge the order matters: the main sampling rates are
 * made equal first, because displacement and length are counted in scans of that rate and the byte
 * positions are derived from them. Then follow the channel list, the video copy, the channel data
 * and last the marks of the covered scans.
 */
#include "recorded/VideoMerger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "frame/MessageBoxes.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexChannel = "VIDEO_FILE_INDEX_0";
constexpr std::int32_t kIndexTyp = 0x10;

std::string VideoMergerUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strips trailing separators of either kind so that "/" and a file name can be appended:
// "/ev/A.MES//" gives "/ev/A.MES". The size test leaves a lone "/" as it is.
std::string VideoMergerFolder(const std::string& mes) {
  std::string s = mes;
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

std::string Base(const std::string& mes) { return MakeFolderFileBase(VideoMergerFolder(mes)); }

// Falls back on the path as given when no match is found, so the result can also name a file that
// is yet to be created.
std::string NoCase(const std::string& path) { return platform::FindPathNoCase(path).value_or(path); }

// The data file of a channel with extension ext in the measurement; empty
// when base name and extension do not make one file name.
std::string ChannelFile(const std::string& mes, std::string ext) {
  while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  const std::string base = Base(mes);
  const auto component = platform::MakePathComponent(fs::path(base).filename().string() + "." + ext);
  if (!component) {
    ProtError("Channel extension " + ext + " gives no usable file name");
    return {};
  }
  // An existing file whose name differs only in case is reused here, instead of a second one being
  // made beside it.
  return NoCase(VideoMergerFolder(mes) + "/" + *component);
}

// At most limit bytes from the start of the file.
std::vector<char> VideoMergerReadAll(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  // Opened at the end so that tellg gives the length; the read starts after seeking back to 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto end = in.tellg();
  // tellg gives -1 on failure; the max turns that into an empty buffer instead of a huge size.
  std::vector<char> data(std::min(static_cast<std::size_t>(std::max<std::streamoff>(end, 0)), limit));
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // After a short read the buffer shrinks to the bytes that really came, so size() never counts
  // unread zeros.
  data.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return data;
}

// Takes the list apart into lines without their line ends, whether "\n" or "\r\n". A missing or
// empty file gives no lines and therefore false, before the parser is asked.
bool ReadChannels(const std::string& ddd, T_Channels& list) {
  std::ifstream in(NoCase(ddd), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return !lines.empty() && ReadChannelSettingText(lines, list);
}

// This channel carries the displacement and no measured signal. FindDisplacement reads it, while
// the merged channel list and the data copy leave it out.
bool IsRecScans(const T_Channel& c) { return VideoMergerUpper(c.Data.Name.Name.str()) == "RECSCANS"; }

// Scans per value; 0 (with a log line) for a channel without rate or width.
std::int64_t ScansPerValue(const TLoggerChannel& d) {
  // With a main rate of 1000 and a channel rate of 100 the ratio is 10: one value stands for ten
  // scans.
  const double ratio = d.Status.Sampling != 0 ? std::nearbyint(d.Status.MainSampling / static_cast<double>(d.Status.Sampling)) : 0;
  // Callers divide by the width and by this result, so zero must not get through. The negated
  // comparison also catches NaN, which a plain "ratio < 1" would let pass.
  if (d.User.Storage == 0 || !(ratio >= 1) || ratio > 1e9) {
    ProtError("Channel " + d.Name.Name.str() + " has no width or rate; skipped");
    return 0;
  }
  return static_cast<std::int64_t>(ratio);
}

// Closes the status window on every way out of VideoMerger, the early returns and exceptions
// included.
struct StatusGuard {
  ~StatusGuard() { CloseStatusWindow(); }
};

}  // namespace

// ".ABC" becomes ".XABC" and "ABC" becomes "XABC". At most four characters of the old extension
// are kept, so ".ABCDE" gives ".XABCD".
std::string XExtension(const std::string& E) {
  if (!E.empty() && E[0] == '.') return ".X" + E.substr(1, 4);
  return "X" + E.substr(0, 4);
}

// The first channel of each list stands for its whole list; the higher of the two rates is then
// written to all channels of both. The channels' own rates stay, so the scans per value change: a
// channel of 100 whose main rate rises from 500 to 1000 goes from 5 to 10 scans per value. With an
// empty list nothing is changed.
void AlignMainSampling(T_Channels& A, T_Channels& B) {
  if (A.Count() == 0 || B.Count() == 0) {
    ProtError("Empty channel list! Unable to set mainsamplingrate!");
    return;
  }
  const std::int32_t a = A[0]->Data.Status.MainSampling, b = B[0]->Data.Status.MainSampling;
  const std::int32_t r = std::max(a, b);
  if (a == b) {
    ProtWrite("All channels allready with same main sampling rate " + std::to_string(r));
    return;
  }
  for (T_Channels* list : {&A, &B})
    for (int i = 0; i < list->Count(); ++i) (*list)[i]->Data.Status.MainSampling = r;
  ProtWrite("All channels set to higher main sampling rate " + std::to_string(r));
}

// The first nonzero value in the file of the first RECSCANS channel is the displacement in scans;
// leading zeros are passed over. Without such a channel, without its file or with zeros alone the
// result is 0.
std::int64_t FindDisplacement(const T_Channels& A, const std::string& VideoMes) {
  std::int64_t value = 0;
  for (int i = 0; i < A.Count(); ++i) {
    if (!IsRecScans(*A[i])) continue;
    const TLoggerChannel& d = A[i]->Data;
    const std::string file = ChannelFile(VideoMes, d.User.Extension.str());
    const std::vector<char> bytes = file.empty() ? std::vector<char>{} : VideoMergerReadAll(file);
    // The amount of Storage is the width in bytes and its sign picks the number format in the
    // switch below: 4 is read as float, -4 as a signed integer.
    const std::size_t size = static_cast<std::size_t>(std::abs(d.User.Storage));
    if (size != 2 && size != 4 && size != 8) break;
    for (std::size_t p = 0; p + size <= bytes.size(); p += size) {
      std::uint64_t raw = 0;
      // The integer cases below take the low bytes of raw, so this copy counts on a little-endian
      // machine.
      std::memcpy(&raw, bytes.data() + p, size);
      if (raw == 0) continue;
      double v = 0;
      switch (d.User.Storage) {
        case 2: v = static_cast<std::uint16_t>(raw); break;
        case 4: { float f; std::memcpy(&f, bytes.data() + p, 4); v = std::nearbyint(f); break; }
        case 8: { double x; std::memcpy(&x, bytes.data() + p, 8); v = std::nearbyint(x); break; }
        case -4: v = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)); break;
        case -8: v = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)); break;
        default: v = 0; break;
      }
      // Only a finite value within Integer is a displacement.
      if (std::isfinite(v) && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        value = static_cast<std::int64_t>(v);
      // The first nonzero value decides, even if the range check above turned it down; the
      // displacement is then 0.
      break;
    }
    break;
  }
  ProtWrite("Found displacement of video recording: " + std::to_string(value));
  return value;
}

// Measures the length by the fastest channel whose data file exists, as it resolves the end of the
// recording most finely. Between equal rates the first one stays. Without a data file the result
// is 0, and the merged channels then get no data.
std::int64_t MaxScansOfMeasurement(const T_Channels& B, const std::string& LoggerMes) {
  const T_Channel* best = nullptr;
  std::string bestFile;
  for (int i = 0; i < B.Count(); ++i) {
    const TLoggerChannel& d = B[i]->Data;
    const std::string file = ChannelFile(LoggerMes, d.User.Extension.str());
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) continue;
    if (!best || d.Status.Sampling > best->Data.Status.Sampling) {
      best = B[i];
      bestFile = file;
    }
  }
  std::int64_t scans = 0;
  if (best) {
    const std::int64_t d = ScansPerValue(best->Data);
    std::error_code ec;
    const auto size = fs::file_size(bestFile, ec);
    // Multiplied before dividing, so that no fraction is lost early: 20000 bytes of two-byte
    // values at 10 scans per value are 20000 * 10 / 2 = 100000 scans.
    if (d > 0 && !ec) scans = static_cast<std::int64_t>(size) * d / std::abs(best->Data.User.Storage);
  }
  ProtWrite("Calculated maximum scans: " + std::to_string(scans));
  return scans;
}

// One above the highest number in use, so gaps are not filled: with Video_0_0.MP4 and
// Video_0_4.MP4 the result is 5. A folder without such files, or one that cannot be listed, gives
// 0.
int NextVideoIndex(const std::string& LoggerMes) {
  int next = 0;
  std::error_code ec;
  for (fs::directory_iterator it(VideoMergerFolder(LoggerMes), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!MatchesMask(name, "Video_0_*.MP4")) continue;
    const std::string stem = it->path().stem().string();
    const std::string number = stem.substr(stem.rfind('_') + 1);
    // Nine digits fit into an int, so stoi cannot throw for what passes here; "Video_0_.MP4" drops
    // out because its number is empty.
    if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    next = std::max(next, std::stoi(number) + 1);
  }
  ProtWrite("Determined next video index to " + std::to_string(next));
  return next;
}

// Compares the whole path text, ignoring case. The same folder given by another path, for example
// a relative one, counts as not yet inserted.
bool VideoAlreadyInserted(const std::string& VideoMes, const std::string& LoggerMes) {
  TMyMemIniFile hed(NoCase(Base(LoggerMes) + ".HED"), false);
  std::vector<std::string> values;
  hed.ReadSectionValues("VideoInsertion", values);
  for (const std::string& line : values) {
    // Splits at the first "=", so a path that contains one itself stays whole.
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && VideoMergerUpper(line.substr(eq + 1)) == VideoMergerUpper(VideoMes)) return true;
  }
  return false;
}

void RecordVideoInsertion(const std::string& VideoMes, const std::string& LoggerMes) {
  if (VideoAlreadyInserted(VideoMes, LoggerMes)) return;
  const std::string file = NoCase(Base(LoggerMes) + ".HED");
  TMyMemIniFile hed(file, false);
  std::vector<std::string> values;
  hed.ReadSectionValues("VideoInsertion", values);
  // The number of entries serves as the new key: after 0 and 1 comes 2. This stays unique as long
  // as no entry is taken out of the section.
  hed.WriteString("VideoInsertion", std::to_string(values.size()), VideoMes);
  hed.SaveToFile(file);
}

// Places the camera measurement V into the logger measurement L. False comes only from the two
// list checks at the start; whatever fails later is logged, and the merge goes on with its next
// step.
bool MergeVideoMeasurement(const std::string& V, const std::string& L) {
  const std::string vd = Base(V) + ".DDD", ld = Base(L) + ".DDD";
  T_Channels A, B;
  // Without both channel lists there is nothing to place the camera's
  // channels into: the logger measurement stays as it is.
  const auto readable = [&V](const std::string& file, T_Channels& list) {
    if (ReadChannels(file, list) && list.Count() > 0) return true;
    ProtError("Channel list " + file + " missing or unreadable! Video recording " + V + " not combined.");
    return false;
  };
  if (!readable(vd, A) || !readable(ld, B)) return false;
  AlignMainSampling(A, B);
  const std::int64_t displacement = FindDisplacement(A, V);
  const std::int64_t maxScans = MaxScansOfMeasurement(B, L);

  // The index channel.
  if (B.FindByNameAndTyp(kIndexChannel, kIndexTyp) || B.FindByName(kIndexChannel)) {
    ProtWrite("Channel VIDEO_FILE_INDEX_0 already present in " + ld);
  } else if (B.Count() > 0) {
    // The index channel runs at the main rate with two bytes per value, so scan s lies at byte 2 *
    // s of its file. The marking at the end relies on that.
    const std::int32_t main = B[0]->Data.Status.MainSampling;
    B.SetLength(B.Count() + 1);
    T_Channel& c = *B[B.Count() - 1];
    ClearChannel(c, main);
    TLoggerChannel& d = c.Data;
    d.Name.Name = kIndexChannel;
    d.Status.Typ = kIndexTyp;
    d.Status.Resolution = 16;
    d.Status.Sampling = static_cast<float>(main);
    d.Status.Mode = 0xC0;
    d.User.Storage = 2;
    d.User.Extension = ".XXX";
    d.Calc.Multi = 1;
    d.Calc.Divi = 1;
    d.Calc.Offset = 0;
    d.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    // MaxScans zero values, without holding them in memory.
    const std::string indexFile = Base(L) + ".XXX";
    std::error_code ec;
    { std::ofstream create(indexFile, std::ios::binary | std::ios::trunc); }
    // resize_file needs an existing file, hence the empty one made just before. The growth is
    // filled with zeros: 100000 scans give 200000 bytes. Zero means that no video covers the scan,
    // as the marks start at 1.
    fs::resize_file(indexFile, static_cast<std::uintmax_t>(std::max<std::int64_t>(maxScans, 0)) * 2, ec);
    if (ec) ProtError("Unable to write " + indexFile + ": " + ec.message());
    ProtWrite("Appended channel VIDEO_FILE_INDEX_0 to " + ld);
  }

  // The channel list of the merged measurement.
  T_Channels C(B);
  for (int i = 0; i < A.Count(); ++i) {
    const TLoggerChannel& d = A[i]->Data;
    // A channel the logger list already has, by name and type, keeps its entry and is not listed
    // twice.
    if (IsRecScans(*A[i]) || B.FindByNameAndTyp(d.Name.Name.str(), d.Status.Typ)) continue;
    C.SetLength(C.Count() + 1);
    T_Channel& added = *C[C.Count() - 1];
    added = *A[i];
    // Must be formed in the same way as the target name of the data copy below, or the list would
    // point to a file that is not there.
    added.Data.User.Extension = XExtension(d.User.Extension.str());
    ProtWrite("Appended channel " + d.Name.Name.str() + " to logger channels.");
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(C, lines);
  {
    // Opened in binary mode with the line ends written out, so they are "\r\n" on any platform.
    std::ofstream out(NoCase(ld), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    if (!out) ProtError("Unable to write " + ld);
  }

  // The video itself.
  const int index = NextVideoIndex(L);
  std::error_code ec;
  for (fs::directory_iterator it(VideoMergerFolder(V), ec), end; !ec && it != end; it.increment(ec)) {
    if (!MatchesMask(it->path().filename().string(), "*.MP4")) continue;
    // The index was determined before the copy, since the copied file would itself raise it. The
    // marks below use the same number.
    const std::string target = VideoMergerFolder(L) + "/Video_0_" + std::to_string(index) + ".MP4";
    if (CopyFileBuffered(it->path().string(), target) == 0)
      ProtWrite("Copied video " + it->path().string() + " to logger measurement " + target);
    else
      ProtError("Unable to copy video " + it->path().string() + " to " + target);
    // One video per measurement: the first the directory listing yields, whether or not its copy
    // succeeded.
    break;
  }

  // The channel data in the logger's time base, clipped to its length.
  std::int64_t videoScans = 0;
  for (int i = 0; i < A.Count(); ++i) {
    const TLoggerChannel& d = A[i]->Data;
    if (IsRecScans(*A[i])) continue;
    const std::int64_t D = ScansPerValue(d);
    if (D == 0) continue;
    const std::int64_t S = std::abs(d.User.Storage);
    const std::int64_t offset = S * displacement / D;
    // The target covers exactly the logger's length: 100000 scans at 10 scans per value and 2
    // bytes each give 20000 bytes.
    const std::int64_t size = std::max<std::int64_t>(0, S * maxScans / D);
    const std::string name = d.Name.Name.str();
    std::string ownFile;
    if (const T_Channel* own = B.FindByNameAndTyp(name, d.Status.Typ)) {
      ownFile = ChannelFile(L, own->Data.User.Extension.str());
      ProtWrite("Overwriting part of channel " + name + " in logger recording with data of video recording!");
    } else {
      ProtWrite("Appended channel " + name + " from video recording to logger recording!");
    }
    const std::string source = ChannelFile(V, d.User.Extension.str());
    const std::string target = ChannelFile(L, XExtension(d.User.Extension.str()));
    if (source.empty() || target.empty()) continue;
    std::error_code ec;
    const std::int64_t videoSize = static_cast<std::int64_t>(fs::file_size(source, ec));
    if (ec) continue;
    // The longest camera channel tells how many scans the video covers: 2000 bytes * 10 / 2 =
    // 10000 scans.
    videoScans = std::max<std::int64_t>(videoScans, videoSize * D / S);
    // The logger's own values (or zeros) up to its length, with the video's
    // bytes placed at the offset; bytes before the logger's start and beyond
    // its end are dropped. Read and written chunk by chunk: the target may
    // be the logger's own file of an earlier merge.
    std::ifstream ownIn;
    std::int64_t ownSize = 0;
    if (!ownFile.empty()) {
      ownSize = static_cast<std::int64_t>(fs::file_size(ownFile, ec));
      if (ec) ownSize = 0;
      else ownIn.open(ownFile, std::ios::binary);
    }
    std::ifstream videoIn(source, std::ios::binary);
    // Written under a second name in the same folder and renamed at the end, so a failed write
    // leaves the old target as it was.
    const std::string temp = target + ".merging";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk;
    constexpr std::int64_t kChunk = 1 << 20;
    for (std::int64_t pos = 0; pos < size && out; pos += kChunk) {
      const std::int64_t n = std::min(kChunk, size - pos);
      // The zeros remain wherever neither the logger's own file nor the video supplies bytes.
      chunk.assign(static_cast<std::size_t>(n), 0);
      if (pos < ownSize && ownIn) {
        ownIn.read(chunk.data(), std::min(n, ownSize - pos));
        // A short read sets the fail state, which would make the test above refuse the following
        // chunks. No seek is needed, as the chunks follow each other from byte 0.
        ownIn.clear();
      }
      // The overlap of this chunk with the video's bytes. With offset -200 and a video of 1000
      // bytes the first chunk has from 0 and to 800, and reading starts at byte 200 of the source:
      // what lies before the logger's start is dropped.
      const std::int64_t from = std::max(pos, offset), to = std::min(pos + n, offset + videoSize);
      if (to > from) {
        videoIn.seekg(from - offset);
        videoIn.read(chunk.data() + (from - pos), to - from);
        videoIn.clear();
      }
      out.write(chunk.data(), n);
    }
    // Closing flushes the last bytes and can fail itself, so the stream is tested only afterwards.
    out.close();
    ownIn.close();
    if (!out) {
      ProtError("Unable to write " + target);
      fs::remove(temp, ec);
      continue;
    }
    fs::rename(temp, target, ec);
    if (ec) ProtError("Unable to write " + target + ": " + ec.message());
  }

  // Which video covers which scan.
  if (const T_Channel* indexChannel = B.FindByNameAndTyp(kIndexChannel, kIndexTyp)) {
    const std::string file = ChannelFile(L, indexChannel->Data.User.Extension.str());
    if (!file.empty()) {
      // Only the covered scans are written.
      std::error_code ec;
      const std::int64_t scans = static_cast<std::int64_t>(fs::file_size(file, ec)) / 2;
      // Video_0_0 is marked 1, Video_0_1 is marked 2, which leaves 0 for scans without a video.
      const std::uint16_t mark = static_cast<std::uint16_t>(index + 1);
      const std::int64_t first = std::max<std::int64_t>(0, displacement);
      // With displacement -500 and 2000 video scans, scans 0 to 1499 are marked. If the file size
      // could not be read, last is 0 and the loop writes nothing.
      const std::int64_t last = ec ? 0 : std::min(displacement + videoScans, scans);
      // Opening for reading and writing keeps the contents, so the marks of earlier videos outside
      // this range survive.
      std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
      std::vector<char> chunk;
      io.seekp(first * 2);
      for (std::int64_t s = first; s < last && io;) {
        const std::int64_t n = std::min<std::int64_t>(last - s, 1 << 16);
        chunk.resize(static_cast<std::size_t>(n) * 2);
        for (std::int64_t k = 0; k < n; ++k) {
          // Low byte first, whatever the byte order of the machine.
          chunk[static_cast<std::size_t>(2 * k)] = static_cast<char>(mark & 0xFF);
          chunk[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>(mark >> 8);
        }
        io.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        s += n;
      }
      if (!io) ProtError("Unable to write " + file);
      ProtWrite("Video index written to channel VIDEO_FILE_INDEX_0");
    }
  }
  ProtWrite("No exception in merging.");
  ProtWrite("Releasing memory stuctures.");
  return true;
}

// Ends quietly when the logger measurement has no .HED file, no stamp in it, or no event folder is
// known; without a stamp no recording can be matched.
void VideoMerger(const std::string& MesPath, const std::string& EventPath) {
  const std::string caption = "Checking for GopPro video recordings to combine to logger recordings...";
  ProtWrite(caption);
  OpenStatusWindow(caption, 1);
  StatusGuard closeAlways;
  ShowStatusLine(1, "searching for video recordings...");
  const auto hedFile = platform::FindPathNoCase(Base(MesPath) + ".HED");
  if (!hedFile) return;
  const std::string stamp = TMyMemIniFile(*hedFile, false).ReadString("Download", "RTC_Sync_Stamp", "");
  if (stamp.empty()) return;
  const std::string events = !EventPath.empty() ? EventPath : (Translator ? Translator->EventPath() : std::string());
  if (events.empty()) return;
  std::vector<std::string> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(events, ec), end; !ec && it != end; it.increment(ec))
    if (VideoMergerUpper(it->path().extension().string()) == ".MES" && it->is_directory(ec)) candidates.push_back(it->path().string());
  // A directory listing has no fixed order; sorting makes the video numbers follow the order of
  // the paths.
  std::sort(candidates.begin(), candidates.end());
  std::vector<std::string> notMerged;
  for (const std::string& video : candidates) {
    const auto info = platform::FindPathNoCase(video + "/VideoInfo.ini");
    if (!info) continue;
    TMyMemIniFile ini(*info, false);
    if (VideoMergerUpper(ini.ReadString("VideoDataInjection", "InjectionMarker", "")) != "ZORQ_0005") continue;
    // Equal stamps are what ties a recording to this measurement; case is ignored on both sides.
    if (VideoMergerUpper(ini.ReadString("Logger info", "Video time stamp", "")) != VideoMergerUpper(stamp)) continue;
    if (VideoAlreadyInserted(video, MesPath)) continue;
    // Only a video actually merged is recorded, so a later merge tries the
    // others again.
    if (MergeVideoMeasurement(video, MesPath)) RecordVideoInsertion(video, MesPath);
    else notMerged.push_back(platform::PathToText(video));
  }
  if (notMerged.empty()) return;
  std::string text = "Video recordings not combined with " + platform::PathToText(VideoMergerFolder(MesPath)) +
                     " (a channel list is missing or unreadable):";
  for (const std::string& video : notMerged) text += "\r" + video;
  ShowMessageHidingStatus(text);
}
