// Channel-setting changes from a spreadsheet: workbooks written here (shared
// and inline strings, numbers, booleans, formulas, a workbook without the
// sheet "LDD") give the settings-text lines of the changed fields; rows that
// cannot be taken end the import with an error and nothing to send.
#include "recorded/ExcelImport.h"

#include <gtest/gtest.h>

#include <map>

#include "comm/BasicLogger.h"
#include "platform/UiService.h"
#include "recorded/Excel.h"
#include "settings/Channels.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Workbook.h"

namespace ExcelImportTestFile {

using namespace testsupport::workbook;

// Row 1 holds only titles. The import must pass over it: "Channel" names no channel of the
// fixture, so reading this row as data would end the import with an error.
Rows Heading() { return {{1, {{1, S("Channel")}, {2, S("Line")}, {3, S("Field")}, {4, S("Value")}}}}; }

// The rows come in by value and go back as a changed copy, so calls nest and one table grows from
// the inside out. Assigning to a row number already used replaces that whole row.
Rows With(Rows rows, int r, const std::string& channel, const std::string& line, const std::string& field,
          const std::string& value) {
  rows[r] = {{1, S(channel)}, {2, N(line)}, {3, N(field)}, {4, S(value)}};
  return rows;
}

class ExcelImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    T_Channels& c = logger.Setting.ChannelSetting.emplace();
    // Positions count from 0 and decide the section each name ends up in: Speed is 0 and gives
    // [300], Oil is 2 and gives [302], Gear is 5 and gives [305].
    c.SetLength(6);
    const char* names[] = {"Speed", "Rpm", "Oil", "Water", "Lambda", "Gear"};
    for (int i = 0; i < 6; ++i) c[i]->Data.Name.Name = names[i];
    c.NumberChannels();
  }

  // Overwrites the same workbook on each call and starts from an empty list, so the result holds
  // the lines of these rows alone.
  std::vector<std::string> Import(const Rows& rows, const std::string& sheet = "LDD") {
    WriteWorkbook(file, {{sheet, rows}});
    std::vector<std::string> list;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(ExcelSheetToSetting(&logger, file, list));
    return list;
  }

  testsupport::TempHome home;
  // Needs home to be constructed first, so it must stay declared after it.
  std::string file = home.Path("changes.xlsx");
  TBasicLogger logger{nullptr, 0, false};
  // A dialog no test announced fails that test. It is declared before scopedUi, which refers to it
  // and is destroyed first.
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi{ui};
};


// The section is 300 plus the channel's position from 0, in hexadecimal, while "#" counts from 1:
// "#3" is position 2, [302], and "#x1y2" keeps 12, position 11, [30B]. Each field up to the
// highest one set ends with a comma, so field 3 alone gives "1=,,X,"; setting field 5 as well
// gives "1=,,X,,Y,".
TEST_F(ExcelImportTest, RowsBecomeSectionsAndLinesOfTheChangedFields) {
  struct Case {
    const char* what;
    Rows rows;
    std::vector<std::string> lines;
  } cases[] = {
      {"one field", With(Heading(), 2, "Lambda", "1", "3", "X"), {"[304]", "1=,,X,"}},
      {"two fields of one line", With(With(Heading(), 2, "Lambda", "1", "3", "X"), 3, "Lambda", "1", "5", "Y"),
       {"[304]", "1=,,X,,Y,"}},
      {"a field changed again, an earlier one set",
       With(With(With(Heading(), 2, "Oil", "2", "3", "X"), 3, "Oil", "2", "3", "Z"), 4, "Oil", "2", "1", "A"),
       {"[302]", "2=A,,Z,"}},
      {"lines in order of appearance, sections too",
       With(With(With(Heading(), 2, "Gear", "4", "1", "a"), 3, "Speed", "1", "2", "b"), 4, "Gear", "2", "1", "c"),
       {"[305]", "4=a,", "2=c,", "[300]", "1=,b,"}},
      {"# with a number", With(Heading(), 2, "#3", "1", "1", "v"), {"[302]", "1=v,"}},
      {"# alone is channel 1", With(Heading(), 2, "#", "1", "1", "v"), {"[300]", "1=v,"}},
      {"# with letters keeps its digits", With(Heading(), 2, "#x1y2", "1", "1", "v"), {"[30B]", "1=v,"}},
      {"a value with a comma spans two fields", With(Heading(), 2, "Rpm", "1", "1", "a,b"), {"[301]", "1=a,b,"}},
      {"field 0 on a new line: the first field", With(Heading(), 2, "Rpm", "3", "0", "v"), {"[301]", "3=v,"}},
      {"field 0 on a known line: no change", With(With(Heading(), 2, "Rpm", "3", "2", "v"), 3, "Rpm", "3", "0", "w"),
       {"[301]", "3=,v,"}},
      {"the first empty channel cell ends the rows",
       With(With(With(Heading(), 2, "Rpm", "1", "1", "v"), 4, "Oil", "1", "1", "w"), 3, "", "1", "1", "x"),
       {"[301]", "1=v,"}},
      {"a blank value cell", With(Heading(), 2, "Rpm", "1", "2", ""), {"[301]", "1=,,"}},
  };
  // The row with an empty channel cell: no cell at all in column 1.
  cases[10].rows[3].erase(1);
  // #12 is beyond the six channels: give the logger twelve for that row.
  logger.Setting.ChannelSetting->SetLength(12);
  logger.Setting.ChannelSetting->NumberChannels();
  // All cases run on one logger and one file, so an import that left something behind would show
  // in the lines of a later case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Import(c.rows), c.lines);
  }
  // ChannelChanges is not part of the fixture and outlives an import; it must be empty after
  // successful imports too.
  EXPECT_TRUE(ChannelChanges.empty());
}

