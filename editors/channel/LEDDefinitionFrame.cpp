/*
 * Shows a TLedDefinitionModel in Qt widgets and passes what the user does back to it. A widget
 * signal goes through Forward, which runs the model's method, redraws the whole frame with Sync
 * and then calls AfterChange. The end of editing in a field takes a shorter way: it has the model
 * tidy the text and redraws, without AfterChange. While Sync runs, syncing_ is set so that signals
 * caused by the redraw are not taken for user input.
 */
#include "editors/channel/LEDDefinitionFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "editors/channel/AngleLabel.h"
#include "editors/channel/LedColourBox.h"
#include "platform/UiService.h"

namespace {
// The list is rebuilt just when its texts differ, because clearing it would also throw away the
// icons and item data that DrawLedColourItems has set. An index of -1 leaves the box without a
// selection.
void LEDDefinitionFrameSetItems(QComboBox* box, const std::vector<std::string>& items, int index) {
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
}  // namespace

// A model passed in is not owned and must outlive the frame.
TLEDDefinitionFrame::TLEDDefinitionFrame(QWidget* parent, TLedDefinitionModel* model)
    : QWidget(parent), model_(model ? model : &own_) {
  // A frame with a definition of its own (the logger page's shift-light
  // module) says what it finds wrong, as the channel editor's does.
  own_.ShowMessage = [](const std::string& text) { platform::Ui().ShowMessage(text); };
  auto* top = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  firstLabel_ = new QLabel("First channel", this);
  first_ = new QComboBox(this);
  secondLabel_ = new QLabel("Second channel", this);
  second_ = new QComboBox(this);
  lists->addWidget(firstLabel_);
  lists->addWidget(first_, 1);
  lists->addWidget(secondLabel_);
  lists->addWidget(second_, 1);
  top->addLayout(lists);
  turnOn_ = new QCheckBox("Shift light function active", this);
  top->addWidget(turnOn_);
  channel2_ = new QLabel(this);
  top->addWidget(channel2_);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  channel1_ = new TantAngleLabel(this);
  channel1_->SetAngle(90);
  // The label spans the step rows from row 1 down; row 0 is kept for the border fields.
  grid->addWidget(channel1_, 1, 0, LedMaxSteps, 1);
  for (int k = 0; k < LedMaxSteps; ++k) {
    auto* line = new QWidget(this);
    auto* lay = new QHBoxLayout(line);
    lay->setContentsMargins(0, 0, 0, 0);
    for (int n = 0; n < LedMaxSteps; ++n) {
      auto* b = new QComboBox(line);
      lay->addWidget(b);
      boxes_[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)] = b;
      // Qt sends activated for a user's choice but not for setCurrentIndex, so Sync does not come
      // back through here.
      connect(b, &QComboBox::activated, this,
              [this, k, n](int item) { Forward([&] { model_->SelectColour(k, n, item); }); });
    }
    lay->addStretch();
    lines_[static_cast<std::size_t>(k)] = line;
    // Step k sits in row k + 1, level with threshold field k + 1 of each column.
    grid->addWidget(line, k + 1, 1);
  }
  for (int c = 0; c < LedMaxColumns; ++c) {
    for (int f = 0; f <= LedMaxSteps; ++f) {
      auto* e = new TPictureEdit(this);
      e->installEventFilter(this);
      edits_[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] = e;
      // Grid columns 0 and 1 hold the label and the colour boxes, so threshold columns start at 2.
      grid->addWidget(e, f, c + 2);
      connect(e, &QLineEdit::textEdited, this, [this, c, f, e] { Forward([&] { model_->EditValue(c, f, e->Text()); }); });
      // The stored digits were already updated with each keystroke. Here the text alone may change
      // to what those digits stand for, so the host is not told.
      connect(e, &QLineEdit::editingFinished, this, [this, c, f] {
        if (syncing_) return;
        model_->ShowHeld(c, f);
        Sync();
      });
    }
  }
  auto* buttons = new QHBoxLayout;
  add_ = new QPushButton("Add", this);
  remove_ = new QPushButton("Remove", this);
  buttons->addStretch();
  buttons->addWidget(add_);
  buttons->addWidget(remove_);
  top->addLayout(buttons);
  top->addStretch();
  connect(first_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->FirstChannelBoxChange(i); }); });
  connect(second_, &QComboBox::activated, this, [this](int i) { Forward([&] { model_->SecondChannelBoxChange(i); }); });
  connect(turnOn_, &QCheckBox::clicked, this, [this](bool on) { Forward([&] { model_->TurnOnBoxClick(on); }); });
  connect(add_, &QPushButton::clicked, this, [this] { Forward([&] { model_->AddColButtonClick(); }); });
  connect(remove_, &QPushButton::clicked, this, [this] { Forward([&] { model_->RemoveColButtonClick(); }); });
  Sync();
}

