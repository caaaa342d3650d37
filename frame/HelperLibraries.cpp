/*
 * Finds and loads helper libraries beside the program, starts their help and about windows, copies
 * files and looks up context help pages. LoadHelperDll is the centre of the first part: it keeps
 * one list entry per library name, loads on first use and hands the main window handles over.
 * Context help maps an id to a page through an ini file opened on demand and passes it to the
 * installed viewer. The library list and the ini file each have their own mutex.
 */
#include "frame/HelperLibraries.h"

#include "frame/LanguageNames.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Handed to a library when it is loaded; a later change doesn't reach libraries already in the
// list.
std::atomic<std::int32_t> gMainFormHandle{0};
std::atomic<std::int32_t> gMainApplicationHandle{0};

struct LoadedLibrary {
  void* module;
  std::string name;  // e.g. "HELP.DLL"
};

std::mutex gLibrariesMutex;
std::vector<LoadedLibrary>& Libraries() {
  // Allocated and never deleted, so the list can still be used while other static objects are
  // destroyed at exit.
  static auto* list = new std::vector<LoadedLibrary>;  // libraries stay loaded until the end
  return *list;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string::size_type LastSeparator(std::string_view s) { return s.find_last_of("/\\"); }

// Resolves links and dots and ends the result with "/", so two spellings of one folder compare
// equal. Empty when the folder doesn't exist.
std::string RealFolder(const std::string& folder) {
  char buf[PATH_MAX];
  if (!::realpath(folder.c_str(), buf)) return {};
  std::string out = buf;
  if (out.empty() || out.back() != '/') out.push_back('/');
  return out;
}

using HandleSetter = void (*)(std::int32_t);
using HelpEntry = void (*)(std::int16_t, std::int32_t);
using AboutEntry = void (*)();

}  // namespace

extern "C" {
// C linkage and default visibility keep the plain name findable through dlsym.
__attribute__((visibility("default"))) void SetMainFormHandle(std::int32_t handle) { gMainFormHandle = handle; }
__attribute__((visibility("default"))) void SetMainApplicationHandle(std::int32_t handle) {
  gMainApplicationHandle = handle;
}
}

std::int32_t GetMainFormHandle() { return gMainFormHandle; }
std::int32_t GetMainApplicationHandle() { return gMainApplicationHandle; }

std::string ProgramFolder() {
  const std::string exe = platform::ExecutablePath();
  // Keeps the final "/", so file names can be appended directly.
  return exe.substr(0, exe.rfind('/') + 1);
}

// Builds the name under which a library is listed, not a file to open: "sub/Help.so" gives
// "HELP.DLL", or "SUB/HELP.DLL" when the path is kept.
std::string HelperListName(std::string_view libName, bool keepPath) {
  std::string name(libName);
  if (!keepPath) {
    auto sep = LastSeparator(name);
    if (sep != std::string::npos) name = name.substr(sep + 1);
  }
  name = Upper(name);
  auto sep = LastSeparator(name);
  auto dot = name.rfind('.');
  // A dot counts as the start of an extension only after the last separator; in "my.dir/help" it
  // belongs to the folder.
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.erase(dot);
  return name + ".DLL";
}

