/*
 * Finds the companion programs in the program folder, starts them, and calls the measurement
 * chooser as a library inside this process. Outside access goes through hooks_, which the
 * constructor fills, apart from MainWindowAside, with real system calls. An update takes two
 * steps: StartUpdateCheck keeps the started process id in pendingPid_, and UpdateReply takes an
 * answer from that process alone before it goes on to StartDownloader. The download starts
 * directly when the user may write the folder, and otherwise through pkexec after checks of owner,
 * mode and policy.
 */
#include "app/SiblingPrograms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "comm/PermanentFile.h"
#include "frame/HelperLibraries.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/HelperLibraryAbi.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

// Only the log text uses this constant. StartUpdateCheck passes the same number as the literal
// "/M=1080", so the two must change together.
constexpr std::int64_t kUpdateReplyMessage = 1080;
constexpr const char* kPolicyFolder = "/usr/share/polkit-1/actions";

std::string SiblingText(int Number) { return SettingsServices().TranslatorText(Number); }

// Works on the text alone and follows no link, so StartDownloader can ask for the link's folder
// and the target's folder separately.
std::string SiblingFolderOf(const std::string& Path) { return fs::path(Path).parent_path().string(); }

}  // namespace

// Compares upper-case forms: "Quillet.exe" is cut to "Quillet" and then matches QUILLET or
// QUILLET.EXE. If the folder cannot be opened, the loop does not run and the result is "".
std::string FindSiblingProgram(const std::string& Folder, const std::string& Name) {
  std::string base = Name;
  const std::string upper = platform::Cp1252UpperText(Name);
  // The test for more than 4 characters keeps a name that is just ".exe" from becoming empty.
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0) base.resize(base.size() - 4);
  const std::string plain = platform::Cp1252UpperText(base), withExe = plain + ".EXE";
  std::string found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder, ec)) {
    const std::string name = platform::Cp1252UpperText(e.path().filename().string());
    if (name != plain && name != withExe) continue;
    // is_regular_file follows links, so a link to a program counts, which the Downloader link
    // needs. A folder of that name or a dangling link is passed over.
    if (!e.is_regular_file(ec)) continue;
    // The plain name wins over "Name.exe".
    if (found.empty() || name == plain) found = e.path().string();
  }
  return found;
}

// PolicyFolderAllows searches for the two annotate elements exactly as they are spelled here, so a
// change of wording or spacing must be made in both places. auth_admin asks for an administrator's
// authentication.
std::string DownloaderPolicyText(const std::string& Program) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd\">\n"
         "<policyconfig>\n"
         "  <action id=\"com.zorq.telvano.downloader\">\n"
         "    <description>Install updates of the Telvano programs</description>\n"
         "    <message>Authentication is required to install updates of the Telvano programs</message>\n"
         "    <defaults>\n"
         "      <allow_any>auth_admin</allow_any>\n"
         "      <allow_inactive>auth_admin</allow_inactive>\n"
         "      <allow_active>auth_admin</allow_active>\n"
         "    </defaults>\n"
         "    <annotate key=\"org.freedesktop.policykit.exec.path\">" + Program + "</annotate>\n"
         "    <annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>\n"
         "  </action>\n"
         "</policyconfig>\n";
}

// A plain text search, not an XML parse: an annotation with other quotes or spacing is not
// recognised, and StartDownloader then refuses. A folder that cannot be opened also gives false.
bool PolicyFolderAllows(const std::string& Folder, const std::string& Program) {
  const std::string path = "<annotate key=\"org.freedesktop.policykit.exec.path\">" + Program + "</annotate>";
  const std::string gui = "<annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder, ec)) {
    if (e.path().extension() != ".policy") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Action by action: the path and allow_gui must belong to one action.
    const std::string text = s.str();
    for (std::size_t at = text.find("<action"); at != std::string::npos; at = text.find("<action", at + 1)) {
      const std::size_t end = text.find("</action>", at);
      // Without a closing tag the piece runs to the end of the text.
      const std::string action = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (action.find(path) != std::string::npos && action.find(gui) != std::string::npos) return true;
    }
  }
  return false;
}

