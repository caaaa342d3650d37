/*
 * Edits the alarm settings of a channel by keeping a set of controls in step with a model. A user
 * action goes through Forward to the matching model method, and Sync then copies the model's whole
 * state back to the controls, so one choice can change lists, texts and visibility elsewhere. The
 * model is the authority and the controls hold nothing it lacks. The syncing_ flag keeps handlers
 * from writing to the model while Sync runs.
 */
#include "editors/channel/AlarmFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "editors/channel/LedColourBox.h"

namespace {
// The list is rebuilt only when its texts differ, since Sync calls this after each edit. The index
// is set last because clear and addItems change the current one; -1 leaves nothing selected.
void SetItems(QComboBox* box, const std::vector<std::string>& items, int index) {
  QStringList want;
  for (const std::string& i : items) want << WidgetText(i);
  QStringList now;
  for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
  if (now != want) {
    box->clear();
    box->addItems(want);
  }
  box->setCurrentIndex(index);
}

// Sync also runs after each keystroke, so a field whose text already matches is left alone rather
// than rewritten under the user's cursor.
void SetEditText(TPictureEdit* e, const std::string& text) {
  if (e->Text() != text) e->SetText(text);
}
}  // namespace

// A null model selects the frame's own one. A model passed in must outlive the frame's use, since
// the handlers keep calling it through this pointer.
TTAlarmFrame::TTAlarmFrame(QWidget* parent, TAlarmFrameModel* model)
    : QWidget(parent), model_(model ? model : &own_) {
  auto* form = new QFormLayout(this);
  operator_ = new QComboBox(this);
  // The item's position is what SelectOperator receives, so the items must stay in AlarmOperators
  // order.
  for (const char* op : AlarmOperators) operator_->addItem(op);
  source_ = new QComboBox(this);
  show_ = new QComboBox(this);
  value_ = new TPictureEdit(this);
  minDuration_ = new TPictureEdit(this);
  delay_ = new TPictureEdit(this);
  maxDuration_ = new TPictureEdit(this);
  for (TPictureEdit* t : {minDuration_, delay_, maxDuration_}) {
    // Five characters could spell 99999, so the rule also carries the narrower range 0 to 65535.
    TPictureRule rule;
    rule.Mask = "99999";
    rule.MaxLength = 5;
    rule.ValueType = TPictureValueType::Integer;
    rule.HasRange = true;
    rule.RangeMin = 0;
    rule.RangeMax = 65535;
    t->SetRule(rule);
  }
  text_ = new TPictureEdit(this);
  text_->setMaxLength(14);
  output_ = new QComboBox(this);
  flashing_ = new QCheckBox("Flashing LEDs", this);
  colour_ = new QComboBox(this);
  for (int i = 0; i < 8; ++i) colour_->addItem(QString::number(i));
  DrawLedColourItems(colour_);
  priority_ = new QComboBox(this);
  modeOn_ = new QCheckBox("Turned On", this);
  form->addRow(modeOn_);
  form->addRow("Channel to check", source_);
  form->addRow("Compare function", operator_);
  form->addRow("Value", value_);
  form->addRow("Channel to show", show_);
  form->addRow("Text to show", text_);
  form->addRow("Delay before showing alarm", delay_);
  form->addRow("Minimal duration to show alarm", minDuration_);
  form->addRow("Maximal duration to show alarm", maxDuration_);
  form->addRow("Output channel to activate", output_);
  form->addRow(flashing_);
  colourLabel_ = new QLabel("Color", this);
  form->addRow(colourLabel_, colour_);
  form->addRow("Priority", priority_);

  // The signals clicked, activated and textEdited report user actions and stay quiet on
  // setChecked, setCurrentIndex and setText, so Sync does not trigger these handlers.
  connect(modeOn_, &QCheckBox::clicked, this, [this](bool on) { Forward([&] { model_->ModeOnBoxClick(on); }); });
  connect(flashing_, &QCheckBox::clicked, this, [this](bool on) { Forward([&] { model_->FlashingBoxClick(on); }); });
  connect(operator_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectOperator(i); }); });
  connect(source_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectSource(i); }); });
  connect(show_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectShow(i); }); });
  connect(output_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectOutput(i); }); });
  connect(priority_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectPriority(i); }); });
  connect(colour_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SelectColour(i); }); });
  connect(value_, &QLineEdit::textEdited, this, [this] { Forward([&] { model_->EditValue(value_->Text()); }); });
  connect(minDuration_, &QLineEdit::textEdited, this,
          [this] { Forward([&] { model_->EditMinDuration(minDuration_->Text()); }); });
  connect(delay_, &QLineEdit::textEdited, this, [this] { Forward([&] { model_->EditDelay(delay_->Text()); }); });
  connect(maxDuration_, &QLineEdit::textEdited, this,
          [this] { Forward([&] { model_->EditMaxDuration(maxDuration_->Text()); }); });
  connect(text_, &QLineEdit::textEdited, this, [this] { Forward([&] { model_->EditText(text_->Text()); }); });
  for (TPictureEdit* e : {value_, minDuration_, delay_, maxDuration_})
    connect(e, &QLineEdit::editingFinished, this, [this] {
      // This path bypasses Forward: leaving a field or pressing Enter refreshes the display
      // without calling AfterChange.
      if (syncing_) return;
      model_->ShowHeld();
      Sync();
    });
  Sync();
}

