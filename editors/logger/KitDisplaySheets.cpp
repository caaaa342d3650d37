#include "editors/logger/KitDisplaySheets.h"

#include <QBitmap>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

constexpr std::uint32_t kMsgEvent = 1046;
constexpr int kEventSettingChanged = 1000;
constexpr int kEventSelectNode = 8006;

std::string KitDisplaySheetsWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// A picture of the system folder's "Bilder/"; a null pixmap when missing.
QPixmap SystemPicture(const std::string& Name) {
  if (!Translator) return {};
  const auto found = platform::FindPathNoCase(KitDisplaySheetsWithSlash(Translator->SystemPath()) + "Bilder/" + Name);
  if (!found) return {};
  return QPixmap(QString::fromStdString(*found));
}

int FieldValue(const QLineEdit* e) { return e->text().trimmed().toInt(); }

// The collection that holds a display's system (the running one when the
// system names none); nil while communication is stopped.
TLoggerSystemCollection* CollectionOf(TLoggerSystem* System) {
  if (System && System->LoggerSystemCollection) return System->LoggerSystemCollection;
  return CurrentLoggerSystems();
}

}  // namespace

TKitDisplaySheets::TKitDisplaySheets(QTabWidget* Pages, bool& CodedChange, QObject* parent)
    : QObject(parent), pages_(Pages), codedChange_(CodedChange) {
  ScreenTimer = new QTimer(this);
  ScreenTimer->setSingleShot(true);
  ScreenTimer->setInterval(200);
  connect(ScreenTimer, &QTimer::timeout, this, [this] { ScreenTimerTimer(); });
  BuildSheet(TKitDashKind::Mini, mini_);
  BuildSheet(TKitDashKind::Big, big_);
  BuildSheet(TKitDashKind::Midi, midi_);
  MiniDashSheet = mini_.Sheet;
  BigDashSheet = big_.Sheet;
  MidiDashSheet = midi_.Sheet;
  MDBackLightBar = mini_.BackLight;
  MDBrightnessBar = mini_.Brightness;
  BDBackLightBar = big_.BackLight;
  BDBrightnessBar = big_.Brightness;
  BDContrastMatrixBar = big_.Matrix;
  BDContrastSegmentBar = big_.Segment;
  MidiDashBackLightBar = midi_.BackLight;
  MidiDashBrightnessBar = midi_.Brightness;
  MDPicture = mini_.Picture;
  BDPicture = big_.Picture;
  MidiDashPicture = midi_.Picture;
}

TKitDisplaySheets::~TKitDisplaySheets() {
  // The sheets go with this object unless the page control took them along.
  for (TSheet* s : {&mini_, &big_, &midi_}) delete s->Guard.data();
}

