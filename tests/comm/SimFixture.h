#pragma once
// Shared pieces of the device-link tests: the simulated logger started on
// a pseudo-terminal or TCP, and fixture settings.
#include <fstream>
#include <sstream>
#include <string>

#include "comm/PortDiscovery.h"
#include "tools/loggersim/LoggerSim.h"

namespace simfix {

inline std::string Ldd(const std::string& name) {
  std::ifstream in(std::string(TELVANO_FIXTURES) + "/loggersim/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Port number 7 (or the one given) names the simulator's pseudo-terminal,
// as a port of the given kind.
inline void MapPort(int number, const std::string& path, int kind = kPortNative, bool ftdiFast = false) {
  SetPortMap({{number, path}});
  SetPortEnumerator([path, kind, ftdiFast] {
    TFoundPort p;
    p.DevicePath = path;
    p.Driver = "test";
    p.Kind = kind;
    p.FtdiFast = ftdiFast;
    return std::vector<TFoundPort>{p};
  });
  GetAllComPorts(true);
}

inline std::string Frame(int address, const std::string& cmd, const std::string& param = "") {
  static const char hex[] = "0123456789ABCDEF";
  std::string f(1, '\x04');
  f += hex[(address >> 4) & 15];
  f += hex[address & 15];
  f += cmd;
  f += param.empty() ? std::string(1, '\x05') : '\x02' + param + '\x03';
  return f;
}

}  // namespace simfix
