/*
 * Shows measuring instruments on a panel and feeds them from a logger link on a timer. Instruments
 * come by dragging a toolbar button onto the panel or by loading a board file, and both ways end
 * in the shared list instruments_, which drawing, mouse handling, saving and clean-up all work
 * from. The link must be told of each channel an instrument starts or stops using, so adding,
 * editing and removing pair those calls. Changes to the list are made with the board stopped, and
 * alarm sounds are held back around loads, drops and edits. An event filter on the instruments
 * turns mouse events into moving, sizing, editing and the popup menu. The two functions that open
 * a board wait in a local event loop until it reports its close.
 */
#include "live/forms/InstrumentBoard.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <filesystem>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <exception>

#include "comm/BasicLogger.h"
#include "comm/LoggerViews.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "frame/widgets/WidgetServices.h"
#include "platform/UiService.h"
#include "live/BoardCaption.h"
#include "live/BoardEditRules.h"
#include "live/InstrumentParams.h"
#include "live/forms/MediaAlarmPlayer.h"
#include "live/EntryValues.h"
#include "live/InstrumentTypes.h"
#include "live/LoggerBoard.h"
#include "live/ShortcutConversion.h"
#include "live/TemplateMenu.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "live/forms/BoardRefresh.h"
#include "live/forms/InstPropEdit.h"
#include "live/forms/Instruments.h"
#include "live/forms/ObIns2Chann.h"
#include "live/forms/ObInsMeter.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {

// Returns 0 for anything that is not a known instrument type, so callers can test the result as a
// yes or no. A payload of "12" gives 12 if that type is registered; "abc" fails the conversion and
// gives 0.
int DropType(const QMimeData* m) {
  if (!m || !m->hasFormat(kInstrumentMimeType)) return 0;
  bool ok = false;
  const int type = QString::fromLatin1(m->data(kInstrumentMimeType)).toInt(&ok);
  return ok && InstrumentTypeInfo(type) ? type : 0;
}

// Indexed by instrument type, so the order must match the type numbers and the unused entry 0 has
// to stay. \xB0 is the degree sign as a single byte, not UTF-8, which is why the texts go through
// WidgetText.
const char* const kHints[20] = {"",
                                "Insert a 120 \xB0 meter",
                                "Insert a 180 \xB0 meter",
                                "Insert a 270 \xB0 meter",
                                "Insert a horizontal bar",
                                "Insert a vertical bar",
                                "Insert a horizontal meter",
                                "Insert a vertical meter",
                                "Insert a thermometer",
                                "Insert a valueindicator",
                                "Insert a 7 segment display with physical values",
                                "Insert a 7 segment display showing digits",
                                "Insert a 2 channel minitrend",
                                "Insert an operating point",
                                "Insert a 7 segment display showing digits in hex",
                                "Insert a multiple bar instrument",
                                "Insert a clock showing the current time",
                                "Insert a channel grid for multiple channels",
                                "Insert a digital clock to display time channels",
                                "Insert a channel grid with a trend column for multiple channels"};

// Also indexed by type. Entries are empty where no kind name is passed on: types 15, 17 and 19 use
// the multi-channel editor, which takes none, and type 16 opens no dialog.
const char* const kKindNames[20] = {"",          "120\xB0Meter",        "180\xB0Meter",     "270\xB0Meter",
                                    "HorizontalBar", "VerticalBar",  "Horitontal Meter", "Vertical Meter",
                                    "Thermometer", "Valueindicator", "7 segment value", "7 segment digits",
                                    "Minitrend",   "Operating Point", "7 segment digits hex", "",
                                    "",            "",               "LapTime clock",    ""};

// A toolbar button that starts a drag of its instrument type.
class TInsertButton : public QToolButton {
public:
  TInsertButton(int type, QWidget* parent) : QToolButton(parent), type_(type) {
    setProperty("Tag", type);
    setToolTip(WidgetText(kHints[type]));
    setText(QString::number(type));
    setFixedSize(32, 32);
  }

protected:
  // The drag begins with the first move while the left button is down. The type travels as decimal
  // text, which DropType reads back. The drag object takes ownership of the mime data.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(kInstrumentMimeType, QByteArray::number(type_));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }

private:
  int type_;
};

}  // namespace

// Qt delivers move and drop events only after the enter event was accepted, so foreign data is
// turned away here already.
void TBoardPanel::dragEnterEvent(QDragEnterEvent* e) {
  if (DropType(e->mimeData())) e->acceptProposedAction();
  else e->ignore();
}
void TBoardPanel::dragMoveEvent(QDragMoveEvent* e) {
  if (DropType(e->mimeData())) e->acceptProposedAction();
  else e->ignore();
}
void TBoardPanel::dropEvent(QDropEvent* e) { HandleDrop(e); }

// Checks the data again and passes the drop point on in panel coordinates. Without an OnDrop
// handler the drop is accepted but nothing is inserted.
void TBoardPanel::HandleDrop(QDropEvent* e) {
  const int type = DropType(e->mimeData());
  if (!type) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  if (OnDrop) OnDrop(type, e->position().toPoint());
}

