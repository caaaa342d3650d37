/*
 * Builds the options window in code, tab by tab, and moves values between its controls and Model.
 * SetData loads the model from the settings, fills the controls and reads them back once, so that
 * Shown holds what an untouched OK would give; GetData collects the controls into the model.
 * CodedChange is raised while code fills controls, which keeps handlers from reporting user
 * changes. Port rows, TCP addresses and timings leave their rules to the model and then show its
 * answer. The dashboard grid mirrors the board files on disk, with unsaved hotkeys held in the
 * model.
 */
#include "editors/logger/EditCommParams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "frame/widgets/NumEdit.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/CustomIniFile.h"
#include "settings/TextHelpers.h"

using commparams::Control;

// Optional hook that words a hotkey; without it the key is shown as its number.
std::function<std::string(int)> TFEditCommParams::HotKeyText;
// Optional hook that asks for a hotkey. It gets the board's name and the present key, and the key
// it leaves counts only when it returns true. Without it a double click on the grid does nothing.
std::function<bool(const std::string&, int&)> TFEditCommParams::AskHotKey;

namespace {

// fromStdString reads UTF-8, so the text handed in has to be UTF-8.
QString CommQ(const std::string& s) { return QString::fromStdString(s); }

// The box is created without a parent; the widget that owns the layout adopts it, which also
// settles who deletes it.
QCheckBox* Box(const char* name, const char* caption, QLayout* into) {
  auto* b = new QCheckBox(caption);
  b->setObjectName(name);
  into->addWidget(b);
  return b;
}

// A whole-number option: it takes only what its Integer holds, so the
// option stored is the number the field shows.
TNumEdit* WholeNumberEdit(const char* name) {
  auto* e = new TNumEdit;
  e->setObjectName(name);
  // The field is the validator's parent, so the two are deleted together.
  e->setValidator(NewPictureValidator(WholeNumberRule(11), e));
  return e;
}

TNumEdit* Num(const char* name, const char* caption, QFormLayout* into) {
  TNumEdit* e = WholeNumberEdit(name);
  into->addRow(WidgetText(caption), e);
  return e;
}

// Button ids are the positions in the list, starting at 0, and SetData and GetData rely on them:
// reordering the items changes what a choice means. The object name goes to the visible group box,
// not to the returned button group.
QButtonGroup* Radios(QWidget* owner, const char* name, const char* caption, std::initializer_list<const char*> items,
                     QLayout* into) {
  auto* group = new QGroupBox(caption);
  group->setObjectName(name);
  auto* lay = new QVBoxLayout(group);
  // A button group is no widget and no layout adopts it, so it needs an owner of its own.
  auto* buttons = new QButtonGroup(owner);
  int i = 0;
  for (const char* item : items) {
    auto* r = new QRadioButton(item);
    buttons->addButton(r, i++);
    lay->addWidget(r);
  }
  into->addWidget(group);
  return buttons;
}

// An id without a button changes nothing. With no button checked before, the group then stays
// empty and checkedId() gives -1, which GetData has to cope with.
void Check(QButtonGroup* g, int id) {
  if (auto* b = g->button(id)) b->setChecked(true);
}

int Value(const TNumEdit* e) { return static_cast<int>(e->ZahlInteger()); }

// Two upper-case digits at least: 0 gives "00" and 0x1F gives "1F".
std::string HexCaption(int a) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", a);
  return buf;
}

// The user data path has to end in a separator, since the folder name is appended directly.
// Without a Translator the result is empty, which SoftDashBoards takes as no boards.
std::string SoftDashFolder() { return Translator ? Translator->UserDataPath() + "SoftDash/" : std::string(); }

// The dashboard templates: the files of that folder whose extension is
// ".BRD" in any case.
std::vector<std::filesystem::path> SoftDashBoards() {
  std::vector<std::filesystem::path> boards;
  const std::string folder = SoftDashFolder();
  if (folder.empty()) return boards;
  std::error_code ec;
  // With the error code a missing or unreadable folder ends the loop instead of throwing, and the
  // list holds what was found so far. The order is the file system's, so it must not be taken as
  // sorted.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (SameTextNoCase(it->path().extension().string(), ".BRD")) boards.push_back(it->path());
  return boards;
}

}  // namespace

