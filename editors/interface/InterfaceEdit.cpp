/*
 * Shows one interface of one logger for editing and writes it back on request. Loading copies the
 * record into Model and the widgets are built from that; edits of the General page and the routing
 * page stay in Model and routes_ until WriteBack, while the DAQ and Bluetooth tables change the
 * record at once. The record is reached through WithInterface, which finds it anew and holds the
 * collection lock just for that access, so that questions can run between two accesses. The free
 * functions at the end open, store and hide the editor, and storing has to come before Close,
 * which forgets the interface.
 */
#include "editors/interface/InterfaceEdit.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

#include "comm/BasicLogger.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/interface/BtCamera.h"
#include "editors/interface/SendIdPage.h"
#include "platform/UiService.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

// Set by the constructor and cleared by the destructor if it still points to that editor. The free
// functions at the end return at once while it is null.
TfInterfaceEdit* fInterfaceEdit = nullptr;

namespace {

// The codes below travel as the second value of main window message 1046; the third is an object
// id or 0.
constexpr std::uint32_t kInterfaceEditMsg1046 = 1046;
constexpr int kInterfaceEditCodeChanged = 1000;
constexpr int kCodeClearMemory = 1008;
constexpr int kCodeApply = 4;
constexpr int kCodeBtScan = 13000;

std::string EditText(int id) {
  if (Translator != nullptr) return Translator->GetStringConstant(id);
  return SettingsServices().TranslatorText(id);
}

QString Q(const std::string& s) { return WidgetText(s); }

// "Select channels to record in GoPro": ticks on the channel list.
bool AskGoProChannelsDialog(QWidget* Owner, std::vector<TGoProChannelItem>& Items) {
  QDialog d(Owner);
  d.setObjectName("fGetGoProChannelList");
  d.setWindowTitle("Select channels to record in GoPro");
  auto* v = new QVBoxLayout(&d);
  auto* list = new QListWidget;
  for (const auto& i : Items) {
    auto* item = new QListWidgetItem(Q(i.Text), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(i.Ticked ? Qt::Checked : Qt::Unchecked);
  }
  v->addWidget(list);
  auto* h = new QHBoxLayout;
  auto* ok = new QPushButton("&OK");
  auto* cancel = new QPushButton("&Cancel");
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  h->addWidget(ok);
  h->addWidget(cancel);
  v->addLayout(h);
  if (d.exec() != QDialog::Accepted) return false;
  // Row k of the list was made from Items[k], so the ticks go back by position. Cancel has
  // returned before this point and leaves Items as they came.
  for (int k = 0; k < list->count() && k < static_cast<int>(Items.size()); ++k)
    Items[static_cast<std::size_t>(k)].Ticked = list->item(k)->checkState() == Qt::Checked;
  return true;
}

// A whole-number field takes only the keys that keep it a number of its
// range; a number beyond the range, or a decimal point, is refused and the
// user told (after the key, not inside it). Left empty (or with a lone
// "-"), the field shows again the number it held: no value is no number
// for the device.
class TInterfaceNumberValidator : public QValidator {
 public:
  TInterfaceNumberValidator(TInterfaceEditModel& Model, std::string Name, QString Held, QObject* Parent)
      : QValidator(Parent), model_(Model), name_(std::move(Name)), held_(std::move(Held)) {}
  State validate(QString& Input, int&) const override {
    // Looked up by name for each key instead of keeping a pointer into the model. A name the model
    // does not know puts no limit on the text.
    const TEditControl* c = model_.Control(name_);
    if (!c) return Acceptable;
    // Raised before the check, so that the text shown, checked and kept in held_ is the same:
    // "7ff" becomes "7FF".
    if (c->Base == 16) Input = Input.toUpper();
    const std::string text = Input.toStdString();
    switch (CheckNumberEntry(*c, text)) {
      case TNumberEntry::Taken: held_ = Input; return Acceptable;
      case TNumberEntry::Incomplete: return Intermediate;
      // Typing the point of "1.5" brings the range message, while another key that makes no number
      // is just dropped without a word.
      case TNumberEntry::NoNumber:
        if (text.find_first_of(".,") != std::string::npos) Tell(NumberRangeText(*c, text));
        return Invalid;
      case TNumberEntry::OutOfRange: break;
    }
    Tell(NumberRangeText(*c, text));
    return Invalid;
  }
  // Qt calls this when editing ends on text that validate did not accept, and then validates the
  // result again. With 250 held and the field emptied, Input becomes "250" without a message.
  // held_ moves on only with text that was taken, so what is put back has passed the check before.
  void fixup(QString& Input) const override {
    const TEditControl* c = model_.Control(name_);
    if (!c || CheckNumberEntry(*c, Input.toStdString()) == TNumberEntry::Taken) return;
    // the value the field refuses (serial send identifier 1) is told
    if (!Input.isEmpty() && Input != "-") Tell(NumberRangeText(*c, Input.toStdString()));
    Input = held_;
  }

 private:
  // Queued, because a message box opened inside validate would run in the middle of the key's
  // handling. telling_ stays set until the box has closed, so further refused keys do not pile up
  // more boxes. The validator is the context object of the call: if its field is deleted first,
  // the message is dropped with it.
  void Tell(const std::string& Message) const {
    if (telling_) return;
    telling_ = true;
    QMetaObject::invokeMethod(
        const_cast<TInterfaceNumberValidator*>(this),
        [this, Message] {
          if (model_.Message) model_.Message(Message);
          telling_ = false;
        },
        Qt::QueuedConnection);
  }
  TInterfaceEditModel& model_;
  std::string name_;
  // Mutable because Qt declares validate and fixup const, yet both have to remember something
  // between keys.
  mutable QString held_;
  mutable bool telling_ = false;
};

}  // namespace

TfInterfaceEdit::TfInterfaceEdit(QWidget* parent) : TfUniForm("TfInterfaceEdit", "fInterfaceEdit", parent) {
  fInterfaceEdit = this;
  pages_ = new QTabWidget(this);
  general_ = new QWidget;
  auto* generalLayout = new QVBoxLayout(general_);
  form_ = new QFormLayout;
  // every group of the General page centred in the window
  form_->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
  generalLayout->addLayout(form_);
  BuildBluetoothGroup(generalLayout);
  generalLayout->addStretch();
  // The order of the addTab calls counts: other methods address the tabs by the ep constants and
  // use the same number for Model.PageVisible. A page inserted here without its constant would
  // shift the visibility of those behind it.
  pages_->addTab(general_, "General");
  // The page keeps no pointer to the record. It hands in an action, which runs under the lock on
  // the interface found at that moment; false tells it that the interface is gone and the action
  // did not run.
  idPage_ = new TSendIdPage([this](const TSendIdPage::Action& a) {
    return WithInterface([&](TBasicLogger& l, TInterface& i) { a(l, i); });
  });
  idPage_->LongIds = [this] { return Model.LongIds(); };
  // Goes through the HexPrompt member at the time of the call, so a prompt assigned later is used
  // here as well. Without one the answer is false, the same as a cancelled prompt.
  idPage_->HexPrompt = [this](THexRequest& r) { return HexPrompt && HexPrompt(r); };
  idPage_->Report = [this](int code, std::int64_t arg) {
    HeldChange = true;
    SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, code, arg);
  };
  HexPrompt = [this](THexRequest& r) { return AskHexPrompt(this, r); };
  AskChannels = [](std::vector<TGoProChannelItem>& items) {
    return AskGoProChannelsDialog(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr, items);
  };
  pages_->addTab(idPage_, "CAN-IDs");
  auto* daqPage = new QWidget;
  auto* daqLayout = new QVBoxLayout(daqPage);
  daqGrid_ = new QTableWidget(0, 4);
  daqGrid_->setObjectName("DAQ_Grid");
  daqGrid_->setHorizontalHeaderLabels({"DAQ-ID", "DAQ-Size", "Event-ID", "Event-Time"});
  daqGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  daqGrid_->verticalHeader()->hide();
  daqGrid_->setFont(QFont("FixedSys"));
  connect(daqGrid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { DaqDoubleClick(r, c); });
  daqLayout->addWidget(daqGrid_, 0, Qt::AlignHCenter | Qt::AlignTop);
  daqLayout->addStretch();
  pages_->addTab(daqPage, "DAQ-Setting");
  auto* routePage = new QWidget;
  auto* routeOuter = new QVBoxLayout(routePage);
  routeLayout_ = new QVBoxLayout;
  routeLayout_->setSpacing(5);
  routeOuter->addLayout(routeLayout_);
  routeOuter->addStretch();
  pages_->addTab(routePage, "Direct CAN routing");
  auto* loadPage = new QWidget;
  auto* loadLayout = new QVBoxLayout(loadPage);
  busLoad_ = new QLabel;
  maxLoad_ = new QLabel;
  busLoad_->setObjectName("BusLoadLabel");
  maxLoad_->setObjectName("MaxLoadLabel");
  loadGrid_ = new QTableWidget(0, 5);
  loadGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  loadGrid_->verticalHeader()->hide();
  auto* reset = new QPushButton("Reset statistics");
  auto* refresh = new QPushButton("Refresh");
  reset->setObjectName("ResetButton");
  refresh->setObjectName("RefreshButton");
  connect(reset, &QPushButton::clicked, this, [this] { ResetStatistics(); });
  connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
  for (QWidget* w : {static_cast<QWidget*>(busLoad_), static_cast<QWidget*>(maxLoad_),
                     static_cast<QWidget*>(loadGrid_), static_cast<QWidget*>(reset), static_cast<QWidget*>(refresh)})
    loadLayout->addWidget(w, 0, Qt::AlignHCenter);
  pages_->addTab(loadPage, "CAN Load");
  setCentralWidget(pages_);
  // Connected after the tabs were added, so building the window does not count as a choice of
  // page. lastSheet_ takes just the changes made while placingPages_ is 0, which keeps page
  // switches made by the code out of the user's last choice.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int p) {
    if (p == epCanIds && Displayed) idPage_->Fill();
    if (placingPages_ == 0 && p >= 0) lastSheet_ = p;
  });
  Model.Text = EditText;
  Model.FormText = [](int id) {
    if (Translator != nullptr) return Translator->GetFormString("fInterfaceEdit", id);
    return SettingsServices().TranslatorText(id);
  };
  // HeldChange marks an edit that is not yet in the record. HideInterfaceEdit looks at it, so an
  // edit made after a store is still written.
  Model.ReportChange = [this] {
    HeldChange = true;
    SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kInterfaceEditCodeChanged, 0);
  };
  Model.AskYesNo = [this](const std::string& t) { return AskYesNoOverForm(this, t); };
  Model.Message = [](const std::string& t) { ShowMessageHidingStatus(t); };
}

