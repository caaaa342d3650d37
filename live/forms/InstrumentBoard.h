#pragma once
// The software dashboard of one logger: a panel that takes instruments
// dragged from the "Instruments" toolbar, refreshes them from the value
// cache, and keeps the logger's transmit list in step with what they show.
// The decisions live in TLoggerBoard and the board editing rules.
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "frame/widgets/UniForm.h"
#include "live/AlarmSounds.h"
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
  // The logger leaves the program: a changed board may be saved (Yes/No,
  // the removal goes on either way), the board closes and lets go of the
  // logger while it is still there.
  void CloseForRemoval();

  // The file prompts of the UI service (filter "Zorq Software Dashboard
  // (*.brd)", starting in the "SoftDash" folder); empty: cancelled.
  static std::string AskSaveFileName();
  static std::string AskOpenFileName();
  // The current file and the caption that names it.
  void SetCurrentFile(const std::string& fileName);
  // Loads the current file 100 ms after it is started (the window is open by then).
  QTimer* LoadTimer() const { return loadTimer_; }
  // Enables the sounds 500 ms after a load, drop or edit and resets the trackers.
  QTimer* SoundTimer() const { return soundTimer_; }
  TAlarmSounds& Sounds() { return sounds_; }
  // What every instrument calls when an alarm sound is due.
  void PlayAlarm(const std::string& soundFileName) { sounds_.Play(soundFileName); }

  // The instruments' popup menu: "&Remove", "Reset &Min-Max", "Reset &all
  // Min-Max", "&Properties", "&Exit"; it acts on the right-clicked instrument.
  QMenu* InstPopupMenu() const { return instPopup_; }
  // Asks the instrument's parameters again (double click or "&Properties");
  // an instrument's inner grid stands for the instrument. Nothing for a
  // widget that is no instrument of this board.
  void EditInstrument(QWidget* instrumentOrGrid);
  void RemoveRightClicked();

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
  void BuildPopupMenu();
  void Attach(TAbGraphicControl* g);
  void EditFound(TInstItem& item);
  // The board's instrument that holds the object (itself or a child), or nullptr.
  TAbGraphicControl* InstrumentOf(QObject* o) const;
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
  QMenu* instPopup_ = nullptr;
  QTimer* loadTimer_ = nullptr;
  QTimer* soundTimer_ = nullptr;
  TAlarmSounds sounds_;
  bool firstReceived_ = true;
  QAction* startStopItem_ = nullptr;
  std::string fileName_;
  bool changed_ = false;
  bool closed_ = false;
  bool downloadAfterDestroy_ = false;
  bool removing_ = false;
  int viewKey_ = 0;
  TBoardCursor cursor_ = TBoardCursor::HandPoint;
  int clickedX_ = -1, clickedY_ = -1;
  TAbGraphicControl* clicked_ = nullptr;
  TAbGraphicControl* rightClicked_ = nullptr;
};

// Opens an empty board for the logger modally and returns when it closed;
// the logger's channels are as before.
void ShowInstrumentBoard(TBasicLogger* logger);
// The same with the board file loaded once the window is open.
void OpenInstrumentBoard(TBasicLogger* logger, const std::string& fileName);
