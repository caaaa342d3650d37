/*
 * Cuts a decompressed measurement into pieces at the entries of its start/stop or on/off table.
 * Divide loads the channel list, copies the channel files to names with a leading "_", reads the
 * table, and then lets NextDivideRange yield one range after another for DivideRange to write. The
 * piece starting at 0 overwrites the files in the measurement's own folder, so channel and lap
 * data are read only from the "_" copies; later pieces go to numbered folders under EventPath.
 * Positions pass through three scales: table ticks (rate_), main samples (mainSampling_) and the
 * records of each channel.
 */
#include "recorded/MeasurementDivider.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/HelperLibraries.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kChunkRecords = 65536;

std::string DividerUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A lone separator stays, so the root does not become an empty path.
std::string DividerWithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

std::string LastComponent(const std::string& path) {
  const std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DividerWithoutExtension(const std::string& name) {
  const std::size_t p = name.rfind('.');
  return p == std::string::npos ? name : name.substr(0, p);
}

// A stored name may differ in letter case from the one on disk.
std::string OnDisk(const std::string& path) { return platform::FindPathNoCase(path).value_or(path); }

bool Exists(const std::string& path) { return platform::FindPathNoCase(path).has_value(); }

// The tables store integers with the low byte first. Joining them bytewise works at any alignment
// and on any host: 10 27 00 00 gives 10000.
std::int32_t MeasurementDividerGetInt32(const unsigned char* b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

void MeasurementDividerPutInt32(std::vector<unsigned char>& out, std::int32_t v) {
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(u >> (8 * b)));
}

// A file that cannot be opened gives an empty vector, so callers test the size before they read a
// header.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first line of a folder's "DividedFrom.txt"; empty without one.
std::string DividedFrom(const std::string& folder) {
  const auto file = platform::FindPathNoCase(folder + "/DividedFrom.txt");
  if (!file) return {};
  std::ifstream in(*file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

bool WriteDividedFrom(const std::string& folder, const std::string& source) {
  std::ofstream out(OnDisk(folder + "/DividedFrom.txt"), std::ios::binary | std::ios::trunc);
  out << source << "\r\n";
  return static_cast<bool>(out);
}

// Copies length bytes from offset of source into a new target, in the
// kernel where it can, else in chunks of 65536 records.
bool CopyByteRange(const std::string& source, const std::string& target, std::int64_t offset, std::int64_t length,
                   std::vector<char>& buffer) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  // The kernel call advances this offset itself, while the target moves by its own file position.
  // Together with left it records the progress, so the fallback below continues where the kernel
  // copy stopped.
  loff_t from = offset;
  std::int64_t left = length;
  while (left > 0) {
    const ssize_t n = ::copy_file_range(in, &from, out, nullptr, static_cast<std::size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n == 0) break;  // the source ends early
    // Not supported between these files: copy through the buffer.
    buffer.resize(static_cast<std::size_t>(kChunkRecords) * 8);
    while (left > 0 && ok) {
      const ssize_t r = ::pread(in, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()))), from);
      if (r <= 0) break;
      // A short write counts as a failure and ends the loop, since the target would otherwise have
      // a gap.
      ok = ::write(out, buffer.data(), static_cast<std::size_t>(r)) == r;
      from += r;
      left -= r;
    }
    break;
  }
  // Closing can report a late write error, so its result counts too.
  ok = (::close(out) == 0) && ok;
  ::close(in);
  return ok;
}

}  // namespace

