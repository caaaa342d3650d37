/*
 * Builds the tabbed editor for one logger's setting and carries values between its widgets and the
 * TSetting inside the logger. SetData fills the pages while fCodedChange is set, so that signals
 * raised by filling do not count as edits. A user's edit normally runs NameEditChange, which posts
 * a message and sets HeldChange; GetData later writes the fields back, and StoreLogger calls it
 * only while HeldChange is set. Optional pages and boxes are read back only when the logger has
 * them. Most boxes stand without a page layout: PlacePage computes their places whenever a size,
 * text or visibility may have changed.
 */
#include "editors/logger/LoggerSettingFrame.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "frame/NumEditFormat.h"
#include "frame/widgets/NumEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/DownloadService.h"
#include "comm/LDataSourceFile.h"
#include "comm/SuspendStack.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/FlashPatternFrame.h"
#include "editors/logger/LoggerFrameLayout.h"
#include "editors/logger/ShiftLightModuleFrame.h"
#include "editors/logger/ShowFixingSetting.h"
#include "frame/ParamHandler.h"
#include "platform/Cp1252.h"
#include "platform/UiService.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/NumEditFormat.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

// True from the end of ShowLogger until StoreLogger begins. The refills that the replay and record
// buttons start call SetData directly and leave it as it is.
bool LoggerFrameFilled = false;
bool RoutingChangeable = false;

// A replaceable hook, by default asking the download service. The three figures start at 0, so
// whatever the service leaves unset is reported as 0. DrawMemoryBar tests the hook before use, so
// it may also be set to an empty function.
std::function<TRecordingFigures(TBasicLogger&)> TLoggerSettingFrame::RecordingTimes = [](TBasicLogger& l) {
  int vectorSize = 0, maxSeconds = 0, recorded = 0;
  DownloadService().GetRecordingTimes(l, vectorSize, maxSeconds, recorded);
  return TRecordingFigures{vectorSize, maxSeconds, recorded};
};
// Empty until somebody assigns it; DrawMemoryBar then leaves the matching input empty as well.
std::function<TVectorFigures(TBasicLogger&)> TLoggerSettingFrame::VectorSizeAndInterval;

namespace {

// Two numbers a field and the setting hold alike (a float of the setting
// against the double a text reads as).
bool SameFieldValue(double A, double B) { return std::fabs(A - B) <= 1e-6 * std::max(1.0, std::fabs(B)); }

// A number field that holds no digit holds no number yet.
bool HoldsDigit(const QString& Text) {
  // An empty text, a lone "-" and a lone "," all give false, while "-5" gives true. Callers use
  // this to choose between the field's text and startValueHeld_.
  return std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.isDigit(); });
}

// Indexed by TLoggerPage, so the order must follow the enum. "General" stands twice, for
// kGeneralPage and kDDDPage; SetDDDSheet and SetLoggerTabSheets show the one and hide the other.
const char* const kPageCaptions[kLoggerPageCount] = {
    "General", "Channels", "Status", "Memory", "Version", "Communication", "Operation modes", "Debug",
    "Dashboard", "Gap function", "Realtime clock", "General", "Mounting position", "Additional operating modes",
    "LED"};

// Goes through UTF-8 to Cp1252 bytes. The logger name, the info line and the clock texts pass
// through here before they reach the setting.
std::string FrameText(const QString& q) { return platform::Utf8ToCp1252(q.toStdString()); }

// The caption is both the visible row text and the key under which ShowFigures finds the label
// again. It must therefore match the caption in the figure list exactly, and must be unique within
// its map, since a second row with the same caption would take over the entry.
QLabel* AddValue(QFormLayout* form, std::map<std::string, QLabel*>& values, const std::string& caption) {
  auto* value = new QLabel;
  form->addRow(WidgetText(caption), value);
  values[caption] = value;
  return value;
}

// Figures without a label of that caption are skipped, and labels without a figure keep their old
// text. That allows one map to be filled in parts, as MemoryValues is by DrawMemoryBar and by the
// list from MemoryListFigures.
void ShowFigures(std::map<std::string, QLabel*>& values, const TFigureList& figures) {
  for (const auto& [caption, value] : figures) {
    auto it = values.find(caption);
    if (it != values.end()) it->second->setText(WidgetText(value));
  }
}

TNumEdit* NumEdit(int decimals) {
  auto* e = new TNumEdit;
  e->SetNachKomma(static_cast<std::uint8_t>(decimals));
  return e;
}

}  // namespace

