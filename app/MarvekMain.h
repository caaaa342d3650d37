#pragma once
// TfMarvekMain, Telvano's main window, as far as the start needs it: the
// application's main form with its handle and the local socket a further
// start reaches, its event messages, its caption, the effect of 1211 and
// of a hand-over, and its close. Its pages, tree, menus and toolbars come
// with their own parts of the program.
#include <memory>
#include <string>
#include <vector>

#include "frame/widgets/UniForm.h"
#include "app/MainWindowStart.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QSplitter;
class QTextBrowser;
class QToolBar;
class TTtyDeviceMonitor;
class TfProtZorqMain;
class TChannelGridFrame;
class TChannelSettFrame;
class TKitFrame;
class TLoggerSettingFrame;
class TTableFrame;
struct TMainCommands;
struct TTreeNode;

class TfMarvekMain : public TfUniForm {
 public:
  explicit TfMarvekMain(std::vector<std::string> args);
  ~TfMarvekMain() override;

  TMainWindowStart& Start() { return start_; }
  // The commands of the window (Apply, device, channel, tree, files).
  TMainCommands& Commands() { return *commands_; }
  // False when the creation asked the program to end (exit code 2).
  bool CreatedOk() const { return created_; }
  // Ends the program at once with the close steps that apply now (the
  // session ends or the process was asked to stop); the event loop ends
  // with ProcessExitCode().
  void Terminate();
  bool IsClosed() const { return closed_; }

 protected:
  std::int64_t HandleMessage(const platform::WindowMessage& m) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // The pages' frames (the editors' operations are called on them).
  TChannelGridFrame* ChannelGridFrame() const { return grid_; }
  TChannelSettFrame* ChannelSettFrame() const { return channel_; }
  TLoggerSettingFrame* LoggerSettingFrame() const { return loggerFrame_; }
  TTableFrame* TableFrame() const { return tableFrame_; }
  TKitFrame* KitFrame() const { return kitFrame_; }
  QTreeWidget* LoggerTree() const { return tree_; }
  // The tree view mirrors the model again.
  void MirrorTree();
  // The toolbars and actions whose states UpdateMenus sets.
  QToolBar* MainToolbar() const { return mainToolbar_; }
  QToolBar* VarToolbar() const { return varToolbar_; }
  QAction* Action(const std::string& name) const;
  // The layout as the window has it now; the stored one applied.
  TWindowLayout CurrentLayout() const;
  void ApplyLayout(const TWindowLayout& Layout);
  // The side panel beside the notebook (log window or help), its handle
  // (lParam of 2023 / 2024) and the help browser in it.
  QWidget* SidePanel() const { return sidePanel_; }
  std::int64_t SidePanelHandle() const;
  QTextBrowser* HelpBrowser() const { return help_; }
  void ProtocolButtonClick(bool Down);
  // The program's log window (none when another one was there already).
  TfProtZorqMain* LogWindow() const { return log_.get(); }
  void HelpButtonClick(bool Down);
  // The grid's keys: Ctrl+Alt+H (toggles hexadecimal digits) and
  // Ctrl+Alt+W (shows values of switched-off channels).
  void ToggleGridHexMode();
  // The dashboard menu lists the board files of the "SoftDash" folder anew.
  void RebuildDashboardMenu();
  void ToggleGridAllValues();

 private:
  class View;
  friend class View;
  void BringToFront();
  void WireGrid();
  void ShowOpenedFiles();
  void TreeSelectionChanged();
  void TreeItemExpanded(QTreeWidgetItem* Item);
  void ShowPageByName(const std::string& page);

  TMainWindowStart start_;
  std::unique_ptr<TMainCommands> commands_;
  std::unique_ptr<View> view_;
  QLabel* state_ = nullptr;
  QListWidget* files_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QTimer* messageStackTimer_ = nullptr;
  QAction* applyAction_ = nullptr;
  QAction* pollAction_ = nullptr;
  QLabel* panels_[4] = {};
  TChannelGridFrame* grid_ = nullptr;
  TChannelSettFrame* channel_ = nullptr;
  TLoggerSettingFrame* loggerFrame_ = nullptr;
  TTableFrame* tableFrame_ = nullptr;
  TKitFrame* kitFrame_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  bool mirroring_ = false;
  QSplitter* splitter_ = nullptr;
  QToolBar* mainToolbar_ = nullptr;
  QToolBar* varToolbar_ = nullptr;
  QAction* devicePictureAction_ = nullptr;
  QWidget* sidePanel_ = nullptr;
  QTextBrowser* help_ = nullptr;
  std::unique_ptr<platform::MessageWindow> sidePanelWindow_;
  std::unique_ptr<TfProtZorqMain> log_;
  void ShowHelpPanel();
  void HideHelpPanel();
  int FreeSideWidth() const;
  std::unique_ptr<TTtyDeviceMonitor> deviceMonitor_;
  bool created_ = false;
  bool closed_ = false;
  void EndMessageLoop();
};

// The program's main window; set while it exists.
extern TfMarvekMain* fMarvekMain;
