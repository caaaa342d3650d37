/*
 * Shows one logger system as tabs: a scrolling page of channel tiles per device, plus sheets for
 * the display and the tables. SetData is the entry point: it compares the system with the one
 * shown, then refreshes the tiles in place or unloads the pages and builds them anew from the
 * layout file. Selecting a page reads a device whose channels are still missing and tells it which
 * channels to transmit. The tile menu writes to the layout file and then forces a rebuild, so page
 * and tile pointers do not outlive a command. building_ keeps tab changes made by code from
 * counting as the user's. The system can vanish while its pages still stand, so SystemAlive is
 * asked before the pages' pointers are followed.
 */
#include "editors/logger/KitFrame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "comm/BasicLogger.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/CommEvents.h"
#include "comm/DownloadService.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/logger/ChannelFrame.h"
#include "editors/logger/ChannelSelect.h"
#include "editors/logger/KitDisplaySheets.h"
#include "editors/logger/KitLayout.h"
#include "editors/logger/KitTableSheets.h"
#include "editors/logger/KitTile.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

// Read when the tile menu opens. While false, the menu offers neither the Properties submenu nor
// the complete hiding of a channel.
std::atomic<bool> KitPropertiesUnlocked{false};

namespace {

// PlaceTiles takes two of these off the page width before it divides the rest into three columns.
constexpr int kBevelWidth = 2;
// Starting the timer again for a new info line restarts the interval, so each info line gets its
// full 15 seconds before the first hint returns.
constexpr int kHintMs = 15000;
// Holds the buttons (y 8, height 30) and, between them, the progress bar (y 6 to 20) with the
// memory text below it (y 24 to 44).
constexpr int kBottomPanelHeight = 46;
// Where the table boxes stand while no display sheet exists.
constexpr int kTableLeft = 10;

QString KitFrameQ(const std::string& s) { return WidgetText(s); }

// Makes names comparable without regard to case when they serve as keys in sets and lists. The
// cast to unsigned char is needed because toupper is undefined for negative char values.
std::string KitUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The fallback covers both a missing translator and an empty entry, so the label gets a text in
// either case.
std::string KitFrameMainFormText(int Number, const std::string& Fallback) {
  if (Translator) {
    std::string entry = Translator->GetFormString("fMarvekMain", Number);
    if (!entry.empty()) return entry;
  }
  return Fallback;
}

const char* kFirstHint = "Right-click in a column and choose \"Insert Channel\" to show a further channel";

// The last channel of that name (case-insensitive).
T_Channel* FindLast(const TBasicLogger& Device, const std::string& Name) {
  const T_Channels* channels = Device.Channels();
  // The loop has no early exit, so with duplicate names a later channel replaces an earlier hit.
  // Null entries are skipped, and a device without a channel list gives null.
  T_Channel* found = nullptr;
  if (channels)
    for (int i = 0; i < channels->Count(); ++i)
      if (T_Channel* c = channels->GetChannel(i); c && SameTextNoCase(c->Data.Name.Name.view(), Name)) found = c;
  return found;
}

// Used for object names. What isalnum accepts depends on the locale, so the extra test below 128
// keeps out letters of an 8-bit code page.
std::string AsciiLettersAndDigits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) out += c;
  return out;
}

// Zero-based, matching the Column argument of AddChannelTile, whereas PopUpColumn counts from 1.
int ColumnOf(TPosition p) { return p == TPosition::pLeft ? 0 : p == TPosition::pMiddle ? 1 : 2; }

// The id is formed under the collection's lock. Without a collection or a logger the result is a
// default id, which callers still post.
TObjectId IdOfLogger(const TBasicLogger* Logger) {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems(); systems && Logger) {
    auto lock = systems->Lock();
    id = LoggerObjectId(*systems, *Logger);
  }
  return id;
}

}  // namespace