// The order matters: values_ is built on link_, the load and start timers rely on both, and
// UpdateFilterButton needs filterButton_. The logger is used through plain pointers and must
// outlive the board.
TfInstrumentBoard::TfInstrumentBoard(TBasicLogger* logger, QWidget* owner)
    : TfUniForm("TfInstrumentBoard", "fInstrumentBoard", owner),
      sounds_([] { return AlarmPlayerFactory ? AlarmPlayerFactory() : nullptr; }) {
  setWindowTitle("Zorq Software Dashboard");
  SetHelpContext(205310);
  // Message 1049 is answered through the event queue. NoData therefore runs outside the link's own
  // call and not before link_ is assigned, and it is dropped if the board has been destroyed by
  // then.
  link_ = std::make_unique<TLoggerBoard>(logger, false, [this](std::uint32_t msg, std::int64_t, std::int64_t) {
    if (msg == 1049) QMetaObject::invokeMethod(this, [this] { link_->NoData(); }, Qt::QueuedConnection);
  });
  values_ = std::make_unique<TEntryValues>(link_->Values(), logger->Setting.ChannelSetting.get());
  // The key is kept so the destructor can take the callback out again; it would otherwise point to
  // a destroyed board.
  viewKey_ = TLoggerViews::Add([this] { CloseForRemoval(); });
  toolbar_ = addToolBar("Instruments");
  toolbar_->setObjectName("Toolbar");
  // The list gives the order on the toolbar, not a numeric one: 14 stands next to 11, and 19
  // before 18. Type 16 comes from here too, although it has no channels to choose.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13, 15, 16, 17, 19, 18})
    toolbar_->addWidget(new TInsertButton(type, toolbar_));
  panel_ = new TBoardPanel(this);
  panel_->setObjectName("Panel");
  setCentralWidget(panel_);
  // Sounds stay off while the insert dialog is open. The timer that turns them on again starts
  // only after InsertInstrument has returned, so the dialog's duration doesn't count towards it.
  panel_->OnDrop = [this](int type, QPoint at) {
    sounds_.SetDisabled(true);
    InsertInstrument(type, at.x(), at.y());
    soundTimer_->start();
  };
  timer_ = new QTimer(this);
  // Never faster than every 10 ms: a setting of 0 gives 10, one of 200 stays 200. A QTimer with
  // interval 0 would fire on every pass of the event loop.
  timer_->setInterval(std::max(10, GetDashBoardTimerInterval()));
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
  startTimer_ = new QTimer(this);
  startTimer_->setInterval(250);
  startTimer_->setSingleShot(true);
  // Runs 250 ms after a load. A board without instruments isn't started.
  connect(startTimer_, &QTimer::timeout, this, [this] {
    if (!instruments_.empty()) Start();
  });
  loadTimer_ = new QTimer(this);
  loadTimer_->setInterval(100);
  loadTimer_->setSingleShot(true);
  // Reads fileName_ when it fires, so SetCurrentFile has to be called before this timer is
  // started.
  connect(loadTimer_, &QTimer::timeout, this, [this] { LoadFile(fileName_); });
  soundTimer_ = new QTimer(this);
  soundTimer_->setInterval(500);
  soundTimer_->setSingleShot(true);
  // Ends the quiet time after a load, drop or edit. The extremes gathered meanwhile are discarded
  // together with it, so the pointers for minimum and maximum begin again from here.
  connect(soundTimer_, &QTimer::timeout, this, [this] {
    sounds_.SetDisabled(false);
    ResetAllMinMax(instruments_);
    panel_->update();
  });
  auto* buttons = addToolBar("Software Dashboard Buttons");
  buttons->setObjectName("Toolbar971");
  const auto add = [&](const char* name, const char* caption, int tag, auto handler) {
    auto* b = new QToolButton(buttons);
    b->setObjectName(name);
    b->setText(caption);
    b->setProperty("Tag", tag);
    b->setFixedSize(100, 32);
    connect(b, &QToolButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  add("EmptyButton", "Empty Logger", 10000, [this] { EmptyLogger(); });
  add("StartRecButton", "Start Recording", 10001, [this] { StartRecording(); });
  add("StopRecButton", "Stop Recording", 10002, [this] { StopRecording(); });
  // A click on a checkable button flips its check mark by itself; UpdateFilterButton then sets
  // mark and caption from the real filter state, so the two can't drift apart.
  filterButton_ = add("FilterButton", "Activate Filter", 10003, [this] {
    TLoggerBoard::ToggleFilter();
    UpdateFilterButton();
  });
  filterButton_->setCheckable(true);
  add("DownloadButton", "Download", 0, [this] { Download(); });
  UpdateFilterButton();
  BuildMenus();
  BuildPopupMenu();
}

void TfInstrumentBoard::UpdateFilterButton() {
  const bool on = GetFilterActive();
  filterButton_->setChecked(on);
  // The caption names what the next click will do, not the present state: with the filter on, text
  // 10004 or "Deactivate Filter" is shown. The built-in English text is used without a translator
  // or when it returns an empty text.
  const std::string text = Translator ? Translator->GetFormString("fInstrumentBoard", on ? 10004 : 10003) : "";
  filterButton_->setText(text.empty() ? (on ? "Deactivate Filter" : "Activate Filter") : WidgetText(text));
}

// The keyboard's way to the filter (Ctrl+Alt+F). It tells the new state in a message.
void TfInstrumentBoard::SwitchFilter() {
  const bool on = TLoggerBoard::ToggleFilter();
  platform::Ui().ShowMessage(SettingsServices().TranslatorText(on ? 4006012 : 4006011));
}

void TfInstrumentBoard::EmptyLogger() {
  if (!platform::Ui().AskYesNo(SettingsServices().TranslatorText(1000801))) return;
  link_->EmptyLogger();
}

void TfInstrumentBoard::StartRecording() { link_->StartRecording(); }
void TfInstrumentBoard::StopRecording() { link_->StopRecording(); }

// Only notes the wish and closes. The destructor sends the request to the main window once the
// board has let go of the link, and a close the user cancels clears the flag again.
void TfInstrumentBoard::Download() {
  downloadAfterDestroy_ = true;
  close();
}

void TfInstrumentBoard::keyPressEvent(QKeyEvent* e) {
  // Only Shift, Ctrl and Alt are compared, so other modifier flags, such as the keypad's, don't
  // keep a shortcut from matching. Shift+F9 matches nothing here and goes to the base class.
  const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::NoModifier && e->key() == Qt::Key_F9) {
    Download();
    return;
  }
  if (mods == Qt::NoModifier && e->key() == Qt::Key_F3) {
    EmptyLogger();
    return;
  }
  if (mods == (Qt::ControlModifier | Qt::AltModifier) && e->key() == Qt::Key_F) {
    SwitchFilter();
    return;
  }
  if (mods == Qt::AltModifier && e->key() == Qt::Key_X) {
    close();
    return;
  }
  TfUniForm::keyPressEvent(e);
}

namespace {
// Ends in a slash unless it is empty: "/home/x" becomes "/home/x/". An empty path stays empty,
// because a slash alone would point to the root folder.
std::string UserData() {
  std::string base = Translator ? Translator->UserDataPath() : std::string();
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}
const char* const kBoardFilter = "Zorq Software Dashboard (*.brd)|*.brd";
}  // namespace

namespace {
platform::FilePrompt BoardPrompt() {
  platform::FilePrompt p;
  p.folder = BoardFolder(UserData());
  p.filter = kBoardFilter;
  p.defaultExtension = "BRD";
  return p;
}
}  // namespace

// A cancelled prompt gives an empty string, which the callers take as "do nothing".
std::string TfInstrumentBoard::AskSaveFileName() { return platform::Ui().AskSaveFileName(BoardPrompt()).value_or(""); }
std::string TfInstrumentBoard::AskOpenFileName() { return platform::Ui().AskOpenFileName(BoardPrompt()).value_or(""); }

// The new title is derived from the present one, so the window needs its base title before the
// first call.
void TfInstrumentBoard::SetCurrentFile(const std::string& fileName) {
  fileName_ = fileName;
  setWindowTitle(QString::fromStdString(BoardCaption(windowTitle().toStdString(), fileName,
                                                     QCoreApplication::applicationFilePath().toStdString())));
}

// Empties the board and leaves it without a file name. Each channel is reported as removed before
// its instrument is deleted, while the channel list can still be read from it.
void TfInstrumentBoard::ClearBoard() {
  timer_->stop();
  // Taken out of the list first: the event filter looks instruments up there.
  const TInstrumentArray old = std::move(instruments_);
  instruments_.clear();
  clicked_ = rightClicked_ = nullptr;
  for (const TInstItem& i : old) {
    // A multi bar is asked for its own channel list; the other instruments are released through
    // the entries of their parameter record.
    if (auto* m = dynamic_cast<TDDMultiHBar*>(i.Instrument)) {
      for (T_Channel* c : m->Channels) link_->ChannelRemoved(c);
    } else if (TInstrumentRecord* r = RecordOf(i.Instrument)) {
      Announce(r->Params, false);
    }
    delete i.Instrument;
  }
  SetCurrentFile(std::string());
  // Comes after the loop because Announce may set the flag while it releases channels.
  changed_ = false;
}

// The file is looked up without regard to case, so a template is also found on a file system that
// tells upper from lower case. If no file name can be made from the caption, the message shows the
// bare name.
void TfInstrumentBoard::TemplateChosen(const std::string& caption) {
  const std::string name = TemplateNameFromCaption(caption);
  const auto file = TemplateFileName(UserData(), name);
  const auto found = file ? platform::FindPathNoCase(*file) : std::nullopt;
  if (found) LoadFile(*found);
  else platform::Ui().ShowMessage("File " + (file ? platform::PathToText(*file) : name) + " not found!");
}

void TfInstrumentBoard::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&New", this, [this] { ClearBoard(); });
  file->addAction("&Load", this, [this] {
    const std::string f = AskOpenFileName();
    if (!f.empty()) LoadFile(f);
  });
  file->addAction("&Save", this, [this] {
    // Save asks for a name only when the board has none yet; an empty answer means the user
    // cancelled.
    const std::string f = fileName_.empty() ? AskSaveFileName() : fileName_;
    if (!f.empty()) SaveFile(f);
  });
  file->addAction("Save &as", this, [this] {
    const std::string f = AskSaveFileName();
    if (!f.empty()) SaveFile(f);
  });
  file->addSeparator();
  file->addAction("E&xit", this, [this] { close(); });
  menuBar()->addAction("&Reset Min-Max", this, [this] { ResetAllMinMax(instruments_); });
  const TTemplateMenuPlan plan = ReadTemplateMenu(UserData());
  // The user is told too; the menu ends before the line and the board opens.
  if (plan.BadValueKey) platform::Ui().ShowMessage(TemplateMenuError(plan), platform::MessageKind::Error);
  if (!plan.Items.empty()) {
    templateMenu_ = menuBar()->addMenu("Template");
    templateMenu_->setObjectName("TemplateItem");
    for (const TTemplateMenuItem& item : plan.Items) {
      QAction* a = templateMenu_->addAction(WidgetText(item.Name));
      a->setObjectName(QString::fromStdString(item.ComponentName));
      a->setShortcut(ShortCutToKeySequence(item.ShortCut));
      // The template is identified by the action's text at the time of the click, because the plan
      // it was built from exists only inside this method.
      connect(a, &QAction::triggered, this, [this, a] { TemplateChosen(SystemText(a->text())); });
    }
  }
  startStopItem_ = menuBar()->addAction("&Start", this, [this] {
    if (link_->Running()) Stop();
    else Start();
  });
}

