// The telemetry server in-process: a writer thread sends radio packages
// (V = 8, a sequence number in the first channel) into a pseudo-terminal at
// a fixed byte rate, eight viewers read the data port at 10 ms on loopback
// (a ninth that never reads in the second variant). Reported per rate: the
// latency from the moment a package can be taken (the first byte of the
// next one written) to the arrival of its sequence number at each viewer,
// the cycle jitter, sequence numbers never served, bad packages, ring fill
// and overruns, and the CPU time of the process.
//
// TELVANO_BENCH_SECONDS sets the length of one run (default 2).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "live/TeleServerCore.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Qt keeps references to argc and argv for as long as the application object lives, so they are
// static. The object is created on the first call and never deleted, which lets every run share
// it.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_telemetry";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Builds a package of 17 bytes: a 4-byte head, the package number in 20 bits with the high part
// first, the sequence number with the low byte first, six zero bytes and the checksum. The
// checksum makes the sum of the first 15 bytes plus itself equal 1 modulo 65536. For number 1 and
// sequence 0 the bytes add up to 54, so it is 1 - 54 = 0xFFCB, sent high byte first.
std::string Package(int number, std::uint16_t seq) {
  std::string p;
  p.push_back(0x2d);
  p.push_back(0);
  p.push_back(8);
  p.push_back(0);
  p.push_back(static_cast<char>((number >> 16) & 0x0F));
  p.push_back(static_cast<char>((number >> 8) & 0xFF));
  p.push_back(static_cast<char>(number & 0xFF));
  p.push_back(static_cast<char>(seq & 0xFF));
  p.push_back(static_cast<char>(seq >> 8));
  p.append(6, '\0');
  std::uint32_t sum = 0;
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be subtracted from
  // the sum.
  for (char c : p) sum += static_cast<std::uint8_t>(c);
  const auto check = static_cast<std::uint16_t>(1 - sum);
  p.push_back(static_cast<char>(check >> 8));
  p.push_back(static_cast<char>(check & 0xFF));
  return p;
}

// Sorts its own copy and takes the element at the truncated index, without interpolation: for 200
// values and q = 0.99 that is index 197 (0.99 * 199 = 197.01).
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The kernel completes the handshake for a listening socket, so this can return before the
// server's event loop has accepted the connection, although both run on the same thread. The
// caller owns the descriptor.
int ConnectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

