/*
 * Works out what the table page can show and do for one logger table, purely from the table's type
 * bits, number, entry count, usage and name. The page asks for the buttons and figures first, then
 * for the way "Show" has to go: read from the device or not, own window or outside editor,
 * temporary file or not. UnloadTable changes the table it is given; the other functions leave it
 * as it is. Number 240 is the recurring border: tables from there on cannot be loaded and are read
 * afresh each time.
 */
#include "editors/logger/TableFrameModel.h"

#include "platform/PathNames.h"
#include "settings/KanalWertePtr.h"
#include "settings/TableFiles.h"
#include "settings/TextHelpers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string TableFrameModelUpper(std::string_view t) {
  std::string u(t);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool HasEntries(const TLoggerTable& t) { return t.Count > 0; }

// Five significant digits, shown with four decimals.
std::string Fixed(double v, int decimals) {
  // The value is rounded through text first, so 123.456 becomes "123.46" and is then shown as
  // "123.4600".
  return FormatC("%.*f", decimals, StrToDoubleC(FormatC("%.5g", v).c_str(), nullptr));
}

std::string TableFrameModelWithSlash(std::string f) {
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

}  // namespace

std::string TableTypeText(std::int32_t Typ) {
  static const std::pair<std::int32_t, const char*> words[] = {
      {0x10, "Data "},      {0x40, "Loadable "}, {0x80, "ROM "},         {0x200, "String "},
      {0x400, "bitcoded "}, {0x800, "GPS-trig "}, {0x1000, "Interpolate "}};
  std::string text;
  // Several bits may be set at once: 0x50 gives "Data Loadable ", while 0x20 has no word and gives
  // "32".
  for (const auto& [bit, word] : words)
    if (Typ & bit) text += word;
  return text.empty() ? std::to_string(Typ) : text;
}

TTableButtons TableButtons(const TSetting& Setting, const TLoggerTable& t) {
  TTableButtons b;
  const bool empty = TableFrameModelUpper(t.Name.view()) == "EMPTY";
  // Loadable means that none of the bits 0x10 to 0x80 is set, or that 0x40 is among them: 0x10
  // alone refuses, 0x50 allows.
  b.Load = ((t.Typ & 0xF0) == 0 || (t.Typ & 0x40) != 0) && t.Number < 240;
  // Uses b.Load, so it has to come after it. Bit 0x20 blocks unloading even where loading is
  // possible, as with 0x60.
  b.Unload = t.UsageCounter <= 0 && (t.Typ & 0x20) == 0 && t.Number < 240 && !empty && b.Load;
  b.Show = HasEntries(t) || (!empty && t.Number < 240);
  // Bit 0x100 overrides the general rules: with entries the table can be unloaded despite its
  // usage count or number; without entries only Show is forced off and Unload keeps its result.
  if (t.Typ & 0x100) {
    if (HasEntries(t)) b.Unload = true;
    else b.Show = false;
  }
  b.Save = TableHasToBeSend(Setting, t) && HasEntries(t);
  return b;
}

// The number is shown counting from 1, while the limits 240 and 251 in this code compare the
// stored number counting from 0.
std::vector<std::pair<std::string, std::string>> TableFigures(const TLoggerTable& t) {
  return {{"Name", std::string(t.Name.view())},
          {"Type", TableTypeText(t.Typ)},
          {"Max Entries", std::to_string(t.MaxEntries)},
          {"Current entries", std::to_string(t.Count)},
          {"Entry size", std::to_string(t.Resolution)},
          {"Usage count", std::to_string(t.UsageCounter)},
          {"Multiplicator", Fixed(t.Calc.M1, 4)},
          {"Offset", Fixed(t.Calc.M2, 4)},
          {"Number", std::to_string(t.Number + 1)}};
}

void UnloadTable(TLoggerTable& t) {
  KP_Free(t.Values);
  t.Strings.clear();
  // These tables lose their contents but keep name and calculation, so the slot stays
  // recognisable.
  if ((t.Typ & 0x800) || TableFrameModelUpper(t.Name.view()) == "GAP") {
    t.Count = 0;
    return;
  }
  // Number 251 keeps its name and is marked for sending. Any other table takes the name "Empty",
  // which TableButtons compares in capitals to refuse Show and Unload.
  if (t.Number == 251)
    t.HasToBeSend = true;
  else
    t.Name = "Empty";
  t.Count = 0;
  t.Calc.Multi = 1;
  t.Calc.Divi = 1;
  t.Calc.Offset = 0;
  t.Calc.M1 = 1.0f;
  t.Calc.M2 = 0;
  t.Calc.CalcRead = false;
}

bool TableNeedsRead(const TSetting& Setting, const TLoggerTable& t) {
  // A number from 240 on satisfies both conditions, so such a table is read each time. Type 0x10
  // with number 5 is read once, until ContentsRead is set; with both 0x40 and 0x80 it is read
  // again unless it waits to be sent.
  const bool fromDevice = TableHasToBeSend(Setting, t) || t.Number >= 240 || (t.Typ & 0x80) || (t.Typ & 0x10);
  const bool stale = !t.ContentsRead || t.Number >= 240 || ((t.Typ & 0xC0) == 0xC0 && !t.HasToBeSend);
  return fromDevice && stale;
}

bool TableShownInWindow(const TLoggerTable& t) { return (t.Typ & 0x100) || ((t.Typ & 0x10) && t.Number >= 240); }

// Unlike TableNeedsRead this ignores the number, so a table can need a read and still not count as
// coming from the device here.
bool TableFromDevice(const TSetting& Setting, const TLoggerTable& t) {
  return TableHasToBeSend(Setting, t) || (t.Typ & 0x80) || (t.Typ & 0x10);
}

std::string TempTableFile(const std::string& TableFolder, const std::string& TableName) {
  const auto component = platform::MakePathComponent("Temp__" + TableName + ".TBL");
  // Checked before the folder is put in front, so a caller can recognise the failure by the empty
  // result.
  if (!component) return {};
  return TableFrameModelWithSlash(TableFolder) + platform::PathFromText(*component);
}

std::string FindNucket(const std::string& ProgramFolder) {
  // The name without extension wins when both exist; a folder of that name is passed over and the
  // next name is tried.
  for (const char* name : {"Nucket", "Nucket.exe"})
    if (const auto found = platform::FindPathNoCase(TableFrameModelWithSlash(ProgramFolder) + name))
      if (std::filesystem::is_regular_file(*found)) return *found;
  return {};
}