// Checks the file, stops the board, replaces the instruments and lets startTimer_ start it again.
// A file that exists but holds no board returns before anything is stopped. An empty name shows no
// message and loads nothing.
void TfInstrumentBoard::LoadFile(const std::string& name) {
  const std::string fileName = name;  // the name may be the current file's, which the clearing empties
  if (!fileName.empty() && std::filesystem::exists(fileName)) {
    // A file that holds no board is told and leaves the board as it is.
    std::string text;
    if (!platform::ReadWholeFile(fileName, text) || !IsBoardFileText(text)) {
      platform::Ui().ShowMessage("The file " + platform::PathToText(fileName) + " is not a board file!",
                                 platform::MessageKind::Error);
      // A board opened on it is not saved over it without a name asked.
      if (fileName == fileName_ && instruments_.empty()) SetCurrentFile(std::string());
      return;
    }
  }
  Stop();
  sounds_.SetDisabled(true);
  if (!fileName.empty() && std::filesystem::exists(fileName)) {
    // Must come before SetCurrentFile below, since clearing also empties the file name, and before
    // the new channels are announced, since it releases the old ones.
    ClearBoard();
    // Covers all monitors together, so left and top can be negative when a screen lies to the left
    // of or above the main one. Without a screen a 1920 by 1080 desktop is assumed.
    const QRect desk = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                         : QRect(0, 0, 1920, 1080);
    LoadBoardFile(this, panel_, fileName, instruments_, link_->Logger(),
                  TBoardRect{desk.left(), desk.top(), desk.width(), desk.height()});
    // The counterpart of the loop in ClearBoard: what is announced here is what will be released
    // there, again with the multi bar's own list as the special case.
    for (const TInstItem& i : instruments_) {
      if (auto* m = dynamic_cast<TDDMultiHBar*>(i.Instrument)) {
        for (T_Channel* c : m->Channels) link_->ChannelAdded(c);
      } else if (TInstrumentRecord* r = RecordOf(i.Instrument)) {
        Announce(r->Params, true);
      }
    }
    // Loaded instruments react to the mouse and reach the alarm player only after Attach.
    for (const TInstItem& i : instruments_) Attach(i.Instrument);
    startTimer_->start();
    SetCurrentFile(fileName);
  } else if (!fileName.empty()) {
    platform::Ui().ShowMessage("File " + platform::PathToText(fileName) + " not found!");
  }
  soundTimer_->start();
  changed_ = false;
}