// The order matters in two places. The page control must exist before the two sheet objects that
// add their tabs to it, and currentChanged is connected last, so that adding those tabs does not
// run PageControlChange.
TKitFrame::TKitFrame(QWidget* parent) : QFrame(parent) {
  setObjectName("KitFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  HintLabel = new QLabel(KitFrameQ(KitFrameMainFormText(701000, kFirstHint)), this);
  HintLabel->setObjectName("HintLabel");
  layout->addWidget(HintLabel);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  layout->addWidget(PageControl, 1);
  // The bottom panel's controls are placed by FrameResize.
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  BottomPanel->setFixedHeight(kBottomPanelHeight);
  DownloadButton = new QPushButton("&Download", BottomPanel);
  DownloadButton->setObjectName("DownloadButton");
  EmptyButton = new QPushButton("&Empty", BottomPanel);
  EmptyButton->setObjectName("EmptyButton");
  ProgressBar = new QProgressBar(BottomPanel);
  ProgressBar->setTextVisible(false);
  MemoryLabel = new QLabel(BottomPanel);
  MemoryLabel->setAlignment(Qt::AlignCenter);
  // Only the y position, the width and the height set here last; ArrangeBoxes later changes x
  // alone.
  for (QPushButton* b : {DownloadButton, EmptyButton}) b->setGeometry(0, 8, b->sizeHint().width() + 16, 30);
  layout->addWidget(BottomPanel);
  // The panel's own resize places its controls, because the layout can give it its width after the
  // frame's resizeEvent has run.
  BottomPanel->installEventFilter(this);

  HintTimer = new QTimer(this);
  HintTimer->setInterval(kHintMs);
  connect(HintTimer, &QTimer::timeout, this, [this] { HintLabel->setText(KitFrameQ(KitFrameMainFormText(701000, kFirstHint))); });

  KitPopUpMenu = new QMenu(this);
  Insert1 = KitPopUpMenu->addAction("&Insert channel");
  Remove1 = KitPopUpMenu->addAction("&Remove channel");
  HideChannelComplete = KitPopUpMenu->addAction("Hide Channel complete");
  Properties = KitPopUpMenu->addMenu("Properties");
  ParameterVisible = Properties->addAction("Parameter &visible");
  ParameterEnabled = Properties->addAction("Parameter &enabled");
  Calibratable = Properties->addAction("Calibratable");
  ZeroSetable = Properties->addAction("Zero setable");
  RecordingNotSwitchable = Properties->addAction("Recording not switchable");
  for (QAction* a : {ParameterVisible, ParameterEnabled, Calibratable, ZeroSetable, RecordingNotSwitchable})
    a->setCheckable(true);
  // The handlers read the check marks as they were when the menu opened;
  // Qt toggles a checkable item before it reports the click.
  auto before = [](QAction* a, auto fn) {
    // Example: an entry is checked when the menu opens, Qt unchecks it on the click, this line
    // checks it again, and the handler sees it checked. setChecked does not emit triggered, so the
    // handler is not entered twice.
    return [a, fn] {
      a->setChecked(!a->isChecked());
      fn();
    };
  };
  connect(Insert1, &QAction::triggered, this, [this] { Insert1Click(); });
  connect(Remove1, &QAction::triggered, this, [this] { Remove1Click(); });
  connect(HideChannelComplete, &QAction::triggered, this, [this] { HideChannelCompleteClick(); });
  connect(ParameterVisible, &QAction::triggered, this, before(ParameterVisible, [this] { ParameterVisibleClick(); }));
  connect(ParameterEnabled, &QAction::triggered, this, before(ParameterEnabled, [this] { ParameterEnabledClick(); }));
  connect(Calibratable, &QAction::triggered, this, before(Calibratable, [this] { CalibratableClick(); }));
  connect(ZeroSetable, &QAction::triggered, this, before(ZeroSetable, [this] { ZeroSetableClick(); }));
  connect(RecordingNotSwitchable, &QAction::triggered, this,
          before(RecordingNotSwitchable, [this] { RecordingNotSwitchableClick(); }));

  // Both sheet objects are handed the frame's CodedChange flag, the display sheets by reference,
  // so they must be gone before the frame is. The destructor resets them explicitly.
  DisplaySheets = std::make_unique<TKitDisplaySheets>(PageControl, CodedChange);
  TableSheets = std::make_unique<TKitTableSheets>(PageControl, CodedChange);
  // The boxes of these sheets follow the page control's width.
  for (QWidget* sheet : {DisplaySheets->MiniDashSheet, DisplaySheets->BigDashSheet, DisplaySheets->MidiDashSheet,
                         TableSheets->TableSheet, TableSheets->TempCompSheet})
    if (sheet) sheet->installEventFilter(this);
  // Code that rearranges tabs sets building_ and calls PageControlChange itself where one is
  // wanted.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    if (!building_) PageControlChange();
  });
}

TKitFrame::~TKitFrame() {
  // The tab widget reports page changes while it is taken down.
  QObject::disconnect(PageControl, nullptr, this, nullptr);
  HintTimer->stop();
  building_ = true;
  // Must run while the sheet objects still exist, since it hides their sheets through them.
  Unload();
  DisplaySheets.reset();
  TableSheets.reset();
  FreeKitChannelsIni();
}

void TKitFrame::CreateKitChannelsIni(const std::string& FileName) {
  // Writes back and closes a file opened earlier, so the function can be called again with another
  // name.
  FreeKitChannelsIni();
  const std::string name =
      !FileName.empty() ? FileName : (Translator ? Translator->AppDataPath() : std::string()) + "KitChannels.ini";
  // On a fresh account the folder does not exist yet, and every change is
  // saved at once.
  std::error_code ec;
  // A bare file name has no parent path and needs no folder. With the error code passed in, a
  // folder that cannot be made raises no exception.
  const auto folder = std::filesystem::path(name).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  kitChannelsIni_ = std::make_unique<TIniDatei>(name, false);
  // Works on the ini object by reference, so the ini is created first and, in FreeKitChannelsIni,
  // released last.
  kitChannels_ = std::make_unique<TKitChannels>(*kitChannelsIni_);
  kitChannels_->MigrateOlderLayout(KitMasterAddress);
}

void TKitFrame::FreeKitChannelsIni() {
  // Every change was saved when made; only a failed save is tried again.
  if (kitChannelsIni_ && kitChannelsIni_->SomethingChanged()) kitChannelsIni_->SaveToFile(kitChannelsIni_->FileName());
  kitChannels_.reset();
  kitChannelsIni_.reset();
}

void TKitFrame::SetFullLoginReadSet() {
  // Cleared first, so addresses no longer in the layout file drop out. Without a layout file the
  // set stays empty.
  KitFullLoginAddresses.Clear();
  if (kitChannels_)
    for (int address : kitChannels_->FullLoginAddresses()) KitFullLoginAddresses.Include(address);
}

bool TKitFrame::SystemAlive() const {
  // Only the pointer value is compared with the collection's entries and LoggerSystem is never
  // dereferenced, so the question can be asked after the system was deleted.
  if (!LoggerSystem) return false;
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  if (!systems) return true;  // a system shown without running communication (tests, files)
  auto lock = systems->Lock();
  for (int i = 1; i <= systems->Count(); ++i)
    if (systems->GetLoggerSystem(i) == LoggerSystem) return true;
  return false;
}

// ------------------------------------------------------------------ SetData

