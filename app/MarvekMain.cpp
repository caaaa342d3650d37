#include "app/MarvekMain.h"
#include "app/MainCommands.h"
#include "app/AutoSendWindow.h"
#include "app/CanDbCommands.h"

#include "frame/widgets/WidgetServices.h"
#include "frame/HelperLibraries.h"
#include "frame/ProcessExitCode.h"
#include "app/ProgramStart.h"
#include "comm/CommEvents.h"
#include "app/MainWindowSeams.h"
#include "app/MainWindowWiring.h"
#include "app/KeyCommands.h"
#include "app/ServiceKeys.h"
#include "app/FileDrop.h"
#include "app/MainWindowSettingsServices.h"
#include "app/ProtocolWindow.h"
#include "live/forms/Clock.h"
#include "live/forms/TeleServerForm.h"
#include "app/LiveViewCommands.h"
#include "settings/LogClient.h"

#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TtyDeviceMonitor.h"
#include "frame/ParamHandler.h"
#include "frame/widgets/FontSetting.h"
#include "app/SmallDialogs.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <map>
#include <memory>
#include "frame/Translator.h"
#include "app/MainMenuBar.h"
#include "editors/interface/ConnectionMatrixForm.h"
#include "editors/interface/InterfaceEdit.h"
#include "comm/LoggerSystem.h"
#include "comm/SuspendStack.h"
#include "editors/channel/DbcExportCommands.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "comm/LoggerSystem.h"
#include "comm/SuspendStack.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/TireTableDialogs.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QShortcut>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfMarvekMain* fMarvekMain = nullptr;

namespace {
const char* const kPages[] = {"LoggerSeite", "KanalGruppenSeite", "EinzelKanalSeite", "LeerSeite", "TabellenSeite",
                              "KitSeite"};
}