// On failure the file name and changed_ stay as they were, so the board still counts as unsaved
// and closing asks again.
bool TfInstrumentBoard::SaveFile(const std::string& fileName) {
  std::string error;
  if (!SaveBoardFile(this, fileName, instruments_, &error)) {
    // The reason names the file: a path, not yet a text of the system.
    platform::Ui().ShowMessage(platform::PathToText(error), platform::MessageKind::Error);
    return false;
  }
  SetCurrentFile(fileName);
  changed_ = false;
  return true;
}

// Leaves the list of logger views first, so no removal call can reach a board being torn down. The
// download request goes out last, after the link is closed and the channels are restored.
TfInstrumentBoard::~TfInstrumentBoard() {
  TLoggerViews::Remove(viewKey_);
  timer_->stop();
  link_->Close();
  link_->RestoreChannels();
  if (downloadAfterDestroy_) SettingsServices().PostMainWindowMessage(1046, 8100, 0);
}

void TfInstrumentBoard::Start() {
  // A pending startTimer_ or the end of an insert can still call this after the close; the closed
  // link must not be started again.
  if (closed_) return;
  link_->Start();
  timer_->start();
  if (startStopItem_) startStopItem_->setText("&Stop");
}

void TfInstrumentBoard::Stop() {
  // The refresh timer stops before the link, the reverse of Start, so no refresh falls between the
  // two.
  timer_->stop();
  link_->Stop();
  if (startStopItem_) startStopItem_->setText("&Start");
}

void TfInstrumentBoard::Refresh() {
  // Values are written first and the extremes reset afterwards. While firstReceived_ is set,
  // minimum and maximum thus start from what this refresh delivered instead of from whatever was
  // there before.
  RefreshInstruments(instruments_, *values_);
  if (firstReceived_) {
    ResetAllMinMax(instruments_);
    firstReceived_ = false;
  }
}

// Tells the link about the channels of one parameter record. When adding, the channels named in an
// entry's calculation line are announced as well, since the entry's value depends on them. A
// removal the link confirms marks the board as changed.
void TfInstrumentBoard::Announce(const TInstrumentenParameter& p, bool added) {
  for (const auto& e : p.ParamArray) {
    if (added) {
      link_->ChannelAdded(e.Channel);
      values_->RegisterCalcLineChannels(e.CalcLine.str(), [this](T_Channel& c) { link_->ChannelAdded(&c); });
    } else if (link_->ChannelRemoved(e.Channel)) {
      changed_ = true;
    }
  }
}

