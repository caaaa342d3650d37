/*
 * Edits the parameter record of an instrument with one channel. The constructor builds the widgets
 * of every instrument type at once, grouped in panels, and ApplyLayout then places and shows those
 * that the type needs. User input runs through ReadFields into the model, which applies its
 * coupling, and returns through ShowFields; filling_ keeps the dialog's own writes from being
 * handled as input. OK closes the dialog only when the model accepts the calculation formula. The
 * two Edit functions differ in where they place the window and share RunSingle for the rest.
 */
#include "live/forms/ObInsMeter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <cstdlib>
#include <filesystem>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"

// Both instrument dialogs are run through this replaceable function. A replacement must return a
// QDialog result code, since the callers take the parameters over only on Accepted.
std::function<int(QDialog&)> RunInstrumentDialog = [](QDialog& d) { return d.exec(); };

namespace {
// The model holds its strings in code page 1252: MeterQ converts them for the widgets, MeterS
// converts widget text back.
QString MeterQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
std::string MeterS(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }

// Empty text gives 0, and reading stops at the first character that is no digit, so a half-typed
// field still yields a number.
std::int64_t MeterIntegerOf(const QString& text) { return std::strtoll(text.trimmed().toLatin1().constData(), nullptr, 10); }

QLineEdit* MeterEdit(QWidget* parent, int x, int y, int w, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setGeometry(x, y, w, 22);
  e->setMaxLength(maxLength);
  return e;
}
// Digits and the alarm duration: whole numbers that take only what their
// Integer holds.
TPictureEdit* MeterWholeNumber(QWidget* parent, int x, int y, int w, int places) {
  auto* e = new TPictureEdit(parent);
  e->setGeometry(x, y, w, 22);
  e->SetRule(WholeNumberRule(places));
  return e;
}
TPictureEdit* Number(QWidget* parent, int x, int y) {
  auto* e = new TPictureEdit(parent);
  e->setGeometry(x, y, 110, 22);
  e->SetPicture("#######.####");
  return e;
}
QLabel* MeterLabel(QWidget* parent, const char* text, int x, int y) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->move(x, y + 3);
  l->adjustSize();
  return l;
}
QFrame* Panel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::NoFrame);
  return f;
}

}  // namespace