TLoggerSettingFrame::TLoggerSettingFrame(QWidget* parent) : QFrame(parent) {
  setObjectName("LoggerSettingFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The pages scroll rather than setting the main window's least size.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  LoggerPageControl = new QTabWidget;
  LoggerPageControl->setObjectName("LoggerPageControl");
  scroll->setWidget(LoggerPageControl);
  layout->addWidget(scroll);
  // The tabs are added in enum order, so a tab's index is its TLoggerPage value. Every index
  // passed to the tab widget relies on this, which is why pages are hidden with setTabVisible and
  // not removed: removing one would shift those behind it.
  for (int p = 0; p < kLoggerPageCount; ++p) {
    Pages[p] = new QWidget;
    LoggerPageControl->addTab(Pages[p], WidgetText(kPageCaptions[p]));
  }
  BuildGeneralPage(Pages[kGeneralPage]);
  BuildPages();
  // Installed only after the builders have run, because a resize caught here leads to PlacePage,
  // which uses the boxes they create.
  for (QWidget* page : Pages) page->installEventFilter(this);
  // Connected late for the same reason: a tab widget reports a new current page as soon as its
  // first tab is added, and LoggerPageControlChange needs the flash-pattern frame that
  // BuildDashboardPage makes.
  connect(LoggerPageControl, &QTabWidget::currentChanged, this, [this] { LoggerPageControlChange(); });
  SetLoggerTabSheets();
}

TLoggerSettingFrame::~TLoggerSettingFrame() = default;

// Creates the boxes of the General page as its direct children. Most fields here only report a
// change and wait for GetData; the wrap-around controls instead write the Mode bit and
// Memory.StopAdresse at once, because the figures beside them are computed from the setting.
void TLoggerSettingFrame::BuildGeneralPage(QWidget* page) {
  // The boxes are placed by PlacePage, not by a layout of the page.
  NameRow = new QWidget(page);
  auto* top = new QHBoxLayout(NameRow);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(new QLabel(WidgetText("Loggername")));
  NameEdit = new QLineEdit;
  NameEdit->setMaxLength(16);
  top->addWidget(NameEdit);
  DownloadButton = new QPushButton(WidgetText("Download (F9)"));
  BitBtn1 = new QPushButton(WidgetText("(F5)"));
  UploadButton = new QPushButton(WidgetText("Upload"));
  EmptyButton = new QPushButton(WidgetText("Empty"));
  for (QPushButton* b : {DownloadButton, BitBtn1, UploadButton, EmptyButton}) top->addWidget(b);
  // textEdited is raised by typing only, not by setText, so filling the field in SetData does not
  // count as an edit. The same holds for clicked and activated, which the other fields use.
  connect(NameEdit, &QLineEdit::textEdited, this, [this] { NameEditChange(); });
  connect(NameEdit, &QLineEdit::editingFinished, this, [this] { NameEditExit(); });

  MemoryBarBox = new QGroupBox(WidgetText(" Memory "), page);
  auto* mf = new QFormLayout(MemoryBarBox);
  MemorySizeLabel = new QLabel;
  MemoryUsedLabel = new QLabel;
  MemoryFreeLabel = new QLabel;
  mf->addRow(WidgetText("Total size"), MemorySizeLabel);
  mf->addRow(WidgetText("Used"), MemoryUsedLabel);
  mf->addRow(WidgetText("Free"), MemoryFreeLabel);
  UntergrundPanel = new QFrame;
  UntergrundPanel->setObjectName("UntergrundPanel");
  UntergrundPanel->setFixedSize(300, 18);
  UntergrundPanel->setFrameShape(QFrame::Panel);
  UntergrundPanel->setFrameShadow(QFrame::Sunken);
  ProgressPanel = new QFrame(UntergrundPanel);
  ProgressPanel->setAutoFillBackground(true);
  MemoryPosBevel = new QFrame(UntergrundPanel);
  MemoryPosBevel->setFrameShape(QFrame::VLine);
  MemoryPosBevel->hide();
  mf->addRow(UntergrundPanel);
  WrapCheckBox = new QCheckBox(WidgetText("Wrap around storage active"));
  mf->addRow(WrapCheckBox);
  connect(WrapCheckBox, &QCheckBox::clicked, this, [this](bool on) {
    NameEditChange();
    if (TSetting* s = Setting()) {
      std::int32_t& mode = s->LoggerSetting.Status.Mode;
      // Only bit 0x8000 changes: Mode 0x0012 becomes 0x8012 when switched on and 0x0012 again when
      // switched off.
      mode = on ? (mode | 0x8000) : (mode & ~0x8000);
      // The slider cannot show fewer blocks than one or more than there
      // are: switched on, the memory takes what the slider shows.
      if (on) s->LoggerSetting.Memory.StopAdresse = WrapAroundBlocks(s->LoggerSetting.Memory);
    }
    // Recomputes the bar from the changed setting and, through UpdateWrapAroundBox, shows or hides
    // the slider's box.
    DrawMemoryBar();
  });

  WrapAroundBox = new QGroupBox(WidgetText(" Wrap around memory / time "), page);
  auto* wf = new QFormLayout(WrapAroundBox);
  WrapSlider = new QSlider(Qt::Horizontal);
  wf->addRow(WrapSlider);
  WrapNumberOfBlocksLabel = new QLabel;
  WrapMemoryLabel = new QLabel;
  WrapTimeLabel = new QLabel;
  wf->addRow(WidgetText("Number of blocks"), WrapNumberOfBlocksLabel);
  wf->addRow(WidgetText("Memory amount"), WrapMemoryLabel);
  wf->addRow(WidgetText("Maximum recording time"), WrapTimeLabel);
  // valueChanged is also raised when UpdateWrapAroundBox sets the range and the value. Without the
  // test of fCodedChange, a value the slider had clamped would go over StopAdresse while the frame
  // is being filled.
  connect(WrapSlider, &QSlider::valueChanged, this, [this](int value) {
    if (fCodedChange) return;
    // A drag raises this signal for step after step. ChangeSent stays set from the first reported
    // edit until the next SetData, so the main window is not sent a message for each step.
    if (!ChangeSent) NameEditChange();
    if (TSetting* s = Setting()) {
      s->LoggerSetting.Memory.StopAdresse = value;
      UpdateWrapAroundBox(ComputeWrapAroundBox(s->LoggerSetting));
    }
    // The new texts can change the size the box needs, so the page is placed again.
    PlacePage(kGeneralPage);
  });

  StartCondBox = new QGroupBox(WidgetText("Starting Conditions "), page);
  auto* sg = new QGridLayout(StartCondBox);
  AutomaticModeBox = new QCheckBox(WidgetText("Automatic Mode"));
  sg->addWidget(AutomaticModeBox, 0, 0, 1, 3);
  auto* after = new QGroupBox(WidgetText(" Start after "));
  auto* ah = new QHBoxLayout(after);
  DistanceButton = new QRadioButton(WidgetText("Distance"));
  TimeButton = new QRadioButton(WidgetText("Time"));
  UserButton = new QRadioButton(WidgetText("Userdefine"));
  for (QRadioButton* b : {DistanceButton, TimeButton, UserButton}) {
    ah->addWidget(b);
    connect(b, &QRadioButton::clicked, this, [this] { StartChoiceClick(); });
  }
  sg->addWidget(after, 1, 0, 1, 3);
  StartValueEdit = NumEdit(1);
  DimensionLabel = new QLabel;
  ChannelNrBox = new QComboBox;
  sg->addWidget(StartValueEdit, 2, 0);
  sg->addWidget(DimensionLabel, 2, 1);
  sg->addWidget(new QLabel(WidgetText("measured at channel")), 3, 0);
  sg->addWidget(ChannelNrBox, 3, 1, 1, 2);
  connect(AutomaticModeBox, &QCheckBox::clicked, this, [this] { StartValueEditChange(); });
  // A number: a letter is not taken; left empty, it shows the last number again.
  StartValueEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(R"(\s*-?[0-9]*([.,][0-9]*)?\s*)"), StartValueEdit));
  // textChanged, unlike textEdited, also sees what the program puts into the field.
  // startValueHeld_ is therefore the last number shown, whether it came from the setting or from
  // the user, and is what an emptied field falls back on.
  connect(StartValueEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (HoldsDigit(t)) startValueHeld_ = t;
  });
  // startValueTyped_ marks typing that has not yet been corrected by leaving the field.
  // StoreLogger looks at it, because the page can be left while the cursor is still in the field.
  connect(StartValueEdit, &QLineEdit::textEdited, this, [this] {
    startValueTyped_ = true;
    StartValueEditChange();
  });
  connect(StartValueEdit, &QLineEdit::editingFinished, this, [this] { StartValueEditExit(); });
  // The row picked is used as the index into the channel list, so the items that
  // FillStartConditions adds have to stand in channel order. Without a setting or a channel list
  // the dimension is cleared.
  connect(ChannelNrBox, &QComboBox::activated, this, [this](int index) {
    const T_Channels* ch = Setting() ? Setting()->ChannelSetting.get() : nullptr;
    const T_Channel* c = ch ? ch->GetObject(index) : nullptr;
    DimensionLabel->setText(c ? WidgetText(c->Data.Name.Dimension.str()) : QString());
    StartValueEditChange();
  });

  ReplayGroup = new QGroupBox(WidgetText(" Replay functions "), page);
  auto* rh = new QHBoxLayout(ReplayGroup);
  // Play, Pause, Stop and Rec stay down and exclude each other through the button group. "<<" and
  // ">>" carry None: they are not checkable, and are kept out of both the group and the
  // ReplayButtons map, which has one button per state.
  const std::pair<TReplayDown, const char*> buttons[] = {{TReplayDown::Play, "Play"}, {TReplayDown::Pause, "Pause"},
                                                         {TReplayDown::Stop, "Stop"}, {TReplayDown::None, "<<"},
                                                         {TReplayDown::None, ">>"},   {TReplayDown::Rec, "Rec"}};
  auto* group = new QButtonGroup(ReplayGroup);
  group->setExclusive(true);
  for (const auto& [down, caption] : buttons) {
    auto* b = new QPushButton(WidgetText(caption));
    b->setCheckable(down != TReplayDown::None);
    if (down != TReplayDown::None) {
      group->addButton(b);
      ReplayButtons[down] = b;
    }
    rh->addWidget(b);
    const std::string c = caption;
    // The action is chosen by the literal caption, not by the text the button shows, so a caption
    // changed in the table above must be changed here too. The last branch takes whatever matched
    // nothing else, which is only "<<".
    connect(b, &QPushButton::clicked, this, [this, c] {
      if (c == "Rec") RecButtonClick();
      else if (c == "Play") ReplayButtonClick(TReplayButton::Play);
      else if (c == "Pause") ReplayButtonClick(TReplayButton::Pause);
      else if (c == "Stop") ReplayButtonClick(TReplayButton::Stop);
      else if (c == ">>") ReplayButtonClick(TReplayButton::Forward);
      else ReplayButtonClick(TReplayButton::Back);
    });
  }
}

// Boxes registered here are stacked by PlacePage in the order of the calls. A box created directly
// on a page has to be added to pageBoxes_ by hand, or be named in PlacePage, to get a place.
QGroupBox* TLoggerSettingFrame::AddPageBox(int page, const char* caption) {
  auto* box = new QGroupBox(WidgetText(caption), Pages[page]);
  pageBoxes_[page].push_back(box);
  return box;
}