void TKitFrame::SetData(TLoggerSystem* aLoggerSystem, int aSelectedAddress, bool ForceSetData) {
  // Three outcomes are possible: nothing about the pages changes, the tiles are refreshed in
  // place, or the pages are built anew. The lap channel and the temperature compensation sheet are
  // set again in each case.
  CodedChange = true;
  const int devices = aLoggerSystem ? aLoggerSystem->LoggerAnzahlOhneDisplays() : 0;
  // A logger that left or joined (a search may remove one and find it again,
  // the count unchanged) leaves the pages pointing at what went: they are
  // built anew whenever the system changed.
  const std::uint64_t changes = aLoggerSystem ? aLoggerSystem->Changes() : 0;
  const bool otherSystem = aLoggerSystem != LoggerSystem || changes != shownChanges_;
  const bool rebuild = devices != NumberOfDevices || ForceSetData || KitRefreshOnly || otherSystem;
  // Only the pages of the system shown can be refreshed: a refresh asked
  // for while another system, or none, was shown builds the pages anew (its
  // tiles would name channels that are not this system's).
  const bool refreshOnly = KitRefreshOnly && !otherSystem && devices == NumberOfDevices && !DeviceArray.empty();
  // Assigned only after the comparisons above have used the old values, and before building
  // starts, because FillDeviceArray and SystemAlive read the members.
  LoggerSystem = aLoggerSystem;
  shownChanges_ = changes;
  SelectedAddress = aSelectedAddress;
  NumberOfDevices = devices;
  if (rebuild) {
    Display = nullptr;
    if (LoggerSystem) {
      // A missing logger adds a 0 rather than nothing, so that position k in this list stays
      // logger k + 1.
      std::vector<int> addresses;
      for (int i = 1; i <= LoggerSystem->LoggerAnzahl(); ++i) {
        TBasicLogger* l = LoggerSystem->GetLogger(i);
        addresses.push_back(l ? l->LoggerAdresse() : 0);
        if (l) l->SetLoggerOfChannels();
      }
      // The layout answers with a zero-based position while loggers count from 1: position 2 is
      // GetLogger(3).
      if (auto d = TKitLayout::Display(addresses)) Display = LoggerSystem->GetLogger(*d + 1);
    }
    MasterLogger = LoggerSystem ? LoggerSystem->GetLogger(-1) : nullptr;
    if (MasterLogger) {
      // Fills the recording times that ShowMemoryState shows further down.
      DownloadService().GetRecordingTimes(*MasterLogger, VectorSize, MaxRecordingTime, RecordedTime);
      KitMasterAddress = MasterLogger->LoggerAdresse();
      TableSheets->StoreTMotTableCopy(MasterLogger);
      // Must come before Unload: hiding the sheets keeps the display prepared last, and
      // SetVisibility below needs it to choose the sheet.
      DisplaySheets->Prepare(LoggerSystem, Display);
      if (refreshOnly) {
        // Each tile gets its own channel, column and settings again, so pages, scroll positions
        // and the selected tab survive a refresh.
        for (auto& page : DeviceArray)
          for (TChannelFrame* tile : page.FrameArray)
            tile->SetData(tile->Channel, tile->Position, tile->ShowType, tile->OnOffAble, true);
      } else {
        // Removing and inserting tabs changes the current page several times. With the flag set,
        // none of these steps reads a device or sends a transmit list.
        building_ = true;
        Unload();
        FillDeviceArray();
        BuildChannelTiles();
        building_ = false;
        // Runs after building_ is cleared and leads into PageControlChange, which may read the
        // device and call SetData again. In automatic download mode no page is selected here.
        if (!AutoDownloadMode) SetPageByAdress(SelectedAddress);
      }
      // After the pages are built: unloading them hides the table sheet
      // and makes it forget the system.
      TableSheets->SetTableBox(LoggerSystem, MasterLogger);
      DisplaySheets->SetVisibility();
      ShowMemoryState();
      FrameResize();
    } else if (otherSystem) {
      // The pages of the system shown before would name its devices.
      DisplaySheets->Prepare(nullptr, nullptr);
      building_ = true;
      Unload();
      building_ = false;
    }
  }
  // Reset first, so that no channel of a former system stays behind when there is no master or the
  // master lacks the channel.
  LapGPSChannel = nullptr;
  if (MasterLogger && MasterLogger->Channels()) LapGPSChannel = MasterLogger->Channels()->FindByNameAndTyp("LapGPS", 1);
  TableSheets->SetTempCompSheet(MasterLogger, LapGPSChannel);
  CodedChange = false;
  KitRefreshOnly = false;
}

void TKitFrame::Release() {
  // The display sheets forget the display first: taking a device page away
  // can bring a display sheet to the front, whose show handler reads it.
  if (DisplaySheets) DisplaySheets->Prepare(nullptr, nullptr);
  Unload();
  LoggerSystem = nullptr;
  // Together with the null system and the device count of 0, this equals what SetData works out
  // for a null system, so a later SetData(nullptr) sees no change.
  shownChanges_ = 0;
  MasterLogger = Display = nullptr;
  LapGPSChannel = nullptr;
  NumberOfDevices = 0;
  if (TableSheets) TableSheets->SetTempCompSheet(nullptr, nullptr);
}

void TKitFrame::Unload() {
  // Restored at the end instead of simply cleared, because SetData calls this with the flag
  // already set and goes on building afterwards.
  const bool wasBuilding = building_;
  building_ = true;
  // The clicked tile is about to be deleted. A later tile could be created at the same address and
  // be mistaken for it in MenuTile.
  MenuPopedAt = nullptr;
  // Hidden before the device pages go, so that none of them comes to the
  // front in their place.
  if (DisplaySheets) DisplaySheets->Hide();
  if (TableSheets) TableSheets->Hide();
  for (auto& page : DeviceArray) {
    if (!page.DeviceSheet) continue;
    const int index = PageControl->indexOf(page.DeviceSheet);
    // removeTab only takes the page out of the tab widget and does not delete it, hence the delete
    // that follows.
    if (index >= 0) PageControl->removeTab(index);
    delete page.DeviceSheet;  // with its scroll box, bevels and tiles
  }
  // The entries hold plain pointers to the widgets just deleted.
  DeviceArray.clear();
  building_ = wasBuilding;
}

