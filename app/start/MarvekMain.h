#pragma once
// TfMarvekMain, Telvano's main window, as far as the start needs it: the
// application's main form with its handle and the local socket a further
// start reaches, its event messages, its caption, the effect of 1211 and
// of a hand-over, and its close. Its pages, tree, menus and toolbars come
// with their own parts of the program.
#include <string>
#include <vector>

#include "app/UniForm.h"
#include "app/start/MainWindowStart.h"

class QLabel;
class QListWidget;

class TfMarvekMain : public TfUniForm {
 public:
  explicit TfMarvekMain(std::vector<std::string> args);
  ~TfMarvekMain() override;

  TMainWindowStart& Start() { return start_; }
  // False when the creation asked the program to end (exit code 2).
  bool CreatedOk() const { return created_; }
  // Ends the program at once with the close steps that apply now (the
  // session ends or the process was asked to stop); the event loop ends
  // with ProcessExitCode().
  void Terminate();

 protected:
  std::int64_t HandleMessage(const platform::WindowMessage& m) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BringToFront();
  void ShowOpenedFiles();

  TMainWindowStart start_;
  QLabel* state_ = nullptr;
  QListWidget* files_ = nullptr;
  bool created_ = false;
  bool closed_ = false;
};

// The program's main window; set while it exists.
extern TfMarvekMain* fMarvekMain;
