#include "recorded/ReplayBlocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <variant>

#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "recorded/FileRewrite.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "settings/Interface.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/ProcessHelpers.h"
#include "settings/Setting.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordsPerBlock = kReplayBlockSize / kReplayRecordSize;  // 2048
constexpr char kSettingName[] = "Play0001.LDD";
constexpr char kBlockFileName[] = "Play0001.000";

// Counts of the last WriteReplayRecords and the file WriteReplaySetting wrote.
int gBlocksWritten = 0;
int gNextSlot = 1;
std::string gSettingFile;

bool IsCan(const TLoggerChannel& c) { return (c.Status.Typ & 0xC) != 0; }

std::int32_t OversamplingOf(const TLoggerChannel& c) {
  const double ov = std::nearbyint(12800.0 / static_cast<double>(c.Status.Sampling));
  if (!std::isfinite(ov) || ov > std::numeric_limits<std::int32_t>::max() || ov < std::numeric_limits<std::int32_t>::min())
    return 0;
  return static_cast<std::int32_t>(ov);
}

std::string ReplayUpper(std::string_view text) { return platform::Cp1252UpperText(text); }

std::string WithSlash(std::string folder) {
  folder = platform::NativePath(folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The CAN bus interface whose identifiers the build uses: the last of kind 1.
TCanInterface* CanInterfaceOf(TSetting& setting) {
  TCanInterface* found = nullptr;
  for (auto& i : setting.InterfaceSetting)
    if (i.Data.Typ == 1)
      if (auto* can = std::get_if<TCanInterface>(&i.Data.Additional)) found = can;
  return found;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

bool WriteSettingFile(TSetting& setting, const std::string& path) {
  std::string text;
  WriteSettingText(setting, text);
  if (WriteTextFile(path, text)) return true;
  ProtError("Could not write " + platform::PathToText(path));
  return false;
}

bool ReadSettingFile(const std::string& path, TSetting& setting) {
  std::string bytes, error;
  if (!platform::ReadWholeFile(platform::ResolvePathNoCase(path), bytes, &error)) return false;
  return ReadSettingText(TMyMemIniFile::SplitFileText(bytes), setting);
}

void SetChannels(TSetting& setting, const TReplayChannels& channels) {
  setting.LoggerChannels.clear();
  setting.ChannelRead = true;
  T_Channels& list = setting.ChannelSetting ? *setting.ChannelSetting : setting.ChannelSetting.emplace();
  list.SetLength(static_cast<int>(channels.size()));
  for (int i = 0; i < list.Count(); ++i) {
    TLoggerChannel& d = list.GetObject(i)->Data;
    std::uint32_t* cell = d.Status.LastValue;  // the object's own value cell stays
    d = channels[static_cast<size_t>(i)];
    d.Status.LastValue = cell;
    d.MyLogger = nullptr;
  }
}

TReplayChannels ChannelsOf(const T_Channels* list) {
  TReplayChannels out;
  if (!list) return out;
  for (int i = 0; i < list->Count(); ++i) {
    TLoggerChannel d = list->GetObject(i)->Data;
    d.Status.LastValue = nullptr;
    out.push_back(d);
  }
  return out;
}

void Message(const std::string& text) { ShowMessageHidingStatus(text); }

// The memory kept between builds: one region of 2 MiB, aligned so that
// the kernel can back it with one large page. A page touched fresh costs
// a fault, and here a fault costs more than copying the page: one large
// page instead of some 400 small ones takes most of that cost off the
// first build. Without large pages it is mapped page by page, once.
constexpr std::size_t kKeptRegionBytes = std::size_t{2} << 20;

std::uint8_t* KeptRegion() {
  static std::uint8_t* const region = []() -> std::uint8_t* {
    void* p = ::mmap(nullptr, 2 * kKeptRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (base + kKeptRegionBytes - 1) & ~(kKeptRegionBytes - 1);
    if (aligned > base) ::munmap(p, aligned - base);
    const std::uintptr_t end = base + 2 * kKeptRegionBytes;
    if (end > aligned + kKeptRegionBytes)
      ::munmap(reinterpret_cast<void*>(aligned + kKeptRegionBytes), end - aligned - kKeptRegionBytes);
    auto* r = reinterpret_cast<std::uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(r, kKeptRegionBytes, MADV_HUGEPAGE);
#endif
    // Mapped now, not by the first record stored past the caches.
    for (std::size_t i = 0; i < kKeptRegionBytes; i += 4096) static_cast<volatile std::uint8_t*>(r)[i] = 0;
    return r;
  }();
  return region;
}

// Buffers of one size kept between builds, Count of them from Offset in
// the kept region. When all are in use (more readers, or builds at the
// same time), further ones come from the heap.
class TReplayArena {
 public:
  TReplayArena(std::size_t Size, std::size_t Count, std::size_t Offset) : size_(Size), count_(Count), offset_(Offset) {}
  TReplayArena(const TReplayArena&) = delete;
  TReplayArena& operator=(const TReplayArena&) = delete;
  std::size_t Size() const { return size_; }
  std::uint8_t* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!tried_) {
        tried_ = true;
        if (std::uint8_t* region = KeptRegion()) {
          region_ = region + offset_;
          for (std::size_t i = count_; i-- > 0;) free_.push_back(region_ + i * size_);
        }
      }
      if (!free_.empty()) {
        std::uint8_t* b = free_.back();
        free_.pop_back();
        return b;
      }
    }
    // Aligned as the records stored past the caches need.
    return static_cast<std::uint8_t*>(::operator new[](size_, kAlignment));
  }
  void Give(std::uint8_t* b) {
    if (!b) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (region_ && b >= region_ && b < region_ + size_ * count_) {
        free_.push_back(b);
        return;
      }
    }
    ::operator delete[](b, kAlignment);
  }

 private:
  static constexpr std::align_val_t kAlignment{64};
  const std::size_t size_;
  const std::size_t count_;
  const std::size_t offset_;
  std::mutex mutex_;
  bool tried_ = false;
  std::uint8_t* region_ = nullptr;
  std::vector<std::uint8_t*> free_;
};

// The piece of a channel file read at once: large enough that the calls
// cost little beside the copy, small enough that the pieces of all files
// stay near the processor between the read and their use.
constexpr std::size_t kPiece = 16384;
// The three block batches of a build, at the start of the kept region.
constexpr std::size_t kBatchRegionBytes = 3 * std::size_t{8} * kReplayBlockSize;
// A piece and a left-over byte before it, for 64 readers, after them.
TReplayArena& ReplayPieces() {
  static TReplayArena arena(kPiece + 64, 64, kBatchRegionBytes);
  return arena;
}
static_assert(kBatchRegionBytes + 64 * (kPiece + 64) <= kKeptRegionBytes);

// The records stored past the caches reach memory before the batch is
// written.
void RecordsStored() {
#if defined(__SSE2__) && defined(__x86_64__)
  _mm_sfence();
#endif
}