TfInterfaceEdit::~TfInterfaceEdit() {
  if (fInterfaceEdit == this) fInterfaceEdit = nullptr;
}

QWidget* TfInterfaceEdit::Field(const std::string& Name) const {
  auto it = fields_.find(Name);
  return it == fields_.end() ? nullptr : it->second;
}

// With a logger collection the logger is found by its id alone; the kept pointer serves only when
// there is no collection. An index outside the interface list gives null for both results. The
// pointers hold only as long as the caller keeps the lock, so they must not be stored.
TBasicLogger* TfInterfaceEdit::Resolve(TInterface*& Iface) {
  Iface = nullptr;
  TBasicLogger* logger = nullptr;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    if (!loggerId_.Empty()) logger = ResolveLogger(*systems, loggerId_);
  } else {
    logger = loggerWithoutComm_;
  }
  if (!logger || Interface < 0 || static_cast<std::size_t>(Interface) >= logger->Setting.InterfaceSetting.size())
    return nullptr;
  Iface = &logger->Setting.InterfaceSetting[static_cast<std::size_t>(Interface)].Data;
  return logger;
}

// The lock is taken before the logger is looked up and is released after Action has returned, so
// the record cannot be exchanged in between by code that respects the lock. False means that
// Action never ran. Actions should copy out what they need and leave message boxes to the caller,
// as EnteredField does with fromFile.
template <class F>
bool TfInterfaceEdit::WithInterface(F&& Action) {
  TCollectionLock lock;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) lock = systems->Lock();
  TInterface* iface = nullptr;
  TBasicLogger* logger = Resolve(iface);
  if (!logger) return false;
  Action(*logger, *iface);
  return true;
}

