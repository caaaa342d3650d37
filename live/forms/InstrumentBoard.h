#pragma once
// The software dashboard of one logger: a panel that takes instruments
// dragged from the "Instruments" toolbar, refreshes them from the value
// cache, and keeps the logger's transmit list in step with what they show.
// The decisions live in TLoggerBoard and the board editing rules.
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "app/UniForm.h"
#include "live/BoardEditRules.h"
#include "live/forms/BoardLoading.h"

class QTimer;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TBasicLogger;
class TEntryValues;
class TLoggerBoard;

// The mime type of a drag from an insert button: the type number as text.
inline constexpr const char* kInstrumentMimeType = "application/x-telvano-instrument";

// The panel the instruments stand on; it accepts only drags of an instrument type.
class TBoardPanel : public QWidget {
public:
  explicit TBoardPanel(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
  std::function<void(int type, QPoint at)> OnDrop;
  // What a drop does; the application delivers drops only during a real
  // drag, so tests hand their events here.
  void HandleDrop(QDropEvent* e);

protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TfInstrumentBoard : public TfUniForm {
public:
  TfInstrumentBoard(TBasicLogger* logger, QWidget* owner = nullptr);
  ~TfInstrumentBoard() override;

  TBoardPanel* Panel() const { return panel_; }
  QToolBar* InstrumentsToolbar() const { return toolbar_; }
  const TInstrumentArray& Instruments() const { return instruments_; }
  TLoggerBoard& Link() { return *link_; }
  QTimer* RefreshTimer() const { return timer_; }
  bool Changed() const { return changed_; }
  bool Closed() const { return closed_; }
  // Called once the window has closed (ends a modal run).
  std::function<void()> OnClosed;

  // Type 1 … 19 at (X, Y) on the panel: asks its parameters, builds it and
  // announces its channels; nothing is made when the dialog is cancelled.
  void InsertInstrument(int type, int x, int y);
  // Removes the instrument and releases its channels.
  void RemoveInstrument(TAbGraphicControl* instrument);
  void Start();
  void Stop();
  void Refresh();

  // Loads a board file; a missing one shows "File … not found!" and keeps
  // the instruments. The board starts 250 ms later when it has instruments.
  void LoadFile(const std::string& fileName);
  // Saves to the file; false when it could not be written.
  bool SaveFile(const std::string& fileName);
  const std::string& FileName() const { return fileName_; }

  // The toolbar commands; each reaches the device through the logger board.
  void EmptyLogger();  // asks first
  void StartRecording();
  void StopRecording();
  void SwitchFilter();
  // The window closes and the main window is asked for the download once
  // the board is gone.
  void Download();
  bool DownloadAfterDestroy() const { return downloadAfterDestroy_; }

  // The file dialogs (filter "Zorq Software Dashboard (*.brd)", starting in
  // the "SoftDash" folder); empty: cancelled. Tests replace them.
  static std::function<std::string()> AskSaveFileName;
  static std::function<std::string()> AskOpenFileName;

  // "&New": no instruments, no file, not changed.
  void ClearBoard();
  // A template chosen from the "Template" menu by its caption.
  void TemplateChosen(const std::string& caption);
  QMenu* TemplateMenu() const { return templateMenu_; }

  // The mouse on an instrument: cursor bands, press, move or resize on the
  // grid, release. X, Y inside the instrument.
  void InstrumentMouseMove(TAbGraphicControl* g, int x, int y, bool leftPressed);
  void InstrumentMousePress(TAbGraphicControl* g, int x, int y, bool left);
  void InstrumentMouseRelease(TAbGraphicControl* g, int x, int y);
  TBoardCursor CursorKind() const { return cursor_; }
  TAbGraphicControl* RightClicked() const { return rightClicked_; }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void BuildMenus();
  void Attach(TAbGraphicControl* g);
  std::vector<TRect> OthersThan(const TAbGraphicControl* g) const;
  void UpdateFilterButton();
  void Announce(const TInstrumentenParameter& p, bool added);

  std::unique_ptr<TLoggerBoard> link_;
  std::unique_ptr<TEntryValues> values_;
  TBoardPanel* panel_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QTimer* timer_ = nullptr;
  TInstrumentArray instruments_;
  QTimer* startTimer_ = nullptr;
  QToolButton* filterButton_ = nullptr;
  QMenu* templateMenu_ = nullptr;
  QAction* startStopItem_ = nullptr;
  std::string fileName_;
  bool changed_ = false;
  bool closed_ = false;
  bool downloadAfterDestroy_ = false;
  TBoardCursor cursor_ = TBoardCursor::HandPoint;
  int clickedX_ = -1, clickedY_ = -1;
  TAbGraphicControl* clicked_ = nullptr;
  TAbGraphicControl* rightClicked_ = nullptr;
};

// Opens an empty board for the logger modally and returns when it closed;
// the logger's channels are as before.
void ShowInstrumentBoard(TBasicLogger* logger);
