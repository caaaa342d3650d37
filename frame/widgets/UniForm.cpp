/*
 * Keeps a window's place in the registry and ties the window to the rest of the program by
 * messages. The constructor loads the stored geometry and the destructor saves it; in between,
 * move and resize events track the normal bounds, so a maximised window can still be saved with
 * the size it returns to. Coordinates are also stored relative to a reference area, which has to
 * be computed before any conversion. Language changes arrive as messages or are caught up on when
 * the window is next shown. ShowModal runs a nested event loop that closing or deleting the window
 * ends.
 */
#include "frame/widgets/UniForm.h"

#include "frame/FormGeometry.h"
#include "frame/FrameWidgets.h"
#include "frame/HelperLibraries.h"
#include "frame/LanguageNames.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "frame/widgets/WindowPlacement.h"
#include "platform/ProgramFile.h"
#include "platform/RegistryStore.h"
#include "platform/VersionResource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QPointer>
#include <QScreen>

#include <atomic>

namespace {

// Shared by all windows, so the save error is shown at most once per program run.
std::atomic<bool> gSaveErrorShown{false};

std::string ProgramText() { return Translator ? Translator->ProgTexte : std::string("Telvano"); }

}  // namespace

// The message window must exist before LoadGeometry runs, because a stored maximised state is
// posted to Handle(). Until a stored geometry replaces them, the Orig fields hold the bounds the
// window was created with.
TfUniForm::TfUniForm(const std::string& className, const std::string& formName, QWidget* parent,
                     bool ignoreTemplate)
    : QMainWindow(parent), IgnoreTemplate(ignoreTemplate) {
  setObjectName(QString::fromStdString(formName));
  setProperty("FormClass", QString::fromStdString(className));  // the language file's section
  window_ = std::make_unique<platform::MessageWindow>(
      className, [this](const platform::WindowMessage& m) { return HandleMessage(m); });
  // FormCreate: the designed bounds are the fallback, then the stored ones.
  UseDefaultGeometry = false;
  LanguageIndex = -1;
  Userlevel = -1;
  OrigLeft = geometry().x();
  OrigTop = geometry().y();
  OrigWidth = width();
  OrigHeight = height();
  OrigValid = false;
  LoadGeometry();
}

TfUniForm::~TfUniForm() {
  // Deleted by a handler inside its own modal run: that run ends.
  if (modalLoop_) modalLoop_->quit();
  // Runs while the QMainWindow base is still alive, so the object name and geometry needed for the
  // key and the values can still be read.
  SaveGeometry();
}

// The loop lives on this stack frame and modalLoop_ lends it to closeEvent and the destructor, so
// the pointer has to be cleared before returning. After the loop, self is tested before any member
// is touched, since a handler may have deleted the window.
int TfUniForm::ShowModal() {
  ModalResult = mrCancel;
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  modalLoop_ = &loop;
  QPointer<TfUniForm> self(this);
  show();
  raise();
  activateWindow();
  // Handlers run by show() may already have closed or deleted the window; entering the loop then
  // would wait for a quit that has already passed.
  if (self && isVisible()) loop.exec();
  if (!self) return mrCancel;  // deleted while the loop ran
  modalLoop_ = nullptr;
  hide();
  return ModalResult;
}

std::string TfUniForm::FormName() const { return objectName().toStdString(); }

std::string TfUniForm::GetUserKey() const {
  return UniFormKey(ProgramText(), Geometries[0].geoName, IgnoreTemplate, FormName());
}

void TfUniForm::Reg_WriteBool(const std::string& ValueName, bool B) { Reg_WriteInteger(ValueName, B ? 1 : 0); }

void TfUniForm::Reg_WriteInteger(const std::string& ValueName, int I) {
  platform::RegistryStore::CurrentUser().WriteInteger(GetUserKey(), ValueName, I);
}

void TfUniForm::Reg_Write(const std::string& ValueName, const std::string& Entry) {
  platform::RegistryStore::CurrentUser().WriteValue(GetUserKey(), ValueName, Entry);
}