TEST_F(ExcelImportTest, CellsReadAsTheSpreadsheetShowsThem) {
  Rows rows = Heading();
  // The field number is stored as "2.0" and still counts as the integer 2, whereas 1.5 as a line
  // number is refused in RowsThatCannotBeTakenEndTheImport.
  rows[2] = {{1, I("Oil")}, {2, N("1")}, {3, N("2.0")}, {4, N("1.5")}};
  rows[3] = {{1, I("Oil")}, {2, N("1")}, {3, N("3")}, {4, {Cell::Bool, "1"}}};
  rows[4] = {{1, I("Oil")}, {2, N("1")}, {3, N("4")}, {4, {Cell::Formula, "2"}}};
  // The workbook text is UTF-8, the settings line has one byte per character: ö becomes F6, €
  // becomes 80 as in Windows-1252, and the CJK sign, which has no place there, becomes a question
  // mark.
  rows[5] = {{1, I("Oil")}, {2, N("1")}, {3, N("5")}, {4, I("\xC3\xB6l \xE2\x82\xAC \xE4\xB8\xAD")}};  // öl € and a CJK sign
  // Field 1 comes last in the sheet but first in the line: fields are placed by number, not by row
  // order.
  rows[6] = {{1, I("Oil")}, {2, N("1")}, {3, N("1")}, {4, N("5")}};
  EXPECT_EQ(Import(rows), (std::vector<std::string>{"[302]", "1=5,1.5,TRUE,2,\xF6l \x80 ?,"}));
}

