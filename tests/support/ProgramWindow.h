#pragma once
// The program's main window as `telvano` builds it, in a private home,
// against the simulated logger over TCP or a pseudo-terminal. The main-window
// tests share it: the window and its three long-lived siblings come from
// CreateProgramWindows, the program settings and translator from the
// program's own unit initialisation; the test replaces only what talks to
// the outside (the UI service, the machine's serial ports, the scan window).
// Only for test programs that link the program's library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindowStart.h"
#include "app/MarvekMain.h"
#include "app/ProgramStart.h"
#include "app/ProgramWindows.h"
#include "comm/ComPortScan.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/forms/CommForms.h"
#include "comm/SuspendStack.h"
#include "editors/logger/ReSearch.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "tests/app/ProcessState.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/LockWatch.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

enum class SimLink { None, Tcp, Pty };

struct ProgramWindowOptions {
  SimLink Link = SimLink::Tcp;
  // The settings text of each simulated logger; empty: the fixture's basic
  // logger named "Simkart" at address 17.
  std::vector<std::string> Loggers;
  // Further lines of the program settings ("telvano.Ini"), sections included.
  std::string ExtraIni;
  // The bus addresses the search asks ([COM] SearchAdress).
  std::string SearchAddresses = "17,";
  // Over TCP: the slots' addresses and their use ("TCP IP Adresses", "TCP
  // Usage"); the simulated logger answers on 127.0.0.1.
  std::string TcpAddresses = "127.0.0.1";
  std::string TcpUsage = "1";
  // Over a pseudo-terminal: further serial ports the program is set to use
  // beside the simulator's port 7, by number, with their device nodes (a
  // node that does not exist is a port that cannot be opened).
  std::map<int, std::string> MoreSerialPorts;
  // Further lines of the product family's settings ("Mivo.ini"), sections included.
  std::string ExtraMivo;
  // A data folder ("DATA_DRV") and system folder of the test's own; without
  // it the window says once that the data folder is missing.
  bool DataFolder = true;
  // Program arguments.
  std::vector<std::string> Args;
  bool Show = true;
  // Runs once the private home and the settings files exist, before the
  // program starts (files a previous run would have left there).
  std::function<void()> BeforeStart;
  // The port scan runs in the program's own window (its progress, Cancel
  // and list of the ports found), as the program installs it; without it a
  // scan runs silently.
  bool ScanWindow = false;
  // Runs once the simulated loggers exist, before the program starts (a
  // memory recorded before the program first reads the logger).
  std::function<void(loggersim::LoggerSim&)> SimReady;
  // Runs before the program starts with the UI service that answers its
  // dialogs: the messages and questions of the start and the first search.
  std::function<void(platform::ScriptedUi&)> StartDialogs;
};

// The first item of the tree, depth first, that `pred` picks; null if none.
inline QTreeWidgetItem* FindTreeItem(QTreeWidget* tree, const std::function<bool(QTreeWidgetItem*)>& pred) {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (pred(item)) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (auto* f = walk(item->child(i))) return f;
    return nullptr;
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (auto* f = walk(tree->topLevelItem(i))) return f;
  return nullptr;
}

// The basic fixture logger with the name and address the tests look for.
inline std::string SimkartLogger() {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "5", 0, 0x11);
  s.SetField("200", "1", 0, "Simkart");
  return s.PartText(0);
}

// The same with "01 Speed" switched on (Mode bit 7) and calibrated and
// sampled by the program (SubTyp bit 1).
inline std::string SimkartLoggerWithSpeedOn() {
  loggersim::SettingStore s;
  s.Load(SimkartLogger());
  s.SetField("300", "1", 1, "2");
  s.SetField("300", "1", 2, "80");
  return s.PartText(0);
}

// "01 Speed" an analog input calibrated over its fix formula: the sub-kind
// allows it (8000h) and the program calibrates it (2), its mode has the
// fixpoint box ticked (8000h), it is switched on (80h) and holds the further
// mode bits given; its fix formula is 1, 1, 0.
inline std::string SimkartLoggerWithFixpointSpeed(std::uint32_t moreMode = 0) {
  loggersim::SettingStore s;
  s.Load(SimkartLogger());
  s.SetField("300", "1", 0, "2");
  s.SetField("300", "1", 1, "8002");
  s.SetHexField("300", "1", 2, 0x8080u | moreMode);
  s.SetField("300", "9", 0, "1");
  s.SetField("300", "9", 1, "1");
  s.SetField("300", "9", 2, "0");
  return s.PartText(0);
}

