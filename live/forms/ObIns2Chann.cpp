/*
 * Edits the parameter records of an instrument with two channels, using two equal sets of widgets
 * over one model. Each user action follows the same path: ReadFields copies the widgets into the
 * model, the model applies the change and its coupling, and ShowFields writes the result back. The
 * model's CodedChange flag marks the time in which the widgets are being filled.
 * EditTwoChannelParams builds, places and runs the dialog, and hands the record back only after
 * OK.
 */
#include "live/forms/ObIns2Chann.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

#include "frame/widgets/PictureEdit.h"
#include "frame/Translator.h"
#include "live/forms/ObInsMeter.h"
#include "platform/Cp1252.h"
#include "settings/SettingsServices.h"

namespace {
// The model's strings are in code page 1252, the widgets' in Unicode: ChannQ converts towards the
// widgets, S back.
QString ChannQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
std::string S(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }
// Empty or non-numeric text gives 0, and reading stops at the first character that is no digit:
// "12a" gives 12.
std::int64_t IntegerOf(const QString& text) { return std::strtoll(text.trimmed().toLatin1().constData(), nullptr, 10); }

QLineEdit* Edit(QWidget* parent, int x, int y, int w, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setGeometry(x, y, w, 22);
  e->setMaxLength(maxLength);
  return e;
}
// The digits: whole numbers that take only what their Integer holds.
TPictureEdit* WholeNumber(QWidget* parent, int x, int y, int w) {
  auto* e = new TPictureEdit(parent);
  e->setGeometry(x, y, w, 22);
  e->SetRule(WholeNumberRule(11));
  return e;
}
void Label(QWidget* parent, const char* text, int x, int y) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  // Three pixels lower than the 22-pixel field given the same y, so that the text sits level with
  // the field's.
  l->move(x, y + 3);
  l->adjustSize();
}
// Passes width and height because QRect's right() is left + width - 1, not the outer edge.
TDialogRect ChannRect(const QRect& r) { return TDialogRect{r.left(), r.top(), r.width(), r.height()}; }
}  // namespace

