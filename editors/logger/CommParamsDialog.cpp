#include "editors/logger/CommParamsDialog.h"

#include <QPointer>
#include <mutex>

#include "comm/LiveValueDecoder.h"
#include "editors/logger/EditCommParams.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/widgets/FormCentring.h"
#include "platform/WindowMessages.h"

namespace {
std::mutex g_mutex;
std::function<bool()> g_dialog;

// The options window, modal over the main window; true when settings were
// written that need the communication restarted.
bool RunOptionsWindow() {
  if (!ParamHandler || !ParamHandler->IniFile) return false;
  QWidget* owner = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
  QPointer<TFEditCommParams> window = new TFEditCommParams(owner);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->SetData(*ParamHandler->IniFile);
  // Where the user last left it, else centred over the main window.
  if (window->UseDefaultGeometry) Zentrieren(window);
  const bool ok = window->RunModal();
  if (!window) return false;
  window->GetData();
  const TCommParamsModel model = window->Model;
  const TCommParamsModel shown = window->Shown;
  delete window.data();
  const bool restart = FinishCommParams(model, *ParamHandler->IniFile, ok, SearchModeOverrideActive, &shown);
  if (restart) {
    // The sibling dashboard program reloads the settings (it need not run).
    if (const auto mivo = platform::FindWindowOfOtherProgram("TfrmMivo"))
      platform::PostWindowMessage(mivo, 1318, 0, 0);
  }
  return restart;
}
}  // namespace

void SetCommParamsDialog(std::function<bool()> Dialog) {
  std::lock_guard lock(g_mutex);
  g_dialog = std::move(Dialog);
}

bool OpenCommParamsDialog() {
  std::function<bool()> dialog;
  {
    std::lock_guard lock(g_mutex);
    dialog = g_dialog;
  }
  const bool changed = dialog ? dialog() : RunOptionsWindow();
  LogLiveValueBytes = GetWriteErrorsToProtocol();
  return changed;
}