void TKitFrame::FillDeviceArray() {
  if (!LoggerSystem) return;
  std::vector<int> addresses;
  for (int i = 1; i <= LoggerSystem->LoggerAnzahl(); ++i) {
    TBasicLogger* l = LoggerSystem->GetLogger(i);
    addresses.push_back(l ? l->LoggerAdresse() : 0);
  }
  const bool showDisplays = kitChannels_ && kitChannels_->ShowDisplays();
  // The result holds zero-based positions in the address list, so a 0 entered for a missing logger
  // keeps the later positions right.
  const std::vector<int> pages = TKitLayout::DevicePages(addresses, showDisplays);
  const bool wasBuilding = building_;
  building_ = true;
  int n = 0;
  for (int index : pages) {
    ++n;
    TKitDevice page;
    page.Device = LoggerSystem->GetLogger(index + 1);
    // Created without a parent; insertTab below makes the tab widget its owner until Unload
    // deletes it.
    auto* sheet = new QWidget;
    sheet->setObjectName(QString("DeviceSheet%1").arg(n));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(sheet);
    scroll->setObjectName(QString("ScrollBox%1").arg(n));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area leaves the size of its content alone, since PlaceTiles computes it from the
    // tile heights and the page width.
    scroll->setWidgetResizable(false);
    sheetLayout->addWidget(scroll);
    auto* content = new QWidget;
    content->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(content, &QWidget::customContextMenuRequested, this, [this, content](const QPoint& p) {
      // Prepares the entries before the menu opens. The position is passed in page control
      // coordinates, the menu itself opens at the global one.
      KitPopUpMenuPopup(content, PageControl->mapFromGlobal(content->mapToGlobal(p)));
      KitPopUpMenu->popup(content->mapToGlobal(p));
    });
    scroll->setWidget(content);
    // The bevels are children of the scrolled content, so they move with the tiles and go when the
    // sheet is deleted.
    auto bevel = [&](const char* name, bool vertical) {
      auto* b = new QFrame(content);
      b->setObjectName(QString("%1%2").arg(name).arg(n));
      b->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
      b->setFrameShadow(QFrame::Sunken);
      if (vertical) b->setFixedWidth(kBevelWidth);
      else b->setFixedHeight(kBevelWidth);
      return b;
    };
    page.LeftBevel = bevel("LeftBevel", true);
    page.RightBevel = bevel("RightBevel", true);
    page.DivideBevel = bevel("DivideBevel", false);
    page.DeviceSheet = sheet;
    page.ScrollBox = scroll;
    const std::string caption = page.Device ? page.Device->LoggerName() : std::string();
    // Device pages take the positions from 0 on, which keeps them in front of the display and
    // table sheets already in the tab widget.
    PageControl->insertTab(n - 1, sheet, KitFrameQ(caption));
    PageControl->setTabVisible(n - 1, true);
    // A later resize of the page then runs PlaceTiles for this page.
    sheet->installEventFilter(this);
    DeviceArray.push_back(std::move(page));
  }
  building_ = wasBuilding;
}

int TKitFrame::PageWidth() const {
  // The page area of the tab widget (every sheet gets its size).
  const int w = PageControl->currentWidget() ? PageControl->currentWidget()->width() : 0;
  // A page that has not been laid out yet may report no width; the page control's own width then
  // serves until the next resize places the tiles again.
  return w > 0 ? w : PageControl->width();
}

// Fills each page in two blocks: first the channels the layout file lists, in their stored
// columns, then below a divider the switched-on channels that the file neither lists nor excludes.
void TKitFrame::BuildChannelTiles() {
  // Without the layout file every switched-on channel is placed.
  TMyMemIniFile emptyIni("", false);
  TKitChannels emptyLayout(emptyIni);
  const TKitChannels& kit = kitChannels_ ? *kitChannels_ : emptyLayout;
  // Has to be matched by the restore at the end, since override cursors are stacked.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (auto& page : DeviceArray) {
    if (!page.Device) continue;
    // Hidden while the tiles are created and shown again when the page is complete.
    page.ScrollBox->hide();
    const int address = page.Device->LoggerAdresse();
    // Upper-case names of the channels the second block must leave out, because they are already
    // placed or excluded.
    std::set<std::string> remembered;
    for (const auto& shown : kit.ShownChannels(address)) {
      AddChannelTile(shown.Name, shown.Column, kit.ShowType(address, shown.Name), page);
      remembered.insert(KitUpper(shown.Name));
    }
    for (const auto& name : kit.Excluded(address)) remembered.insert(name);
    // The second block starts level in all columns. With column heights 120, 80 and 40 all become
    // 120, the divider stands at y 125 and the next tiles start at y 128.
    const int common = std::max({page.HeightLeft, page.HeightMiddle, page.HeightRight});
    page.HeightLeft = page.HeightMiddle = page.HeightRight = common;
    page.DivideBevel->hide();
    int n = 0;
    if (const T_Channels* channels = page.Device->Channels()) {
      for (int i = 0; i < channels->Count(); ++i) {
        const T_Channel* c = channels->GetChannel(i);
        if (!c || !c->SwitchedOn() || remembered.count(KitUpper(c->Data.Name.Name.str()))) continue;
        // The divider and its 8 pixels appear only with the first remaining channel, so a page
        // without any shows no empty line.
        if (n == 0) {
          page.DivideBevel->move(5, common + 5);
          page.DivideBevel->show();
          page.HeightLeft += 8;
          page.HeightMiddle += 8;
          page.HeightRight += 8;
        }
        // The remaining channels are dealt out row by row: numbers 0, 1 and 2 go left, middle and
        // right, number 3 goes left again. The -1 stands in place of a stored show type.
        AddChannelTile(c->Data.Name.Name.str(), n % 3, -1, page);
        ++n;
      }
    }
    page.ScrollBox->show();
  }
  QApplication::restoreOverrideCursor();
}