// Keeps the logger's id, not its address, when there is a collection, so that a later access finds
// the logger again or learns that it has gone. Clearing both handles first keeps the one of an
// earlier logger from being used.
void TfInterfaceEdit::Open(TBasicLogger& Logger, int Index) {
  loggerWithoutComm_ = nullptr;
  loggerId_ = {};
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    loggerId_ = LoggerObjectId(*systems, Logger);
  } else {
    loggerWithoutComm_ = &Logger;
  }
  Interface = Index;
  Setting = &Logger.Setting;
  // A failed Reload has already closed the editor, so the flags below must stay as Close left
  // them. They are reset only once the new record is shown, because a rebuild replaces any edit
  // the old widgets held.
  if (!Reload()) return;
  Displayed = true;
  Stored = false;
  HeldChange = false;
}

// Copies the record into Model under the lock and builds the widgets after releasing it, since the
// builders below call WithInterface again for their own data. The load page is the exception: it
// is filled inside, while the list it reads is protected. When the interface is gone the editor
// closes and nothing is built.
bool TfInterfaceEdit::Reload() {
  const bool ok = WithInterface([this](TBasicLogger& logger, TInterface& iface) {
    Model.Load(logger.Setting, iface);
    Setting = &logger.Setting;
    loadRows_.clear();
    if (!Model.PageVisible[epCanLoad]) return;
    // sorted in the interface's own list, shares written into it
    TCanLoad* load = nullptr;
    // The load figures sit in a different member depending on the kind of interface. A record of
    // another kind leaves load null and its table is not touched.
    if (auto* can = std::get_if<TCanInterface>(&iface.Additional)) load = &can->CanLoad;
    else if (auto* ccp = std::get_if<TCcpInterface>(&iface.Additional)) load = &ccp->LoadStats;
    else if (auto* v2 = std::get_if<TCcpVariantInterface>(&iface.Additional)) load = &v2->LoadStats;
    if (!load) return;
    loadRows_ = LoadCanLoad(*load, Model.FormText);
    FillLoadPage(*load);
  });
  if (!ok) {
    Close();
    return false;
  }
  BuildGeneralPage();
  idPage_->MarkCol = idPage_->MarkRow = -1;
  pages_->setTabText(epCanIds, Model.Typ == 4 ? "RF-IDs" : "CAN-IDs");
  RefillPages();
  BuildRouteFrames();
  return true;
}

// Like Model.ReportChange, but it names the interface in the message. The argument stays 0 when
// there is no collection or the interface can no longer be found.
void TfInterfaceEdit::RouteEdited() {
  std::int64_t arg = 0;
  WithInterface([&](TBasicLogger& logger, TInterface&) {
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems())
      arg = InterfaceObjectId(*systems, logger, Interface).ToMessageArgument();
  });
  HeldChange = true;
  SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kInterfaceEditCodeChanged, arg);
}

