/*
 * Reads a CSV characteristic map into a TTable2D. LoadTable2DFromFile completes and resolves the
 * name, ImportCsvTable2D reads the lines and ImportCsvLines fills the grid. The first line that is
 * not blank decides the separator and the column count, and the other lines are fitted to it. A
 * missing file or another extension is answered with false, an unusable shape with an exception.
 */
#include "settings/Table2D.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Cp1252Case.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/SingleRange.h"
#include "platform/PathNames.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

std::string FileNameOnly(const std::string& path) {
  size_t p = path.find_last_of("\\/");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The extension with its ".", empty when the name has none.
std::string ExtensionOf(const std::string& path) {
  std::string name = FileNameOnly(path);
  size_t p = name.rfind('.');
  return p == std::string::npos ? std::string() : name.substr(p);
}

bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  std::ifstream in(platform::NativePath(fileName), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines = TMyMemIniFile::SplitFileText(bytes);
  return true;
}

// The words of a line over one separator: maximal runs of other characters.
std::vector<std::string_view> Words(std::string_view line, char separator) {
  // Neighbouring separators yield no word between them, which is why ImportCsvLines spaces the
  // line first. The views point into the caller's text, which has to outlive them.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == separator) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != separator) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

// "1;;3" becomes " 1; ; 3", which Words splits into three cells, the middle one blank. A separator
// at the end of the line is followed by nothing after trimming and so opens no further cell.
std::string SpaceAfterSeparator(char Separator, const std::string& Text) {
  std::string spaced;
  spaced.reserve(Text.size() * 2);
  for (char c : Text) {
    spaced.push_back(c);
    if (c == Separator) spaced.push_back(' ');
  }
  return " " + Trim(spaced);
}

void FreeTable2D(TTable2D& Table) {
  Table.Lines.clear();
  Table.GotValue.clear();
}

void ImportCsvTable2D(const std::string& FileName, TTable2D& Table) {
  std::vector<std::string> lines;
  // A file that cannot be opened leaves lines empty and ends as a table of 0 rows in the
  // ETable2DError of ImportCsvLines.
  ReadLines(FileName, lines);
  ImportCsvLines(FileName, std::move(lines), Table);
}

void ImportCsvLines(const std::string& FileName, std::vector<std::string> lines, TTable2D& Table) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return TrimView(l).empty(); }),
              lines.end());

  const std::string first = lines.empty() ? std::string() : lines.front();
  const auto commas = std::count(first.begin(), first.end(), ',');
  const auto semicolons = std::count(first.begin(), first.end(), ';');
  // A tie keeps the semicolon: "1,5;2,5;3" has two of each and is split at the semicolons.
  char separator = ';';
  if (commas > semicolons) {
    separator = ',';
    ProtWarning("More komma in " + FileName + " than semicolon! Using komma as separator!");
  }

  // "a;b;c" has two separators and three columns; "a;b;c;" has three separators and still three
  // columns.
  size_t columns = static_cast<size_t>(std::count(first.begin(), first.end(), separator));
  if (first.empty() || first.back() != separator) ++columns;
  const size_t rows = lines.size();

  FreeTable2D(Table);
  // Every cell starts as 0 without a value, so a line shorter than the first keeps that for its
  // missing cells. Surplus cells of a longer line are dropped by the loop bound below.
  Table.Lines.assign(rows, TTable2DLine(columns, 0.0f));
  Table.GotValue.assign(rows, TGotValueArray(columns, false));
  for (size_t r = 0; r < rows; ++r) {
    const std::string spaced = SpaceAfterSeparator(separator, lines[r]);
    const auto words = Words(spaced, separator);
    for (size_t c = 0; c < columns && c < words.size(); ++c) {
      const std::string_view cell = TrimView(words[c]);
      Table.Lines[r][c] = SaturateToSingle(TextToReal(cell));
      Table.GotValue[r][c] = !cell.empty();
    }
  }

  ProtWrite("Format of " + FileName + " rows: " + std::to_string(rows) +
            " columns: " + std::to_string(columns));
  // One axis value each way and one map value need at least 2 by 2 cells; ConvertCsvToTblFile
  // indexes them without a further check. Table is already filled when this raises.
  if (rows < 2 || columns < 2) {
    const std::string message =
        "Table " + FileName + " has an unusable format! Not enough rows or columns!";
    ProtError(message);
    throw ETable2DError(message);
  }
}

bool LoadTable2DFromFile(std::string FileName, TTable2D& Table) {
  if (ExtensionOf(FileName).empty()) FileName += ".CSV";
  // Set before the file is looked for, so it is reset even when the load fails.
  Table.InterpolationType = itLinear;
  // The name may differ from the file on disk in letter case (".csv").
  if (const auto found = platform::FindPathNoCase(FileName)) FileName = *found;
  // With an error code the check reports false instead of throwing, and the file counts as not
  // found.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(platform::NativePath(FileName), ec)) {
    ProtError("Tablefile " + FileNameOnly(FileName) + " not found!");
    return false;
  }
  const std::string extension = platform::Cp1252UpperText(ExtensionOf(FileName));
  if (extension == ".CSV") {
    ImportCsvTable2D(FileName, Table);
    return true;
  }
  ProtError("No import-function for " + extension + "-files!");
  return false;
}
