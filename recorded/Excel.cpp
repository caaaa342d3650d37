/*
 * Reads an .xlsx workbook directly, as a zip container of XML parts, with libzip and Qt's stream
 * reader. AddWorkBook collects the sheet names, the part behind each sheet and the shared strings,
 * then loads the active sheet; SetActiveSheetByName may load another, and Cells answers from the
 * loaded one. Only one sheet's cells are in memory at a time, and each load opens the file again,
 * so it must stay in place. Texts are kept in code page 1252. A failure goes through Fail, which
 * empties the state so that Cells returns empty texts.
 */
#include "recorded/Excel.h"

#include <zip.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <memory>

#include "frame/MessageBoxes.h"
#include "platform/Cp1252.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "settings/LogClient.h"

namespace {

struct ZipCloser {
  // zip_discard closes the archive without writing anything back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr OpenZip(const std::string& file) {
  int error = 0;
  return ZipPtr(zip_open(file.c_str(), ZIP_RDONLY, &error));
}

bool ReadEntry(zip_t* zip, const std::string& name, QByteArray& out) {
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be known, as it is both checked against the limit and used for the buffer.
  if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  // A part larger than this is no sheet of channel changes.
  constexpr zip_uint64_t kMaxPart = 256u << 20;
  if (st.size > kMaxPart) return false;
  zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
  if (!f) return false;
  out.resize(static_cast<qsizetype>(st.size));
  const zip_int64_t got = zip_fread(f, out.data(), st.size);
  zip_fclose(f);
  // A short read counts as a failure, so no caller parses a part that was cut off.
  return got >= 0 && static_cast<zip_uint64_t>(got) == st.size;
}

std::string ExcelText(QStringView s) { return platform::Utf8ToCp1252(s.toUtf8().toStdString()); }

// "worksheets/sheet1.xml" relative to "xl/", or "/xl/..." from the root.
std::string PartPath(const QString& target) {
  std::string t = target.toStdString();
  if (!t.empty() && t[0] == '/') return t.substr(1);
  std::string base = "xl/";
  // Leading "../" steps leave "xl/", so "../custom/a.xml" becomes "custom/a.xml".
  while (t.compare(0, 3, "../") == 0) {
    t.erase(0, 3);
    base.clear();
  }
  return base + t;
}

// Column and row of a reference such as "AB12"; false when it is none.
bool CellPosition(QStringView ref, int& row, int& col) {
  row = col = 0;
  qsizetype i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    const int c = ref[i].toUpper().unicode() - 'A' + 1;
    // The limit on col is checked before the multiplication, so a long run of letters cannot
    // overflow the int.
    if (c < 1 || c > 26 || col > 100000) return false;
    // Letters are digits 1 to 26 in base 26: for "AB12", A gives 1 and B gives 1 * 26 + 2 = 28,
    // with row 12.
    col = col * 26 + c;
  }
  // Rejects a reference without letters, such as "12", and one without a row, such as "AB".
  if (col == 0 || i == ref.size()) return false;
  bool ok = false;
  row = ref.mid(i).toInt(&ok);
  return ok && row > 0;
}

// Numbers as the spreadsheet shows them: the file keeps a cell's double with
// up to 17 digits (0.1 + 0.2 as 0.30000000000000004), the spreadsheet holds
// and shows it with 15; the value at 15 digits in its shortest form with ".".
std::string NumberText(const QString& v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  // What does not parse as a finite number is passed on unchanged.
  if (!ok || !std::isfinite(d)) return v.toStdString();
  char buffer[64];
  const auto fifteen = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
  double shown = d;
  // Reading the 15 digits back gives the nearest double, whose shortest form is then written:
  // 0.30000000000000004 becomes 0.3.
  std::from_chars(buffer, fifteen.ptr, shown);
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, shown);
  std::string text(buffer, r.ptr);
  if (text == "-0") text = "0";
  return text;
}

