// Linked into every test program, benchmark and fuzz target: before main()
// runs, HOME, the XDG folders and TMPDIR point into one private temporary
// folder of the process, removed when it ends. Whatever a test does without
// a folder of its own (documents, window geometry, logs, lock files,
// sockets) stays there, never in the account of whoever runs the tests; no
// test meets a running Telvano's runtime files; and a temporary folder a
// test or a fixture kept for the whole program goes with it. Tests that
// need folders of their own still set them (TempHome, ScopedEnv) and
// restore these.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace PrivateHomeFile {

class PrivateHome {
 public:
  PrivateHome() {
    // A test program a test starts as a second process (another program
    // whose windows or files the test looks for) shares its parent's
    // folders; the parent removes them.
    if (std::getenv(kMarker)) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "telvano-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    const struct {
      const char* var;
      const char* sub;
    } folders[] = {{"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},  {"XDG_RUNTIME_DIR", "runtime"},
                   {"TMPDIR", "tmp"}};
    for (const auto& f : folders) {
      const std::string path = root_ + "/" + f.sub;
      std::filesystem::create_directories(path);
      ::chmod(path.c_str(), 0700);
      ::setenv(f.var, path.c_str(), 1);
    }
    ::setenv(kMarker, root_.c_str(), 1);
  }
  ~PrivateHome() {
    if (root_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  static constexpr const char* kMarker = "TELVANO_TEST_PRIVATE_HOME";
  std::string root_;
};

const PrivateHome kPrivateHome;

}  // namespace PrivateHomeFile
