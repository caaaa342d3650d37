#pragma once
// TfProtZorqMain, the log window: it shows the log's working file and
// follows it while the program writes. The main window docks it into its
// side panel (2023: wParam width + height * 65536, lParam the panel's
// handle), undocks it (2024) and resizes it there (2025).
#include <map>
#include <string>

#include "frame/widgets/UniForm.h"

class QPlainTextEdit;
class QTimer;

class TfProtZorqMain : public TfUniForm {
 public:
  // LogFile: the working file shown (the program's log when empty).
  explicit TfProtZorqMain(std::string LogFile = {});
  ~TfProtZorqMain() override;

  // Reads what was appended to the file since the last look.
  void Follow();
  QPlainTextEdit* Text() const { return text_; }
  bool Docked() const { return docked_; }

  // The widgets that may hold the window, by the handle the main window
  // sends (registered while they exist).
  static void RegisterDockPanel(platform::WindowHandle Handle, QWidget* Panel);
  static void UnregisterDockPanel(platform::WindowHandle Handle);

 protected:
  std::int64_t HandleMessage(const platform::WindowMessage& m) override;

 private:
  std::string file_;
  long long offset_ = 0;
  QPlainTextEdit* text_ = nullptr;
  QTimer* timer_ = nullptr;
  bool docked_ = false;
};

// The working file of the program's log (the log library's own place).
std::string ProgramLogWorkFile();