// A number cell holds a double the spreadsheet shows with 15 significant
// digits; the file may keep it with 17. The value sent is the shortest text
// of the number the cell shows.
TEST_F(ExcelImportTest, NumbersAreTakenAsTheCellShowsThemNotWithTheFilesSeventeenDigits) {
  // Two steps are checked: rounding to 15 significant digits, then dropping what is not needed.
  // 123.45600000000002 rounds to 123.456000000000 and is sent as 123.456. Minus zero loses its
  // sign, an exponent is written out, and 4294967295 must survive although it exceeds a signed
  // 32-bit integer.
  struct Case {
    const char* stored;
    const char* sent;
  } cases[] = {
      {"0.30000000000000004", "0.3"},   // 0.1 + 0.2
      {"1.0000000000000002", "1"},
      {"123.45600000000002", "123.456"},
      {"0.12345678901234567", "0.123456789012346"},  // 15 digits, the last rounded up
      {"2.5", "2.5"},
      {"-0", "0"},
      {"1E-3", "0.001"},
      {"4294967295", "4294967295"},
      {"-17.25", "-17.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Rows rows = Heading();
    rows[2] = {{1, S("Oil")}, {2, N("1")}, {3, N("1")}, {4, N(c.stored)}};
    EXPECT_EQ(Import(rows), (std::vector<std::string>{"[302]", std::string("1=") + c.sent + ","}));
  }
}

TEST_F(ExcelImportTest, WithoutSheetLddTheActiveSheetIsRead) {
  // The last argument is the active sheet, counted from 0, so 1 selects "Second"; reading the
  // first sheet would give [301] instead.
  WriteWorkbook(file, {{"Other", With(Heading(), 2, "Rpm", "1", "1", "first")},
                       {"Second", With(Heading(), 2, "Oil", "1", "1", "active")}},
                1);
  std::vector<std::string> list;
  ASSERT_TRUE(ExcelSheetToSetting(&logger, file, list));
  EXPECT_EQ(list, (std::vector<std::string>{"[302]", "1=active,"}));

  // Now the first sheet is active, yet "ldd" is read: the name matches regardless of case and
  // takes precedence over the active sheet.
  WriteWorkbook(file, {{"Other", With(Heading(), 2, "Rpm", "1", "1", "first")},
                       {"ldd", With(Heading(), 2, "Oil", "1", "1", "named")}},
                0);
  list.clear();
  ASSERT_TRUE(ExcelSheetToSetting(&logger, file, list));
  EXPECT_EQ(list, (std::vector<std::string>{"[302]", "1=named,"}));
}

TEST_F(ExcelImportTest, RowsThatCannotBeTakenEndTheImport) {
  // A line feed would begin a new line in the settings text, here one that reads as section [200].
  // "_x0001_" is how a workbook spells a control character, so the check has to see the decoded
  // text. Channel numbers run from 1 to 6 here, which puts #0 and #7 just outside.
  struct Case { const char* what; Rows rows; const char* error; } cases[] = {
      {"line number no integer", With(Heading(), 2, "Rpm", "1.5", "1", "v"), "is not a valid integer value"},
      {"field number no integer", [] { auto r = With(Heading(), 2, "Rpm", "1", "1", "v"); r[2][3] = S("two"); return r; }(),
       "is not a valid integer value"},
      {"a line feed in the value", With(Heading(), 2, "Rpm", "1", "1", "v\n[200]"), "Control character in row 2"},
      {"a control byte in the channel", With(Heading(), 2, "Rp_x0001_m", "1", "1", "v"), "Control character in row 2"},
      {"an unknown channel", With(Heading(), 2, "Boost", "1", "1", "v"), "Channel Boost (channel in row 2) not found in logger!"},
      {"#0", With(Heading(), 2, "#0", "1", "1", "v"), "Channel #0 (channel in row 2) not found in logger!"},
      {"# beyond the channels", With(Heading(), 2, "#7", "1", "1", "v"), "Channel #7 (channel in row 2) not found in logger!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWorkbook(file, {{"LDD", c.rows}});
    // An entry already in the list must survive the error, which shows that a failing import
    // neither clears the list nor adds to it.
    std::vector<std::string> list = {"kept"};
    try {
      ExcelSheetToSetting(&logger, file, list);
      // Reached only when the import returns normally; an exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EExcelImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(list, (std::vector<std::string>{"kept"}));
    // Changes left over from a failed import could otherwise be mixed into the next one.
    EXPECT_TRUE(ChannelChanges.empty());
  }
}

TEST_F(ExcelImportTest, MissingAndUnreadableFiles) {
  std::vector<std::string> list;
  // A missing file counts as nothing to import: the result is true, the list stays empty and no
  // dialog appears. The unreadable files below give false and a message.
  EXPECT_TRUE(ExcelSheetToSetting(&logger, home.Path("none.xlsx"), list));
  EXPECT_TRUE(list.empty());

  struct Case { const char* what; std::function<void(const std::string&)> make; } cases[] = {
      {"no zip", [](const std::string& f) { testsupport::WriteFile(f, "PK but not really"); }},
      {"an older binary workbook", [](const std::string& f) { testsupport::WriteFile(f, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0')); }},
      {"no workbook part", [](const std::string& f) {
         int e = 0;
         zip_t* z = zip_open(f.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &e);
         AddPart(z, "hello.txt", "x");
         // libzip writes the archive to disk only on closing, so this must happen before the
         // import opens the file.
         zip_close(z);
       }},
      {"malformed XML", [](const std::string& f) {
         int e = 0;
         zip_t* z = zip_open(f.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &e);
         // The text breaks off inside the sheet tag: the part is found, but its XML cannot be
         // parsed.
         AddPart(z, "xl/workbook.xml", "<workbook><sheets><sheet name=\"LDD\"");
         zip_close(z);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = home.Path(std::string("bad ") + c.what + ".xlsx");
    c.make(bad);
    // Has to be announced before the import, or the dialog would count as unexpected; Pending() at
    // 0 afterwards proves that it was shown.
    ui.ExpectMessage("Could not start MS-Excel!");
    list.clear();
    EXPECT_FALSE(ExcelSheetToSetting(&logger, bad, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ui.Pending(), 0u);
  }
}

}  // namespace ExcelImportTestFile
