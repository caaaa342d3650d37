// libFuzzer target: any bytes as an ini file must parse without a crash, in
// every class and comment mode, and what is written must read back to the
// same content (a save never changes what a later load sees).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/MyMemIniFile.h"
#include "settings/MyProtIniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = TMyMemIniFile::SplitFileText(bytes);
  for (bool removeComments : {true, false}) {
    TMyMemIniFile plain("", removeComments);
    MyProtIniFiles::TMyMemIniFile logging("", removeComments);
    for (TMyMemIniFile* ini : {&plain, static_cast<TMyMemIniFile*>(&logging)}) {
      ini->SetStrings(lines);
      const std::string written = ini->FileText();
      ini->SetStrings(TMyMemIniFile::SplitFileText(written));
      if (ini->FileText() != written) std::abort();
      std::vector<std::string> sections, names;
      ini->ReadSections(sections);
      for (const auto& s : sections) {
        ini->ReadSection(s, names);
        for (const auto& n : names) (void)ini->ReadInteger(s, n, 0), (void)ini->ReadFloat(s, n, 0);
      }
    }
  }
  return 0;
}
