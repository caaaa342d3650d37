/*
 * Runs the modal window in which one channel is edited and turns the way it ended into a kept or
 * dropped change. EditChannel loads the frame, notes the record its untouched fields would give,
 * and runs the window. The buttons and the page keys set a modal result and close it; Next and
 * Previous first leave a request in TChannelEditSequence. Afterwards the callback given to
 * TChannelEditSequence::End reads the fields back into the channel. The frame is made once and
 * reused, so EditChannel has to set it up anew for each run.
 */
#include "editors/channel/ChannelSetting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "comm/BasicLogger.h"
#include "frame/widgets/WidgetServices.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ChannelSettFrame.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"

// Set by the constructor, so EditChannel can find an existing window or see that it must make one
// itself.
TfChannelSetting* fChannelSetting = nullptr;

namespace {
// The formula evaluator's code n has the text kFormulaErrorTexts + n + 1.
constexpr int kFormulaErrorTexts = 5000000;

// Without a translator the plain text comes back and p1 and p2 are not filled in.
std::string FormText(int id, const std::string& p1, const std::string& p2) {
  if (Translator != nullptr) return Translator->GetStringConstantWithPlaceHolders(id, p1, p2);
  return SettingsServices().TranslatorText(id);
}
}  // namespace

TfChannelSetting::TfChannelSetting(QWidget* parent) : TfUniForm("TfChannelSetting", "fChannelSetting", parent) {
  fChannelSetting = this;
  setWindowTitle("Channel-Setting");
  body_ = new QWidget(this);
  auto* lay = new QVBoxLayout(body_);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton("&OK", body_);
  cancel_ = new QPushButton("&Cancel", body_);
  up_ = new QPushButton("Previous", body_);
  up_->setToolTip("[PgUp] previous channel");
  down_ = new QPushButton("Next", body_);
  down_->setToolTip("[PgDn] Next channel");
  apply_ = new QPushButton("&Apply", body_);
  apply_->setToolTip("Send changes to device");
  for (QPushButton* b : {ok_, cancel_, up_, down_, apply_}) buttons->addWidget(b);
  // Keeps the buttons at the bottom; Frame later inserts the editor above it with a stretch of
  // 100, which takes nearly all the height.
  lay->addStretch(1);
  lay->addLayout(buttons);
  setCentralWidget(body_);
  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CloseCancelled(); });
  SetCancelButton(cancel_);  // Escape leaves the window as Cancel does
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
  connect(down_, &QPushButton::clicked, this, [this] { DownButtonClick(); });
  connect(up_, &QPushButton::clicked, this, [this] { UpButtonClick(); });
}

TfChannelSetting::~TfChannelSetting() {
  // A window created later may have taken over the pointer, so only the window it names clears it.
  if (fChannelSetting == this) fChannelSetting = nullptr;
}

// Makes the frame on the first call and returns the same one afterwards. It starts without logger
// or channel, until SetData gives it some.
TChannelSettFrame* TfChannelSetting::Frame() {
  if (!ChannelSettFrame) {
    ChannelSettFrame = new TChannelSettFrame(body_);
    static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, ChannelSettFrame, 100);
    ChannelSettFrame->KeyPreview = [this](int key) { return PageKey(key); };
    ChannelSettFrame->Model.Init();
    // Zero and reset act on the device at once: no longer an edit.
    DeviceZero = ChannelSettFrame->Model.OpenZero;
    // The wrapper looks up DeviceZero at each zero, so a function assigned after this point takes
    // effect, while one assigned before the first call of Frame has just been replaced by the
    // model's own. The new reference record is taken after the zero, when its result is in the
    // channel.
    ChannelSettFrame->Model.OpenZero = [this](T_Channel& c) {
      if (DeviceZero) DeviceZero(c);
      OverwriteOrgChannelData();
    };
    ChannelSettFrame->Model.SentToDevice = [this] { OverwriteOrgChannelData(); };
    ChannelSettFrame->Model.SetData(nullptr, nullptr, false);
  }
  return ChannelSettFrame;
}

// The result has to be set before close, since RunModal judges the run by it.
void TfChannelSetting::EndWith(int result) {
  ModalResult = result;
  close();
}

void TfChannelSetting::OkClick() { EndWith(mrOk); }

void TfChannelSetting::ApplyButtonClick() {
  ModalResult = mrOk;
  SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 4, 0);
  close();
}

void TfChannelSetting::CloseCancelled() { EndWith(mrCancel); }

// Serves the frame's key preview, the window's own key handler and the two buttons. Key 34 is page
// down and 33 page up. The focus leaves the edited field first, and the request is set before
// OkClick ends the window. False means the key was not used and may be handled elsewhere.
bool TfChannelSetting::PageKey(int key) {
  if (key == 34) {
    down_->setFocus();
    TChannelEditSequence::NextRequested = true;
    OkClick();
    return true;
  }
  if (key == 33) {
    up_->setFocus();
    TChannelEditSequence::PrevRequested = true;
    OkClick();
    return true;
  }
  return false;
}

void TfChannelSetting::DownButtonClick() { PageKey(34); }
void TfChannelSetting::UpButtonClick() { PageKey(33); }

void TfChannelSetting::keyPressEvent(QKeyEvent* e) {
  const int vk = e->key() == Qt::Key_PageDown ? 34 : e->key() == Qt::Key_PageUp ? 33 : 0;
  if (vk && PageKey(vk)) return;
  TfUniForm::keyPressEvent(e);
}

void TfChannelSetting::OverwriteOrgChannelData() {
  if (ChannelSettFrame && ChannelSettFrame->Channel) KeptChannelRecord = ChannelSettFrame->Channel->Data;
}