void TfInterfaceEdit::BuildRouteFrames() {
  // The frames go before routes_ is cleared: their handlers index routes_ by the position captured
  // when they were built. routes_ and routeFrames_ therefore have to keep the same length and
  // order, and a frame must not outlive its entry.
  for (QWidget* f : routeFrames_) delete f;
  routeFrames_.clear();
  routes_.clear();
  if (!Model.PageVisible[epRouting]) return;
  WithInterface([&](TBasicLogger& logger, TInterface& iface) {
    if (const auto* list = RouteList(iface))
      for (std::int32_t w : *list) routes_.push_back(LoadRoute(logger.Setting, iface, w));
  });
  for (std::size_t j = 0; j < routes_.size(); ++j) {
    const TRouteFrameState& st = routes_[j];
    auto* frame = new QWidget;
    frame->setObjectName(QString("CanRouteFrame%1").arg(j));
    auto* h = new QHBoxLayout(frame);
    auto* typeGroup = new QGroupBox("CAN-ID type");
    auto* tl = new QHBoxLayout(typeGroup);
    auto* base = new QRadioButton("Base");
    auto* ext = new QRadioButton("Extended");
    base->setObjectName("BaseButton");
    ext->setObjectName("ExtendedButton");
    tl->addWidget(base);
    tl->addWidget(ext);
    (st.Extended ? ext : base)->setChecked(true);
    auto* idGroup = new QGroupBox("CAN-ID");
    auto* il = new QHBoxLayout(idGroup);
    auto* id = new TPictureEdit;
    id->SetRule(RouteIdRule(st));
    id->SetText(RouteIdText(st));
    id->setObjectName("IdField");
    il->addWidget(id);
    auto* busGroup = new QGroupBox("Destination CAN bus");
    auto* bl = new QHBoxLayout(busGroup);
    auto* bus = new QComboBox;
    bus->setObjectName("BusBox");
    for (const auto& b : st.Buses) bus->addItem(Q(b));
    bus->setCurrentIndex(st.Bus);
    bus->setEnabled(st.BusEnabled);
    bl->addWidget(bus);
    // ReadOnly switches off whole groups and with them the fields inside, whatever BusEnabled said
    // for the bus list.
    for (QWidget* w : {static_cast<QWidget*>(typeGroup), static_cast<QWidget*>(idGroup), static_cast<QWidget*>(busGroup)}) {
      h->addWidget(w);
      if (st.ReadOnly) w->setEnabled(false);
    }
    // The two buttons exclude each other, so listening to one is enough: changing from Base to
    // Extended or back toggles it once. The handlers are connected after the first values were
    // set, so building a frame reports no edit. The new type's rule goes in before the text, which
    // is then shown under the rule it belongs to.
    connect(ext, &QRadioButton::toggled, this, [this, j, id](bool on) {
      SetRouteType(routes_[j], on);
      const QSignalBlocker block(id);
      id->SetRule(RouteIdRule(routes_[j]));
      id->SetText(RouteIdText(routes_[j]));
      RouteEdited();
    });
    // Sent for typing only, not for SetText. Text that is no hexadecimal number, such as an
    // emptied field, leaves the route with its last identifier.
    connect(id, &QLineEdit::textEdited, this, [this, j](const QString& t) {
      std::int64_t v = 0;
      if (!EditHex(t.toStdString(), v)) return;
      SetRouteId(routes_[j], v);
      RouteEdited();
    });
    // A value beyond the type's identifiers is taken back when the field is
    // left (the route takes the identifier put back), and the user told.
    id->OnRangeRefused = [this, j] {
      const TPictureRule rule = RouteIdRule(routes_[j]);
      platform::Ui().ShowMessage("\"CAN-ID\" takes values from 0 to " +
                                 IntToHexText(static_cast<std::int32_t>(rule.RangeMax), 1) + ".");
    };
    // Left (also emptied), the field shows the identifier the route holds.
    connect(id, &QLineEdit::editingFinished, this, [this, j, id] {
      // Two cases put the text back: it does not parse, or it parses to another number than the
      // route took. A matching entry stays as typed.
      std::int64_t v = 0;
      if (!EditHex(id->Text(), v) || v != routes_[j].Id) id->SetText(RouteIdText(routes_[j]));
    });
    connect(bus, &QComboBox::currentIndexChanged, this, [this, j](int i) {
      SetRouteBus(routes_[j], i);
      RouteEdited();
    });
    routeLayout_->addWidget(frame, 0, Qt::AlignHCenter);
    routeFrames_.push_back(frame);
  }
}

void TfInterfaceEdit::RefillPages() {
  if (Model.PageVisible[epCanIds]) idPage_->Fill();
  if (Model.PageVisible[epDaq]) FillDaqGrid();
}

namespace {
// Both the type number and the kind of record held have to agree; get_if gives null when they do
// not, so callers must test the result. Types 5 and 6 share the DAQ lists of TCcpInterface, which
// lets the DAQ code treat them alike.
TCcpInterface* CcpOf(TInterface& i) {
  if (i.Typ == 5) return std::get_if<TCcpInterface>(&i.Additional);
  if (i.Typ == 6) return std::get_if<TCcpVariantInterface>(&i.Additional);
  return nullptr;
}
}  // namespace

void TfInterfaceEdit::FillDaqGrid() {
  std::vector<std::array<std::string, 4>> rows;
  // The :: picks the free function that builds the rows; the member of the same name would hide
  // it. The rows are copied out here and the table is filled after the lock is released.
  WithInterface([&](TBasicLogger&, TInterface& iface) {
    if (TCcpInterface* ccp = CcpOf(iface)) rows = ::FillDaqGrid(*ccp, Model.LongIds());
  });
  daqGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 4; ++c)
      daqGrid_->setItem(r, c, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
  LayoutDaqGrid();
}

void TfInterfaceEdit::LayoutDaqGrid() {
  const QFontMetrics fm(daqGrid_->font());
  const int rowHeight = daqGrid_->verticalHeader()->defaultSectionSize();
  const QWidget* page = pages_->widget(epDaq);
  // The header counts as a line, so four DAQ rows are passed on as five. The height is never set
  // below one row plus 2 pixels, even if the page is still too small to give a useful height.
  const TGridGeometry g = DaqGridGeometry(fm.horizontalAdvance("XXXXXXXXXXXXXX"), page->height() - 10, rowHeight,
                                          daqGrid_->rowCount() + 1);
  daqGrid_->setFixedSize(g.Width + 4, std::max(g.Height, rowHeight + 2));
  for (int c = 0; c < 4; ++c) daqGrid_->setColumnWidth(c, g.Columns[static_cast<std::size_t>(c)]);
}

void TfInterfaceEdit::resizeEvent(QResizeEvent* Event) {
  TfUniForm::resizeEvent(Event);
  LayoutDaqGrid();
}