// A thread that writes batches of blocks in the order they come while
// its caller fills the next ones. One is kept for the builds one after
// another (starting a thread costs more than a batch); a build beside it
// starts its own.
class TBatchWriteThread {
 public:
  // Batches posted and not yet collected by their build, at most.
  static constexpr std::uint64_t kQueue = 4;

  TBatchWriteThread() = default;
  TBatchWriteThread(const TBatchWriteThread&) = delete;
  TBatchWriteThread& operator=(const TBatchWriteThread&) = delete;
  ~TBatchWriteThread() {
    if (!thread_.joinable()) return;
    WaitFor(posted_.load(std::memory_order_relaxed));
    stop_.store(true, std::memory_order_release);
    Ring();
    thread_.join();
  }
  // Gets the thread going before its first batch: started, or woken
  // from its sleep between builds, it watches for the batch meanwhile.
  void Wake() {
    if (thread_.joinable())
      Ring();
    else
      thread_ = std::thread([this] { Run(); });
  }
  // Queues Bytes of Data for Fd, and gives the batch's number. Once a
  // batch of a build could not be written whole, its later batches are
  // not written at all, so the file holds no gap.
  std::uint64_t Post(std::uint64_t Build, int Fd, const std::uint8_t* Data, std::size_t Bytes) {
    const std::uint64_t n = posted_.load(std::memory_order_relaxed) + 1;
    TJob& job = jobs_[n % kQueue];
    job.build = Build;
    job.fd = Fd;
    job.data = Data;
    job.bytes = Bytes;
    posted_.store(n, std::memory_order_release);
    if (thread_.joinable())
      Ring();
    else
      thread_ = std::thread([this] { Run(); });
    return n;
  }
  // Waits until batch N is written; the bytes of it written.
  std::size_t WaitFor(std::uint64_t N) {
    if (N == 0) return 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (unsigned spins = 1;; ++spins) {
      const std::uint64_t d = done_.load(std::memory_order_acquire);
      if (d >= N) break;
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > limit) {
        done_.wait(d, std::memory_order_acquire);
      } else {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
    }
    return jobs_[N % kQueue].written;
  }

  // The kept thread, or null while another build uses it.
  static TBatchWriteThread* TakeKept() { return keptTaken_.exchange(true) ? nullptr : &Kept(); }
  static void GiveKept(TBatchWriteThread* t) {
    if (t == &Kept()) keptTaken_.store(false);
  }

 private:
  struct TJob {
    std::uint64_t build = 0;
    int fd = -1;
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    std::size_t written = 0;
  };
  static TBatchWriteThread& Kept() {
    static TBatchWriteThread kept;
    return kept;
  }
  void Ring() {
    bell_.fetch_add(1, std::memory_order_release);
    bell_.notify_one();
  }
  void Run() {
    std::uint64_t done = 0;
    std::uint64_t failedBuild = 0;
    for (;;) {
      const std::uint32_t bell = bell_.load(std::memory_order_acquire);
      if (posted_.load(std::memory_order_acquire) == done) {
        if (stop_.load(std::memory_order_acquire)) return;
        // The next batch usually follows within a millisecond: watching
        // for it (and letting other threads of this processor run) saves
        // being woken, which costs more than a batch.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (posted_.load(std::memory_order_acquire) == done && bell_.load(std::memory_order_acquire) == bell &&
               std::chrono::steady_clock::now() < limit)
          std::this_thread::yield();
        if (posted_.load(std::memory_order_acquire) == done && bell_.load(std::memory_order_acquire) == bell)
          bell_.wait(bell, std::memory_order_acquire);
        continue;
      }
      TJob& job = jobs_[(done + 1) % kQueue];
      std::size_t written = 0;
      if (job.build != failedBuild) {
        written = WriteFileBytes(job.fd, job.data, job.bytes);
        if (written != job.bytes) failedBuild = job.build;
      }
      job.written = written;
      done_.store(++done, std::memory_order_release);
      done_.notify_one();
    }
  }

  std::thread thread_;
  TJob jobs_[kQueue];
  std::atomic<std::uint64_t> posted_{0};  // batches posted
  std::atomic<std::uint64_t> done_{0};    // batches written (or skipped)
  std::atomic<std::uint32_t> bell_{0};    // rung on a post, a wake-up and the stop
  std::atomic<bool> stop_{false};
  static inline std::atomic<bool> keptTaken_{false};
};

// One 16-byte record into the block buffer; full blocks go to the file.
// Full batches are written by a thread of the writer while the next ones
// are filled; the last blocks are written by the caller.
class TBlockWriter {
 public:
  // Full blocks are collected and written kBatchBlocks at a time.
  static constexpr int kBatchBlocks = 8;
  static constexpr std::size_t kBatchBytes = static_cast<std::size_t>(kBatchBlocks) * kReplayBlockSize;
  // The batches of a build: one being filled, the others written. Three
  // let the writing lag a batch behind now and then without holding up
  // the filling.
  static constexpr int kBatches = 3;
  static_assert(kBatches < static_cast<int>(TBatchWriteThread::kQueue));
  static TReplayArena& Batches() {
    static_assert(kBatches * kBatchBytes == kBatchRegionBytes);
    static TReplayArena arena(kBatchBytes, kBatches, 0);
    return arena;
  }

  // Not cleared: every slot is written before its block goes out.
  explicit TBlockWriter(std::string path) : path_(std::move(path)) {
    static std::atomic<std::uint64_t> builds{0};
    build_ = ++builds;
    buffers_[0] = batch_ = Batches().Take();
    cur_ = block_ = batch_;
    // The kept thread wakes while the first batch is filled.
    thread_ = TBatchWriteThread::TakeKept();
    if (thread_) thread_->Wake();
  }
  ~TBlockWriter() {
    if (thread_) {
      thread_->WaitFor(last_);
      TBatchWriteThread::GiveKept(thread_);
    }
    if (fd_ >= 0) ::close(fd_);
    for (std::uint8_t* b : buffers_) Batches().Give(b);
  }
  TBlockWriter(const TBlockWriter&) = delete;
  TBlockWriter& operator=(const TBlockWriter&) = delete;

