#pragma once
// Windows of their own that show one logger (an instrument board, the raw
// value view). The main window's editors are released before a logger
// leaves the program; these run their own modal loops outside it, so they
// register here and every road that removes loggers closes them first:
// none keeps a pointer to a logger that is gone.
#include <functional>
#include <map>

class TLoggerViews {
 public:
  // Closes the view and lets go of its logger, which is still there.
  using TClose = std::function<void()>;

  // The view is open; the returned key unregisters it.
  static int Add(TClose Close);
  static void Remove(int Key);
  // Closes every open view (those a close opens meanwhile too).
  static void CloseAll();
  static int Count();

 private:
  static std::map<int, TClose>& Views();
};