void TKitDisplaySheets::BuildSheet(TKitDashKind Kind, TSheet& S) {
  S.Sheet = new QWidget;
  S.Guard = S.Sheet;
  S.Sheet->setObjectName(Kind == TKitDashKind::Mini  ? "MiniDashSheet"
                         : Kind == TKitDashKind::Big ? "BigDashSheet"
                                                     : "MidiDashSheet");
  S.Steps = Kind == TKitDashKind::Mini ? &MDSLEdit : Kind == TKitDashKind::Big ? &BDSLEdit : &MidiDashSLEdit;
  // The boxes are placed by ArrangeBoxes, not by a layout of the sheet.
  auto* screen = new QGroupBox(WidgetText(" Screen "), S.Sheet);
  S.ScreenBox = screen;
  auto* form = new QFormLayout(screen);
  auto bar = [&](const char* caption, int max, auto handler) {
    auto* b = new QSlider(Qt::Horizontal);
    b->setRange(0, max);
    b->setMinimumWidth(200);
    b->setToolTip("0");
    form->addRow(WidgetText(caption), b);
    connect(b, &QSlider::valueChanged, this, handler);
    return b;
  };
  S.BackLight = bar("Backlight", KitBackLightMax(Kind), [this, Kind] { BackLightBarChange(Kind); });
  S.Brightness = bar("Brightness", kKitBrightnessMax, [this, Kind] { BrightnessBarChange(Kind); });
  if (Kind == TKitDashKind::Big) {
    S.Matrix = bar("Contrast Matrix", kKitContrastMax, [this] { BDContrastMatrixBarChange(); });
    S.Segment = bar("Contrast Segment", kKitContrastMax, [this] { BDContrastMatrixBarChange(); });
  }
  screen->adjustSize();
  auto* shift = new QGroupBox(WidgetText("ShiftLights"), S.Sheet);
  S.ShiftLightBox = shift;
  auto* h = new QHBoxLayout(shift);
  S.Picture = new QLabel;
  h->addWidget(S.Picture);
  auto* grid = new QGridLayout;
  TPictureRule stepRule;
  stepRule.Mask = "999999";
  stepRule.MaxLength = 6;
  stepRule.ValueType = TPictureValueType::Integer;
  for (int k = 0; k < kShiftSteps; ++k) {
    // A whole number of up to six digits. (An input mask of "9"s would ask
    // for all six: a shorter step would never count as entered.)
    auto* e = new QLineEdit;
    e->setMaxLength(6);
    e->setValidator(NewPictureValidator(stepRule, e));
    e->setObjectName(QString::fromLatin1(Kind == TKitDashKind::Mini  ? "MDSLEdit"
                                         : Kind == TKitDashKind::Big ? "BDSLEdit"
                                                                     : "MidiDashSLEdit") +
                     QString::number(k + 1));
    connect(e, &QLineEdit::textChanged, this, [this] { MDSLEdit1Change(); });
    connect(e, &QLineEdit::editingFinished, this, [this, Kind, k] { StepLeft(Kind, k); });
    grid->addWidget(e, k / 4, k % 4);
    (*S.Steps)[k] = e;
  }
  h->addLayout(grid);
  shift->adjustSize();
  ArrangeBoxes(S, S.Sheet->width());
  S.Sheet->installEventFilter(this);
  if (pages_) {
    const int index = pages_->addTab(S.Sheet, WidgetText("Display"));
    pages_->setTabVisible(index, false);
  }
}

TKitDisplaySheets::TSheet* TKitDisplaySheets::SheetOf(TKitDashKind Kind) {
  switch (Kind) {
    case TKitDashKind::Mini: return &mini_;
    case TKitDashKind::Big: return &big_;
    case TKitDashKind::Midi: return &midi_;
    case TKitDashKind::None: break;
  }
  return nullptr;
}

const TKitDisplaySheets::TSheet* TKitDisplaySheets::SheetOf(TKitDashKind Kind) const {
  return const_cast<TKitDisplaySheets*>(this)->SheetOf(Kind);
}

bool TKitDisplaySheets::SheetShown(const TSheet& S) const {
  if (!pages_) return false;
  const int index = pages_->indexOf(S.Sheet);
  return index >= 0 && pages_->isTabVisible(index);
}

void TKitDisplaySheets::SetSheetShown(TSheet& S, bool On) {
  if (!pages_) return;
  if (const int index = pages_->indexOf(S.Sheet); index >= 0) pages_->setTabVisible(index, On);
}

void TKitDisplaySheets::Prepare(TLoggerSystem* System, TBasicLogger* Display) {
  if (Display != display_)
    for (TSheet* s : {&mini_, &big_, &midi_}) s->Filled = s->Edited = false;
  system_ = System;
  display_ = Display;
  kind_ = KitDashKind(Display ? &Display->Setting.LoggerSetting : nullptr);
  if (Display && pages_)
    for (TSheet* s : {&mini_, &big_, &midi_})
      if (const int index = pages_->indexOf(s->Sheet); index >= 0)
        pages_->setTabText(index, WidgetText(Display->LoggerName()));
  LoadPictures();
}

void TKitDisplaySheets::LoadPictures() {
  if (mini_.Picture->pixmap().isNull()) mini_.Picture->setPixmap(SystemPicture(kMiniDashPicture));
  if (midi_.Picture->pixmap().isNull()) {
    QPixmap midi = SystemPicture(kMidiDashPicture);
    if (!midi.isNull()) midi.setMask(midi.createMaskFromColor(Qt::white, Qt::MaskInColor));
    midi_.Picture->setPixmap(midi);
  }
  if (display_) big_.Picture->setPixmap(SystemPicture(BigDashPictureName(display_->Setting.LoggerSetting)));
}