// The lambdas read Translator when they are called, not here, so the object can be built before
// Translator is set; until then both paths are "". MainWindowAside stays empty until the owner
// sets it, and ChooseMeasurements then leaves the window where it is.
TSiblingPrograms::TSiblingPrograms() {
  hooks_.ProgramFolder = [] { return Translator ? Translator->AppPath() : std::string(); };
  hooks_.Start = [](const std::string& Program, const std::vector<std::string>& Arguments) {
    return platform::RunProcess(Program, Arguments, false);
  };
  hooks_.Resolve = [](const std::string& Path) {
    std::error_code ec;
    // canonical fails for a path that does not exist. The "" returned then is what StartDownloader
    // treats as not found.
    const fs::path p = fs::canonical(Path, ec);
    return ec ? std::string() : p.string();
  };
  hooks_.Status = [](const std::string& Path) -> std::optional<TSiblingFileStatus> {
    struct stat st {};
    // stat follows links, so owner and mode are those of the target.
    if (::stat(Path.c_str(), &st) != 0) return std::nullopt;
    return TSiblingFileStatus{st.st_uid, st.st_mode};
  };
  hooks_.UserCanWrite = [](const std::string& Folder) { return ::access(Folder.c_str(), W_OK) == 0; };
  hooks_.ElevationPolicyFor = [](const std::string& Path) { return PolicyFolderAllows(kPolicyFolder, Path); };
  hooks_.ChooseMeasurementsEntry = [] { return LoadHelperDll("Choose_Measurements", "Gorvin", false); };
  hooks_.EventPath = [] { return Translator ? Translator->EventPath() : std::string(); };
}

bool TSiblingPrograms::RemoteDesktop() {
  const std::string program = FindSiblingProgram(hooks_.ProgramFolder(), "Sultrip.exe");
  if (program.empty()) {
    platform::Ui().ShowMessage("Sultrip.exe not found! Remote desktop not possible!");
    return false;
  }
  return hooks_.Start(program, {}).started;
}

// Both lookups run first, but a missing data sheet is reported before a missing viewer. The first
// is shown to the user, the second only logged.
bool TSiblingPrograms::ShowSpecSheet(const std::string& LoggerName) {
  const std::optional<std::string> found = FindPermanentFile(LoggerName);
  const std::string program = FindSiblingProgram(hooks_.ProgramFolder(), "Quillet.exe");
  if (!found) {
    platform::Ui().ShowMessage("Permanentfile not found!");
    return false;
  }
  const std::string& sheet = *found;
  if (program.empty()) {
    ProtWarning("The data-sheet viewer Quillet is not in the program folder");
    return false;
  }
  return hooks_.Start(program, {sheet}).started;
}