void TLoggerSettingFrame::BuildPages() {
  // Channels
  {
    auto* f = new QFormLayout(AddPageBox(kChannelsPage));
    SamplingCombo = new QComboBox;
    SamplingCombo->setEditable(true);
    f->addRow(WidgetText("Samplingrate [Hz]"), SamplingCombo);
    AddValue(f, ChannelValues, "Recordable Channels");
    AddValue(f, ChannelValues, "Additional Channels");
    RateArrayGroup = new QGroupBox(Pages[kChannelsPage]);
    pageBoxes_[kChannelsPage].push_back(RateArrayGroup);
    // The layout stays empty until SetRateArrayGroup fills it with one radio button per rate item.
    new QVBoxLayout(RateArrayGroup);
    RateButtons = new QButtonGroup(RateArrayGroup);
    connect(RateButtons, &QButtonGroup::idClicked, this, [this] { NameEditChange(); });
  }
  // Status
  {
    auto* f = new QFormLayout(AddPageBox(kStatusPage));
    for (const char* c : {"Typ", "Subtyp", "Status", "Error", "Resets", "Totalresets"}) AddValue(f, StatusValues, c);
    // A label has no click signal, so eventFilter catches the mouse press that opens the error
    // report.
    StatusValues["Error"]->installEventFilter(this);
    ModeGroup = AddPageBox(kStatusPage, " Mode ");
    auto* mv = new QVBoxLayout(ModeGroup);
    // Box i stands for kModeBits[i]. ModeView and StoreModeBits exchange the boxes by index alone,
    // so the captions must keep that order.
    const char* captions[6] = {"CAN-routing active",    "Send channels on CAN-bus", "Acknowledge CAN-message",
                               "Enable status report", "Use Intel-format",         "CAN Bus filter active"};
    for (int i = 0; i < 6; ++i) {
      ModeBoxes[i] = new QCheckBox(WidgetText(captions[i]));
      mv->addWidget(ModeBoxes[i]);
      connect(ModeBoxes[i], &QCheckBox::clicked, this, [this] { NameEditChange(); });
    }
    auto* buttons = new QWidget(Pages[kStatusPage]);
    pageBoxes_[kStatusPage].push_back(buttons);
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    FactoryButton = new QPushButton(WidgetText("Factory setting"));
    DealerButton = new QPushButton(WidgetText("Dealer setting"));
    bh->addWidget(FactoryButton);
    bh->addWidget(DealerButton);
    connect(FactoryButton, &QPushButton::clicked, this, [this] {
      if (Setting()) ShowFixingSetting(window(), Setting()->FactorySetting);
    });
    connect(DealerButton, &QPushButton::clicked, this, [this] {
      if (Setting()) ShowFixingSetting(window(), Setting()->DealerSetting);
    });
  }
  // Memory
  {
    // "Error" is also a caption on the Status page; the two do not collide because each page has
    // its own map of labels.
    auto* f = new QFormLayout(AddPageBox(kMemoryPage));
    for (const char* c : {"Akt Bank", "Pointer", "Error", "StopAdresse", "Memory runs", "Compression",
                          "Number of banks", "Blocksize", "Vectorsize", "Lost space in Sector", "Data rate",
                          "Max. recordingtime", "Remaining recordingtime"})
      AddValue(f, MemoryValues, c);
    // Stands on the Memory page but belongs to the Mode bits: ModeView says how it is shown and
    // StoreModeBits writes it back together with the six Mode boxes.
    VarCANBox = new QCheckBox(WidgetText("Variable CAN resolution"));
    f->addRow(VarCANBox);
    connect(VarCANBox, &QCheckBox::clicked, this, [this] { NameEditChange(); });
  }
  // Version: placed by VersionPage.
  {
    // The three boxes share the VersionValues map, so a caption must be unique across all of them,
    // which is why the boot rows carry "Boot" in theirs. The boxes are not in pageBoxes_, as
    // PlacePage lists them by name.
    QWidget* page = Pages[kVersionPage];
    HardwareBox = new QGroupBox(WidgetText(" Hardware "), page);
    FirmwareBox = new QGroupBox(WidgetText(" Firmware "), page);
    BootBox = new QGroupBox(WidgetText("Boot-Firmware"), page);
    auto* hf = new QFormLayout(HardwareBox);
    for (const char* c : {"Seriennr.", "Quartz", "HW Version", "HW Revision"}) AddValue(hf, VersionValues, c);
    auto* ff = new QFormLayout(FirmwareBox);
    for (const char* c : {"Date", "Time", "Typ", "Softwarenr.", "HW Type", "Version", "Revision", "FW-Nr.", "Firmware",
                          "Kernelversion", "Min Telvano"})
      AddValue(ff, VersionValues, c);
    auto* bf = new QFormLayout(BootBox);
    for (const char* c : {"Bootsoftwarenr.", "Boot type", "Boot Revision", "Boot firmware"})
      AddValue(bf, VersionValues, c);
    ModuleListGroup = new QGroupBox(page);
    ModuleListMemo = new QPlainTextEdit;
    ModuleListMemo->setReadOnly(true);
    (new QVBoxLayout(ModuleListGroup))->addWidget(ModuleListMemo);
    InfoLineGroup = new QGroupBox(WidgetText("Info line"), page);
    InfoLineEdit = new QLineEdit;
    InfoLineEdit->setMaxLength(128);
    // Room for the 128 characters the line holds.
    InfoLineEdit->setMinimumWidth(QFontMetrics(InfoLineEdit->font()).averageCharWidth() * 64);
    (new QVBoxLayout(InfoLineGroup))->addWidget(InfoLineEdit);
    connect(InfoLineEdit, &QLineEdit::textEdited, this, [this] { NameEditChange(); });
    connect(InfoLineEdit, &QLineEdit::editingFinished, this, [this] { NameEditExit(); });
  }
  // Communication
  {
    auto* f = new QFormLayout(AddPageBox(kCommPage));
    for (const char* c : {"Adress", "COM-Baud", "DTX-Baud", "Buffersize", "Possible COM-Rates"})
      AddValue(f, CommValues, c);
  }
  // Operation modes
  {
    auto* f = new QFormLayout(AddPageBox(kOpModePage));
    OpModeBox = new QComboBox;
    f->addRow(OpModeBox);
    connect(OpModeBox, &QComboBox::activated, this, [this] { NameEditChange(); });
  }
  // Debug
  {
    DebugGrid = new QTableWidget(0, 3);
    DebugGrid->setFont(QFont("FixedSys"));
    DebugGrid->setHorizontalHeaderLabels({"", "Hex", "Dez"});
    DebugGrid->verticalHeader()->hide();
    DebugGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DebugGrid->setParent(Pages[kDebugPage]);
    pageBoxes_[kDebugPage].push_back(DebugGrid);
  }
  // Gap function
  {
    auto* f = new QFormLayout(AddPageBox(kGapPage));
    GapTrackLengthEdit = NumEdit(0);
    GapTrackLengthEdit->setObjectName("GapTrackLengthEdit");
    GapTrackLengthEdit->setMaxLength(6);
    GapUpdateBox = new QCheckBox(WidgetText("Update gap function when faster laptime is received"));
    GapExpLaptimeEdit = NumEdit(0);
    GapExpLaptimeEdit->setObjectName("GapExpLaptimeEdit");
    GapExpLaptimeEdit->setMaxLength(6);
    GapResetBox = new QCheckBox(WidgetText("Reset gap function at power on"));
    f->addRow(WidgetText("Tracklength [m]"), GapTrackLengthEdit);
    f->addRow(GapUpdateBox);
    f->addRow(WidgetText("Fastest expected laptime [s]"), GapExpLaptimeEdit);
    f->addRow(GapResetBox);
    for (TNumEdit* e : {GapTrackLengthEdit, GapExpLaptimeEdit}) {
      // Whole metres and seconds, up to 6 digits.
      e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      connect(e, &QLineEdit::textEdited, this, [this] { NameEditChange(); });
      connect(e, &QLineEdit::editingFinished, this, [this] { GapEditExit(); });
    }
    for (QCheckBox* b : {GapUpdateBox, GapResetBox})
      connect(b, &QCheckBox::clicked, this, [this] { NameEditChange(); });
    // These buttons change no field and mark no edit. They only post a message to the main window
    // with their own code as the last argument: 3 to reset, 1 to load and 2 to save.
    const std::pair<const char*, int> buttons[] = {{"Reset GAP", 3}, {"Load GAP table", 1}, {"Save GAP table", 2}};
    auto* row = new QHBoxLayout;
    for (const auto& [caption, code] : buttons) {
      auto* b = new QPushButton(WidgetText(caption));
      row->addWidget(b);
      // A lambda cannot capture a structured binding before C++20, hence the plain copy.
      const int c = code;
      connect(b, &QPushButton::clicked, this,
              [c] { SettingsServices().PostMainWindowMessage(kMsgCommEvent, 12000, c); });
    }
    f->addRow(row);
  }
  // Realtime clock
  {
    auto* g = new QGridLayout(AddPageBox(kClockPage));
    // Index i means the same field here as in ClockTexts, SystemTimeTexts and StoreClock: year
    // first, seconds last. The year takes 4 digits, the others 2.
    const char* captions[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const char* names[6] = {"YearEdit", "MonthEdit", "DayEdit", "HourEdit", "MinuteEdit", "SecondEdit"};
    for (int i = 0; i < 6; ++i) {
      ClockEdits[i] = new QLineEdit;
      ClockEdits[i]->setObjectName(names[i]);
      ClockEdits[i]->setMaxLength(i == 0 ? 4 : 2);
      // The clock stores digits only: a letter is not taken, so the field
      // never shows what the clock would not get.
      ClockEdits[i]->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ClockEdits[i]));
      // As wide as the digits the field holds.
      ClockEdits[i]->setFixedWidth(QFontMetrics(ClockEdits[i]->font()).horizontalAdvance(QString(i == 0 ? 7 : 5, '0')));
      g->addWidget(new QLabel(WidgetText(captions[i])), 0, i);
      g->addWidget(ClockEdits[i], 1, i);
      connect(ClockEdits[i], &QLineEdit::textEdited, this, [this] { NameEditChange(); });
    }
    auto* now = new QPushButton(WidgetText("Insert System Time"));
    g->addWidget(now, 2, 0, 1, 6);
    connect(now, &QPushButton::clicked, this, [this] { Button1Click(); });
  }
  // Calibration file
  {
    auto* f = new QFormLayout(AddPageBox(kDDDPage));
    for (const char* c : {"Folder", "Number of channels", "Logger name", "Length", "Mileage"})
      AddValue(f, DDDValues, c)->setText("n.a.");
  }
  // Mounting position
  {
    auto* f = new QFormLayout(AddPageBox(kMountPosPage));
    const char* captions[3] = {"Angle X [deg]", "Angle Y [deg]", "Angle Z [deg]"};
    // Angles in hundredths of a degree (a SmallInt), the regression in
    // seconds; a value beyond the range is taken back and the user told.
    const auto masked = [&](const char* caption, const char* mask, double lo, double hi) {
      auto* e = new TPictureEdit;
      TPictureRule rule;
      rule.Mask = mask;
      // The mask's length also limits the typing: "####.##" allows 7 characters, just enough for
      // "-327.68".
      rule.MaxLength = static_cast<int>(rule.Mask.size());
      rule.HasRange = true;
      rule.RangeMin = lo;
      rule.RangeMax = hi;
      e->SetRule(rule);
      // The value put back reaches the setting as an edit.
      e->OnRangeRefused = [caption, lo, hi] {
        platform::Ui().ShowMessage(std::string("\"") + caption + "\" takes values from " + FormatC("%g", lo) + " to " +
                                   FormatC("%g", hi) + ".");
      };
      f->addRow(WidgetText(caption), e);
      connect(e, &QLineEdit::textEdited, this, [this] { NameEditChange(); });
      connect(e, &QLineEdit::editingFinished, this, [this] { MountPosEditExit(); });
      return e;
    };
    // The limits are those of the 16-bit angle in hundredths of a degree: -32768 is -327.68 and
    // 32767 is 327.67. A wider range would let in angles the setting cannot hold.
    for (int i = 0; i < 3; ++i) AngleEdits[i] = masked(captions[i], "####.##", -327.68, 327.67);
    RegressionEdit = masked("Regression [sec]", "##.###", -99, 99);
  }
  BuildDashboardPage(Pages[kDashboardPage]);
  ShiftLightModuleFrame = new TShiftLightModuleFrame;
  (new QVBoxLayout(Pages[kLedPage]))->addWidget(ShiftLightModuleFrame);
  // Additional operation modes: placed by ArrangeAddOpModes.
  for (int g = 0; g < AdditionalOpModeGroups; ++g) {
    OpModeFrames[g] = new QGroupBox(Pages[kAddOpModePage]);
    // All frames need the same size, because ArrangeAddOpModes measures only the first one and
    // lays out the others by it.
    OpModeFrames[g]->setFixedSize(220, 56);
    OpModeCombos[g] = new QComboBox;
    (new QVBoxLayout(OpModeFrames[g]))->addWidget(OpModeCombos[g]);
    // SetData shows the frames of the groups that the logger really has.
    OpModeFrames[g]->hide();
    connect(OpModeCombos[g], &QComboBox::activated, this, [this] { NameEditChange(); });
  }
}