void TKitFrame::AddChannelTile(const std::string& Name, int Column, int ShowType, TKitDevice& Page) {
  if (!Page.Device || !Page.ScrollBox) return;
  T_Channel* channel = FindLast(*Page.Device, Name);
  // A channel named in the layout file that this device does not have gets no tile.
  if (!channel) return;
  QWidget* content = Page.ScrollBox->widget();
  auto* tile = new TChannelFrame(content);
  // The number is the tile count before this tile is added. The first tile of a logger named "Box
  // 1" becomes "ChannelFrame_Box10".
  tile->setObjectName(KitFrameQ("ChannelFrame_" + AsciiLettersAndDigits(Page.Device->LoggerName()) +
                        std::to_string(Page.FrameArray.size())));
  Page.FrameArray.push_back(tile);
  const std::string name = channel->Data.Name.Name.str();
  // A fixed recording is passed on inverted, as the tile's OnOffAble.
  const bool fixed = kitChannels_ && kitChannels_->RecordingFix(Page.Device->LoggerAdresse(), name);
  const TPosition position = Column == 1 ? TPosition::pMiddle : Column == 2 ? TPosition::pRight : TPosition::pLeft;
  tile->SetData(channel, position, ShowType, !fixed, false);
  tile->raise();
  tile->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tile, &QWidget::customContextMenuRequested, this, [this, tile](const QPoint& p) {
    KitPopUpMenuPopup(tile, PageControl->mapFromGlobal(tile->mapToGlobal(p)));
    KitPopUpMenu->popup(tile->mapToGlobal(p));
  });
  tile->ValueShouldAlwayBeVisible = TKitTile::ValueAlwaysVisible(ShowType);
  const int w = PageWidth();
  int* heights[3] = {&Page.HeightLeft, &Page.HeightMiddle, &Page.HeightRight};
  int* counts[3] = {&Page.CountLeft, &Page.CountMiddle, &Page.CountRight};
  if (Column >= 0 && Column <= 2) {
    // The column's height so far is the y of the next tile: at 120, a tile 40 high raises it to
    // 160.
    tile->move(TKitLayout::TileLeft(Column, w), *heights[Column]);
    // Rows count from 0 within a column and run on across the divider. Insert1Click finds the
    // clicked tile by row and column.
    tile->Row = *counts[Column];
    *heights[Column] += tile->height();
    ++*counts[Column];
    tile->show();
  } else {
    tile->Row = -1;  // unplaced: never found by a row
    tile->hide();
  }
}

void TKitFrame::PlaceTiles(TKitDevice& Page) {
  if (!Page.ScrollBox) return;
  const int w = Page.DeviceSheet->width();
  const int h = Page.ScrollBox->viewport()->height();
  // Works on the heights collected while the tiles were added; only horizontal positions change
  // with the width.
  const int tallest = std::max({Page.HeightLeft, Page.HeightMiddle, Page.HeightRight});
  QWidget* content = Page.ScrollBox->widget();
  // At least as high as the viewport, so a right click in the empty area below the last tile still
  // reaches the content and opens the menu.
  content->resize(std::max(w, 1), std::max(tallest + 5, h));
  for (TChannelFrame* tile : Page.FrameArray)
    if (tile->Row >= 0) tile->move(TKitLayout::TileLeft(ColumnOf(tile->Position), w), tile->y());
  // Example: at a width of 604 a column is (604 - 4) / 3 = 200 wide, so the left bevel stands at
  // 200 and the right one at 604 - 200 - 4 = 400.
  const int third = (w - 2 * kBevelWidth) / 3;
  const int bevelHeight = std::max(content->height() - 10, 0);
  Page.LeftBevel->setGeometry(third, 5, kBevelWidth, bevelHeight);
  Page.RightBevel->setGeometry(w - third - 4, 5, kBevelWidth, bevelHeight);
  Page.DivideBevel->setGeometry(5, Page.DivideBevel->y(), std::max(w - 10, 0), kBevelWidth);
  // The bevels go behind the tiles, so they cover none where they overlap.
  Page.LeftBevel->lower();
  Page.RightBevel->lower();
  Page.DivideBevel->lower();
}

void TKitFrame::FrameResize() {
  for (auto& page : DeviceArray) PlaceTiles(page);
  ArrangeBoxes();
}

void TKitFrame::ArrangeBoxes() {
  // Every sheet of the page control has the same client width.
  const int w = PageControl->count() > 0 ? PageControl->widget(0)->width() : PageControl->width();
  // Must come before the table sheets, which line up with the x position the mini sheet's
  // shift-light box receives here.
  if (DisplaySheets) DisplaySheets->ArrangeBoxes(w);
  if (TableSheets) {
    const QGroupBox* miniShift = DisplaySheets ? DisplaySheets->ShiftLightBox(TKitDashKind::Mini) : nullptr;
    TableSheets->ArrangeBoxes(w, miniShift ? miniShift->x() : kTableLeft);
  }
  const int panel = BottomPanel->width();
  DownloadButton->move(10, DownloadButton->y());
  EmptyButton->move(panel - EmptyButton->width() - 10, EmptyButton->y());
  // Example: a panel 600 wide with two buttons of 100 leaves 340, placed from 130 to 470. That is
  // 20 pixels clear of each button. A narrow panel gives 0 instead of a negative width.
  const int middle = std::max(panel - DownloadButton->width() - EmptyButton->width() - 60, 0);
  ProgressBar->setGeometry((panel - middle) / 2, 6, middle, 14);
  MemoryLabel->setGeometry((panel - middle) / 2, 24, middle, 20);
}

bool TKitFrame::IsBoxSheet(const QObject* Object) const {
  // Events can arrive before the constructor has made the sheet objects and after the destructor
  // has dropped them.
  if (!DisplaySheets || !TableSheets) return false;
  return Object == DisplaySheets->MiniDashSheet || Object == DisplaySheets->BigDashSheet ||
         Object == DisplaySheets->MidiDashSheet || Object == TableSheets->TableSheet ||
         Object == TableSheets->TempCompSheet;
}

void TKitFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FrameResize();
}

