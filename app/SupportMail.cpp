/*
 * Gathers everything for the support mail in the "Mail" folder below the system path and hands the
 * list of files to the mail hook. Send saves the log first, then writes each logger's setting,
 * then copies the known program files and finally the protocol and text files of the data folder.
 * A single file that fails is logged and left out, while a missing mail folder ends the whole run.
 * The hooks carry the paths, the log saving and the sending, so these can be replaced before Send
 * is called.
 */
#include "app/SupportMail.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "frame/ParamHandler.h"
#include "frame/SupportMail.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgramFiles[] = {
    "Mivo.ini",     "Telvano.ini",      "Jastel.ini",       "Telvano.txt",    "Telvano1.txt",
    "Telvano2.txt", "Hobrin.txt",       "Hobrin1.txt",      "Hobrin2.txt",    "TelvanoBug.txt",
    "HobrinBug.txt", "bugreport Analyzer.txt", "bugs_Quillet.txt", "bugs_Gorvin.txt", "bugs_Grenlow.txt",
    "bugs_Drosset.txt", "bugs_Murvane.txt", "Logs/TeleServer.txt", "Logs/TeleServer.bin"};

// A logger name as one file-name part.
std::string FileNamePart(const std::string& Name) {
  // Separators, colons and control characters become "_", so "A/B:1" gives "A_B_1". The cast keeps
  // bytes from 128 up from counting as negative and being replaced too.
  std::string s = Name;
  for (char& c : s)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
  return s;
}

std::string Hex2Digits(int Value) {
  static const char digits[] = "0123456789ABCDEF";
  // Only the low eight bits are shown: 26 gives "1A".
  return {digits[(Value >> 4) & 15], digits[Value & 15]};
}

}  // namespace

std::string SupportMailAddress() {
  const std::string fallback = "support@zorq.de";
  if (!ParamHandler || !ParamHandler->IniFile) return fallback;
  return ParamHandler->IniFile->ReadString("Special", "SupportMailAddress", fallback);
}

std::string TSupportMail::FindAnyCase(const std::string& Folder, const std::string& Name) {
  fs::path at(Folder);
  std::size_t start = 0;
  // Walks Name part by part, each match becoming the folder searched next. For
  // "Logs/TeleServer.txt" the parts start at 0 and 5; the next start, 20, lies past the length of
  // 19 and ends the loop.
  while (start <= Name.size()) {
    std::size_t end = Name.find('/', start);
    if (end == std::string::npos) end = Name.size();
    const std::string part = platform::Cp1252UpperText(Name.substr(start, end - start));
    std::error_code ec;
    fs::path found;
    for (const auto& e : fs::directory_iterator(at, ec))
      if (platform::Cp1252UpperText(e.path().filename().string()) == part) {
        found = e.path();
        break;
      }
    if (found.empty()) return {};
    at = found;
    start = end + 1;
  }
  std::error_code ec;
  // A folder with the wanted name does not count as found.
  return fs::is_regular_file(at, ec) ? at.string() : std::string();
}

TSupportMail::TSupportMail() {
  // Translator is looked up when the hook runs, so this object may be constructed before it
  // exists.
  hooks_.SystemPath = [] { return Translator ? Translator->SystemPath() : std::string(); };
  hooks_.AppDataPath = [] { return Translator ? Translator->AppDataPath() : std::string(); };
  hooks_.SaveLog = [] { ProtSaveInDataFolder(); };
  hooks_.Send = [](const std::string& r, const std::vector<std::string>& b, const std::vector<std::string>& f,
                   bool zip, const std::string& s, const std::string& z) {
    return SendFilesByMail(r, b, f, zip, s, z);
  };
}

bool TSupportMail::Send(TLoggerSystemCollection* Systems) {
  hooks_.SaveLog();
  const std::string mailFolder = hooks_.SystemPath() + "Mail";
  std::error_code ec;
  fs::create_directories(mailFolder, ec);
  // The folder itself is tested because create_directories also returns false when it already
  // exists.
  if (!fs::is_directory(mailFolder, ec)) {
    platform::Ui().ShowMessage("Error creating directory " + platform::PathToText(mailFolder) + " !",
                               platform::MessageKind::Error);
    return false;
  }
  std::vector<std::string> files;
  if (Systems) {
    // Held until all settings are written, as the loop works with plain pointers into the
    // collection.
    auto lock = Systems->Lock();
    for (int s = 1; s <= Systems->Count(); ++s) {
      TLoggerSystem* system = Systems->GetLoggerSystem(s);
      if (!system) continue;
      for (const auto& l : system->LoggerImSystem) {
        TLoggerDataSource* ds = l->LoggerDataSource();
        if (!ds) continue;
        ds->ReadRestOfIncompleteLogger(l->Setting);
        // The address in front keeps loggers of the same name apart: address 26 named "A/B" gives
        // "1AA_B".
        const std::string stem = mailFolder + "/" + Hex2Digits(l->LoggerAdresse()) + FileNamePart(l->LoggerName());
        if (!ds->WriteSettingToFile(l->Setting, stem + ".LDD")) {
          ProtWarning("The setting of " + l->LoggerName() + " could not be written for the support mail");
          continue;
        }
        files.push_back(stem + ".LDD");
        // The companion files are optional and join the mail only when they exist beside the
        // setting.
        for (const char* companion : {".FLDD", ".DLDD"})
          if (fs::exists(stem + companion, ec)) files.push_back(stem + companion);
      }
    }
  }
  const std::string data = hooks_.AppDataPath();
  auto add = [&](const std::string& source) {
    const std::string target = mailFolder + "/" + fs::path(source).filename().string();
    std::error_code copyError;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, copyError);
    if (copyError) {
      ProtWarning("Copying " + LogPath(source) + " for the support mail failed: " + copyError.message());
      return;
    }
    // "Telvano.txt" can come from the fixed list and again from the search for .TXT files; it is
    // then copied twice but attached once.
    if (std::find(files.begin(), files.end(), target) == files.end()) files.push_back(target);
  };
  for (const char* name : kProgramFiles)
    if (const std::string found = FindAnyCase(data, name); !found.empty()) add(found);
  std::vector<std::string> more;
  for (const auto& e : fs::directory_iterator(data, ec)) {
    if (e.is_directory(ec) && platform::Cp1252UpperText(e.path().filename().string()) == "PROTOCOL") {
      std::error_code inner;
      for (const auto& p : fs::directory_iterator(e.path(), inner))
        if (p.is_regular_file(inner)) more.push_back(p.path().string());
    } else if (e.is_regular_file(ec) && platform::Cp1252UpperText(e.path().extension().string()) == ".TXT") {
      more.push_back(e.path().string());
    }
  }
  // Directory iteration has no fixed order; sorting gives the attachments a repeatable one.
  std::sort(more.begin(), more.end());
  for (const auto& f : more) add(f);
  const std::string first = "This is a supportmail created by the Zorq communication software Telvano";
  const std::vector<std::string> body = {first, std::string(first.size(), '='), ""};
  return hooks_.Send(SupportMailAddress(), body, files, true, "Support-Mail Zorq", "Support") == kMailSuccess;
}