  bool Add(const std::uint8_t* record) {
    std::memcpy(cur_, record, kReplayRecordSize);
    return Commit();
  }
  // The record of the next slot, filled in place and then committed.
  std::uint8_t* Next() { return cur_; }
  bool Commit() {
    cur_ += kReplayRecordSize;
    return cur_ != block_ + kReplayBlockSize || BlockFull();
  }
  // The last, partly filled block: its unused rest is cleared, and it is
  // written with the full blocks before it. Every slot before the next one
  // was written whole.
  bool Flush() {
    std::fill(cur_, block_ + kReplayBlockSize, 0);
    ++pending_;
    cur_ = block_ = batch_ + static_cast<std::size_t>(pending_) * kReplayBlockSize;
    return WritePending();
  }
  // Waits for the batches being written, then writes the full blocks
  // collected so far (the first write creates the file anew, later ones
  // follow it); a block begun stays in the buffer.
  bool WritePending() {
    if (!Collect(last_)) return false;
    if (pending_ == 0) return true;
    RecordsStored();
    const std::size_t want = static_cast<std::size_t>(pending_) * kReplayBlockSize;
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::size_t written = WriteFileBytes(fd_, batch_, want);
    // Blocks count as written when they are whole in the file.
    blocks_ += static_cast<int>(written / kReplayBlockSize);
    pending_ = 0;
    const std::size_t begun = static_cast<std::size_t>(cur_ - block_);
    if (block_ != batch_) std::memmove(batch_, block_, begun);
    block_ = batch_;
    cur_ = block_ + begun;
    if (written != want) return Failed();
    return true;
  }
  // Records from the next slot to the end of the batch, in one piece:
  // filled in place, then committed together with Advance.
  std::size_t Room() const { return static_cast<std::size_t>(batch_ + kBatchBytes - cur_) / kReplayRecordSize; }
  bool Advance(std::size_t Records) {
    cur_ += Records * kReplayRecordSize;
    pending_ = static_cast<int>(static_cast<std::size_t>(cur_ - batch_) / kReplayBlockSize);
    block_ = batch_ + static_cast<std::size_t>(pending_) * kReplayBlockSize;
    return pending_ == kBatchBlocks ? SendBatch() : true;
  }
  int Slot() const { return static_cast<int>((cur_ - block_) / kReplayRecordSize) + 1; }
  int Blocks() const { return blocks_; }

 private:
  bool BlockFull() {
    ++pending_;
    cur_ = block_ = batch_ + static_cast<std::size_t>(pending_) * kReplayBlockSize;
    return pending_ == kBatchBlocks ? SendBatch() : true;
  }

  // A full batch goes to the thread, and the next buffer is filled once
  // the batch it held is written.
  bool SendBatch() {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd_ < 0) return Failed();
    }
    if (!thread_) {
      ownThread_ = std::make_unique<TBatchWriteThread>();
      thread_ = ownThread_.get();
    }
    RecordsStored();
    last_ = posts_[filling_] = thread_->Post(build_, fd_, batch_, kBatchBytes);
    if (first_ == 0) first_ = last_;
    filling_ = (filling_ + 1) % kBatches;
    if (!buffers_[filling_]) buffers_[filling_] = Batches().Take();
    const bool ok = Collect(posts_[filling_]);
    batch_ = buffers_[filling_];
    pending_ = 0;
    cur_ = block_ = batch_;
    return ok;
  }
  // Waits until the thread has written the batches up to number Upto and
  // counts their whole blocks, in order; false when one of them could not
  // be written whole.
  bool Collect(std::uint64_t Upto) {
    bool ok = true;
    for (std::uint64_t n = std::max(collected_ + 1, first_); first_ != 0 && n <= Upto; ++n) {
      const std::size_t written = thread_->WaitFor(n);
      collected_ = n;
      blocks_ += static_cast<int>(written / kReplayBlockSize);
      if (written != kBatchBytes && ok) ok = Failed();
    }
    return ok;
  }
  bool Failed() {
    pending_ = 0;
    cur_ = block_ = batch_;
    ProtError("Could not write " + platform::PathToText(path_));
    return false;
  }
  std::string path_;
  int fd_ = -1;
  std::uint64_t build_ = 0;
  std::uint8_t* buffers_[kBatches] = {};
  std::uint64_t posts_[kBatches] = {};  // the number of the batch each buffer was posted as
  int filling_ = 0;
  std::uint8_t* batch_ = nullptr;  // the batch being filled
  std::uint8_t* block_ = nullptr;  // the block being filled
  std::uint8_t* cur_ = nullptr;    // its next slot
  int pending_ = 0;  // full blocks in batch_ before block_, not yet written
  int blocks_ = 0;

  // The thread writing the full batches, from the first one on.
  TBatchWriteThread* thread_ = nullptr;
  std::unique_ptr<TBatchWriteThread> ownThread_;
  std::uint64_t first_ = 0;      // the number of this build's first batch
  std::uint64_t last_ = 0;       // and of its last one
  std::uint64_t collected_ = 0;  // the last one counted
};

void PutLE64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// A record of the runs: stored past the caches where the processor can,
// as the thread that writes the batch reads it next, not this one.
void PutRecord(std::uint8_t* p, std::uint64_t low, std::uint64_t high) {
#if defined(__SSE2__) && defined(__x86_64__)
  _mm_stream_si128(reinterpret_cast<__m128i*>(p),
                   _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
  PutLE64(p, low);
  PutLE64(p + 8, high);
#endif
}

// The stream logger's own rate, the main rate of the channels it sends; the
// usual 800 where its setting names none.
std::int32_t StreamMainRate(const TSetting& Setting) {
  return Setting.LoggerSetting.SamplingRate > 0 ? Setting.LoggerSetting.SamplingRate : 800;
}

}  // namespace

// ---------------------------------------------------------------- reader


TStreamBuildChannelFileClass::TStreamBuildChannelFileClass(const std::string& FileName) {
  if (FileName.empty()) return;
  // Only a regular file is read; opened without waiting, so that a named
  // pipe neither stops the build nor counts as a file.
  const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(st.st_size);
}

TStreamBuildChannelFileClass::~TStreamBuildChannelFileClass() {
  if (fd_ >= 0) ::close(fd_);
  if (keptBuffer_) ReplayPieces().Give(buffer_);
}

void TStreamBuildChannelFileClass::Refill(std::size_t ChunkBytes) {
  // A single left-over byte moves to the front and the next piece follows
  // it. Not cleared: only the bytes read are used.
  const std::size_t chunk = ChunkBytes > 0 ? ChunkBytes : kPiece;
  const std::size_t keep = bufferEnd_ > bufferAt_ ? bufferEnd_ - bufferAt_ : 0;
  if (bufferSize_ < keep + chunk) {
    std::uint8_t* bigger = nullptr;
    std::unique_ptr<std::uint8_t[]> own;
    const bool kept = keep + chunk <= ReplayPieces().Size();
    if (kept) {
      bigger = ReplayPieces().Take();
    } else {
      own.reset(new std::uint8_t[keep + chunk]);
      bigger = own.get();
    }
    if (keep > 0) std::memcpy(bigger, buffer_ + bufferAt_, keep);
    if (keptBuffer_) ReplayPieces().Give(buffer_);
    buffer_ = bigger;
    ownBuffer_ = std::move(own);
    keptBuffer_ = kept;
    bufferSize_ = kept ? ReplayPieces().Size() : keep + chunk;
  } else if (keep > 0) {
    std::memmove(buffer_, buffer_ + bufferAt_, keep);
  }
  bufferPos_ += static_cast<std::int64_t>(bufferAt_);
  // The file is read up to its size when it was opened: the read that
  // reaches it is the last one, without a further call to learn the end
  // (a call costs as much as copying a few thousand bytes).
  const std::int64_t offset = bufferPos_ + static_cast<std::int64_t>(keep);
  if (offset >= size_) eof_ = true;
  std::size_t got = 0;
  while (got < chunk && !eof_) {
    const ssize_t n = ::read(fd_, buffer_ + keep + got, chunk - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (offset + static_cast<std::int64_t>(got) >= size_) eof_ = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) eof_ = true;
    break;
  }
  bufferEnd_ = keep + got;
  bufferAt_ = 0;
}