// Loading is not a user change, so AfterChange does not run.
void TLEDDefinitionFrame::SetData(TBasicLogger* aLogger, T_Channel* aChannel) {
  model_->SetData(aLogger, aChannel);
  Sync();
}

void TLEDDefinitionFrame::GetData() { model_->GetData(); }

void TLEDDefinitionFrame::Forward(const std::function<void()>& action) {
  if (syncing_) return;
  // The action can reach host code through the model's notification, and that code may delete this
  // frame. The QPointer then turns null, and no member may be touched after that.
  QPointer<TLEDDefinitionFrame> self(this);
  action();
  if (!self) return;
  Sync();
  if (AfterChange) AfterChange();
}

bool TLEDDefinitionFrame::eventFilter(QObject* watched, QEvent* event) {
  // Enter in a column field moves on as Tab does.
  if (event->type() == QEvent::KeyPress) {
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the key
    // from the field, so it is the loss of focus that ends the editing.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && dynamic_cast<TPictureEdit*>(watched)) {
      focusNextChild();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Copies the model's state into the widgets and never the other way, so it can be called at any
// time after the model changed.
void TLEDDefinitionFrame::Sync() {
  syncing_ = true;
  const TLedDefinitionModel& m = *model_;
  turnOn_->setChecked(m.TurnedOn);
  // add_ and remove_ get a first value here and their final one below, where the column count has
  // its say too.
  for (QWidget* w : std::initializer_list<QWidget*>{firstLabel_, first_, add_, remove_})
    w->setVisible(m.ListsVisible);
  LEDDefinitionFrameSetItems(first_, m.FirstItems, m.FirstIndex);
  LEDDefinitionFrameSetItems(second_, m.SecondItems, m.SecondIndex);
  second_->setVisible(m.ListsVisible && m.SecondVisible);
  secondLabel_->setVisible(m.ListsVisible && m.SecondVisible);
  add_->setVisible(m.ListsVisible && m.AddVisible);
  remove_->setVisible(m.ListsVisible && m.RemoveVisible);
  channel1_->SetCaption(WidgetText(m.Channel1Caption));
  channel1_->setVisible(m.ListsVisible);
  channel2_->setText(WidgetText(m.Channel2Caption));
  channel2_->setVisible(m.ListsVisible && m.Channel2Visible);
  for (int k = 0; k < LedMaxSteps; ++k) {
    const TLedLineState& l = m.Lines[static_cast<std::size_t>(k)];
    lines_[static_cast<std::size_t>(k)]->setVisible(m.ListsVisible && l.Visible);
    for (int n = 0; n < LedMaxSteps; ++n) {
      QComboBox* b = boxes_[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)];
      std::vector<std::string> items;
      for (int colour : l.Items[static_cast<std::size_t>(n)]) items.push_back(std::to_string(colour));
      LEDDefinitionFrameSetItems(b, items, l.Selected[static_cast<std::size_t>(n)]);
      // Must follow the filling of the list, since a rebuilt list has lost its circles.
      DrawLedColourItems(b);
      b->setVisible(l.BoxVisible[static_cast<std::size_t>(n)]);
    }
  }
  for (int c = 0; c < LedMaxColumns; ++c) {
    const TLedColumnState& col = m.Columns[static_cast<std::size_t>(c)];
    for (int f = 0; f <= LedMaxSteps; ++f) {
      TPictureEdit* e = edits_[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)];
      // Setting mask, length and text must not look like typing, so the field's signals are held
      // back until the end of this pass.
      const QSignalBlocker block(e);
      // Field 0 is the border and follows the second channel; thresholds show up to the step
      // count, so with 4 steps rows 1 to 4 appear.
      const bool shown = m.ListsVisible && col.Visible && (f == 0 ? col.BorderVisible : f <= m.Steps);
      e->setVisible(shown);
      // Columns kept as read while no channel converts them take no entry.
      e->setReadOnly(m.KeepsColumns());
      // The dynamic property remembers the picture last applied, so the mask is not set again on
      // each redraw. An empty picture leaves the former one in place.
      if (!col.Picture.empty() && e->property("Picture").toString().toStdString() != col.Picture) {
        e->SetPicture(col.Picture);
        e->setMaxLength(static_cast<int>(col.Picture.size()));
        e->setProperty("Picture", QString::fromStdString(col.Picture));
      }
      const std::string& text = f == 0 ? col.BorderText : col.Values[static_cast<std::size_t>(f - 1)];
      // The user may be typing in this very field. EditValue keeps the text as typed, so it
      // matches here and the field is left alone.
      if (e->Text() != text) e->SetText(text);
    }
  }
  syncing_ = false;
}