// The window's side of the logic: pages, editors, status bar and buttons.
class TfMarvekMain::View : public TMainWindowView {
 public:
  explicit View(TfMarvekMain& w) : w_(w) {}
  void ShowPage(const std::string& page) override { w_.ShowPageByName(page); }
  void ShowLogger(TBasicLogger* logger) override { w_.loggerFrame_->ShowLogger(logger); }
  void ShowChannel(TBasicLogger* logger, T_Channel* channel) override {
    TChannelSettFrame::ShowChannel(w_.channel_, logger, channel);
  }
  void ShowGrid(TBasicLogger* logger, const TGridRequest& r) override {
    switch (r.What) {
      case TGridRequest::Kind::AllChannels: w_.grid_->ShowDataLogger(logger); break;
      case TGridRequest::Kind::Masked: w_.grid_->ShowDataLoggerMasked(logger, r.Mask, r.SubType, r.ExcludeSubType); break;
      case TGridRequest::Kind::CanPort: w_.grid_->ShowDataCanMasked(logger, r.Number, false, false); break;
      case TGridRequest::Kind::Group: w_.grid_->ShowDataLoggerByGroup(logger, r.Number); break;
      case TGridRequest::Kind::DisplayPage: w_.grid_->ShowDataDisplayByPage(logger, r.Number); break;
      default: break;
    }
  }
  void ShowInterface(TBasicLogger* logger, int index) override {
    if (logger) ShowInterfaceEdit(w_.emptyPage_, logger->Setting, index);
  }
  void ShowTable(TBasicLogger* logger, TLoggerTable* table) override { w_.tableFrame_->SetData(logger, table); }
  void StoreEditors(bool KeepInterfaceEditor) override {
    if (KeepInterfaceEditor) StoreInterfaceEdit();
    else HideInterfaceEdit();
    // Only the channel editor on show holds edits; one left behind by
    // another page must not write its channel again.
    if (w_.pages_->currentWidget() == w_.channel_) TChannelSettFrame::ChannelChanged(w_.channel_);
    w_.loggerFrame_->StoreLogger();
  }
  void StoreEdit() override {
    StoreInterfaceEdit();
    if (w_.pages_->currentWidget() == w_.channel_) TChannelSettFrame::ChannelChanged(w_.channel_);
    else if (w_.pages_->currentWidget() == w_.loggerFrame_) w_.loggerFrame_->StoreChange();
  }
  void ReloadShownEditors() override {
    if (w_.pages_->currentWidget() != w_.loggerFrame_ || !w_.loggerFrame_->Logger) return;
    TCollectionLock lock;
    if (TLoggerSystemCollection* systems = w_.start_.Comm.Systems()) lock = systems->Lock();
    w_.loggerFrame_->SetData(w_.loggerFrame_->Logger, false);
  }
  TGridPosition GridPosition() override {
    w_.grid_->ReadVisibleRows();
    return {w_.grid_->Sortierung(), w_.grid_->Row(), w_.grid_->TopRow};
  }
  void RestoreGridPosition(const TGridPosition& p) override { w_.grid_->RestorePosition(p.Sort, p.Row, p.TopRow); }
  void RefreshGrid() override {
    w_.grid_->RefreshData();
    if (w_.grid_->Redraw) w_.grid_->Redraw();
  }
  void NextChannel(int field) override { w_.grid_->NextChannel(field); }
  void PrevChannel(int field) override { w_.grid_->PrevChannel(field); }
  // The live values of the page on show: the single channel's or the grid's.
  void RefreshLiveValues() override {
    // A grid behind another page is not updated: it may still list channels
    // a new reading of the setting has replaced.
    if (w_.pages_->currentWidget() == w_.channel_) w_.channel_->SetAktualValues();
    else if (w_.pages_->currentWidget() == w_.grid_) w_.grid_->UpdateGrid();
  }
  void ShowFormulaError(int ErrorPos) override { w_.channel_->PutFormulaCaretAt(ErrorPos); }
  void StartUpdateCheck() override { w_.commands_->Siblings.StartUpdateCheck(w_.Handle()); }
  void ReleaseEditors() override {
    w_.grid_->SetLoggerToNil();
    HideInterfaceEdit();
    w_.channel_->SetData(nullptr, nullptr, false);
    LoggerFrameFilled = false;
    w_.loggerFrame_->SetData(nullptr, false);
    w_.tableFrame_->SetData(nullptr, nullptr);
    w_.kitFrame_->Release();
  }
  void TreeChanged() override { w_.MirrorTree(); }
  void SelectNode(TTreeNode*) override { w_.MirrorTree(); }
  void EnableApply(bool on) override { w_.applyAction_->setEnabled(on); }
  // The toolbar button and the Device menu's item show one state.
  void SetPollingShown(bool running) override {
    w_.pollAction_->setChecked(running);
    if (QAction* item = w_.Action("MenuItem5001")) item->setChecked(running);
  }
  void SetStatusPanel(int panel, const std::string& text) override {
    if (panel >= 0 && panel < 4) w_.panels_[panel]->setText(WidgetText(text));
  }
  void RestoreApplication() override { w_.BringToFront(); }
  void ShowDockedClock() override {
    w_.ShowPageByName("LeerSeite");
    DockCountdownClock(&w_, w_.emptyPage_);
  }
  void HideDockedClock() override { UndockCountdownClock(&w_); }
  void RefreshKitValues() override {
    w_.kitFrame_->SetValues();
    w_.kitFrame_->UpdateDashValues();
  }
  void KitShowSystem(TLoggerSystem* System, int Address, bool SystemWasUpdated) override {
    w_.kitFrame_->SetData(System, Address, SystemWasUpdated);
  }
  void KitRefresh() override { w_.kitFrame_->ReFresh(); }
  bool KitSendTransmitList(TBasicLogger& Logger) override {
    return w_.commands_->Frames.SendKitTransmitList(*w_.kitFrame_, Logger);
  }
  void KitSetPageByAdress(int Address) override { w_.kitFrame_->SetPageByAdress(Address); }
  int KitDisplayAddress() override { return w_.kitFrame_->DisplayAddress(); }
  void SetDownloadCaptions(const std::string& Caption, bool DumpMode) override {
    for (QPushButton* b : {w_.kitFrame_->DownloadButton, w_.loggerFrame_->DownloadButton}) {
      b->setText(WidgetText(Caption));
      if (DumpMode) b->setEnabled(true);
    }
    w_.kitFrame_->ShowMemoryState();
  }
  void KitFrameGetData() override { w_.kitFrame_->GetData(); }
  void SetKitReload() override { TKitFrame::KitRefreshOnly = true; }
  void RedrawMemoryBar() override { w_.loggerFrame_->DrawMemoryBar(); }
  void ReloadInterfaceEditor() override {
    if (fInterfaceEdit && fInterfaceEdit->Displayed && fInterfaceEdit->Setting)
      ShowInterfaceEdit(w_.emptyPage_, *fInterfaceEdit->Setting, fInterfaceEdit->Interface);
  }
  void BeginTreeUpdate() override { w_.tree_->setUpdatesEnabled(false); }
  void EndTreeUpdate() override { w_.tree_->setUpdatesEnabled(true); }
  void DevicePictureClosed() override { w_.devicePictureAction_->setChecked(false); }
  void DevicePictureFollowSelection() override {
    if (w_.devicePictureAction_->isChecked() && w_.commands_) w_.commands_->Frames.DevicePictureFollowSelection();
  }
  void ClickLoggerDownload() override { w_.loggerFrame_->DownloadButtonClick(); }
  // The channel is looked up again: the tile that reported it may be gone.
  void KitCopyCalibratedFormulas(const TObjectId& Channel) override {
    TLoggerSystemCollection* systems = w_.start_.Comm.Systems();
    if (!systems) return;
    auto lock = systems->Lock();
    if (T_Channel* channel = ResolveChannel(*systems, Channel)) w_.kitFrame_->CopyCalibratedFormulaIfNeeded(channel);
  }
  void ClickTableFrameButton(int Button) override {
    // 1 loads, 2 saves, 3 unloads; a disabled button does nothing.
    QPushButton* b = Button == 1   ? w_.tableFrame_->LoadButton
                     : Button == 2 ? w_.tableFrame_->SaveButton
                     : Button == 3 ? w_.tableFrame_->UnloadButton
                                   : nullptr;
    if (b) b->click();
  }
  void PauseProcessingEvents(int ms) override {
    // What was posted before is handled as well, also within the handling
    // of a posted message, where the loop delivers nothing already queued
    // until something new is posted.
    QCoreApplication::sendPostedEvents();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
  }
  void SaveLayout() override {
    w_.start_.SaveLayout(w_.CurrentLayout(), w_.devicePictureAction_->isChecked());
  }
  void LoadLayout() override {
    w_.ApplyLayout(w_.start_.LoadLayout(220, w_.screen() ? w_.screen()->geometry().width() : 1024));
  }
  void ApplyMenuStates(const TMenuStates& m) override {
    auto set = [&](const char* name, bool checked) {
      if (QAction* a = w_.Action(name)) a->setChecked(checked);
    };
    set("PollButton", m.Polling);
    set("AutoUpdateButton", m.AutoUpdate);
    set("AutoDownloadButton", m.AutoDownload);
    set("FilterButton", m.FilterDown);
    set("LoginButton", !m.FullLogIn);
    set("GroupButton", m.GroupView);
    if (QAction* a = w_.Action("ApplyButton")) a->setVisible(m.ApplyVisible);
    if (QAction* a = w_.Action("EmptySystemButton")) a->setVisible(m.EmptySystemVisible);
    if (QAction* a = w_.Action("EmptySystemSeparator")) a->setVisible(m.EmptySystemVisible);
    if (QAction* a = w_.Action("Asap2Import")) a->setVisible(m.Asap2Visible);
    ApplyMainMenuStates(&w_, m);
    w_.tree_->setEditTriggers(m.TreeEditable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                             : QAbstractItemView::NoEditTriggers);
  }
  // Apply shows the grid again; its order stays the one the user chose.
  void ShowLoggerButtons(bool Clock, bool TireTable) override {
    if (QAction* a = w_.Action("ClockButton")) a->setVisible(Clock);
    for (const char* name : {"TireTabButton", "TireTabSeparator"})
      if (QAction* a = w_.Action(name)) a->setVisible(TireTable);
  }
  void RetranslateWindow() override {
    if (Translator) Translator->TranslateForm(&w_);
  }
  void ApplyButtonClick() override {
    const int order = w_.grid_->Sortierung();
    w_.commands_->Apply.ApplyButtonClick();
    if (order != 0 && w_.grid_->Sortierung() != order) w_.grid_->SetSortierung(order);
  }
  void RemoveAllSystems() override { w_.commands_->Tree.RemoveAllSystems(); }
  // Events 1001 (zero setting) and 1008 (CAN statistics reset).
  void ExecuteEmptyButtonClick(bool AskUser, bool ClearSelected, bool IsDownloadClear, bool ClearAnyDevice) override {
    w_.commands_->Device.ExecuteEmptyButtonClick(AskUser, ClearSelected, IsDownloadClear, ClearAnyDevice);
  }
  void ShowAutoSendWindow() override { ::ShowAutoSendWindow(&w_); }
  void Terminate() override {
    QTimer::singleShot(0, &w_, [w = &w_] { w->Terminate(); });
  }