// Looks for the library by comparing upper-case names, so "Help.dll" finds "help.so" or "Help.SO".
// An empty result means not found or a folder that was refused.
std::string HelperLibraryFile(std::string_view libName, bool keepPath) {
  std::string folder = ProgramFolder();
  std::string name(libName);
  auto sep = LastSeparator(name);
  if (sep != std::string::npos) {
    if (keepPath) {
      // Only the program's own folder is trusted for code.
      std::string given = name.substr(0, sep + 1);
      for (auto& c : given) c = c == '\\' ? '/' : c;
      // The test for empty is needed because two folders that both fail to resolve would compare
      // equal.
      if (RealFolder(given).empty() || RealFolder(given) != RealFolder(folder)) return {};
    }
    name = name.substr(sep + 1);
  }
  auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const std::string wanted = Upper(name) + ".SO";
  std::string found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (Upper(e->d_name) == wanted) {
        found = folder + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

std::string SiblingProgramFile(std::string_view programName) {
  const std::string folder = ProgramFolder();
  std::string wanted = Upper(std::string(programName));
  // The ending is dropped on both sides, so "Tool.exe" finds "tool" as well as "TOOL.EXE". The
  // length test keeps a bare ".EXE" from becoming an empty name.
  if (wanted.size() > 4 && wanted.compare(wanted.size() - 4, 4, ".EXE") == 0) wanted.erase(wanted.size() - 4);
  std::string found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = Upper(e->d_name);
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0) name.erase(name.size() - 4);
      struct stat st {};
      // stat follows links, so a link to a regular file is accepted while a folder of the same
      // name is passed over.
      if (name == wanted && ::stat((folder + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = folder + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

// Returns the address of an export, loading its library on first use. Null stands for a missing
// library as well as for a missing export, so callers can test just the result.
void* LoadHelperDll(std::string_view exportName, std::string_view libName, bool keepPath) {
  const std::string listName = HelperListName(libName, keepPath);
  const std::string symbol(exportName);
  void* module = nullptr;
  {
    // Held from the search to the end of the handshake, so two threads can't both load and list
    // the same library. The mutex isn't recursive: a handle setter must not ask for another
    // library.
    std::lock_guard lock(gLibrariesMutex);
    for (const auto& l : Libraries()) {
      if (l.name == listName) module = l.module;
    }
    if (!module) {
      const std::string file = HelperLibraryFile(libName, keepPath);
      if (file.empty()) return nullptr;
      // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
      // keeps the library's symbols from serving later ones.
      module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) return nullptr;
      // Only a successful load is listed, so after a failure the next call tries again.
      Libraries().push_back({module, listName});
      try {
        // Both setters are optional; a library without them is used all the same.
        if (auto set = reinterpret_cast<HandleSetter>(::dlsym(module, "SetMainFormHandle"))) set(gMainFormHandle);
        if (auto set = reinterpret_cast<HandleSetter>(::dlsym(module, "SetMainApplicationHandle")))
          set(gMainApplicationHandle);
      } catch (...) {
        // a library that fails its handshake is still used
      }
    }
  }
  return ::dlsym(module, symbol.c_str());
}

void HelpForwarder(int helpId) {
  if (auto help = reinterpret_cast<HelpEntry>(LoadHelperDll("ForwardHelpId", "Help", false))) {
    help(CurrentLanguageIndex, helpId);
  } else {
    // Also reached when the library is there but lacks the export.
    ShowMessageHidingStatus(std::string("Help dll missing:") + "\r\n" + "[" + platform::PathToText(ProgramFolder()) + "HELP.DLL]");
  }
}

void ShowAboutWindow() {
  if (auto about = reinterpret_cast<AboutEntry>(LoadHelperDll("ShowAbout", "Quorvel", false))) {
    about();
  } else {
    ShowMessageHidingStatus("Quorvel.dll not found!");
  }
}

// Returns 0 or the step that failed: 1 opening the source, 2 opening the target, 3 reading, 4
// writing or closing, 5 setting the times. After codes 3 to 5 the target is deleted.
int CopyFileSimple(const std::string& source, const std::string& target) {
  struct stat st {};
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 || ::fstat(in, &st) != 0) {
    if (in >= 0) ::close(in);
    return 1;
  }
  // Readable by the owner alone while it fills; the source's mode is set after the last byte.
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return 2;
  }
  int code = 0;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = 3;
      break;
    }
    if (n == 0) break;
    ssize_t w = ::write(out, buf, static_cast<std::size_t>(n));
    // A short write counts as failure and isn't continued.
    if (w != n) {
      code = 4;
      break;
    }
  }
  if (code == 0) {
    // The times are set after the last write, which would otherwise change the modification time
    // again.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0) code = 5;
    ::fchmod(out, st.st_mode & 07777);
  }
  ::close(in);
  // Closing can report a late write error, but an earlier code is kept.
  if (::close(out) != 0 && code == 0) code = 4;
  if (code != 0) ::unlink(target.c_str());
  return code;
}

bool PathIsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// --- context help ---------------------------------------------------------------

namespace {
// Guards gHelpIds; the viewer, the panel flag and the last id are not covered by it.
std::mutex gHelpMutex;
std::unique_ptr<TIniDatei> gHelpIds;
HelpPageViewer gHelpViewer = nullptr;
bool gHelpPanelActive = false;
int gLastHelpId = 0;

std::string HelpFolder() { return (Translator ? Translator->AppDataPath() : std::string()) + "HelpDir/Telvano/"; }
}  // namespace

// Does nothing when the ini file is already open, so it can be called before each lookup.
void OpenHelpIdIni() {
  std::lock_guard lock(gHelpMutex);
  if (!gHelpIds) {
    gHelpIds = std::make_unique<TIniDatei>(platform::ResolvePathNoCase(HelpFolder() + "HelpID_To_Filename.ini"), true);
  }
}

std::string HelpFileOfId(int helpId) {
  // Must come before the lock below, because it takes the same mutex itself.
  OpenHelpIdIni();
  std::lock_guard lock(gHelpMutex);
  const std::string section = LanguageCode(CurrentLanguageIndex);
  // The page under key "0" serves ids that have no entry in the language's section.
  const std::string fallback = gHelpIds->ReadString(section, "0", "");
  std::string page = gHelpIds->ReadString(section, std::to_string(helpId), fallback);
  // The page is a name inside the help folder, never a path.
  page = platform::MakePathComponent(platform::PathFromText(page)).value_or(std::string());
  const auto dot = page.rfind('.');
  // Any extension in the entry is dropped and .HTM used, so "Start.html" and "Start" lead to the
  // same page.
  if (dot != std::string::npos) page.erase(dot);
  if (page.empty()) return {};
  return platform::ResolvePathNoCase(HelpFolder() + page + ".HTM");
}

void SetContextHelpViewer(HelpPageViewer viewer) { gHelpViewer = viewer; }
void SetHelpPanelActive(bool active) { gHelpPanelActive = active; }

void ShowContextHelp(int helpId) {
  if (gHelpPanelActive) {
    const std::string page = HelpFileOfId(helpId);
    if (!page.empty() && FileExistsText(page) && gHelpViewer) gHelpViewer(page);
  }
  // Remembered even when the panel is inactive or no page was found, so LastHelpId gives the
  // latest request.
  gLastHelpId = helpId;
}

int LastHelpId() { return gLastHelpId; }

// The next lookup opens the ini file anew.
void CloseHelpIdIni() {
  std::lock_guard lock(gHelpMutex);
  gHelpIds.reset();
}