bool TKitFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only the boxes: a sheet may be resized while the device pages are rebuilt.
  if (event->type() == QEvent::Resize && (watched == BottomPanel || IsBoxSheet(watched))) ArrangeBoxes();
  // A page is matched by its sheet pointer, and the event is passed on afterwards, so the widget
  // still handles its own resize.
  if (event->type() == QEvent::Resize)
    for (auto& page : DeviceArray)
      if (page.DeviceSheet == watched) PlaceTiles(page);
  return QFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------ values, data

// The tiles name channels of the system's devices: once the system is gone
// they are left alone.
void TKitFrame::GetData() {
  if (!SystemAlive()) return;
  for (auto& page : DeviceArray)
    for (TChannelFrame* tile : page.FrameArray) tile->GetData();
  // The sheet's fields are taken over only while it is visible.
  if (TableSheets->TempCompSheetVisible()) TableSheets->GetTempCompDataWithIni();
  DisplaySheets->GetData();
}

void TKitFrame::SetValues() {
  if (!SystemAlive()) return;
  for (auto& page : DeviceArray)
    for (TChannelFrame* tile : page.FrameArray) tile->SetAktualValue();
  ShowMemoryState();
}

void TKitFrame::ReFresh() {
  if (!SystemAlive()) return;
  for (auto& page : DeviceArray) {
    for (TChannelFrame* tile : page.FrameArray) tile->ReFresh();
    // The caption is set again because a logger's name may have changed since the page was built.
    const int index = PageControl->indexOf(page.DeviceSheet);
    if (index >= 0 && page.Device) PageControl->setTabText(index, KitFrameQ(page.Device->LoggerName()));
  }
}

void TKitFrame::UpdateDashValues() {
  if (SystemAlive()) DisplaySheets->UpdateDashValues();
}

void TKitFrame::ShowMemoryState() {
  if (!MasterLogger || !SystemAlive()) return;
  // Keeps the bar's range wide enough: 70 recorded seconds against a maximum of 60 raise the
  // maximum to 70 and show a full bar.
  if (RecordedTime > MaxRecordingTime) MaxRecordingTime = RecordedTime;
  MemoryLabel->setText(KitFrameQ(SecondsToText(RecordedTime) + " / " + SecondsToText(MaxRecordingTime)));
  ProgressBar->setRange(0, MaxRecordingTime);
  ProgressBar->setValue(RecordedTime);
  // Under the other caption the button's enabled state is left alone. Otherwise it needs a
  // connected master with an address below 240 and some sign of recorded data.
  if (DownloadButton->text() != "Memory&dump") {
    const auto& memory = MasterLogger->Setting.LoggerSetting.Memory;
    DownloadButton->setEnabled(MasterLogger->Connected() == TConnected::Via_Comm && MasterLogger->LoggerAdresse() < 240 &&
                               (memory.Pointer > 1 || memory.AktBank > 0 || RecordedTime > 0));
  }
}

// ------------------------------------------------------------------ pages

int TKitFrame::DisplayAddress() const { return Display && SystemAlive() ? Display->LoggerAdresse() : -1; }

// The result points into DeviceArray and is invalid once SetData or Unload has run. It is null
// while a display or table sheet is in front.
TKitDevice* TKitFrame::ActiveDevicePage() {
  QWidget* current = PageControl->currentWidget();
  for (auto& page : DeviceArray)
    if (page.DeviceSheet == current) return &page;
  return nullptr;
}

void TKitFrame::SendTransmitList() {
  if (!SystemAlive()) return;
  auto* ds = dynamic_cast<TLDataSourceComm*>(LoggerSystem->LoggerDataSource());
  // Sending needs an open connection; a system from another kind of data source ends here or at
  // the cast.
  if (!ds || !ds->Comm() || !ds->Comm()->Connected()) return;
  TKitDevice* page = ActiveDevicePage();
  if (!page || !page->Device) return;
  TBasicLogger& device = *page->Device;
  // The list is made anew from the tiles of the active page, so the device transmits what is
  // visible and not what an earlier page needed.
  device.ClearTransmitList();
  for (TChannelFrame* tile : page->FrameArray)
    if (tile->Channel) device.AddChannelNrToTransmitList(static_cast<std::uint16_t>(tile->Channel->Data.User.ChannelNr));
  // The master also sends its recording time when no tile shows it.
  if (&device == MasterLogger)
    if (const T_Channel* rec = FindLast(device, "RecTime"))
      device.AddChannelNrToTransmitList(static_cast<std::uint16_t>(rec->Data.User.ChannelNr));
  ds->SetTransmitList(device.Setting, device.TransmitList);
  ProtWrite("KitFrame: Transmitlist sent: " + TransmitListToHex(device.TransmitList));
}

void TKitFrame::SetPageByAdress(int Adress) {
  if (!SystemAlive()) return;
  for (auto& page : DeviceArray) {
    if (page.Device && page.Device->LoggerAdresse() == Adress) {
      SelectedAddress = Adress;
      const bool wasBuilding = building_;
      // setCurrentWidget reports a change only when the page really changes. Holding the signal
      // back and calling PageControlChange below gives exactly one run in both cases.
      building_ = true;
      PageControl->setCurrentWidget(page.DeviceSheet);
      building_ = wasBuilding;
      // Inside a page change the running one goes on with this page.
      if (pageChangeDepth_ == 0) PageControlChange();
      return;
    }
  }
  // Reached when no device page has this address. The signal is not held back here, so the tab
  // change itself runs PageControlChange.
  if (Adress >= 240)
    if (QWidget* sheet = DisplaySheets->VisibleSheet()) PageControl->setCurrentWidget(sheet);
}

