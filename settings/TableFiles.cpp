/*
 * Finds, loads and writes table files, converts CSV maps and adjusts time tables. Loading locates
 * a path, parses the file into a scratch setting and takes its first table; a numeric table
 * replaces the caller's record, a string table is copied field by field. The conversion goes the
 * other way: it reduces a map to 16-bit steps and writes them as settings text. Folders and the
 * tree search come from SettingsServices(), and a load that finds no file leaves the caller's
 * table unchanged.
 */
#include "settings/TableFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"
#include "settings/Table2D.h"
#include "platform/PathNames.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace fs = std::filesystem;
using platform::NativePath;
using platform::PathFromText;
using platform::PathToText;

namespace {

// folder + the table name as one path component + extension, when that
// file exists (in any letter case).
bool TableFileIn(const std::string& folder, const std::string& name, const char* extension,
                 std::string& path) {
  // An empty folder would leave a bare file name, a path relative to the current directory.
  if (folder.empty()) return false;
  const auto component = platform::MakePathComponent(name + extension);
  if (!component) return false;
  const auto found = platform::FindPathNoCase(folder + PathFromText(*component));
  std::error_code ec;
  if (!found || !fs::is_regular_file(*found, ec)) return false;
  path = *found;
  return true;
}

// The table file of Name: the event folder first, then anywhere below the
// table folder; a warning when there is none. A table kept only in the
// older ".TAB" form (table folder, then event folder) is loaded too: the
// search for table files accepts that form, so a table it finds must not
// load empty.
bool LocateTableFile(const std::string& Name, std::string& path) {
  // The event folder comes first, so an event's own table wins over one of the same name in the
  // table folder. FindTableFile asks the table folder first, so the two can settle on different
  // files.
  auto& services = SettingsServices();
  if (TableFileIn(services.EventPath(), Name, ".TBL", path)) return true;
  const auto component = platform::MakePathComponent(Trim(Name) + ".TBL");
  std::string found = component ? PathFromText(*component) : std::string();
  // found goes in as the bare file name and comes back as the path of the hit.
  if (component && services.FindFileInTree(services.TablePath(), found)) {
    path = found;
    return true;
  }
  if (TableFileIn(services.TablePath(), Name, ".TAB", path) ||
      TableFileIn(services.EventPath(), Name, ".TAB", path))
    return true;
  ProtWarning("Unable to find table " + Name + " in directory " + LogPath(services.TablePath()));
  return false;
}

bool ReadTextFile(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines = TMyMemIniFile::SplitFileText(bytes);
  return true;
}

// Parsing into a scratch setting keeps the caller's setting out of it. table is assigned only on
// success, and further tables in the file are ignored.
bool FirstTableOfFile(const std::string& path, TLoggerTable& table) {
  std::vector<std::string> lines;
  if (!ReadTextFile(path, lines)) return false;
  TSetting scratch;
  ReadSettingText(lines, scratch);
  if (scratch.TableSetting.empty()) return false;
  table = scratch.TableSetting.front();
  return true;
}

int TableFilesAbsSize(const Kanal_Werte_Ptr& k) { return k.ElementSize < 0 ? -k.ElementSize : k.ElementSize; }

// Time-stamp entries by element kind: unsigned 8 or 16 bits, signed 32 bits.
bool GetStamp(const Kanal_Werte_Ptr& k, std::int32_t i, std::int64_t& v) {
  // The element size is used without its sign for the offset, since -4 marks a 4-byte kind as
  // well. i has to lie within the entries.
  const std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * TableFilesAbsSize(k);
  switch (k.ElementSize) {
    case 1: v = p[0]; return true;
    case 2: { std::uint16_t e; std::memcpy(&e, p, 2); v = e; return true; }
    case 4:
    case -4: { std::int32_t e; std::memcpy(&e, p, 4); v = e; return true; }
    default: return false;
  }
}

// The default branch writes 32 bits. AdjustTimeTableAfterOverrun gets here only after GetStamp has
// accepted the element kind, so no other size reaches it.
void SetStamp(Kanal_Werte_Ptr& k, std::int32_t i, std::int64_t v) {
  std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * TableFilesAbsSize(k);
  switch (k.ElementSize) {
    case 1: p[0] = static_cast<std::uint8_t>(v); break;
    case 2: { auto e = static_cast<std::uint16_t>(v); std::memcpy(p, &e, 2); break; }
    default: { auto e = static_cast<std::int32_t>(v); std::memcpy(p, &e, 4); break; }
  }
}

// A text that goes into one field of a settings-text line cannot carry the
// characters that end the field or the line.
std::string FieldText(const std::string& text, const std::string& what) {
  std::string out = text;
  bool changed = false;
  for (char& c : out)
    if (c == ',' || c == '\r' || c == '\n') {
      c = ' ';
      changed = true;
    }
  if (changed) ProtWarning(what + ": separators replaced with blanks");
  return out;
}

// Writes the bit pattern of the single, not its decimal value: 1.0 becomes 3F800000.
std::string SingleHex(float x) { return IntToHexText(std::bit_cast<std::uint32_t>(x), 1); }

// The whole number of steps from min to value: with min 0 and step 2, value 10 gives 5. A step of
// 0 means an axis whose values are all equal; it yields 0 instead of a division by zero.
std::int64_t Steps(double value, double min, float step) {
  if (step == 0) return 0;
  return static_cast<std::int64_t>(std::nearbyint((value - min) / static_cast<double>(step)));
}

}  // namespace