class ProgramWindow {
 public:
  explicit ProgramWindow(ProgramWindowOptions options = {}) : options_(std::move(options)) {
    platform::SetExecutablePathForTesting(std::string(TELVANO_BIN_DIR) + "/telvano");
    programUi_ = platform::SetUi(&ui_);
    // The program's communication dialogs, as its start installs them (the
    // state guard of an earlier window took them away again).
    InstallCommForms();
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    if (!options_.ScanWindow) SetComPortScanWindow([](TComPortScan&) {});
    // "Nothing found" is a question to the user: here a failure of the
    // test, answered Cancel, never a dialog that waits for nobody.
    SetReSearchWindow([this](QWidget*, TReSearch&) {
      ADD_FAILURE() << "the search found no logger (the \"Nothing found\" dialog was asked for)";
      searchFoundNothing_ = true;
      return TReSearch::TResult::Cancel;
    });
    SetSearchSuspendCount(0);
    SetProcessExitCode(0);
    const std::string programData = home_.Path("data/Telvano/");
    std::filesystem::create_directories(programData);
    std::string mivo = "[ALL]\r\nSPRACHE=Englisch\r\n";
    if (options_.DataFolder) {
      std::filesystem::create_directories(home_.Path("measure"));
      std::filesystem::create_directories(home_.Path("system"));
      mivo += "DATA_DRV=" + home_.Path("measure/") + "\r\nSystem_DRV=" + home_.Path("system/") + "\r\n";
    } else {
      ui_.ExpectMessage("Datadirectory");
    }
    WriteFile(programData + "Mivo.ini", mivo + options_.ExtraMivo);

    if (options_.Link != SimLink::None) {
      if (options_.Loggers.empty()) options_.Loggers.push_back(SimkartLogger());
      for (const auto& part : options_.Loggers) sim_.AddLogger(part);
    }
    std::string ini = "[COM]\r\n";
    if (options_.Link == SimLink::Tcp) {
      ini += "Serial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=" + options_.TcpAddresses +
             "\r\nTCP Usage=" + options_.TcpUsage + "\r\nTCP Port=" + std::to_string(sim_.StartTcp(0)) + "\r\n";
    } else if (options_.Link == SimLink::Pty) {
      pty_ = sim_.StartPty();
      std::string ports = options_.MoreSerialPorts.empty() ? "7" : "7,";
      for (const auto& [number, node] : options_.MoreSerialPorts) ports += std::to_string(number) + ",";
      ini += "Serial Communication=1\r\nTCP Communication=0\r\nWINCOM_PORT=" + ports +
             "\r\nWINCOMBAUD7=115200\r\nCHARSENDDELAY=0\r\n";
    } else {
      ini += "Serial Communication=0\r\nTCP Communication=0\r\n";
    }
    ini += "SearchAdress=" + options_.SearchAddresses + "\r\n";
    WriteFile(programData + "telvano.Ini", ini + options_.ExtraIni);

    if (options_.BeforeStart) options_.BeforeStart();
    if (options_.SimReady) options_.SimReady(sim_);
    if (options_.StartDialogs) options_.StartDialogs(ui_);
    // The program's own start: unit initialisation, then the windows.
    MainUnitInitialization();
    MapPorts();
    windows_ = CreateProgramWindows(options_.Args);
    if (options_.Show) Main().show();
  }

  ~ProgramWindow() {
    if (windows_ && windows_->Main && !windows_->Main->IsClosed()) {
      // Whatever the test left: the close asks nothing of a user who left.
      WaitFor("the search to end before the main window closes", [] { return !InSearch; }, 60000);
      ui_.ExpectQuestion(platform::Answer::No, "");
      Main().close();
    }
    windows_.reset();
    MainUnitFinalization();
    sim_.Stop();
    SetComPortScanWindow({});
    SetReSearchWindow(nullptr);
    SetPortEnumerator({});
    SetPortMap({});
    platform::SetExecutablePathForTesting("");
  }