void TLoggerSettingFrame::BuildDashboardPage(QWidget* page) {
  // Placed by PlacePage: the two boxes and, while it stands here, the
  // flash-pattern frame.
  DashboardBox = new QGroupBox(WidgetText(" Dashboard parameter "), page);
  auto* df = new QFormLayout(DashboardBox);
  DisplayStatusLabel = new QLabel;
  PageCountLabel = new QLabel;
  PageBox = new QComboBox;
  df->addRow(WidgetText("Status"), DisplayStatusLabel);
  df->addRow(WidgetText("Number of pages"), PageCountLabel);
  df->addRow(WidgetText("Current page"), PageBox);
  connect(PageBox, &QComboBox::activated, this, [this] { NameEditChange(); });
  ScreenBox = new QGroupBox(WidgetText(" Screen "), page);
  pageBoxes_[kDashboardPage] = {DashboardBox, ScreenBox};
  auto* sf = new QFormLayout(ScreenBox);
  auto bar = [&](const char* caption, int max, TScreenChange change, QLabel** label) {
    auto* b = new QSlider(Qt::Horizontal);
    b->setRange(0, max);
    auto* l = new QLabel(WidgetText(caption));
    if (label) *label = l;
    sf->addRow(l, b);
    // This signal also comes when SetDisplayData sets the bars; ScreenBarChange tells the two
    // cases apart by fCodedChange. Both contrast bars report the same kind of change.
    connect(b, &QSlider::valueChanged, this, [this, change] { ScreenBarChange(change); });
    return b;
  };
  // The maximum of 1 is only a start value; SetDisplayData replaces it with what the logger's
  // display offers.
  BackLightBar = bar("Backlight", 1, TScreenChange::BackLight, nullptr);
  ContrastMatrixBar = bar("Contrast Matrix", 31, TScreenChange::Contrast, nullptr);
  BrightnessBar = bar("Brightness", 255, TScreenChange::Brightness, nullptr);
  ContrastSegmentBar = bar("Contrast Segment", 31, TScreenChange::Contrast, &SegmentLabel);
  // The box ends 10 pixels below the lowest bar shown (hidden rows take no
  // room), and keeps its height.
  const QMargins m = sf->contentsMargins();
  // The group box's own bottom margin and that of the layout add up to 10: with 3 from the box the
  // layout adds 7, and with 12 it adds 0 and not a negative margin.
  sf->setContentsMargins(m.left(), m.top(), m.right(), std::max(0, 10 - ScreenBox->contentsMargins().bottom()));
  FlashPatternFrame = new TFlashPatternFrame(page);
  ScreenTimer = new QTimer(this);
  ScreenTimer->setSingleShot(true);
  // Each movement of a bar restarts these 200 ms, so a drag leads to one transfer after the bar
  // has come to rest, not to one per step.
  ScreenTimer->setInterval(200);
  connect(ScreenTimer, &QTimer::timeout, this, [this] { ScreenTimerTimer(); });
}

// Expects a logger and a set fCodedChange, both of which SetData provides; without the flag each
// setValue below would count as an edit and start the timer.
void TLoggerSettingFrame::SetDisplayData() {
  TLoggerSetting& s = Logger->Setting.LoggerSetting;
  const TDashboardView d = DashboardView(s);
  // Has to come before setValue: a slider clamps to its range, so a backlight of 5 would turn into
  // 1 under a maximum of 1.
  BackLightBar->setMaximum(d.BackLightMax);
  DisplayStatusLabel->setText(WidgetText(d.StatusText));
  PageCountLabel->setText(QString::number(d.PageCount));
  PageBox->clear();
  for (int i = 1; i <= d.PageCount; ++i) PageBox->addItem(QString::number(i));
  // CurrentPage counts from 0 while the items are numbered from 1: a value of 2 selects the item
  // "3".
  PageBox->setCurrentIndex(d.CurrentPage);
  BackLightBar->setValue(d.BackLight);
  ContrastMatrixBar->setValue(d.ContrastMatrix);
  ContrastSegmentBar->setValue(d.ContrastSegment);
  BrightnessBar->setValue(d.Brightness);
  // A hidden bar's row (with its caption) takes no room in the box.
  auto show = [](QSlider* b, bool on) {
    if (auto* form = qobject_cast<QFormLayout*>(b->parentWidget()->layout())) form->setRowVisible(b, on);
    else b->setVisible(on);
  };
  show(BackLightBar, d.BackLightVisible);
  show(ContrastMatrixBar, d.MatrixVisible);
  show(ContrastSegmentBar, d.SegmentVisible);
  FlashPatternFrame->setVisible(d.FlashFrameVisible);
  if (d.FlashFrameVisible) FlashPatternFrame->SetData(Logger);
  // Taken last, and from the widgets instead of from the view, so a value that a slider clamped
  // does not look like a movement when GetDisplayData compares.
  dashShown_ = DashShown();
}

// The order is page, backlight, matrix contrast, segment contrast, brightness. GetDisplayData
// passes the values on to StoreDashboard by these positions.
std::array<int, 5> TLoggerSettingFrame::DashShown() const {
  return {PageBox->currentIndex(), BackLightBar->value(), ContrastMatrixBar->value(), ContrastSegmentBar->value(),
          BrightnessBar->value()};
}

// Writes only what differs from the last shown state. If just the brightness went from 100 to 120,
// StoreDashboard gets four empty values and 120. The new state then becomes the base, so a second
// call without a movement stores nothing.
void TLoggerSettingFrame::GetDisplayData() {
  TLoggerSetting& s = Logger->Setting.LoggerSetting;
  const std::array<int, 5> now = DashShown();
  if (now != dashShown_) {
    // Each bar not moved keeps what the setting holds, whatever else moved.
    const auto moved = [&](std::size_t i) { return now[i] != dashShown_[i] ? std::optional<int>(now[i]) : std::nullopt; };
    StoreDashboard(s, {moved(0), moved(1), moved(2), moved(3), moved(4)});
    dashShown_ = now;
  }
  // isHidden, and not isVisible, is the right question: a frame on a tab that is not in front is
  // invisible without having been hidden, and its data still has to be read.
  if (!FlashPatternFrame->isHidden()) FlashPatternFrame->GetData();
}

// Also runs while the bars are being filled. Then no edit is reported and the timer stays stopped;
// the kind of change is noted and the tooltips follow the new values. A movement by the user
// starts the waiting time anew.
void TLoggerSettingFrame::ScreenBarChange(TScreenChange Change) {
  ScreenTimer->stop();
  NameEditChange();
  ScreenChange = Change;
  if (!fCodedChange) ScreenTimer->start();
  for (QSlider* b : {BackLightBar, BrightnessBar}) b->setToolTip(QString::number(b->value()));
  const QString contrast = QString::number(ContrastMatrixBar->value()) + " / " + QString::number(ContrastSegmentBar->value());
  ContrastMatrixBar->setToolTip(contrast);
  ContrastSegmentBar->setToolTip(contrast);
}

// Sends the moved value straight to the device, without waiting for GetData. The bars are read now
// and not when the timer was started, so the position they came to rest at is sent.
void TLoggerSettingFrame::ScreenTimerTimer() {
  ScreenTimer->stop();
  if (!Logger || !Logger->LoggerDataSource() || ScreenChange == TScreenChange::None) return;
  TSetting& s = Logger->Setting;
  const int value = ScreenValue(s.LoggerSetting, ScreenChange, BackLightBar->value(), ContrastMatrixBar->value(),
                                ContrastSegmentBar->value(), BrightnessBar->value());
  // The search thread may be talking on the same link: it pauses first.
  SettingsServices().PushSearchSuspend();
  TLoggerDataSource& ds = *Logger->LoggerDataSource();
  // Do not return from inside this switch: the suspend pushed above must be popped again. None was
  // already turned away at the top and stands here only for completeness.
  switch (ScreenChange) {
    case TScreenChange::BackLight: ds.SendBackLightToDisplay(s, value); break;
    case TScreenChange::Brightness: ds.SendBrightnessToDisplay(s, value); break;
    case TScreenChange::Contrast: ds.SendContrastToDisplay(s, value); break;
    case TScreenChange::None: break;
  }
  SettingsServices().PopSearchSuspend();
}

// Null without a logger. The pointer leads into the logger itself, so it must not be kept beyond a
// change of Logger.
TSetting* TLoggerSettingFrame::Setting() const { return Logger ? &Logger->Setting : nullptr; }

// Tells whether the tab is offered for this logger, not whether it is in front. GetData uses it to
// leave the values of pages that are not offered untouched.
bool TLoggerSettingFrame::PageShown(int page) const { return LoggerPageControl->isTabVisible(page); }

// Part of the page for this logger, whichever tab is in front: the tab
// widget hides the pages behind the current one.
bool TLoggerSettingFrame::ShownOnPage(const QWidget* w, int page) const {
  return PageShown(page) && w->isVisibleTo(Pages[page]);
}

