/*
 * Turns maps of cells into the XML parts of a workbook and packs them with libzip. WriteWorkbook
 * drives it: SheetXml renders one sheet at a time and appends to a string list that runs across
 * the sheets, and the string table is written from that list afterwards. Cell text goes in as the
 * caller spelled it, numbers included, so a test decides the exact characters stored. Failures
 * surface as fatal gtest assertions.
 */
#pragma once
// Workbooks of the spreadsheet exchange written for tests: an Office Open
// XML container (.xlsx) with named sheets whose cells are shared or inline
// strings, numbers, booleans or formulas with their stored values.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::workbook {

// A cell of the test workbooks: a shared string, an inline string, a
// number, a boolean or a formula with its stored value.
struct Cell {
  enum Kind { Shared, Inline, Number, Bool, Formula } kind;
  // Escaped for Shared and Inline; the other kinds put it into the value element as it stands, so
  // it must be valid there.
  std::string text;
};
inline Cell S(std::string t) { return {Cell::Shared, std::move(t)}; }
inline Cell I(std::string t) { return {Cell::Inline, std::move(t)}; }
inline Cell N(std::string t) { return {Cell::Number, std::move(t)}; }
using Rows = std::map<int, std::map<int, Cell>>;  // row -> column -> cell

// Enough for element text. Quotes pass through, so the result does not suit an attribute value.
inline std::string Escape(const std::string& t) {
  std::string out;
  for (char c : t) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

inline std::string SheetXml(const Rows& rows, std::vector<std::string>& shared) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  for (const auto& [r, cols] : rows) {
    xml += "<row r=\"" + std::to_string(r) + "\">";
    for (const auto& [c, cell] : cols) {
      // Columns count from 1 and get a single letter: row 3, column 2 becomes "B3", and column 26
      // (Z) is the last that works.
      const std::string ref = std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r);
      switch (cell.kind) {
        case Cell::Shared:
          // Repeated strings are not merged; the index is the zero-based place in the list shared
          // by the sheets.
          shared.push_back(cell.text);
          xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(shared.size() - 1) + "</v></c>";
          break;
        case Cell::Inline:
          xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + Escape(cell.text) + "</t></is></c>";
          break;
        case Cell::Number: xml += "<c r=\"" + ref + "\"><v>" + cell.text + "</v></c>"; break;
        case Cell::Bool: xml += "<c r=\"" + ref + "\" t=\"b\"><v>" + cell.text + "</v></c>"; break;
        // The formula is fixed, so a reader that takes the stored value sees the cell's text,
        // which need not be 2.
        case Cell::Formula: xml += "<c r=\"" + ref + "\"><f>1+1</f><v>" + cell.text + "</v></c>"; break;
      }
    }
    xml += "</row>";
  }
  return xml + "</sheetData></worksheet>";
}

inline void AddPart(zip_t* z, const std::string& name, const std::string& text) {
  // The final 1 below hands the buffer to libzip, which releases it with free(), hence malloc. It
  // must outlive this call because the data is read at zip_close.
  char* copy = static_cast<char*>(malloc(text.size()));
  memcpy(copy, text.data(), text.size());
  zip_source_t* src = zip_source_buffer(z, copy, text.size(), 1);
  ASSERT_NE(src, nullptr);
  ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
}

// A workbook of named sheets; activeTab chooses the active one.
inline void WriteWorkbook(const std::string& path, const std::vector<std::pair<std::string, Rows>>& sheets, int activeTab = 0) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  std::vector<std::string> shared;
  std::string workbook = R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab=")" +
                         std::to_string(activeTab) + R"("/></bookViews><sheets>)";
  std::string rels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties together the sheet entry, its relationship and its part name.
    const std::string n = std::to_string(i + 1);
    workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    AddPart(z, "xl/worksheets/sheet" + n + ".xml", SheetXml(sheets[i].second, shared));
  }
  rels += R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
  std::string sst = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  // Has to come after the sheet loop, which fills the list.
  for (const auto& s : shared) sst += "<si><t xml:space=\"preserve\">" + Escape(s) + "</t></si>";
  sst += "</sst>";
  AddPart(z, "xl/workbook.xml", workbook + "</sheets></workbook>");
  AddPart(z, "xl/_rels/workbook.xml.rels", rels);
  AddPart(z, "xl/sharedStrings.xml", sst);
  AddPart(z, "[Content_Types].xml", R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
  // The archive is written to disk here.
  ASSERT_EQ(zip_close(z), 0);
}

}  // namespace testsupport::workbook