// ---------------------------------------------------------------- channels

bool IsWordChannel(const TLoggerChannel& Channel) {
  if (Channel.User.Storage != 2 && Channel.User.Storage != -2) return false;
  if (!IsCan(Channel) || (Channel.Status.Typ & 0x100)) return true;
  const int bits = (Channel.Params.P2 >> 8) & 0x7F;
  return (bits + 7) / 8 == 2 && !(Channel.Params.P2 & 0x8);
}

void RemoveUnusableChannels(TReplayChannels& Channels) {
  std::erase_if(Channels, [](const TLoggerChannel& c) { return !IsWordChannel(c) || !(c.Status.Sampling > 0); });
  ProtWrite("Unused channels removed.");
}

void MatchChannelPositions(const T_Channels& LoggerChannels, TReplayChannels& Channels) {
  for (TLoggerChannel& c : Channels) {
    const std::string name = ReplayUpper(c.Name.Name.view());
    for (int i = 0; i < LoggerChannels.Count(); ++i) {
      const TLoggerChannel& l = LoggerChannels.GetObject(i)->Data;
      if (ReplayUpper(l.Name.Name.view()) == name) c.User.PosInRARecord = l.User.PosInRARecord;
    }
  }
}

std::int32_t NextFreeIdentifier(const std::vector<std::int32_t>& IDs, std::int32_t Value) {
  std::int32_t v = Value;
  do {
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u);
  } while (std::find(IDs.begin(), IDs.end(), v) != IDs.end());
  return v;
}

void SortChannelsByIdentifier(TReplayChannels& Channels, std::vector<std::int32_t>& IDs) {
  struct Key { std::int32_t k1, k2; };
  std::vector<Key> keys;
  for (const TLoggerChannel& c : Channels) {
    Key k{0, 0};
    if (IsCan(c) && !(c.Status.Typ & 0x100)) {
      k = {c.Params.P1, (c.Params.P2 >> 3) & 0x1F};
    } else {
      const std::int32_t g = c.User.PosInRARecord / 8;
      if (g >= 0 && g < static_cast<std::int32_t>(IDs.size())) k = {IDs[static_cast<size_t>(g)], c.User.PosInRARecord % 8};
      if (k.k1 == 0) k.k1 = kNoIdentifier;
    }
    keys.push_back(k);
  }

  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < Channels.size(); ++i) {
      const Key& a = keys[i];
      const Key& b = keys[i + 1];
      if (b.k1 < a.k1 || (b.k1 == a.k1 && b.k2 < a.k2)) {
        std::swap(Channels[i], Channels[i + 1]);
        std::swap(keys[i], keys[i + 1]);
        exchanged = true;
      }
    }
  }

  // Every run of one identifier fills whole frames: fillers (whose file
  // "XXX" normally does not exist, so they send 0) complete it to four.
  for (size_t start = 0; start < Channels.size();) {
    size_t end = start;
    while (end < Channels.size() && keys[end].k1 == keys[start].k1) ++end;
    const std::int32_t k1 = keys[start].k1;
    const size_t missing = (4 - (end - start) % 4) % 4;
    for (size_t f = 0; f < missing; ++f) {
      const size_t at = end + f;
      TLoggerChannel filler = at < Channels.size() ? Channels[at] : Channels[at - 1];
      filler.Name.Name = "Fill" + std::to_string(at + 1);
      filler.Params.P1 = k1;
      filler.User.Extension = "XXX";
      Channels.insert(Channels.begin() + static_cast<std::ptrdiff_t>(at), filler);
      keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), Key{k1, -1});
    }
    start = end + missing;
  }

  // Slot s of a frame holds the value of start byte 2s where there is one.
  for (size_t p = 0; p + 3 < Channels.size(); p += 4) {
    for (size_t s = 0; s < 4; ++s) {
      const std::int32_t want = static_cast<std::int32_t>(2 * s);
      if (keys[p + s].k2 == want) continue;
      for (size_t t = p; t < p + 4; ++t) {
        if (t == p + s || keys[t].k2 != want) continue;
        std::swap(Channels[t], Channels[p + s]);
        std::swap(keys[t], keys[p + s]);
        break;
      }
    }
  }

  std::fill(IDs.begin(), IDs.end(), 0);
  for (size_t i = 0; i < Channels.size(); i += 4)
    if (i / 4 < IDs.size()) IDs[i / 4] = keys[i].k1;
  for (size_t i = 0; i < IDs.size(); ++i)
    if (IDs[i] == kNoIdentifier) IDs[i] = NextFreeIdentifier(IDs, IDs[i == 0 ? 0 : i - 1]);
  for (size_t i = 0; i + 1 < IDs.size(); ++i)
    if (IDs[i] == IDs[i + 1]) IDs[i + 1] = 0;
  ProtWrite("Channels sorted by identifier.");
}

void BuildChannelFileArray(const TReplayChannels& Channels, const std::string& Base,
                           const std::vector<std::int32_t>& IDs, TChannelFileArray& Files) {
  Files.clear();
  const fs::path base(platform::NativePath(Base));
  const std::string folder = base.has_parent_path() ? base.parent_path().string() + "/" : std::string();
  const std::string name = platform::PathToText(base.filename().string());
  for (size_t i = 0; i < Channels.size(); ++i) {
    const TLoggerChannel& c = Channels[i];
    std::string extension = c.User.Extension.str();
    if (extension.empty() || extension[0] != '.') extension.insert(extension.begin(), '.');
    // Base and extension form one component: the extension cannot lead
    // the reader out of the measurement folder.
    const auto component = platform::MakePathComponent(name + extension);
    const std::string file = component ? folder + platform::PathFromText(*component) : std::string();
    auto reader = std::make_unique<TStreamBuildChannelFileClass>(file);
    reader->ChannelData = c;
    reader->ChannelData.Status.LastValue = nullptr;
    reader->OV = OversamplingOf(c);
    reader->PosInPackage = static_cast<std::int32_t>(i % 4) * 2;
    reader->ID_Index = static_cast<std::int32_t>(i / 4);
    reader->ID = i / 4 < IDs.size() ? IDs[i / 4] : 0;
    Files.push_back(std::move(reader));
  }
  ProtWrite("Channel file array built.");
}

void FreeChannelFileArray(TChannelFileArray& Files) {
  Files.clear();
  ProtWrite("Channel file array released.");
}