// Creates and connects the controls but loads no settings; the port and baud lists of a row, for
// example, stay unset until SetData runs.
TFEditCommParams::TFEditCommParams(QWidget* parent) : TfUniForm("TFEditCommParams", "FEditCommParams", parent) {
  SetSizeable(false);
  setWindowTitle("Options");
  SetHelpContext(202300);
  auto* central = new QWidget;
  auto* main = new QVBoxLayout(central);
  Pages = new QTabWidget;
  main->addWidget(Pages);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkButton = new QPushButton("&OK");
  CancelButton = new QPushButton("&Cancel");
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  main->addLayout(buttons);
  setCentralWidget(central);
  if (UseDefaultGeometry) resize(784, 564);  // else the stored size stays
  // The result is set before close(), so that it already stands while the window closes. The
  // controls are not read here.
  connect(OkButton, &QPushButton::clicked, this, [this] {
    ModalResult = mrOk;
    close();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    ModalResult = mrCancel;
    close();
  });
  SetCancelButton(CancelButton);

  // --- Options
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    QuickInfoCheck = Box("QuickInfoCheck", "Auto-Quick-Info after download", lay);
    auto* gfx = new QHBoxLayout;
    gfx->addWidget(new QLabel("Graphic-file"));
    GraphicEdit = new QLineEdit;
    GraphicEdit->setObjectName("GraphicEdit");
    gfx->addWidget(GraphicEdit);
    auto* gfxButton = new QPushButton("...");
    gfx->addWidget(gfxButton);
    lay->addLayout(gfx);
    PreviewImage = new QLabel;
    PreviewImage->setObjectName("PreviewImage");
    PreviewImage->setFixedSize(160, 60);
    PreviewImage->setScaledContents(true);
    lay->addWidget(PreviewImage);
    connect(gfxButton, &QPushButton::clicked, this, [this] {
      platform::FilePrompt p;
      p.filter = "Bitmap|*.BMP|Any file|*.*";
      p.folder = Translator ? Translator->SystemPath() : std::string();
      // The file prompt can stay open while this window is destroyed; the pointer then turns null
      // and the handler leaves without touching the field.
      QPointer<TFEditCommParams> self(this);
      const auto f = platform::Ui().AskOpenFileName(p);
      if (!self || !f) return;
      GraphicEdit->setText(CommQ(*f));
      ShowPreview();
    });
    LocalDLBox = new QComboBox;
    LocalDLBox->setObjectName("LocalDLBox");
    LocalDLBox->addItems({"Local (deleted after decompression) ", "Local (kept after decompression) ",
                          "Keep in measurement-directory"});
    // Only the first two choices get the temporary folder in their text; the third keeps the data
    // in the measurement directory.
    if (Translator) {
      const QString temp = CommQ("  (" + Translator->TempPath() + ")");
      LocalDLBox->setItemText(0, LocalDLBox->itemText(0) + temp);
      LocalDLBox->setItemText(1, LocalDLBox->itemText(1) + temp);
    }
    lay->addWidget(new QLabel(" Destination of downloaded raw-data "));
    lay->addWidget(LocalDLBox);
    AutoAnalyzerBox = Box("AutoAnalyzerBox", "Start analyzer after download", lay);
    AutoDLReturnBox = Box("AutoDLReturnBox", "Return to setting mode after download", lay);
    TerminateBox = Box("TerminateBox", "Terminate after download", lay);
    TimerBox = Box("TimerBox", "Show timer", lay);
    LoginGroup = Radios(this, "LoginGroup", " Login ", {"Full Login", "Smart Login"}, lay);
    AnalyzerReadBox = Box("AnalyzerReadBox", "Read from Analyzer", lay);
    AnalyzerWriteBox = Box("AnalyzerWriteBox", "Write to Analyzer", lay);
    SerialBox = Box("SerialBox", "Enable serial communication", lay);
    TCPBox = Box("TCPBox", "Enable TCP communication", lay);
    auto* form = new QFormLayout;
    BackupEdit = Num("BackupEdit", "Number of backup copies", form);
    // Two characters match the range 0 to 99 that GetData enforces.
    BackupEdit->setMaxLength(2);
    lay->addLayout(form);
    UserInterfaceGroupBox = Radios(this, "UserInterfaceGroupBox", "User interface",
                                   {"Full user interface", "Simlified user interface for kit systems"}, lay);
    auto* filter = new QGroupBox("Filter for Channel-Grid and Software-Dashboard");
    auto* fl = new QFormLayout(filter);
    FilterActiveBox = new QCheckBox("Filter active");
    FilterActiveBox->setObjectName("FilterActiveBox");
    fl->addRow(FilterActiveBox);
    FilterDepthEdit = Num("FilterDepthEdit", "Filter depth", fl);
    lay->addWidget(filter);
    lay->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    Pages->addTab(scroll, "Options");
    // Uses toggled, which setChecked also fires, so the write box follows when SetData fills the
    // page as well. Writing requires reading: switching reading off unticks and disables the write
    // box.
    connect(AnalyzerReadBox, &QCheckBox::toggled, this, [this](bool on) {
      Model.SetReadFromAnalyzer(on);
      AnalyzerWriteBox->setEnabled(on);
      if (!on) AnalyzerWriteBox->setChecked(false);
    });
    // Uses clicked, which setChecked does not fire, so only the user's own action marks these
    // options. The init-capture c = c is needed because lambdas could not capture structured
    // bindings directly before C++20.
    for (auto [b, c] : {std::pair{SerialBox, Control::Serial}, std::pair{TCPBox, Control::Tcp},
                        std::pair{FilterActiveBox, Control::FilterActive}})
      connect(b, &QCheckBox::clicked, this, [this, c = c] { MarkUser(c); });
    // textEdited reports typing but not a text set by code.
    connect(FilterDepthEdit, &QLineEdit::textEdited, this, [this] { MarkUser(Control::FilterDepth); });
    connect(UserInterfaceGroupBox, &QButtonGroup::idClicked, this, [this] { MarkUser(Control::UserInterface); });
  }

  // --- Communication Serial/USB
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* group = new QGroupBox(" Com-Ports to poll ");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Communication-baudrate"), 0, 2);
    grid->addWidget(new QLabel("Download-baudrate"), 0, 3);
    for (int i = 0; i < commparams::PortRows; ++i) {
      const std::string n = std::to_string(i + 1);
      ComBox[i] = new QComboBox;
      ComBox[i]->setObjectName(CommQ("ComBox" + n));
      ComBox[i]->addItem("None");
      // The position in the list is the port number: 0 is "None" and 5 is "COM 5". ShowPortRow and
      // ComBoxChange use the index as the port without converting it.
      for (int p = 1; p <= 255; ++p) ComBox[i]->addItem(CommQ("COM " + std::to_string(p)));
      TypeLabel[i] = new QLabel("n/a");
      ComComboBox[i] = new QComboBox;
      ComComboBox[i]->setObjectName(CommQ("ComComboBox" + n));
      DtxComboBox[i] = new QComboBox;
      DtxComboBox[i]->setObjectName(CommQ("DtxComboBox" + n));
      grid->addWidget(ComBox[i], i + 1, 0);
      grid->addWidget(TypeLabel[i], i + 1, 1);
      grid->addWidget(ComComboBox[i], i + 1, 2);
      grid->addWidget(DtxComboBox[i], i + 1, 3);
      // activated fires on a user's choice, not on setCurrentIndex. The row is captured by value
      // because the handler outlives the loop.
      connect(ComBox[i], &QComboBox::activated, this, [this, i] { ComBoxChange(i); });
      connect(ComComboBox[i], &QComboBox::activated, this, [this, i](int index) {
        if (!CodedChange) Model.ChooseCommBaud(i, index);
      });
      connect(DtxComboBox[i], &QComboBox::activated, this, [this, i](int index) {
        if (!CodedChange) Model.ChooseDtxBaud(i, index);
      });
    }
    lay->addWidget(group);
    DiffBaudCheck = Box("DiffBaudCheck", "Search loggers at different baudrate", lay);
    auto* form = new QFormLayout;
    SearchLoopEdit = Num("SearchLoopEdit", "Number of searchloops", form);
    lay->addLayout(form);
    PortWatcherGroup = Radios(this, "PortWatcherGroup", "Action to perform when a Zorq USB device is detected",
                              {"None", "Start Telvano in download mode", "Start Telvano in Setting mode"}, lay);
    USBTerminateBox = Box("USBTerminateBox", "Terminate on surprise removal", lay);
    lay->addWidget(new QLabel("Direct serial ports"));
    IgnoreSIOBox = Box("IgnoreSIOBox", "Do not search for devices", lay);
    lay->addWidget(new QLabel("Bluetooth ports"));
    BTSearchBox = Box("BTSearchBox", "Do not search for devices", lay);
    AutoSearchBox = Box("AutoSearchBox", "Auto search ports", lay);
    AutoSearchPortsBox = Radios(this, "AutoSearchPortsBox", "", {"Replace port list", "Add to port list"}, lay);
    AutoExchangeGroup = Radios(this, "AutoExchangeGroup", "",
                               {"Exchange USB COM ports automatically", "Do not exchange ports"}, lay);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    Pages->addTab(scroll, "Communication Serial/USB");
    connect(DiffBaudCheck, &QCheckBox::clicked, this, [this] { MarkUser(Control::DiffBaud); });
    connect(USBTerminateBox, &QCheckBox::clicked, this, [this] { MarkUser(Control::UsbTerminate); });
    connect(PortWatcherGroup, &QButtonGroup::idClicked, this, [this] { MarkUser(Control::PortWatcher); });
  }

  // --- Communication TCP
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* group = new QGroupBox(" Transmit Control Protcol ");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("IP adress"), 0, 0);
    grid->addWidget(new QLabel("Port"), 0, 1);
    grid->addWidget(new QLabel("Use"), 0, 2);
    for (int i = 0; i < commparams::TcpRows; ++i) {
      const std::string n = std::to_string(i + 1);
      TCPIPAdressEdit[i] = new QLineEdit;
      TCPIPAdressEdit[i]->setObjectName(CommQ("TCPIPAdressEdit" + n));
      TCPPortEdit[i] = new QLineEdit;
      TCPPortEdit[i]->setObjectName(CommQ("TCPPortEdit" + n));
      // The port is for display: SetData fills it and GetData does not read it back.
      TCPPortEdit[i]->setReadOnly(true);
      TCPUseBox[i] = new QCheckBox;
      TCPUseBox[i]->setObjectName(CommQ("TCPUseBox" + n));
      grid->addWidget(TCPIPAdressEdit[i], i + 1, 0);
      grid->addWidget(TCPPortEdit[i], i + 1, 1);
      grid->addWidget(TCPUseBox[i], i + 1, 2);
      // Two signals with different work: each edit marks the address as changed, while the check
      // of the whole address waits until Enter is pressed or the field is left.
      connect(TCPIPAdressEdit[i], &QLineEdit::textEdited, this, [this] { MarkUser(Control::TcpAddress); });
      connect(TCPIPAdressEdit[i], &QLineEdit::editingFinished, this, [this, i] { LeaveTcpAddress(i); });
      connect(TCPUseBox[i], &QCheckBox::clicked, this, [this] { MarkUser(Control::TcpUse); });
    }
    lay->addWidget(group);
    auto* form = new QFormLayout;
    PingTimeoutEdit = Num("PingTimeoutEdit", " Timeout for ping  (ms)", form);
    lay->addLayout(form);
    lay->addStretch();
    Pages->addTab(page, "Communication TCP");
  }

  // --- Adresses
  {
    auto* page = new QWidget;
    auto* lay = new QHBoxLayout(page);
    auto* ad = new QGroupBox(" Adresses to check in setting mode ");
    auto* dl = new QGroupBox(" Adresses to check in auto download mode ");
    auto* adGrid = new QGridLayout(ad);
    auto* dlGrid = new QGridLayout(dl);
    int row = 0;
    for (int a : commparams::AddressesWithBox()) {
      std::string label, caption = "0x" + HexCaption(a);
      if (a == 0) {
        label = "Default";
      } else if (a == 0x11) {
        // One box stands for both master addresses, which its caption spells out; its key in the
        // lists is 0x11.
        label = "Master";
        caption = "(0x11/21)";
      } else if (a < 0xF0) {
        // The numbering runs on across the two address blocks: 0x12 is Slave 1 and 0x1F is Slave
        // 14, then 0x22 continues with 0x22 - 0x21 + 14 = 15.
        label = "Slave " + std::to_string(a < 0x20 ? a - 0x11 : a - 0x21 + 14);
      } else {
        // Counted down from the top: 0xFF is Dashboard 1 and 0xF0 is Dashboard 16.
        label = "Dashboard " + std::to_string(0x100 - a);
      }
      auto* adBox = new QCheckBox(CommQ(caption));
      adBox->setObjectName(CommQ("Ad" + std::to_string(a) + "Check"));
      auto* dlBox = new QCheckBox(CommQ(caption));
      dlBox->setObjectName(CommQ("DL" + std::to_string(a) + "Check"));
      // The user cannot change the master's download box. It shows what SetData found, and GetData
      // still reads it, since a disabled box keeps its tick.
      if (a == 0x11) dlBox->setEnabled(false);
      const int col = (row / 15) * 2;
      adGrid->addWidget(new QLabel(CommQ(label)), row % 15, col);
      adGrid->addWidget(adBox, row % 15, col + 1);
      dlGrid->addWidget(new QLabel(CommQ(label)), row % 15, col);
      dlGrid->addWidget(dlBox, row % 15, col + 1);
      // The address is kept beside its box, so that SetData and GetData can go from one to the
      // other without parsing names or captions.
      AdCheck.emplace_back(a, adBox);
      DLCheck.emplace_back(a, dlBox);
      connect(adBox, &QCheckBox::clicked, this, [this] { MarkUser(Control::SearchAddress); });
      ++row;
    }
    dlGrid->addWidget(new QLabel("Device settings will be stored in measurement. Only masters will be downloaded."),
                      16, 0, 1, 6);
    lay->addWidget(ad);
    lay->addWidget(dl);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    Pages->addTab(scroll, "Adresses");
  }

  // --- Decompressor
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* group = new QGroupBox("Stop table");
    auto* gl = new QVBoxLayout(group);
    DevideStartStopBox = Box("DevideStartStopBox",
                             "Split downloaded data into several measurements using the start/stop table if present",
                             gl);
    DevideOnOffBox = Box("DevideOnOffBox",
                         "Split downloaded data into several measurements using the on/off table if present", gl);
    auto* len = new QHBoxLayout;
    len->addWidget(new QLabel("Minimum length of single measurement"));
    DevideMinEdit = WholeNumberEdit("DevideMinEdit");
    DevideSecEdit = WholeNumberEdit("DevideSecEdit");
    len->addWidget(DevideMinEdit);
    len->addWidget(new QLabel("min"));
    len->addWidget(DevideSecEdit);
    len->addWidget(new QLabel("sec"));
    gl->addLayout(len);
    lay->addWidget(group);
    lay->addStretch();
    Pages->addTab(page, "Decompressor");
    // The two tables exclude each other, though both may be off. Unticking the other box fires its
    // handler with false, which does nothing, so the pair cannot loop.
    connect(DevideStartStopBox, &QCheckBox::toggled, this, [this](bool on) {
      if (on) DevideOnOffBox->setChecked(false);
    });
    connect(DevideOnOffBox, &QCheckBox::toggled, this, [this](bool on) {
      if (on) DevideStartStopBox->setChecked(false);
    });
  }

  // --- Software Dashboard
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* group = new QGroupBox(" Hotkeys for Software-Dashboards ");
    auto* gl = new QVBoxLayout(group);
    SoftDashGrid = new QTableWidget(0, 3);
    SoftDashGrid->setObjectName("SoftDashGrid");
    SoftDashGrid->setHorizontalHeaderLabels({"Nr.", "Name", "HotKey"});
    SoftDashGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SoftDashGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    gl->addWidget(SoftDashGrid);
    DeleteButton = new QPushButton("&Delete");
    gl->addWidget(DeleteButton);
    lay->addWidget(group);
    Pages->addTab(page, "Software Dashboard");
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteBoardClick(); });
    connect(SoftDashGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
      // The grid row is used as the index into Model.SoftDash; FillSoftDashGrid keeps the two in
      // step.
      if (row < 0 || row >= static_cast<int>(Model.SoftDash.size()) || !AskHotKey) return;
      int key = Model.SoftDash[row].HotKey;
      QPointer<TFEditCommParams> self(this);
      const bool ok = AskHotKey(Model.SoftDash[row].Name, key);
      // The list may have been refilled while the question was open, so the row is tested again,
      // and the window itself first.
      if (!self || !ok || row >= static_cast<int>(Model.SoftDash.size())) return;
      // The key changes in the model alone here; nothing is written to the settings by this
      // handler.
      Model.SoftDash[row].HotKey = key;
      SoftDashGrid->setItem(row, 2, new QTableWidgetItem(CommQ(HotKeyText ? HotKeyText(key) : std::to_string(key))));
    });
  }

  // --- Timings
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    DataTimeoutEdit = Num("DataTimeoutEdit", "Timeout for receiving data (ms)", form);
    AckTimeoutEdit = Num("AckTimeoutEdit", "Timeout for receiving acknowledge (ms)", form);
    lay->addLayout(form);
    auto* delays = new QGroupBox(" Delays for serial communication at 115200 baud ");
    auto* dl = new QFormLayout(delays);
    CharSendDelayEdit = Num("CharSendDelayEdit", "Delay between two bytes sending in high speed (ms)", dl);
    CharReadDelayEdit = Num("CharReadDelayEdit", "Delay in read-loop (ms)", dl);
    lay->addWidget(delays);
    DefaultTimingsButton = new QPushButton("Set default values");
    ActivateButton = new QPushButton("Activate dialog");
    lay->addWidget(DefaultTimingsButton);
    lay->addWidget(ActivateButton);
    lay->addStretch();
    Pages->addTab(page, "Timings");
    // The four fields share one kind of change, so an edit in one of them marks the timings as a
    // whole.
    for (auto* e : {DataTimeoutEdit, AckTimeoutEdit, CharSendDelayEdit, CharReadDelayEdit})
      connect(e, &QLineEdit::textEdited, this, [this] { MarkUser(Control::Timing); });
    connect(ActivateButton, &QPushButton::clicked, this, [this] { ActivateTimingsClick(); });
    connect(DefaultTimingsButton, &QPushButton::clicked, this, [this] { SetDefaultTimingsClick(); });
  }

  // --- Telemetry
  {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    // The escape ends before the r, which is no hex digit. A lone 0xFC byte is not valid UTF-8,
    // and Num passes the caption through WidgetText, not CommQ.
    PortSettEdit = Num("PortSettEdit", "Port f\xFCr Setting", form);
    PortDatenEdit = Num("PortDatenEdit", "Port f\xFCr Daten", form);
    TeleSwitchBox = new QCheckBox("Switch to COM port");
    // Fixed on: the box is ticked and disabled, and neither SetData nor GetData touches it.
    TeleSwitchBox->setChecked(true);
    TeleSwitchBox->setEnabled(false);
    form->addRow(TeleSwitchBox);
    TeleCOMEdit = Num("TeleCOMEdit", "Telemetry COM", form);
    TelemetryBaudBox = new QComboBox;
    // The model keeps the position, not the rate: index 3 means 115200. A new rate put anywhere
    // but at the end would shift the meaning of the indexes after it.
    TelemetryBaudBox->addItems({"19200", "38400", "57600", "115200"});
    form->addRow("Baudrate", TelemetryBaudBox);
    auto* setting = new QHBoxLayout;
    TeleSettingEdit = new QLineEdit;
    TeleSettingEdit->setObjectName("TeleSettingEdit");
    auto* settingButton = new QPushButton("...");
    setting->addWidget(TeleSettingEdit);
    setting->addWidget(settingButton);
    form->addRow("Setting to use if not read", setting);
    SpeedButtonBox = new QCheckBox("Show telemetry speed buttons");
    form->addRow(SpeedButtonBox);
    TeleIncrementBox = new QComboBox;
    // Kept as a position too: index 3 stands for an increment of 8.
    TeleIncrementBox->addItems({"1", "2", "4", "8", "16"});
    form->addRow("Increment when data received", TeleIncrementBox);
    TeleCounterOKBorderEdit = Num("TeleCounterOKBorderEdit", "Control counter maximum", form);
    UseRingBufferBox = new QCheckBox("Use ringbuffer");
    form->addRow(UseRingBufferBox);
    TeleErrorBox = new QCheckBox("Protocol errors");
    form->addRow(TeleErrorBox);
    lay->addLayout(form);
    lay->addStretch();
    Pages->addTab(page, "Telemetry");
    connect(settingButton, &QPushButton::clicked, this, [this] {
      platform::FilePrompt p;
      p.filter = "Logger-Setting-File|*.LDD";
      const std::string current = TeleSettingEdit->text().toStdString();
      std::error_code ec;
      // A setting file that still exists is offered again; otherwise the prompt starts in the LDD
      // folder, if a Translator can name it.
      if (!current.empty() && std::filesystem::exists(current, ec))
        p.fileName = current;
      else if (Translator)
        p.folder = Translator->LDDPath();
      if (auto f = platform::Ui().AskOpenFileName(p)) TeleSettingEdit->setText(CommQ(*f));
    });
  }
  Pages->setCurrentIndex(0);
}