TfObIns_2Chann::TfObIns_2Chann(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& names)
    : QDialog(owner), model_(channels) {
  setObjectName("fObIns_2Chann");
  setFixedSize(420, 400);
  for (int k = 0; k < 2; ++k) {
    auto* box = new QGroupBox(QString::fromLatin1(k == 0 ? "Channel 1" : "Channel 2"), this);
    // The second box starts at 8 + 176 = 184 and ends at 352, which leaves the buttons at 366
    // free.
    box->setGeometry(8, 8 + k * 176, 404, 168);
    TSetControls& c = Set[k];
    Label(box, "Channel", 8, 20);
    c.ChannelBox = new QComboBox(box);
    c.ChannelBox->setGeometry(100, 20, 290, 22);
    for (const std::string& n : names) c.ChannelBox->addItem(ChannQ(n));
    // A combo box selects its first item when it is filled; -1 takes that back, so no channel
    // looks chosen.
    c.ChannelBox->setCurrentIndex(-1);
    Label(box, "Digits from", 8, 48);
    c.DigitsFromField = WholeNumber(box, 100, 48, 90);
    Label(box, "Digits to", 210, 48);
    c.DigitsToField = WholeNumber(box, 290, 48, 100);
    Label(box, "Value from", 8, 76);
    c.ValueFromField = new TPictureEdit(box);
    c.ValueFromField->setGeometry(100, 76, 90, 22);
    c.ValueFromField->SetPicture("#######.####");
    Label(box, "Value to", 210, 76);
    c.ValueToField = new TPictureEdit(box);
    c.ValueToField->setGeometry(290, 76, 100, 22);
    c.ValueToField->SetPicture("#######.####");
    Label(box, "Name1", 8, 104);
    c.Name1Field = Edit(box, 100, 104, 90, 32);
    Label(box, "Name2", 210, 104);
    c.Name2Field = Edit(box, 290, 104, 100, 32);
    Label(box, "Unit", 8, 132);
    c.UnitField = Edit(box, 100, 132, 90, 6);
    Label(box, "Valueformat", 210, 132);
    c.ValueFormatField = Edit(box, 290, 132, 100, 32);

    connect(c.ChannelBox, &QComboBox::activated, this, [this, k](int item) {
      // Must come before ChannelChosen: ShowFields rewrites every field from the model, and text
      // typed but not yet read would be lost.
      ReadFields();
      model_.ChannelChosen(k, item);
      ShowFields();
    });
    // The field being typed keeps what the user types; the coupling
    // changes the others.
    auto typed = [this](QLineEdit* field, auto apply) {
      connect(field, &QLineEdit::textEdited, this, [this, field, apply](const QString&) {
        // Set while ShowFields fills the widgets, so a change made there is not taken for typing.
        if (model_.CodedChange) return;
        // Also saves fields without a handler of their own, such as the names and the unit, before
        // ShowFields writes them back.
        ReadFields();
        apply();
        ShowFields(field);
      });
    };
    typed(c.DigitsFromField, [this, k] { model_.DigitsFromTyped(k, IntegerOf(Set[k].DigitsFromField->text())); });
    typed(c.DigitsToField, [this, k] { model_.DigitsToTyped(k, IntegerOf(Set[k].DigitsToField->text())); });
    typed(c.ValueFromField, [this, k] { model_.ValueFromTyped(k, Set[k].ValueFromField->AsDouble()); });
    typed(c.ValueToField, [this, k] { model_.ValueToTyped(k, Set[k].ValueToField->AsDouble()); });
  }
  OkButton = new QPushButton(QString::fromLatin1("&OK"), this);
  OkButton->setGeometry(220, 366, 90, 26);
  CancelButton = new QPushButton(QString::fromLatin1("&Cancel"), this);
  CancelButton->setGeometry(320, 366, 90, 26);
  connect(OkButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // Runs last because the translation needs the finished widgets; without a Translator the English
  // texts stay.
  if (Translator) Translator->TranslateForm(this);
}

void TfObIns_2Chann::SetFieldsFromParams(const TInstrumentenParameter& params) {
  model_.SetFieldsFromParams(params);
  ShowFields();
}

void TfObIns_2Chann::ShowFields(const QLineEdit* typing) {
  // The earlier value is put back at the end instead of false, so a call made while the flag is
  // already set does not clear it too soon.
  const bool coded = model_.CodedChange;
  model_.CodedChange = true;
  const auto put = [typing](QLineEdit* field, const QString& text) {
    // With typing null no field matches and all are written.
    if (field != typing) field->setText(text);
  };
  const auto number = [typing](TPictureEdit* field, double v) {
    if (field != typing) field->SetAsDouble(v);
  };
  for (int k = 0; k < 2; ++k) {
    const TChannelSet& s = model_.Sets[k];
    TSetControls& c = Set[k];
    c.ChannelBox->setCurrentIndex(s.ChannelItem);
    put(c.DigitsFromField, QString::number(s.DigitsFrom));
    put(c.DigitsToField, QString::number(s.DigitsTo));
    number(c.ValueFromField, s.ValueFrom);
    number(c.ValueToField, s.ValueTo);
    put(c.Name1Field, ChannQ(s.Name1));
    put(c.Name2Field, ChannQ(s.Name2));
    put(c.UnitField, ChannQ(s.Unit));
    put(c.ValueFormatField, ChannQ(s.Format));
  }
  model_.CodedChange = coded;
}

// The chosen channel is not read here; it reaches the model through ChannelChosen alone.
void TfObIns_2Chann::ReadFields() {
  for (int k = 0; k < 2; ++k) {
    TChannelSet& s = model_.Sets[k];
    const TSetControls& c = Set[k];
    s.DigitsFrom = IntegerOf(c.DigitsFromField->text());
    s.DigitsTo = IntegerOf(c.DigitsToField->text());
    s.ValueFrom = c.ValueFromField->AsDouble();
    s.ValueTo = c.ValueToField->AsDouble();
    s.Name1 = S(c.Name1Field->text());
    s.Name2 = S(c.Name2Field->text());
    s.Unit = S(c.UnitField->text());
    s.Format = S(c.ValueFormatField->text());
  }
}

// OK, Cancel and closing the window all end here. The model must be closed before the base class
// ends the modal loop, because the caller reads Parameter() right after it.
void TfObIns_2Chann::done(int r) {
  ReadFields();
  model_.Close();
  QDialog::done(r);
}

bool EditTwoChannelParams(QWidget* board, int offsetX, int offsetY, bool haveParams, TInstrumentenParameter& params,
                          const std::vector<std::string>& channelNames, const T_Channels* channels,
                          const std::string& kindName) {
  TfObIns_2Chann d(board, channels, channelNames);
  d.setWindowTitle(ChannQ(SettingsServices().TranslatorText(1060001) + " " + kindName));
  // Without a board the offsets count from the screen origin.
  const QPoint corner = board ? board->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  if (QScreen* first = QGuiApplication::primaryScreen()) {
    const TDialogRect placed =
        PlaceInstrumentDialog(corner.x(), corner.y(), offsetX, offsetY, d.width(), d.height(), ChannRect(first->geometry()),
                              ChannRect(first->availableGeometry()), ChannRect(first->virtualGeometry()));
    d.move(placed.Left, placed.Top);
  }
  if (haveParams) d.SetFieldsFromParams(params);
  // On anything but Accepted, params keeps its old content, although the dialog's own record has
  // been closed with the edited fields.
  if (RunInstrumentDialog(d) != QDialog::Accepted) return false;
  params = d.Parameter();
  return true;
}