// Only the two identifier columns, 0 and 2, can be edited. The work has three steps: read the old
// value under the lock, ask without it, then lock again and write.
void TfInterfaceEdit::DaqDoubleClick(int Row, int Column) {
  if (Column != 0 && Column != 2) return;
  std::int32_t daqId = 0, event = 0;
  bool exists = false;
  WithInterface([&](TBasicLogger&, TInterface& iface) {
    TCcpInterface* ccp = CcpOf(iface);
    exists = ccp && Row >= 0 && Row < static_cast<int>(::FillDaqGrid(*ccp, false).size());
    if (!exists) return;
    daqId = ccp->DaqIds[static_cast<std::size_t>(Row)];
    event = ccp->EventIds[static_cast<std::size_t>(Row)];
  });
  if (!exists) return;
  // The prompts run with no lock held; the value is written afterwards.
  bool ok = false, accepted = false;
  std::int32_t value = 0;
  if (Column == 0) {
    THexRequest req;
    req.Caption = EditText(4005000);
    req.Label = EditText(4005001) + "  " + std::to_string(Row + 1);
    req.Long = Model.LongIds();
    req.Value = daqId;
    // accepted says that the user confirmed, ok that there is something to write. Confirming the
    // identifier already held gives accepted without ok: no change is reported, but the marked
    // cell still moves on.
    ok = accepted = HexPrompt && HexPrompt(req);
    value = static_cast<std::int32_t>(req.Value);
    if (ok && value == daqId) ok = false;
  } else {
    const auto typed = platform::Ui().AskText("Change event", DaqEventPrompt(daqId), std::to_string(event));
    accepted = typed.has_value();
    if (typed) {
      if (!ParseEventId(*typed, value)) {
        platform::Ui().ShowMessage("'" + *typed + "' is not a valid integer value", platform::MessageKind::Error);
      } else {
        ok = value != event;
      }
    }
  }
  if (ok) {
    // The row is tested again because the lists may have changed while the prompt was open; the
    // answer of the first test no longer counts.
    WithInterface([&](TBasicLogger&, TInterface& iface) {
      TCcpInterface* ccp = CcpOf(iface);
      if (!ccp || Row >= static_cast<int>(::FillDaqGrid(*ccp, false).size())) return;
      (Column == 0 ? ccp->DaqIds : ccp->EventIds)[static_cast<std::size_t>(Row)] = value;
    });
    Model.ReportChange();
    FillDaqGrid();
  }
  if (accepted) {
    // Moves to the next row for quick entry down a column. With 5 rows, row 2 leads to row 3,
    // while row 4 stays because 5 is not below 5.
    const int next = Row + 1 < daqGrid_->rowCount() ? Row + 1 : Row;
    daqGrid_->setCurrentCell(next, Column);
  }
  daqGrid_->setFocus();
}

// Writes Model, the trigger and the edited routes into the record. The result of WithInterface
// only tells that an interface was found at the index, so kindMatches reports separately that it
// is still of the type that was loaded. If either fails the editor closes and the edits are
// dropped, as they do not fit the record now there.
bool TfInterfaceEdit::WriteBack() {
  bool kindMatches = true;
  const bool ok = WithInterface([&](TBasicLogger& logger, TInterface& iface) {
    if (iface.Typ != Model.Typ) {
      kindMatches = false;
      return;
    }
    Model.Store(iface, logger.Setting.LoggerSetting.SamplingRate);
    Model.StoreTrigger(logger.Setting);
    // the routing words: each frame gives back its word, changed only where edited
    if (auto* list = RouteList(iface); list && Model.PageVisible[epRouting])
      for (std::size_t j = 0; j < list->size() && j < routes_.size(); ++j) (*list)[j] = StoreRoute(routes_[j]);
  });
  if (!ok || !kindMatches) {
    Close();
    return false;
  }
  // Counts successful stores. HeldChange is cleared here, but Stored is left to
  // StoreInterfaceEdit.
  ++StoreCalls;
  HeldChange = false;
  return true;
}

void TfInterfaceEdit::EnteredField(const std::string& Name) {
  bool fromFile = false;
  // Only the kind of connection is read under the lock; the hint is shown after it was released.
  // An empty hint shows nothing.
  if (!WithInterface([&](TBasicLogger& logger, TInterface&) { fromFile = logger.Connected() == TConnected::Via_File; }))
    return;
  const std::string hint = Model.EnterHint(Name, fromFile);
  if (!hint.empty()) ShowMessageHidingStatus(hint);
}

// Turns the focus entering a field into EnteredField with the field's name. The filter sits only
// on the fields BuildGeneralPage picked for it, and the event is passed on in each case, so the
// field still gets its focus.
bool TfInterfaceEdit::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn) {
    for (const auto& [name, w] : fields_)
      if (w == Watched) {
        EnteredField(name);
        break;
      }
  }
  return TfUniForm::eventFilter(Watched, Event);
}

// Reload calls this with the lock held, so it must not ask anything or call WithInterface. The
// five header texts, 10350 to 10354, stand in the order of the five cells below; rows marked Sent
// are blue.
void TfInterfaceEdit::FillLoadPage(const TCanLoad& Load) {
  busLoad_->setText(QString::number(Load.BusLoad) + " %");
  maxLoad_->setText(QString::number(Load.MaxLoad) + " %");
  QStringList header;
  for (int id = 10350; id <= 10354; ++id) header << Q(Model.FormText(id));
  loadGrid_->setHorizontalHeaderLabels(header);
  loadGrid_->setRowCount(static_cast<int>(loadRows_.size()));
  for (int r = 0; r < static_cast<int>(loadRows_.size()); ++r) {
    const TCanLoadRow& row = loadRows_[static_cast<std::size_t>(r)];
    const std::string cells[] = {row.Id, row.Timing, row.Count, row.Share, row.Source};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      item->setForeground(row.Sent ? Qt::blue : Qt::black);
      loadGrid_->setItem(r, c, item);
    }
  }
}

void TfInterfaceEdit::Refresh() {
  // After the button's handler, as a key posted to the main window would
  // come: the re-read shows this editor again.
  QMetaObject::invokeMethod(
      this, [this] { if (RefreshLogger) RefreshLogger(); }, Qt::QueuedConnection);
}

void TfInterfaceEdit::ResetStatistics() {
  bool asks = false;
  std::string name;
  if (!WithInterface([&](TBasicLogger& logger, TInterface&) {
        asks = ResetStatisticsAsks(logger.Setting.LoggerSetting.Memory);
        name = logger.Setting.LoggerSetting.Name;
      }))
    return;
  // no lock across the question
  if (asks && !AskYesNoOverForm(this, "This will delete the recorded data of the device " + name)) return;
  // Refresh only queues the re-read, so it begins after this handler has returned and the clear
  // request has been handed over.
  SettingsServices().SendMainWindowMessage(kInterfaceEditMsg1046, kCodeClearMemory, 0);
  Refresh();
}

