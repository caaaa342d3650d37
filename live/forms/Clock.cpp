/*
 * Shows a countdown in a label whose digits grow with the window, and lets the user start, stop
 * and set it by button, popup menu or double click. The counting is left to TCountdownClock; a
 * one-second timer fetches the text and colour to draw. ShowClock restores the value kept in the
 * ini file before it first shows the window, and StoreClock writes the value back once. A single
 * window serves the callers of ShowCountdownClock, held through a pointer that clears itself when
 * the window is destroyed.
 */
#include "live/forms/Clock.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "gauges/GaugeClock.h"
#include "settings/LogClient.h"

namespace {

constexpr int kButtonPanelHeight = 30;
constexpr int kButtonGap = 10;
// The digits' height when the window opens; the font fitting takes it
// from there.
constexpr int kOpeningDigitHeight = 80;

}  // namespace

std::function<bool(QWidget* owner, int& seconds)> CountdownStartAsker;

// An empty `now` falls back to GaugeNow, so clock_ is constructed with a usable time function
// either way.
TfClock::TfClock(QWidget* parent, TCountdownClock::NowFunction now)
    : QWidget(parent), clock_(now ? std::move(now) : TCountdownClock::NowFunction(GaugeNow)) {
  setObjectName("fClock");
  setWindowTitle("Countdown Timer");
  setMinimumSize(100, 50);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  timePanel_ = new QLabel("60:00", this);
  timePanel_->setObjectName("TimePanel");
  timePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  timePanel_->setAlignment(Qt::AlignCenter);
  QFont font("Arial Black");
  font.setPixelSize(160);
  timePanel_->setFont(font);
  // With the size hint ignored and a minimum of one pixel, the text cannot hold the window open:
  // the label takes the room it is given and FitFont adapts the digits to it.
  timePanel_->setMinimumSize(1, 1);
  timePanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  timePanel_->installEventFilter(this);
  layout->addWidget(timePanel_, 1);

  buttonPanel_ = new QWidget(this);
  buttonPanel_->setObjectName("ButtonPanel");
  buttonPanel_->setFixedHeight(kButtonPanelHeight);
  startButton_ = new QPushButton("Start", buttonPanel_);
  startButton_->setObjectName("StartButton");
  stopButton_ = new QPushButton("Stop", buttonPanel_);
  stopButton_->setObjectName("StopButton");
  setButton_ = new QPushButton("Set", buttonPanel_);
  setButton_->setObjectName("SetButton");
  layout->addWidget(buttonPanel_);
  buttonPanel_->installEventFilter(this);

  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu1");
  connect(popup_->addAction("Set Time"), &QAction::triggered, this, [this] { SetClock(); });
  connect(popup_->addAction("Start"), &QAction::triggered, this, [this] { StartClock(); });
  connect(popup_->addAction("Stop"), &QAction::triggered, this, [this] { StopClock(); });
  popup_->addSeparator();
  connect(popup_->addAction("Exit"), &QAction::triggered, this, [this] { close(); });

  connect(startButton_, &QPushButton::clicked, this, [this] { StartClock(); });
  connect(stopButton_, &QPushButton::clicked, this, [this] { StopClock(); });
  connect(setButton_, &QPushButton::clicked, this, [this] { SetClock(); });

  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start();
  // Translation comes before the buttons are sized, because their widths are taken from the
  // captions they will really show.
  if (Translator) Translator->TranslateForm(this);
  // 75 pixels wide, or as wide as a button's text needs.
  for (QPushButton* b : {startButton_, stopButton_, setButton_}) b->resize(std::max(75, b->sizeHint().width()), 25);
}

// After CloseCountdownClock this does nothing more, since the value is already stored.
TfClock::~TfClock() { StoreClock(); }

// Measures the text in a copy of the font at the opening height, so the label's own font stays as
// it is. Three buttons of 75 pixels and two gaps of 10 give a button row of 245; the frame counts
// twice, once for each side.
QSize TfClock::OpeningSize() const {
  QFont font = timePanel_->font();
  font.setPixelSize(kOpeningDigitHeight);
  const QFontMetrics m(font);
  const int frame = 2 * timePanel_->frameWidth();
  const int buttonRow = startButton_->width() + stopButton_->width() + setButton_->width() + 2 * kButtonGap;
  const TextExtent size = CountdownOpeningSize(
      buttonRow, kButtonGap, {m.horizontalAdvance(timePanel_->text()) + frame, m.height() + frame}, kButtonPanelHeight);
  return {size.Width, size.Height};
}

// Clearing placed_ makes the next ShowClock size and centre the window again. The explicit window
// flag is needed because a widget with a parent would otherwise be embedded in it.
void TfClock::Float(QWidget* owner) {
  hide();
  setParent(owner, Qt::Window);
  placed_ = false;
}

// Works once per window: CloseCountdownClock stores and then deletes, and the destructor calls
// this again. Changes made to the clock after the first call are not written.
void TfClock::StoreClock() {
  if (stored_) return;
  stored_ = true;
  SetClockTimer(clock_.StoredValue());
}

void TfClock::ShowClock() {
  if (!clock_.Restored()) {
    const std::string text = ParamHandler ? ParamHandler->IniFile->ReadString("Special", "Timer", "") : std::string();
    const double stored =
        TCountdownClock::StoredFromText(text, clock_.Now(), [](const std::string& line) { ProtWarning(line); });
    // ShowTime must come before StopClock: it sets the colour from the clock's display, and
    // StopClock then turns the text red and ends the ticking.
    if (clock_.Restore(stored)) {
      ShowTime();
      StopClock();
    }
  }
  // Placed as the program's dialogs are, the first time it shows as a
  // window of its own: at its opening size, centred over the main window.
  if (isWindow() && !placed_) {
    // A docked clock does not get here and keeps the geometry of its page. Once set, the flag
    // preserves the size and place the user gave the window when it is shown again.
    placed_ = true;
    resize(OpeningSize());
    Zentrieren(this);
  }
  show();
  raise();
}