// Covers only the fixed pages and the Dashboard. SetData sets the remaining optional pages from
// PageVisibility afterwards.
void TLoggerSettingFrame::SetLoggerTabSheets() {
  LoggerPageControl->setTabVisible(kDDDPage, false);
  for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage})
    LoggerPageControl->setTabVisible(p, true);
  LoggerPageControl->setTabVisible(kDashboardPage, Logger && Logger->IsDisplay());
}

void TLoggerSettingFrame::SetDDDSheet() {
  LoggerPageControl->setTabVisible(kDDDPage, true);
  // Brought to the front before the others are hidden, so that the tab widget does not have to
  // pick a new current page on its own when the current one goes.
  LoggerPageControl->setCurrentIndex(kDDDPage);
  for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage, kDashboardPage})
    LoggerPageControl->setTabVisible(p, false);
  if (!Logger) return;
  const T_Channels* ch = Logger->Channels();
  // A data source of another kind, or none at all, gives a null pointer and so an empty file name;
  // a missing channel list counts as 0 channels.
  const auto* source = dynamic_cast<const TLDataSourceFile*>(Logger->LoggerDataSource());
  const std::string file = source ? source->FileName() : std::string();
  const TDDDView d = DDDView(file, ch ? ch->Count() : 0);
  ShowFigures(DDDValues, {{"Folder", d.Folder},
                          {"Number of channels", d.Channels},
                          {"Logger name", d.LoggerName},
                          {"Length", d.Length},
                          {"Mileage", d.Mileage}});
}

// A null logger is ignored and the frame keeps what it shows. The replay state is read before
// SetData, because SetData presses the replay button that matches it.
void TLoggerSettingFrame::ShowLogger(TBasicLogger* aLogger, bool SetFirstPage) {
  if (!aLogger) return;
  if ((aLogger->Setting.LoggerSetting.Status.SubTyp & 0x400) && aLogger->LoggerDataSource())
    ReadReplayState(*aLogger->LoggerDataSource(), aLogger->Setting, Replay);
  SetData(aLogger, SetFirstPage);
  LoggerFrameFilled = true;
}

// To be called before the frame goes on to something else. CorrectStartValue stands last in the
// condition because it rewrites the field: it may run only when a threshold was typed and its box
// belongs to this logger. A corrected field sets HeldChange, so that the GetData below picks it
// up.
void TLoggerSettingFrame::StoreLogger() {
  LoggerFrameFilled = false;
  // The page is left (Apply, another node) with the threshold field as
  // typed: that leaves the field too, as Tab does, so the logger gets the
  // threshold as the field then shows it.
  if (startValueTyped_ && !fCodedChange && ShownOnPage(StartCondBox, kGeneralPage) && CorrectStartValue())
    HeldChange = true;
  startValueTyped_ = false;
  // Only a change not yet stored is written: fields the user left alone
  // must not go over what a command or a new reading put into the setting.
  if (HeldChange && Logger) GetData(Logger);
  HeldChange = false;
}

// Writes the fields without asking whether anything changed; MountPosEditExit and GapEditExit test
// HeldChange before they call it. LoggerFrameFilled stays as it is, since the frame goes on
// showing the logger.
void TLoggerSettingFrame::StoreChange() {
  if (!Logger) return;
  GetData(Logger);
  HeldChange = false;
}

// The common entry for edits. The two flags live differently long: HeldChange is cleared by each
// store and tells whether something is still to be written, while ChangeSent lasts until the next
// SetData and only spares repeated messages during a drag.
void TLoggerSettingFrame::NameEditChange() {
  if (fCodedChange) return;
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, 0);
  ChangeSent = true;
  HeldChange = true;
}

void TLoggerSettingFrame::NameEditExit() { SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1003, 0); }

void TLoggerSettingFrame::Button1Click() {
  // The clock is read once, so that date and time belong together even when this runs at midnight.
  const QDateTime now = QDateTime::currentDateTime();
  const auto t = SystemTimeTexts(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                 now.time().minute(), now.time().second());
  for (int i = 0; i < 6; ++i) ClockEdits[i]->setText(WidgetText(t[i]));
  // setText does not raise textEdited, so the change has to be reported here.
  NameEditChange();
}

void TLoggerSettingFrame::DownloadButtonClick() { DownloadButton->click(); }

std::optional<std::string> TLoggerSettingFrame::UploadOpenDialog() {
  platform::FilePrompt prompt;
  prompt.caption = "Select the logger setting file of the download!";
  prompt.filter = "Logger setting file|*.LDD|Any File|*.*";
  prompt.defaultExtension = "000";
  return platform::Ui().AskOpenFileName(prompt);
}

void TLoggerSettingFrame::ReplayButtonClick(TReplayButton Button) {
  if (fCodedChange || !Logger || !Logger->LoggerDataSource()) return;
  TBasicLogger* logger = Logger;
  // When RunReplayButton returns true, the whole frame is filled again from the setting. Otherwise
  // only the buttons are put right: the click has already pressed the one that was hit, and
  // ShowReplayState presses the one that matches the real state.
  if (RunReplayButton(Button, *logger->LoggerDataSource(), logger->Setting, Replay))
    SetData(logger, true);
  else
    ShowReplayState();
}

void TLoggerSettingFrame::RecButtonClick() {
  if (!Logger) return;
  // Kept for the comparison after the click, whose handlers run before click() returns. The
  // pointers are compared first, so the old logger is not touched once the frame has moved on to
  // another.
  TBasicLogger* logger = Logger;
  EmptyButton->click();
  // The empty command may have dropped what the frame shows.
  if (Logger != logger || !logger->LoggerDataSource()) return;
  PushSearchSuspend(CurrentSearchThread());
  // The setting is read anew from the device while the search thread is suspended, and only then
  // shown.
  logger->LoggerDataSource()->ReadLoggerSetting(logger->Setting);
  PopSearchSuspend(CurrentSearchThread());
  SetData(logger, true);
}

void TLoggerSettingFrame::ShowReplayState() {
  if (!Logger) return;
  const TReplayDown down = ReplayDownButton(Logger->Setting.LoggerSetting, Replay);
  auto it = ReplayButtons.find(down);
  // Pressing one button releases the others, as their group is exclusive, and setChecked raises no
  // clicked signal. For a state without a button of its own, the buttons stay as they are.
  if (it != ReplayButtons.end()) it->second->setChecked(true);
}

// Draws the memory panel, fills the computed figures of the Memory page and refreshes the
// wrap-around box. It works from the setting alone, so a change must be in the setting before this
// is called. It also runs on each change of tab.
void TLoggerSettingFrame::DrawMemoryBar() {
  if (!Logger) return;
  TSetting& s = Logger->Setting;
  TMemoryBarInput in;
  in.ChannelRead = s.ChannelRead;
  in.Connected = Logger->Connected() != TConnected::Via_Nothing;
  in.MemoryDumpMode = MemoryDumpMode;
  TBasicLogger* logger = Logger;
  // Handed over as functions, so that the logger is asked only if ComputeMemoryBar calls them.
  if (RecordingTimes) in.RecordingTimes = [logger] { return RecordingTimes(*logger); };
  if (VectorSizeAndInterval) in.VectorSizeAndInterval = [logger] { return VectorSizeAndInterval(*logger); };
  in.VectorsPerSectorText = SettingsServices().TranslatorText(kTextVectorsPerSector);
  const int width = UntergrundPanel->width();
  const TMemoryBarView v = ComputeMemoryBar(s.LoggerSetting, in, width);
  ShowFigures(MemoryValues, v.Figures);
  MemorySizeLabel->setText(WidgetText(v.SizeText));
  MemoryUsedLabel->setText(WidgetText(v.UsedText));
  MemoryFreeLabel->setText(WidgetText(v.FreeText));
  DownloadButton->setEnabled(v.DownloadEnabled);
  QPalette pal = ProgressPanel->palette();
  pal.setColor(QPalette::Window, v.Colour == TBarColour::Red     ? QColor(Qt::red)
                                 : v.Colour == TBarColour::Green ? QColor(Qt::green)
                                                                 : QColor(Qt::blue));
  ProgressPanel->setPalette(pal);
  // FilledWidth and MarkOffset are pixels within the panel whose width was passed in above, so
  // they hold for that width only.
  ProgressPanel->setGeometry(0, 0, v.FilledWidth, UntergrundPanel->height());
  MemoryPosBevel->setVisible(v.MarkVisible);
  // Three pixels wide and centred on the offset: a mark at 120 covers 119 to 121.
  if (v.MarkVisible) MemoryPosBevel->setGeometry(v.MarkOffset - 1, 0, 3, UntergrundPanel->height());

  // Two fields use the same value 0x8000: in SubTyp it decides whether the check box is offered,
  // in Mode whether wrap-around is switched on.
  WrapCheckBox->setVisible((s.LoggerSetting.Status.SubTyp & 0x8000) != 0);
  UpdateWrapAroundBox(ComputeWrapAroundBox(s.LoggerSetting));
  // The panel alone or together with the wrap-around box, centred.
  PlacePage(kGeneralPage);
}

