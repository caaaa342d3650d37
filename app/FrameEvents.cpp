/*
 * Handles events from the logger frames and the device picture button. Most handlers make sure the
 * selected logger is read far enough before a page, list or editor uses it, holding a
 * TSuspendGuard meanwhile. The collection's lock is taken for short lookups and released before
 * messages, callbacks and the tire editor. The picture handlers share SelectedGraficNode, which
 * turns the tree selection into the data the picture needs.
 */
#include "app/FrameEvents.h"

#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/KitFrame.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

TFrameEvents::TFrameEvents(TMainWindowStart& Window, TMainCommands& Commands) : w_(Window), c_(Commands) {}

void TFrameEvents::SamplingComboChange(const std::string& Text) {
  std::size_t a = Text.find_first_not_of(' '), b = Text.find_last_not_of(' ');
  if (a == std::string::npos) return;
  const std::string digits = Text.substr(a, b - a + 1);
  long long rate = 0;
  for (char ch : digits) {
    // The bound is tested before each further digit, so the rate cannot overflow: the largest
    // value accepted is 1000000009. " 500 " posts 500, while "12a" or "1 000" posts nothing.
    if (ch < '0' || ch > '9' || rate > 100000000) return;
    rate = rate * 10 + (ch - '0');
  }
  SettingsServices().PostMainWindowMessage(1050, 0, rate);
}

void TFrameEvents::LedSheetShow(TBasicLogger* FrameLogger) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!FrameLogger || !systems) return;
  {
    // The lock covers only this look at the flag and ends with the block, before the reading below
    // begins. Channels already read need neither the reading nor the timer.
    auto lock = systems->Lock();
    if (FrameLogger->Setting.ChannelRead) return;
  }
  TSuspendGuard suspend;
  c_.Device.CompleteSelectedLogger(true);
  LedChannelsReadTimerEnabled = true;
}

namespace {

// What the device picture needs of a tree node.
TDeviceGraficNode GraficNode(const TTreeNode* Node) {
  // A null node gives the default values. The two indices are set only for a node of their own
  // kind, so a channel's index is never taken for an interface's.
  TDeviceGraficNode n;
  if (!Node) return n;
  n.Kind = Node->Kind;
  n.HasChildren = Node->HasChildren();
  n.Caption = Node->Text;
  if (Node->Data.Kind == TObjectKind::Channel) n.ChannelIndex = Node->Data.Index;
  if (Node->Data.Kind == TObjectKind::Interface) n.InterfaceIndex = Node->Data.Index;
  return n;
}

}  // namespace

// The selected tree item and its logger, read under the collection's lock.
TBasicLogger* TFrameEvents::SelectedGraficNode(TDeviceGraficNode& Node) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return nullptr;
  auto lock = systems->Lock();
  // Node and logger come from the same selection under one lock, so they belong together. Without
  // a collection, Node is left as the caller passed it.
  Node = GraficNode(w_.Tree.Selected);
  return w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
}

// The result is the state the button should show: a press without a device or a picture comes back
// as false, and the same value is stored through SetShowDeviceGraphic.
bool TFrameEvents::DevicePictureButtonClick(bool Down) {
  bool down = Down;
  if (Down) {
    TDeviceGraficNode node;
    TBasicLogger* logger = SelectedGraficNode(node);
    if (!logger) {
      platform::Ui().ShowMessage("Select a device in the tree first!");
      down = false;
    } else if (!ShowDeviceGrafic(logger, node)) {
      platform::Ui().ShowMessage("No picture available!");
      down = false;
    }
  } else {
    HideDeviceGrafic();
  }
  SetShowDeviceGraphic(down);
  return down;
}

void TFrameEvents::DevicePictureFollowSelection() {
  TDeviceGraficNode node;
  // Unlike the button, this shows no message: without a logger the call is skipped, and the result
  // of ShowDeviceGrafic is not used.
  if (TBasicLogger* logger = SelectedGraficNode(node)) ShowDeviceGrafic(logger, node);
}

bool TFrameEvents::SendKitTransmitList(TKitFrame& Kit, TBasicLogger& Logger) {
  // Capturing Kit by reference is enough, since SendTransmitList calls the function before it
  // returns and does not keep it.
  return SendTransmitList(Logger, [&Kit] { Kit.SendTransmitList(); });
}

// False means that nothing was sent: a running download refuses silently, a search or the
// automatic download with a log entry. The logger is made active under the lock before Send runs,
// and Send itself runs without the lock but still under the suspension.
bool TFrameEvents::SendTransmitList(TBasicLogger& Logger, const std::function<void()>& Send) {
  if (DownloadRunning) return false;
  if (InSearch) {
    ProtWrite("KitFrame: no Transmitlist sent due to InSearch-flag!");
    ProtWrite("KitFrame: no Transmitlist sent due to U_LThread.InSearch-flag!");
    return false;
  }
  if (AutoDownloadMode) {
    ProtWrite("KitFrame: no Transmitlist sent due to AutoDownloadMode!");
    return false;
  }
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return false;
  TSuspendGuard suspend;
  {
    auto lock = systems->Lock();
    systems->SetActiveLogger(&Logger);
  }
  if (Send) Send();
  return true;
}

void TFrameEvents::LoggerPageChanged(TBasicLogger* FrameLogger) {
  if (!FrameLogger) return;
  TSuspendGuard suspend;
  c_.Device.CompleteSelectedLogger(true);
}

void TFrameEvents::TireTabButtonClick() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TSuspendGuard suspend;
  // Comes before the lookup, so that the table list is filled when the unread tables are
  // collected.
  c_.Device.CompleteSelectedLogger(true);
  TBasicLogger* logger = nullptr;
  {
    auto lock = systems->Lock();
    logger = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    if (!logger) return;
    // The wheels' lists are the first four tables: their identifiers are
    // read whatever their kind says of being needed.
    if (TLoggerDataSource* ds = logger->LoggerDataSource()) {
      std::vector<std::int32_t> unread;
      // The size test allows for loggers with fewer than four tables. The numbers are collected
      // first, so the loop does not walk TableSetting while ReadTablesContent works on the same
      // setting.
      for (std::size_t t = 0; t < logger->Setting.TableSetting.size() && t < 4; ++t)
        if (!logger->Setting.TableSetting[t].ContentsRead) unread.push_back(logger->Setting.TableSetting[t].Number);
      for (std::int32_t number : unread) ds->ReadTablesContent(logger->Setting, number);
    }
  }
  // Reached only with a logger found. The lock is already released, but the suspension lasts until
  // the hook returns.
  if (hooks_.TireTableEditor) hooks_.TireTableEditor(*logger);
}