 private:
  TfMarvekMain& w_;
};

TfMarvekMain::TfMarvekMain(std::vector<std::string> args)
    : TfUniForm("TfMarvekMain", "fMarvekMain"),
      start_(Handle(), std::move(args)),
      commands_(std::make_unique<TMainCommands>(start_)) {
  fMarvekMain = this;
  if (!ListenForOtherPrograms()) ProtWarning("Main window cannot be reached by other programs!");
  SetMainFormHandle(Handle());
  if (auto* widgets = dynamic_cast<TQtFrameWidgets*>(FrameWidgets())) widgets->SetMainForm(this);
  InstallMainWindowSettingsServices();
  SetCommEventSink([](std::uint32_t msg, std::int64_t w, std::int64_t l) {
    platform::PostWindowMessage(GetMainFormHandle(), msg, w, l);
  });

  setWindowTitle(WidgetText(TMainWindowStart::MainCaption(ProgramFileBaseName(), GetProgramFileVersion())));
  auto* splitter = new QSplitter(this);
  splitter_ = splitter;
  tree_ = new QTreeWidget(splitter);
  tree_->setHeaderHidden(true);
  tree_->setObjectName("LoggerTree");
  pages_ = new QStackedWidget(splitter);
  loggerFrame_ = new TLoggerSettingFrame(pages_);
  grid_ = new TChannelGridFrame(pages_);
  channel_ = new TChannelSettFrame(pages_);
  emptyPage_ = new QWidget(pages_);
  auto* emptyLayout = new QVBoxLayout(emptyPage_);
  state_ = new QLabel(emptyPage_);
  state_->setWordWrap(true);
  files_ = new QListWidget(emptyPage_);
  emptyLayout->addWidget(state_);
  emptyLayout->addWidget(files_);
  tableFrame_ = new TTableFrame(pages_);
  kitFrame_ = new TKitFrame(pages_);
  for (QWidget* page : {static_cast<QWidget*>(loggerFrame_), static_cast<QWidget*>(grid_),
                        static_cast<QWidget*>(channel_), emptyPage_, static_cast<QWidget*>(tableFrame_),
                        static_cast<QWidget*>(kitFrame_)})
    pages_->addWidget(page);
  pages_->setCurrentWidget(emptyPage_);
  // The kit frame's layout file and the devices read completely at login.
  if (Translator) {
    kitFrame_->CreateKitChannelsIni();
    kitFrame_->SetFullLoginReadSet();
  }
  // The side panel holds the docked log window or the help (width 0 when empty).
  sidePanel_ = new QWidget(splitter);
  sidePanel_->setObjectName("ProtocolPanel");
  auto* sideLayout = new QVBoxLayout(sidePanel_);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  help_ = new QTextBrowser(sidePanel_);
  help_->setObjectName("HelpBrowser");
  help_->hide();
  sideLayout->addWidget(help_);
  sidePanelWindow_ = std::make_unique<platform::MessageWindow>("TfMarvekSidePanel",
                                                               [](const platform::WindowMessage&) { return 0; });
  TfProtZorqMain::RegisterDockPanel(sidePanelWindow_->Handle(), sidePanel_);
  // The log window of the program, unless one is there already.
  if (!platform::FindWindowInProcess("TfProtZorqMain")) log_ = std::make_unique<TfProtZorqMain>();
  setCentralWidget(splitter);
  auto* toolbar = addToolBar("Main");
  toolbar->setObjectName("MainToolbar");
  mainToolbar_ = toolbar;
  varToolbar_ = addToolBar("Var");
  varToolbar_->setObjectName("VarToolbar");
  pollAction_ = toolbar->addAction("Poll");
  pollAction_->setObjectName("PollButton");
  pollAction_->setCheckable(true);
  connect(pollAction_, &QAction::triggered, this, [this] {
    start_.Comm.ThreadButtonClick();
    view_->SetPollingShown(start_.Comm.PollingRunning());
    MirrorTree();
    start_.LoggerTreeChange();
  });
  applyAction_ = toolbar->addAction("Apply");
  applyAction_->setObjectName("ApplyButton");
  applyAction_->setEnabled(false);
  connect(applyAction_, &QAction::triggered, this, [this] { view_->ApplyButtonClick(); });
  // Buttons whose state follows the settings and the mode (UpdateMenus).
  // The automatic update and download buttons run their menu items'
  // commands; the login button only shows its state again.
  for (const char* name : {"AutoUpdateButton", "AutoDownloadButton", "FilterButton", "LoginButton"}) {
    QAction* a = toolbar->addAction(QString::fromLatin1(name).chopped(6));
    a->setObjectName(name);
    a->setCheckable(true);
    const std::string_view n(name);
    if (n == "AutoUpdateButton" || n == "AutoDownloadButton") {
      const int tag = n == "AutoUpdateButton" ? 5002 : 5005;
      connect(a, &QAction::triggered, this, [this, tag] {
        if (!commands_->Menu.MenuCommand(tag)) start_.UpdateMenus();
      });
    } else if (n != "FilterButton") {
      connect(a, &QAction::triggered, this, [this] { start_.UpdateMenus(); });
    }
  }
  QAction* group = toolbar->addAction("Group");
  group->setObjectName("GroupButton");
  group->setCheckable(true);
  connect(group, &QAction::triggered, this, [this](bool down) {
    start_.ToggleGroupView(down);
    MirrorTree();
  });
  toolbar->addSeparator()->setObjectName("EmptySystemSeparator");
  QAction* emptySystem = toolbar->addAction("Reset memory of all loggers of selected system");
  emptySystem->setObjectName("EmptySystemButton");
  connect(emptySystem, &QAction::triggered, this, [this] { commands_->Device.EmptyButtonClick(); });
  // The kit frame's bottom buttons are the main window's download and empty.
  connect(kitFrame_->DownloadButton, &QPushButton::clicked, this, [this] { commands_->Device.DownloadButtonClick(); });
  connect(kitFrame_->EmptyButton, &QPushButton::clicked, this, [this] { commands_->Device.EmptyButtonClick(); });
  // So are the logger page's; its "(F5)" reads the selected logger again
  // (F5 itself also asks for the whole logger), its Upload sends a download
  // back into the frame's logger.
  connect(loggerFrame_->DownloadButton, &QPushButton::clicked, this, [this] { commands_->Device.DownloadButtonClick(); });
  connect(loggerFrame_->BitBtn1, &QPushButton::clicked, this, [this] { commands_->Device.UpdateAll(false); });
  connect(loggerFrame_->UploadButton, &QPushButton::clicked, this, [this] {
    commands_->Apply.UploadButtonClick(loggerFrame_->Logger, [this] { return loggerFrame_->UploadOpenDialog(); });
  });
  connect(loggerFrame_->EmptyButton, &QPushButton::clicked, this, [this] { commands_->Device.EmptyButtonClick(); });
  // A rate the user picks or types marks the logger, refills the rate
  // array group and reports the new main rate; the page's own loading of
  // the box is no change.
  auto rateChanged = [this] {
    loggerFrame_->NameEditChange();
    loggerFrame_->SetRateArrayGroup();
    commands_->Frames.SamplingComboChange(loggerFrame_->SamplingCombo->currentText().toStdString());
  };
  connect(loggerFrame_->SamplingCombo, &QComboBox::activated, this, rateChanged);
  if (QLineEdit* typed = loggerFrame_->SamplingCombo->lineEdit()) connect(typed, &QLineEdit::textEdited, this, rateChanged);
  // The connection matrix of the selected logger's system; the search stays
  // paused while the modal window edits it.
  QAction* matrix = toolbar->addAction("Matrix");
  matrix->setObjectName("ConnectMatrixButton");
  connect(matrix, &QAction::triggered, this, [this] {
    StoreInterfaceEdit();
    TSuspendGuard suspend;
    if (TLoggerSystem* system = commands_->Device.ConnectionMatrixSystem()) ShowConnectionMatrix(*system);
  });
  devicePictureAction_ = toolbar->addAction("Device picture");
  devicePictureAction_->setObjectName("DevicePictureButton");
  devicePictureAction_->setCheckable(true);
  devicePictureAction_->setChecked(GetShowDeviceGraphic());
  QAction* protocol = varToolbar_->addAction("Log");
  protocol->setObjectName("ProtocolButton");
  protocol->setCheckable(true);
  connect(protocol, &QAction::triggered, this, [this](bool down) { ProtocolButtonClick(down); });
  QAction* helpButton = varToolbar_->addAction("Help");
  helpButton->setObjectName("HelpButton");
  helpButton->setCheckable(true);
  connect(helpButton, &QAction::triggered, this, [this](bool down) { HelpButtonClick(down); });
  QAction* tele = varToolbar_->addAction("Start telemetrie server");
  tele->setObjectName("TeleServerButton");
  connect(tele, &QAction::triggered, this, [this] { start_.TeleServerCommand(); });
  QAction* asap2 = new QAction("ASAP2 (A2L)", this);
  asap2->setObjectName("Asap2Import");
  addAction(asap2);
  TCanDbCommandHooks canDb{[this] { return start_.Tree.GetLoggerFromNode(start_.Tree.Selected); }, [this] { return grid_; },
                           [this] { grid_->RefreshData(); },
                           // An import's result replaces the file logger of an
                           // earlier result of the same name, and is marked as
                           // an ASAP2 import's setting.
                           [this](const std::string& file) { return commands_->Tree.ReplaceFileLogger(file, true); },
                           [this](bool Selection) {
                             std::vector<TLoggerChannel> copies;
                             TLoggerSystemCollection* systems = start_.Comm.Systems();
                             if (!systems) return copies;
                             auto lock = systems->Lock();
                             for (const T_Channel* c : commands_->Channels.CollectExportChannels(Selection))
                               copies.push_back(c->Data);
                             return copies;
                           }};
  InstallCanDbActions(this, canDb);
  InstallCommandActions(this, toolbar, *commands_);
  // The import items run the window's import actions; each pauses the
  // search itself where it must and opens what it made, so the menu target
  // gets no result to open.
  const auto importAction = [this](const char* name) {
    return [this, name] {
      if (QAction* a = Action(name)) a->trigger();
      return std::optional<TImportResult>{};
    };
  };
  commands_->Targets.ImportDbc = [importAction](TBasicLogger*) { return importAction("DbcImport")(); };
  commands_->Targets.ImportAsap2 = importAction("Asap2Import");
  commands_->Targets.ImportCcp = importAction("CcpImport");
  commands_->Targets.UpdateAsap2 = importAction("A2LUpdate");
  // The identifier exports write the sent messages (every channel with a
  // send identifier) or the received CAN channels the window collects.
  commands_->Targets.ExportIdentifiers = [canDb](TBasicLogger& logger, bool send, bool onlySelected) {
    if (send) ExportDbc(logger, onlySelected);
    else DbcExportCommand(canDb, 1, onlySelected);
  };
  BuildMainMenuBar(menuBar(), MainMenuItems(), [this](int tag) { commands_->Menu.MenuCommand(tag); },
                   {{kRemoteDesktopItemName, [this] { commands_->Siblings.RemoteDesktop(); }}});
  // The popups of the tree and the grid: items from their tables, shown
  // as the selection decides when they open.
  const std::map<std::string, std::function<void()>> popupHandlers{
      {kApplyItemName, [this] { view_->ApplyButtonClick(); }},
      {kSendExcelItemName, [this] { commands_->Apply.SendExcelItemClick(); }}};
  auto* treePopup = new QMenu(this);
  treePopup->setObjectName("TreePopupMenu");
  BuildPopupMenu(treePopup, TreePopupItems(), [this](int tag) { commands_->Menu.MenuCommand(tag); }, popupHandlers);
  connect(treePopup, &QMenu::aboutToShow, this, [this, treePopup] {
    ApplyPopupStates(treePopup, TreePopupItems(), TreePopupStates(commands_->Channels.TreePopupMenuPopup()));
  });
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this, treePopup](const QPoint& at) {
    // The node under the mouse is the one the commands act on.
    if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
    treePopup->popup(tree_->viewport()->mapToGlobal(at));
  });
  auto* gridPopup = new QMenu(this);
  gridPopup->setObjectName("GridPopupMenu");
  BuildPopupMenu(gridPopup, GridPopupItems(), [this](int tag) { commands_->Menu.MenuCommand(tag); }, popupHandlers);
  connect(gridPopup, &QMenu::aboutToShow, this, [this, gridPopup] {
    ApplyPopupStates(gridPopup, GridPopupItems(), GridPopupStates(commands_->Channels.GridMenuPopup()));
  });
  grid_->Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_->Grid(), &QWidget::customContextMenuRequested, this, [this, gridPopup](const QPoint& at) {
    gridPopup->popup(grid_->Grid()->viewport()->mapToGlobal(at));
  });
  commands_->Targets.CopyGridText = [this] { grid_->CopyGridToClipBoard(); };
  commands_->Targets.CopyGridChannelProperties = [this] { grid_->CopyAllChannelValuesToClipBoard(); };
  // The histories are listed as they stand when their menu opens.
  if (auto* history = findChild<QMenu*>("HistoryMenu"))
    connect(history, &QMenu::aboutToShow, this, [this, history] {
      FillHistoryMenu(history, 0, commands_->Files.FileHistoryList, 1101,
                      [this](int tag) { commands_->Menu.MenuCommand(tag); });
    });
  if (auto* firmware = findChild<QMenu*>("FirmwareMenu"))
    connect(firmware, &QMenu::aboutToShow, this, [this, firmware] {
      FillHistoryMenu(firmware, 1, commands_->Files.UpdateFileHistoryList, 501010,
                      [this](int tag) { commands_->Menu.MenuCommand(tag); });
    });
  commands_->Targets.RebuildDashboardMenu = [this] { RebuildDashboardMenu(); };
  RebuildDashboardMenu();
  for (auto*& panel : panels_) {
    panel = new QLabel(this);
    statusBar()->addWidget(panel, 1);
  }
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { TreeItemExpanded(item); });
  messageStackTimer_ = new QTimer(this);
  messageStackTimer_->setInterval(250);
  connect(messageStackTimer_, &QTimer::timeout, this, [this] { start_.MessageStackTick(); });
  messageStackTimer_->start();
  // The window's timers; each tick does nothing unless its timer is on.
  const struct {
    int ms;
    void (TMainWindowStart::*tick)();
  } timers[] = {{1000, &TMainWindowStart::StartSearchTimerTick}, {2000, &TMainWindowStart::RestartAutoDLTimerTick},
                {500, &TMainWindowStart::ReleaseComTimerTick},   {1000, &TMainWindowStart::ScanTimerTick},
                {1500, &TMainWindowStart::AutoTeleServerTimerTick}, {500, &TMainWindowStart::FixAdressTimerTick}};
  for (const auto& t : timers) {
    auto* timer = new QTimer(this);
    timer->setInterval(t.ms);
    connect(timer, &QTimer::timeout, this, [this, tick = t.tick] { (start_.*tick)(); });
    timer->start();
  }
  // Serial ports that come and go reach the window as message 537 (7).
  deviceMonitor_ = std::make_unique<TTtyDeviceMonitor>();
  if (deviceMonitor_->Descriptor() >= 0) {
    auto* notifier = new QSocketNotifier(deviceMonitor_->Descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      if (deviceMonitor_->Drain()) platform::PostWindowMessage(Handle(), 537, 7, 0);
    });
  }
  view_ = std::make_unique<View>(*this);
  start_.SetView(view_.get());
  InstallMainWindowSeams();
  WireCommandHooks(*commands_);
  InstallDownloadSeams(this, start_, *commands_);
  InstallCopyPrompts();
  InstallSmallDialogs(this, *commands_, [this] { view_->SaveLayout(); }, [this] {
    view_->LoadLayout();
    QFont font = grid_->Grid()->font();
    ReadFontSetting("ChannelGrid", font);
    grid_->Grid()->setFont(font);
    grid_->Grid()->verticalHeader()->setDefaultSectionSize(GetGridCellHeight());
    font = tree_->font();
    ReadFontSetting("LoggerTree", font);
    tree_->setFont(font);
    start_.LoggerTreeChange();
  });
  WireGrid();
  WireLiveViews(*commands_, start_, this);
  start_.OnShowDockedClock = [this] { view_->ShowDockedClock(); };
  start_.StartTelemetryServer = [this] { StartTeleServer(this, start_.Comm.Systems()); };
  SetContextHelpViewer([](const std::string& file) {
    if (fMarvekMain && fMarvekMain->help_)
      fMarvekMain->help_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
  });
  // The designed tree width; the stored layout follows at the first
  // activation, once the window has its stored size: set now, the tree would
  // stretch with the window as it grows to that size, a little more each run.
  splitter->setSizes({220, 600, 0});
  // The tree and the side panel keep their widths; the pages take what the
  // window gains or loses.
  splitter->setStretchFactor(1, 1);
  start_.UpdateMenus();
  // Without a stored geometry the window would shrink to its size hint
  // when shown; a first window gets a size that shows its content.
  if (!testAttribute(Qt::WA_Resized) || width() < 300) resize(640, 400);

  start_.OnQueuedFilesOpened = [this] { ShowOpenedFiles(); };
  created_ = start_.Create();
}

