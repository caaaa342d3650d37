/*
 * Proposes the fields of a manual decompression, checks them, and runs the decompression with the
 * steps after it. LDDEdit, RawEdit and MainEdit carry the state: choosing a setting or raw file
 * fills its field and lets SetMainEdit derive MainEdit anew, FieldsValid corrects MainEdit, and
 * Decompress works from the three. The outside work runs through function members, and
 * UseSystemSteps fills the empty ones. In the temp mode that has to happen before SetMainEdit,
 * because the proposed name comes from such a member; ForFolder and ForFile keep this order.
 */
#include "recorded/ManualDecompress.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "recorded/AfterDownload.h"
#include "recorded/CalFile.h"
#include "recorded/MeasurementDivider.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/SpecSheet.h"
#include "recorded/ZerteilerThread.h"
#include "recorded/VideoMerger.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Paths are kept with "/"; a stored "\" is read as one.
std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The slash stays with the folder, so FolderPart + FilePart gives the path again; a bare name has
// an empty folder.
std::string FolderPart(const std::string& path) {
  const std::size_t p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string FilePart(const std::string& path) {
  const std::size_t p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Only the last component is searched, so the dot in a folder such as "Trip.DL/raw" is not taken
// for an extension. A name that merely begins with a dot has none.
std::string ExtensionOf(const std::string& path) {
  const std::string name = FilePart(path);
  const std::size_t p = name.rfind('.');
  return p == std::string::npos || p == 0 ? std::string() : name.substr(p);
}

std::string WithoutExtension(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  return path.substr(0, path.size() - ext.size());
}

std::string WithoutTrailingSlash(std::string s) {
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string ManualDecompressText(int n) { return SettingsServices().TranslatorText(n); }

std::string DefaultEventPath() { return Translator ? Slashes(Translator->EventPath()) : std::string(); }
std::string TempFolder() { return Translator ? Slashes(Translator->TempPath()) : std::string(); }
std::string DataFolder() { return Translator ? Slashes(Translator->DataPath()) : std::string(); }

}  // namespace

TManualDecompress::TManualDecompress()
    : EventPath(DefaultEventPath()), OpenFolder(TempFolder()), SaveFolder(DataFolder()) {
  // Without a parameter file or an entry the mode is NO, which opens and saves in the data folder.
  // TEMP keeps the temp folder for opening; other values leave LocalDownload at its initial
  // dtTempKeep.
  const std::string mode =
      ParamHandler && ParamHandler->IniFile ? Upper(ParamHandler->IniFile->ReadString("COM", "LocalDownload", "NO")) : "NO";
  if (mode == "NO") {
    LocalDownload = TDownloadType::dtDataDir;
    OpenFolder = SaveFolder;
  } else if (mode == "TEMP") {
    LocalDownload = TDownloadType::dtTempDir;
  }
}

void TManualDecompress::UseSystemSteps() {
  // A hook the caller has already set stays, so single steps can be replaced before this call.
  if (!MeasurementNameOfSetting)
    MeasurementNameOfSetting = [](const std::string& ldd) {
      TLDataSourceFile source(ldd);
      TBasicLogger logger(&source, 0, false);
      source.ReadCompleteSetting(logger.Setting);
      std::string name;
      GetMeasurementName(logger.LoggerName(), SerialHex(logger), name);
      return name;
    };
  // The leading :: is needed: inside the class the plain name means the function member, not the
  // global function.
  if (!DecompressFromSettingFile)
    DecompressFromSettingFile = [](const std::string& ldd, const std::string& raw, const std::string& main,
                                   TDownloadInfo& info) { return ::DecompressFromSettingFile(ldd, raw, main, info); };
  if (!WriteMeasurementFiles)
    WriteMeasurementFiles = [](const std::string& ldd, const std::string& folder, const std::string& name,
                               const TDownloadInfo& info) {
      {
        TLoggerSystem system(0);
        auto source = std::make_unique<TLDataSourceFile>(ldd);
        auto logger = std::make_unique<TBasicLogger>(source.get(), 0, false);
        source->LoadSettingFromFile(logger->Setting, ldd, true);
        // The plain pointer is taken before the unique_ptr is handed to the system, because the
        // data sheet needs this logger's setting afterwards.
        TBasicLogger* own = logger.get();
        system.AddLogger(logger);
        CalFileWriter(system, folder + "/" + name);
        SpecSheetWriter(own->Setting, folder + "/" + name + ".HED", info);
      }
      if (Translator && Translator->IniFile) Translator->IniFile->WriteString("Start", "Data", platform::PathToText(name));
      RunHobrin(folder);
      if (!RunJastel(folder)) RunHobrinWithJastelCCF(folder);
    };
  if (!StartAfterDownloadPrograms)
    StartAfterDownloadPrograms = [](const std::string& folder) {
      ::StartAfterDownloadPrograms(folder, FilePart(folder), false);
    };
}

void TManualDecompress::AskSettingFile() {
  platform::FilePrompt p;
  p.caption = "Logger-setting-file";
  p.folder = OpenFolder;
  p.filter = "Logger-Setting-File|?1*.LDD; Data*.LDD;Mes*.LDD;GOPR*.LDD|Any File|*.*";
  if (const auto f = platform::Ui().AskOpenFileName(p)) ChooseSettingFile(*f);
}

void TManualDecompress::AskRawFile() {
  platform::FilePrompt p;
  p.caption = "Main filename of rawfiles";
  p.folder = OpenFolder;
  p.filter = "First Raw-File|*.000|Any File|*.*";
  if (const auto f = platform::Ui().AskOpenFileName(p)) ChooseRawFile(*f);
}

void TManualDecompress::AskMainName() {
  platform::FilePrompt p;
  p.caption = "Main filename of decompressed data";
  p.folder = SaveFolder;
  p.filter = "Any File|*.*";
  if (const auto f = platform::Ui().AskSaveFileName(p)) ChooseMainName(*f);
}

void TManualDecompress::ChooseSettingFile(const std::string& file) {
  LDDEdit = Slashes(file);
  // The raw files are expected beside the setting under the same base: "D/Run.LDD" gives "D/Run",
  // which FieldsValid looks up as "D/Run.000".
  RawEdit = WithoutExtension(LDDEdit);
  SetMainEdit();
}

void TManualDecompress::ChooseRawFile(const std::string& file) {
  const std::string f = Slashes(file);
  // FieldsValid accepts a raw name with or without ".000", so that extension may stay; another one
  // is cut, and "D/Run.001" becomes "D/Run".
  RawEdit = ExtensionOf(f) == ".000" ? f : WithoutExtension(f);
  SetMainEdit();
}

void TManualDecompress::ChooseMainName(const std::string& name) { MainEdit = WithoutExtension(Slashes(name)); }

void TManualDecompress::SetMainEdit() {
  switch (LocalDownload) {
    case TDownloadType::dtDataDir: {
      const std::string folder = FolderPart(RawEdit);
      // The folder lends its name to the measurement: raw files in "D/Trip01.DL/" give
      // "D/Trip01.DL/Trip01". FieldsValid later turns this into "D/Trip01.DL/Trip01.Mes/Trip01".
      MainEdit = folder + WithoutExtension(FilePart(WithoutTrailingSlash(folder)));
      break;
    }
    case TDownloadType::dtTempDir: {
      const std::string name = MeasurementNameOfSetting ? MeasurementNameOfSetting(LDDEdit) : std::string();
      // Searches the first free number from 01 to 999. If all are taken, MainEdit keeps its former
      // value.
      for (int n = 1; n < 1000; ++n) {
        char num[16];
        std::snprintf(num, sizeof num, "%02d", n);
        const std::string folder = EventPath + name + num + ".MES";
        std::error_code ec;
        const auto asFolder = platform::FindPathNoCase(folder);
        const auto par = platform::FindPathNoCase(WithoutExtension(folder) + ".Par");
        // A number counts as taken when its ".MES" folder exists or a ".Par" file of that name
        // lies beside it, in whatever letter case. With "Car01.MES" present and nothing for 02,
        // the proposal is "Car02.MES/Car02".
        if ((asFolder && fs::is_directory(*asFolder, ec)) || (par && fs::is_regular_file(*par, ec))) continue;
        MainEdit = folder + "/" + WithoutExtension(FilePart(folder));
        break;
      }
      break;
    }
    case TDownloadType::dtTempKeep: {
      // Here the name of the raw folder is kept and moved under EventPath, without a look at what
      // exists there: "D/Trip01.DL/Run" gives "Trip01.Mes/Trip01".
      const std::string n = WithoutExtension(FilePart(WithoutTrailingSlash(FolderPart(RawEdit))));
      MainEdit = EventPath + n + ".Mes/" + n;
      break;
    }
  }
}

bool TManualDecompress::FieldsValid() {
  // The name may have been typed with "\", and the splitting below knows only "/".
  MainEdit = Slashes(MainEdit);
  std::error_code ec;
  if (LDDEdit.empty() || !fs::is_regular_file(LDDEdit, ec)) {
    ShowMessageHidingStatus(ManualDecompressText(1020001));
    return false;
  }
  if (RawEdit.empty() || (!fs::exists(RawEdit + ".000", ec) && !fs::exists(RawEdit, ec))) {
    ShowMessageHidingStatus(ManualDecompressText(1020002));
    return false;
  }
  if (MainEdit.empty()) {
    ShowMessageHidingStatus(ManualDecompressText(1020003));
    return false;
  }
  const std::string name = FilePart(MainEdit);
  std::string folder = FolderPart(MainEdit);
  // The root stays a folder of its own.
  if (folder.size() > 1) folder.pop_back();
  bool changed = false;
  // A measurement must lie in a ".Mes" folder and bear that folder's name. "E/Trip" becomes
  // "E/Trip.Mes/Trip", while "E/Trip.MES" is taken as the folder itself and becomes
  // "E/Trip.MES/Trip".
  if (Upper(ExtensionOf(folder)) != ".MES") {
    if (Upper(ExtensionOf(name)) != ".MES")
      MainEdit = WithoutExtension(MainEdit) + ".Mes/" + WithoutExtension(name);
    else
      MainEdit = MainEdit + "/" + WithoutExtension(name);
    changed = true;
  } else {
    const std::string own = WithoutExtension(FilePart(folder));
    // In a ".Mes" folder the folder name wins: "E/Trip.Mes/Other" becomes "E/Trip.Mes/Trip".
    if (name != own) {
      MainEdit = folder + "/" + own;
      changed = true;
    }
  }
  // A corrected name is usable but still returns false, so nothing is written under a name that
  // was not shown. A second call with the corrected field passes.
  if (changed) {
    ShowMessageHidingStatus(ManualDecompressText(3100300));
    return false;
  }
  return true;
}

bool TManualDecompress::Decompress() {
  if (!FieldsValid()) return false;
  const std::string folder = WithoutTrailingSlash(FolderPart(MainEdit));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // Only the last level is created, so the parent folder has to exist already.
    if (!fs::create_directory(folder, ec) || ec) {
      ShowMessageHidingStatus(ManualDecompressText(2000001) + " " + platform::PathToText(folder));
      return false;
    }
    ProtWrite("Manual decompress: Directory for measurement created: " + folder);
  }
  const std::string name = WithoutExtension(FilePart(folder));
  const std::string settingBase = WithoutExtension(LDDEdit);
  // The tables take the new base name and must be in place before the division below, which reads
  // .STP or .ONO and .LAP from the measurement folder.
  for (const char* ext : {".LAP", ".SEC", ".ONO", ".STP"})
    if (const auto table = platform::FindPathNoCase(settingBase + ext)) CopyFileBuffered(*table, MainEdit + ext);
  TDownloadInfo info;
  // A missing hook is treated like a failed decompression: the later steps are skipped, but the
  // folder and the copied tables stay.
  if (!DecompressFromSettingFile || !DecompressFromSettingFile(LDDEdit, RawEdit, MainEdit, info)) return true;
  CopyFilesOfFolder(WithoutTrailingSlash(FolderPart(LDDEdit)), folder, "*.txt");
  if (WriteMeasurementFiles) WriteMeasurementFiles(LDDEdit, folder, name, info);
  // Start/stop goes before on/off, so a measurement is divided once at most. The division comes
  // after WriteMeasurementFiles because the pieces receive copies of the data sheet.
  if (GetDivideByStartStopTable())
    DivideMeasurement(folder, false);
  else if (GetDivideByOnOffTable())
    DivideMeasurement(folder, true);
  if (GetAutomaticVideoToDataCombination()) VideoMerger(folder, EventPath);
  if (StartAfterDownloadPrograms) StartAfterDownloadPrograms(folder);
  return true;
}

std::optional<TManualDecompress> TManualDecompress::ForFolder(const std::string& folderName) {
  const std::string folder = WithoutTrailingSlash(Slashes(folderName));
  std::vector<std::string> raws;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (MatchesMask(it->path().filename().string(), "*.000")) raws.push_back(it->path().string());
  if (raws.empty()) return std::nullopt;
  // Directory order is unspecified; sorting makes the choice repeatable. With "A.000" and "B.000"
  // the setting sought is "A.LDD".
  std::sort(raws.begin(), raws.end());
  const std::string setting = WithoutExtension(raws.front()) + ".LDD";
  const auto found = platform::FindPathNoCase(setting);
  if (!found) return std::nullopt;
  TManualDecompress m;
  m.LDDEdit = *found;
  m.RawEdit = WithoutExtension(*found);
  // The proposal may need the setting's measurement name.
  m.UseSystemSteps();
  m.SetMainEdit();
  return m;
}

std::optional<TManualDecompress> TManualDecompress::ForFile(const std::string& fileName) {
  const std::string file = Slashes(fileName);
  const auto found = platform::FindPathNoCase(WithoutExtension(file) + ".LDD");
  if (!found) return std::nullopt;
  TManualDecompress m;
  m.LDDEdit = *found;
  m.RawEdit = WithoutExtension(*found);
  // The proposal may need the setting's measurement name.
  m.UseSystemSteps();
  m.SetMainEdit();
  // For this path marker and a file name containing "DATA", the file's own name replaces the
  // proposal of the mode: "Data7.000" gives "Data7.MES/Data7" under EventPath. It must follow
  // SetMainEdit, which would overwrite it.
  if (Upper(file).find("ZORQ-BREVIK") != std::string::npos && Upper(FilePart(file)).find("DATA") != std::string::npos) {
    const std::string n = WithoutExtension(FilePart(file));
    m.MainEdit = m.EventPath + n + ".MES/" + n;
  }
  return m;
}
