#include "comm/CommEvents.h"

#include <memory>
#include <mutex>

namespace {
std::mutex g_sinkMutex;
std::shared_ptr<CommEventSink> g_sink;
}  // namespace

void SetCommEventSink(CommEventSink sink) {
  std::lock_guard lock(g_sinkMutex);
  g_sink = sink ? std::make_shared<CommEventSink>(std::move(sink)) : nullptr;
}

void PostCommEvent(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam) {
  std::shared_ptr<CommEventSink> sink;
  {
    std::lock_guard lock(g_sinkMutex);
    sink = g_sink;
  }
  // Called outside the lock, so a sink may replace itself.
  if (sink) (*sink)(msg, wParam, lParam);
}