// The fields are children that a base class destructor deletes, after this class's own members
// such as Model are gone. A late editingFinished would then reach LeaveTcpAddress with no model
// behind it.
TFEditCommParams::~TFEditCommParams() {
  // A field losing its focus while the window goes away reports leaving it:
  // nothing of this window may answer by then.
  for (QLineEdit* field : TCPIPAdressEdit)
    if (field) field->disconnect(this);
}

// The one gate for user changes: nothing is reported to the model while code is filling the
// controls.
void TFEditCommParams::MarkUser(Control Control) {
  if (!CodedChange) Model.UserChanged(Control);
}

// Shows one port row as the model holds it. Both baud lists are rebuilt, since the model supplies
// them per row, and the indexes are set last because an empty list has no entry to select.
void TFEditCommParams::ShowPortRow(int Row) {
  const auto& r = Model.Ports[Row];
  ComBox[Row]->setCurrentIndex(r.Port);
  TypeLabel[Row]->setText(CommQ(commparams::PortTypeText(r.Kind)));
  ComComboBox[Row]->clear();
  DtxComboBox[Row]->clear();
  for (const auto& s : r.CommItems) ComComboBox[Row]->addItem(CommQ(s));
  for (const auto& s : r.DtxItems) DtxComboBox[Row]->addItem(CommQ(s));
  ComComboBox[Row]->setCurrentIndex(r.CommIndex);
  DtxComboBox[Row]->setCurrentIndex(r.DtxIndex);
}