// Asks for the parameters, creates the instrument, announces its channels and places it at the
// drop point. An unknown type returns before Stop and leaves a running board running; every other
// path ends in Start, also after Cancel.
void TfInstrumentBoard::InsertInstrument(int type, int x, int y) {
  if (!InstrumentTypeInfo(type)) return;
  Stop();
  TBasicLogger* logger = link_->Logger();
  const T_Channels* channels = logger->Setting.ChannelSetting.get();
  TInstrumentenParameter p;
  bool ok = true;
  // The drop point is relative to the panel, while the dialogs are placed relative to the board,
  // so the toolbars' height has to be added.
  const QPoint corner = panel_->mapTo(this, QPoint(x, y));
  // The type decides the dialog: one channel, two channels (12, 13) or a list (15, 17, 19). Type
  // 16 matches none of them, so ok stays true and the instrument is made from an empty record.
  if ((type >= 1 && type <= 11) || type == 14 || type == 18)
    ok = EditSingleChannelParams(this, corner.x(), corner.y(), false, p, type, link_->ChannelNames(), channels,
                                 kKindNames[type]);
  else if (type == 12 || type == 13)
    ok = EditTwoChannelParams(this, corner.x(), corner.y(), false, p, link_->ChannelNames(), channels,
                              kKindNames[type]);
  else if (type == 15 || type == 17 || type == 19)
    ok = EditMultiChannelParams(this, channels, link_->ChannelNames(), type != 15, p, type) && !p.ParamArray.empty();
  TAbGraphicControl* g = ok ? NewInstrument(panel_, p, type) : nullptr;
  if (ok) Announce(p, true);
  if (g) {
    if (auto* m = dynamic_cast<TDDMultiHBar*>(g)) CompleteMultiBar(*m, p);
    instruments_.push_back(TInstItem{g, type});
    const TBounds b = PlaceDroppedInstrument(x, y, g->width(), g->height());
    // The snapped size is the instrument's shape from now on.
    if (g->FixWidthHeightRatio && g->WidthHeightRatio > 0 && b.Height > 0)
      g->WidthHeightRatio = static_cast<float>(b.Width) / static_cast<float>(b.Height);
    // Takes the snapped bounds. For an instrument with a fixed shape the ratio was set from them
    // just before: 120 by 80 gives 1.5. A height of 0 is skipped there, as it would divide by
    // zero.
    g->setGeometry(b.Left, b.Top, b.Width, b.Height);
    if (auto* a = dynamic_cast<TAbAnalogGControl*>(g)) a->ResetMinMax();
    Attach(g);
    // A widget added to a parent that is already visible stays hidden until it is shown.
    g->show();
    changed_ = true;
  }
  Start();
}

// The pointer is only compared until it is found in the list, so null or an instrument no longer
// on the board changes nothing.
void TfInstrumentBoard::RemoveInstrument(TAbGraphicControl* instrument) {
  const bool wasRunning = link_->Running();
  Stop();
  const auto it = std::find_if(instruments_.begin(), instruments_.end(),
                               [&](const TInstItem& i) { return i.Instrument == instrument; });
  if (it != instruments_.end()) {
    if (auto* m = dynamic_cast<TDDMultiHBar*>(instrument)) {
      for (T_Channel* c : m->Channels) link_->ChannelRemoved(c);
    } else if (TInstrumentRecord* r = RecordOf(instrument)) {
      Announce(r->Params, false);
    }
    // Taken off the list before the delete, because events raised during destruction still reach
    // the filter, which searches this list. The two mouse pointers are cleared for the same
    // reason: nothing may refer to the instrument afterwards.
    instruments_.erase(it);
    if (clicked_ == instrument) clicked_ = nullptr;
    if (rightClicked_ == instrument) rightClicked_ = nullptr;
    delete instrument;
    changed_ = true;
  }
  // Unlike an insert, a removal starts the board only if it was running before.
  if (wasRunning) Start();
}

// Called through the logger view list when the logger goes away. removing_ makes closeEvent ask
// without a Cancel choice. The channels are restored here and not left to the destructor, which
// may run after the logger is gone.
void TfInstrumentBoard::CloseForRemoval() {
  removing_ = true;
  close();
  for (QTimer* t : {timer_, startTimer_, loadTimer_, soundTimer_}) t->stop();
  // The logger a download would read from is going, so the destructor must not request one.
  downloadAfterDestroy_ = false;
  closed_ = true;
  link_->Close();
  link_->RestoreChannels();
  if (!closed_) {
    closed_ = true;
    if (OnClosed) OnClosed();
  }
}

// Settles unsaved changes, then closes the link and reports the close. In the normal case the
// close can be refused; during a removal it goes through even if saving fails or no name is given.
void TfInstrumentBoard::closeEvent(QCloseEvent* e) {
  Stop();
  if (changed_ && removing_) {
    // No Cancel: the logger is going whatever the answer.
    if (platform::Ui().AskYesNo(SettingsServices().TranslatorText(1300003), true)) {
      const std::string target = fileName_.empty() ? AskSaveFileName() : fileName_;
      if (!target.empty()) SaveFile(target);
    }
  } else if (changed_) {
    const platform::Answer a =
        platform::Ui().AskYesNoCancel(SettingsServices().TranslatorText(1300003), platform::Answer::Yes);
    if (a == platform::Answer::Cancel) {
      downloadAfterDestroy_ = false;
      e->ignore();
      return;
    }
    if (a == platform::Answer::Yes) {
      const std::string target = fileName_.empty() ? AskSaveFileName() : fileName_;
      // The user wanted the changes kept, so a cancelled file prompt or a failed save keeps the
      // board open. The download wish is dropped with it; otherwise a later plain close would
      // still trigger the download.
      if (target.empty() || !SaveFile(target)) {
        downloadAfterDestroy_ = false;
        e->ignore();
        return;
      }
    }
  }
  if (!fileName_.empty()) SetLastDash(fileName_);
  // Set before the link is closed, so that no timer firing later can start the board again.
  closed_ = true;
  link_->Close();
  ProtWrite("Received close-request for dashboard!");
  TfUniForm::closeEvent(e);
  // Comes last because the handler ends the loop that keeps the board alive; the function that
  // opened it then destroys it.
  if (OnClosed) OnClosed();
}

void ShowInstrumentBoard(TBasicLogger* logger) {
  // Lasts until the function returns, so it also covers the board's destructor, which runs before
  // the guard's.
  TSearchSuspendGuard suspend;
  TfInstrumentBoard board(logger);
  board.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  board.OnClosed = [&loop] { loop.quit(); };
  board.show();
  // If the board was closed during show, quit has already been called on a loop that was not
  // running. That has no effect on a later exec, which would then wait forever.
  if (!board.Closed()) loop.exec();
}

