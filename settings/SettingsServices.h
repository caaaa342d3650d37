#pragma once
// Services of the program frame and the device link that the settings model
// calls: the translator's table and event folders and its texts by number,
// the search of a file below a folder, the suspend stack of the search
// thread, the analysis-exchange program setting, the user's settings folder,
// the main window's event queue and the setting of a device object. The
// program installs its implementation at start; libraries and tests use the
// plain default or a test double.
#include <cstdint>
#include <string>

struct TSetting;

class TSettingsServices {
 public:
  virtual ~TSettingsServices() = default;

  // Folders with a trailing "/"; empty when the program has none (then
  // nothing is looked up there).
  virtual std::string TablePath() { return {}; }
  virtual std::string EventPath() { return {}; }
  // Looks for FileName in Folder and below it; on success FileName becomes
  // the full path.
  virtual bool FindFileInTree(const std::string& Folder, std::string& FileName);
  // Pause and resume the search thread around work that talks to a device.
  virtual void PushSearchSuspend() {}
  virtual void PopSearchSuspend() {}
  // [Special] ReadFromAnalyzer of the program settings.
  virtual bool GetReadFromAnalyzer() { return false; }
  // The current user's settings folder with a trailing "/"; empty: none.
  virtual std::string GetUserSettingsDir() { return {}; }
  // The translator's text by number.
  virtual std::string TranslatorText(int Number) { return "Text " + std::to_string(Number); }
  // Posts an event message to the main window (1046 with a code and a value).
  virtual void PostMainWindowMessage(std::uint32_t /*Msg*/, std::int64_t /*WParam*/,
                                     std::int64_t /*LParam*/) {}
  // Sends an event message to the main window and returns when it was
  // handled (1056 with 10 shows Text as a message).
  virtual void SendMainWindowMessage(std::uint32_t /*Msg*/, std::int64_t /*WParam*/, std::int64_t /*LParam*/,
                                     const std::string& /*Text*/) {}
  // The setting held by a device object (a channel's MyLogger); nullptr when
  // there is none.
  virtual TSetting* SettingOfLogger(void* /*Logger*/) { return nullptr; }
};

// The services in use; SetSettingsServices(nullptr) restores the default.
TSettingsServices& SettingsServices();
void SetSettingsServices(TSettingsServices* Services);

// Pushes the search suspend on construction and pops it on destruction.
class TSearchSuspendGuard {
 public:
  TSearchSuspendGuard() { SettingsServices().PushSearchSuspend(); }
  ~TSearchSuspendGuard() { SettingsServices().PopSearchSuspend(); }
  TSearchSuspendGuard(const TSearchSuspendGuard&) = delete;
  TSearchSuspendGuard& operator=(const TSearchSuspendGuard&) = delete;
};