void TFEditCommParams::ComBoxChange(int Row) {
  // The earlier state is put back rather than false, so that a call in the middle of a larger fill
  // leaves that fill's guard raised.
  const bool was = CodedChange;
  // The model has to take the port first: the row shown next comes from its port kind, baud lists
  // and indexes.
  Model.ChoosePort(Row, ComBox[Row]->currentIndex());
  CodedChange = true;
  ShowPortRow(Row);
  CodedChange = was;
}

// An empty name, a missing file or one that cannot be loaded leaves the pixmap null, which clears
// the preview of an earlier picture.
void TFEditCommParams::ShowPreview() {
  const std::string file = GraphicEdit->text().toStdString();
  std::error_code ec;
  QPixmap picture;
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) picture.load(CommQ(file));
  PreviewImage->setPixmap(picture);
}

// The fields and the default button follow the model's flag, so they can be used only once the
// timings are enabled there.
void TFEditCommParams::ShowTimings() {
  for (auto* e : {DataTimeoutEdit, AckTimeoutEdit, CharSendDelayEdit, CharReadDelayEdit})
    e->setEnabled(Model.TimingsEnabled);
  DefaultTimingsButton->setEnabled(Model.TimingsEnabled);
}

void TFEditCommParams::ActivateTimingsClick() {
  QPointer<TFEditCommParams> self(this);
  Model.ActivateTimings();
  // Whether the timings were enabled is read back from the model, not assumed. The controls are
  // touched only if the window still exists after the call.
  if (self) ShowTimings();
}

