#include "editors/interface/DbcConverterBinding.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "frame/HelperLibraries.h"
#include "frame/MessageBoxes.h"
#include "platform/Cp1252.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"

namespace {

// The export's arguments: a length byte, then that many bytes.
using ConvertEntry = void (*)(const unsigned char* dbcPath, const unsigned char* lddPath);

constexpr std::size_t kMaxPathBytes = 255;

std::string LengthPrefixed(const std::string& path) {
  std::string s(1, static_cast<char>(path.size()));
  return s + path;
}

}  // namespace

TDbcConverterBinding::TDbcConverterBinding(std::string libraryFile, MessageFn showMessage)
    : libraryFile_(std::move(libraryFile)), showMessage_(std::move(showMessage)) {}

bool TDbcConverterBinding::LoadDbcConverter() {
  if (!loaded_ && !failed_) {
    // An empty name would give the program itself.
    if (!libraryFile_.empty()) handle_ = ::dlopen(libraryFile_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
      loaded_ = true;
    } else {
      failed_ = true;
      showMessage_("Error loading library Dexorn.DLL");
    }
  }
  return loaded_;
}

void TDbcConverterBinding::CallConvertDbcToLdd(const std::string& dbcPath, const std::string& lddPath) {
  // A cut path could name another file.
  for (const std::string* path : {&dbcPath, &lddPath}) {
    if (path->size() > kMaxPathBytes) {
      showMessage_("Path too long for the DBC conversion (more than 255 bytes): " +
                   platform::Utf8ToCp1252(*path));
      return;
    }
  }
  // Whatever happens next, an .LDD file left from an earlier conversion
  // must not pass for the result of this one.
  ::unlink(lddPath.c_str());
  if (!LoadDbcConverter()) return;
  auto convert = reinterpret_cast<ConvertEntry>(::dlsym(handle_, "ConvertDBCToLDD"));
  if (!convert) {
    showMessage_("Error loading ConvertDBCToLDD from library Dexorn.DLL");
    return;
  }
  const std::string dbc = LengthPrefixed(dbcPath);
  const std::string ldd = LengthPrefixed(lddPath);
  convert(reinterpret_cast<const unsigned char*>(dbc.data()),
          reinterpret_cast<const unsigned char*>(ldd.data()));
}

std::string DbcConversionTarget(const std::string& dbcPath) {
  const std::size_t slash = dbcPath.find_last_of("/\\");
  std::string base = slash == std::string::npos ? dbcPath : dbcPath.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  const auto name = platform::MakePathComponent(base + ".LDD");
  if (base.empty() || !name) return {};
  const std::string temp = GetDataFolder() + "Temp/";
  const std::string folder = temp + "DbcImport/";
  // The .LDD file cannot be written there: the user hears it as the
  // converter says it, rather than nothing after choosing the file.
  const auto cannotWrite = [&](int err) {
    ShowMessageHidingStatus("Error writing file " + platform::Utf8ToCp1252(folder + *name) + " :" + std::strerror(err));
    return std::string();
  };
  for (const std::string& f : {GetDataFolder(), temp, folder}) {
    if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST) return cannotWrite(errno);
  }
  // The folder may have been made by someone else with other rights.
  if (::chmod(folder.c_str(), 0700) != 0) return cannotWrite(errno);
  return folder + *name;
}

namespace {

TDbcConverterBinding& ProgramBinding() {
  static TDbcConverterBinding binding(HelperLibraryFile("Dexorn.DLL", false),
                                      [](const std::string& text) { ShowMessageHidingStatus(text); });
  return binding;
}

}  // namespace

bool LoadDbcConverter() { return ProgramBinding().LoadDbcConverter(); }

void CallConvertDbcToLdd(const std::string& dbcPath, const std::string& lddPath) {
  ProgramBinding().CallConvertDbcToLdd(dbcPath, lddPath);
}