void BuildIdentifierPackages(TChannelFileArray& Files, TStreamBuildIdentifierPackageArray& Packages) {
  Packages.assign((Files.size() + 3) / 4, TStreamBuildIdentifierPackage{});
  for (size_t k = 0; k < Packages.size(); ++k) {
    TStreamBuildIdentifierPackage& p = Packages[k];
    for (size_t j = 0; j < 4 && 4 * k + j < Files.size(); ++j) p.ChannelFiles[j] = Files[4 * k + j].get();
    p.ID = p.ChannelFiles[0]->ID;
    p.OV = p.ChannelFiles[0]->OV;
    for (auto* r : p.ChannelFiles)
      if (r) p.OV = std::min(p.OV, r->OV);
    for (auto* r : p.ChannelFiles)
      if (r) r->Identifier_OV = p.OV;
  }
  // Frames of one rate start staggered by 16 ticks.
  for (std::int32_t rate = 16; rate <= 1024; rate *= 2) {
    std::int32_t o = 0;
    for (auto& p : Packages) {
      if (p.OV != rate) continue;
      p.Offset = o;
      o += 16;
      if (o == rate) o = 0;
    }
  }
  ProtWrite("Identifier package array filled.");
}

void DropUnsentPackages(TReplayChannels& Channels, std::vector<std::int32_t>& IDs) {
  for (size_t i = Channels.size(); i-- > 0;)
    if (i / 4 >= IDs.size() || IDs[i / 4] == 0) Channels.erase(Channels.begin() + static_cast<std::ptrdiff_t>(i));
  std::erase(IDs, 0);
}

void ClearFolder(const std::string& Folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(platform::NativePath(Folder), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = ReplayUpper(entry.path().filename().string());
    bool ours = name == ReplayUpper(kSettingName);
    const std::string prefix = "PLAY0001.";
    if (!ours && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      ours = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; });
    if (ours) fs::remove(entry.path(), ec);
  }
  ProtWrite("Directory " + platform::PathToText(Folder) + " cleared.");
}

// ---------------------------------------------------------------- files

bool WriteReplaySetting(TSetting& Setting, TChannelFileArray& Files, const std::string& DestDir, bool Edit) {
  TReplayChannels channels;
  for (auto& r : Files) {
    r->SwapBytes = IsCan(r->ChannelData) ? (r->ChannelData.Params.P2 & 0x8000) != 0 : true;
    TLoggerChannel c = r->ChannelData;
    // The text keeps a rate as the divider of its main rate and reads it
    // back as a divider of the logger's: a main rate of the measurement
    // would describe its channels at other rates.
    c.Status.MainSampling = StreamMainRate(Setting);
    c.Status.Typ = 4;
    c.Status.SubTyp = 199;
    c.Status.Mode = 64 | 0x80;  // switched on
    c.Status.Resolution = 16;
    c.Params.P1 = r->ID;
    c.Params.P2 = (r->PosInPackage << 3) | 0x1000 | (r->SwapBytes ? 0x8000 : 0);
    c.Params.P3 = 0;
    channels.push_back(c);
  }
  SetChannels(Setting, channels);
  gSettingFile = WithSlash(DestDir) + kSettingName;
  if (!WriteSettingFile(Setting, gSettingFile)) return false;
  ProtWrite("Setting file filled and written in " + platform::PathToText(gSettingFile));
  if (Edit) {
    Message(
        "The formula editor will be started with the built setting file.\r\rYou can use it to modify the CAN "
        "identifiers with which the channel data will be sent from the stream logger.\rTo do this choose "
        "\"Interface\"-\"CAN_ZORQ\" in the tree and select the page \"CAN Send IDs\".\rThere you can manipulate "
        "the CAN messages by changing the IDs and the position of the channels in the messages.\rThe functions "
        "are available in the popup menu activated by right mouse click.\r\rIf you do not want a CAN message to "
        "be part of the stream, set it's ID to 0\rWhen you make changes in the setting, do not forget to click "
        "on \"Apply\".");
    const std::string editor =
        platform::ResolvePathNoCase((Translator ? Translator->AppPath() : std::string()) + "Brisan");
    // The setting file is the editor's one argument, whatever it contains.
    RunProgram(editor, {gSettingFile}, true);
    ReadSettingFile(gSettingFile, Setting);
  }
  return true;
}

namespace {

// The state ReadValue keeps of a reader with a file, held in one array for
// the record loop: the value as delivered and the reader's unread bytes.
struct TLane {
  const std::uint8_t* at = nullptr;   // next unread byte of the buffer
  const std::uint8_t* end = nullptr;  // end of the file data in the buffer
  std::int32_t counter = 0;
  std::int32_t ov = 0;
  std::int32_t iov = 0;
  std::uint32_t shift = 0;  // 16 x the slot in the frame
  std::uint64_t value = 0;  // as delivered, swapped when asked
  std::uint32_t rot = 0;    // 8 when the bytes are exchanged
  bool swap = false;
  bool ended = false;  // the end of its file was read: it sends 0 from now on
  TStreamBuildChannelFileClass* reader = nullptr;
};

// The ticks made at once when every frame sends with every tick.
constexpr std::int64_t kRunTicks = 64;

std::uint64_t Delivered(std::uint32_t v, bool swap) {
  v &= 0xFFFF;
  return swap ? ((v << 8) | (v >> 8)) & 0xFFFF : v;
}

void LoadLane(TLane& l) {
  TStreamBuildChannelFileClass& r = *l.reader;
  l.at = r.buffer_ ? r.buffer_ + r.bufferAt_ : nullptr;
  l.end = r.buffer_ ? r.buffer_ + r.bufferEnd_ : nullptr;
}

void StoreLane(const TLane& l) {
  TStreamBuildChannelFileClass& r = *l.reader;
  if (r.buffer_) r.bufferAt_ = static_cast<std::size_t>(l.at - r.buffer_);
  r.Counter = l.counter;
  r.LastValue = static_cast<std::uint32_t>(Delivered(static_cast<std::uint32_t>(l.value), l.swap));
}

// The next value when the buffer holds less than one: as ReadValue, with
// the next piece of the file read first.
[[gnu::noinline]] void NextPiece(TLane& l) {
  StoreLane(l);
  TStreamBuildChannelFileClass& r = *l.reader;
  r.Refill(kPiece);
  if (r.bufferAt_ + 2 <= r.bufferEnd_) {
    l.value = Delivered(r.buffer_[r.bufferAt_] | static_cast<std::uint32_t>(r.buffer_[r.bufferAt_ + 1]) << 8, l.swap);
    r.bufferAt_ += 2;
  } else {
    l.value = 0;
    r.bufferAt_ = r.bufferEnd_;
  }
  LoadLane(l);
}

// A frame whose readers all take a new value with every record (none runs
// slower than the frame) is made without their period counters: its
// readers still holding data are listed, and run counts the records the
// frame can make before one of them needs the next piece of its file.
struct TEveryRecordFrame {
  std::array<TLane*, 4> live{};
  int liveCount = 0;
  std::int64_t run = 0;
};

void NextPieces(TLane* first, TLane* last, TEveryRecordFrame& f) {
  f.liveCount = 0;
  f.run = std::numeric_limits<std::int32_t>::max();
  for (TLane* l = first; l != last; ++l) {
    if (l->ended) continue;
    if (l->end - l->at < 2) {
      StoreLane(*l);
      TStreamBuildChannelFileClass& r = *l->reader;
      r.Refill(kPiece);
      if (r.bufferAt_ + 2 > r.bufferEnd_) {
        // A short read: this record's value is 0, and after the file's
        // end all later ones are.
        r.bufferAt_ = r.bufferEnd_;
        l->value = 0;
        l->ended = r.eof_;
        LoadLane(*l);
        f.run = 1;
        continue;
      }
      LoadLane(*l);
    }
    f.live[static_cast<size_t>(f.liveCount++)] = l;
    f.run = std::min<std::int64_t>(f.run, (l->end - l->at) / 2);
  }
}

}  // namespace