namespace {
Qt::CursorShape Shape(TBoardCursor c) {
  switch (c) {
    case TBoardCursor::Drag: return Qt::ClosedHandCursor;
    case TBoardCursor::SizeWE: return Qt::SizeHorCursor;
    case TBoardCursor::SizeNS: return Qt::SizeVerCursor;
    case TBoardCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case TBoardCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case TBoardCursor::Arrow: return Qt::ArrowCursor;
    // Leaves the switch for the pointing hand, which also serves any value without a case.
    case TBoardCursor::HandPoint: break;
  }
  return Qt::PointingHandCursor;
}
}  // namespace

// Connects an instrument to the board's alarm player and event filter. Mouse tracking is needed
// because Qt otherwise sends move events only while a button is down, and the cursor shape has to
// follow the bare pointer.
void TfInstrumentBoard::Attach(TAbGraphicControl* g) {
  g->PlayAlarmCallBack = [this](const std::string& file) { PlayAlarm(file); };
  g->installEventFilter(this);
  g->setMouseTracking(true);
  // An inner grid's events stand for its instrument's.
  for (QWidget* child : g->findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setMouseTracking(true);
  }
}

// Climbs from the object through its parents to the instrument that contains it and stops at the
// panel, so a cell of an inner grid leads to its instrument. Only addresses are compared, and
// anything outside the panel gives null.
TAbGraphicControl* TfInstrumentBoard::InstrumentOf(QObject* o) const {
  for (; o && o != panel_; o = o->parent()) {
    for (const TInstItem& i : instruments_)
      if (static_cast<QObject*>(i.Instrument) == o) return i.Instrument;
  }
  return nullptr;
}

std::vector<TRect> TfInstrumentBoard::OthersThan(const TAbGraphicControl* g) const {
  std::vector<TRect> others;
  for (const TInstItem& i : instruments_)
    if (i.Instrument != g) others.push_back(TRect::FromQRect(i.Instrument->geometry()));
  return others;
}

// Without the button, this chooses the cursor for the spot under the pointer, and the stored
// cursor_ later tells a press whether to drag or to size. With the button down, it moves or sizes
// the grabbed instrument.
void TfInstrumentBoard::InstrumentMouseMove(TAbGraphicControl* g, int x, int y, bool leftPressed) {
  if (!leftPressed) {
    cursor_ = CursorInInstrument(x, y, g->width(), g->height());
    g->setCursor(Shape(cursor_));
    return;
  }
  if (!clicked_) return;
  // The refresh timer pauses while the geometry changes and resumes only if it was running.
  const bool running = timer_->isActive();
  timer_->stop();
  const QRect r = clicked_->geometry();
  const TBounds b{r.x(), r.y(), r.width(), r.height()};
  if (cursor_ == TBoardCursor::Drag) {
    const TBounds n = MoveBounds(b, clickedX_, clickedY_, x, y, OthersThan(clicked_));
    clicked_->move(n.Left, n.Top);
  } else if (IsSizingCursor(cursor_)) {
    const TResizeResult n = ResizeBounds(b, cursor_, clickedX_, clickedY_, x, y, OthersThan(clicked_));
    clicked_->setGeometry(n.Bounds.Left, n.Bounds.Top, n.Bounds.Width, n.Bounds.Height);
    // Sizing returns a new grab point, which the next move is measured from. Dragging keeps the
    // old one, since the instrument travels with the pointer and the point within it stays the
    // same.
    clickedX_ = n.ClickedX;
    clickedY_ = n.ClickedY;
  }
  changed_ = true;
  if (running) timer_->start();
}

// A left press stores the grab point in the instrument's own coordinates; another button only
// notes the target for the popup menu.
void TfInstrumentBoard::InstrumentMousePress(TAbGraphicControl* g, int x, int y, bool left) {
  if (!left) {
    rightClicked_ = g;
    return;
  }
  clickedX_ = x;
  clickedY_ = y;
  clicked_ = g;
  // cursor_ still holds what the last move without a button chose. Over an edge it is a sizing
  // shape and is kept; everywhere else the press begins a drag.
  if (!IsSizingCursor(cursor_)) cursor_ = TBoardCursor::Drag;
  g->setCursor(Shape(cursor_));
}

void TfInstrumentBoard::InstrumentMouseRelease(TAbGraphicControl* g, int x, int y) {
  // Applies the release point as a last drag step. Sizing gets none, so it ends with the last move
  // received.
  if (cursor_ == TBoardCursor::Drag && clicked_) InstrumentMouseMove(g, x, y, true);
  clicked_ = nullptr;
}

// Turns the mouse events of attached instruments into the board's actions. Events that are handled
// return true and don't reach the instrument; the rest go to the base class or on to the widget.
bool TfInstrumentBoard::eventFilter(QObject* watched, QEvent* e) {
  // Only mouse events are looked at, and only for instruments still on the
  // board: other events also reach the filter while an instrument is torn down.
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
      break;
    default:
      return TfUniForm::eventFilter(watched, e);
  }
  TAbGraphicControl* g = InstrumentOf(watched);
  auto* w = qobject_cast<QWidget*>(watched);
  if (!g || !w) return TfUniForm::eventFilter(watched, e);
  if (e->type() == QEvent::ContextMenu) {
    auto* c = static_cast<QContextMenuEvent*>(e);
    // The popup returns at once and its entries run later, so they find their target through
    // rightClicked_.
    rightClicked_ = g;
    instPopup_->popup(c->globalPos());
    return true;
  }
  auto* m = static_cast<QMouseEvent*>(e);
  // Events of an inner widget carry its own coordinates; they are converted so that all handlers
  // work relative to the instrument.
  const QPoint p = w == g ? m->position().toPoint() : w->mapTo(g, m->position().toPoint());
  switch (e->type()) {
    case QEvent::MouseMove:
      // While an instrument is grabbed it stays the target. The comparison is exact: with a second
      // button held as well, the move counts as one without the left button.
      InstrumentMouseMove(clicked_ ? clicked_ : g, p.x(), p.y(), m->buttons() == Qt::LeftButton);
      return true;
    case QEvent::MouseButtonPress:
      InstrumentMousePress(g, p.x(), p.y(), m->button() == Qt::LeftButton);
      return m->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease:
      if (m->button() == Qt::LeftButton) {
        InstrumentMouseRelease(g, p.x(), p.y());
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (m->button() == Qt::LeftButton) {
        // Ends any grab before the modal dialog opens. The release that follows a double click
        // then finds nothing to move.
        clicked_ = nullptr;
        EditInstrument(g);
        return true;
      }
      break;
    default:
      break;
  }
  return TfUniForm::eventFilter(watched, e);
}

