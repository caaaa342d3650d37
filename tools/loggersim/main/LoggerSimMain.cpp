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
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/LoggerSim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::cerr << "usage: loggersim [--tcp [PORT] | --pty] [--log FILE] [--mixed-fa]\n"
               "                 --ldd FILE [--address N] [--serial HEX] [--memory N] [--ldd FILE ...]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
        if (i + 1 < argc && argv[i + 1][0] != '-') port = std::stoi(next());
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
        if (a == "--address") last->SetIdentity(std::stoi(v), std::nullopt);
        else last->SetIdentity(std::nullopt, loggersim::ParseHex(v));
      } else {
        return Usage();
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "loggersim: " << e.what() << "\n";
    return 2;
  }
  if (sim.LoggerCount() == 0) return Usage();
  try {
    if (pty) std::cout << "PTY " << sim.StartPty() << std::endl;
    else std::cout << "TCP 127.0.0.1:" << sim.StartTcp(port) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "loggersim: " << e.what() << "\n";
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) pause();
  sim.Stop();
  return 0;
}
