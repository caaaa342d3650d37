// loggersim: serves one simulated logger, or a bus of several, over TCP on
// 127.0.0.1 or through a pseudo-terminal, until it is interrupted.
//
//   loggersim [--tcp [PORT] | --pty] [--log FILE] [--mixed-fa]
//             --ldd FILE [--address N] [--serial HEX] [--memory N] [--ldd FILE ...]
//
// --memory fills the logger's memory with N sampling vectors (a stream
// logger: N frames) of its signal, encoded as its compression kind.
//
// It prints "TCP 127.0.0.1:PORT" or "PTY /dev/pts/N" on one line once it
// serves.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/LoggerSim.h"

namespace {

int Usage() {
  std::cerr << "usage: loggersim [--tcp [PORT] | --pty] [--log FILE] [--mixed-fa]\n"
               "                 --ldd FILE [--address N] [--serial HEX] [--memory N] [--ldd FILE ...]\n";
  return 2;
}

// A whole decimal number, or hexadecimal with "0x", within [0, max];
// nothing for anything else ("0x12" is 18, never 0).
std::optional<long> ParseNumber(const std::string& text, long max) {
  if (text.empty()) return std::nullopt;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.c_str() + (hex ? 2 : 0);
  if (*begin == '\0' || *begin == '-' || *begin == '+' || *begin == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > max) return std::nullopt;
  return v;
}

}  // namespace

static sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The stop signals are blocked from the first moment (before the static
// objects of the program are made, and so in every thread started later)
// and taken by sigwait: a stop at any point of the start ends the program
// through the same orderly path.
__attribute__((constructor(101))) static void BlockStopSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int main(int argc, char** argv) {
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  loggersim::LoggerSim sim;
  bool pty = false;
  int port = 0;
  loggersim::SimLogger* last = nullptr;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
        return argv[++i];
      };
      if (a == "--tcp") {
        pty = false;
        if (i + 1 < argc && argv[i + 1][0] != '-') {
          const std::string v = next();
          const auto n = ParseNumber(v, 65535);
          if (!n) throw std::runtime_error("cannot read the port \"" + v + "\"");
          port = static_cast<int>(*n);
        }
      } else if (a == "--pty") {
        pty = true;
      } else if (a == "--log") {
        std::string path = next();
        if (!sim.SetFrameLog(path)) throw std::runtime_error("cannot write " + path);
      } else if (a == "--mixed-fa") {
        sim.SetMixedFaAnswers(true);
      } else if (a == "--ldd") {
        last = &sim.AddLoggerFromFile(next());
      } else if (a == "--memory") {
        if (!last) throw std::runtime_error(a + " must follow --ldd");
        const loggersim::EncodedMemory m = loggersim::RecordLoggerMemory(*last, std::stoll(next()));
        std::cerr << "memory: kind " << m.Compression << ", " << m.Files.size() << " banks\n";
      } else if (a == "--address" || a == "--serial") {
        if (!last) throw std::runtime_error(a + " must follow --ldd");
        std::string v = next();
        if (a == "--address") {
          const auto n = ParseNumber(v, 255);
          if (!n) throw std::runtime_error("cannot read the address \"" + v + "\" (0 to 255, or 0x00 to 0xFF)");
          last->SetIdentity(static_cast<int>(*n), std::nullopt);
        } else {
          bool ok = false;
          const std::uint32_t serial = loggersim::ParseHex(v, &ok);
          if (!ok) throw std::runtime_error("cannot read the serial number \"" + v + "\" (hexadecimal)");
          last->SetIdentity(std::nullopt, serial);
        }
      } else {
        return Usage();
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "loggersim: " << e.what() << "\n";
    return 2;
  }
  if (sim.LoggerCount() == 0) return Usage();
  // The address line only once the link serves: a script waiting for it
  // never takes a half line for a port.
  std::string served;
  try {
    if (pty) served = "PTY " + sim.StartPty();
    else served = "TCP 127.0.0.1:" + std::to_string(sim.StartTcp(port));
  } catch (const std::exception& e) {
    std::cerr << "loggersim: cannot serve " << (pty ? std::string("a pseudo-terminal") : "TCP port " + std::to_string(port))
              << ": " << e.what() << "\n";
    return 1;
  }
  std::cout << served << std::endl;
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  sim.Stop();
  return 0;
}
