/*
 * Shows and edits where a channel's value sits in a CAN message: identifier, eight data bytes,
 * byte order, optional mask and float choice. The state belongs to layout_: clicks and typed text
 * go into it, and ShowState paints the bytes, the order and the float box back from it. The
 * identifier and mask fields are filled by SetData alone. While filling_ is set, text changes made
 * by the code are not taken for user input. GetData passes the result to a channel.
 */
#include "editors/interface/CanFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "settings/SettingsServices.h"

namespace {

std::string CanFrameText(int id, const std::string& p1 = {}, const std::string& p2 = {}) {
  // Placeholders are filled only when a Translator exists; the fallback text leaves p1 and p2 out.
  if (Translator != nullptr) return Translator->GetStringConstantWithPlaceHolders(id, p1, p2);
  return SettingsServices().TranslatorText(id);
}

// Pixels at 96 dots per inch, scaled to the screen.
int Scaled(const QWidget* w, int pixels) { return pixels * w->logicalDpiX() / 96; }

}  // namespace

TCanFrame::TCanFrame(QWidget* parent) : QWidget(parent) {
  auto* top = new QVBoxLayout(this);

  auto* idRow = new QHBoxLayout;
  idLabel_ = new QLabel("ID", this);
  hexLabel_ = new QLabel("0x", this);
  // Two fields share this place, three digits for base and eight for extended identifiers. SetData
  // shows one and hides the other.
  idFeld_ = new TPictureEdit(this);
  idFeld_->SetPicture("KKK");
  idFeldLong_ = new TPictureEdit(this);
  idFeldLong_->SetPicture("KKKKKKKK");
  idFeldLong_->hide();
  idRow->addWidget(idLabel_);
  idRow->addWidget(hexLabel_);
  idRow->addWidget(idFeld_);
  idRow->addWidget(idFeldLong_);
  idRow->addStretch();
  top->addLayout(idRow);

  top->addWidget(new QLabel("Data", this));
  panel_ = new QFrame(this);
  panel_->setAutoFillBackground(true);
  auto* byteRow = new QHBoxLayout(panel_);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) {
      auto* bevel = new QFrame(panel_);
      bevel->setFrameShape(QFrame::VLine);
      bevel->setFrameShadow(QFrame::Sunken);
      byteRow->addWidget(bevel);
    }
    auto* label = new QLabel(QString::number(i), panel_);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(24);
    // A QLabel has no click signal, so presses on the bytes are caught in eventFilter.
    label->installEventFilter(this);
    bytes_[static_cast<std::size_t>(i)] = label;
    byteRow->addWidget(label);
  }
  top->addWidget(panel_);

  auto* bottom = new QHBoxLayout;
  formatGroup_ = new QGroupBox("Data format", this);
  auto* formatRow = new QHBoxLayout(formatGroup_);
  intel_ = new QRadioButton("Intel", formatGroup_);
  motorola_ = new QRadioButton("Motorola", formatGroup_);
  // Both can be unchecked: the layout holds the selection.
  intel_->setAutoExclusive(false);
  motorola_->setAutoExclusive(false);
  formatRow->addWidget(intel_);
  formatRow->addWidget(motorola_);
  bottom->addWidget(formatGroup_);

  maskGroup_ = new QGroupBox(" Mask value for AND ", this);
  auto* maskRow = new QHBoxLayout(maskGroup_);
  maskRow->addWidget(new QLabel("0x", maskGroup_));
  maskEdit_ = new TPictureEdit(maskGroup_);
  maskEdit_->SetPicture("KKKK");
  maskRow->addWidget(maskEdit_);
  maskGroup_->hide();
  bottom->addWidget(maskGroup_);
  top->addLayout(bottom);

  floatBox_ = new QCheckBox("IEEE 32 bit float", this);
  floatBox_->setEnabled(false);
  top->addWidget(floatBox_);

  layout_.SetMessageSink([this](int id, const std::string& p1, const std::string& p2) {
    // This message concerns the identifier, so the field in use gets the focus with its text
    // selected, ready to be overtyped.
    if (id == 2600006) {
      ShowMessageHidingStatus(CanFrameText(id) + " " + p1);
      TPictureEdit* field = layout_.ExtendedId() ? idFeldLong_ : idFeld_;
      field->setFocus();
      field->selectAll();
    } else {
      ShowInfoOverMainForm(CanFrameText(id, p1, p2));
    }
  });
  layout_.SetChangeSink([] { SettingsServices().PostMainWindowMessage(1046, 1000, 0); });

  auto idEdited = [this] {
    if (filling_) return;
    // Both identifier fields use this handler, so the layout decides which one is read; the hidden
    // field may still hold older text.
    layout_.SetIdText((layout_.ExtendedId() ? idFeldLong_ : idFeld_)->Text());
  };
  connect(idFeld_, &QLineEdit::textChanged, this, idEdited);
  connect(idFeldLong_, &QLineEdit::textChanged, this, idEdited);
  connect(maskEdit_, &QLineEdit::textChanged, this, [this] {
    if (!filling_) layout_.SetMaskText(maskEdit_->Text());
  });
  // clicked is raised by the user and not by setChecked, so ShowState can set the buttons without
  // coming back here.
  connect(intel_, &QRadioButton::clicked, this, [this] { FormatClicked(TCanByteOrder::Intel); });
  connect(motorola_, &QRadioButton::clicked, this, [this] { FormatClicked(TCanByteOrder::Motorola); });
  connect(floatBox_, &QCheckBox::clicked, this, [this](bool checked) {
    if (filling_) return;
    layout_.SetFloatChecked(checked);
    ShowState();
  });
  ShowState();
}