  // The windows go as at the program's end (the main window closed first
  // when it is shown); the program settings, the home and the simulator
  // stay for what the test checks afterwards.
  void EndWindows() {
    if (!windows_) return;
    if (windows_->Main && windows_->Main->isVisible() && !windows_->Main->IsClosed()) {
      WaitFor("the search to end before the main window closes", [] { return !InSearch; }, 60000);
      windows_->Main->close();
    }
    windows_.reset();
  }

  // The program ends (its windows and its unit) and starts again in the same
  // home against the same simulator, as a user closes and restarts it.
  void Restart() {
    EndWindows();
    MainUnitFinalization();
    MainUnitInitialization();
    MapPorts();
    windows_ = CreateProgramWindows(options_.Args);
    if (options_.Show) Main().show();
  }

  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  TfMarvekMain& Main() { return *windows_->Main; }
  TProgramWindows& Windows() { return *windows_; }
  TMainWindowStart& Start() { return Main().Start(); }
  loggersim::LoggerSim& Sim() { return sim_; }
  platform::ScriptedUi& Ui() { return ui_; }
  // The UI service the test program installed before the window (the
  // program's own dialogs where it installed the program's services): the
  // dialogs a test lets through to it (ScriptedUi::ExpectShown...) are
  // answered on the screen.
  platform::UiService& ProgramUi() {
    EXPECT_NE(programUi_, nullptr) << "the test program installed no UI service of its own";
    return programUi_ ? *programUi_ : ui_;
  }
  const TempHome& Home() const { return home_; }
  // The data folder of the product family ("DATA_DRV").
  std::string DataFolder() const { return home_.Path("measure/"); }
  std::string ProgramSettingsFile() const { return home_.Path("data/Telvano/telvano.Ini"); }

  // The tree item whose text starts with `prefix` (depth first), or null.
  QTreeWidgetItem* Item(const std::string& prefix) const {
    return FindItem([&](QTreeWidgetItem* i) { return i->text(0).startsWith(QString::fromStdString(prefix)); });
  }
  QTreeWidgetItem* FindItem(const std::function<bool(QTreeWidgetItem*)>& pred) const {
    return FindTreeItem(windows_->Main->LoggerTree(), pred);
  }
  // Waits until the search found the logger and its channel "01 …" shows,
  // and the search ended; a failure naming what did not come. A search that
  // ended with nothing found ends the wait at once: nothing searches again
  // by itself.
  bool WaitForLogger(int limitMs = 60000, testsupport::SourcePlace where = {__builtin_FILE(), __builtin_LINE()}) {
    return WaitFor("the logger's channel \"01 …\" in the tree",
                   [&] { return Item("01 ") != nullptr || searchFoundNothing_; }, limitMs, where) &&
           Item("01 ") != nullptr && WaitFor("the search to end", [] { return !InSearch; }, limitMs, where);
  }
  // The UI service saw nothing it was not told to expect.
  std::string Unexpected() const {
    const auto u = ui_.Unexpected();
    return u.empty() ? std::string() : u.front();
  }

 private:
  void MapPorts() {
    if (pty_.empty()) return;
    simfix::MapPort(7, pty_);
    std::map<int, std::string> map = GetPortMap();
    for (const auto& [number, node] : options_.MoreSerialPorts) map[number] = node;
    SetPortMap(map);
  }

  // Declared first: it puts back the process state last.
  apptest::ProcessStateGuard restore_;
  // No command of the run waits with the logger collection locked.
  LockWatch lockWatch_;
  TempHome home_;
  LockCheckedUi ui_{[](const std::string&) {}};
  platform::UiService* programUi_ = nullptr;
  ProgramWindowOptions options_;
  loggersim::LoggerSim sim_;
  std::string pty_;
  std::unique_ptr<TProgramWindows> windows_;
  // The "Nothing found" question was asked.
  bool searchFoundNothing_ = false;
};

}  // namespace testsupport