void TLoggerSettingFrame::UpdateWrapAroundBox(const TWrapAroundView& w) {
  // The old state is put back at the end instead of false, because this also runs inside SetData.
  // Clearing the flag there would make the rest of the filling count as edits.
  const bool coded = fCodedChange;
  fCodedChange = true;
  WrapCheckBox->setChecked(w.Active);
  WrapAroundBox->setVisible(w.Active);
  if (w.Active) {
    // The range comes before the value, since a slider clamps a value to the range it has at that
    // moment.
    WrapSlider->setRange(w.SliderMin, w.SliderMax);
    WrapSlider->setSingleStep(1);
    WrapSlider->setValue(w.SliderValue);
    WrapNumberOfBlocksLabel->setText(WidgetText(w.BlocksText));
    WrapMemoryLabel->setText(WidgetText(w.MemoryText));
    WrapTimeLabel->setText(WidgetText(w.TimeText));
  }
  fCodedChange = coded;
}

void TLoggerSettingFrame::FillStartConditions() {
  startValueTyped_ = false;
  TSetting& s = Logger->Setting;
  const TStartConditionsView v = start_.Fill(s);
  StartCondBox->setVisible(v.Visible);
  // The widgets keep their old content behind the hidden box; GetData does not read them, because
  // ShownOnPage is false for it.
  if (!v.Visible) return;
  DistanceButton->setVisible(v.DistanceVisible);
  DimensionLabel->setText(WidgetText(v.Dimension));
  (v.Choice == TStartSource::Distance ? DistanceButton
   : v.Choice == TStartSource::Time   ? TimeButton
                                      : UserButton)
      ->setChecked(true);
  ChannelNrBox->clear();
  for (const std::string& item : v.Items) ChannelNrBox->addItem(WidgetText(item));
  ChannelNrBox->setCurrentIndex(v.ItemIndex);
  // This also puts the threshold into startValueHeld_ through textChanged, so an emptied field
  // falls back on this logger's value and not on the former one's.
  StartValueEdit->SetZahlDouble(v.Threshold);
  AutomaticModeBox->setChecked(v.Automatic);
  const bool user = v.Choice == TStartSource::User;
  ChannelNrBox->setVisible(user);
}

void TLoggerSettingFrame::StartChoiceClick() {
  const TStartSource choice = DistanceButton->isChecked() ? TStartSource::Distance
                              : TimeButton->isChecked()   ? TStartSource::Time
                                                          : TStartSource::User;
  ChannelNrBox->setVisible(choice == TStartSource::User);
  if (choice != TStartSource::User) {
    DimensionLabel->setText(choice == TStartSource::Distance ? "m" : "sec");
    // The channel box is hidden for distance and time but is still set to their source. GetData
    // can therefore pass its index to Store, whichever of the three buttons is down.
    ChannelNrBox->setCurrentIndex(start_.SourceIndexFor(choice));
  }
  // The threshold is adapted as soon as "Time" is chosen, not only when the field is left.
  if (choice == TStartSource::Time)
    StartValueEdit->SetZahlDouble(TStartConditions::TimeThreshold(StartValueEdit->ZahlDouble()));
  PlacePage(kGeneralPage);
  StartValueEditChange();
}

void TLoggerSettingFrame::StartValueEditExit() {
  if (fCodedChange) return;
  startValueTyped_ = false;
  // The correction sets the text by program, which raises no textEdited, so it is reported as a
  // change here.
  if (CorrectStartValue()) StartValueEditChange();
}

// Returns true only when it has rewritten the field, and does not mark the change itself:
// StartValueEditExit reports it, StoreLogger sets HeldChange. False also means that there is no
// setting, or that no number was ever shown to fall back on.
bool TLoggerSettingFrame::CorrectStartValue() {
  if (!Setting()) return false;
  const bool number = HoldsDigit(StartValueEdit->text());
  if (!number && startValueHeld_.isEmpty()) return false;
  // Left without a number, the field shows the last number again; with
  // "Time" a threshold below 5 s is raised; and the threshold is shown as
  // the start channel holds it, in whole digits of its source. Each
  // correction is a change the setting takes, so what the field shows is
  // what the logger gets.
  const double typed = number ? StartValueEdit->ZahlDouble() : NumEditReadDouble(FrameText(startValueHeld_));
  double v = typed;
  if (TimeButton->isChecked()) v = TStartConditions::TimeThreshold(v);
  v = start_.HeldThreshold(*Setting(), ChannelNrBox->currentIndex(), v);
  // The comparison allows a difference of one millionth, at 100 that is 0.0001, so that float
  // rounding does not pass for a correction. A field without a number skips the test, because its
  // number has to be shown again in any case.
  if (number && SameFieldValue(typed, v)) return false;
  StartValueEdit->setText(WidgetText(NumEditWriteDouble(v, StartValueEdit->NachKomma())));
  return true;
}

void TLoggerSettingFrame::ShowHeld(QLineEdit* Edit, std::optional<double> Shown, double Held, const QString& HeldText) {
  // An equal value leaves the text as typed, so "12.50" does not turn into "12.5". Without a
  // readable value in the field, the held one is always written.
  if (Shown && SameFieldValue(*Shown, Held)) return;
  // Blocked because showing what the setting already holds is not an edit and must not reach the
  // field's handlers.
  const QSignalBlocker block(Edit);
  Edit->setText(HeldText);
}

void TLoggerSettingFrame::MountPosEditExit() {
  if (fCodedChange || !Logger || !PageShown(kMountPosPage)) return;
  // Left, each field shows what the setting took of it: hundredths of a
  // degree, whole samples of the regression; an emptied field, the value
  // the setting kept.
  if (HeldChange) StoreChange();
  const TLoggerSetting& s = Logger->Setting.LoggerSetting;
  const std::int16_t angles[3] = {s.MountPos.AngleX, s.MountPos.AngleY, s.MountPos.AngleZ};
  const auto show = [](TPictureEdit* e, double held) {
    ShowHeld(e, e->Rule().Value(e->text().toStdString()), held, WidgetText(e->Rule().Text(held)));
  };
  for (int i = 0; i < 3; ++i) show(AngleEdits[i], MountAngleShown(angles[i]));
  // The regression is held in samples, so its steps depend on the sampling rate. At 100 Hz one
  // sample is 0.01 s: 0.123 s is held as 12 samples and comes back as 0.12.
  show(RegressionEdit, RegressionShown(s.MountPos.Regression, s.SamplingRate));
}

void TLoggerSettingFrame::GapEditExit() {
  if (fCodedChange || !Logger || !PageShown(kGapPage)) return;
  // The device holds 90 % of the length and of the lap time: left, the
  // fields show the values that come back from what it holds.
  if (HeldChange) StoreChange();
  const auto show = [](TNumEdit* e, std::int32_t held) {
    bool ok = false;
    const double shown = e->text().toDouble(&ok);
    ShowHeld(e, ok ? std::optional<double>(shown) : std::nullopt, held, QString::number(held));
  };
  // Without the matching channel there is nothing held to compare with, and the field stays as it
  // is.
  if (gap_.Gap) show(GapTrackLengthEdit, GapTrackLengthShown(gap_.Gap->Data.Params.P1));
  if (gap_.Laptime) show(GapExpLaptimeEdit, GapLaptimeShown(gap_.Laptime->Data.Params.P1));
}

void TLoggerSettingFrame::StartValueEditChange() {
  if (fCodedChange) return;
  NameEditChange();
  // Besides the usual report, a change of the start conditions sets EmptyNeeded in the setting.
  // The test of fCodedChange above keeps mere filling from setting it.
  if (TSetting* s = Setting()) s->EmptyNeeded = true;
}

// Rebuilds the radio buttons from the divider lists and the rate in the combo, so the combo must
// be filled first. The group disappears when the setting has no divider lists.
void TLoggerSettingFrame::SetRateArrayGroup() {
  // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
  // loop. Deleting a button also takes it out of the layout.
  for (QAbstractButton* b : RateButtons->buttons()) {
    RateButtons->removeButton(b);
    delete b;
  }
  const TSetting* s = Setting();
  const bool shown = s && !s->LoggerSetting.RateDivArrayArray.empty();
  RateArrayGroup->setVisible(shown);
  if (!shown) {
    PlacePage(kChannelsPage);
    return;
  }
  // For 400 Hz and the dividers 1, 2 and 4, an item reads "400 / 200 / 100".
  const auto items = RateDivItems(s->LoggerSetting, FrameText(SamplingCombo->currentText()));
  const bool coded = fCodedChange;
  fCodedChange = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(WidgetText(items[i]));
    RateArrayGroup->layout()->addWidget(b);
    // The id is the index of the divider list, the same number that RateDivSelection holds. If the
    // selection matches no item, no button is pressed, and GetData then leaves it alone.
    RateButtons->addButton(b, static_cast<int>(i));
    if (static_cast<int>(i) == s->LoggerSetting.Status.RateDivSelection) b->setChecked(true);
  }
  fCodedChange = coded;
  PlacePage(kChannelsPage);
}

void TLoggerSettingFrame::ArrangeAddOpModes() {
  if (!Logger) return;
  QWidget* page = Pages[kAddOpModePage];
  const int w = OpModeFrames[0]->width(), h = OpModeFrames[0]->height();
  const TAddOpModeLayout l = AddOpModeLayout(Logger->Setting.LoggerSetting, w, h, page->width());
  // Only moves the frames; which of them are visible was decided in SetData.
  for (const TAddOpModePlace& p : l.Places) OpModeFrames[p.Group]->move(p.Left, p.Top);
  // The page never gets narrower than its columns (it scrolls instead), so
  // no frame stands left of its edge.
  const int rows = std::min(l.Count, 8);
  // Up to 8 groups make one column, more make two of 8 rows. With frames of 220 by 56, 3 groups
  // need 220 by 3 * (56 + Gap), and 10 groups need 460 by 8 * (56 + Gap).
  page->setMinimumSize(l.Count > 8 ? 2 * (w + 10) : w, rows * (h + l.Gap));
}