TfMarvekMain::~TfMarvekMain() {
  // The countdown is stored for the next run.
  CloseCountdownClock();
  // A docked log window is undocked and docks again at the next start.
  if (start_.ProtocolDocked) {
    start_.UndockProtocolWindow(SidePanelHandle());
    if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteBool("Appearance", "ProtocolDocked", true);
  }
  TfProtZorqMain::UnregisterDockPanel(sidePanelWindow_->Handle());
  // The own log window leaves the panel now (the posted undock comes too
  // late) and ends before the panel does.
  if (log_) {
    log_->setParent(nullptr);
    log_.reset();
  }
  SetContextHelpViewer(nullptr);
  SetHelpPanelActive(false);
  RemoveCopyPrompts();
  RemoveDownloadSeams();
  RemoveMainWindowSeams();
  SetCommEventSink({});
  // Nothing names the window once it is gone: its handle may be given to a
  // later window, and no dialog may stand over a deleted form.
  RemoveMainWindowSettingsServices();
  if (GetMainFormHandle() == Handle()) SetMainFormHandle(0);
  if (auto* widgets = dynamic_cast<TQtFrameWidgets*>(FrameWidgets()); widgets && widgets->MainForm() == this)
    widgets->SetMainForm(nullptr);
  start_.SetView(nullptr);
  if (fMarvekMain == this) fMarvekMain = nullptr;
}