void TKitDisplaySheets::SetVisibility() {
  SetSheetShown(mini_, kind_ == TKitDashKind::Mini);
  SetSheetShown(big_, kind_ == TKitDashKind::Big);
  SetSheetShown(midi_, kind_ == TKitDashKind::Midi);
}

QWidget* TKitDisplaySheets::VisibleSheet() const {
  for (const TSheet* s : {&mini_, &midi_, &big_})
    if (SheetShown(*s)) return s->Sheet;
  return nullptr;
}

void TKitDisplaySheets::Hide() {
  ScreenTimer->stop();
  for (TSheet* s : {&mini_, &big_, &midi_}) {
    SetSheetShown(*s, false);
    s->Filled = s->Edited = false;
  }
}

QGroupBox* TKitDisplaySheets::ScreenBox(TKitDashKind Kind) const {
  const TSheet* S = SheetOf(Kind);
  return S ? S->ScreenBox : nullptr;
}

QGroupBox* TKitDisplaySheets::ShiftLightBox(TKitDashKind Kind) const {
  const TSheet* S = SheetOf(Kind);
  return S ? S->ShiftLightBox : nullptr;
}

void TKitDisplaySheets::ArrangeBoxes(TSheet& S, int Width) {
  if (!S.Guard || !S.ScreenBox || !S.ShiftLightBox) return;
  // A picture loaded since the last pass may have widened the box.
  S.ShiftLightBox->adjustSize();
  S.ScreenBox->move((Width - S.ScreenBox->width()) / 2, kBoxTop);
  S.ShiftLightBox->move((Width - S.ShiftLightBox->width()) / 2, S.ScreenBox->y() + S.ScreenBox->height() + kBoxGap);
}

void TKitDisplaySheets::ArrangeBoxes(int Width) {
  ArrangeBoxes(mini_, Width);
  ArrangeBoxes(big_, Width);
  ArrangeBoxes(midi_, Width);
}

bool TKitDisplaySheets::eventFilter(QObject* Watched, QEvent* Event) {
  // The show handlers may let events run (status window, device read):
  // nothing of this object is used after them.
  if (Event->type() == QEvent::Show) {
    if (Watched == mini_.Sheet) MiniDashSheetShow();
    else if (Watched == big_.Sheet) BigDashSheetShow();
    else if (Watched == midi_.Sheet) MidiDashSheetShow();
  }
  return false;
}

std::int64_t TKitDisplaySheets::DisplayId() const {
  if (!display_) return 0;
  TLoggerSystemCollection* c = CollectionOf(system_);
  if (!c) return 0;
  auto lock = c->Lock();
  return LoggerObjectId(*c, *display_).ToMessageArgument();
}

void TKitDisplaySheets::PostChanged() {
  SettingsServices().PostMainWindowMessage(kMsgEvent, kEventSettingChanged, DisplayId());
}

void TKitDisplaySheets::SheetShow(TKitDashKind Kind) {
  TBasicLogger* display = display_;
  // Without a display the sheet only comes to the front while pages are
  // taken away: there is nothing to read, fill or select.
  if (!display) return;
  if (display && !display->Setting.ChannelRead) {
    QPointer<TKitDisplaySheets> self(this);
    TSettingsServices& services = SettingsServices();
    OpenStatusWindow(services.TranslatorText(1000003), 1);
    ShowStatusLine(1, services.TranslatorText(1000004) + " 0x" + IntToHexText(display->LoggerAdresse() & 0xFF, 2));
    services.PushSearchSuspend();
    if (TLoggerDataSource* ds = display->LoggerDataSource()) {
      TLoggerSystemCollection* c = CollectionOf(system_);
      TCollectionLock lock;
      if (c) lock = c->Lock();
      ds->ReadRestOfIncompleteLogger(display->Setting);
    }
    services.PopSearchSuspend();
    CloseStatusWindow();
    // The status window may have let events run: the sheets or the display
    // may be gone meanwhile.
    if (!self) return;
    if (display_ != display) display = nullptr;
  }
  if (display && display->Setting.ChannelRead) {
    const bool coded = codedChange_;
    codedChange_ = true;
    Fill(Kind);
    codedChange_ = coded;
  }
  for (int address : {255, 254, 253}) SettingsServices().PostMainWindowMessage(kMsgEvent, kEventSelectNode, address);
}