void TCanFrame::FormatClicked(TCanByteOrder order) {
  if (filling_) return;
  layout_.SelectFormat(order);
  // With auto-exclusion off the buttons do not clear each other, so this repaint unchecks the one
  // that no longer applies.
  ShowState();
}

void TCanFrame::SetData(const TSetting& aSetting, T_Channel* aChannel) {
  layout_.SetData(aSetting, aChannel);
  // SetText raises textChanged, and without the flag the values just loaded would be written back
  // into the layout as edits.
  filling_ = true;
  const bool extended = layout_.ExtendedId();
  idFeld_->setVisible(!extended);
  idFeldLong_->setVisible(extended);
  (extended ? idFeldLong_ : idFeld_)->SetText(layout_.IdText());
  if (layout_.MaskVisible()) {
    // The format group narrows to make room for the mask. At 144 dots per inch, 165 becomes 247
    // pixels.
    formatGroup_->setFixedWidth(Scaled(this, 165));
    maskEdit_->SetPicture(layout_.MaskDigits() == 8 ? "KKKKKKKK" : "KKKK");
    maskEdit_->setFixedWidth(Scaled(this, layout_.MaskDigits() == 8 ? 72 : 41));
    maskEdit_->SetText(layout_.MaskText());
    maskGroup_->show();
  } else {
    formatGroup_->setFixedWidth(Scaled(this, 250));
    maskGroup_->hide();
  }
  filling_ = false;
  ShowState();
}

void TCanFrame::GetData(TLoggerChannel& aChannel) { layout_.GetData(aChannel); }

void TCanFrame::CheckId() { layout_.CheckId(); }

void TCanFrame::SetByteCaption(int tag, const std::string& caption) {
  layout_.SetByteMark(tag, caption);
  ShowState();
}

std::string TCanFrame::ByteCaption(int tag) const { return layout_.Caption(tag); }

std::string TCanFrame::LayoutShown() const {
  // Joins each byte's number and caption, the byte order and the float flag into one string, so
  // that two states can be compared as text. The identifier and the mask are not part of it.
  std::string shown;
  for (int tag = 1; tag <= 8; ++tag) shown += std::to_string(layout_.Number(tag)) + layout_.Caption(tag) + "|";
  return shown + std::to_string(static_cast<int>(layout_.Format())) + (layout_.FloatChecked() ? "F" : "");
}

void TCanFrame::ClickByteByTag(int tag) {
  layout_.ClickByte(tag);
  ShowState();
}

bool TCanFrame::eventFilter(QObject* watched, QEvent* event) {
  // Any mouse button counts. A disabled frame ignores the press and passes it on to the base
  // class.
  if (event->type() == QEvent::MouseButtonPress && isEnabled()) {
    for (int i = 0; i < 8; ++i) {
      if (watched == bytes_[static_cast<std::size_t>(i)]) {
        // A message of the click runs its own loop; the frame may go in it.
        QPointer<TCanFrame> self(this);
        const std::string before = LayoutShown();
        ClickByteByTag(i + 1);
        // A refused click changed nothing: there is nothing to apply.
        if (self && ByteLabelClicked && LayoutShown() != before) ByteLabelClicked();
        // Ends the event here, so the label does not handle the press as well.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TCanFrame::changeEvent(QEvent* event) {
  // The panel and unassigned byte colours depend on the enabled state, so they must be painted
  // again when it changes.
  if (event->type() == QEvent::EnabledChange) ShowState();
  QWidget::changeEvent(event);
}

// Repaints everything except the identifier and mask fields. It clears filling_ at the end
// whatever its value was before, so a caller that sets the flag must finish its own filling first,
// as SetData does.
void TCanFrame::ShowState() {
  filling_ = true;
  QPalette panelPalette = panel_->palette();
  panelPalette.setColor(QPalette::Window, isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Button));
  panel_->setPalette(panelPalette);
  for (int tag = 1; tag <= 8; ++tag) {
    QLabel* label = bytes_[static_cast<std::size_t>(tag - 1)];
    label->setText(WidgetText(layout_.Caption(tag)));
    QColor colour = Qt::black;
    // Bytes in use stay black. The others are light grey on the white enabled panel and darker
    // grey when the panel takes the button colour.
    if (!layout_.Assigned(tag)) colour = isEnabled() ? QColor(192, 192, 192) : QColor(128, 128, 128);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
  }
  // A format that is neither of the two leaves both buttons unchecked.
  intel_->setChecked(layout_.Format() == TCanByteOrder::Intel);
  motorola_->setChecked(layout_.Format() == TCanByteOrder::Motorola);
  floatBox_->setEnabled(layout_.FloatEnabled());
  floatBox_->setChecked(layout_.FloatChecked());
  filling_ = false;
}