int TfUniForm::Reg_ReadInteger(const std::string& ValueName, int Default) const {
  auto v = platform::RegistryStore::CurrentUser().ReadInteger(GetUserKey(), ValueName);
  return v ? static_cast<int>(*v) : Default;
}

// Positions are those of the client area: they survive a show unchanged
// whatever frame the window system adds.
void TfUniForm::MoveClient(int left, int top) { setGeometry(left, top, width(), height()); }

// From version 2 on, windows other than the main one are measured against the area below the main
// window's height. With a 1040 pixel work area and a main window 120 high, ScreenTop is 120 and
// ScreenHeight 920. The main window itself, and version 1 values, use the full work area. Without
// a screen the sizes are 0.
void TfUniForm::ComputeReferenceArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  ScreenWidth = area.width();
  ScreenHeight = area.height();
  ScreenTop = 0;
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "fAnalyzer") main = w;
  }
  if (FormVersion >= 2 && FormName() != "fAnalyzer" && main) {
    ScreenTop = main->height();
    ScreenHeight -= main->height();
  }
}

// The stored version is read first because it decides the reference area that the stored relative
// values are converted with. While loading_ is set, the move and resize events caused here do not
// overwrite the Orig bounds.
void TfUniForm::LoadGeometry() {
  loading_ = true;
  auto reg = platform::RegistryStore::CurrentUser();
  const std::string key = GetUserKey();
  FormVersion = Reg_ReadInteger("frmVersion", 1);
  ComputeReferenceArea();
  if (!reg.KeyExists(key)) {
    UseDefaultGeometry = true;
    if (isMaximized()) showNormal();
  } else {
    // The relative value wins and the absolute one is the fallback. When neither exists the result
    // is 0 and present is false, which lets the caller tell a missing value from a stored 0.
    auto value = [&](const char* rel, const char* abs, int origin, int size, long long reference,
                     bool& present) -> int {
      present = true;
      if (auto r = reg.ReadInteger(key, rel)) return FromRelative(static_cast<int>(*r), origin, size, reference);
      if (auto a = reg.ReadInteger(key, abs)) return static_cast<int>(*a);
      present = false;
      return 0;
    };
    bool hasLeft, hasTop, hasWidth, hasHeight;
    const int left = value("frmLeftRel", "frmLeft", 0, ScreenWidth, kReferenceWidth, hasLeft);
    const int top = value("frmTopRel", "frmTop", ScreenTop, ScreenHeight, kReferenceHeight, hasTop);
    const int w = value("frmWidthRel", "frmWidth", 0, ScreenWidth, kReferenceWidth, hasWidth);
    const int h = value("frmHeightRel", "frmHeight", 0, ScreenHeight, kReferenceHeight, hasHeight);
    if (w == 0) {
      // No geometry stored: the window is centred when it is first shown
      // (setVisible), where the main window's place is known.
    } else {
      placedByStore_ = true;
      if (isMaximized()) showNormal();
      MoveClient(left, top);
      // A window that is not sizeable takes only its place from the store. A missing or zero
      // height keeps the current one.
      if (sizeable_) resize(w, hasHeight && h > 0 ? h : height());
      // Only the first load that applies a geometry sets the bounds here; on a later reload they
      // are left to the move and resize tracking.
      if (!OrigValid) {
        OrigLeft = geometry().x();
        OrigTop = geometry().y();
        OrigWidth = width();
        OrigHeight = height();
        OrigValid = true;
      }
      // State 2 is maximised. It is posted rather than applied here, so the normal bounds are in
      // place first and showMaximized runs from HandleMessage.
      const int state = Reg_ReadInteger("frmWindowState", 0);
      if (state == 2) platform::PostWindowMessage(Handle(), 1147, 0, 0);  // maximise once shown
      else if (isMaximized()) showNormal();
    }
  }
  // Somewhere on a monitor that still exists.
  std::vector<TScreenRect> monitors;
  for (QScreen* s : QGuiApplication::screens()) monitors.push_back(ToTRect(s->geometry()));
  const TScreenRect me{geometry().x(), geometry().y(), geometry().x() + width(), geometry().y() + height()};
  int newLeft = geometry().x(), newTop = geometry().y();
  // Each axis is tested on its own, so a window lost only to the right moves to left 0 and keeps
  // its top.
  if (!HorizontallyVisible(me, monitors)) newLeft = 0;
  if (!VerticallyVisible(me, monitors)) newTop = 0;
  if (newLeft != geometry().x() || newTop != geometry().y()) {
    MoveClient(newLeft, newTop);
    if (!isMaximized()) {
      OrigLeft = newLeft;
      OrigTop = newTop;
    }
  }
  loading_ = false;
  // Values of another version were converted with that version's area. The area is computed again
  // for the current version before saving, so the rewritten relative values match the version
  // number stored beside them.
  if (FormVersion != kCurrentFormVersion) {
    FormVersion = kCurrentFormVersion;
    ComputeReferenceArea();
    SaveGeometry();
  }
}

