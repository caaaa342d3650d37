/*
 * Builds the main window around a TMainWindowStart and carries traffic both ways. Window messages,
 * timer ticks, toolbar clicks and tree selections go into start_; its answers come back through
 * the nested View, which drives the pages, editors, status bar and buttons. The tree widget is
 * only a copy of start_.Tree, rebuilt by MirrorTree, whose items hold raw node pointers. The
 * constructor creates the widgets first, then the view, and runs Create last. Closing goes through
 * closeEvent, which may be refused, or Terminate, which may not; closed_ keeps the close steps
 * from running twice.
 */
#include "app/start/MarvekMain.h"
#include "app/start/MainCommands.h"
#include "app/start/AutoSendWindow.h"

#include "app/WidgetServices.h"
#include "frame/HelperLibraries.h"
#include "frame/ProcessExitCode.h"
#include "app/start/ProgramStart.h"
#include "comm/CommEvents.h"
#include "app/start/MainWindowSettingsServices.h"
#include "settings/LogClient.h"

#include "app/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TtyDeviceMonitor.h"
#include "frame/ParamHandler.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"

#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; code that runs before or after the window
// finds null here.
TfMarvekMain* fMarvekMain = nullptr;

namespace {
// The order must match the addWidget calls in the constructor, because ShowPageByName uses the
// position here as the page index: "TabellenSeite" is entry 4 and shows the table frame.
const char* const kPages[] = {"LoggerSeite", "KanalGruppenSeite", "EinzelKanalSeite", "LeerSeite", "TabellenSeite",
                              "KitSeite"};
}

