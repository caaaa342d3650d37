#pragma once
// The update downloader's main window: the update list with its tick
// boxes, the two previews and the buttons. It shows the state of a
// TDownloader and forwards its events there.
#include "frame/widgets/UniForm.h"

#include <functional>

#include "fetchora/Downloader.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;

class TfDownloader : public TfUniForm {
 public:
  explicit TfDownloader(TDownloader& core, QWidget* parent = nullptr);
  ~TfDownloader() override;

  // Fills the grid from the update list.
  void RefreshGrid();
  void ShowPreviewOfRow(int row);
  // The column widths for the grid's client width.
  void LayoutColumns();
  // Caption, headings and the progress bar's place (the first part of the
  // window's show).
  void PrepareShow();

  QTableWidget* Grid = nullptr;
  QPlainTextEdit* MemoPreviewCurrent = nullptr;
  QPlainTextEdit* MemoPreviewInternet = nullptr;
  QLabel* PreviewFileName = nullptr;
  QLabel* SelectionPanel = nullptr;
  QLabel* FilePanel = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* ConnectButton = nullptr;
  QPushButton* UpdateButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QWidget* PanelPreview = nullptr;
  QGroupBox* PreviewCurrentBox = nullptr;
  // Runs once the window has closed (after its actions and notices).
  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDownloader& core_;
  QSplitter* splitter_ = nullptr;
  QSplitter* previewSplitter_ = nullptr;
  bool closeDone_ = false;
};
