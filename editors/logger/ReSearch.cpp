#include "editors/logger/ReSearch.h"

#include <mutex>

#include "platform/UiService.h"

namespace {
std::mutex g_mutex;
TAskReSearchAnswer g_answer;
}  // namespace

void SetAskReSearchAnswer(TAskReSearchAnswer Answer) {
  std::lock_guard lock(g_mutex);
  g_answer = std::move(Answer);
}

bool AskReSearch(QWidget*, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset) {
  SerialScan = TcpScan = ChangeCommunication = false;
  TAskReSearchAnswer answer;
  {
    std::lock_guard lock(g_mutex);
    answer = g_answer;
  }
  if (answer) return answer(SerialScan, TcpScan, ChangeCommunication, Preset);
  return platform::Ui().AskYesNo("No new logger found! Search again?", Preset, "Nothing found");
}