// Yields the next piece in table ticks and moves Idx to the entry that starts the following one;
// Stop is inclusive, and -1 means up to the end. With T = 0, 100, 5000, 9000, MinRun 1000 and
// Total 20000, the pieces are 0 to 4999, 5000 to 8999 and 9000 to the end. Entry 100 is dropped
// because it would end a piece of only 100 ticks.
bool NextDivideRange(const std::vector<std::int64_t>& T, std::int64_t MinRun, std::size_t& Idx, std::int64_t& Stop,
                     std::int64_t& Start, std::int64_t Total) {
  if (Idx >= T.size()) return false;
  // Idx starts on the piece's own entry, whose distance is 0, so a positive MinRun is what carries
  // it forward.
  Start = T[Idx];
  while (Idx < T.size() && T[Idx] - Start < MinRun) ++Idx;
  // No entry is far enough away, so this piece takes the rest.
  if (Idx >= T.size()) {
    Stop = -1;
  } else if (Idx + 1 == T.size() && Total - T[Idx] <= MinRun) {
    // A remainder of at most MinRun after the last entry is joined to this piece. With Total 9500
    // in the example above, the piece from 5000 runs to the end, and the extra step of Idx keeps
    // 9000 from starting another.
    Stop = -1;
    ++Idx;
  } else {
    Stop = T[Idx] - 1;
  }
  if (Stop > Total) Stop = Total;
  // A start within the last 100 ticks, or behind the end, finishes the division. A Total of 0
  // therefore yields no piece at all.
  return Start < Total - 100;
}

TMeasurementDivider::TMeasurementDivider(std::string MesPath, bool ByOnOff)
    : mesPath_(std::move(MesPath)), byOnOff_(ByOnOff) {
  if (Translator) EventPath = Translator->EventPath();
}

TMeasurementDivider::~TMeasurementDivider() = default;

