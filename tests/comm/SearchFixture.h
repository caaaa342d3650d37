#pragma once
// A bus of simulated loggers behind the program's communication as the
// main window starts it: program settings naming the port or address, the
// logger system collection made from them, and the search thread, with the
// main window's event queue replaced by a recorder.
#include <memory>
#include <string>

#include "EventRecorder.h"
#include "SimFixture.h"
#include "frame/ParamHandler.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "tests/support/TempFolder.h"

namespace searchfix {

// A logger of basic.LDD at an address with a serial number and a name.
inline std::string LoggerText(int address, std::uint32_t serial, const std::string& name,
                              const std::string& ldd = "basic.LDD", int rate = 115200) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd(ldd));
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "5", 1, loggersim::RateCodeOf(rate));
  s.SetHexField("200", "4", 3, serial);
  s.SetField("200", "1", 0, name);
  return s.PartText(0);
}

class SearchBus {
 public:
  enum class Link { Pty, Tcp };

  explicit SearchBus(Link link, int portRate = 115200) : link_(link), portRate_(portRate) {}
  ~SearchBus() { Stop(); }

  loggersim::LoggerSim sim;
  EventRecorder events;
  std::unique_ptr<TLoggerSystemCollection> collection;
  std::unique_ptr<TLoggerSearchThread> thread;

  // Starts the link, the program settings, the collection and the search
  // thread (paused until Run).
  void Start(const TAdressenSet& search, bool checkBaud = false, const std::string& extraIni = "") {
    std::string ini = "[COM]\r\n";
    if (link_ == Link::Pty) {
      simfix::MapPort(7, sim.StartPty());
      ini += "Serial Communication=1\r\nTCP Communication=0\r\nWINCOM_PORT=7\r\nWINCOMBAUD7=" +
             std::to_string(portRate_) + "\r\nCHARSENDDELAY=0\r\n";
    } else {
      ini += "Serial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\nTCP Usage=1\r\nTCP Port=" +
             std::to_string(sim.StartTcp(0)) + "\r\n";
    }
    WriteBytes(home.File("Telvano.Ini"), ini + extraIni);
    ParamHandler = new TParamHandler(home.File("Telvano.Ini"));
    sink_ = std::make_unique<ScopedEventSink>(events);
    SetSearchSuspendCount(0);
    collection = std::make_unique<TLoggerSystemCollection>();
    thread = std::make_unique<TLoggerSearchThread>(collection.get(), search, checkBaud);
    SetCurrentSearchThread(thread.get());
    // As at communication start: the thread is paused by one push.
    PushSearchSuspend(thread.get());
  }
  // The last pop starts the thread.
  void Run() { PopSearchSuspend(thread.get()); }
  // Waits for the end of a search (1046/6005 for the n-th time).
  bool WaitSearchEnd(std::size_t n = 1, int timeoutMs = 60000) {
    return events.WaitFor([&](const auto& ev) {
      std::size_t seen = 0;
      for (const auto& e : ev) seen += e.Msg == 1046 && e.WParam == 6005;
      return seen >= n;
    }, timeoutMs);
  }
  void Stop() {
    if (thread) {
      thread->StopUnresponsive(10000);
      thread.reset();
    }
    SetCurrentSearchThread(nullptr);
    SetSearchSuspendCount(0);
    collection.reset();
    sink_.reset();
    sim.Stop();
    delete ParamHandler;
    ParamHandler = nullptr;
    SetPortEnumerator({});
  }
  // The addresses of the loggers of system id, in order (under the lock,
  // as the GUI reads while the thread runs).
  std::vector<int> Addresses(int id) {
    auto lock = collection->Lock();
    std::vector<int> out;
    if (TLoggerSystem* s = collection->GetLoggerSystem(id))
      for (const auto& l : s->LoggerImSystem) out.push_back(l->LoggerAdresse());
    return out;
  }

 private:
  Link link_;
  int portRate_;
  TempFolder home;
  std::unique_ptr<ScopedEventSink> sink_;
};

inline TAdressenSet Addresses(std::initializer_list<int> list) {
  TAdressenSet s;
  for (int a : list) s.set(static_cast<std::size_t>(a));
  return s;
}

}  // namespace searchfix