bool FindTableFile(std::string& FileName) {
  auto& services = SettingsServices();
  const std::string name = FileName;
  std::string path;
  // Set before the search, so the caller gets the ".TBL" form even when a ".TAB" file was the hit
  // or nothing was found. path serves only as a test here.
  FileName = name + ".TBL";
  if (TableFileIn(services.TablePath(), name, ".TBL", path) ||
      TableFileIn(services.TablePath(), name, ".TAB", path) ||
      TableFileIn(services.EventPath(), name, ".TBL", path) ||
      TableFileIn(services.EventPath(), name, ".TAB", path))
    return true;
  const auto component = platform::MakePathComponent(FileName);
  if (!component) return false;
  std::string found = PathFromText(*component);
  if (!services.FindFileInTree(services.TablePath(), found)) return false;
  FileName = found;
  return true;
}

bool ReadTableFileInto(const std::string& FileName, TLoggerTable& Table) {
  return FirstTableOfFile(FileName, Table);
}

void LoadNumericTableFile(TLoggerTable& Table, const std::string& Name) {
  std::string path;
  if (!LocateTableFile(Name, path)) return;
  // The record is replaced as a whole below, so what must survive from the caller's table is saved
  // first.
  const std::int32_t number = Table.Number;
  const std::int32_t previousTyp = Table.Typ;
  TLoggerTable fileTable;
  if (!ReadTableFileInto(path, fileTable)) return;
  Table = fileTable;
  Table.Number = number;
  Table.ContentsRead = true;
  if (Table.MaxEntries < Table.Count) Table.MaxEntries = Table.Count;
  // The bits of 0x7F0 carry over from the caller's table, those of 0xE0F come from the file; a bit
  // of 0x600 is in both masks and is set when either side has it. File type 0x20F and previous
  // type 0x1C0 give 0x3CF.
  Table.Typ = (fileTable.Typ & 0xE0F) | (previousTyp & 0x7F0);
}

void LoadTableFromTblFile(TLoggerTable& Table, const std::string& Name, bool HasToBeSend) {
  // A table not marked as a string table is first loaded as a numeric one. If the string bit is
  // set afterwards, the file turned out to hold texts, and it is read again on the string path
  // below.
  if (!(Table.Typ & TableTypString)) {
    LoadNumericTableFile(Table, Name);
    if (!(Table.Typ & TableTypString)) return;
  }
  std::string path;
  if (!LocateTableFile(Name, path)) return;
  TLoggerTable t;
  if (!FirstTableOfFile(path, t)) return;

  if (KP_Count(Table.Values) != KP_Count(t.Values) || Table.Values.ElementSize != t.Values.ElementSize)
    KP_Alloc(Table.Values, KP_Count(t.Values), t.Values.ElementSize);
  // The length is bounded by both buffers, so neither is overrun.
  std::copy_n(t.Values.Buffer.begin(),
              std::min(t.Values.Buffer.size(), Table.Values.Buffer.size()), Table.Values.Buffer.begin());
  Table.ContentsRead = true;
  Table.HasToBeSend = HasToBeSend;
  Table.Calc.Multi = t.Calc.Multi;
  Table.Calc.Divi = t.Calc.Divi;
  Table.Calc.Offset = t.Calc.Offset;
  Table.Calc.M1 = t.Calc.M1;
  Table.Calc.M2 = t.Calc.M2;
  Table.Calc.D1 = t.Calc.D1;
  Table.Calc.D2 = t.Calc.D2;
  Table.Calc.CalcRead = t.Calc.CalcRead;
  // Count of a string table is its number of texts, not of its entries; 0 when the file brings
  // none.
  Table.Count = 0;
  if (!t.Strings.empty()) {
    Table.Strings = t.Strings;
    Table.Count = static_cast<std::int32_t>(t.Strings.size());
  }
  // The two masks do not overlap and together cover the low 12 bits: file type 0x40F and previous
  // type 0x0C0 give 0x4CF.
  Table.Typ = (t.Typ & 0xE0F) | (Table.Typ & 0x1F0);
  Table.Name = t.Name;
}