// The window's side of the logic: pages, editors, status bar and buttons.
class TfMarvekMain::View : public TMainWindowView {
 public:
  // Only a reference is kept, so the view must not be used once its window is gone; the window's
  // destructor detaches it from start_.
  explicit View(TfMarvekMain& w) : w_(w) {}
  void ShowPage(const std::string& page) override { w_.ShowPageByName(page); }
  void ShowLogger(TBasicLogger* logger) override { w_.loggerFrame_->SetData(logger, false); }
  void ShowChannel(TBasicLogger* logger, T_Channel* channel) override {
    TChannelSettFrame::ShowChannel(w_.channel_, logger, channel);
  }
  // What selects the grid call and decides how Number is read: as CAN port, group or page.
  // Kind::None leaves the grid as it is.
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
    // The setting is read through the logger, so a null logger opens no editor.
    if (logger) ShowInterfaceEdit(w_.emptyPage_, logger->Setting, index);
  }
  void ShowTable(TBasicLogger* logger, TLoggerTable* table) override { w_.tableFrame_->SetData(logger, table); }
  // Closes the interface editor and lets the channel editor hand over its fields; the logger page
  // is stored only when it holds a change.
  void StoreEditors() override {
    HideInterfaceEdit();
    TChannelSettFrame::ChannelChanged(w_.channel_);
    if (w_.loggerFrame_->HeldChange) w_.loggerFrame_->StoreLogger();
  }
  void NextChannel(int field) override { w_.grid_->NextChannel(field); }
  void PrevChannel(int field) override { w_.grid_->PrevChannel(field); }
  void RefreshLiveValues() override { w_.grid_->UpdateGrid(); }
  // Must run before loggers are freed: the editors are given null in place of their logger,
  // channel or table, so they keep no pointer to a freed object.
  void ReleaseEditors() override {
    w_.grid_->SetLoggerToNil();
    HideInterfaceEdit();
    w_.channel_->SetData(nullptr, nullptr, false);
    w_.loggerFrame_->SetData(nullptr, false);
    w_.tableFrame_->SetData(nullptr, nullptr);
  }
  void TreeChanged() override { w_.MirrorTree(); }
  // The node passed in is not used. MirrorTree takes the selection from start_.Tree.Selected, so
  // that has to be set before this call.
  void SelectNode(TTreeNode*) override { w_.MirrorTree(); }
  void EnableApply(bool on) override { w_.applyAction_->setEnabled(on); }
  void SetPollingShown(bool running) override { w_.pollAction_->setChecked(running); }
  void SetStatusPanel(int panel, const std::string& text) override {
    // There are four panels, 0 to 3; text for another number is dropped.
    if (panel >= 0 && panel < 4) w_.panels_[panel]->setText(WidgetText(text));
  }
  void RestoreApplication() override { w_.BringToFront(); }
  void ApplyButtonClick() override { w_.commands_->Apply.ApplyButtonClick(); }
  // The leading :: reaches the free function, which the member of the same name hides inside this
  // class.
  void ShowAutoSendWindow() override { ::ShowAutoSendWindow(&w_); }
  void Terminate() override {
    // Put off to the event loop so that the caller, which may be deep inside start_, returns
    // before the close steps run. With the window as context the call lapses if the window is
    // destroyed first.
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
  // A failure here is only logged; the window goes on working, but a further start cannot reach
  // it.
  if (!ListenForOtherPrograms()) ProtWarning("Main window cannot be reached by other programs!");
  SetMainFormHandle(Handle());
  // Only the Qt implementation takes a main form; with another one, or none, the cast gives null
  // and the step is skipped.
  if (auto* widgets = dynamic_cast<TQtFrameWidgets*>(FrameWidgets())) widgets->SetMainForm(this);
  InstallMainWindowSettingsServices();
  // The handle is looked up for each event and the event is posted, not handled in place, so the
  // communication code does not wait for the window's reaction.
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
  // The order of this list fixes the page indexes and has to agree with kPages.
  for (QWidget* page : {static_cast<QWidget*>(loggerFrame_), static_cast<QWidget*>(grid_),
                        static_cast<QWidget*>(channel_), emptyPage_, static_cast<QWidget*>(tableFrame_),
                        static_cast<QWidget*>(kitFrame_)})
    pages_->addWidget(page);
  pages_->setCurrentWidget(emptyPage_);
  setCentralWidget(splitter);
  auto* toolbar = addToolBar("Main");
  toolbar->setObjectName("MainToolbar");
  pollAction_ = toolbar->addAction("Poll");
  pollAction_->setCheckable(true);
  // The hook takes precedence over start_.Comm. A click has already toggled the checkable action,
  // so its state is set again from what polling really does; setChecked does not emit triggered,
  // so this cannot loop.
  connect(pollAction_, &QAction::triggered, this, [this] {
    if (CommunicationHooks().ThreadButtonClick) CommunicationHooks().ThreadButtonClick();
    else start_.Comm.ThreadButtonClick();
    pollAction_->setChecked(start_.Comm.PollingRunning());
    MirrorTree();
    start_.LoggerTreeChange();
  });
  applyAction_ = toolbar->addAction("Apply");
  applyAction_->setEnabled(false);
  // view_ does not exist yet at this point; it is read through this only when the button is
  // clicked.
  connect(applyAction_, &QAction::triggered, this, [this] { view_->ApplyButtonClick(); });
  InstallCommandActions(this, toolbar, *commands_);
  // The reference to the pointer is what stores each new label in panels_, where SetStatusPanel
  // finds it.
  for (auto*& panel : panels_) {
    panel = new QLabel(this);
    statusBar()->addWidget(panel, 1);
  }
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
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
  // The timers run for the whole life of the window. The member pointer is copied into the lambda
  // because the table is gone once the constructor returns.
  for (const auto& t : timers) {
    auto* timer = new QTimer(this);
    timer->setInterval(t.ms);
    connect(timer, &QTimer::timeout, this, [this, tick = t.tick] { (start_.*tick)(); });
    timer->start();
  }
  // Serial ports that come and go reach the window as message 537 (7).
  deviceMonitor_ = std::make_unique<TTtyDeviceMonitor>();
  // A negative descriptor means there is nothing to watch, so no notifier is made and no message
  // 537 comes from here.
  if (deviceMonitor_->Descriptor() >= 0) {
    auto* notifier = new QSocketNotifier(deviceMonitor_->Descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      // Only a true result is posted, so not every wake-up of the descriptor turns into a message.
      if (deviceMonitor_->Drain()) platform::PostWindowMessage(Handle(), 537, 7, 0);
    });
  }
  // The view uses the frames without checking them, so it is made after all of them and handed
  // over before Create runs.
  view_ = std::make_unique<View>(*this);
  start_.SetView(view_.get());
  splitter->setSizes({start_.LoadTreeWidth(220), 600});
  // Without a stored geometry the window would shrink to its size hint
  // when shown; a first window gets a size that shows its content.
  if (!testAttribute(Qt::WA_Resized) || width() < 300) resize(640, 400);

  start_.OnQueuedFilesOpened = [this] { ShowOpenedFiles(); };
  // Runs last, with pages, view and callback in place. A false result does not stop the
  // constructor; it is kept for CreatedOk.
  created_ = start_.Create();
}

// The event sink is emptied first, so no further event is posted for a window that is going away.
// The global pointer is cleared only if it still names this window.
TfMarvekMain::~TfMarvekMain() {
  SetCommEventSink({});
  start_.SetView(nullptr);
  if (fMarvekMain == this) fMarvekMain = nullptr;
}