// Sync is called directly, so loading a channel does not count as a change and AfterChange stays
// silent.
void TTAlarmFrame::SetData(TBasicLogger* aLogger, T_Channel* aChannel) {
  model_->SetData(aLogger, aChannel);
  Sync();
}

// No control is read here, because each edit has already been forwarded to the model.
void TTAlarmFrame::GetData() { model_->GetData(); }

void TTAlarmFrame::Forward(const std::function<void()>& action) {
  if (syncing_) return;
  // The pointer turns null if the action destroys the frame; members must not be touched after
  // that.
  QPointer<TTAlarmFrame> self(this);
  action();
  if (!self) return;
  Sync();
  if (AfterChange) AfterChange();
}

void TTAlarmFrame::Sync() {
  syncing_ = true;
  const TAlarmFrameModel& m = *model_;
  // The text fields' signals stay blocked until Sync returns, which also silences textChanged and
  // editingFinished.
  const QSignalBlocker b1(value_), b2(minDuration_), b3(delay_), b4(maxDuration_), b5(text_);
  modeOn_->setChecked(m.TurnedOn);
  flashing_->setChecked(m.Flashing);
  operator_->setCurrentIndex(m.OperatorIndex);
  SetItems(source_, m.SourceItems, m.SourceIndex);
  SetItems(show_, m.ShowItems, m.ShowIndex);
  SetItems(output_, m.OutputItems, m.OutputIndex);
  SetItems(priority_, m.PriorityItems, m.PriorityIndex);
  colour_->setCurrentIndex(m.ColourIndex);
  colour_->setVisible(m.ColourVisible);
  colourLabel_->setVisible(m.ColourVisible);
  // The picture last applied is remembered in a property, so it is set again only when it changes.
  // This must precede the text: a line edit cuts text to its current maximum length, so going from
  // a 3 to a 5 character picture, "12345" set first would end as "123".
  if (value_->property("Picture").toString().toStdString() != m.ValuePicture) {
    value_->SetPicture(m.ValuePicture);
    value_->setMaxLength(static_cast<int>(m.ValuePicture.size()));
    value_->setProperty("Picture", QString::fromStdString(m.ValuePicture));
  }
  SetEditText(value_, m.ValueText);
  SetEditText(minDuration_, m.MinDurationText);
  SetEditText(delay_, m.DelayText);
  SetEditText(maxDuration_, m.MaxDurationText);
  SetEditText(text_, m.AlarmText);
  // Turning the alarm off leaves every other control disabled, values kept.
  for (QWidget* w : std::initializer_list<QWidget*>{operator_, value_, source_, show_, minDuration_, delay_,
                                                    maxDuration_, text_, output_, flashing_, colour_, priority_})
    w->setEnabled(m.TurnedOn);
  // Any early return added above must also clear this flag, or Forward would ignore all later
  // input.
  syncing_ = false;
}