void WriteTableFile(const TLoggerTable& Table) {
  const std::string folder = SettingsServices().TablePath();
  const auto component = platform::MakePathComponent(Table.Name.str() + ".TBL");
  // Built even without a usable name, so that the error line can still show the folder.
  const std::string path = folder + (component ? PathFromText(*component) : std::string());
  std::string error;
  if (folder.empty()) {
    error = "no table folder";
  } else if (!component) {
    error = "unusable table name";
  } else {
    std::ofstream out(platform::ResolvePathNoCase(path), std::ios::binary | std::ios::trunc);
    const std::string text = BuildSingleTableCommmand(Table);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered text, so the check after it also catches a write that fails
    // only at the end.
    out.close();
    if (!out) error = std::strerror(errno);
  }
  if (!error.empty()) ProtError("Error writing table file " + LogPath(path) + "\r\r" + error);
}

bool TableHasToBeSend(const TSetting& Setting, const TLoggerTable& Table) {
  // Both bits of 0xC0 have to be set; one alone does not qualify the table.
  const bool qualifies = Setting.LoggerSetting.Comm.Adresse >= 0xF0 || (Table.Typ & 0xC0) == 0xC0;
  if (!qualifies || Table.Count == 0) return false;
  // Only string tables carry a text list.
  const bool hasTextList = (Table.Typ & TableTypString) != 0;
  // A numeric table with a Count passes even without entries, while a string table needs entries
  // or texts.
  return KP_Count(Table.Values) > 0 || !hasTextList || !Table.Strings.empty();
}

// Finds the range of the x axis, the y axis and the values, divides each into 65535 steps and
// writes every cell as its step number. All checks on the map come before the file is opened, so a
// rejected map leaves no file behind.
bool ConvertCsvToTblFile(const std::string& CsvName, std::string& TblName) {
  TTable2D map;
  try {
    if (!LoadTable2DFromFile(CsvName, map)) return false;
  } catch (const ETable2DError&) {
    return false;  // logged by the reader
  }
  const size_t rows = map.Lines.size();
  const size_t columns = rows ? map.Lines[0].size() : 0;
  std::string baseName = fs::path(NativePath(CsvName)).stem().string();
  const std::string textName = PathToText(baseName);

  // The limit is 4096 cells including the axes: 64 by 64 just fits, 64 by 65 with 4160 does not.
  if (rows * columns > static_cast<size_t>(CsvTableMaxEntries)) {
    ProtError("CSV to TBL conversion error: " + textName + " has " + std::to_string(rows * columns) +
              " cells, a table holds at most " + std::to_string(CsvTableMaxEntries) + "!");
    return false;
  }
  // Steps casts to an integer, which is undefined for infinity or not-a-number, so such cells are
  // refused before that.
  for (const auto& line : map.Lines)
    for (float v : line)
      if (!std::isfinite(v)) {
        ProtError("CSV to TBL conversion error: " + textName + " holds a value beyond the range of the table!");
        return false;
      }
  // The ranges start from a real cell, not from 0, so a map from 900 to 1000 spends its steps on
  // that span alone. The reader raises below 2 by 2 cells, so these fixed indexes exist.
  double xMin = map.Lines[0][1], xMax = xMin;
  for (size_t c = 1; c < columns; ++c) {
    xMin = std::min<double>(xMin, map.Lines[0][c]);
    xMax = std::max<double>(xMax, map.Lines[0][c]);
  }
  double yMin = map.Lines[1][0], yMax = yMin, zMin = map.Lines[1][1], zMax = zMin;
  for (size_t r = 1; r < rows; ++r) {
    yMin = std::min<double>(yMin, map.Lines[r][0]);
    yMax = std::max<double>(yMax, map.Lines[r][0]);
    for (size_t c = 1; c < columns; ++c) {
      zMin = std::min<double>(zMin, map.Lines[r][c]);
      zMax = std::max<double>(zMax, map.Lines[r][c]);
    }
  }
  // Held as singles because the file stores singles; Steps then divides by the same rounded step a
  // reader will multiply with. Values from 0 to 131070 give a step of 2.
  const float xStep = static_cast<float>((xMax - xMin) / 65535);
  const float yStep = static_cast<float>((yMax - yMin) / 65535);
  const float zStep = static_cast<float>((zMax - zMin) / 65535);
  // Only equal map values are refused. An axis with one value, as in a map of two columns, has
  // step 0 and is written as zeros.
  if (zStep == 0) {
    ProtError("CSV to TBL conversion error: unusable table: minimum equals maximum in value list!");
    return false;
  }

  const std::string folder = SettingsServices().TablePath();
  const auto component = platform::MakePathComponent(textName + ".TBL");
  if (folder.empty() || !component) {
    ProtError("CSV to TBL conversion error: no table folder or unusable name for " + textName);
    return false;
  }

  std::string text = "[400]\r\n";
  // A comma in the file name would shift all later fields of this line, so the name passes through
  // FieldText.
  text += "1=1000," + IntToHexText(static_cast<std::int64_t>(rows * columns), 1) + ",10," +
          FieldText(textName, "Table name of " + textName) + ",10C0,0," +
          IntToHexText(static_cast<std::int64_t>(columns), 1) + ",\r\n";
  // A stored number n stands for zMin + n · zStep; these two are the fourth and fifth fields here.
  // The next line carries the same pair for the x and the y axis.
  text += "3=1,1,0," + SingleHex(zStep) + "," + SingleHex(static_cast<float>(zMin)) + ",0,3F800000,0,\r\n";
  text += "4=" + SingleHex(xStep) + "," + SingleHex(static_cast<float>(xMin)) + "," + SingleHex(yStep) +
          "," + SingleHex(static_cast<float>(yMin)) + ",\r\n";
  text += "2=";
  // Cells go out row by row, so with 3 columns cell (1,2) is entry 5. Row 0 and column 0 use the
  // scale of their axis, and cell (0,0) stays 0.
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < columns; ++c) {
      std::int64_t v = 0;
      if (r == 0 && c > 0) v = Steps(map.Lines[r][c], xMin, xStep);
      else if (r > 0 && c == 0) v = Steps(map.Lines[r][c], yMin, yStep);
      else if (r > 0) v = Steps(map.Lines[r][c], zMin, zStep);
      text += IntToHexText(v, 1) + ",";
    }
  text += "\r\n";

  const std::string path = platform::ResolvePathNoCase(folder + PathFromText(*component));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    ProtError("CSV to TBL conversion error: cannot write " + LogPath(path));
    return false;
  }
  // Set only after the file was written and closed without error.
  TblName = path;
  return true;
}