// Forgets the interface without storing it. With Interface at -1 Resolve finds nothing, so a late
// call of WithInterface returns false instead of reaching the old record. A caller that wants the
// edits kept has to run WriteBack first.
void TfInterfaceEdit::Close() {
  Displayed = false;
  Setting = nullptr;
  Interface = -1;
  loggerId_ = {};
  loggerWithoutComm_ = nullptr;
  hide();
}

void TfInterfaceEdit::UserEditedBox(const std::string& Name, bool Checked) {
  // The question runs on values; the logger's flag is written after it closed.
  bool changed = Model.SettingChangedShown;
  // The model may refuse the change or ask about it, so its result, not the click, is the state
  // the box has to show.
  const bool shown = Model.EditBox(Name, Checked, &changed);
  if (changed && (Name == "HideCanParamsBox" || Name == "HideCanCCPBox"))
    WithInterface([](TBasicLogger& logger, TInterface&) { logger.Setting.SettingChanged = true; });
  if (Name == "LongCanBox" && Model.Typ == 1 && !Checked && !shown) LongIdsSwitchedOff();
  // Read again from the model, since LongIdsSwitchedOff may have ticked the box once more. If the
  // user clears LongCanBox and then cancels a question, Checked is true while the widget is still
  // clear, and the widget is set back. The blocker keeps that setChecked from arriving here as a
  // new edit.
  const bool now = Model.Control(Name) ? Model.Control(Name)->Checked : shown;
  if (auto* b = qobject_cast<QCheckBox*>(Field(Name)); b && b->isChecked() != now) {
    const QSignalBlocker block(b);
    b->setChecked(now);
  }
  // Hiding the current tab makes the tab widget choose another one. The counter keeps that choice
  // out of lastSheet_. It is a counter and not a flag so that nested sections work.
  ++placingPages_;
  for (int p = 0; p < epCount; ++p) pages_->setTabVisible(p, Model.PageVisible[p]);
  --placingPages_;
  if (Name == "LongCanBox" || Name == "CCPLongCanBox" || Name == "ListenOnlyBox") RefillPages();
}

// Works on a copy of the lists: collect under the lock, ask without it, then apply the decision to
// the interface found again. If the interface is gone at the start, no question is asked.
void TfInterfaceEdit::LongIdsSwitchedOff() {
  TLongIdLists lists;
  if (!WithInterface([&](TBasicLogger& logger, TInterface& iface) { lists = LongIdLists(logger.Setting, iface); }))
    return;
  // The questions run with no lock held.
  const TLongIdDecision d = DecideLongIdsOff(lists, [this](int id, const std::string& list) {
    // Without a translator the list is put in by hand: "Delete %1?" with the list "3, 7" becomes
    // "Delete 3, 7?". A text without the mark gets the list at its end.
    std::string text = Translator != nullptr ? Translator->GetStringConstantWithPlaceHolders(id, list) : EditText(id);
    if (Translator == nullptr) {
      if (auto p = text.find("%1"); p != std::string::npos) text.replace(p, 2, list);
      else text += list;
    }
    return AskYesNoOverForm(this, text);
  });
  if (d.Cancelled) {
    // ticked again without a notification
    if (TEditControl* c = Model.Control("LongCanBox")) c->Checked = true;
    return;
  }
  // The ids are gathered while the lock is held and posted after it, one message for each channel
  // that ApplyLongIdsOff returned.
  std::vector<std::int64_t> args;
  WithInterface([&](TBasicLogger& logger, TInterface& iface) {
    for (int i : ApplyLongIdsOff(logger.Setting, iface, lists, d)) {
      TLoggerSystemCollection* systems = CurrentLoggerSystems();
      args.push_back(systems ? ChannelObjectId(*systems, logger, i).ToMessageArgument() : 0);
    }
  });
  for (std::int64_t a : args) SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kInterfaceEditCodeChanged, a);
  // The send identifiers were set to zero, so the user is taken to the page where new ones are
  // entered. The counter keeps this from replacing the page the user chose.
  if (d.ZeroSendIds) {
    Model.PageVisible[epCanIds] = true;
    Model.ActivePage = epCanIds;
    ++placingPages_;
    pages_->setTabVisible(epCanIds, true);
    pages_->setCurrentIndex(epCanIds);
    --placingPages_;
  }
}