bool TMeasurementDivider::LoadChannels() {
  const auto ddd = platform::FindPathNoCase(base_ + ".DDD");
  std::ifstream in(ddd.value_or(base_ + ".DDD"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  T_Channels list;
  // Reading a whole file ends with eof, whereas a file that did not open fails without it. An
  // empty channel list is refused as well, because Divide relies on a first channel.
  if (!in.eof() || lines.empty() || !ReadChannelSettingText(lines, list) || list.Count() == 0) return false;
  const std::string baseName = LastComponent(base_);
  for (int i = 0; i < list.Count(); ++i) {
    const TLoggerChannel& d = list.GetObject(i)->Data;
    Channel c;
    c.Extension = d.User.Extension.str();
    while (!c.Extension.empty() && c.Extension[0] == '.') c.Extension.erase(0, 1);
    c.Storage = d.User.Storage;
    c.Sampling = d.Status.Sampling;
    c.MainSampling = d.Status.MainSampling;
    // The extension comes from a file: with the base name it must stay one
    // name inside the measurement folder.
    const auto component = platform::MakePathComponent(baseName + "." + c.Extension);
    // Component stays empty when no single file name results; the backup and the copying skip such
    // a channel.
    if (component) c.Component = *component;
    channels_.push_back(c);
  }
  return true;
}

void TMeasurementDivider::BackupChannels() {
  auto backup = [this](const std::string& component) {
    // A listed channel without a file is normal here and passes silently; only a failed copy is
    // logged. Just the successful copies enter backups_, the list RemoveBackups works from.
    const auto from = platform::FindPathNoCase(folder_ + "/" + component);
    if (!from) return;
    const std::string to = folder_ + "/_" + component;
    std::error_code ec;
    if (fs::copy_file(*from, to, fs::copy_options::overwrite_existing, ec) && !ec)
      backups_.push_back(to);
    else
      ProtError("Unable to back up " + *from + ": " + ec.message());
  };
  for (const Channel& c : channels_)
    if (!c.Component.empty()) backup(c.Component);
  backup(LastComponent(base_) + ".LAP");
}

bool TMeasurementDivider::ReadTable(std::vector<std::int64_t>& T) {
  const std::string table = OnDisk(base_ + (byOnOff_ ? ".ONO" : ".STP"));
  const std::vector<unsigned char> bytes = ReadAll(table);
  if (bytes.size() < 12) return false;
  // The layout is count, rate, a third integer and then count entries. The loop below starts at
  // the third integer and includes i == n: a count of 2 reads offsets 8, 12 and 16. A truncated
  // file gives only the entries that are complete.
  const std::int32_t n = MeasurementDividerGetInt32(&bytes[0]);
  rate_ = MeasurementDividerGetInt32(&bytes[4]);
  // The header's third integer (0) is the start of the first piece.
  T.clear();
  for (std::int64_t i = 0; i <= n && 8 + 4 * static_cast<std::size_t>(i) + 4 <= bytes.size(); ++i)
    T.push_back(MeasurementDividerGetInt32(&bytes[8 + 4 * static_cast<std::size_t>(i)]));
  ProtWrite("Table " + table + " loaded!");
  return true;
}

void TMeasurementDivider::Divide() {
  if (mesPath_.empty()) return;
  folder_ = DividerWithoutTrailingSlash(mesPath_);
  base_ = MakeFolderFileBase(folder_);
  const std::string table = base_ + (byOnOff_ ? ".ONO" : ".STP");
  if (!Exists(table)) return;
  ProtWrite("Deviding measurement " + mesPath_ + (byOnOff_ ? " by On/Off-table!" : " by Start/Stop-table!"));
  if (!Exists(base_ + ".DDD")) {
    ProtError("Deviding failed due to missing DDD-file!");
    return;
  }
  name_ = DividerWithoutExtension(LastComponent(folder_));
  OpenStatusWindow("Deviding measurement " + platform::PathToText(LastComponent(folder_)) + " by table!", 1);
  ShowStatusLine(1, "Importing channels...");
  if (!LoadChannels()) {
    ProtError("Deviding failed! DDD-file not usable!");
    CloseStatusWindow();
    return;
  }
  ShowStatusLine(1, "Backing up channels...");
  BackupChannels();
  ShowStatusLine(1, "Reading table...");
  std::vector<std::int64_t> T;
  // The rate is a divisor later on, so 0 or less is refused. The backups already exist at this
  // point, which is why this exit removes them.
  if (!ReadTable(T) || rate_ <= 0) {
    ProtError("Deviding failed! Table " + table + " not usable!");
    RemoveBackups();
    CloseStatusWindow();
    return;
  }
  // A negative MinRun means that none was given, and the length is derived from the table's rate.
  const std::int64_t minRun = MinRun >= 0 ? MinRun : MultiplyByMinimumRunLength(rate_);

  // Number and prefix of the further pieces' folders.
  std::size_t digits = name_.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name_[digits - 1]))) --digits;
  prefix_ = name_.substr(0, digits);
  // The trailing digits give the number to count on from: "Trip07" splits into "Trip" and 7, so
  // its next piece tries 08. Without digits the measurement counts as 1. At most nine digits are
  // read, which keeps std::stoi within int.
  number_ = digits < name_.size() ? std::stoi(name_.substr(digits, 9)) : 1;

  std::int64_t total = 0;
  const Channel& first = channels_.front();
  const std::string firstBackup = folder_ + "/_" + first.Component;
  std::error_code ec;
  // The length in table ticks is measured on the first channel: 40000 bytes of width 2 are 20000
  // records, and at sampling 200 with a table rate of 100 that is 10000 ticks. The width may be
  // negative, hence std::abs. If it cannot be determined, total stays 0 and the loop below writes
  // nothing.
  if (first.Storage != 0 && first.Sampling != 0 && !first.Component.empty()) {
    const auto size = fs::file_size(firstBackup, ec);
    if (!ec)
      total = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(size) * (rate_ / static_cast<double>(first.Sampling)) /
                                                       std::abs(first.Storage)));
  } else {
    ProtError("Deviding: channel " + first.Extension + " has no width or rate; nothing divided");
  }
  mainSampling_ = first.MainSampling;

  std::size_t idx = 0;
  std::int64_t start = 0, stop = 0;
  int piece = 0;
  while (NextDivideRange(T, minRun, idx, stop, start, total)) {
    ProtWrite("DividedToIndex: " + std::to_string(piece) + " StartIndex: " + std::to_string(start) +
              " StopIndex: " + std::to_string(stop));
    DivideRange(start, stop);
    ++piece;
  }
  ShowStatusLine(1, "Removing backup channels...");
  RemoveBackups();
  CloseStatusWindow();
}

void TMeasurementDivider::RemoveBackups() {
  // If the folder for a piece could not be made, its data may exist only in the "_" copies,
  // because the first piece has already shortened the originals. They are therefore kept and
  // logged.
  if (Failed) {
    for (const std::string& b : backups_) ProtWarning("Backup kept: " + b);
    return;
  }
  std::error_code ec;
  for (const std::string& b : backups_) fs::remove(b, ec);
  backups_.clear();
}

