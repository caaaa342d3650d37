#pragma once
// Shared pieces of the data source tests: a program's folders of its own
// (data folder, measurement and system folders, program settings) and the
// simulated logger reached over TCP or a pseudo-terminal through a device
// data source, with the event messages recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "comm/CommEvents.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "comm/Serial.h"
#include "comm/SettingChecker.h"
#include "comm/TcpCom.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace dsfix {

// The folders and settings a program run has: XDG data and config folders,
// "Mivo.ini" naming a measurement folder and a system folder, the program
// settings file.
class ProgramFolders {
 public:
  ProgramFolders()
      : data_("XDG_DATA_HOME", root_.File("xdg-data").c_str()),
        config_("XDG_CONFIG_HOME", root_.File("xdg-config").c_str()) {
    std::filesystem::create_directories(root_.File("xdg-data/Telvano"));
    std::filesystem::create_directories(Measure());
    std::filesystem::create_directories(System());
    WriteBytes(root_.File("xdg-data/Telvano/Mivo.ini"),
               "[ALL]\r\nDATA_DRV=" + Measure() + "\r\nSystem_DRV=" + System() + "\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(root_.File("Telvano.Ini"));
    DataDirMissing = false;
  }
  // A nested instance (a fresh set of folders inside a test that has one)
  // hands the outer one's objects back.
  // The settings file name and the data folder's state go back too: a
  // later test must not meet this test's deleted folder.
  ~ProgramFolders() {
    delete ParamHandler;
    ParamHandler = prevParams_;
    delete Translator;
    Translator = prevTranslator_;
    MivoIniFileName = prevMivoIni_;
    DataDirMissing = prevDataDirMissing_;
  }
  ProgramFolders(const ProgramFolders&) = delete;
  ProgramFolders& operator=(const ProgramFolders&) = delete;

  std::string Root() const { return root_.Path(); }
  std::string Measure() const { return root_.File("measure"); }
  std::string System() const { return root_.File("system"); }
  std::string DataFolder() const { return root_.File("xdg-data/Telvano/"); }
  std::string File(const std::string& name) const { return root_.File(name); }

 private:
  TTranslator* prevTranslator_ = Translator;
  TParamHandler* prevParams_ = ParamHandler;
  std::string prevMivoIni_ = MivoIniFileName;
  bool prevDataDirMissing_ = DataDirMissing;
  TempFolder root_;
  ScopedEnv data_, config_;
};

// Event messages sent to the main window.
struct EventLog {
  struct Event {
    std::uint32_t Msg;
    std::int64_t W, L;
  };
  EventLog() {
    SetCommEventSink([this](std::uint32_t m, std::int64_t w, std::int64_t l) {
      std::lock_guard lock(mutex);
      events.push_back({m, w, l});
    });
  }
  ~EventLog() { SetCommEventSink({}); }
  // The wParams of the events with that message number.
  std::vector<std::int64_t> Codes(std::uint32_t msg) {
    std::lock_guard lock(mutex);
    std::vector<std::int64_t> codes;
    for (const Event& e : events)
      if (e.Msg == msg) codes.push_back(e.W);
    return codes;
  }
  bool Has(std::uint32_t msg, std::int64_t w) {
    const auto c = Codes(msg);
    return std::find(c.begin(), c.end(), w) != c.end();
  }
  std::mutex mutex;
  std::vector<Event> events;
};

enum class LinkKind { Tcp, Pty };

inline std::string LinkName(const ::testing::TestParamInfo<LinkKind>& info) {
  return info.param == LinkKind::Tcp ? "Tcp" : "Pty";
}

// A device data source on the simulator's link (the simulator must hold its
// loggers already).
inline std::unique_ptr<TLDataSourceComm> Connect(loggersim::LoggerSim& sim, LinkKind kind, int ptyRate = 115200) {
  std::unique_ptr<TComm> comm;
  if (kind == LinkKind::Tcp) {
    comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
  } else {
    simfix::MapPort(7, sim.StartPty());
    comm = std::make_unique<TSerial>("COM7", ptyRate, 0, 0);
  }
  return std::make_unique<TLDataSourceComm>(std::move(comm));
}

// Restores the protocol's program-wide values after a test.
struct ProtocolDefaults {
  ~ProtocolDefaults() {
    SetPortEnumerator({});
    IgnoreChecksumErrors = false;
    AckTimeOut = 1500;
    DefaultAckTimeout = 500;
    DataWaitTime = 100;
    UseSpecialBufferSize = false;
  }
};

// Lines of the log that contain the text.
inline std::vector<std::string> LinesWith(const LogCapture& log, const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& l : log.Lines())
    if (l.find(text) != std::string::npos) found.push_back(l);
  return found;
}

}  // namespace dsfix
