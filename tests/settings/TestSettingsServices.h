#pragma once
// A test double of the frame services the table and channel modules call:
// table and event folders in a private temporary folder, recorded event
// messages and suspend calls, scripted program settings and device objects
// that own a setting.
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "settings/Setting.h"
#include "settings/SettingsServices.h"
#include "tests/support/TempFolder.h"

class TestSettingsServices : public TSettingsServices {
 public:
  TestSettingsServices() {
    std::filesystem::create_directories(Tables());
    std::filesystem::create_directories(Events());
    std::filesystem::create_directories(UserDir());
    SetSettingsServices(this);
  }
  ~TestSettingsServices() override { SetSettingsServices(nullptr); }

  std::string Tables() const { return Root.File("Tables/"); }
  std::string Events() const { return Root.File("Events/"); }
  std::string UserDir() const { return Root.File("User/Settings/"); }

  std::string TablePath() override { return Tables(); }
  std::string EventPath() override { return Events(); }
  void PushSearchSuspend() override { ++Pushes; }
  void PopSearchSuspend() override { ++Pops; }
  bool GetReadFromAnalyzer() override { return ReadFromAnalyzer; }
  std::string GetUserSettingsDir() override { return UserDir(); }
  std::string TranslatorText(int Number) override { return "T" + std::to_string(Number); }
  void PostMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override {
    Posted.emplace_back(Msg, WParam, LParam);
  }
  TSetting* SettingOfLogger(void* Logger) override {
    auto it = Loggers.find(Logger);
    return it == Loggers.end() ? nullptr : it->second;
  }

  TempFolder Root;
  int Pushes = 0, Pops = 0;
  bool ReadFromAnalyzer = false;
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> Posted;
  std::map<void*, TSetting*> Loggers;  // device object -> its setting
};
