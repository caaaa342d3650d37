/*
 * Shows one channel as a tile and turns the user's input into changes of that channel and messages
 * to the main window. SetData points the tile at a T_Channel and sets the widgets up from
 * TKitTile::View; SetAktualValue and ReFresh later update the texts in place. A typed number is
 * announced at each text change but stored in the channel only by GetData, which UmfangFieldExit
 * calls when the field is left. CodedChange is set while the code itself fills widgets, so that
 * the field handlers ignore those writes. Messages carry object ids instead of pointers, since a
 * tile or channel can be replaced before they are handled.
 */
#include "editors/logger/ChannelFrame.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "editors/logger/KitTile.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"
#include "settings/TextHelpers.h"

namespace {

// A 32-bit whole number of up to 11 characters ("iiiiiiiiiii"): a key that
// would take it beyond the 32 bits is not taken, so the channel gets the
// number the field shows.
TPictureEdit* WholeNumberField(QWidget* Parent) {
  auto* e = new TPictureEdit(Parent);
  e->SetRule(WholeNumberRule(11));
  return e;
}

// Clamps while the value is still a double, because converting a double outside the 32-bit range
// is undefined in C++. For example, 3000000000 gives 2147483647.
std::int32_t WholeNumberOf(const TPictureEdit* Field) {
  const double v = Field->AsDouble();
  return static_cast<std::int32_t>(std::clamp<double>(v, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

// These two are bits of Status.Typ, kSwitchable is one of Status.SubTyp and kTableChannel one of
// Status.Mode. kDigital and kTableChannel share the value 0x1, so each must be tested against its
// own field.
constexpr int kDigital = 0x1, kCounter = 0x10;
constexpr int kSwitchable = 0x80;
constexpr int kTableChannel = 0x1;

QString Q(const std::string& s) { return WidgetText(s); }

std::string Text(int Number) { return SettingsServices().TranslatorText(Number); }

// A caption of the main window's language section, or the design text.
std::string MainFormText(int Number, const std::string& Fallback) {
  // Without a translator, or when it has an empty entry for Number, the caller's Fallback is
  // shown.
  if (Translator) {
    std::string entry = Translator->GetFormString("fMarvekMain", Number);
    if (!entry.empty()) return entry;
  }
  return Fallback;
}

bool TableFileFound(const T_Channel& Channel) {
  std::string name = Channel.Data.User.TabellenName.str();
  return FindTableFile(name);
}

}  // namespace

// Builds the child widgets once; Qt's parent ownership deletes them with the tile. The number
// fields and the buttons lie in overlapping places, so which of them are seen is left to the
// visibility SetData sets. The Tag numbers are the ones Text and MainFormText are called with for
// the same widgets.
TChannelFrame::TChannelFrame(QWidget* parent) : QFrame(parent) {
  resize(TKitTile::Width, 96);
  GroupBox = new QGroupBox(this);
  QFont bold = GroupBox->font();
  bold.setBold(true);
  GroupBox->setFont(bold);
  GroupBox->setGeometry(0, 0, TKitTile::Width, 96);
  WertPanel = new QLabel("0", GroupBox);
  WertPanel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  WertPanel->setAlignment(Qt::AlignCenter);
  WertPanel->setFrameShape(QFrame::Panel);
  WertPanel->setAutoFillBackground(true);
  WertPanel->setGeometry(8, 18, 100, 24);
  WertPanel->setProperty("Tag", 800000);
  // QLabel has no double-click signal, so the tile watches the panel's events in eventFilter.
  WertPanel->installEventFilter(this);
  DimensionLabel = new QLabel(GroupBox);
  DimensionLabel->setGeometry(112, 22, 70, 16);
  UmfangLabel = new QLabel(GroupBox);
  UmfangLabel->setProperty("Tag", 1000713);
  UmfangLabel->setGeometry(8, 50, 90, 16);
  UmfangField = WholeNumberField(GroupBox);
  UmfangField->setGeometry(100, 48, 80, 20);
  ImpulseLabel = new QLabel(GroupBox);
  ImpulseLabel->setProperty("Tag", 1000714);
  ImpulseLabel->setGeometry(8, 76, 90, 16);
  ImpulseField = WholeNumberField(GroupBox);
  ImpulseField->setGeometry(100, 74, 80, 20);
  CalibrateButton = new QPushButton("Calibrate", GroupBox);
  CalibrateButton->setProperty("Tag", 700001);
  CalibrateButton->setGeometry(8, 46, 80, 22);
  ZeroButton = new QPushButton("Zero", GroupBox);
  ZeroButton->setProperty("Tag", 700002);
  ZeroButton->setGeometry(96, 46, 80, 22);
  TableLabel = new QLabel(GroupBox);
  TableLabel->setGeometry(8, 70, 110, 16);
  MissingLabel = new QLabel("missing", GroupBox);
  MissingLabel->setStyleSheet("color: red");
  MissingLabel->setGeometry(120, 70, 60, 16);
  MissingLabel->hide();
  connect(CalibrateButton, &QPushButton::clicked, this, [this] { CalibrateButtonClick(); });
  connect(ZeroButton, &QPushButton::clicked, this, [this] { ZeroButtonClick(); });
  // textChanged also fires when code sets the text, unlike textEdited, which is why the handler
  // has to look at CodedChange.
  connect(UmfangField, &QLineEdit::textChanged, this, [this] { UmfangFieldChange(); });
  connect(ImpulseField, &QLineEdit::textChanged, this, [this] { UmfangFieldChange(); });
  for (TPictureEdit* e : {UmfangField, ImpulseField})
    connect(e, &QLineEdit::editingFinished, this, [this] { UmfangFieldExit(); });
}

// The child widgets are deleted by the base destructor, after this body, so WertPanel still exists
// here. With the filter removed, its last events cannot reach a half-destroyed tile.
TChannelFrame::~TChannelFrame() { WertPanel->removeEventFilter(this); }

// Returning true consumes the double click; other events take the normal way.
bool TChannelFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WertPanel && event->type() == QEvent::MouseButtonDblClick) {
    WertPanelDblClick();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// The cast is unchecked: MyLogger has to be null or point to a TBasicLogger.
TBasicLogger* TChannelFrame::Device() const {
  return Channel ? static_cast<TBasicLogger*>(Channel->Data.MyLogger) : nullptr;
}

// Needs a non-null Channel, which both callers check. A counter shows the impulse caption (text
// 1000714) in place of its own unit.
void TChannelFrame::CaptionAndUnit() {
  GroupBox->setTitle(Q(Channel->Data.Name.Name.str()));
  DimensionLabel->setText(Q((Channel->Data.Status.Typ & kCounter) ? Text(1000714)
                                                                   : Channel->Data.Name.Dimension.str()));
}

void TChannelFrame::SetData(T_Channel* aChannel, TPosition aPosition, int aShowType, bool aOnOffAble,
                            bool RefreshOnly) {
  Channel = aChannel;
  ShowType = aShowType;
  OnOffAble = aOnOffAble;
  // A refresh of the same tile keeps this flag; a new assignment starts without it.
  if (!RefreshOnly) ValueShouldAlwayBeVisible = false;
  CodedChange = true;
  // Without a channel the widgets stay as they were; the other methods then return early on the
  // null pointer.
  if (!Channel) {
    CodedChange = false;
    return;
  }
  CaptionAndUnit();
  const bool table = (Channel->Data.Status.Mode & kTableChannel) != 0;
  // The table file is looked for only when the channel uses a table.
  const TKitTileView view = TKitTile::View(*Channel, ShowType, table && TableFileFound(*Channel));
  // The view may settle on another show type than the one asked for, and the tile keeps that one.
  ShowType = view.ShowType;
  const bool digital = (Channel->Data.Status.Typ & kDigital) != 0;
  UmfangLabel->setVisible(digital && view.FieldsVisible);
  UmfangField->setVisible(digital && view.FieldsVisible);
  ImpulseLabel->setVisible(digital && view.FieldsVisible);
  ImpulseField->setVisible(digital && view.FieldsVisible);
  UmfangField->setEnabled(view.FieldsEditable);
  ImpulseField->setEnabled(view.FieldsEditable);
  CalibrateButton->setVisible(view.CalibrateVisible);
  ZeroButton->setVisible(view.ZeroVisible);
  TableLabel->setVisible(view.TableLabelVisible);
  TableLabel->setText(Q(view.TableName));
  MissingLabel->setVisible(view.MissingVisible);
  // Hidden fields are filled too. CodedChange is still set here, so this posts no change message.
  UmfangField->SetAsDouble(Channel->Data.Params.P1);
  ImpulseField->SetAsDouble(Channel->Data.Params.P2);
  resize(TKitTile::Width, view.Height);
  GroupBox->resize(TKitTile::Width, view.Height);
  Position = aPosition;
  // Comes after CaptionAndUnit, because the value text may bring a unit that replaces the one set
  // there.
  SetAktualValue();
  ImpulseLabel->setText(Q(Text(1000714)));
  std::string unit = Channel->Data.Name.Dimension.str();
  UmfangLabel->setText(Q(Text(SameTextNoCase(unit, "RPM") ? 3009000 : 1000713)));
  // isVisibleTo asks whether the button would show once the tile does; isVisible would be false
  // while the page is still hidden.
  if (CalibrateButton->isVisibleTo(this)) CalibrateButton->setText(Q(MainFormText(700001, "Calibrate")));
  if (ZeroButton->isVisibleTo(this)) ZeroButton->setText(Q(MainFormText(700002, "Zero")));
  const std::string info = Channel->Data.Name.SensorInfo.str();
  if (!info.empty()) setToolTip(Q(info));
  // Must follow SetAktualValue, since it may replace the value just written with the "Off" text.
  UpdateValueColor();
  CodedChange = false;
}

// When TKitTile::ValueText gives no text, the panel keeps what it shows. An empty unit likewise
// leaves the label alone.
void TChannelFrame::SetAktualValue() {
  if (!Channel) return;
  std::string unit;
  const auto text = TKitTile::ValueText(*Channel, ValueShouldAlwayBeVisible, &unit);
  if (!text) return;
  WertPanel->setText(Q(*text));
  if (!unit.empty()) DimensionLabel->setText(Q(unit));
}

void TChannelFrame::UpdateValueColor() {
  if (!Channel) return;
  const TKitValueColour colour = TKitTile::Colour(*Channel, OnOffAble);
  const char* name = colour == TKitValueColour::Aqua ? "aqua" : colour == TKitValueColour::Lime ? "lime" : "red";
  WertPanel->setStyleSheet(QString("background-color: %1").arg(name));
  WertPanel->setToolTipDuration(colour == TKitValueColour::Aqua ? 0 : -1);
  if (colour == TKitValueColour::Aqua) WertPanel->setToolTip({});
  if (TKitTile::ShowsOffText(*Channel, OnOffAble, ValueShouldAlwayBeVisible))
    WertPanel->setText(Q(MainFormText(800000, "Off")));
}

// Renews name, unit and value only; layout, number fields and colour stay as SetData or
// UpdateValueColor left them.
void TChannelFrame::ReFresh() {
  if (!Channel) return;
  CodedChange = true;
  CaptionAndUnit();
  SetAktualValue();
  CodedChange = false;
}

// Only fields the tile shows are taken, so a channel without them keeps its P1 and P2.
void TChannelFrame::GetData() {
  if (!Channel) return;
  if (UmfangField->isVisibleTo(this)) Channel->Data.Params.P1 = WholeNumberOf(UmfangField);
  if (ImpulseField->isVisibleTo(this)) Channel->Data.Params.P2 = WholeNumberOf(ImpulseField);
}

void TChannelFrame::UmfangFieldExit() {
  if (CodedChange || !Channel) return;
  // An emptied field holds 0: the channel takes the fields now, and they
  // show what it holds.
  GetData();
  // Rewriting a field fires textChanged, which would otherwise post another device message.
  CodedChange = true;
  const std::pair<TPictureEdit*, std::int32_t> held[] = {{UmfangField, Channel->Data.Params.P1},
                                                          {ImpulseField, Channel->Data.Params.P2}};
  // Compares numbers, not texts: a field that already stands for the held value is left untouched,
  // while one without a value differs from any number and is rewritten.
  for (const auto& [field, value] : held)
    if (field->Rule().Value(field->Text()) != std::optional<double>(value)) field->SetAsDouble(value);
  CodedChange = false;
}

// The lock is held just for the id lookup and is released before posting. Without a device or
// logger systems the message still goes out, with a default id.
void TChannelFrame::PostForDevice(int Code) {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems(); systems && Device()) {
    auto lock = systems->Lock();
    id = LoggerObjectId(*systems, *Device());
  }
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, Code, id.ToMessageArgument());
}

TObjectId TChannelFrame::ChannelId() const {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems(); systems && Channel) {
    auto lock = systems->Lock();
    id = ChannelObjectId(*systems, *Channel);
  }
  return id;
}