TKitScreenValues TKitDisplaySheets::ShownValues(const TSheet& S) {
  TKitScreenValues v;
  v.BackLight = S.BackLight->value();
  v.Brightness = S.Brightness->value();
  if (S.Matrix) v.Matrix = S.Matrix->value();
  if (S.Segment) v.Segment = S.Segment->value();
  return v;
}

void TKitDisplaySheets::Fill(TKitDashKind Kind) {
  TSheet* s = SheetOf(Kind);
  if (!s || !display_) return;
  const TKitScreenValues v = ReadKitScreenValues(display_->Setting.LoggerSetting);
  s->BackLight->setRange(0, KitBackLightMax(Kind));
  s->BackLight->setValue(v.BackLight);
  if (s->Matrix) s->Matrix->setValue(v.Matrix);
  if (s->Segment) s->Segment->setValue(v.Segment);
  s->Brightness->setValue(v.Brightness);
  for (QSlider* b : {s->BackLight, s->Brightness, s->Matrix, s->Segment})
    if (b) b->setToolTip(QString::number(b->value()));
  const TKitShiftRead steps = ReadKitShiftSteps(display_->Setting, Kind);
  if (Kind == TKitDashKind::Big) RPM_WithoutAdditional = steps.WithoutText;
  if (steps.Found)
    for (int k = 0; k < kShiftSteps; ++k) {
      // A held step wider than six places (or negative) is shown whole, not
      // cut to the field.
      const QString text = QString::number(steps.Steps[k]);
      (*s->Steps)[k]->setMaxLength(std::max(6, static_cast<int>(text.size())));
      (*s->Steps)[k]->setText(text);
    }
  // A display that holds no steps for the sheet keeps none the user types.
  for (QLineEdit* e : *s->Steps) e->setReadOnly(!steps.Found);
  s->Shown = ShownValues(*s);
  for (int k = 0; k < kShiftSteps; ++k) s->ShownSteps[k] = (*s->Steps)[k]->text();
  s->Filled = true;
}

void TKitDisplaySheets::ScreenBarChange(TScreenChange Change, TKitDashKind Kind) {
  // A bar the program fills sends nothing, and leaves alone a send the
  // user's last movement is waiting for.
  if (codedChange_) return;
  ScreenTimer->stop();
  PostChanged();
  ScreenChange = Change;
  if (TSheet* s = SheetOf(Kind)) s->Edited = true;
  ScreenTimer->start();
}

void TKitDisplaySheets::BackLightBarChange(TKitDashKind Kind) {
  ScreenBarChange(TScreenChange::BackLight, Kind);
  if (TSheet* s = SheetOf(Kind)) s->BackLight->setToolTip(QString::number(s->BackLight->value()));
}

void TKitDisplaySheets::BrightnessBarChange(TKitDashKind Kind) {
  ScreenBarChange(TScreenChange::Brightness, Kind);
  if (TSheet* s = SheetOf(Kind)) s->Brightness->setToolTip(QString::number(s->Brightness->value()));
}

void TKitDisplaySheets::BDContrastMatrixBarChange() {
  ScreenBarChange(TScreenChange::Contrast, TKitDashKind::Big);
  big_.Matrix->setToolTip(QString::number(big_.Matrix->value()));
  big_.Segment->setToolTip(QString::number(big_.Segment->value()));
}

void TKitDisplaySheets::MDSLEdit1Change() {
  if (codedChange_) return;
  PostChanged();
  for (TSheet* s : {&mini_, &big_, &midi_})
    if (SheetShown(*s)) s->Edited = true;
}