// Works on a table only when bit 0x8000 of Mode is set and the memory has been filled at least
// once. Stamps up to the threshold are dropped, later ones are reduced by it: with threshold 280,
// the stamps 100, 280, 300, 500 become 20, 220.
void AdjustTimeTableAfterOverrun(const TLoggerSetting& LoggerSetting, TLoggerTable& Table) {
  const TLoggerMemory& m = LoggerSetting.Memory;
  const std::int32_t count = KP_Count(Table.Values);
  if (!(LoggerSetting.Status.Mode & 0x8000) || m.SpeicherLaeufe <= 0 || count == 0) return;
  if (m.VectorSize == 0) {
    ProtError("Time table " + Table.Name.str() +
              " left unchanged after the memory overrun: the logger's vector size is 0");
    return;
  }
  // Widened to 64 bits before multiplying, so large memories do not overflow. With 1 pass,
  // BankSize 1000, StopAdresse 10, AktBank 2 and Pointer 100, total is 12612 and kept, after
  // taking off one full pass, 2612. VectorSize 100 and VectorTime 10 then give (26 + 2) · 10 =
  // 280.
  const std::int64_t total = std::int64_t{m.SpeicherLaeufe} * m.BankSize * m.StopAdresse +
                             std::int64_t{m.AktBank} * m.BankSize + m.Pointer + 512;
  const std::int64_t kept = total - std::int64_t{m.BankSize} * m.StopAdresse;
  const double threshold =
      std::nearbyint(static_cast<double>(kept / m.VectorSize + 2) * m.VectorTime);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t v = 0;
    // The element kind is the same for all entries, so an unsupported one returns at the first
    // entry, before anything was changed.
    if (!GetStamp(Table.Values, i, v)) return;
    // Compacts in place; n never passes i, so no stamp is overwritten before it was read.
    if (v > threshold) SetStamp(Table.Values, n++, v - static_cast<std::int64_t>(threshold));
  }
  // ByteSize, Buffer and Count are cut together so that they describe the same n entries.
  Table.Values.ByteSize = n * TableFilesAbsSize(Table.Values);
  Table.Values.Buffer.resize(static_cast<std::size_t>(Table.Values.ByteSize));
  Table.Count = n;
}