// The order matters: the panels come first as parents of the fields, the layout needs all widgets,
// and the signals are connected last, so that nothing done during construction reaches the
// handlers.
TfObIns_Meter::TfObIns_Meter(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& names,
                             int type)
    : QDialog(owner), model_(channels, names, type) {
  setObjectName("fObIns_Meter");
  setFixedWidth(400);
  using P = TMeterPanel;
  // Created without a place; ApplyLayout sets position, height and visibility by type.
  for (P p : {P::Channel, P::Border, P::Name, P::Sound, P::Unit, P::Format, P::ValueRange}) Panels[p] = Panel(this);

  QFrame* ch = Panels[P::Channel];
  MeterLabel(ch, "Channel", 8, 8);
  ChannelBox = new QComboBox(ch);
  ChannelBox->setGeometry(120, 8, 270, 22);
  DigitsFromLabel = MeterLabel(ch, "Digits from", 8, 40);
  DigitsFromField = MeterWholeNumber(ch, 80, 40, 100, 11);
  DigitsToLabel = MeterLabel(ch, "Digits to", 200, 40);
  DigitsToField = MeterWholeNumber(ch, 270, 40, 100, 11);
  CalcLinePanel = Panel(ch);
  // Lies over the digits row: its top of 36 plus the field's 4 gives y = 40, the same as the
  // digits fields. Only one of the two may be visible, which ApplyLayout sees to.
  CalcLinePanel->setGeometry(0, 36, 400, 40);
  MeterLabel(CalcLinePanel, "Calculation formula", 8, 4);
  CalcLineEdit = MeterEdit(CalcLinePanel, 140, 4, 250, 128);
  CalcLinePanel->hide();

  QFrame* border = Panels[P::Border];
  MeterLabel(border, "Warning below", 8, 4);
  WarnFromField = Number(border, 100, 4);
  MeterLabel(border, "Warning over", 8, 32);
  WarnToField = Number(border, 100, 32);
  MeterLabel(border, "Alarm below", 8, 60);
  AlarmFromField = Number(border, 100, 60);
  // Radio buttons with the same parent exclude each other, so checking one clears the other, and
  // reading one is enough to know the choice.
  LimitTypeGroup = new QGroupBox(QString::fromLatin1(" Use for limits "), border);
  LimitTypeGroup->setGeometry(230, 0, 160, 64);
  WarnBorderItem = new QRadioButton(QString::fromLatin1("Warnborder"), LimitTypeGroup);
  WarnBorderItem->move(8, 18);
  AlarmBorderItem = new QRadioButton(QString::fromLatin1("Alarmborder"), LimitTypeGroup);
  AlarmBorderItem->move(8, 40);
  WarnBorderItem->setChecked(true);
  MeterLabel(border, "Alarm over", 230, 70);
  AlarmToField = Number(border, 300, 70);
  AlarmToField->setFixedWidth(90);

  QFrame* name = Panels[P::Name];
  MeterLabel(name, "Name1", 8, 4);
  Name1Field = MeterEdit(name, 80, 4, 200, 32);
  MeterLabel(name, "Name2", 8, 32);
  Name2Field = MeterEdit(name, 80, 32, 200, 32);
  NamesBox = new QCheckBox(QString::fromLatin1("Draw names"), name);
  NamesBox->move(290, 4);
  NamesBox->setChecked(true);

  QFrame* sound = Panels[P::Sound];
  MeterLabel(sound, "Play when below limit", 8, 4);
  LowSoundEdit = MeterEdit(sound, 170, 4, 180, 128);
  LowSoundButton = new QPushButton(QString::fromLatin1("..."), sound);
  LowSoundButton->setGeometry(355, 4, 30, 22);
  MeterLabel(sound, "Play when above limit", 8, 32);
  HighSoundEdit = MeterEdit(sound, 170, 32, 180, 128);
  HighSoundButton = new QPushButton(QString::fromLatin1("..."), sound);
  HighSoundButton->setGeometry(355, 32, 30, 22);
  MeterLabel(sound, "Min. alarm duration [ms]", 8, 60);
  MinAlarmTimeField = MeterWholeNumber(sound, 170, 60, 80, 5);

  MeterLabel(Panels[P::Unit], "Unit", 8, 4);
  UnitField = MeterEdit(Panels[P::Unit], 100, 4, 80, 6);
  MeterLabel(Panels[P::Format], "Valueformat", 8, 4);
  ValueFormatField = MeterEdit(Panels[P::Format], 100, 4, 160, 32);
  QFrame* range = Panels[P::ValueRange];
  MeterLabel(range, "Value from", 8, 4);
  ValueFromField = Number(range, 80, 4);
  MeterLabel(range, "Value to", 200, 4);
  ValueToField = Number(range, 270, 4);

  ButtonPanel = Panel(this);
  OkButton = new QPushButton(QString::fromLatin1("&OK"), ButtonPanel);
  OkButton->setGeometry(200, 8, 90, 26);
  // Enter presses OK.
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QString::fromLatin1("&Cancel"), ButtonPanel);
  CancelButton->setGeometry(300, 8, 90, 26);

  // Creation: the field set disabled until a channel is chosen.
  EnableParamFields(false);
  ChannelBox->clear();
  // The items come from the model's list, not from the names passed in, because the index sent to
  // ChannelChosen counts in that list.
  for (const std::string& n : model_.ChannelItems()) ChannelBox->addItem(MeterQ(n));
  // Filling the box selects its first item; -1 returns it to no choice.
  ChannelBox->setCurrentIndex(-1);
  ApplyLayout();
  if (Translator) Translator->TranslateForm(this);

  // Only what the user does runs the handlers: activated and textEdited are
  // not sent for values the dialog puts in itself.
  connect(ChannelBox, &QComboBox::activated, this, [this](int item) {
    // Takes over what stands in the fields before the model changes, as ShowFields then overwrites
    // them all.
    ReadFields();
    model_.ChannelChosen(item);
    ShowFields();
  });
  // The field being typed keeps what the user types (a rewrite would move
  // the caret and refuse the next key); the coupling changes the others.
  auto typed = [this](QLineEdit* field, auto apply) {
    // field and apply are captured by value: both are gone when the constructor returns, while the
    // connection lives on.
    connect(field, &QLineEdit::textEdited, this, [this, field, apply](const QString&) {
      if (filling_) return;
      // Reads every field, not just the typed one, so edits in fields without a handler (limits,
      // names, sounds) survive the ShowFields below.
      ReadFields();
      apply();
      ShowFields(field);
    });
  };
  typed(DigitsFromField, [this] { model_.DigitsFromTyped(MeterIntegerOf(DigitsFromField->text())); });
  typed(DigitsToField, [this] { model_.DigitsToTyped(MeterIntegerOf(DigitsToField->text())); });
  typed(ValueFromField, [this] { model_.ValueFromTyped(ValueFromField->AsDouble()); });
  typed(ValueToField, [this] { model_.ValueToTyped(ValueToField->AsDouble()); });
  typed(MinAlarmTimeField, [this] {
    model_.MinAlarmTimeTyped(static_cast<std::int32_t>(MeterIntegerOf(MinAlarmTimeField->text())));
  });
  connect(NamesBox, &QCheckBox::toggled, this, [this](bool on) {
    // Unlike activated and textEdited, toggled is also sent when code calls setChecked, so the
    // check is needed here for ShowFields.
    if (filling_) return;
    model_.DrawNamesClicked(on);
    // The name fields are only locked; their texts stay and are still read into the model.
    Name1Field->setEnabled(on);
    Name2Field->setEnabled(on);
  });
  connect(LowSoundButton, &QPushButton::clicked, this, [this] { ChooseSound(LowSoundEdit); });
  connect(HighSoundButton, &QPushButton::clicked, this, [this] { ChooseSound(HighSoundEdit); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

// The limit choice, the sounds, the alarm duration and the formula are not in this list and keep
// their state when no channel is chosen.
void TfObIns_Meter::EnableParamFields(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{DigitsFromField, DigitsToField, ValueFromField, ValueToField,
                                                    WarnFromField, WarnToField, AlarmFromField, AlarmToField,
                                                    Name1Field, Name2Field, UnitField, ValueFormatField, NamesBox})
    w->setEnabled(enable);
}

// Can be called repeatedly, since it derives everything from the instrument type and FormulaShown.
// It has to follow EnableParamFields, because it locks the names box again for types that give no
// choice.
void TfObIns_Meter::ApplyLayout() {
  const TSingleChannelLayout l = SingleChannelLayout(model_.TypeOfInstrument);
  for (const auto& [panel, place] : l.Panels) {
    QFrame* f = Panels[panel];
    f->setGeometry(0, place.Top, width(), place.Height);
    f->setVisible(place.Visible);
  }
  // Two conditions: the type must have digits, and the formula must not be using their place.
  const bool digits = l.DigitsVisible && !model_.FormulaShown;
  for (QWidget* w : std::initializer_list<QWidget*>{DigitsFromField, DigitsToField, DigitsFromLabel, DigitsToLabel})
    w->setVisible(digits);
  LimitTypeGroup->setVisible(l.LimitChoiceVisible);
  LimitTypeGroup->setEnabled(l.LimitChoiceEnabled);
  if (l.ForceAlarmBorder) {
    AlarmBorderItem->setChecked(true);
    // The model is set together with the button, so the two agree without waiting for the next
    // ReadFields.
    model_.F.UseWarnForLimits = false;
  }
  if (l.ForceNamesChecked) {
    NamesBox->setChecked(true);
    model_.F.DrawNames = true;
  }
  // Only locks and never unlocks: unlocking here would undo the locked state of a dialog without a
  // channel.
  if (!l.NamesBoxEnabled) NamesBox->setEnabled(false);
  // Fixed to the lower edge with 5 pixels left below it, whatever panels the type shows above.
  ButtonPanel->setGeometry(0, l.ClientHeight - kMeterButtonPanelHeight - 5, width(), kMeterButtonPanelHeight);
  setFixedHeight(l.ClientHeight);
}

void TfObIns_Meter::showEvent(QShowEvent* e) {
  // The window opens with the layout for the model's present state, even if that changed after the
  // constructor.
  ApplyLayout();
  QDialog::showEvent(e);
}

void TfObIns_Meter::SetFieldsFromParams(const TInstrumentenParameter& params) {
  model_.SetFieldsFromParams(params);
  ShowFields();
}

// Writes the whole model into the widgets except the field in typing; null writes all of them.
void TfObIns_Meter::ShowFields(const QLineEdit* typing) {
  filling_ = true;
  const TSingleChannelFields& f = model_.F;
  const auto put = [typing](QLineEdit* field, const QString& text) {
    if (field != typing) field->setText(text);
  };
  const auto number = [typing](TPictureEdit* field, double v) {
    if (field != typing) field->SetAsDouble(v);
  };
  // Does not send activated, so ChannelChosen is not run a second time.
  ChannelBox->setCurrentIndex(f.ChannelItem);
  put(DigitsFromField, QString::number(f.DigitsFrom));
  put(DigitsToField, QString::number(f.DigitsTo));
  number(ValueFromField, f.ValueFrom);
  number(ValueToField, f.ValueTo);
  number(WarnFromField, f.WarnFrom);
  number(WarnToField, f.WarnTo);
  number(AlarmFromField, f.AlarmFrom);
  number(AlarmToField, f.AlarmTo);
  (f.UseWarnForLimits ? WarnBorderItem : AlarmBorderItem)->setChecked(true);
  put(Name1Field, MeterQ(f.Name1));
  put(Name2Field, MeterQ(f.Name2));
  put(UnitField, MeterQ(f.Unit));
  put(ValueFormatField, MeterQ(f.Format));
  NamesBox->setChecked(f.DrawNames);
  put(LowSoundEdit, MeterQ(f.LowSound));
  put(HighSoundEdit, MeterQ(f.HighSound));
  put(MinAlarmTimeField, QString::number(f.MinAlarmTime));
  put(CalcLineEdit, MeterQ(f.CalcLine));
  CalcLinePanel->setVisible(model_.FormulaShown);
  EnableParamFields(model_.ParamFieldsEnabled);
  // EnableParamFields has just unlocked the name fields with the others, so they are locked again
  // when names are not drawn. Without the outer condition, DrawNames would unlock them in a dialog
  // that has no channel.
  if (model_.ParamFieldsEnabled) {
    Name1Field->setEnabled(f.DrawNames);
    Name2Field->setEnabled(f.DrawNames);
  }
  // Comes after the enabling above, which it partly overrides, and before filling_ is cleared, so
  // a names box checked by force does not count as a click.
  ApplyLayout();
  filling_ = false;
}

// The counterpart of ShowFields, except for the chosen channel, which the model learns through
// ChannelChosen only.
void TfObIns_Meter::ReadFields() {
  TSingleChannelFields& f = model_.F;
  f.DigitsFrom = MeterIntegerOf(DigitsFromField->text());
  f.DigitsTo = MeterIntegerOf(DigitsToField->text());
  f.ValueFrom = ValueFromField->AsDouble();
  f.ValueTo = ValueToField->AsDouble();
  f.WarnFrom = WarnFromField->AsDouble();
  f.WarnTo = WarnToField->AsDouble();
  f.AlarmFrom = AlarmFromField->AsDouble();
  f.AlarmTo = AlarmToField->AsDouble();
  f.UseWarnForLimits = WarnBorderItem->isChecked();
  f.Name1 = MeterS(Name1Field->text());
  f.Name2 = MeterS(Name2Field->text());
  f.Unit = MeterS(UnitField->text());
  f.Format = MeterS(ValueFormatField->text());
  f.DrawNames = NamesBox->isChecked();
  f.LowSound = MeterS(LowSoundEdit->text());
  f.HighSound = MeterS(HighSoundEdit->text());
  f.MinAlarmTime = static_cast<std::int32_t>(MeterIntegerOf(MinAlarmTimeField->text()));
  f.CalcLine = MeterS(CalcLineEdit->text());
}

void TfObIns_Meter::ChooseSound(QLineEdit* field) {
  platform::FilePrompt prompt;
  prompt.folder = GetLastSoundPath();
  prompt.filter = kSoundFilter;
  const std::string file = platform::Ui().AskOpenFileName(prompt).value_or(std::string());
  // A cancelled prompt arrives as an empty name and leaves both the field and the remembered
  // folder as they were.
  if (file.empty()) return;
  // setText sends no textEdited; the model gets the name at the next ReadFields, at the latest in
  // done.
  field->setText(MeterQ(file));
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // Stored with a closing slash: "sounds/a.wav" gives "sounds/", while a bare "a.wav" gives an
  // empty folder instead of "/".
  SetLastSoundPath(folder.empty() ? std::string() : folder.string() + "/");
}

// A rejected formula keeps the dialog open with all entries in place and leads the user to the
// error.
void TfObIns_Meter::OkClicked() {
  ReadFields();
  const TCalcLineCheck check = model_.OkPressed();
  if (check.Ok) {
    accept();
    return;
  }
  platform::Ui().ShowMessage(check.Message, platform::MessageKind::Error);
  CalcLineEdit->setFocus();
  // ErrorPos counts from 1, the caret from 0: position 5 puts the caret at 4, just before the
  // fifth character. A position of 0 would give -1 and is raised to 0.
  CalcLineEdit->setCursorPosition(std::max(0, check.ErrorPos - 1));
  // With nothing selected, the next key inserts and does not replace the formula.
  CalcLineEdit->deselect();
}

void TfObIns_Meter::done(int r) {
  // Whatever closed the dialog, entry 0 receives the fields.
  ReadFields();
  // Must precede the base class call, which ends the modal loop: RunSingle reads Parameter()
  // directly afterwards.
  model_.Close();
  QDialog::done(r);
}

namespace {
// Fills the dialog if there is a record, runs it and copies the result out. On Cancel params stays
// untouched, since the edited fields went only into the dialog's own record.
bool RunSingle(TfObIns_Meter& d, bool haveParams, TInstrumentenParameter& params) {
  if (haveParams) d.SetFieldsFromParams(params);
  if (RunInstrumentDialog(d) != QDialog::Accepted) return false;
  params = d.Parameter();
  return true;
}

// Width and height are passed on because QRect's right() and bottom() lie one pixel inside the
// outer edge.
TDialogRect MeterRect(const QRect& r) { return TDialogRect{r.left(), r.top(), r.width(), r.height()}; }
}  // namespace

bool EditSingleChannelParams(QWidget* board, int offsetX, int offsetY, bool haveParams, TInstrumentenParameter& params,
                             int typeOfInstrument, const std::vector<std::string>& channelNames,
                             const T_Channels* channels, const std::string& kindName) {
  TfObIns_Meter d(board, channels, channelNames, typeOfInstrument);
  d.setWindowTitle(MeterQ(SettingsServices().TranslatorText(1060001) + " " + kindName));
  // Fixes the height for this type first, as the placement below works with d.height().
  d.ApplyLayout();
  // Without a board the offsets are taken from the screen origin.
  const QPoint corner = board ? board->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  if (QScreen* first = QGuiApplication::primaryScreen()) {
    const TDialogRect placed =
        PlaceInstrumentDialog(corner.x(), corner.y(), offsetX, offsetY, d.width(), d.height(), MeterRect(first->geometry()),
                              MeterRect(first->availableGeometry()), MeterRect(first->virtualGeometry()));
    // If there is no primary screen this is skipped and the window system chooses the place.
    d.move(placed.Left, placed.Top);
  }
  return RunSingle(d, haveParams, params);
}

bool EditSingleChannelParamsCentred(QWidget* owner, const std::string& title, const T_Channels* channels,
                                    bool haveParams, TInstrumentenParameter& params, int typeOfInstrument,
                                    const std::vector<std::string>& channelNames) {
  TfObIns_Meter d(owner, channels, channelNames, typeOfInstrument);
  d.setWindowTitle(MeterQ(SettingsServices().TranslatorText(1060001) + " " + title));
  // The final height must be set before centring, or the window would be centred by a different
  // size.
  d.ApplyLayout();
  Zentrieren(&d);
  return RunSingle(d, haveParams, params);
}