void TKitDisplaySheets::StepLeft(TKitDashKind Kind, int Step) {
  TSheet* s = SheetOf(Kind);
  if (!s || !display_ || codedChange_ || !s->Filled) return;
  QLineEdit* e = (*s->Steps)[static_cast<std::size_t>(Step)];
  const int typed = FieldValue(e);
  const std::optional<int> held = HeldKitShiftStep(display_->Setting, Kind, typed);
  // An emptied field stores 0 and shows it.
  if (held && (*held != typed || e->text().trimmed().isEmpty())) e->setText(QString::number(*held));
}

void TKitDisplaySheets::ScreenTimerTimer() {
  ScreenTimer->stop();
  if (!display_ || ScreenChange == TScreenChange::None) return;
  TLoggerDataSource* ds = display_->LoggerDataSource();
  // The bars of the sheet the display is shown on (a midi display that also
  // counts as big is shown on the midi sheet).
  const TSheet* s = SheetOf(KitDashKind(&display_->Setting.LoggerSetting));
  if (!ds || !s) return;
  TSetting& setting = display_->Setting;
  // The search thread may be talking on the same link: it pauses first.
  TSettingsServices& services = SettingsServices();
  services.PushSearchSuspend();
  {
    TLoggerSystemCollection* c = CollectionOf(system_);
    TCollectionLock lock;
    if (c) lock = c->Lock();
    switch (ScreenChange) {
      case TScreenChange::BackLight: ds->SendBackLightToDisplay(setting, s->BackLight->value()); break;
      case TScreenChange::Brightness: ds->SendBrightnessToDisplay(setting, s->Brightness->value()); break;
      case TScreenChange::Contrast:
        ds->SendContrastToDisplay(setting, big_.Matrix->value() + big_.Segment->value() * 256);
        break;
      case TScreenChange::None: break;
    }
  }
  services.PopSearchSuspend();
}

void TKitDisplaySheets::GetData() {
  if (!display_) return;
  const TKitDashKind kind = KitDashKind(&display_->Setting.LoggerSetting);
  TSheet* s = SheetOf(kind);
  // A sheet never filled for this display shows nothing of it: writing it
  // back would overwrite the display's values with the controls' defaults.
  if (!s || !s->Filled || !SheetShown(*s) || !display_->Setting.ChannelRead) return;
  // Only what the user changed since the fill is written: a bar shows a held
  // value outside its range clamped, and a step converted back can round to
  // other digits. Of the bars, those moved give their value.
  const TKitScreenValues held = ReadKitScreenValues(display_->Setting.LoggerSetting);
  const TKitScreenValues now = ShownValues(*s);
  TKitScreenValues v = held;
  if (now.BackLight != s->Shown.BackLight) v.BackLight = now.BackLight;
  if (now.Brightness != s->Shown.Brightness) v.Brightness = now.Brightness;
  if (now.Matrix != s->Shown.Matrix) v.Matrix = now.Matrix;
  if (now.Segment != s->Shown.Segment) v.Segment = now.Segment;
  if (v != held) StoreKitScreenValues(display_->Setting.LoggerSetting, kind, v);
  // Of the steps only those whose text changed.
  TShiftSteps steps{};
  TShiftMask changed{};
  bool anyStep = false;
  for (int k = 0; k < kShiftSteps; ++k) {
    QLineEdit* e = (*s->Steps)[k];
    steps[k] = FieldValue(e);
    changed[k] = e->text() != s->ShownSteps[k];
    anyStep = anyStep || changed[k];
  }
  if (anyStep) WriteKitShiftSteps(display_->Setting, kind, steps, &changed);
  // The setting holds what the sheet shows: refreshes show it again.
  s->Shown = now;
  for (int k = 0; k < kShiftSteps; ++k) s->ShownSteps[k] = (*s->Steps)[k]->text();
  s->Edited = false;
}

void TKitDisplaySheets::UpdateDashValues() {
  if (!display_ || !display_->Setting.ChannelRead) return;
  const bool coded = codedChange_;
  codedChange_ = true;
  for (TKitDashKind k : {TKitDashKind::Mini, TKitDashKind::Big, TKitDashKind::Midi})
    if (TSheet* s = SheetOf(k); s->Filled && !s->Edited && SheetShown(*s)) Fill(k);
  codedChange_ = coded;
}