void TFEditCommParams::SetDefaultTimingsClick() {
  Model.SetDefaultTimings();
  // The fields must follow at once: GetData reads these four from the fields and would otherwise
  // put the old texts back over the defaults.
  DataTimeoutEdit->SetZahlInteger(Model.MaxWaitTime);
  AckTimeoutEdit->SetZahlInteger(Model.AckTimeout);
  CharSendDelayEdit->SetZahlInteger(Model.CharSendDelay);
  CharReadDelayEdit->SetZahlInteger(Model.CharReadDelay);
}

// The model judges the text; when it returns true, the field takes over the address the model now
// holds for this row. GetData calls this too, for an OK without a change of focus.
void TFEditCommParams::LeaveTcpAddress(int Row) {
  QLineEdit* field = TCPIPAdressEdit[Row];
  if (Model.LeaveTcpAddress(Row, field->text().toStdString())) field->setText(CommQ(Model.TcpRows[Row].Address));
}

void TFEditCommParams::FillSoftDashGrid(bool KeepShownKeys) {
  // A key set in the open window is written on OK: a refill after another
  // board went keeps it with its board.
  std::map<std::string, int> shown;
  // Collected before the list is cleared below. Boards are matched by name, since their rows move
  // when one is removed.
  if (KeepShownKeys)
    for (const auto& d : Model.SoftDash) shown[d.Name] = d.HotKey;
  Model.SoftDash.clear();
  for (const auto& p : SoftDashBoards()) {
    const std::string name = p.stem().string();
    const auto kept = shown.find(name);
    // A key shown in the window wins over the stored one, and 0 stands for no key. A board given
    // key 65 but not yet saved keeps 65 when another board is deleted, even if the settings still
    // say 0.
    const int key = kept != shown.end() ? kept->second
                    : ParamHandler      ? ParamHandler->IniFile->ReadInteger("SoftDashKeys", name, 0)
                                        : 0;
    Model.SoftDash.push_back({name, key});
  }
  SoftDashGrid->setRowCount(static_cast<int>(Model.SoftDash.size()));
  for (int i = 0; i < static_cast<int>(Model.SoftDash.size()); ++i) {
    const auto& d = Model.SoftDash[i];
    SoftDashGrid->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    SoftDashGrid->setItem(i, 1, new QTableWidgetItem(CommQ(d.Name)));
    // Key 0 leaves the cell blank; other keys go through the hook or appear as numbers.
    const std::string key = d.HotKey == 0 ? std::string() : HotKeyText ? HotKeyText(d.HotKey) : std::to_string(d.HotKey);
    SoftDashGrid->setItem(i, 2, new QTableWidgetItem(CommQ(key)));
  }
}