void TfClock::Tick() { ShowTime(); }

// The font is fitted after each new text, as a text of another width may need another size.
void TfClock::ShowTime() {
  const TCountdownClock::Display d = clock_.Show();
  timePanel_->setText(QString::fromStdString(d.Text));
  SetRed(d.Red);
  FitFont();
}

void TfClock::SetRed(bool red) {
  red_ = red;
  QPalette p = timePanel_->palette();
  p.setColor(QPalette::WindowText, red ? Qt::red : Qt::black);
  timePanel_->setPalette(p);
}

// The text is left alone here; it is next redrawn by the tick one second later.
void TfClock::StartClock() {
  timer_->start();
  SetRed(false);
  clock_.Start();
}

void TfClock::StopClock() {
  timer_->stop();
  SetRed(true);
  clock_.Stop();
}

// A cancelled question returns before anything is touched, so a running countdown goes on. The
// timer is halted only once there is a new value, and runs again only if the clock is not stopped.
void TfClock::SetClock() {
  int seconds = 0;
  if (!AskCountdownStart(this, seconds)) return;
  timer_->stop();
  clock_.Set(seconds);
  ShowTime();
  // A stopped clock shows what was set and stays stopped until Start.
  if (clock_.Stopped()) SetRed(true);
  else timer_->start();
}

void TfClock::FitFont() {
  QFont font = timePanel_->font();
  const QString text = timePanel_->text();
  const QRect area = timePanel_->contentsRect();
  // The search starts from the present size; a font set in points reports -1 here and starts from
  // 1.
  const int size = FitCountdownFont(font.pixelSize() > 0 ? font.pixelSize() : 1, area.width(), area.height(),
                                    [&](int s) {
                                      // Qt takes only pixel sizes above zero, so smaller
                                      // candidates are answered without building a font.
                                      if (s <= 0) return TextExtent{0, 0};
                                      QFont f = font;
                                      f.setPixelSize(s);
                                      const QFontMetrics m(f);
                                      return TextExtent{m.horizontalAdvance(text), m.height()};
                                    });
  // The font is set only when its size changed, which spares the label a needless update on each
  // tick.
  if (size > 0 && size != font.pixelSize()) {
    font.setPixelSize(size);
    timePanel_->setFont(font);
  }
  // Stop in the middle, Start and Set 10 pixels to either side.
  const int w = buttonPanel_->width();
  // With 25 pixel high buttons in the 30 pixel panel, y is 2. In a panel 300 wide with buttons of
  // 75, Stop lands at 112, Start at 27 and Set at 197.
  const int y = (kButtonPanelHeight - stopButton_->height()) / 2;
  stopButton_->move((w - stopButton_->width()) / 2, y);
  startButton_->move(stopButton_->x() - kButtonGap - startButton_->width(), y);
  setButton_->move(stopButton_->x() + stopButton_->width() + kButtonGap, y);
}

void TfClock::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FitFont();
}

// Double click and context menu are consumed here. Resize events are passed on, because the
// widgets still have to handle them themselves.
bool TfClock::eventFilter(QObject* watched, QEvent* e) {
  if (watched == timePanel_) {
    if (e->type() == QEvent::MouseButtonDblClick) {
      SetClock();
      return true;
    }
    if (e->type() == QEvent::ContextMenu) {
      popup_->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
      return true;
    }
    if (e->type() == QEvent::Resize) FitFont();
  }
  if (watched == buttonPanel_ && e->type() == QEvent::Resize) FitFont();
  return QWidget::eventFilter(watched, e);
}

TfGetStart::TfGetStart(QWidget* parent) : QDialog(parent) {
  setObjectName("fGetStart");
  setWindowTitle("Enter new starting time");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Remaining time in Minutes", this);
  label->setObjectName("Label1");
  layout->addWidget(label);
  edit_ = new TPictureEdit(this);
  edit_->setObjectName("Edit");
  // The picture and the length limit of 5 belong together: both admit an entry of the form 60:00.
  edit_->SetPicture("99:99");
  edit_->setMaxLength(5);
  edit_->SetText("60:00");
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("&Start", QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  if (Translator) Translator->TranslateForm(this);
}

// `seconds` is written only after the dialog was accepted; a cancelled dialog leaves the caller's
// value as it was.
bool AskCountdownStart(QWidget* owner, int& seconds) {
  if (CountdownStartAsker) return CountdownStartAsker(owner, seconds);
  TfGetStart dialog(owner);
  Zentrieren(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  seconds = TCountdownClock::EntrySeconds(dialog.Edit()->Text());
  return true;
}

namespace {
// Becomes null by itself when the main window destroys its child, so the next ShowCountdownClock
// creates a new window instead of using a dead one.
QPointer<TfClock> gClock;
}

// `now` counts only for the call that creates the window; later calls ignore it.
TfClock* ShowCountdownClock(QWidget* mainWindow, TCountdownClock::NowFunction now) {
  if (!gClock) {
    gClock = new TfClock(mainWindow, std::move(now));
    if (mainWindow) gClock->setWindowFlag(Qt::Window, true);
  }
  gClock->ShowClock();
  return gClock;
}

TfClock* CountdownClockWindow() { return gClock; }

// Deleting the window also clears gClock, so a second call returns at once.
void CloseCountdownClock() {
  if (!gClock) return;
  gClock->StoreClock();
  delete gClock.data();
}