void TLoggerSettingFrame::SetErrorLabel() {
  QLabel* label = StatusValues["Error"];
  // Kept as a member because eventFilter later decides by it whether a click opens the report. It
  // can be true only with a logger, so the tooltip below may use Logger without a test of its own.
  ErrorTableCanBeShown = Logger && LoadErrorTableName(*Logger, ErrorTableFileName);
  QFont font = label->font();
  font.setUnderline(ErrorTableCanBeShown);
  label->setFont(font);
  label->setCursor(ErrorTableCanBeShown ? Qt::PointingHandCursor : Qt::ArrowCursor);
  label->setStyleSheet(ErrorTableCanBeShown ? "color: blue" : "");
  label->setToolTip(ErrorTableCanBeShown
                        ? WidgetText(ErrorFlagsText(ErrorTableFileName, Logger->Setting.LoggerSetting.Status.Error))
                        : QString());
}

// Pages are watched themselves because their width can change without a resize of the whole frame.
// The events are only observed: each one is passed on to the base class.
bool TLoggerSettingFrame::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize)
    for (int p = 0; p < kLoggerPageCount; ++p)
      if (watched == Pages[p]) PlacePage(p);
  if (e->type() == QEvent::MouseButtonPress && watched == StatusValues["Error"] && ErrorTableCanBeShown && Logger)
    ModuleErrorFlagsReport(Logger->Setting, ErrorTableFileName);
  return QFrame::eventFilter(watched, e);
}

void TLoggerSettingFrame::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  FrameResize();
}

namespace {

// A box's designed size: what its contents need, within its own limits.
TBoxSize DesignedSize(const QWidget* w) {
  // The upper limit is applied last, so a widget with a fixed size, such as the Debug grid, gets
  // exactly that size whatever its hint says.
  const QSize s = w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
  // isHidden and not isVisible, so that boxes on a tab behind the current one are still given a
  // place.
  return TBoxSize{s.width(), s.height(), !w->isHidden()};
}

}  // namespace

void TLoggerSettingFrame::FrameResize() {
  for (int p = 0; p < kLoggerPageCount; ++p) PlacePage(p);
}

// Call this after anything that shows, hides or resizes a box, since no layout does it. Box sizes
// go out and rectangles come back in the same order, so the lists below must keep the order that
// GeneralPage and VersionPage expect.
void TLoggerSettingFrame::PlacePage(int page) {
  QWidget* const pageWidget = Pages[page];
  std::vector<QWidget*> boxes;
  TPagePlaces places;
  if (page == kGeneralPage) {
    boxes = {NameRow, MemoryBarBox, StartCondBox, ReplayGroup, WrapAroundBox};
    std::array<TBoxSize, kGeneralBoxCount> sizes;
    for (int i = 0; i < kGeneralBoxCount; ++i) sizes[i] = DesignedSize(boxes[i]);
    places = GeneralPage(pageWidget->width(), sizes);
  } else if (page == kVersionPage) {
    boxes = {HardwareBox, FirmwareBox, BootBox, ModuleListGroup, InfoLineGroup};
    std::array<TBoxSize, kVersionBoxCount> sizes;
    for (int i = 0; i < kVersionBoxCount; ++i) sizes[i] = DesignedSize(boxes[i]);
    places = VersionPage(pageWidget->width(), sizes);
  } else if (page == kAddOpModePage) {
    // This page sets its places and its least size itself.
    ArrangeAddOpModes();
    return;
  } else {
    boxes = pageBoxes_[page];
    // The flash-pattern frame counts on the page only while it stands there.
    if (page == kDashboardPage && FlashPatternFrame->parentWidget() == pageWidget) boxes.push_back(FlashPatternFrame);
    // Only the LED page gets here without boxes; it has a real layout that must not be interfered
    // with.
    if (boxes.empty()) return;
    std::vector<TBoxSize> sizes;
    for (QWidget* b : boxes) sizes.push_back(DesignedSize(b));
    places = StackedPage(pageWidget->width(), sizes);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TBoxPlace& b = places.Boxes[i];
    // A box that is not visible keeps its old geometry until it is shown and placed again.
    if (b.Visible) boxes[i]->setGeometry(b.Left, b.Top, b.Width, b.Height);
  }
  // Last: a page grown to its least size is placed again by its resize.
  pageWidget->setMinimumSize(places.Width, places.Height);
}

void TLoggerSettingFrame::LoggerPageControlChange() {
  // One flash-pattern frame: on the module's Alarm tab while the LED page
  // shows, else on the Dashboard page.
  QWidget* host = LoggerPageControl->currentIndex() == kLedPage
                      ? ShiftLightModuleFrame->ShiftLightMainPageControl->widget(0)
                      : Pages[kDashboardPage];
  if (FlashPatternFrame->parentWidget() != host) {
    // Noted before the move, because setParent hides a widget and the state has to be restored
    // afterwards.
    const bool hidden = FlashPatternFrame->isHidden();
    // The Dashboard page has no layout, so the cast gives null there and the frame is only given
    // its new parent. FrameResize below then finds its place.
    if (auto* box = qobject_cast<QBoxLayout*>(host->layout())) {
      box->insertWidget(0, FlashPatternFrame);
    } else {
      // The Dashboard page places its boxes itself.
      FlashPatternFrame->setParent(host);
      FlashPatternFrame->setVisible(!hidden);
    }
  }
  if (Logger && !FlashPatternFrame->isHidden()) FlashPatternFrame->SetData(Logger);
  DrawMemoryBar();
  FrameResize();
  // SetData also switches tabs, but under fCodedChange, so this is called only for a change that
  // did not come from filling.
  if (!fCodedChange && Logger && UserPageChanged) UserPageChanged(LoggerPageControl->currentIndex() == kLedPage);
}