void TfMarvekMain::WireGrid() {
  TChannelHooks& hooks = commands_->Channels.Hooks();
  hooks.GridLogger = [this]() -> TObjectId {
    TLoggerSystemCollection* systems = start_.Comm.Systems();
    if (!systems || !grid_->LoggerOfGrid) return {};
    auto lock = systems->Lock();
    return LoggerObjectId(*systems, *grid_->LoggerOfGrid);
  };
  // The grid's channels as indexes of its logger (-1 for none).
  auto indexesOf = [this](const TChannelArray& Rows, bool KeepEmpty) {
    std::vector<int> indexes;
    TBasicLogger* logger = grid_->LoggerOfGrid;
    if (!logger || !logger->Channels()) return indexes;
    const T_Channels& channels = *logger->Channels();
    for (T_Channel* c : Rows) {
      int index = -1;
      for (int i = 0; i < channels.Count() && index < 0; ++i)
        if (channels.GetObject(i) == c) index = i;
      if (index >= 0 || KeepEmpty) indexes.push_back(index);
    }
    return indexes;
  };
  hooks.GridSelection = [this, indexesOf] {
    TChannelArray selected;
    grid_->GetGridSelection(selected, nullptr);
    return indexesOf(selected, false);
  };
  hooks.GridDestinations = [this, indexesOf](std::vector<T_Channel*>& Sources) {
    TChannelArray rows;
    grid_->GetGridSelection(rows, &Sources);
    return indexesOf(rows, true);
  };
  // The window's keys for program-wide switches.
  auto key = [this](const char* name, const QKeySequence& sequence, auto fn) {
    auto* shortcut = new QShortcut(sequence, this);
    shortcut->setObjectName(name);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, fn);
  };
  key("GridHexModeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), [this] { ToggleGridHexMode(); });
  key("GridAllValuesKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), [this] { ToggleGridAllValues(); });
  key("SpecialBufferSizeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B), [] { SpecialBufferSizeKey(); });
  key("ChecksumKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), [] { ChecksumKey(); });
  key("DifferenceModeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X), [] { DifferenceModeKey(); });
  key("SystemCountKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), [this] { SystemCountKey(start_.Comm.Systems()); });
  // The program's folders on the desktop.
  key("EventFolderKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), [] { OpenProgramFolderKey('E'); });
  key("ProgramFolderKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), [] { OpenProgramFolderKey('A'); });
  key("DataFolderKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), [] { OpenProgramFolderKey('D'); });
  key("UserFolderKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U), [] { OpenProgramFolderKey('U'); });
  // 1234: the selected node's text in place.
  commands_->Targets.EditSelectedNodeText = [this] {
    if (QTreeWidgetItem* item = tree_->currentItem()) tree_->editItem(item, 0);
  };
  commands_->Targets.Exit = [this] {
    QCoreApplication::processEvents();
    SetProcessExitCode(0);
    close();
  };
  // 9001 / 9004: the help panel opens on the page of the number.
  commands_->Targets.Help = [this](int HelpId) {
    ShowContextHelp(HelpId);
    QAction* help = Action("HelpButton");
    if (help && !help->isChecked()) {
      help->setChecked(true);
      HelpButtonClick(true);
    }
  };
  // The measurement chooser's dialog has the screen to itself; the window
  // comes back to its place and to the front.
  commands_->Siblings.Hooks().MainWindowAside = [this, left = std::make_shared<int>(0)](bool Aside) {
    if (Aside) {
      *left = x();
      move(-5000, y());
    } else {
      move(*left, y());
      BringToFront();
    }
  };
  // Harnock has the screen while it updates the firmware.
  commands_->Firmware.Hooks().MinimiseWindow = [this, placement = std::make_shared<QByteArray>()](bool Minimised) {
    if (Minimised) {
      *placement = saveGeometry();
      showMinimized();
    } else {
      showNormal();
      restoreGeometry(*placement);
    }
  };
  TFrameEventHooks& frames = commands_->Frames.Hooks();
  frames.TireTableEditor = [this](TBasicLogger& Logger) { EditTireTables(Logger, this); };
  // The LED page's show first (it starts the LED read timer), then the page
  // change's refresh, which finds nothing left to read after it.
  loggerFrame_->UserPageChanged = [this](bool LedPage) {
    if (LedPage) commands_->Frames.LedSheetShow(loggerFrame_->Logger);
    commands_->Frames.LoggerPageChanged(loggerFrame_->Logger);
  };
  InstallServiceKeys(*this);
  InstallFileDrop(*this);
}

void TfMarvekMain::RebuildDashboardMenu() {
  auto* menu = findChild<QMenu*>("DashboardMenu");
  if (!menu) return;
  commands_->Dashboard.Rebuild(Translator ? Translator->UserDataPath() + "SoftDash" : std::string());
  FillDashboardMenu(menu, commands_->Dashboard, [this](int tag) { commands_->Menu.MenuCommand(tag); });
}

void TfMarvekMain::ToggleGridHexMode() {
  HexModeKey();
  grid_->RefreshData();
  grid_->Grid()->viewport()->update();
}

void TfMarvekMain::ToggleGridAllValues() {
  AllValuesKey();
  grid_->UpdateGrid();
  grid_->Grid()->viewport()->update();
}

void TfMarvekMain::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfMarvekMain::ShowOpenedFiles() {
  files_->clear();
  for (const auto& file : start_.OpenedFiles) files_->addItem(QString::fromStdString(file));
}

std::int64_t TfMarvekMain::HandleMessage(const platform::WindowMessage& m) {
  switch (m.Msg) {
    case 1211:
      ProtWrite("Brought to the front by a further start");
      BringToFront();
      return 0;
    case platform::kCopyDataMessage:
      start_.HandleCopyData(m.Data, m.FromOtherProgram ? m.SenderPid : 0);
      ShowOpenedFiles();
      return 1;
    case 1080:  // the update check's reply
      commands_->Siblings.UpdateReply(m.SenderPid, m.LParam);
      return 0;
    case kMsgEvent:
    case 1028: case 1029: case 1031: case 1045: case 1047: case 1050: case 1053: case 1054: case 1055:
    case 1056: case 1057: case 1064: case 1125: case 537:
      return start_.HandleWindowMessage(m.Msg, m.WParam, m.LParam);
    default:
      return TfUniForm::HandleMessage(m);
  }
}

void TfMarvekMain::ShowPageByName(const std::string& page) {
  for (int i = 0; i < 6; ++i)
    if (page == kPages[i]) pages_->setCurrentIndex(i);
}

void TfMarvekMain::MirrorTree() {
  mirroring_ = true;
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  const std::function<void(QTreeWidgetItem*, const TTreeNode&)> add = [&](QTreeWidgetItem* item, const TTreeNode& n) {
    item->setText(0, WidgetText(n.Text));
    item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&n)));
    item->setData(0, Qt::UserRole + 1, n.Kind);
    // "Rename" (1234) edits a node's text in place; the tree's edit triggers
    // decide whether a click or a key starts it too.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    QFont f = item->font(0);
    f.setBold(n.Changed);
    f.setUnderline(n.Changed);
    item->setFont(0, f);
    if (&n == start_.Tree.Selected) current = item;
    for (const auto& c : n.Children) add(new QTreeWidgetItem(item), *c);
    item->setExpanded(n.Expanded);
  };
  for (const auto& r : start_.Tree.Roots) add(new QTreeWidgetItem(tree_), *r);
  if (current) tree_->setCurrentItem(current);
  mirroring_ = false;
}

void TfMarvekMain::TreeSelectionChanged() {
  if (mirroring_) return;
  QTreeWidgetItem* item = tree_->currentItem();
  TTreeNode* node = item ? reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
  start_.Tree.Selected = node;
  if (commands_->Device.BranchOfLoggerReadInPart(node)) {
    // The branch of a logger read in part is read whole before its page
    // shows; the tree it rebuilds replaces the items of this very handler,
    // so that runs once the item view has finished with them.
    QTimer::singleShot(0, this, [this, node] {
      // Another selection meanwhile was evaluated itself.
      if (start_.Tree.Selected != node) return;
      commands_->Device.LoggerTreeChanging(node);
      start_.LoggerTreeChange();
    });
    return;
  }
  start_.LoggerTreeChange();
}

void TfMarvekMain::TreeItemExpanded(QTreeWidgetItem* Item) {
  if (mirroring_ || !Item) return;
  auto* node = reinterpret_cast<TTreeNode*>(Item->data(0, Qt::UserRole).value<quintptr>());
  if (!node) return;
  if (start_.Tree.CodedExpand || node->Children.size() != 1) return;
  node->Expanded = true;
  QTimer::singleShot(0, this, [this, node] {
    // Gone with a rebuild meanwhile: nothing to do.
    bool present = false;
    start_.Tree.ForEach([&](TTreeNode& n) { present = present || &n == node; });
    if (!present) return;
    if (TTreeNode* select = commands_->Device.LoggerTreeExpanding(node)) {
      start_.Tree.Selected = select;
      MirrorTree();
      start_.LoggerTreeChange();
    } else {
      MirrorTree();
    }
  });
}

void TfMarvekMain::showEvent(QShowEvent* e) {
  TfUniForm::showEvent(e);
  // A setting still queued to be sent after a download is told at once.
  view_->ShowAutoSendWindow();
  if (start_.First) {
    QTimer::singleShot(0, this, [this] {
      if (!start_.First) return;
      view_->LoadLayout();
      // The log window docks again when it was docked at the last end.
      if (GetProtocolDocked())
        if (QAction* p = Action("ProtocolButton")) {
          p->setChecked(true);
          ProtocolButtonClick(true);
        }
      start_.Activate();
      ShowOpenedFiles();
    });
  }
}

void TfMarvekMain::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  if (!start_.CloseQuery()) {
    e->ignore();
    return;
  }
  TfUniForm::closeEvent(e);
  start_.SaveLayout(CurrentLayout(), devicePictureAction_->isChecked());
  start_.Close();
  closed_ = true;
  e->accept();
  EndMessageLoop();
}

void TfMarvekMain::Terminate() {
  if (!closed_) {
    start_.Close();
    closed_ = true;
  }
  EndMessageLoop();
}

// Asked while no loop runs (the window ends before the message loop starts),
// an exit would stay pending and end the next loop instead, a modal box's
// included; the program's start sees the closed window and returns.
void TfMarvekMain::EndMessageLoop() {
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(ProcessExitCode());
}

QAction* TfMarvekMain::Action(const std::string& name) const {
  return findChild<QAction*>(QString::fromStdString(name));
}

std::int64_t TfMarvekMain::SidePanelHandle() const { return sidePanelWindow_->Handle(); }

TWindowLayout TfMarvekMain::CurrentLayout() const {
  TWindowLayout l;
  l.TreeWidth = splitter_->sizes().value(0);
  l.ColOrder = grid_->ColOrder;
  for (int i = 0; i < kGridColumnCount; ++i) l.Widths[static_cast<std::size_t>(i)] = grid_->ColumnWidth(i);
  auto place = [](QToolBar* bar) {
    TToolbarPlace p;
    p.Docked = !bar->isFloating();
    if (!p.Docked) {
      p.Top = bar->y();
      p.Left = bar->x();
      p.Width = bar->width();
    }
    return p;
  };
  l.Main = place(mainToolbar_);
  l.Var = place(varToolbar_);
  return l;
}

void TfMarvekMain::ApplyLayout(const TWindowLayout& l) {
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() >= 2) {
    // The notebook gives or takes the difference: sizes that do not add up
    // to the splitter's width would all be scaled, the tree's as well.
    sizes[1] = std::max(0, sizes[0] + sizes[1] - l.TreeWidth);
    sizes[0] = l.TreeWidth;
    splitter_->setSizes(sizes);
  }
  // The grid reads its column order and widths by internal column itself.
  grid_->LoadColumns();
  auto place = [this](QToolBar* bar, const TToolbarPlace& p) {
    if (p.Docked) {
      if (bar->isFloating()) addToolBar(bar);
      return;
    }
    // A floating toolbar is a tool window of its own at the stored place.
    if (!bar->isFloating()) removeToolBar(bar);
    bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
    bar->move(p.Left, p.Top);
    bar->resize(p.Width, bar->sizeHint().height());
    bar->show();
  };
  place(mainToolbar_, l.Main);
  place(varToolbar_, l.Var);
}

int TfMarvekMain::FreeSideWidth() const {
  return start_.SidePanelWidth(width(), pages_->minimumSizeHint().width(), splitter_->handleWidth(),
                               splitter_->sizes().value(0));
}

void TfMarvekMain::ProtocolButtonClick(bool down) {
  if (down) {
    HideHelpPanel();
    if (QAction* h = Action("HelpButton")) h->setChecked(false);
    const int w = FreeSideWidth();
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 3) {
      sizes[1] = std::max(0, sizes[1] - w);
      sizes[2] = w;
      splitter_->setSizes(sizes);
    }
    if (!start_.DockProtocolWindow(w, sidePanel_->height(), SidePanelHandle())) {
      if (QAction* p = Action("ProtocolButton")) p->setChecked(false);
    }
  } else {
    start_.UndockProtocolWindow(SidePanelHandle());
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 3) {
      sizes[1] += sizes[2];
      sizes[2] = 0;
      splitter_->setSizes(sizes);
    }
  }
}

void TfMarvekMain::HelpButtonClick(bool down) {
  if (down) {
    if (start_.ProtocolDocked) {
      if (QAction* p = Action("ProtocolButton")) p->setChecked(false);
      ProtocolButtonClick(false);
    }
    ShowHelpPanel();
  } else {
    HideHelpPanel();
  }
}

void TfMarvekMain::ShowHelpPanel() {
  const int w = FreeSideWidth();
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() == 3) {
    sizes[1] = std::max(0, sizes[1] - w);
    sizes[2] = w;
    splitter_->setSizes(sizes);
  }
  start_.HelpDocked = true;
  SetHelpPanelActive(true);
  help_->setEnabled(true);
  help_->show();
  // The page of the current help id.
  if (const std::string file = HelpFileOfId(LastHelpId()); !file.empty())
    help_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
}

void TfMarvekMain::HideHelpPanel() {
  start_.HelpDocked = false;
  SetHelpPanelActive(false);
  help_->setEnabled(false);
  help_->hide();
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() == 3 && !start_.ProtocolDocked) {
    sizes[1] += sizes[2];
    sizes[2] = 0;
    splitter_->setSizes(sizes);
  }
}
