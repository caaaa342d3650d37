#pragma once
// TFTeleServer: the telemetry server's window. It shows what the server
// core does (connection log, packet counts, rate, cycle time, running
// time), starts the viewer programs and takes the diagnostic hot keys.
#include <functional>
#include <memory>

#include "frame/widgets/UniForm.h"
#include "live/TeleServerCore.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TFTeleServer : public TfUniForm {
 public:
  TFTeleServer(QWidget* Owner, TBasicLogger& Logger, TLDataSourceComm* DataSource);
  ~TFTeleServer() override;

  TTeleServerCore& Core() { return *core_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QPushButton* Button(int index) const { return buttons_[index]; }
  QLabel* OKLabel() const { return okLabel_; }
  QLabel* BadLabel() const { return badLabel_; }
  QLabel* RateLabel() const { return rateLabel_; }
  QLabel* RefreshTimeLabel() const { return refreshTimeLabel_; }
  QLabel* TimeLabel() const { return timeLabel_; }
  // The channel setup (run by the start timer 500 ms after the window is
  // shown); false when the window closes for want of channels.
  bool SetChannels();
  bool Closed() const { return closed_; }
  // Called once the window has closed.
  std::function<void()> OnClosed;
  // The folder of the viewer programs (the program folder).
  std::string ViewerFolder;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void UpdateLabels();
  // Sizes the labels to their texts and their area to the labels.
  void PlaceLabels();
  // Keeps the labels to the right edge of their area.
  void PositionLabels();
  void StartRequestedViewers();

  std::unique_ptr<TTeleServerCore> core_;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* buttons_[5] = {};
  QLabel *okLabel_ = nullptr, *badLabel_ = nullptr, *okCaption_ = nullptr, *badCaption_ = nullptr;
  QLabel *rateLabel_ = nullptr, *timeLabel_ = nullptr, *refreshTimeLabel_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* labelArea_ = nullptr;
  QTimer* startTimer_ = nullptr;
  bool first_ = true;
  bool closing_ = false;
  bool closed_ = false;
  std::int64_t startTime_ = 0;
};

// One telemetry run from start to end (the main window's telemetry command
// and "/TELESERV"). The main window, when given, is hidden and disabled
// while the server window is shown.
// The auto-read callbacks of the data sources of Systems are cleared at
// the end.
class TLoggerSystemCollection;
void StartTeleServer(QWidget* MainWindow = nullptr, TLoggerSystemCollection* Systems = nullptr);
// Called with the server window once it is shown (tests drive it).
void SetTeleServerWindowHook(std::function<void(TFTeleServer&)> Hook);