void TfUniForm::SaveGeometry() {
  FormVersion = kCurrentFormVersion;
  // A window never placed (no stored place, never shown, never moved by
  // its code) has no place to keep: storing Qt's unplaced 0/0 would open it
  // in the screen's corner at the next start.
  if (!placedByStore_ && !shownOnce_ && !testAttribute(Qt::WA_Moved)) return;
  auto reg = platform::RegistryStore::CurrentUser();
  const std::string key = GetUserKey();
  int left = geometry().x(), top = geometry().y(), w = width(), h = height();
  // A maximised window stores its normal bounds together with state 2, so the next start can
  // restore a sensible size when the user leaves the maximised state.
  if (isMaximized()) {
    left = OrigLeft;
    top = OrigTop;
    w = OrigWidth;
    h = OrigHeight;
  }
  // The screen size is tested first, so the flag is consumed only by a real failure. The values
  // are written even after the message.
  if ((ScreenWidth == 0 || ScreenHeight == 0) && !gSaveErrorShown.exchange(true)) {
    ShowMessageHidingStatus("Error saving form properties of " + FormName() + ".");
  }
  // One rewrite of the shared file for the whole geometry.
  auto n = [](long long v) { return std::to_string(v); };
  reg.WriteValues(key, {
      {"frmLeft", n(left)},
      {"frmTop", n(top)},
      {"frmWidth", n(w)},
      {"frmHeight", n(h)},
      {"frmLeftRel", n(ToRelative(left, 0, ScreenWidth, kReferenceWidth))},
      {"frmTopRel", n(ToRelative(top, ScreenTop, ScreenHeight, kReferenceHeight))},
      {"frmWidthRel", n(ToRelative(w, 0, ScreenWidth, kReferenceWidth))},
      {"frmHeightRel", n(ToRelative(h, 0, ScreenHeight, kReferenceHeight))},
      {"frmWindowState", n(isMaximized() ? 2 : isMinimized() ? 1 : 0)},
      {"frmTimeStamp", QDateTime::currentDateTime().toString("dd.MM.yyyy hh:mm:ss").toStdString()},
      {"frmVersion", n(FormVersion)},
  });
}

std::int64_t TfUniForm::HandleMessage(const platform::WindowMessage& m) {
  switch (m.Msg) {
    case 1024:
      // An LParam of -1 leaves the program-wide language index as it is and only brings this
      // window up to date. LanguageIndex changes only after a translation, so a window without a
      // Translator stays marked as outdated and is translated at a later show.
      if (m.LParam != -1) CurrentLanguageIndex = static_cast<std::int16_t>(m.LParam);
      if (LanguageIndex != CurrentLanguageIndex && Translator) {
        Translator->TranslateForm(this);
        LanguageIndex = CurrentLanguageIndex;
      }
      break;
    case 1025:
      if (Translator) Userlevel = Translator->UserLevel;
      break;
    case 1026:
      LoadGeometry();
      break;
    case 1027:
      SaveGeometry();
      break;
    case 1147:
      showMaximized();
      break;
    default:
      break;
  }
  return 0;
}

// Maximised and minimised sizes must not get in here, because SaveGeometry stores these bounds as
// the ones to return to.
void TfUniForm::RememberNormalBounds() {
  if (loading_ || isMaximized() || isMinimized()) return;
  OrigLeft = geometry().x();
  OrigTop = geometry().y();
  OrigWidth = width();
  OrigHeight = height();
}

void TfUniForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  RememberNormalBounds();
}

void TfUniForm::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  RememberNormalBounds();
}

void TfUniForm::setVisible(bool visible) {
  if (visible && !shownOnce_) {
    shownOnce_ = true;
    // First shown without a stored place and not placed by its own code:
    // centred over the main window, the main window itself on the desktop.
    // Only moved: keeping the window on the screen is the placement
    // watch's work as the window shows.
    if (!placedByStore_ && !testAttribute(Qt::WA_Moved)) {
      QWidget* main = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
      QRect over;
      if (main && main != this && main->isVisible()) over = main->frameGeometry();
      else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) over = s->availableGeometry();
      // The frame is counted in the centring, then its left and top margins are added because
      // MoveClient places the client area. An 800 wide window with side margins of 8 on a 1920
      // wide desktop gets (1920 - 800 - 16) / 2 + 8 = 560. The lower limits keep the frame's left
      // and top edges from going below 0.
      if (over.isValid()) {
        const TFrameMargins m = FrameMarginsOf(this);
        const int left = over.left() + (over.width() - width() - m.Left - m.Right) / 2 + m.Left;
        const int top = over.top() + (over.height() - height() - m.Top - m.Bottom) / 2 + m.Top;
        MoveClient(std::max(left, m.Left), std::max(top, m.Top));
      }
    }
  }
  QMainWindow::setVisible(visible);
}

void TfUniForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Catches up on a language change that this window has not yet been translated for.
  if (Translator && LanguageIndex != CurrentLanguageIndex) {
    Translator->TranslateForm(this);
    LanguageIndex = CurrentLanguageIndex;
  }
  if (Translator) Userlevel = Translator->UserLevel;
  Reg_WriteBool("frmVisible", true);
  // The main window learns of the shown window by its handle.
  if (auto main = GetMainFormHandle()) platform::PostWindowMessage(main, 1034, 0, Handle());
}

void TfUniForm::closeEvent(QCloseEvent* e) {
  Reg_WriteBool("frmVisible", false);
  if (auto main = GetMainFormHandle()) platform::PostWindowMessage(main, 1035, 0, Handle());
  QMainWindow::closeEvent(e);
  // Lets ShowModal return with the ModalResult set before closing.
  if (modalLoop_) modalLoop_->quit();
}

int HelpContextOf(const QWidget* Widget) {
  for (const QWidget* w = Widget; w; w = w->parentWidget()) {
    // A widget without the property yields 0, so the search moves on to its parent.
    const int id = w->property("HelpContext").toInt();
    if (id > 0) return id;
  }
  return 0;
}

void TfUniForm::keyPressEvent(QKeyEvent* e) {
  const auto usable = [](const QAbstractButton* b) { return b && b->isVisible() && b->isEnabled(); };
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && usable(cancelButton_)) {
    cancelButton_->click();
    return;
  }
  // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys behave
  // alike.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // A focused push button goes before the default button, but only in a window that has a
    // default button. Otherwise the key falls through to the base class.
    if (defaultButton_ && focused && focused->window() == this && usable(focused)) {
      focused->click();
      return;
    }
    if (usable(defaultButton_)) {
      defaultButton_->click();
      return;
    }
  }
  if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
    const QWidget* focus = QApplication::focusWidget();
    // Focus in another window is ignored and the search starts at this window instead.
    if (const int id = HelpContextOf(focus && focus->window() == this ? focus : this); id > 0) {
      HelpForwarder(id);
      return;
    }
  }
  if (e->key() == Qt::Key_F11 && sizeable_) {
    if (isMaximized() || isMinimized()) {
      showNormal();
    } else {
      // The bounds are taken before showMaximized, while geometry() still describes the normal
      // window.
      OrigLeft = geometry().x();
      OrigTop = geometry().y();
      OrigWidth = width();
      OrigHeight = height();
      showMaximized();
    }
    return;
  }
  QMainWindow::keyPressEvent(e);
}

std::string TfUniForm::GetProgramFileVersion() {
  return platform::ReadVersionNote(platform::ExecutablePath()).value_or(std::string());
}