void TFEditCommParams::DeleteBoardClick() {
  const int row = SoftDashGrid->currentRow();
  if (row < 0 || row >= static_cast<int>(Model.SoftDash.size())) return;
  // Copied, because the list may change while the question is open; the deletion then still goes
  // by the board that was asked about.
  const std::string name = Model.SoftDash[row].Name;
  const std::string shown = platform::PathToText(name);
  // Without a Translator the question is just the board's name.
  const std::string question = Translator ? Translator->GetStringConstantWithPlaceHolders(4006010, shown) : shown;
  QPointer<TFEditCommParams> self(this);
  const bool yes = AskYesNoOverForm(this, question);
  if (!self || !yes) return;
  // The key, and the file below, go at once and not on OK, so Cancel does not bring the board
  // back.
  if (ParamHandler) ParamHandler->IniFile->DeleteKey("SoftDashKeys", name);
  // The board's file as the list found it, whatever the case of its extension.
  for (const auto& p : SoftDashBoards()) {
    // A failed removal is not reported. The refill lists the files anew, so such a board simply
    // appears again. Names are compared with their case, and each board file with this stem is
    // removed.
    std::error_code ec;
    if (p.stem().string() == name) std::filesystem::remove(p, ec);
  }
  // True keeps the unsaved keys of the remaining boards.
  FillSoftDashGrid(true);
}

