#pragma once
// The base of the main window and of the long-lived windows: their place,
// size and state are kept in the registry per user, program and layout
// template; they translate themselves when shown after a language change;
// they tell the main window when shown or closed; F11 toggles maximised;
// F1 opens the help topic of a window that has one.
#include <QAbstractButton>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>

#include "platform/WindowMessages.h"

class QEventLoop;

// The help number (the "HelpContext" property) of the widget or of its
// nearest parent that has one; 0 when none has.
int HelpContextOf(const QWidget* Widget);

class TfUniForm : public QMainWindow {
 public:
  // className names the window for messages ("TfChannelSetting", ...);
  // formName is the component name the registry key ends in ("fChannelSetting").
  TfUniForm(const std::string& className, const std::string& formName, QWidget* parent = nullptr,
            bool ignoreTemplate = false);
  ~TfUniForm() override;

  platform::WindowHandle Handle() const { return window_->Handle(); }
  std::string FormName() const;
  std::string GetUserKey() const;

  void Reg_WriteBool(const std::string& ValueName, bool B);
  void Reg_WriteInteger(const std::string& ValueName, int I);
  void Reg_Write(const std::string& ValueName, const std::string& Entry);
  int Reg_ReadInteger(const std::string& ValueName, int Default) const;

  // The windows with a sizeable border can be resized and maximised by F11.
  void SetSizeable(bool sizeable) { sizeable_ = sizeable; }
  bool Sizeable() const { return sizeable_; }

  // A window first shown without a stored place and not placed by its own
  // code opens centred over the main window.
  void setVisible(bool visible) override;

  // The buttons Escape and Enter press, as a dialog's cancel and default
  // buttons do: a key the focused field leaves unused reaches the window,
  // and the button is clicked when it is shown and enabled (Enter on a
  // focused push button clicks that button).
  void SetCancelButton(QAbstractButton* Button) { cancelButton_ = Button; }
  void SetDefaultButton(QAbstractButton* Button) { defaultButton_ = Button; }
  QAbstractButton* CancelButtonOf() const { return cancelButton_; }
  QAbstractButton* DefaultButtonOf() const { return defaultButton_; }

  // The window's help number: F1, when the focused control leaves it
  // unused, opens the help topic of that control's help number, of its
  // nearest parent's, else of the window's; without any, F1 does nothing.
  void SetHelpContext(int Id) { setProperty("HelpContext", Id); }

  // Reload (1026) and store (1027) the geometry.
  void LoadGeometry();
  void SaveGeometry();

  // The program's version text ("1.0.0.0"); empty when it has none.
  static std::string GetProgramFileVersion();

  // Shows the window application-modal and runs an event loop of its own
  // until the window is closed; returns ModalResult as the window left it
  // (mrOk, mrCancel... of frame/MessageBoxes.h; mrCancel when nothing set
  // it, as with the close box). A handler may delete the window while the
  // loop runs: the run then ends with mrCancel and touches nothing of it.
  int ShowModal();
  // What the window's buttons set before they close it in a modal run.
  int ModalResult = 0;

  int LanguageIndex = -1;
  int Userlevel = -1;
  int OrigLeft = 0, OrigTop = 0, OrigWidth = 0, OrigHeight = 0;
  bool OrigValid = false;
  int ScreenTop = 0, ScreenWidth = 0, ScreenHeight = 0;
  int FormVersion = 1;
  bool UseDefaultGeometry = false;
  bool IgnoreTemplate = false;

 protected:
  // Derived windows call these first in their own handlers.
  virtual std::int64_t HandleMessage(const platform::WindowMessage& m);
  // The main window also takes messages from other programs.
  bool ListenForOtherPrograms() { return window_->ListenForOtherPrograms(); }
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void ComputeReferenceArea();
  void MoveClient(int left, int top);
  void RememberNormalBounds();

  bool sizeable_ = true;
  bool loading_ = false;
  bool placedByStore_ = false;  // a stored geometry was applied
  bool shownOnce_ = false;
  QEventLoop* modalLoop_ = nullptr;  // while ShowModal runs
  QPointer<QAbstractButton> cancelButton_;
  QPointer<QAbstractButton> defaultButton_;
  std::unique_ptr<platform::MessageWindow> window_;
};
