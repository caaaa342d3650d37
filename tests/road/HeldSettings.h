#pragma once
// What the devices and the program hold of every logger, as settings texts
// without what changes by itself, and the lines where two such texts
// differ: a road that must change nothing, or exactly some lines, compares
// them before and after.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/ProgramWindow.h"

namespace road {

// A settings text without what changes by itself: the checksum trailer
// and each channel's current raw value (key 1, value 8), which the live
// values move.
inline std::string Steady(const std::string& text) {
  std::istringstream in(text);
  std::string line, out, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') section = line;
    const bool trailer = line.size() == 4 && line.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    if (trailer) continue;
    if (section.rfind("[3", 0) == 0 && line.rfind("1=", 0) == 0) {
      std::size_t at = 2;
      for (int comma = 0; comma < 7 && at != std::string::npos; ++comma) {
        at = line.find(',', at);
        if (at != std::string::npos) ++at;
      }
      const std::size_t end = at == std::string::npos ? at : line.find(',', at);
      if (end != std::string::npos) line.replace(at, end - at, "*");
    }
    out += line + "\n";
  }
  return out;
}

// What the simulated devices hold: each one's setting, dealer and factory
// texts.
inline std::string DeviceHolds(testsupport::ProgramWindow& p) {
  std::string all;
  for (std::size_t i = 0; i < p.Sim().LoggerCount(); ++i) {
    loggersim::SimLogger& l = p.Sim().Logger(i);
    all += "<device " + std::to_string(i) + ">\n" + Steady(l.Setting().PartText(0)) + "<dealer>\n" + l.DealerText() +
           "\n<factory>\n" + l.FactoryText() + "\n";
  }
  return all;
}

// What the program keeps of each logger: its setting as the program
// writes it, and whether it holds a change not yet applied.
inline std::string ProgramHolds(testsupport::ProgramWindow& p) {
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  if (!systems) return "<no systems>";
  std::string all;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    if (!system) continue;
    for (const auto& l : system->LoggerImSystem) {
      std::string text;
      WriteSettingText(l->Setting, text);
      all += "<" + l->LoggerName() + (l->Setting.SettingChanged ? " changed" : "") + ">\n" + Steady(text);
    }
  }
  return all;
}

// The lines where `after` differs from `before`, each after its section.
inline std::string Differences(const std::string& before, const std::string& after) {
  const auto lines = [](const std::string& t) {
    std::vector<std::string> v;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  };
  const std::vector<std::string> a = lines(before), b = lines(after);
  std::string out;
  std::string section;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "<none>";
    const std::string y = i < b.size() ? b[i] : "<none>";
    if (!x.empty() && (x.front() == '[' || x.front() == '<')) section = x;
    if (x != y) out += "\n  " + section + " " + x + "  ->  " + y;
    if (out.size() > 3000) break;
  }
  return out;
}

}  // namespace road