bool WriteReplayRecords(TStreamBuildIdentifierPackageArray& Packages, const std::string& DestDir,
                        TChannelFileArray& Files, int EndIndex) {
  gBlocksWritten = 0;
  gNextSlot = 1;
  if (Packages.empty() || EndIndex < 0 || EndIndex >= static_cast<int>(Files.size())) return false;
  TBlockWriter writer(WithSlash(DestDir) + kBlockFileName);
  static const std::uint8_t kHeader[16] = {0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x60,
                                           0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  static const std::uint8_t kOverflow[16] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x5F,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  bool ok = writer.Add(kHeader);

  // Per frame its due mark, the fixed half of its records and its readers
  // with a file (a reader without one, or an empty slot, sends 0).
  struct Frame {
    std::int64_t accumulator = 0;
    std::int64_t due = 0;     // Offset + OV
    std::int64_t offset = 0;
    std::uint64_t head = 0;
    std::size_t firstLane = 0;
    std::size_t endLane = 0;
    bool every = true;
    TEveryRecordFrame fast;
  };
  std::vector<Frame> frames(Packages.size());
  std::vector<TLane> lanes;
  const TStreamBuildChannelFileClass* const endReader = Files[static_cast<size_t>(EndIndex)].get();
  std::ptrdiff_t endLane = -1;
  std::int32_t step = Packages[0].OV;
  for (size_t k = 0; k < Packages.size(); ++k) {
    const TStreamBuildIdentifierPackage& p = Packages[k];
    step = std::min(step, p.OV);
    Frame& f = frames[k];
    f.offset = p.Offset;
    f.due = f.offset + p.OV;
    f.head = std::uint64_t{0x18} << 24 | static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.ID)) << 32;
    f.firstLane = lanes.size();
    for (int j = 0; j < 4; ++j) {
      TStreamBuildChannelFileClass* r = p.ChannelFiles[static_cast<size_t>(j)];
      if (!r || !r->HasFile()) continue;
      if (r == endReader) endLane = static_cast<std::ptrdiff_t>(lanes.size());
      TLane l;
      l.reader = r;
      l.counter = r->Counter;
      l.ov = r->OV;
      l.iov = r->Identifier_OV;
      l.shift = static_cast<std::uint32_t>(16 * j);
      l.swap = r->SwapBytes;
      l.rot = l.swap ? 8 : 0;
      f.every = f.every && l.counter == 0 && (l.iov == 0 || l.iov >= l.ov);
      l.value = Delivered(r->LastValue, l.swap);
      LoadLane(l);
      lanes.push_back(l);
    }
    f.endLane = lanes.size();
  }
  // The read position of the reader whose file's end ends the loop.
  auto endPosition = [&]() -> std::int64_t {
    if (endLane < 0) return endReader->Position();
    const TLane& l = lanes[static_cast<size_t>(endLane)];
    return l.reader->bufferPos_ + (l.at - l.reader->buffer_);
  };

  std::int64_t T = 0, lastH = 0, total = 0, ticks = 0, steps = 0;
  std::int64_t highest = 0, lowest = std::numeric_limits<std::int32_t>::max();
  const std::int64_t endSize = endReader->Size();
  TLane* const lane0 = lanes.data();

  // The common case: every frame sends a record with every tick (one rate
  // for all, no delay). Then runs of ticks are made in two passes: frame
  // by frame, its readers' values of the run into a small array of words;
  // then tick by tick, the records into the block buffer front to back.
  const std::size_t frameCount = frames.size();
  bool uniform = true;
  for (const Frame& f : frames) uniform = uniform && f.every && f.due == step && f.offset == 0;
  // A run of ticks: no progress update inside it, no overflow record, all
  // readers' values in their buffers, all records in the batch's room.
  std::vector<std::uint64_t> runWords(uniform ? frameCount * kRunTicks : 0);
  // For a tick starting at an even and at an odd microsecond: per frame,
  // its record's head and the microseconds after the tick's start,
  // rounded as the stamps are (halves to even).
  std::vector<std::uint64_t> stampLater(uniform ? 2 * frameCount : 0);
  for (std::size_t p = 0; p < 2 && uniform; ++p) {
    for (std::size_t k = 0; k < frameCount; ++k) {
      const std::uint64_t x = 8 * p + 625 * k;
      std::uint64_t t = x >> 3;
      const std::uint64_t r = x & 7;
      if (r > 4 || (r == 4 && (t & 1))) ++t;
      stampLater[p * frameCount + k] = (t - p) | frames[k].head;
    }
  }
  auto uniformRun = [&]() -> std::int64_t {
    std::int64_t n = std::min<std::int64_t>(kRunTicks, 1024 - steps % 1024);
    for (Frame& f : frames) {
      if (f.fast.run == 0) NextPieces(lane0 + f.firstLane, lane0 + f.endLane, f.fast);
      n = std::min(n, f.fast.run);
    }
    n = std::min<std::int64_t>(n, static_cast<std::int64_t>(writer.Room() / frameCount));
    if (n <= 0) return 0;
    const std::int64_t m = static_cast<std::int64_t>(frameCount);
    auto stampOf = [](std::int64_t tick) {
      const std::uint64_t x = static_cast<std::uint64_t>(tick) * 625;
      std::uint64_t t = x >> 3;
      const std::uint64_t r = x & 7;
      if (r > 4 || (r == 4 && (t & 1))) ++t;
      return t;
    };
    if (static_cast<std::int64_t>(stampOf(T + (n - 1) * step + m - 1) >> 24) > lastH) return 0;
    std::uint8_t* const out = writer.Next();
    static const std::uint8_t kNoValues[2 * kRunTicks] = {};
    for (std::size_t k = 0; k < frameCount; ++k) {
      Frame& f = frames[k];
      // Four value sources; a slot without a live reader reads zeros.
      const std::uint8_t* src[4] = {kNoValues, kNoValues, kNoValues, kNoValues};
      std::uint32_t rot[4] = {0, 0, 0, 0}, shift[4] = {0, 0, 0, 0};
      for (int j = 0; j < f.fast.liveCount; ++j) {
        TLane* l = f.fast.live[static_cast<size_t>(j)];
        src[j] = l->at;
        rot[j] = l->rot;
        shift[j] = l->shift;
      }
      std::uint64_t* words = runWords.data() + k * kRunTicks;
      const bool fourInOrder = f.fast.liveCount == 4 && shift[1] == 16 && shift[2] == 32 && shift[3] == 48 &&
                               rot[0] == rot[1] && rot[0] == rot[2] && rot[0] == rot[3];
      if (fourInOrder && std::endian::native == std::endian::little) {
        // Four readers in slot order (16 bits apart): the words are the
        // four values side by side, their bytes exchanged together.
        const bool swapAll = rot[0] != 0;
        std::int64_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        // Eight ticks at a time: the four readers' values interleaved.
        for (; i + 8 <= n; i += 8) {
          __m128i v[4];
          for (int j = 0; j < 4; ++j) {
            v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j] + 2 * i));
            if (swapAll) v[j] = _mm_or_si128(_mm_slli_epi16(v[j], 8), _mm_srli_epi16(v[j], 8));
          }
          const __m128i abLow = _mm_unpacklo_epi16(v[0], v[1]), abHigh = _mm_unpackhi_epi16(v[0], v[1]);
          const __m128i cdLow = _mm_unpacklo_epi16(v[2], v[3]), cdHigh = _mm_unpackhi_epi16(v[2], v[3]);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), _mm_unpacklo_epi32(abLow, cdLow));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i + 2), _mm_unpackhi_epi32(abLow, cdLow));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i + 4), _mm_unpacklo_epi32(abHigh, cdHigh));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i + 6), _mm_unpackhi_epi32(abHigh, cdHigh));
        }