void TKitFrame::PageControlChange() {
  // Reading a device can lead through SetData back to SetPageByAdress. The depth tells that
  // function not to start a second page change.
  ++pageChangeDepth_;
  TKitDevice* page = ActiveDevicePage();
  TBasicLogger* device = page ? page->Device : nullptr;
  if (device && SystemAlive()) {
    // Keeps the logger search from running during the read and the sending; the matching pop
    // follows once the transmit list is out.
    SettingsServices().PushSearchSuspend();
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      auto lock = systems->Lock();
      // The lock covers this call only and is released before the read below.
      systems->SetActiveLogger(device);
    }
    // Only a device whose channels are not read yet takes this branch. Messages 2 and 3 to the
    // main window enclose the read.
    if (!device->Setting.ChannelRead) {
      const int address = device->LoggerAdresse();
      SettingsServices().SendMainWindowMessage(kMsgCommEvent, 2, address);
      if (SystemAlive() && device->LoggerDataSource())
        device->LoggerDataSource()->ReadRestOfIncompleteLogger(device->Setting);
      // Rebuilt whatever the read returned.
      if (SystemAlive()) SetData(LoggerSystem, address, true);
      SettingsServices().SendMainWindowMessage(kMsgCommEvent, 3, 0);
    }
    // Looks up the active page itself, so it uses the new page if the read has rebuilt them.
    SendTransmitList();
    SettingsServices().PopSearchSuspend();
    if (SystemAlive()) {
      const std::string info = device->Setting.LoggerSetting.InfoLine;
      if (!info.empty()) {
        HintLabel->setText(KitFrameQ(device->LoggerName() + ": " + info));
        HintTimer->start();
      }
    }
  }
  // Looked up again because a rebuild above replaces the entries of DeviceArray, which leaves the
  // first pointer invalid.
  page = ActiveDevicePage();
  device = page && SystemAlive() ? page->Device : nullptr;
  // Also posted for a display or table sheet, then with the default id, so the main window learns
  // that no device page is active.
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 11000, IdOfLogger(device).ToMessageArgument());
  --pageChangeDepth_;
}

// ------------------------------------------------------------- tile menu

TChannelFrame* TKitFrame::MenuTile() const {
  // Compares pointers without following MenuPopedAt, which may also be the empty page area; the
  // result is then null.
  for (const auto& page : DeviceArray)
    for (TChannelFrame* tile : page.FrameArray)
      if (tile == MenuPopedAt) return tile;
  return nullptr;
}

void TKitFrame::KitPopUpMenuPopup(QWidget* Clicked, QPoint Pos) {
  // Stays -1 for a click beside the tiles. Insert1Click then finds no tile to insert above.
  PopUpRow = -1;
  int x = Pos.x();
  int w = PageWidth();
  if (TKitDevice* page = ActiveDevicePage()) {
    // Pos counts from the page control's edge, the column from the sheet's.
    x -= page->DeviceSheet->mapTo(PageControl, QPoint(0, 0)).x();
    w = page->DeviceSheet->width();
  }
  // Example: x 250 on a width of 600 gives 750 / 600 = 1, plus 1 is column 2. At the right edge x
  // 600 would give 4 and is limited to 3.
  PopUpColumn = w > 0 ? std::clamp(3 * x / w + 1, 1, 3) : 1;
  MenuPopedAt = Clicked;
  Properties->menuAction()->setVisible(false);
  HideChannelComplete->setVisible(false);
  TChannelFrame* tile = MenuTile();
  if (tile && tile->Channel) {
    PopUpRow = tile->Row;
    // Read once, so that all entries of this menu follow the same state.
    const bool unlocked = KitPropertiesUnlocked;
    Properties->menuAction()->setVisible(unlocked);
    HideChannelComplete->setVisible(unlocked);
    // Bit 0 of the type decides which pair of entries the submenu offers, and the same show type
    // number means different things for the two pairs.
    const bool digital = (tile->Channel->Data.Status.Typ & 0x1) != 0;
    const int type = tile->ShowType;
    ParameterVisible->setVisible(digital && unlocked);
    ParameterEnabled->setVisible(digital && unlocked);
    // For these channels 0 is neither visible nor enabled, 1 is visible only, and other values are
    // both.
    ParameterVisible->setChecked(type != 0);
    ParameterEnabled->setChecked(type != 0 && type != 1);
    Calibratable->setVisible(!digital);
    ZeroSetable->setVisible(!digital);
    // For the other channels 2 leaves only zero setting, 3 only calibration and 4 neither.
    Calibratable->setChecked(type != 2 && type != 4);
    ZeroSetable->setChecked(type != 3 && type != 4);
    RecordingNotSwitchable->setChecked(!tile->OnOffAble);
  }
  Remove1->setEnabled(tile != nullptr);
}

// The forced rebuild deletes the clicked tile and its page, so a command calls this last and uses
// neither afterwards.
void TKitFrame::RebuildAfterCommand() {
  if (SystemAlive()) SetData(LoggerSystem, SelectedAddress, true);
}

void TKitFrame::Insert1Click() {
  TKitDevice* page = ActiveDevicePage();
  if (!page || !page->Device || !kitChannels_ || !SystemAlive()) return;
  std::vector<std::string> names;
  std::optional<std::string> above;
  for (TChannelFrame* tile : page->FrameArray) {
    if (!tile->Channel) continue;
    names.push_back(KitUpper(tile->Channel->Data.Name.Name.str()));
    // PopUpColumn counts from 1 and ColumnOf from 0, hence the - 1. The channel of the clicked
    // tile becomes the one to insert above.
    if (PopUpRow >= 0 && tile->Row == PopUpRow && ColumnOf(tile->Position) == PopUpColumn - 1)
      above = tile->Channel->Data.Name.Name.str();
  }
  // Taken before the chooser opens, because the pages may be rebuilt while it is up and page would
  // then be invalid.
  const int address = page->Device->LoggerAdresse();
  std::string name;
  if (!ChooseChannel(page->Device, kitChannels_->InsertExclusion(names), name)) return;
  // The chooser ran modally: the system may have gone meanwhile.
  if (!SystemAlive()) return;
  kitChannels_->InsertIntoShowChannels(address, name, PopUpColumn, above);
  RebuildAfterCommand();
}