// Fills the frame from the logger's setting, with fCodedChange set from the first widget to the
// last. Edits not yet stored are given up, as HeldChange is cleared without writing, so a caller
// that wants them must store first. With a null logger the widgets keep their content, but
// Setting() is null and the handlers find nothing to write to.
void TLoggerSettingFrame::SetData(TBasicLogger* aLogger, bool SetFirstPage) {
  // A value waiting for another logger is not sent to this one.
  if (aLogger != Logger) ScreenTimer->stop();
  Logger = aLogger;
  ChangeSent = false;
  HeldChange = false;
  if (!Logger) return;
  TSetting& st = Logger->Setting;
  TLoggerSetting& s = st.LoggerSetting;
  const bool ddd = Logger->LoggerDataSource() && Logger->LoggerDataSource()->IsCalibrationFile();
  // From here to the end there must be no early return: the flag would stay set and every later
  // edit would be ignored.
  fCodedChange = true;
  if (ddd) SetDDDSheet();
  else SetLoggerTabSheets();
  const auto visible = PageVisibility(st, ddd, Logger->IsDisplay());
  for (int p : {kOpModePage, kDebugPage, kGapPage, kClockPage, kMountPosPage, kAddOpModePage, kLedPage})
    LoggerPageControl->setTabVisible(p, visible[p]);

  if (!GetEmptyLoggerAfterDownload()) {
    QPalette pal = DownloadButton->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    DownloadButton->setPalette(pal);
  }
  const bool replay = (s.Status.SubTyp & 0x400) != 0;
  DownloadButton->setFixedHeight(replay ? 27 : 41);
  UploadButton->setVisible(replay);
  // Changing the tab runs LoggerPageControlChange at once, so Logger must already be the new one
  // here.
  if (SetFirstPage) LoggerPageControl->setCurrentIndex(ddd ? kDDDPage : kGeneralPage);

  NameEdit->setText(WidgetText(s.Name));
  DrawMemoryBar();

  const TSamplingItems rates = SamplingRateItems(s);
  SamplingCombo->clear();
  for (const std::string& r : rates.Items) SamplingCombo->addItem(WidgetText(r));
  SamplingCombo->setCurrentIndex(rates.Selected);
  // A rate the device does not offer stays the text until the user picks
  // one of the offered ones.
  if (rates.Selected < 0) SamplingCombo->setEditText(WidgetText(std::to_string(s.SamplingRate)));
  ShowFigures(ChannelValues, {{"Recordable Channels", std::to_string(s.RecordableChannels)},
                              {"Additional Channels", std::to_string(s.AdditionalChannels)}});
  ShowFigures(StatusValues, StatusFigures(s));
  ShowFigures(MemoryValues, MemoryListFigures(s.Memory));
  ShowFigures(VersionValues, VersionFigures(s.Version));
  ShowFigures(CommValues, CommFigures(s.Comm));
  const TModeView mode = ModeView(s, Logger->IsIntelFormat(), RoutingChangeable);
  for (int i = 0; i < 6; ++i) {
    ModeBoxes[i]->setChecked(mode.Boxes[i].Checked);
    ModeBoxes[i]->setEnabled(mode.Boxes[i].Enabled);
  }
  ModeGroup->setEnabled(mode.GroupEnabled);
  FactoryButton->setVisible(mode.FactoryVisible);
  DealerButton->setVisible(mode.DealerVisible);

  if (visible[kClockPage]) {
    const auto t = ClockTexts(s.TimeRec);
    for (int i = 0; i < 6; ++i) ClockEdits[i]->setText(WidgetText(t[i]));
  }
  const auto rows = DebugRows(s.Debug);
  // The table owns its items: cutting rows or setting a new item deletes the old one.
  DebugGrid->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c)
      DebugGrid->setItem(static_cast<int>(r), c, new QTableWidgetItem(WidgetText(rows[r][c])));
  // Columns as wide as "XXX" and nine digits in the grid's font; the grid
  // as high as its rows.
  const QFontMetrics digits(DebugGrid->font());
  DebugGrid->setColumnWidth(0, digits.horizontalAdvance("XXX"));
  DebugGrid->setColumnWidth(1, digits.horizontalAdvance("XXXXXXXXX"));
  DebugGrid->setColumnWidth(2, digits.horizontalAdvance("XXXXXXXXX"));
  DebugGrid->setFixedWidth(DebugGrid->horizontalHeader()->length() + 2 * DebugGrid->frameWidth());
  DebugGrid->setFixedHeight(DebugGrid->horizontalHeader()->sizeHint().height() +
                            DebugGrid->verticalHeader()->length() + 2 * DebugGrid->frameWidth());
  if (visible[kOpModePage]) {
    OpModeBox->clear();
    for (const std::string& item : OpModeItems(s.OpModes.OpModeList)) OpModeBox->addItem(WidgetText(item));
    // The setting counts operation modes from 1, the combo from 0. A mode of 0 selects nothing
    // (-1), and GetData turns that back into 0.
    OpModeBox->setCurrentIndex(s.OpModes.CurrentOpMode - 1);
  }
  if (Logger->IsDisplay()) SetDisplayData();
  // Hidden first, because FillStartConditions is skipped for a calibration file and the former
  // logger's box would otherwise stay.
  StartCondBox->setVisible(false);
  if (!ddd) FillStartConditions();
  ReplayGroup->setVisible(replay);
  if (replay) ShowReplayState();
  if (visible[kMountPosPage]) {
    AngleEdits[0]->SetAsDouble(MountAngleShown(s.MountPos.AngleX));
    AngleEdits[1]->SetAsDouble(MountAngleShown(s.MountPos.AngleY));
    AngleEdits[2]->SetAsDouble(MountAngleShown(s.MountPos.AngleZ));
    RegressionEdit->SetAsDouble(RegressionShown(s.MountPos.Regression, s.SamplingRate));
  }
  VarCANBox->setEnabled(mode.VarCanEnabled);
  VarCANBox->setChecked(mode.VarCanChecked);
  for (int g = 0; g < AdditionalOpModeGroups; ++g) {
    const TLoggerAddOpModes& m = s.AdditionalOpModes[static_cast<std::size_t>(g)];
    OpModeFrames[g]->setVisible(m.GotOpModes);
    if (!m.GotOpModes) continue;
    OpModeFrames[g]->setTitle(WidgetText(m.OpModeName));
    OpModeCombos[g]->clear();
    for (const std::string& item : OpModeItems(m.OpModeList)) OpModeCombos[g]->addItem(WidgetText(item));
    OpModeCombos[g]->setCurrentIndex(m.CurrentOpMode - 1);
  }
  if (visible[kLedPage]) ShiftLightModuleFrame->SetData(Logger);
  SetErrorLabel();
  InfoLineGroup->setVisible(s.GotInfoLine);
  InfoLineEdit->setText(WidgetText(s.InfoLine));

  // Looked up on each fill, even when the page is not shown: these are pointers into the channels
  // of this setting, and old ones would lead GapEditExit and GetData to another logger's channels.
  gap_ = FindGapChannels(st);
  if (visible[kGapPage]) {
    GapTrackLengthEdit->SetZahlInteger(gap_.Gap ? GapTrackLengthShown(gap_.Gap->Data.Params.P1) : 0);
    // Bit 0x4 in Status.Mode is used on both channels: on the gap channel it is the update box, on
    // the lap-time channel the reset box.
    GapUpdateBox->setChecked(gap_.Gap && (gap_.Gap->Data.Status.Mode & 0x4));
    GapExpLaptimeEdit->SetZahlInteger(gap_.Laptime ? GapLaptimeShown(gap_.Laptime->Data.Params.P1) : 0);
    GapResetBox->setChecked(gap_.Laptime && (gap_.Laptime->Data.Status.Mode & 0x4));
  }
  BootBox->setTitle(WidgetText(BootGroupCaption("Boot-Firmware", s.Version)));
  ModuleListGroup->setVisible(s.FirmwareModuleList.GotFirmwareModuleList);
  std::string modules;
  for (const std::string& m : s.FirmwareModuleList.ModuleList) modules += " " + m + "\n";
  ModuleListMemo->setPlainText(WidgetText(modules));

  // Must follow the filling of the sampling combo, whose text gives the rate for the items.
  SetRateArrayGroup();
  // Comes last, once texts and visibility are settled, as both decide the places.
  FrameResize();
  fCodedChange = false;
}

// Writes the shown fields into the setting, changed or not. Another logger than the one shown is
// refused, because the widgets hold the values of Logger; a calibration file is never written to.
// Pages and boxes that this logger does not have are passed over, so their values stay.
void TLoggerSettingFrame::GetData(TBasicLogger* aLogger) {
  if (!aLogger || aLogger != Logger) return;
  if (aLogger->LoggerDataSource() && aLogger->LoggerDataSource()->IsCalibrationFile()) return;
  TSetting& st = aLogger->Setting;
  TLoggerSetting& s = st.LoggerSetting;
  s.Name = FrameText(NameEdit->text());
  // Text that is no integer keeps the present rate. This has to precede the mounting position,
  // whose regression is converted with the new rate.
  s.SamplingRate = SamplingRateFromText(FrameText(SamplingCombo->currentText()), s.SamplingRate);
  const T_Channels* channels = st.ChannelSetting.get();
  bool trigger = false;
  for (int i = 0; channels && i < channels->Count(); ++i) trigger = trigger || channels->GetObject(i)->Data.Name.Name == "TRIGGER";
  // A display has its start conditions stored only when one of its channels is named "TRIGGER";
  // other loggers need no such channel.
  if (!aLogger->IsDisplay() || trigger) {
    if (ShownOnPage(StartCondBox, kGeneralPage))
      start_.Store(st, ChannelNrBox->currentIndex(), AutomaticModeBox->isChecked(),
                   HoldsDigit(StartValueEdit->text())
                       ? StartValueEdit->ZahlDouble()
                       : NumEditReadDouble(FrameText(startValueHeld_)));
  }
  std::array<bool, 6> checked{};
  for (int i = 0; i < 6; ++i) checked[i] = ModeBoxes[i]->isChecked();
  s.Status.Mode = StoreModeBits(s.Status.Mode, checked, VarCANBox->isEnabled(), VarCANBox->isChecked());
  if (aLogger->IsDisplay()) GetDisplayData();
  if (PageShown(kClockPage)) {
    std::array<std::string, 6> t;
    for (int i = 0; i < 6; ++i) t[i] = FrameText(ClockEdits[i]->text());
    StoreClock(s.TimeRec, t);
  }
  if (s.OpModes.GotOpModes) s.OpModes.CurrentOpMode = OpModeBox->currentIndex() + 1;
  if (PageShown(kMountPosPage)) {
    // A field left empty (or with a lone "-") is no value: the setting keeps its own.
    const auto given = [](const TPictureEdit* e) { return e->Rule().Value(e->text().toStdString()).has_value(); };
    if (given(AngleEdits[0])) s.MountPos.AngleX = MountAngleStored(AngleEdits[0]->AsDouble());
    if (given(AngleEdits[1])) s.MountPos.AngleY = MountAngleStored(AngleEdits[1]->AsDouble());
    if (given(AngleEdits[2])) s.MountPos.AngleZ = MountAngleStored(AngleEdits[2]->AsDouble());
    // The seconds in the field stay and the samples follow the rate: 0.5 s is 50 samples at 100 Hz
    // and 100 at 200 Hz.
    if (given(RegressionEdit)) s.MountPos.Regression = RegressionStored(RegressionEdit->AsDouble(), s.SamplingRate);
  }
  if (PageShown(kAddOpModePage))
    for (int g = 0; g < AdditionalOpModeGroups; ++g)
      if (s.AdditionalOpModes[static_cast<std::size_t>(g)].GotOpModes)
        s.AdditionalOpModes[static_cast<std::size_t>(g)].CurrentOpMode = OpModeCombos[g]->currentIndex() + 1;
  if (PageShown(kLedPage)) ShiftLightModuleFrame->GetData();
  if (s.GotInfoLine) s.InfoLine = FrameText(InfoLineEdit->text());
  if (PageShown(kGapPage)) {
    if (gap_.Gap) {
      // The device holds 90 % of what the field shows: 1000 m is stored as 900, and below, a lap
      // time of 90 s as 81000 ms.
      gap_.Gap->Data.Params.P1 = GapTrackLengthStored(GapTrackLengthEdit->ZahlDouble());
      std::int32_t& m = gap_.Gap->Data.Status.Mode;
      // Only bit 0x4 follows the box; the other Mode bits of the channel are kept.
      m = GapUpdateBox->isChecked() ? (m | 0x4) : (m & ~0x4);
    }
    if (gap_.Laptime) {
      gap_.Laptime->Data.Params.P1 = GapLaptimeStored(GapExpLaptimeEdit->ZahlDouble());
      std::int32_t& m = gap_.Laptime->Data.Status.Mode;
      m = GapResetBox->isChecked() ? (m | 0x4) : (m & ~0x4);
    }
  }
  // checkedId is -1 while no button is pressed, and that must not get into RateDivSelection.
  if (ShownOnPage(RateArrayGroup, kChannelsPage) && RateButtons->checkedId() >= 0)
    s.Status.RateDivSelection = RateButtons->checkedId();
}