// Three threads take part: the writer feeds the pseudo-terminal, the readers thread serves all
// reading viewers, and this thread runs the Qt event loop that drives the server. The results are
// put together after both helper threads are joined.
void BM_TelemetryServer(benchmark::State& state) {
  App();
  const int rate = static_cast<int>(state.range(0));
  const bool silentViewer = state.range(1) != 0;
  const char* env = std::getenv("TELVANO_BENCH_SECONDS");
  const double seconds = env ? std::atof(env) : 2.0;
  constexpr int kViewers = 8;
  constexpr int kValues = 8;  // four radio channels and four server channels
  // 36 bytes per record: eight 4-byte floats and 4 bytes around them, 2 of which come before the
  // first float.
  constexpr std::size_t kDataLen = 4 * kValues + 4;

  for (auto _ : state) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    char slave[128];
    ::ptsname_r(master, slave, sizeof slave);
    // Held open for the whole run so that the raw mode set through it stays in force. Without raw
    // mode the terminal layer could translate or swallow bytes of the binary packages.
    const int hold = ::open(slave, O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(hold, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(hold, TCSANOW, &t);
    SetPortMap({{7, slave}});
    // The logger and the server core get the bare pointer. Declared before them, the source is
    // destroyed after them.
    auto ds = std::make_unique<TLDataSourceComm>(std::make_unique<TSerial>("\\\\.\\COM7", 115200, 10, 1));
    TBasicLogger logger(ds.get(), 17, false);
    logger.Setting.LoggerSetting.SamplingRate = 100;
    logger.Setting.ChannelSetting.emplace();
    T_Channels& list = *logger.Setting.ChannelSetting;
    list.SetLength(4);
    for (int i = 0; i < 4; ++i) {
      T_Channel& ch = *list.GetObject(i);
      ClearChannel(ch, 100);
      ch.Data.Name.Name = "C" + std::to_string(i);
      ch.Data.Status.Sampling = 100;
      ch.Data.Status.MainSampling = 100;
      ch.Data.Status.Resolution = 16;
      // The readers turn the received float straight back into a sequence number, so this
      // calibration has to leave the raw value unscaled.
      ch.Data.Calc.Calibration = TCalibration{1, 0, 0, 1};
      ch.SetSwitchedOn(true);
    }
    TTeleServerSettings settings;
    // Port 0 lets the system pick a free port; the viewers ask for the real one with
    // DataPortInUse.
    settings.SettingPort = 0;
    settings.DataPort = 0;
    TTeleServerCore core(logger, ds.get(), settings);
    core.VectorSize = [](TBasicLogger&) { return 8; };
    core.SetChannels();
    core.StartListening();

    std::vector<int> fds;
    // The silent viewer is the last descriptor, beyond the kViewers entries that the readers
    // thread polls, so nothing ever reads from it. Its small receive buffer makes the unread data
    // back up to the server sooner.
    for (int i = 0; i < kViewers + (silentViewer ? 1 : 0); ++i) fds.push_back(ConnectTo(core.DataPortInUse()));
    if (silentViewer) {
      int small = 4096;
      ::setsockopt(fds.back(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    while (core.DataClientCount() < static_cast<int>(fds.size())) QCoreApplication::processEvents();

    // available[s]: when package s could be taken (its follower's first byte).
    std::vector<std::atomic<std::int64_t>> available(70000);  // ns on the steady clock, 0 = not yet
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    // At 920 bytes per second a package is due every 18.5 ms, at 7200 every 2.4 ms.
    const double period = 17.0 / rate;  // seconds per package
    std::thread writer([&] {
      for (int n = 0; !stop; ++n) {
        // Counted from the common start and not from the previous package, so that delays do not
        // add up and the mean rate holds.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n * period));
        std::this_thread::sleep_until(due);
        const std::string p = Package(n + 1, static_cast<std::uint16_t>(n));
        // Stored before the write: a viewer may receive package n - 1 as soon as the first byte of
        // package n is out, and it skips the latency while the entry is still 0.
        if (n > 0) available[static_cast<std::size_t>(n - 1)] = Clock::now().time_since_epoch().count();
        written = n;
        ssize_t done = 0;
        while (done < static_cast<ssize_t>(p.size())) {
          const ssize_t k = ::write(master, p.data() + done, p.size() - static_cast<std::size_t>(done));
          if (k > 0) done += k;
        }
        // Stops before the 16-bit sequence number would wrap and within the 70000 slots of the
        // tables. At 7200 bytes per second that is reached after about 153 seconds.
        if (n >= 65000) break;
      }
    });
    // These vectors and the seen tables have no lock: the readers thread alone fills them, and
    // they are evaluated after it is joined.
    std::vector<double> latencies, intervals;
    std::vector<std::vector<bool>> seen(kViewers, std::vector<bool>(70000, false));
    std::thread readers([&] {
      std::vector<std::string> buf(kViewers);
      std::vector<Clock::time_point> last(kViewers);
      std::vector<pollfd> p(kViewers);
      for (int i = 0; i < kViewers; ++i) p[static_cast<std::size_t>(i)] = {fds[static_cast<std::size_t>(i)], POLLIN, 0};
      char chunk[4096];
      while (!stop) {
        // The 20 ms limit lets the thread notice stop even when no data arrives.
        if (::poll(p.data(), p.size(), 20) <= 0) continue;
        const auto now = Clock::now();
        for (int i = 0; i < kViewers; ++i) {
          if (!(p[static_cast<std::size_t>(i)].revents & POLLIN)) continue;
          const ssize_t k = ::read(fds[static_cast<std::size_t>(i)], chunk, sizeof chunk);
          if (k <= 0) continue;
          std::string& b = buf[static_cast<std::size_t>(i)];
          b.append(chunk, static_cast<std::size_t>(k));
          // TCP keeps no record borders, so one read may bring part of a record or several. The
          // rest stays in the buffer for the next read.
          while (b.size() >= kDataLen) {
            float v;
            std::memcpy(&v, b.data() + 2, 4);
            b.erase(0, kDataLen);
            if (i == 0) {
              // All records of one read share the same arrival time, so two that come together
              // give an interval of 0, which later counts as 10 ms of jitter.
              if (last[0] != Clock::time_point{}) intervals.push_back(Ms(now - last[0]));
              last[0] = now;
            }
            const int s = static_cast<int>(v);
            // At low rates the same number is served in several cycles; its first arrival at a
            // viewer is the one that counts.
            if (s < 0 || s >= 70000 || seen[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)]) continue;
            seen[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] = true;
            const std::int64_t at = available[static_cast<std::size_t>(s)];
            if (at != 0) latencies.push_back(Ms(now - Clock::time_point(Clock::duration(at))));
          }
        }
      }
    });
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    int maxFill = 0;
    {
      QEventLoop loop;
      QTimer sample;
      // Sampled every 5 ms on the event loop, so a short peak between two samples is not seen.
      QObject::connect(&sample, &QTimer::timeout, [&] { maxFill = std::max(maxFill, core.Ring().ByteAvailable()); });
      sample.start(5);
      QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, [&loop] { loop.quit(); });
      loop.exec();
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    stop = true;
    writer.join();
    readers.join();
    // The last package begun has no follower, so its availability was never stamped.
    const int total = written - 1;
    // Counted over the values of the steady part (the first second skipped
    // for the ring's reset at the first viewer, the last 100 ms for values
    // still on their way).
    const int from = static_cast<int>(1.0 / period), to = total - static_cast<int>(0.1 / period);
    // Judged by the first viewer alone. At 920 bytes per second the count starts at package 54 and
    // leaves out the last 5.
    int unserved = 0;
    for (int s = from; s < to; ++s)
      if (!seen[0][static_cast<std::size_t>(s)]) ++unserved;
    std::vector<double> jitter;
    for (double d : intervals) jitter.push_back(std::abs(d - 10.0));
    // User and system time of the whole process, so the writer and the readers are included.
    const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
    state.counters["p50_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["p99_jitter_ms"] = Percentile(jitter, 0.99);
    state.counters["counted"] = to - from;
    state.counters["unserved"] = unserved;
    // The packages that exceed one per 10 ms cycle and therefore cannot all be served. At 7200
    // bytes per second, 424 packages last about 1 s or 100 cycles, which leaves 324. At 920 the
    // result is negative and becomes 0.
    state.counters["excess"] = std::max(0, (to - from) - static_cast<int>((to - from) * period * 1000 / 10.0));
    state.counters["bad"] = core.Radio().BadPackages;
    state.counters["ring_max_fill"] = maxFill;
    state.counters["overruns"] = static_cast<double>(core.Ring().OverrunBytes());
    state.counters["cpu_s"] = cpu;
    state.SetIterationTime(seconds);
    core.Shutdown();
    for (int fd : fds) ::close(fd);
    ::close(hold);
    ::close(master);
    SetPortMap({});
  }
}
}  // namespace

// One iteration already lasts the configured number of seconds, and the reported time is just that
// length; the counters carry the results.
BENCHMARK(BM_TelemetryServer)
    ->ArgsProduct({{920, 1800, 3600, 7200}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