std::string TMeasurementDivider::CreateDivisionFolder() {
  const std::string source = folder_;
  std::string target;
  bool reused = false;
  for (;;) {
    // The number rises before each try and never goes back, so two pieces of one run cannot get
    // the same folder.
    ++number_;
    char num[16];
    std::snprintf(num, sizeof num, "%02d", number_);
    target = EventPath + prefix_ + num + ".MES";
    const auto existing = platform::FindPathNoCase(target);
    std::error_code ec;
    if (!existing || !fs::is_directory(*existing, ec)) break;
    // A folder cut from this same source earlier is used again, so dividing anew overwrites the
    // old pieces instead of adding more. Folders with another origin, or none noted, are passed
    // over.
    if (DividerUpper(DividedFrom(*existing)) == DividerUpper(source)) {
      target = *existing;
      reused = true;
      break;
    }
  }
  ProtWrite("Destination path for Divide by stop table: " + LogPath(target));
  if (!reused) {
    std::error_code ec;
    // create_directories returns false without an error when the folder is already there, so both
    // results are tested to be sure that it is new.
    if (!fs::create_directories(target, ec) || ec) {
      ShowMessageHidingStatus(SettingsServices().TranslatorText(2000001) + " " + platform::PathToText(target));
      return {};
    }
  }
  if (!WriteDividedFrom(target, source)) {
    ShowMessageHidingStatus(SettingsServices().TranslatorText(2000001) + " " + platform::PathToText(target));
    return {};
  }
  return target;
}

void TMeasurementDivider::DivideRange(std::int64_t Start, std::int64_t Stop) {
  std::string target = folder_;
  // Only the piece from 0 stays in the source folder. If a later one gets no folder, it is skipped
  // and Failed is set, but the division goes on with the next range.
  if (Start != 0) {
    target = CreateDivisionFolder();
    if (target.empty()) {
      Failed = true;
      return;
    }
  }
  Pieces.push_back(target);
  // Turns table ticks into main samples: at main sampling 1000 and rate 100 the factor is 10, and
  // Start 500 becomes 5000. The end is taken from Stop + 1, so Stop 899 gives 9000, exactly where
  // the piece from 900 starts; no value is lost or doubled.
  const double f = mainSampling_ / rate_;
  const std::int64_t startBase = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(Start) * f));
  // A piece runs up to the first values of the next one.
  const std::int64_t endBase = Stop < 0 ? -1 : static_cast<std::int64_t>(std::nearbyint(static_cast<double>(Stop + 1) * f));
  const std::string targetBase = MakeFolderFileBase(target);
  CopyChannelRange(targetBase, startBase, endBase);
  CopyMeasurementFiles(target);
  CopyLapRange(targetBase, startBase, endBase);
}

void TMeasurementDivider::CopyChannelRange(const std::string& TargetBase, std::int64_t Start, std::int64_t End) {
  const std::string baseName = LastComponent(base_);
  const std::string targetName = LastComponent(TargetBase);
  std::vector<char> buffer;
  for (const Channel& c : channels_) {
    if (c.Component.empty()) {
      ProtError("Deviding: channel extension " + c.Extension + " is no usable file name; skipped");
      continue;
    }
    const std::string source = folder_ + "/_" + c.Component;
    std::error_code ec;
    if (!fs::exists(source, ec)) continue;
    const std::int64_t size = std::abs(c.Storage);
    // The number of main samples per record of this channel: main sampling 1000 and sampling 100
    // give 10. Main samples 5000 to 9000 are then records 500 to 899.
    const std::int64_t ratio = c.Sampling != 0 ? static_cast<std::int64_t>(std::nearbyint(c.MainSampling / static_cast<double>(c.Sampling))) : 0;
    if (size == 0 || ratio <= 0) {
      ProtError("Deviding: channel " + c.Extension + " has no width or rate; skipped");
      continue;
    }
    const auto targetComponent = platform::MakePathComponent(targetName + c.Component.substr(baseName.size()));
    if (!targetComponent) continue;
    const std::string target = fs::path(TargetBase).parent_path().string() + "/" + *targetComponent;
    const std::int64_t records = static_cast<std::int64_t>(fs::file_size(source, ec)) / size;
    const std::int64_t first = Start / ratio;
    // Start and end are divided with the same rounding, so neighbouring pieces meet without a gap.
    // The clamp below shortens the count to the records present; a channel that ends before Start
    // gets an empty file.
    std::int64_t count = End < 0 ? records - first : End / ratio - first;
    count = std::max<std::int64_t>(0, std::min(count, records - first));
    if (!CopyByteRange(source, target, first * size, count * size, buffer))
      ProtError("Deviding: unable to write " + target);
  }
}

