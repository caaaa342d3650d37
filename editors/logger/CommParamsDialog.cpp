#include "editors/logger/CommParamsDialog.h"

#include <mutex>

#include "comm/LiveValueDecoder.h"
#include "frame/ParamHandler.h"

namespace {
std::mutex g_mutex;
std::function<bool()> g_dialog;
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
  const bool changed = dialog ? dialog() : false;
  LogLiveValueBytes = GetWriteErrorsToProtocol();
  return changed;
}