#endif
        for (; i < n; ++i) {
          std::uint16_t v0, v1, v2, v3;
          std::memcpy(&v0, src[0] + 2 * i, 2);
          std::memcpy(&v1, src[1] + 2 * i, 2);
          std::memcpy(&v2, src[2] + 2 * i, 2);
          std::memcpy(&v3, src[3] + 2 * i, 2);
          std::uint64_t w = v0 | static_cast<std::uint64_t>(v1) << 16 | static_cast<std::uint64_t>(v2) << 32 |
                            static_cast<std::uint64_t>(v3) << 48;
          if (swapAll) w = ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
          words[i] = w;
        }
      } else {
        for (std::int64_t i = 0; i < n; ++i) {
          std::uint64_t w = 0;
          for (int j = 0; j < 4; ++j) {
            const std::uint32_t v = src[j][2 * i] | static_cast<std::uint32_t>(src[j][2 * i + 1]) << 8;
            w |= static_cast<std::uint64_t>(((v << rot[j]) | (v >> rot[j])) & 0xFFFF) << shift[j];
          }
          words[i] = w;
        }
      }
      for (int j = 0; j < f.fast.liveCount; ++j) {
        TLane* l = f.fast.live[static_cast<size_t>(j)];
        l->at += 2 * n;
        const std::uint32_t v = l->at[-2] | static_cast<std::uint32_t>(l->at[-1]) << 8;
        l->value = ((v << l->rot) | (v >> l->rot)) & 0xFFFF;
      }
      f.fast.run -= n;
    }
    // The records in their order, tick by tick: the block buffer is
    // filled front to back.
    std::uint8_t* rec = out;
    if (step % 8 == 0) {
      // Each tick starts at a whole microsecond (T x 625 / 8), and its
      // records follow at the offsets that parity gives: the stamps are
      // that start plus a fixed part per frame, under 2^24 in a run.
      for (std::int64_t i = 0; i < n; ++i) {
        const std::uint64_t start = static_cast<std::uint64_t>(T + i * step) / 8 * 625;
        const std::uint64_t low = start - (static_cast<std::uint64_t>(lastH) << 24);
        const std::uint64_t* later = stampLater.data() + (start & 1) * frameCount;
        for (std::size_t k = 0; k < frameCount; ++k, rec += kReplayRecordSize)
          PutRecord(rec, low + later[k], runWords[k * kRunTicks + static_cast<std::size_t>(i)]);
      }
    } else {
      for (std::int64_t i = 0; i < n; ++i) {
        // The stamp in eighths of a microsecond.
        std::uint64_t x = static_cast<std::uint64_t>(T + i * step) * 625;
        for (std::size_t k = 0; k < frameCount; ++k, rec += kReplayRecordSize, x += 625) {
          const std::uint64_t t = x >> 3;
          // Halves to even: up when above a half, or at a half with t odd.
          const std::uint64_t stamp = t + (((x & 7) + (t & 1)) > 4 ? 1 : 0);
          PutRecord(rec, (stamp & 0xFFFFFF) | frames[k].head, runWords[k * kRunTicks + static_cast<std::size_t>(i)]);
        }
      }
    }
    ok = writer.Advance(static_cast<std::size_t>(n * m));
    total += n * m;
    ticks += n;
    if (total > 100 && m < lowest) lowest = m;
    if (m > highest) highest = m;
    T += step * n;
    steps += n;
    if (steps % 1024 == 0) SetProgressValue(endPosition());
    return n;
  };

  while (ok && !StatusCancelPressed.load(std::memory_order_relaxed)) {
    if (endPosition() >= endSize) {
      if (writer.Slot() > 1) ok = writer.Flush();
      ProtWrite("Number of packages written: " + std::to_string(total));
      ProtWrite("Highest package count at one timestamp: " + std::to_string(highest));
      ProtWrite("Lowest package count at one timestamp: " + std::to_string(lowest));
      if (ticks > 0)
        ProtWrite("Average package count at one timestamp: " +
                  FormatPicture("##.##", static_cast<double>(total) / static_cast<double>(ticks)));
      break;
    }
    if (uniform && uniformRun() > 0) continue;
    std::int64_t m = 0;
    for (Frame& f : frames) {
      f.accumulator += step;
      if (f.accumulator < f.due) continue;
      // round(ticks x 78.125) microseconds, halves to even: ticks x 625 / 8.
      const std::uint64_t x = static_cast<std::uint64_t>(T + m) * 625;
      std::uint64_t t = x >> 3;
      const std::uint64_t r = x & 7;
      if (r > 4 || (r == 4 && (t & 1))) ++t;
      const std::int64_t H = static_cast<std::int64_t>(t >> 24);
      for (; lastH < H && ok; ++lastH) ok = writer.Add(kOverflow);
      if (!ok) break;
      std::uint64_t words = 0;
      if (f.every) {
        if (f.fast.run == 0) NextPieces(lane0 + f.firstLane, lane0 + f.endLane, f.fast);
        for (int i = 0; i < f.fast.liveCount; ++i) {
          TLane* l = f.fast.live[static_cast<size_t>(i)];
          const std::uint32_t v = l->at[0] | static_cast<std::uint32_t>(l->at[1]) << 8;
          l->at += 2;
          l->value = ((v << l->rot) | (v >> l->rot)) & 0xFFFF;
          words |= l->value << l->shift;
        }
        --f.fast.run;
      }
      for (TLane* l = lane0 + (f.every ? f.endLane : f.firstLane); l != lane0 + f.endLane; ++l) {
        if (l->counter == 0) {
          if (l->end - l->at >= 2) {
            l->value = Delivered(l->at[0] | static_cast<std::uint32_t>(l->at[1]) << 8, l->swap);
            l->at += 2;
          } else {
            NextPiece(*l);
          }
        }
        l->counter += l->iov;
        if (l->counter >= l->ov) l->counter = 0;
        words |= l->value << l->shift;
      }
      // Stamp (3 bytes), bus 1 with 8 data bytes, identifier; then the
      // four words.
      std::uint8_t* record = writer.Next();
      PutLE64(record, (t & 0xFFFFFF) | f.head);
      PutLE64(record + 8, words);
      ok = writer.Commit();
      f.accumulator = f.offset;
      ++m;
      ++total;
    }
    if (m > 0) {
      ++ticks;
      if (total > 100 && m < lowest) lowest = m;
      if (m > highest) highest = m;
    }
    T += step;
    if (++steps % 1024 == 0) SetProgressValue(endPosition());
  }
  for (const TLane& l : lanes) StoreLane(l);
  // Full blocks are in the file also after a cancel.
  if (ok) ok = writer.WritePending();
  gBlocksWritten = writer.Blocks();
  gNextSlot = writer.Slot();
  return ok;
}

