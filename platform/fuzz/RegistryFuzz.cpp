// libFuzzer target: any bytes as "Registry.ini" or "Secrets.ini" read
// without a crash, and a value written into such a file reads back
// identically, whatever bytes its key, name and value hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/RegistryStore.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz-registry-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

// Input: the file's bytes, then (after the last 0xFF) key, name and value
// separated by 0xFE.
struct Parts {
  std::string file, key, name, value;
};

Parts Split(std::string_view in) {
  Parts p;
  const auto cut = in.rfind('\xFF');
  p.file = std::string(in.substr(0, cut == std::string_view::npos ? in.size() : cut));
  if (cut == std::string_view::npos) return p;
  std::string_view rest = in.substr(cut + 1);
  std::string* out[] = {&p.key, &p.name, &p.value};
  for (int i = 0; i < 3; ++i) {
    const auto sep = i < 2 ? rest.find('\xFE') : std::string_view::npos;
    *out[i] = std::string(rest.substr(0, sep));
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Parts p = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (bool secret : {false, true}) {
    const std::string path = Folder() + (secret ? "/Secrets.ini" : "/Registry.ini");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << p.file;
    platform::RegistryStore store(path, secret);
    (void)store.KeyExists(p.key);
    (void)store.ValueNames(p.key);
    (void)store.ReadInteger(p.key, p.name);
    if (secret) (void)store.ReadValue("Secrets", "CodedSettingFileKey");
    if (platform::RegistryStore::NormalizeKey(p.key).empty()) continue;  // no key to write under
    if (!store.WriteValue(p.key, p.name, p.value)) std::abort();
    const auto back = platform::RegistryStore(path, secret).ReadValue(p.key, p.name);
    if (!back || *back != p.value) std::abort();  // a written value reads back identically
    if (!store.WriteValues(p.key, {{p.name, p.file.substr(0, 64)}})) std::abort();
    if (platform::RegistryStore(path, secret).ReadValue(p.key, p.name) != p.file.substr(0, 64)) std::abort();
  }
  return 0;
}
