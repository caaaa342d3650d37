#pragma once
// Private folders and environment for the frame tests: each test gets its
// own temporary folder tree and XDG folders inside it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "frame-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

// A temporary folder that also carries the XDG folders of the test and
// its HOME, so that nothing a test does (documents, logs, caches) lands in
// the account of whoever runs the tests.
class TempHome {
 public:
  TempHome() : root_(MakeTempDir()) {
    for (const char* var : kVars) {
      const char* old = std::getenv(var);
      saved_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
    }
    for (const char* sub : {"config", "data", "runtime", "cache", "home"}) {
      std::filesystem::create_directories(root_ + "/" + sub);
    }
    std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    setenv("HOME", (root_ + "/home").c_str(), 1);
  }
  ~TempHome() {
    for (const auto& [var, old] : saved_) {
      if (old) setenv(var, old->c_str(), 1);
      else unsetenv(var);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

 private:
  static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME",
                                          "HOME"};
  std::string root_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A place in the tests' source. Taken as a default argument it is the
// caller's place (the compilers' __builtin_FILE and __builtin_LINE); the
// standard library's source_location is missing from some of the
// compilers the tests build with.
struct SourcePlace {
  const char* File = "";
  unsigned Line = 0;
  const char* file_name() const { return File; }
  unsigned line() const { return Line; }
};

namespace detail {

// What the test is in on the main thread's stack, innermost last: a wait
// with its limit, or a hand answering a window (no limit of its own). A
// wait that a modal window blocks past its limit can only end when the
// window goes: ModalWatch (ModalWatch.h) looks here for it.
struct OpenStep {
  QElapsedTimer Started;
  int LimitMs = -1;  // -1: a hand, which ends when its window lets it
  testsupport::SourcePlace Where;
  bool Reported = false;
};

inline std::vector<OpenStep*>& OpenSteps() {
  static std::vector<OpenStep*> steps;
  return steps;
}

// Keeps the step on the list while it runs (main thread only: the other
// threads run no windows).
class StepOnList {
 public:
  StepOnList(int limitMs, testsupport::SourcePlace where) {
    step_.Started.start();
    step_.LimitMs = limitMs;
    step_.Where = where;
    listed_ = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (listed_) OpenSteps().push_back(&step_);
  }
  ~StepOnList() {
    if (listed_) std::erase(OpenSteps(), &step_);
  }
  StepOnList(const StepOnList&) = delete;
  StepOnList& operator=(const StepOnList&) = delete;
  qint64 Elapsed() const { return step_.Started.elapsed(); }

 private:
  OpenStep step_;
  bool listed_ = false;
};

}  // namespace detail

// A limit as a failure names it: "30 s", "0.5 s".
inline std::string SecondsText(qint64 ms) {
  std::ostringstream out;
  out << ms / 1000.0 << " s";
  return out.str();
}

// Runs the event loop until the condition holds or a generous limit passes
// (the limit only keeps a broken test from hanging; nothing is timed).
template <typename F>
bool ProcessEventsUntil(F&& done, int limitMs = 20000, testsupport::SourcePlace where = {__builtin_FILE(), __builtin_LINE()}) {
  detail::StepOnList wait(limitMs, where);
  while (!done()) {
    if (wait.Elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The same for a wait the test cannot go on without: when the limit passes,
// the running test fails naming `what` it waited for and where.
template <typename F>
bool WaitFor(const std::string& what, F&& done, int limitMs = 20000,
             testsupport::SourcePlace where = {__builtin_FILE(), __builtin_LINE()}) {
  if (ProcessEventsUntil(std::forward<F>(done), limitMs, where)) return true;
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "waited " << SecondsText(limitMs) << " in vain for " << what;
  return false;
}

namespace detail {

// Notes when its marker event arrives.
class QueueMarker : public QObject {
 public:
  static QEvent::Type Type() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  bool event(QEvent* e) override {
    if (e->type() != Type()) return QObject::event(e);
    seen = true;
    return true;
  }
  bool seen = false;
};

// Counts the posted events the program handles: queued calls and the
// program's own messages (timers, painting and layout are none of them).
class PostedEventCount : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MetaCall || (e->type() >= QEvent::User && e->type() != QueueMarker::Type())) ++count;
    return false;
  }
  int count = 0;
};

}  // namespace detail

// Handles every event posted so far and the events their handling posts in
// turn, until a pass over the queue finds none of the program's own: what
// the last key or click set going inside the program (a posted message, a
// store it causes, the reports of that store) has run before the test
// looks. It waits for no fixed time, so a slow machine makes it slower,
// never shorter; what a thread or a device does later is waited for by a
// condition of its own. A marker posted at the lowest priority comes after
// every event queued before it; events posted meanwhile wait for the next
// pass. A stream of messages from a thread (live values) never stops: the
// passes end after `passes` of them.
inline void DrainPostedEvents(int passes = 20) {
  detail::QueueMarker marker;
  detail::PostedEventCount handled;
  QCoreApplication::instance()->installEventFilter(&handled);
  for (int pass = 0; pass < passes; ++pass) {
    marker.seen = false;
    handled.count = 0;
    QCoreApplication::postEvent(&marker, new QEvent(detail::QueueMarker::Type()), INT_MIN);
    if (!WaitFor("the program to handle its posted messages", [&] { return marker.seen; }, 60000)) break;
    if (handled.count == 0) break;
  }
  QCoreApplication::instance()->removeEventFilter(&handled);
  QCoreApplication::removePostedEvents(&marker, detail::QueueMarker::Type());
}

}  // namespace testsupport
