#pragma once
// Private folders and environment for the frame tests: each test gets its
// own temporary folder tree and XDG folders inside it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Runs the event loop until the condition holds or a generous limit passes
// (the limit only keeps a broken test from hanging; nothing is timed).
template <typename F>
bool ProcessEventsUntil(F&& done, int limitMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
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
    if (!ProcessEventsUntil([&] { return marker.seen; }, 60000)) break;
    if (handled.count == 0) break;
  }
  QCoreApplication::instance()->removeEventFilter(&handled);
  QCoreApplication::removePostedEvents(&marker, detail::QueueMarker::Type());
}

}  // namespace testsupport