void TChannelFrame::PostForChannel(int Code) {
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, Code, ChannelId().ToMessageArgument());
}

// Only announces the edit; the number itself reaches the channel through GetData.
void TChannelFrame::UmfangFieldChange() {
  if (!CodedChange && Channel) PostForDevice(1000);
}

void TChannelFrame::ZeroButtonClick() {
  if (!Channel) return;
  // The id is taken before the dialog: the tiles may be rebuilt meanwhile,
  // and the main window resolves the channel again.
  const TObjectId id = ChannelId();
  ShowFixZeroSet(Device(), *Channel);
  // From the dialog on, only the local id is used, so the tile itself may be gone by now.
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 10000, id.ToMessageArgument());
}

// A fixed formula that overflows must be reset before calibrating; answering No leaves both the
// formula and the calibration alone. The question box and processEvents run the event loop, which
// may delete this tile or clear its channel, so both are checked after each. self is tested first,
// because Channel is a member of the tile.
void TChannelFrame::CalibrateButtonClick() {
  if (!Channel) return;
  QPointer<TChannelFrame> self(this);
  if (FixFormulaOverflows(Channel->Data)) {
    if (!AskYesNoOverForm(window(), Text(4009200) + "\r\r" + Text(4009201))) return;
    if (!self || !Channel) return;
    auto& fix = Channel->Data.FixFormula;
    fix.FixMulti = fix.FixDivi = fix.TempFixMulti = fix.TempFixDivi = 1;
    fix.FixOffset = fix.TempFixOffset = 0;
    PostForChannel(1000);
    SettingsServices().PostMainWindowMessage(kMsgCommEvent, 4, 0);
    // Lets the messages just posted be handled before the calibration dialog opens.
    QCoreApplication::processEvents();
    if (!self || !Channel) return;
  }
  // Taken only now, as the events handled above may have given the tile another channel.
  const TObjectId id = ChannelId();
  ShowFixCalibration(Device(), *Channel);
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 10000, id.ToMessageArgument());
}

// Channels without the switchable bit ignore the double click; a switchable one on a tile that is
// not OnOffAble gets the message instead.
void TChannelFrame::WertPanelDblClick() {
  if (!Channel || !(Channel->Data.Status.SubTyp & kSwitchable)) return;
  if (OnOffAble) {
    Channel->SetSwitchedOn(!Channel->SwitchedOn());
    PostForDevice(1000);
    UpdateValueColor();
    // While "Off" is shown, SetAktualValue would write over it, so the value returns only when
    // that text is not due.
    if (!TKitTile::ShowsOffText(*Channel, OnOffAble, ValueShouldAlwayBeVisible)) SetAktualValue();
  } else {
    ShowMessageHidingStatus("It is not possible to switch this channel on or off!");
  }
}