// Characters XML cannot carry are stored as "_xHHHH_" in string items.
QString DecodeEscapes(const QString& text) {
  if (!text.contains(u"_x")) return text;
  QString out;
  for (qsizetype i = 0; i < text.size();) {
    // The pattern is seven characters long: "_x000D_" becomes one carriage return. If the four
    // characters are not hexadecimal, the underscore is copied as ordinary text.
    if (i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_') {
      bool ok = false;
      const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        // Scanning goes on behind the decoded character, so an escaped underscore starts no new
        // escape: "_x005F_x000D_" gives the literal text "_x000D_".
        i += 7;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// The text of an <si> or <is> element: every <t> inside it.
QString RichText(QXmlStreamReader& xml) {
  // The reader must stand on the start tag; its name is kept to recognise the end tag at which
  // reading stops. Text split into several formatted runs is joined.
  const QString end = xml.name().toString();
  QString text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"t") text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (xml.isStartElement() && xml.name() == u"rPh") xml.skipCurrentElement();  // phonetic hints
    else if (xml.isEndElement() && xml.name() == end) break;
  }
  return DecodeEscapes(text);
}

}  // namespace

TExcel::TExcel() { Start(); }

TExcel::~TExcel() { Close(); }

bool TExcel::Start() {
  // Close clears OleObjectStarted, so it has to come before the flag is set.
  Close();
  OleObjectStarted = true;
  return true;
}

void TExcel::Close() {
  open_ = false;
  sheets_.clear();
  shared_.clear();
  cells_.clear();
  active_ = -1;
  OleObjectStarted = false;
}

bool TExcel::Fail(const std::string& reason) {
  ProtError("Workbook " + platform::PathToText(file_) + " not readable: " + reason);
  // The box appears once per object, while each failure is logged. The result is always false, so
  // that LoadSheet can return it directly.
  if (!failed_) ShowMessageHidingStatus("Could not start MS-Excel!");
  failed_ = true;
  open_ = false;
  sheets_.clear();
  shared_.clear();
  cells_.clear();
  return false;
}

void TExcel::AddWorkBook(const std::string& SourceFileName) {
  if (!OleObjectStarted) return;
  const auto found = platform::FindPathNoCase(SourceFileName);
  // A file that is not found ends the call quietly, before any state is cleared.
  if (!found) return;
  file_ = *found;
  open_ = false;
  sheets_.clear();
  shared_.clear();
  cells_.clear();
  ZipPtr zip = OpenZip(file_);
  if (!zip) {
    Fail("no zip container");
    return;
  }
  QByteArray bytes;
  if (!ReadEntry(zip.get(), "xl/workbook.xml", bytes)) {
    Fail("no workbook part");
    return;
  }
  std::vector<std::pair<std::string, QString>> sheetIds;  // name, relationship id
  int activeTab = 0;
  {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"sheet") {
        QString id;
        // The relationship id is written with a namespace prefix, usually r:id, so it is looked up
        // by its local name; sheetId does not match.
        for (const auto& a : xml.attributes())
          if (a.name() == u"id") id = a.value().toString();
        sheetIds.emplace_back(ExcelText(xml.attributes().value("name")), id);
      } else if (xml.name() == u"workbookView") {
        activeTab = xml.attributes().value("activeTab").toInt();
      }
    }
    // The loop also ends on malformed XML, so the error can only be told from a normal end here.
    if (xml.hasError()) {
      Fail("workbook: " + xml.errorString().toStdString());
      return;
    }
  }
  std::map<QString, std::string> targets;
  QString sharedTarget;
  if (ReadEntry(zip.get(), "xl/_rels/workbook.xml.rels", bytes)) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
      const auto a = xml.attributes();
      targets[a.value("Id").toString()] = PartPath(a.value("Target").toString());
      if (a.value("Type").endsWith(u"/sharedStrings")) sharedTarget = a.value("Target").toString();
    }
    if (xml.hasError()) {
      Fail("relationships: " + xml.errorString().toStdString());
      return;
    }
  }
  for (const auto& [name, id] : sheetIds) {
    auto it = targets.find(id);
    // A sheet without a known part is kept with an empty path, so that the indexes still agree
    // with activeTab; loading it fails.
    sheets_.emplace_back(name, it != targets.end() ? it->second : std::string());
  }
  if (sheets_.empty()) {
    Fail("no sheet");
    return;
  }
  const std::string sharedPart = sharedTarget.isEmpty() ? "xl/sharedStrings.xml" : PartPath(sharedTarget);
  // A workbook without this part is accepted, since it may hold no shared text.
  if (ReadEntry(zip.get(), sharedPart, bytes)) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      xml.readNext();
      // Cells refer to these strings by position, so empty ones must be stored too.
      if (xml.isStartElement() && xml.name() == u"si") shared_.push_back(ExcelText(RichText(xml)));
    }
    if (xml.hasError()) {
      Fail("shared strings: " + xml.errorString().toStdString());
      return;
    }
  }
  open_ = true;
  // Without a sheet chosen by name, the workbook's active one counts.
  LoadSheet(activeTab >= 0 && activeTab < static_cast<int>(sheets_.size()) ? activeTab : 0);
}

