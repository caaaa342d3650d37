#pragma once
// The logger setting frame on the main window's page "LoggerSeite". For
// now it holds the logger it shows, its page and whether the user changed
// it; its pages come with the logger settings editor, which keeps these
// operations and their calls.
#include <QFrame>

class TBasicLogger;

class TLoggerSettingFrame : public QFrame {
 public:
  explicit TLoggerSettingFrame(QWidget* parent = nullptr);

  TBasicLogger* Logger = nullptr;

  // Shows a logger (Refresh: again, with its current values).
  void SetData(TBasicLogger* aLogger, bool Refresh);
  // Shows a logger after reading its replay mode.
  void ShowLogger(TBasicLogger* aLogger);
  // Writes pending changes back into its logger.
  void StoreLogger();
  // The "General" page (communication start), the LED page (its timer).
  void ShowGeneralPage() { Page = 0; }
  void ShowLedPage() { Page = kLedPage; }
  static constexpr int kLedPage = 5;
  int Page = 0;

  bool HeldChange = false;
  int SetDataCalls = 0;
  int StoreCalls = 0;
  int DownloadClicks = 0;
  void DownloadButtonClick() { ++DownloadClicks; }
};