void TfInstrumentBoard::BuildPopupMenu() {
  instPopup_ = new QMenu(this);
  instPopup_->setObjectName("InstPopupMenu");
  const auto add = [this](const char* caption, int tag, auto handler) {
    QAction* a = instPopup_->addAction(caption, this, handler);
    a->setProperty("Tag", tag);
  };
  add("&Remove", 2001, [this] { RemoveRightClicked(); });
  instPopup_->addSeparator();
  add("Reset &Min-Max", 2004, [this] {
    // The menu may be used when no instrument was right-clicked or the one that was is no longer
    // on the board.
    if (!rightClicked_ || !InstrumentOf(rightClicked_)) return;
    if (auto* a = dynamic_cast<TAbAnalogGControl*>(rightClicked_)) {
      a->ResetMinMax();
      a->Invalidate();
    }
  });
  add("Reset &all Min-Max", 2005, [this] {
    ResetAllMinMax(instruments_);
    panel_->update();
  });
  instPopup_->addSeparator();
  // Needs no check here: EditInstrument accepts null and then edits nothing.
  add("&Properties", 2002, [this] { EditInstrument(rightClicked_); });
  instPopup_->addSeparator();
  add("&Exit", 2003, [this] { close(); });
}

void TfInstrumentBoard::RemoveRightClicked() {
  // Qt doesn't support exceptions passing through its event loop, so they are caught here and
  // written to the log.
  try {
    RemoveInstrument(rightClicked_);
  } catch (const std::exception& e) {
    ProtError(e.what());
  }
}

namespace {
// The kind names the edit dialogs show (they differ from the insert's).
const char* const kEditKindNames[20] = {"",          "120\xB0Meter",        "180\xB0Meter",      "270\xB0Meter",
                                        "Horizontal Bar", "Vertical Bar", "Horizontal Meter", "Vertical Meter",
                                        "Thermometer", "Valueindicator", "7 segment",        "7 segment",
                                        "",            "",               "7 segment",        "",
                                        "",            "",               "LapTime clock",     ""};
}  // namespace

// Wraps one edit: sounds off, board stopped, instrument found, edited, then everything resumed.
// The argument may be an inner grid as well as the instrument itself; null or a widget outside the
// panel skips the edit.
void TfInstrumentBoard::EditInstrument(QWidget* instrumentOrGrid) {
  sounds_.SetDisabled(true);
  const bool wasRunning = link_->Running();
  Stop();
  TAbGraphicControl* g = instrumentOrGrid ? InstrumentOf(instrumentOrGrid) : nullptr;
  const auto it = std::find_if(instruments_.begin(), instruments_.end(),
                               [&](const TInstItem& i) { return g && i.Instrument == g; });
  if (it != instruments_.end()) EditFound(*it);
  // Gives every instrument the same callback that Attach sets, so alarms reach the board's player
  // whatever the edit did.
  for (const TInstItem& i : instruments_)
    i.Instrument->PlayAlarmCallBack = [this](const std::string& file) { PlayAlarm(file); };
  soundTimer_->start();
  if (wasRunning) Start();
}