bool WriteReplayBlockCount(TSetting& Setting) {
  TLoggerMemory& memory = Setting.LoggerSetting.Memory;
  memory.AktBank = gBlocksWritten;
  memory.Pointer = gBlocksWritten > 0 ? kReplayRecordSize * gNextSlot : 0;
  memory.BankSize = kReplayBlockSize;
  memory.AnzBank = gBlocksWritten + 1;
  memory.Compression = 7;
  if (gSettingFile.empty() || !WriteSettingFile(Setting, gSettingFile)) return false;
  ProtWrite("Number of blocks written in setting.");
  return true;
}

int ReplayBlocksWritten() { return gBlocksWritten; }
int ReplayNextSlot() { return gNextSlot; }

// ---------------------------------------------------------------- the build

bool BuildReplayBlocks(const std::string& DDDFile, const std::string& LDDFile, const std::string& DestDir) {
  ProtWrite("Starting stream blockbuilder...");
  for (const std::string& file : {DDDFile, LDDFile}) {
    if (!platform::FindPathNoCase(file)) {
      const std::string text = platform::PathToText(file) + " not found!";
      Message(text);
      ProtError(text);
      return false;
    }
  }
  std::error_code ec;
  const std::string dest = platform::NativePath(DestDir);
  if (!fs::is_directory(dest, ec) && (!fs::create_directories(dest, ec) || ec)) {
    Message("Could not create directory " + platform::PathToText(DestDir));
    return false;
  }

  TSetting setting;
  bool result = false;
  TChannelFileArray files;
  TStreamBuildIdentifierPackageArray packages;
  [&] {
    if (!ReadSettingFile(LDDFile, setting)) {
      Message(platform::PathToText(LDDFile) + " could not be read!");
      return;
    }
    if (!CanInterfaceOf(setting)) {
      Message("No CAN interface in logger setting file! Building blocks from that setting is not possible!");
      return;
    }
    std::vector<std::int32_t> ids = CanInterfaceOf(setting)->SendIds;

    T_Channels measured;
    {
      std::string bytes, error;
      if (!platform::ReadWholeFile(platform::ResolvePathNoCase(DDDFile), bytes, &error)) {
        Message(platform::PathToText(DDDFile) + " could not be read!");
        return;
      }
      ReadChannelSettingText(TMyMemIniFile::SplitFileText(bytes), measured);
    }
    TReplayChannels m = ChannelsOf(&measured);
    if (ids.empty()) ids.assign((m.size() + 3) / 4, 0);
    std::string base = platform::NativePath(DDDFile);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && base.find('/', dot) == std::string::npos)
      base.erase(dot);

    std::string other;
    for (const auto& c : m)
      if (c.User.Storage != 2 && c.User.Storage != -2) other += (other.empty() ? "" : ", ") + c.Name.Name.str();
    if (!other.empty() &&
        !AskYesNoOverForm(nullptr, "The following channels will not be part of the built blocks due to data type: \r" +
                                       other + "\r\rContinue anyway?"))
      return;
    RemoveUnusableChannels(m);
    if (m.empty()) {
      Message("No usable word channels in calibration file! Building blocks from that measurement is not possible!");
      return;
    }
    if (setting.ChannelSetting) {
      setting.ChannelSetting->UpdateRaPositions();
      MatchChannelPositions(*setting.ChannelSetting, m);
    }
    SortChannelsByIdentifier(m, ids);
    BuildChannelFileArray(m, base, ids, files);
    CanInterfaceOf(setting)->SendIds = ids;

    // Only a build that passed every check replaces the blocks of the last
    // one: a refusal or a No leaves them in place.
    ClearFolder(dest);
    if (!WriteReplaySetting(setting, files, dest, true)) return;
    TCanInterface* can = CanInterfaceOf(setting);
    if (!can) {
      Message("No CAN interface in logger setting file! Building blocks from that setting is not possible!");
      return;
    }
    ids = can->SendIds;
    FreeChannelFileArray(files);

    TReplayChannels replay = ChannelsOf(setting.ChannelSetting.get());
    // The editor changes identifiers; a channel keeps the rate it was
    // measured at, which a divider of the logger rate may only approach.
    for (auto& c : replay)
      for (const auto& measuredChannel : m)
        if (measuredChannel.Name.Name == c.Name.Name) c.Status.Sampling = measuredChannel.Status.Sampling;
    DropUnsentPackages(replay, ids);
    for (size_t i = 0; i < can->SendIds.size(); ++i) can->SendIds[i] = i < ids.size() ? ids[i] : 0;

    // The main rate is the stream logger's own, so that the setting
    // describes every channel at the rate it is sent at.
    std::string fast;
    for (auto& c : replay) {
      if (std::nearbyint(c.Status.Sampling) > 800) fast += (fast.empty() ? "" : ", ") + c.Name.Name.str();
      c.Status.MainSampling = StreamMainRate(setting);
    }
    if (!fast.empty())
      Message("The following channels will be down sampled since the rates were higher than the main samplingrate "
              "of the stream logger:\r\r" + fast);

    BuildChannelFileArray(replay, base, ids, files);
    if (!WriteReplaySetting(setting, files, dest, false)) return;
    BuildIdentifierPackages(files, packages);

    int endIndex = -1;
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i]->HasFile()) endIndex = static_cast<int>(i);
    // Without a file the end of the data could not be seen.
    if (files.empty() || endIndex < 0) {
      Message("Can not build stream blocks. Filearray or ID array is empty!");
      return;
    }
    OpenProgressWindow("Building CAN stream blocks...");
    SetProgressMax(files[static_cast<size_t>(endIndex)]->Size());
    const bool written = WriteReplayRecords(packages, dest, files, endIndex);
    CloseStatusWindow();
    result = WriteReplayBlockCount(setting) && written;
  }();
  packages.clear();
  files.clear();
  FreeSetting(setting);
  ProtWrite("Stream blockbuilder finished!");
  return result;
}