void TfMarvekMain::BringToFront() {
  // showNormal is limited to a minimized window, since it would also undo a maximized one.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfMarvekMain::ShowOpenedFiles() {
  // Emptied first, so repeated calls do not list a file twice.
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
      // Sender 0 stands for a message from this program, whose relative names need no other base
      // folder.
      start_.HandleCopyData(m.Data, m.FromOtherProgram ? m.SenderPid : 0);
      ShowOpenedFiles();
      return 1;
    case kMsgEvent:
    case 1028: case 1029: case 1031: case 1045: case 1047: case 1050: case 1053: case 1054: case 1055:
    case 1056: case 1057: case 1064: case 1125: case 537:
      return start_.HandleWindowMessage(m.Msg, m.WParam, m.LParam);
    default:
      return TfUniForm::HandleMessage(m);
  }
}

void TfMarvekMain::ShowPageByName(const std::string& page) {
  // The limit must equal the number of entries in kPages; an unknown name leaves the current page
  // showing.
  for (int i = 0; i < 6; ++i)
    if (page == kPages[i]) pages_->setCurrentIndex(i);
}

// Rebuilds the whole widget tree from the model, depth first, and remembers the item whose node is
// the selected one. Run it after nodes are added or freed: the items keep node addresses that
// would otherwise point to freed nodes.
void TfMarvekMain::MirrorTree() {
  mirroring_ = true;
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  // A std::function, because the lambda has to call itself for the children.
  const std::function<void(QTreeWidgetItem*, const TTreeNode&)> add = [&](QTreeWidgetItem* item, const TTreeNode& n) {
    item->setText(0, WidgetText(n.Text));
    item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&n)));
    item->setData(0, Qt::UserRole + 1, n.Kind);
    QFont f = item->font(0);
    f.setBold(n.Changed);
    f.setUnderline(n.Changed);
    item->setFont(0, f);
    if (&n == start_.Tree.Selected) current = item;
    for (const auto& c : n.Children) add(new QTreeWidgetItem(item), *c);
    item->setExpanded(n.Expanded);
  };
  for (const auto& r : start_.Tree.Roots) add(new QTreeWidgetItem(tree_), *r);
  // Done while mirroring_ is still true, so setting the current item is not taken for a choice by
  // the user.
  if (current) tree_->setCurrentItem(current);
  mirroring_ = false;
}

void TfMarvekMain::TreeSelectionChanged() {
  // Clearing the tree can itself change the current item. Without this check Selected would become
  // null before the rebuild compares nodes with it, and the selection would be lost.
  if (mirroring_) return;
  QTreeWidgetItem* item = tree_->currentItem();
  TTreeNode* node = item ? reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
  start_.Tree.Selected = node;
  start_.LoggerTreeChange();
}

void TfMarvekMain::showEvent(QShowEvent* e) {
  TfUniForm::showEvent(e);
  // Activation waits until the show event is over. If the window is shown again before the timer
  // fires, a second call is queued, but Activate returns at once because First is already false.
  if (start_.First) {
    QTimer::singleShot(0, this, [this] {
      start_.Activate();
      ShowOpenedFiles();
    });
  }
}

void TfMarvekMain::closeEvent(QCloseEvent* e) {
  // After an earlier close or Terminate a further close event is accepted without repeating the
  // steps.
  if (closed_) {
    e->accept();
    return;
  }
  if (!start_.CloseQuery()) {
    e->ignore();
    return;
  }
  TfUniForm::closeEvent(e);
  // Layout is read and saved before start_.Close, while the widgets still hold it and the log is
  // open. The array size and the loop limit must stay equal; value(0) gives 0 should the splitter
  // report no sizes.
  std::array<int, 22> widths{};
  for (int i = 0; i < 22; ++i) widths[static_cast<std::size_t>(i)] = grid_->ColumnWidth(i);
  start_.SaveLayout(splitter_->sizes().value(0), grid_->ColOrder, widths,
                    ParamHandler && ParamHandler->IniFile &&
                        ParamHandler->IniFile->ReadBool("Appearance", "ShowDeviceGraphic", false));
  start_.Close();
  closed_ = true;
  e->accept();
  // Ends the loop with the stored exit code; Qt's own quit after the last window closes would
  // return 0.
  QCoreApplication::exit(ProcessExitCode());
}

// Unlike closeEvent this asks no CloseQuery and saves no layout. The exit call is made even when
// the window was closed before.
void TfMarvekMain::Terminate() {
  if (!closed_) {
    start_.Close();
    closed_ = true;
  }
  QCoreApplication::exit(ProcessExitCode());
}