void TMeasurementDivider::CopyMeasurementFiles(const std::string& Target) {
  // The first piece lies in the source folder, where these files already are.
  if (DividerUpper(folder_ + "/") == DividerUpper(DividerWithoutTrailingSlash(Target) + "/")) return;
  // Copies by mask keep their names, while the loop at the end gives files the base name of the
  // piece. The "*.txt" copy can bring along the source's own "DividedFrom.txt", so the origin has
  // to be written after it.
  for (const char* mask : {"*.txt", "*.LDD", "*.HED", "*.TBL"}) CopyFilesOfFolder(folder_, Target, mask);
  // The piece keeps naming the folder it was cut from.
  WriteDividedFrom(Target, folder_);
  const std::string targetBase = MakeFolderFileBase(Target);
  for (const char* ext : {".DDD", ".HED", ".CAL"})
    if (const auto from = platform::FindPathNoCase(base_ + ext)) CopyFileSimple(*from, targetBase + ext);
}

void TMeasurementDivider::CopyLapRange(const std::string& TargetBase, std::int64_t Start, std::int64_t End) {
  const std::string backup = folder_ + "/_" + LastComponent(base_) + ".LAP";
  std::error_code ec;
  if (!fs::exists(backup, ec)) return;
  const std::vector<unsigned char> bytes = ReadAll(backup);
  if (bytes.size() < 12 || mainSampling_ == 0) return;
  const std::int32_t n = MeasurementDividerGetInt32(&bytes[0]);
  const std::int32_t q = MeasurementDividerGetInt32(&bytes[4]);
  const double x = q / mainSampling_;
  // The borders are brought to the lap table's own rate q, in which its entries are stored.
  const std::int64_t s = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(Start) * x));
  const std::int64_t e = End >= 0 ? static_cast<std::int64_t>(std::nearbyint(static_cast<double>(End) * x)) : -1;
  std::vector<unsigned char> out;
  // The count is not known yet; these four bytes are filled in after the loop.
  MeasurementDividerPutInt32(out, 0);
  MeasurementDividerPutInt32(out, q);
  MeasurementDividerPutInt32(out, MeasurementDividerGetInt32(&bytes[8]));
  std::int32_t count = 0;
  for (std::int64_t i = 0; i < n && 12 + 4 * static_cast<std::size_t>(i) + 4 <= bytes.size(); ++i) {
    const std::int64_t v = MeasurementDividerGetInt32(&bytes[12 + 4 * static_cast<std::size_t>(i)]);
    // The end is exclusive, and the values kept are counted from the piece's start. With borders
    // 5000 and 9000, the laps 4800, 5200, 8999 and 9000 leave 200 and 3999.
    if (v >= s && (v < e || e < 0)) {
      MeasurementDividerPutInt32(out, static_cast<std::int32_t>(v - s));
      ++count;
    }
  }
  for (int b = 0; b < 4; ++b) out[static_cast<std::size_t>(b)] = static_cast<unsigned char>(static_cast<std::uint32_t>(count) >> (8 * b));
  std::ofstream f(TargetBase + ".LAP", std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) ProtError("Deviding: unable to write " + TargetBase + ".LAP");
}

void DivideMeasurement(const std::string& MesPath, bool ByOnOff) {
  TMeasurementDivider divider(MesPath, ByOnOff);
  divider.Divide();
}