void TKitFrame::Remove1Click() {
  TKitDevice* page = ActiveDevicePage();
  TChannelFrame* tile = MenuTile();
  if (!page || !page->Device || !tile || !tile->Channel || !kitChannels_) return;
  kitChannels_->RemoveFromShowChannels(page->Device->LoggerAdresse(), tile->Channel->Data.Name.Name.str());
  RebuildAfterCommand();
}

void TKitFrame::HideChannelCompleteClick() {
  TKitDevice* page = ActiveDevicePage();
  TChannelFrame* tile = MenuTile();
  if (!page || !page->Device || !tile || !tile->Channel || !kitChannels_) return;
  // The layout file is changed under the device's address and the channel's name, both read before
  // the rebuild deletes the tile.
  kitChannels_->HideComplete(page->Device->LoggerAdresse(), tile->Channel->Data.Name.Name.str());
  RebuildAfterCommand();
}

void TKitFrame::FinishPropertyCommand(int ShowType) {
  TKitDevice* page = ActiveDevicePage();
  TChannelFrame* tile = MenuTile();
  if (!page || !page->Device || !tile || !tile->Channel || !kitChannels_) return;
  // The tile itself is not changed. For a channel listed in the layout file, the rebuild reads the
  // stored type back and gives it to the new tile.
  kitChannels_->WriteShowType(page->Device->LoggerAdresse(), tile->Channel->Data.Name.Name.str(), ShowType);
  RebuildAfterCommand();
}

// The mark shows the state before the click: a visible parameter goes to 0, a hidden one to 1,
// which is visible but not enabled.
void TKitFrame::ParameterVisibleClick() { FinishPropertyCommand(ParameterVisible->isChecked() ? 0 : 1); }

// An enabled parameter falls back to 1 and stays visible. Enabling a hidden one gives 2, which
// makes it visible as well.
void TKitFrame::ParameterEnabledClick() { FinishPropertyCommand(ParameterEnabled->isChecked() ? 1 : 2); }

namespace {
// The reverse of the check marks set in KitPopUpMenuPopup: type 2 shows only "Zero setable"
// checked, and that combination gives 2 again here.
int CalibrationShowType(bool Calibratable, bool ZeroSetable) {
  if (Calibratable && ZeroSetable) return 0;
  if (Calibratable) return 3;
  if (ZeroSetable) return 2;
  return 4;
}
}  // namespace

void TKitFrame::CalibratableClick() {
  // The connection has undone Qt's toggle, so the mark is turned here. From type 0, a click leaves
  // only zero setting and stores 2.
  Calibratable->setChecked(!Calibratable->isChecked());
  FinishPropertyCommand(CalibrationShowType(Calibratable->isChecked(), ZeroSetable->isChecked()));
}

void TKitFrame::ZeroSetableClick() {
  // Turned in the same way: from type 2 a click clears the last mark and stores 4, a second click
  // brings back 2.
  ZeroSetable->setChecked(!ZeroSetable->isChecked());
  FinishPropertyCommand(CalibrationShowType(Calibratable->isChecked(), ZeroSetable->isChecked()));
}

void TKitFrame::RecordingNotSwitchableClick() {
  TKitDevice* page = ActiveDevicePage();
  TChannelFrame* tile = MenuTile();
  if (!page || !page->Device || !tile || !tile->Channel || !kitChannels_) return;
  // The new mark is what gets stored. Checked means the recording is fixed, so the rebuilt tile is
  // not OnOffAble.
  RecordingNotSwitchable->setChecked(!RecordingNotSwitchable->isChecked());
  kitChannels_->WriteRecordingFix(page->Device->LoggerAdresse(), tile->Channel->Data.Name.Name.str(),
                                  RecordingNotSwitchable->isChecked());
  RebuildAfterCommand();
}

// ------------------------------------------------------ calibration sharing

void TKitFrame::CopyCalibratedFormulaIfNeeded(T_Channel* Channel) {
  if (!Channel || !kitChannels_ || !SystemAlive()) return;
  const std::string name = Channel->Data.Name.Name.str();
  for (int address : kitChannels_->CalibrationCopyTargets(name)) {
    DisplaySheets->UpdateDashValues();
    TBasicLogger* device = nullptr;
    for (int i = 1; i <= LoggerSystem->LoggerAnzahl(); ++i)
      if (TBasicLogger* l = LoggerSystem->GetLogger(i); l && l->LoggerAdresse() == address) device = l;
    // A target address without a device or channel list is passed over, and the remaining targets
    // are still served.
    if (!device || !device->Channels()) continue;
    // The first channel of that name with bit 0x4 in its type is taken; a channel of the same name
    // without this bit does not count.
    T_Channel* target = nullptr;
    const T_Channels& channels = *device->Channels();
    for (int i = 0; i < channels.Count() && !target; ++i)
      if (T_Channel* c = channels.GetChannel(i);
          c && (c->Data.Status.Typ & 0x4) && SameTextNoCase(c->Data.Name.Name.view(), name))
        target = c;
    // The source's own device may be among the targets, and the channel found there can be the
    // source itself.
    if (!target || target == Channel) continue;
    // Only these four calculation values are copied; the rest of the target's data stays as it is.
    target->Data.Calc.Multi = Channel->Data.Calc.Multi;
    target->Data.Calc.Divi = Channel->Data.Calc.Divi;
    target->Data.Calc.Offset = Channel->Data.Calc.Offset;
    target->Data.Calc.Calibration = Channel->Data.Calc.Calibration;
    TObjectId id;
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      // The lock ends with this block, so the message is posted without holding it.
      auto lock = systems->Lock();
      id = ChannelObjectId(*systems, *target);
    }
    SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, id.ToMessageArgument());
    // Marks the target device's setting as changed too, since its channel now differs from before.
    device->Setting.SettingChanged = true;
  }
}