std::vector<std::string> TExcel::SheetNames() const {
  std::vector<std::string> names;
  for (const auto& s : sheets_) names.push_back(s.first);
  return names;
}

bool TExcel::LoadSheet(int index) {
  cells_.clear();
  active_ = index;
  ZipPtr zip = OpenZip(file_);
  QByteArray bytes;
  if (!zip || !ReadEntry(zip.get(), sheets_[static_cast<std::size_t>(index)].second, bytes))
    return Fail("sheet " + sheets_[static_cast<std::size_t>(index)].first + " missing");
  QXmlStreamReader xml(bytes);
  int nextRow = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"row") {
      bool ok = false;
      const int r = xml.attributes().value("r").toInt(&ok);
      // A row without a usable number follows the one before it.
      nextRow = ok ? r : nextRow + 1;
      continue;
    }
    if (xml.name() != u"c") continue;
    int row = 0, col = 0;
    const QString ref = xml.attributes().value("r").toString();
    if (!CellPosition(ref, row, col)) {
      row = nextRow;
      col = 1;
      for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->first.first == row) {
          col = it->first.second + 1;
          break;
        }
    }
    const QString type = xml.attributes().value("t").toString();
    QString value;
    bool hasValue = false, inlineText = false;
    std::string inlineValue;
    while (!xml.atEnd()) {
      xml.readNext();
      // The inner loop consumes everything up to the cell's end tag, so the outer loop goes on
      // with the next cell.
      if (xml.isEndElement() && xml.name() == u"c") break;
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"v") {
        value = xml.readElementText();
        hasValue = true;
      } else if (xml.name() == u"is") {
        inlineValue = ExcelText(RichText(xml));
        inlineText = true;
      } else {
        xml.skipCurrentElement();  // the formula itself and the rest
      }
    }
    std::string text;
    if (inlineText) {
      text = inlineValue;
    } else if (hasValue) {
      if (type == u"s") {
        bool ok = false;
        const int i = value.toInt(&ok);
        // An index outside the shared strings leaves the cell empty.
        if (ok && i >= 0 && i < static_cast<int>(shared_.size())) text = shared_[static_cast<std::size_t>(i)];
      } else if (type == u"b") {
        text = value.trimmed() == u"1" ? "TRUE" : "FALSE";
      } else if (type == u"str" || type == u"e" || type == u"inlineStr") {
        text = ExcelText(value);
      } else {
        text = NumberText(value.trimmed());
      }
    }
    // Empty cells are not stored; Cells returns the same empty text for them as for positions the
    // sheet lacks.
    if (!text.empty()) cells_[{row, col}] = text;
  }
  // Fail also drops the cells read so far, so half a sheet is never offered.
  if (xml.hasError()) return Fail("sheet: " + xml.errorString().toStdString());
  return true;
}

bool TExcel::SetActiveSheetByName(const std::string& SheetName) {
  if (!open_) return false;
  // The names were converted to code page 1252 on reading, and SheetName is compared in that form.
  // An unknown name leaves the loaded sheet in place.
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    if (platform::Cp1252EqualNoCase(sheets_[i].first, SheetName)) return LoadSheet(static_cast<int>(i));
  return false;
}

std::string TExcel::Cells(int Row, int Col) const {
  if (!open_) return {};
  // Rows and columns count from 1, so A1 is Row 1, Col 1.
  auto it = cells_.find({Row, Col});
  return it == cells_.end() ? std::string() : it->second;
}
