#pragma once
// What a benchmark of the running search needs besides the simulated
// logger: program settings for the simulator's port, and the end of a
// search pass (event 1046/6005) to wait for.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "comm/CommEvents.h"
#include "frame/ParamHandler.h"

namespace benchsim {

// The program settings ("[COM]" with the serial link on COM7 and `lines`)
// in a temporary folder of their own, installed as ParamHandler until the
// object goes.
class SerialSettings {
 public:
  SerialSettings(const std::string& name, const std::string& lines)
      : dir_(std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ + "/Telvano.Ini") << "[COM]\r\nSerial Communication=1\r\nWINCOM_PORT=7\r\nWINCOMBAUD7=115200\r\n"
                                         << lines;
    ParamHandler = new TParamHandler(dir_ + "/Telvano.Ini");
  }
  ~SerialSettings() {
    delete ParamHandler;
    ParamHandler = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SerialSettings(const SerialSettings&) = delete;
  SerialSettings& operator=(const SerialSettings&) = delete;

 private:
  std::string dir_;
};

// The end of a search pass, reported from the search thread.
class SearchEnd {
 public:
  SearchEnd() {
    SetCommEventSink([this](std::uint32_t msg, std::int64_t w, std::int64_t) {
      if (msg != kMsgCommEvent || w != 6005) return;
      std::lock_guard lock(m_);
      ended_ = true;
      cv_.notify_all();
    });
  }
  ~SearchEnd() { SetCommEventSink({}); }
  SearchEnd(const SearchEnd&) = delete;
  SearchEnd& operator=(const SearchEnd&) = delete;

  void Reset() {
    std::lock_guard lock(m_);
    ended_ = false;
  }
  bool Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, limit, [this] { return ended_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool ended_ = false;
};

}  // namespace benchsim