void TfChannelSetting::showEvent(QShowEvent* e) {
  TfUniForm::showEvent(e);
  // EditChannel sets First before each run, so FormShow works once per run and not again if the
  // window is hidden and shown in between.
  if (First) FormShow();
}

// Looks for the control to focus: a target named by ChannelEditFocus comes first, a tag is tried
// only when there is no name, and the OK button takes the focus when neither works. A named
// control that is hidden or disabled does not fall back to the tag.
void TfChannelSetting::FormShow() {
  First = false;
  TChannelSettFrame* f = Frame();
  f->SetData(f->Logger, f->Channel, false);
  const TFocusTarget t = ChannelEditFocus(f->Model, ChannelEditType, FieldToSet);
  f->Sync();
  bool focused = false;
  if (!t.Control.empty()) {
    f->ShowPage(t.Page);
    QWidget* w = f->Control(t.Control);
    // A sub-frame's field has no state in the model: the widget tells.
    const bool usable = f->Model.Has(t.Control) ? f->Model.C(t.Control).Visible && f->Model.C(t.Control).Enabled
                                                : w && w->isEnabled();
    if (w && usable) {
      w->setFocus();
      focused = true;
    }
  } else if (t.Tag != 0) {
    focused = f->FocusControlByTag(t.Tag);
  }
  if (!focused) ok_->setFocus();
  // The caret at the end of the focused field's text.
  if (auto* edit = qobject_cast<QLineEdit*>(QWidget::focusWidget())) {
    // With a formula error the caret is left alone, because HandleMessage puts it at the error
    // position. Otherwise it moves once the pending events are done; with the edit as context, the
    // timer call is dropped if the edit is gone by then.
    const bool formulaError = edit->objectName() == "CalcFormulaEdit" && f->Channel &&
                              f->Channel->Data.Status.ErrorCode != 0;
    if (!formulaError) QTimer::singleShot(0, edit, [edit] { edit->end(false); });
  }
  // The page chosen last comes back only when no field was asked for: it
  // would hide the field the user opened the window to edit.
  if (!focused && !LastChannelSettPage.empty()) f->ShowPage(LastChannelSettPage);
}

bool TfChannelSetting::RunModal() { return ShowModal() == mrOk; }  // the close box cancels

// Message 1055 reports an error in the formula of the channel shown. It is passed over when the
// window is hidden, has no channel, the formula is empty or the error code is 0.
std::int64_t TfChannelSetting::HandleMessage(const platform::WindowMessage& m) {
  if (m.Msg == 1055) {
    TChannelSettFrame* f = ChannelSettFrame;
    if (!isVisible() || !f || !f->Channel || f->Model.C("CalcFormulaEdit").Text.empty()) return 0;
    const int code = f->Channel->Data.Status.ErrorCode;
    if (code == 0) return 0;
    const int pos = f->Channel->Data.Status.ErrorPos;
    // The first text names code and position, the second explains the code: code 2 takes text
    // 5000003.
    const std::string text = FormText(4001010, std::to_string(code), std::to_string(pos)) + "\r\r" +
                             SettingsServices().TranslatorText(kFormulaErrorTexts + code + 1);
    QPointer<TfChannelSetting> self(this);
    platform::Ui().ShowMessage(text);
    if (!self || !ChannelSettFrame) return 0;  // the window went away under the box
    ChannelSettFrame->PutFormulaCaretAt(pos);
    return 0;
  }
  return TfUniForm::HandleMessage(m);
}

// Channel must not be null once Begin has accepted it, while Logger may be, which gives a sampling
// rate of 0 and no existing data.
bool EditChannel(TBasicLogger* Logger, T_Channel* Channel, TChannelEditType EditType, int FieldToSet) {
  if (!TChannelEditSequence::Begin(Channel)) return false;
  std::unique_ptr<TfChannelSetting> own;
  TfChannelSetting* w = fChannelSetting;
  // With no standing window a temporary one is made, which own destroys on return.
  if (!w) {
    own = std::make_unique<TfChannelSetting>();
    w = own.get();
  }
  TChannelSettFrame* f = w->Frame();
  w->FieldToSet = FieldToSet;
  f->Model.MainSampling = Logger ? Logger->Setting.LoggerSetting.SamplingRate : 0;
  f->Model.DataExists = Logger && Logger->Setting.LoggerSetting.Memory.Pointer > 0;
  f->Model.C("RateBox").Items.clear();
  f->SetData(Logger, Channel, true);
  // OK on fields the user left as they were keeps the channel as it was,
  // as the docked page does.
  const TLoggerChannel untouched = f->FieldsAsLoaded(*Channel);
  w->ChannelEditType = EditType;
  // Update messages stay off while the window runs and come back on before the result is read.
  f->Model.SendUpdateMessages = false;
  w->setWindowTitle(WidgetText("Channel-Setting " + std::to_string(Channel->Data.User.ChannelNr) + " " +
                                Channel->Data.Name.Name.str()));
  w->First = true;
  QPointer<TfChannelSetting> guard(w);
  const bool ok = w->RunModal();
  // If the window was destroyed during the run, its frame f went with it, so nothing below may
  // touch it.
  if (!guard) return false;
  f->Model.SendUpdateMessages = true;
  // Compares the fields with what they gave when untouched, not with the loaded record: a value
  // that the display rounds would otherwise count as an edit after a plain OK.
  const bool changed = TChannelEditSequence::End(ok, *Channel, [f, &untouched](T_Channel& c) {
    f->GetData(c);
    if (c.Data == untouched) TChannelEditSequence::KeepRecord(c);
  });
  TChannelEditSequence::Report(f->Model.FieldID);
  return changed;
}