// Each branch follows one pattern: release the old channels, edit a copy of the record, then
// announce the channels of the result. After Cancel the old ones are announced again, so that
// releases and announcements stay in balance.
void TfInstrumentBoard::EditFound(TInstItem& item) {
  TAbGraphicControl* g = item.Instrument;
  TInstrumentRecord* rec = RecordOf(g);
  if (!rec) return;
  // A reference to the instrument's own record, so writing to p changes the instrument. The
  // dialogs therefore get a copy, and p is assigned only on OK.
  TInstrumentenParameter& p = rec->Params;
  const int type = item.InstrumentType;
  TBasicLogger* logger = link_->Logger();
  const T_Channels* channels = logger->Setting.ChannelSetting.get();
  const QPoint corner = panel_->mapTo(this, g->pos());
  // Gives null for a missing entry: with one entry in the record, index 1 yields null instead of
  // reading past the end.
  const auto channelOf = [&p](std::size_t i) { return i < p.ParamArray.size() ? p.ParamArray[i].Channel : nullptr; };
  const auto removed = [this](T_Channel* c) {
    if (link_->ChannelRemoved(c)) changed_ = true;
  };
  const auto added = [this](const TInstrumentenParameterOneChannel& e, bool calcLine) {
    link_->ChannelAdded(e.Channel);
    if (calcLine)
      values_->RegisterCalcLineChannels(e.CalcLine.str(), [this](T_Channel& c) { link_->ChannelAdded(&c); });
  };
  if ((type >= 1 && type <= 11) || type == 14 || type == 18) {
    // Kept for the Cancel branch, which has to announce the same channel again.
    T_Channel* old = channelOf(0);
    removed(old);
    TInstrumentenParameter edited = p;
    if (EditSingleChannelParams(this, corner.x(), corner.y(), true, edited, type, link_->ChannelNames(), channels,
                                kEditKindNames[type]) &&
        !edited.ParamArray.empty()) {
      p = edited;
      const TInstrumentenParameterOneChannel& e = p.ParamArray[0];
      // Type 18 is announced without the channels of a calculation line, and further down it also
      // gets no alarm settings.
      added(e, type != 18);
      if (auto* a = dynamic_cast<TAbAnalogGControl*>(g)) {
        // The digit displays have no sector settings to fill, so null is passed for them; they
        // take the dimension text separately.
        const bool digits = type == 10 || type == 11 || type == 14 || type == 18;
        a->SetChannelPresent(EntryHasSource(e));
        // The limit markers and options stay; they follow the record when the
        // instrument is next built.
        ApplyParamsToSettings(a->SignalSettings(), digits ? nullptr : &a->SectorSettings(), p);
        if (digits)
          if (auto* d = dynamic_cast<TDigital*>(g)) d->SetDimension(e.Dimension.str());
      }
      if (type != 18) {
        g->LowAlarmFileName = e.LowAlarmSoundFileName.str();
        g->HighAlarmFileName = e.HighAlarmSoundFileName.str();
        g->MinAlarmDuration = e.MinAlarmTime;
      }
      changed_ = true;
    } else {
      link_->ChannelAdded(old);  // the unchanged instrument keeps its values
    }
  } else if (type == 12 || type == 13) {
    T_Channel* old0 = channelOf(0);
    T_Channel* old1 = channelOf(1);
    removed(old0);
    removed(old1);
    TInstrumentenParameter edited = p;
    // Both entries are read below, so an accepted record with fewer than two counts as a Cancel.
    if (EditTwoChannelParams(this, corner.x(), corner.y(), true, edited, link_->ChannelNames(), channels,
                             type == 12 ? "Minitrend" : "OperatingPoint") &&
        edited.ParamArray.size() >= 2) {
      p = edited;
      link_->ChannelAdded(p.ParamArray[0].Channel);
      link_->ChannelAdded(p.ParamArray[1].Channel);
      if (auto* t = dynamic_cast<TDDAbMiniTrend*>(g)) {
        ApplyParamsToTwoSignals(t->SignalSettingsCh1(), t->SignalSettingsCh2(), p);
        // The instrument has one set of alarm settings, which comes from the first of the two
        // channels.
        g->LowAlarmFileName = p.ParamArray[0].LowAlarmSoundFileName.str();
        g->HighAlarmFileName = p.ParamArray[0].HighAlarmSoundFileName.str();
        g->MinAlarmDuration = p.ParamArray[0].MinAlarmTime;
      } else if (auto* o = dynamic_cast<TDDAbOperatingPoint*>(g)) {
        ApplyParamsToTwoSignals(o->SignalSettingsX(), o->SignalSettingsY(), p);
      }
      changed_ = true;
    } else {
      link_->ChannelAdded(old0);
      link_->ChannelAdded(old1);
    }
  } else if (type == 15) {
    auto* m = dynamic_cast<TDDMultiHBar*>(g);
    if (!m) return;
    // Released from the bar's present list, before ApplyMultiBarParams below changes the
    // instrument.
    for (T_Channel* c : m->Channels) removed(c);
    TInstrumentenParameter edited = p;
    // No separate Cancel branch is needed: p then still holds the old record, and the steps below
    // announce and apply it again.
    if (EditMultiChannelParams(this, channels, link_->ChannelNames(), false, edited, type)) p = edited;
    changed_ = true;
    for (const auto& e : p.ParamArray) link_->ChannelAdded(e.Channel);
    // A copy is passed because p refers to the record of the very instrument being changed.
    ApplyMultiBarParams(*m, TInstrumentenParameter(p));
  } else if (type == 17 || type == 19) {
    auto* grid = dynamic_cast<TValueGrid*>(g);
    if (!grid) return;
    // The old rows leave the grid while p still lists them; after the edit the previous channels
    // would no longer be known.
    for (const auto& e : p.ParamArray) {
      grid->Remove(e.Channel);
      removed(e.Channel);
    }
    TInstrumentenParameter edited = p;
    if (EditMultiChannelParams(this, channels, link_->ChannelNames(), true, edited, type)) p = edited;
    changed_ = true;
    // Rebuilds the rows in the order of the record, after Cancel as well as after OK.
    for (const auto& e : p.ParamArray) {
      added(e, true);
      // An entry with a channel takes name and unit from it, a calculated one brings its own, and
      // an entry whose channel can't be found still gets a row with a text saying so.
      if (e.Channel) grid->Add(e.Channel, e.Channel->Data.Name.Name.str(), e.Channel->Data.Name.Dimension.str(), e);
      else if (e.IsCalcChannel) grid->Add(nullptr, EntryDisplayName(e), e.Dimension.str(), e);
      else grid->Add(nullptr, MissingChannelText(e), std::string(), e);
    }
  }
  g->update();
}

// Opens a board on a given file. The file name is set first and the load runs from a 100 ms timer,
// so it happens inside the event loop after the window was shown, and messages about a bad file
// appear over a visible board.
void OpenInstrumentBoard(TBasicLogger* logger, const std::string& fileName) {
  TSearchSuspendGuard suspend;
  TfInstrumentBoard board(logger);
  board.setWindowModality(Qt::ApplicationModal);
  ProtWrite("Starting SoftDash with a refresh time of " + std::to_string(board.RefreshTimer()->interval()) + " ms!");
  board.SetCurrentFile(fileName);
  board.LoadTimer()->start();
  QEventLoop loop;
  board.OnClosed = [&loop] { loop.quit(); };
  board.show();
  if (!board.Closed()) loop.exec();
}