void TfInterfaceEdit::BuildGeneralPage() {
  while (form_->rowCount() > 0) form_->removeRow(0);
  // The map holds bare pointers to widgets that were deleted with their form rows above, so it is
  // emptied before anything looks up a field.
  fields_.clear();
  for (const auto& [name, c] : Model.Controls()) {
    if (!c.Visible) continue;
    QWidget* w = nullptr;
    // The handlers capture this copy by value; they live as long as the widget and must not depend
    // on the loop's name.
    const std::string n = name;
    switch (c.What) {
      case TEditControl::Kind::Label: w = new QLabel(Q(c.Text)); break;
      case TEditControl::Kind::Box: {
        auto* b = new QCheckBox(Q(c.Caption));
        b->setChecked(c.Checked);
        b->setEnabled(c.Enabled);
        connect(b, &QCheckBox::toggled, this, [this, n](bool on) { UserEditedBox(n, on); });
        w = b;
        break;
      }
      case TEditControl::Kind::List: {
        auto* l = new QComboBox;
        for (const auto& item : c.Items) l->addItem(Q(item));
        l->setCurrentIndex(c.Index);
        l->setEnabled(c.Enabled);
        // Connected after setCurrentIndex, so that choosing the stored entry is not reported as an
        // edit. The check boxes above keep the same order.
        connect(l, &QComboBox::currentIndexChanged, this, [this, n](int i) {
          Model.EditIndex(n, i);
          SyncFields();
        });
        w = l;
        break;
      }
      default: {
        auto* e = new QLineEdit(Q(c.Text));
        if (c.MaxLength > 0) e->setMaxLength(c.MaxLength);
        if (c.Masked) e->setEchoMode(QLineEdit::Password);
        connect(e, &QLineEdit::textEdited, this, [this, n](const QString& t) {
          Model.EditText(n, SystemText(t));
          SyncFields();  // a label that follows the field (the wait time in ms)
        });
        if (c.Whole) {
          // The starting text becomes the held number, which is what an emptied field returns to
          // before anything valid is typed. The field owns the validator, so both go when the page
          // is rebuilt.
          e->setValidator(new TInterfaceNumberValidator(Model, n, e->text(), e));
          // the number put back into a field left empty is the field's value again
          connect(e, &QLineEdit::editingFinished, this, [this, n, e] {
            // Text put back by fixup does not send textEdited, so the model would keep the
            // unfinished entry. If 250 comes back into an emptied field, the texts differ here and
            // 250 is given to the model again.
            const TEditControl* now = Model.Control(n);
            if (now && now->Text != SystemText(e->text())) {
              Model.EditText(n, SystemText(e->text()));
              SyncFields();
            }
            // and the field shows what the record takes of it
            if (Model.ExitField(n)) {
              const QSignalBlocker block(e);
              e->setText(Q(Model.Control(n)->Text));
              SyncFields();
            }
          });
        }
        w = e;
        break;
      }
    }
    w->setObjectName(Q(name));
    if (name == "BaudRateBox" || name == "RFChannelEdit" || name == "RFChannelNrBox" || name == "OpModeBox")
      w->installEventFilter(this);
    fields_[name] = w;
    // A check box carries its caption itself; repeating it as the row's label would show it twice.
    form_->addRow(c.What == TEditControl::Kind::Box ? QString() : Q(c.Caption), w);
  }
  if (Model.Typ == 10) {
    auto* select = new QPushButton("Select channels");
    select->setObjectName("SelectChannelsButton");
    connect(select, &QPushButton::clicked, this, [this] { SelectGoProChannels(); });
    // This button has no control in the model. It is listed among the fields so that SyncFields
    // can enable it by its name.
    fields_["SelectChannelsButton"] = select;
    form_->addRow(QString(), select);
  }
  SyncFields();
  FillBluetooth();
  // The model's page is set first and the user's last page after it. If that page is hidden for
  // this interface, the model's choice stays.
  ++placingPages_;
  for (int p = 0; p < epCount; ++p) pages_->setTabVisible(p, Model.PageVisible[p]);
  pages_->setCurrentIndex(Model.ActivePage);
  --placingPages_;
  ShowLastSheet();
}

// A last page that is hidden now is skipped but not forgotten: lastSheet_ keeps its value, so the
// page comes back with the next interface that shows it.
void TfInterfaceEdit::ShowLastSheet() {
  if (lastSheet_ < 0 || lastSheet_ >= pages_->count() || !pages_->isTabVisible(lastSheet_)) return;
  ++placingPages_;
  pages_->setCurrentIndex(lastSheet_);
  --placingPages_;
}

// Brings over the enabled state and the label texts after an edit. The text of input fields is
// left alone, so typing is not disturbed by the refresh that each key causes.
void TfInterfaceEdit::SyncFields() {
  for (const auto& [name, w] : fields_) {
    if (name == "SelectChannelsButton") {
      w->setEnabled(Model.SelectChannelsEnabled);
      continue;
    }
    const TEditControl* c = Model.Control(name);
    if (!c) continue;
    w->setEnabled(c->Enabled);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(c->Text));
  }
}

void TfInterfaceEdit::BuildBluetoothGroup(QVBoxLayout* Layout) {
  btGroup_ = new QWidget;
  auto* v = new QVBoxLayout(btGroup_);
  btGrid_ = new QTableWidget(0, 4);
  btGrid_->setObjectName("BtGrid");
  btGrid_->verticalHeader()->hide();
  btGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->addWidget(btGrid_);
  auto* buttons = new QHBoxLayout;
  // Keeps each button under its object name, by which FillBluetooth shows or hides it. Connect and
  // Start share a request, as do Disconnect and Stop: one pair is shown for type 8, the other for
  // type 9.
  auto add = [&](const char* name, const char* caption, std::function<void()> f) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, std::move(f));
    buttons->addWidget(b);
    btButtons_[name] = b;
  };
  add("ScanButton", "Scan for BT peripherals", [this] { BtScan(); });
  add("ConnectButton", "Connect to selected", [this] { BtRequest(true); });
  add("DisconnectButton", "Disconnect from selected", [this] { BtRequest(false); });
  add("StartButton", "Start selected service", [this] { BtRequest(true); });
  add("StopButton", "Stop selected service", [this] { BtRequest(false); });
  v->addLayout(buttons);
  // The table sends this signal for cells filled by the code too. fillingBt_ tells them apart;
  // without it, filling the table would write the names back and report a change.
  connect(btGrid_, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (fillingBt_ || Model.Typ != 9 || c != 1) return;  // only the name column is stored
    const std::string name = SystemText(btGrid_->item(r, c)->text());
    WithInterface([&](TBasicLogger&, TInterface& iface) {
      if (auto* p = std::get_if<TBtPeripheralInterface>(&iface.Additional)) EditBtServiceName(*p, r, name);
    });
    Model.ReportChange();
  });
  Layout->addWidget(btGroup_);
}