void TFEditCommParams::SetData(const TCustomIniFile& Ini) {
  // Stays raised through the whole fill and the read-back, so that filling the controls does not
  // count as a user change.
  CodedChange = true;
  Model.SetData(Ini);
  const auto& m = Model;
  QuickInfoCheck->setChecked(m.AutoQuickInfo);
  GraphicEdit->setText(CommQ(m.UserGraphic));
  ShowPreview();
  LocalDLBox->setCurrentIndex(m.LocalDownload);
  AutoAnalyzerBox->setChecked(m.AutoAnalyzer);
  AutoDLReturnBox->setChecked(m.AutoDLReturn);
  TerminateBox->setChecked(m.Terminate);
  TimerBox->setChecked(m.ShowTimer);
  Check(LoginGroup, m.FullLogIn ? 0 : 1);
  // Taken before the read box is set, because that can fire its handler, which calls
  // SetReadFromAnalyzer on this same model and may unticked the write box before it is filled.
  const bool write = m.WriteToAnalyzer;
  AnalyzerReadBox->setChecked(m.ReadFromAnalyzer);
  AnalyzerWriteBox->setChecked(write);
  // Set explicitly as well: toggled does not fire when the read box already has the wanted state.
  AnalyzerWriteBox->setEnabled(m.ReadFromAnalyzer);
  SerialBox->setChecked(m.Serial);
  TCPBox->setChecked(m.Tcp);
  BackupEdit->SetZahlInteger(m.BackupFileCount);
  Check(UserInterfaceGroupBox, m.ActAsKitSystem ? 1 : 0);
  FilterActiveBox->setChecked(m.FilterActive);
  FilterDepthEdit->SetZahlInteger(m.FilterDepth);
  for (int i = 0; i < commparams::PortRows; ++i) ShowPortRow(i);
  DiffBaudCheck->setChecked(m.CheckDiffBaud);
  SearchLoopEdit->SetZahlInteger(m.SearchLoops);
  Check(PortWatcherGroup, m.PortChecker);
  USBTerminateBox->setChecked(m.TerminateOnUSBRemoval);
  // These two boxes say "Do not search" while the model says "search", so both are inverted here
  // and again in GetData.
  IgnoreSIOBox->setChecked(!m.SearchOnNativeSIO);
  BTSearchBox->setChecked(!m.SearchOnBlueTooth);
  AutoSearchBox->setChecked(m.AutoScanPortsWanted);
  Check(AutoSearchPortsBox, m.ReplacePortsOnScan ? 0 : 1);
  Check(AutoExchangeGroup, m.AutoExchangeUsbPorts ? 0 : 1);
  for (int i = 0; i < commparams::TcpRows; ++i) {
    TCPIPAdressEdit[i]->setText(CommQ(m.TcpRows[i].Address));
    TCPPortEdit[i]->setText(CommQ(m.TcpRows[i].Port));
    TCPUseBox[i]->setChecked(m.TcpRows[i].Use);
  }
  PingTimeoutEdit->SetZahlInteger(m.PingTimeout);
  // Boxes are ticked by membership in the address set; an address without a box is not shown.
  for (auto& [a, b] : AdCheck) b->setChecked(m.SearchAdresses.count(a) > 0);
  for (auto& [a, b] : DLCheck) b->setChecked(m.DownloadAdresses.count(a) > 0);
  DevideStartStopBox->setChecked(m.DivideByStartStop);
  // Should both flags be set, ticking this box unticks the other through its handler, so the
  // on/off table wins.
  DevideOnOffBox->setChecked(m.DivideByOnOff);
  DevideMinEdit->SetZahlInteger(m.RunMinutes);
  DevideSecEdit->SetZahlInteger(m.RunSeconds);
  DataTimeoutEdit->SetZahlInteger(m.MaxWaitTime);
  AckTimeoutEdit->SetZahlInteger(m.AckTimeout);
  CharSendDelayEdit->SetZahlInteger(m.CharSendDelay);
  CharReadDelayEdit->SetZahlInteger(m.CharReadDelay);
  ShowTimings();
  PortSettEdit->SetZahlInteger(m.SettingPort);
  PortDatenEdit->SetZahlInteger(m.DataPort);
  TeleCOMEdit->SetZahlInteger(m.TeleCom);
  TelemetryBaudBox->setCurrentIndex(m.TeleBaudIndex);
  TeleSettingEdit->setText(CommQ(m.TeleSetting));
  SpeedButtonBox->setChecked(m.ShowSpeedButtons);
  TeleIncrementBox->setCurrentIndex(m.TeleIncrementIndex);
  TeleCounterOKBorderEdit->SetZahlInteger(m.OKBorder);
  UseRingBufferBox->setChecked(m.UseRingBuffer);
  TeleErrorBox->setChecked(m.WriteErrorsToProtocol);
  // False, because this is a fresh load: keys come from the stored settings, not from an earlier
  // use of the window.
  FillSoftDashGrid(false);
  // What the window shows, as OK would take it untouched.
  GetData();
  // Taken after GetData has applied its limits: a ping timeout of 50 in the settings is already
  // 100 here. GetData later compares the addresses with this copy.
  Shown = Model;
  // Cleared only now, since the fill and the read-back above work on the model and may have raised
  // it.
  Model.Changed = false;
  CodedChange = false;
}