// nullopt means the library is missing, while an empty list means that the dialog gave no folder,
// so a caller can tell the two apart.
std::optional<std::vector<std::string>> TSiblingPrograms::ChooseMeasurements(const std::string& Caption) {
  // The cast is unchecked: the library's function must have exactly this signature.
  auto entry = reinterpret_cast<ChooseMeasurementsEntry>(hooks_.ChooseMeasurementsEntry());
  if (!entry) {
    platform::Ui().ShowMessage("File Gorvin.DLL missing!");
    return std::nullopt;
  }
  // "&" marks a menu entry's shortcut letter: "&Open" becomes "Open" and three blanks.
  std::string caption;
  for (char c : Caption)
    if (c != '&') caption += c;
  caption += "   ";
  std::vector<char> result(64 * 1024, '\0');
  // Back in its place however the dialog ends.
  struct TAside {
    // Holds a reference to the hook, not a copy, so the hook must not be replaced while the dialog
    // runs.
    const std::function<void(bool)>& aside;
    explicit TAside(const std::function<void(bool)>& a) : aside(a) {
      if (aside) aside(true);
    }
    ~TAside() {
      if (aside) aside(false);
    }
  };
  std::int32_t n = 0;
  {
    // The inner block ends the object's life right after the call, so the window is back before
    // the answer is parsed.
    TAside away(hooks_.MainWindowAside);
    n = entry(caption.c_str(), "*.MES|*.*", 0x15, hooks_.EventPath().c_str(), result.data(),
              static_cast<std::int32_t>(result.size()));
  }
  std::vector<std::string> folders;
  if (n <= 0) return folders;
  // Ends the text even if the library filled the whole buffer. n only tells success; the length
  // comes from the first zero byte.
  result.back() = '\0';
  std::string all(result.data());
  std::size_t at = 0;
  // "A\r\nB\r\n" gives A and B: at goes from 0 to 3 to 6, which ends the loop. Empty lines are
  // skipped, and a last line without a break is still taken.
  while (at < all.size()) {
    std::size_t end = all.find("\r\n", at);
    if (end == std::string::npos) end = all.size();
    if (end > at) folders.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return folders;
}

bool TSiblingPrograms::StartUpdateCheck(std::int64_t WindowHandle) {
  if (!platform::Ui().AskYesNo(SiblingText(4070000))) return false;
  const std::string program = FindSiblingProgram(hooks_.ProgramFolder(), "Fetchora.exe");
  if (program.empty()) {
    ProtWarning("The update program Fetchora is not in the program folder");
    return false;
  }
  const platform::ProcessResult r =
      hooks_.Start(program, {"/Telvano", "/Check", "/H=" + std::to_string(WindowHandle), "/M=1080"});
  if (!r.started) {
    platform::Ui().ShowMessage(r.errorText.empty() ? "Fetchora could not be started" : r.errorText,
                               platform::MessageKind::Error);
    return false;
  }
  // A newer check replaces the id, so only the reply of the check started last is accepted.
  pendingPid_ = r.pid;
  return true;
}

bool TSiblingPrograms::UpdateReply(int SenderPid, std::int64_t NewFiles) {
  // The test for 0 comes first so that a sender id of 0 cannot match the idle state.
  if (pendingPid_ == 0 || SenderPid != pendingPid_) {
    ProtWarning("Message " + std::to_string(kUpdateReplyMessage) + " from process " + std::to_string(SenderPid) +
                " ignored: no update check of that process is pending");
    return false;
  }
  // Cleared before the download or the message box starts, so a second reply from the same process
  // is refused even while those run.
  pendingPid_ = 0;
  UpdatesAvailable = NewFiles > 0;
  if (UpdatesAvailable) StartDownloader();
  else platform::Ui().ShowMessage(SiblingText(4070001));
  // True says that the reply was taken, even when StartDownloader failed.
  return true;
}

bool TSiblingPrograms::StartDownloader() {
  const std::string folder = hooks_.ProgramFolder();
  const std::string link = FindSiblingProgram(folder, "Downloader.exe");
  // The checks, the policy lookup and the start below use the resolved path. The link is kept
  // because its own folder is checked too.
  const std::string program = link.empty() ? std::string() : hooks_.Resolve(link);
  if (program.empty()) {
    platform::Ui().ShowMessage(
        "The update program Downloader is not in the program folder " + platform::PathToText(folder) + "!",
        platform::MessageKind::Error);
    return false;
  }
  // Logs and shows the text and returns false, so a refusal is one return statement.
  auto fail = [](const std::string& text) {
    ProtWarning(text);
    platform::Ui().ShowMessage(text, platform::MessageKind::Error);
    return false;
  };
  auto start = [&](const std::string& exe, const std::vector<std::string>& args) {
    const platform::ProcessResult r = hooks_.Start(exe, args);
    if (!r.started) return fail(r.errorText.empty() ? platform::PathToText(exe) + " could not be started" : r.errorText);
    return true;
  };
  // Nothing needs administrator rights when the user may replace the files.
  if (hooks_.UserCanWrite(folder)) return start(program, {"/Telvano"});
  // As root only a program no other user could have replaced.
  for (const std::string& path : {program, SiblingFolderOf(program), SiblingFolderOf(link)}) {
    const auto st = hooks_.Status(path);
    // A status that cannot be read also refuses. Mode 0755 owned by root passes; 0775 fails on the
    // group's write bit.
    if (!st || st->Owner != 0 || (st->Mode & (S_IWGRP | S_IWOTH)))
      return fail("The update program " + platform::PathToText(program) +
                  " is not started with administrator rights: " + platform::PathToText(path) +
                  " could be changed by other users.");
  }
  if (!hooks_.ElevationPolicyFor(program))
    return fail("The update program " + platform::PathToText(program) +
                " needs administrator rights, and no polkit action allows starting it (install "
                "com.zorq.telvano.downloader.policy into /usr/share/polkit-1/actions).");
  // pkexec takes the program as its first argument. It must be the same absolute path that the
  // policy names, or the action does not apply.
  return start("pkexec", {program, "/Telvano"});
}
