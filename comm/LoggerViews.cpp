#include "comm/LoggerViews.h"

#include <utility>

std::map<int, TLoggerViews::TClose>& TLoggerViews::Views() {
  static std::map<int, TClose> views;
  return views;
}

int TLoggerViews::Add(TClose Close) {
  static int next = 0;
  Views().emplace(++next, std::move(Close));
  return next;
}

void TLoggerViews::Remove(int Key) { Views().erase(Key); }

void TLoggerViews::CloseAll() {
  // A close may unregister its view (or another): take one at a time.
  while (!Views().empty()) {
    auto first = Views().begin();
    TClose close = std::move(first->second);
    Views().erase(first);
    if (close) close();
  }
}

int TLoggerViews::Count() { return static_cast<int>(Views().size()); }