// Collects the controls into the model and limits the numbers that have a range. It runs at the
// end of SetData with CodedChange raised and otherwise with it lowered; only in the second case
// are edited addresses checked.
void TFEditCommParams::GetData() {
  auto& m = Model;
  m.AutoQuickInfo = QuickInfoCheck->isChecked();
  m.UserGraphic = GraphicEdit->text().toStdString();
  m.LocalDownload = LocalDLBox->currentIndex();
  m.AutoAnalyzer = AutoAnalyzerBox->isChecked();
  m.AutoDLReturn = AutoDLReturnBox->isChecked();
  m.Terminate = TerminateBox->isChecked();
  m.ShowTimer = TimerBox->isChecked();
  m.FullLogIn = LoginGroup->checkedId() == 0;
  m.ReadFromAnalyzer = AnalyzerReadBox->isChecked();
  m.WriteToAnalyzer = AnalyzerWriteBox->isChecked();
  m.Serial = SerialBox->isChecked();
  m.Tcp = TCPBox->isChecked();
  m.BackupFileCount = std::clamp(Value(BackupEdit), 0, 99);
  m.ActAsKitSystem = UserInterfaceGroupBox->checkedId() == 1;
  m.FilterActive = FilterActiveBox->isChecked();
  m.FilterDepth = std::clamp(Value(FilterDepthEdit), 0, 99);
  m.CheckDiffBaud = DiffBaudCheck->isChecked();
  m.SearchLoops = std::min(Value(SearchLoopEdit), 10);
  // checkedId() is -1 when no button is checked, and that counts as 0, "None".
  m.PortChecker = std::max(PortWatcherGroup->checkedId(), 0);
  m.TerminateOnUSBRemoval = USBTerminateBox->isChecked();
  m.SearchOnNativeSIO = !IgnoreSIOBox->isChecked();
  m.SearchOnBlueTooth = !BTSearchBox->isChecked();
  m.AutoScanPortsWanted = AutoSearchBox->isChecked();
  // Compared with 1 rather than 0, so that no selection (-1) means replacing the list; the
  // exchange below treats it the same way and counts as on.
  m.ReplacePortsOnScan = AutoSearchPortsBox->checkedId() != 1;
  m.AutoExchangeUsbPorts = AutoExchangeGroup->checkedId() != 1;
  for (int i = 0; i < commparams::TcpRows; ++i) {
    // OK straight from an address field leaves it too (no focus change
    // need come first); an address as the settings gave it stays as given.
    if (!CodedChange && TCPIPAdressEdit[i]->text().toStdString() != Shown.TcpRows[i].Address) LeaveTcpAddress(i);
    // Read from the field again, because LeaveTcpAddress may just have rewritten its text.
    m.TcpRows[i].Address = TCPIPAdressEdit[i]->text().toStdString();
    m.TcpRows[i].Use = TCPUseBox[i]->isChecked();
  }
  // Values outside the range move to its nearer end: 50 becomes 100 and 90000 becomes 60000.
  m.PingTimeout = std::clamp(Value(PingTimeoutEdit), 100, 60000);
  // Both sets are rebuilt from the ticks alone, so an address that has no box drops out, already
  // during the read-back in SetData.
  m.SearchAdresses.clear();
  m.DownloadAdresses.clear();
  for (auto& [a, b] : AdCheck)
    if (b->isChecked()) m.SearchAdresses.insert(a);
  for (auto& [a, b] : DLCheck)
    if (b->isChecked()) m.DownloadAdresses.insert(a);
  m.DivideByStartStop = DevideStartStopBox->isChecked();
  m.DivideByOnOff = DevideOnOffBox->isChecked();
  // Minutes and seconds are limited separately; 90 seconds become 59 and do not carry into the
  // minutes.
  m.RunMinutes = std::clamp(Value(DevideMinEdit), 0, 99);
  m.RunSeconds = std::clamp(Value(DevideSecEdit), 0, 59);
  m.MaxWaitTime = Value(DataTimeoutEdit);
  m.AckTimeout = Value(AckTimeoutEdit);
  m.CharSendDelay = Value(CharSendDelayEdit);
  m.CharReadDelay = Value(CharReadDelayEdit);
  m.SettingPort = Value(PortSettEdit);
  m.DataPort = Value(PortDatenEdit);
  m.TeleCom = std::clamp(Value(TeleCOMEdit), 0, 255);
  // The list position is stored, in the order the constructor added the rates.
  m.TeleBaudIndex = TelemetryBaudBox->currentIndex();
  m.TeleSetting = TeleSettingEdit->text().toStdString();
  m.ShowSpeedButtons = SpeedButtonBox->isChecked();
  m.TeleIncrementIndex = TeleIncrementBox->currentIndex();
  m.OKBorder = std::min(Value(TeleCounterOKBorderEdit), 100);
  m.UseRingBuffer = UseRingBufferBox->isChecked();
  m.WriteErrorsToProtocol = TeleErrorBox->isChecked();
}

// SetData has to run first, or the window opens with unfilled controls. True means OK; this call
// does not itself run GetData, so the fields still have to be collected.
bool TFEditCommParams::RunModal() { return ShowModal() == mrOk; }