void TfInterfaceEdit::FillBluetooth() {
  const bool central = Model.Typ == 8, peripheral = Model.Typ == 9;
  btGroup_->setVisible(central || peripheral);
  if (!central && !peripheral) return;
  fillingBt_ = true;
  std::vector<std::vector<std::string>> rows;
  WithInterface([&](TBasicLogger&, TInterface& iface) {
    if (const auto* c = std::get_if<TBtCentralInterface>(&iface.Additional))
      for (const auto& r : BtCentralRows(*c)) rows.push_back({r.begin(), r.end()});
    if (const auto* p = std::get_if<TBtPeripheralInterface>(&iface.Additional))
      for (const auto& r : BtServiceRows(*p, EditText)) rows.push_back({r.begin(), r.end()});
  });
  // The column count comes before the headers and cells, because both need their columns to exist.
  // Type 8 has four columns and is read-only; type 9 has three.
  btGrid_->setColumnCount(central ? 4 : 3);
  btGrid_->setHorizontalHeaderLabels(central ? QStringList{"Type [hex]", "Name", "State [hex]", "Central HW adress"}
                                             : QStringList{"Type", "Name", "State"});
  btGrid_->setEditTriggers(central ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  btGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
      btGrid_->setItem(r, c, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
  for (const char* n : {"ScanButton", "ConnectButton", "DisconnectButton"}) btButtons_[n]->setVisible(central);
  for (const char* n : {"StartButton", "StopButton"}) btButtons_[n]->setVisible(peripheral);
  fillingBt_ = false;
}

void TfInterfaceEdit::BtScan() { SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kCodeBtScan, 0); }

void TfInterfaceEdit::BtRequest(bool On) {
  // A selected row goes before the current one, which may differ from it. With neither, row is -1
  // and SetBtRequest decides whether anything is done.
  const auto sel = btGrid_->selectionModel() ? btGrid_->selectionModel()->selectedRows() : QModelIndexList{};
  int row = btGrid_->currentRow();
  if (!sel.isEmpty()) row = sel.first().row();
  bool done = false;
  WithInterface([&](TBasicLogger&, TInterface& iface) {
    if (auto* c = std::get_if<TBtCentralInterface>(&iface.Additional)) done = SetBtRequest(c->Peripherals, row, On);
    if (auto* p = std::get_if<TBtPeripheralInterface>(&iface.Additional)) done = SetBtRequest(p->Services, row, On);
  });
  if (!done) return;
  // The request is already in the record, so the change is announced first and then its transfer
  // is asked for. Nothing is posted when no request was set.
  HeldChange = true;
  SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kInterfaceEditCodeChanged, 0);
  SettingsServices().PostMainWindowMessage(kInterfaceEditMsg1046, kCodeApply, 0);
  FillBluetooth();
}

void TfInterfaceEdit::SelectGoProChannels() {
  std::vector<TGoProChannelItem> items;
  if (!WithInterface([&](TBasicLogger& logger, TInterface&) {
        items = GoProChannelItems(logger.Setting, Model.RecordChannels);
      }))
    return;
  // The list as offered is kept beside the one the dialog changes, since ChosenGoProChannels needs
  // both. If it returns no value the model is left as it was.
  const std::vector<TGoProChannelItem> offered = items;
  // no lock while the dialog is open
  if (!AskChannels || !AskChannels(items)) return;
  const auto chosen = ChosenGoProChannels(offered, items);
  if (!chosen) return;
  Model.SetRecordChannels(*chosen);
  SyncFields();
}

void ShowInterfaceEdit(QWidget* Parent, TBasicLogger& Logger, int Interface) {
  if (!fInterfaceEdit) return;
  // Qt hides a widget that gets a new parent, so show has to follow. It comes after Open, because
  // a failed Open leaves the editor closed and there is nothing to show.
  if (Parent && fInterfaceEdit->parentWidget() != Parent) fInterfaceEdit->setParent(Parent);
  fInterfaceEdit->Open(Logger, Interface);
  if (!fInterfaceEdit->Displayed) return;
  if (Parent) fInterfaceEdit->setGeometry(Parent->rect());
  fInterfaceEdit->show();
  // an open identifier prompt stays in front of the docked editor
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* prompt = dynamic_cast<TFGetHex*>(w); prompt && prompt->isVisible()) prompt->raise();
}

void ShowInterfaceEdit(QWidget* Parent, TSetting& Setting, int Interface) {
  if (!fInterfaceEdit) return;
  // Showing again what is shown (the main window's reload) resolves by the
  // kept id: the setting handed in may belong to a logger that has gone.
  if (fInterfaceEdit->Displayed && &Setting == fInterfaceEdit->Setting && Interface == fInterfaceEdit->Interface) {
    if (fInterfaceEdit->Reload()) {
      fInterfaceEdit->Stored = false;
      fInterfaceEdit->HeldChange = false;
    }
    return;
  }
  // From here on Setting is read, so it has to belong to a living logger. A setting without a
  // logger shows nothing.
  auto* logger = static_cast<TBasicLogger*>(Setting.PointerToLogger);
  if (!logger) return;
  ShowInterfaceEdit(Parent, *logger, Interface);
}

// Stored is set only when the record took the edits; a failed WriteBack has closed the editor
// instead.
void StoreInterfaceEdit() {
  if (!fInterfaceEdit || !fInterfaceEdit->Displayed) return;
  if (fInterfaceEdit->WriteBack()) fInterfaceEdit->Stored = true;
}

void HideInterfaceEdit() {
  if (!fInterfaceEdit || !fInterfaceEdit->Displayed) return;
  // A change made after the last store is written too.
  if ((!fInterfaceEdit->Stored || fInterfaceEdit->HeldChange) && !fInterfaceEdit->WriteBack()) return;
  fInterfaceEdit->Close();
}
