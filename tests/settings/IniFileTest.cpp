/*
 * Checks the three ini classes by what they leave behind: returned values, exact file bytes,
 * change callbacks and log lines. ParseText feeds lines into a TIniDatei for many of the reading
 * tests, while the golden and saving tests work on files in a TempFolder. The classes differ in
 * when they write: TMyMemIniFile on SaveToFile, TIniDatei on a change or at the end of the
 * outermost update bracket, TProtIniDatei on each write. The callback counter is shared by the
 * whole program, so the IniSave fixture sets it to zero before each test.
 */
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/UiService.h"
#include "settings/IniDatei.h"
#include "settings/MyMemIniFile.h"
#include "settings/ProtIniDatei.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace IniFileTestFile {


const std::string kFixtures = std::string(TELVANO_FIXTURES) + "/ini/";

// Counts from the moment a test installs CountCallback; writes made before that are not included.
int gCallbacks = 0;
void CountCallback(TCustomIniFile*) { ++gCallbacks; }

// A kind that is neither of the two names gives a TProtIniDatei, so a misspelt name is not
// reported here.
std::unique_ptr<TMyMemIniFile> MakeIni(const std::string& kind, const std::string& path, bool removeComments) {
  if (kind == "MyMemIniFile") return std::make_unique<TMyMemIniFile>(path, removeComments);
  if (kind == "IniDatei") return std::make_unique<TIniDatei>(path, removeComments);
  return std::make_unique<TProtIniDatei>(path, removeComments);
}

// Goes through the same line splitting as a file's text but skips the decoding of the file, so the
// text must already be Windows-1252.
std::unique_ptr<TIniDatei> ParseText(const std::string& text, bool removeComments = true) {
  auto ini = std::make_unique<TIniDatei>("", removeComments);
  ini->SetStrings(TMyMemIniFile::SplitFileText(text));
  return ini;
}


// ---- the file form: one golden file per class and comment mode ----

struct GoldenCase {
  const char* kind;
  bool removeComments;
  const char* golden;
};

// GoogleTest finds this overload by the parameter's namespace. Without it the struct would be
// printed as raw bytes, with pointer values that can change from run to run.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.golden; }

class IniGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(IniGolden, LoadEditSaveGivesExactlyTheGoldenBytes) {
  const GoldenCase& c = GetParam();
  TempFolder dir;
  const std::string path = dir.File("work.ini");
  // The test edits and saves a copy, so the fixture stays as it is for the other five cases.
  std::filesystem::copy_file(kFixtures + "input-utf8bom.ini", path);
  auto ini = MakeIni(c.kind, path, c.removeComments);
  ini->WriteString("Main", "Added", "new value");
  // Lands in the file as 1E-5, since values below 0.0001 are written with an exponent.
  ini->WriteFloat("Numbers", "Small", 0.00001);
  ini->WriteInteger("New Section", "Count", -5);
  // For TMyMemIniFile this is the first write to disk, as its Write methods change only the
  // memory. The other two classes have already saved after the edits above.
  ASSERT_TRUE(ini->SaveToFile(""));
  EXPECT_EQ(ReadBytes(path), ReadBytes(kFixtures + c.golden));

  // What was written reads back as the same content.
  auto again = MakeIni(c.kind, path, c.removeComments);
  EXPECT_EQ(again->FileText(), ReadBytes(kFixtures + c.golden));
}

INSTANTIATE_TEST_SUITE_P(
    AllClassesAndModes, IniGolden,
    ::testing::Values(GoldenCase{"MyMemIniFile", true, "MyMemIniFile-comments.ini"},
                      GoldenCase{"MyMemIniFile", false, "MyMemIniFile-plain.ini"},
                      GoldenCase{"IniDatei", true, "IniDatei-comments.ini"},
                      GoldenCase{"IniDatei", false, "IniDatei-plain.ini"},
                      GoldenCase{"ProtIniDatei", true, "ProtIniDatei-comments.ini"},
                      GoldenCase{"ProtIniDatei", false, "ProtIniDatei-plain.ini"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores by GoogleTest's rules, so the
      // golden file's name with its hyphen and dot cannot serve here.
      return std::string(info.param.kind) + (info.param.removeComments ? "Comments" : "Plain");
    });

TEST(IniFileForm, EveryEncodingOfTheInputReadsTheSame) {
  const std::string expected = TMyMemIniFile(kFixtures + "input-utf8bom.ini", true).FileText();
  // Guards the comparison below: without a non-ASCII letter in the text, wrongly decoded inputs
  // could still look equal.
  EXPECT_NE(expected.find("Name=M\xFCller"), std::string::npos);  // UTF-8 became Windows-1252
  for (const char* input : {"input-utf16le.ini", "input-utf16be.ini", "input-cp1252.ini"}) {
    EXPECT_EQ(TMyMemIniFile(kFixtures + input, true).FileText(), expected) << input;
  }
}

// Saving puts an empty line after each section, so loading has to take one off again; otherwise
// each round would add a line.
TEST(IniFileForm, LoggingVariantWithoutCommentRemovalDoesNotGrowOnEachSave) {
  TempFolder dir;
  const std::string path = dir.File("keep.ini");
  WriteBytes(path, "[A]\r\nx=1\r\n\r\ny=2\r\n\r\n\r\n[B]\r\n");
  for (int round = 0; round < 3; ++round) {
    // A new object per round, so that each one loads what the round before has saved.
    TProtIniDatei ini(path, false);
    ASSERT_TRUE(ini.SaveToFile(""));
  }
  // The empty line inside [A] stays, and so does the extra one at its end.
  EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\n\r\ny=2\r\n\r\n\r\n[B]\r\n\r\n");
}

// ---- reading ----

TEST(IniRead, CommentRemovalCutsAtTheFirstSemicolonAndDropsBlanksAroundEquals) {
  // The cut knows no exception for a semicolon inside a value: "a;b" becomes "a".
  auto withRemoval = ParseText("[S]\r\nKey = Value ; note\r\nList=a;b\r\n", true);
  EXPECT_EQ(withRemoval->ReadString("S", "Key", "?"), "Value");
  EXPECT_EQ(withRemoval->ReadString("S", "List", "?"), "a");

  auto without = ParseText("[S]\r\nList=a;b\r\nKey = Value\r\n", false);
  EXPECT_EQ(without->ReadString("S", "List", "?"), "a;b");
  EXPECT_EQ(without->ReadString("S", "Key", "?"), "?");  // the name part is "Key "
}

// Names compare without regard to case and equal sections are not merged. The first [A] hides [a],
// so y cannot be reached by a lookup although it stays in the list and in the file.
TEST(IniRead, DuplicatesStayAndLookupsFindTheFirst) {
  auto ini = ParseText("[A]\r\nx=1\r\nX=2\r\n[a]\r\ny=3\r\n");
  EXPECT_EQ(ini->ReadString("a", "x", ""), "1");
  EXPECT_EQ(ini->ReadString("A", "y", "none"), "none");
  std::vector<std::string> sections;
  ini->ReadSections(sections);
  EXPECT_EQ(sections, (std::vector<std::string>{"A", "a"}));
  EXPECT_EQ(ini->FileText(), "[A]\r\nx=1\r\nX=2\r\n\r\n[a]\r\ny=3\r\n\r\n");

  ini->WriteString("A", "X", "changed");  // replaces the first matching line
  // The line also takes over the spelling of the written key: "x=1" becomes "X=changed", while the
  // second X keeps its 2.
  EXPECT_EQ(ini->FileText(), "[A]\r\nX=changed\r\nX=2\r\n\r\n[a]\r\ny=3\r\n\r\n");
}

TEST(IniRead, ValueIsTheRestOfTheLineUntrimmedAndUnquoted) {
  // The first "=" splits the line, so the value of q may contain another one, and its quotes stay.
  // Blanks before a name belong to the name.
  auto ini = ParseText("[S]\r\nq=\"a\"=b \r\n  lead=x\r\nnoequals\r\n", false);
  EXPECT_EQ(ini->ReadString("S", "q", ""), "\"a\"=b");  // trailing blank trimmed by the parser
  EXPECT_EQ(ini->ReadString("S", "  lead", ""), "x");
  EXPECT_EQ(ini->ReadString("S", "noequals", "dflt"), "dflt");
  std::vector<std::string> names;
  ini->ReadSection("S", names);
  // A line without "=" is listed as a name, but reading it gives the default, as it holds no
  // value.
  EXPECT_EQ(names, (std::vector<std::string>{"q", "  lead", "noequals"}));
}

// Hexadecimal needs "0x" or "$"; a bare "1F" gives the default. Hexadecimal may fill all 32 bits,
// so $FFFFFFFF becomes -1, while $100000000 needs a 33rd bit and fails. The decimal 2147483648 is
// one above INT32_MAX and fails too.
TEST(IniRead, IntegerForms) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"0x1F", 31},  {"0X1f", 31},  {"$1F", 31},         {"1F", -7},          {"42", 42},
      {"-5", -5},    {"+6", 6},     {" 7", 7},           {"7 8", -7},          {"", -7},
      {"0x", -7},    {"$", -7},     {"-$10", -16},       {"$FFFFFFFF", -1},   {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},   {"2147483648", -7},  {"$100000000", -7},  {"1.5", -7},
  };
  for (const Case& c : cases) {
    TIniDatei ini("", true);
    ini.SetStrings({"[S]", std::string("k=") + c.text});
    // The default -7 is the value of no valid text in the table, so it marks a refused text
    // clearly.
    EXPECT_EQ(ini.ReadInteger("S", "k", -7), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniRead, BoolIsAnIntegerNotZero) {
  auto ini = ParseText("[S]\r\ntwo=2\r\nzero=0\r\nword=yes\r\n");
  EXPECT_TRUE(ini->ReadBool("S", "two", false));
  EXPECT_FALSE(ini->ReadBool("S", "zero", true));
  // Asked with both defaults, to show that a word gives back the default and not a fixed answer.
  EXPECT_TRUE(ini->ReadBool("S", "word", true));
  EXPECT_FALSE(ini->ReadBool("S", "word", false));
  ini->WriteBool("S", "flag", true);
  EXPECT_EQ(ini->ReadString("S", "flag", ""), "1");
}

TEST(IniRead, FloatsReadLenientlyAndWriteInTheGeneralForm) {
  auto ini = ParseText("[S]\r\ncomma=3,25\r\ntail=3.25abc\r\nnone=abc\r\nempty=\r\n");
  EXPECT_DOUBLE_EQ(ini->ReadFloat("S", "comma", 0), 3.25);
  EXPECT_DOUBLE_EQ(ini->ReadFloat("S", "tail", 0), 3.25);
  // Text without a leading number counts as 0 and hides the default; only an empty value, as in
  // the next check, gives the default.
  EXPECT_DOUBLE_EQ(ini->ReadFloat("S", "none", 9), 0.0);
  EXPECT_DOUBLE_EQ(ini->ReadFloat("S", "empty", 9), 9.0);

  // The general form has up to 15 significant digits and turns to an exponent from 1E15 upwards
  // and below 0.0001. 999999999999999.9 has 16 digits, is rounded up to 1E15 and so changes its
  // form, while 999999999999999 still fits.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0001, "0.0001"},  {0.00001, "1E-5"},     {123.456, "123.456"},
      {1E15, "1E15"},      {999999999999999.0, "999999999999999"},
      {0.1, "0.1"},        {1.0 / 3, "0.333333333333333"}, {100, "100"},
      {-2.5, "-2.5"},      {1.5E20, "1.5E20"},    {-1.23E-7, "-1.23E-7"},
      {0.0, "0"},          {0.00009999, "9.999E-5"}, {999999999999999.9, "1E15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniText::FormatFloat(c.value), c.text) << c.value;
    ini->WriteFloat("F", "v", c.value);
    EXPECT_EQ(ini->ReadString("F", "v", ""), c.text);
  }
}

TEST(IniRead, DatesAndTimesRoundTripAndBadTextGivesTheDefault) {
  using namespace std::chrono;
  TIniDatei ini("", true);
  const year_month_day day = 2023y / March / 15;
  const local_seconds when = local_days(day) + hours(12) + minutes(3) + seconds(4);
  ini.WriteDateTime("D", "when", when);
  ini.WriteDate("D", "day", day);
  ini.WriteTime("D", "time", hours(7) + minutes(8) + seconds(9));
  EXPECT_EQ(ini.ReadString("D", "when", ""), "15.03.2023 12:03:04");
  EXPECT_EQ(ini.ReadString("D", "day", ""), "15.03.2023");
  EXPECT_EQ(ini.ReadString("D", "time", ""), "07:08:09");
  EXPECT_EQ(ini.ReadDateTime("D", "when", {}), when);
  // A date without a time reads as midnight of that day, and in the next check a date with a time
  // loses the time.
  EXPECT_EQ(ini.ReadDateTime("D", "day", {}), local_days(day));
  EXPECT_EQ(ini.ReadDate("D", "when", {}), day);
  EXPECT_EQ(ini.ReadTime("D", "time", {}), seconds(7 * 3600 + 8 * 60 + 9));

  const year_month_day fallback = 2000y / January / 1;
  // "31.02.2023" has the right form but is no day of the calendar, so the form alone does not
  // decide.
  for (const char* bad : {"31.02.2023", "", "tomorrow"}) {
    ini.WriteString("D", "bad", bad);
    EXPECT_EQ(ini.ReadDate("D", "bad", fallback), fallback) << bad;
    EXPECT_EQ(ini.ReadDateTime("D", "bad", local_days(fallback)), local_days(fallback)) << bad;
  }
  // One text for each way to fail: an hour above 23, no minutes, a fourth part, and a date.
  for (const char* bad : {"24:00", "12", "12:00:00:00", "15.03.2023"}) {
    ini.WriteString("D", "bad", bad);
    EXPECT_EQ(ini.ReadTime("D", "bad", seconds(-1)), seconds(-1)) << bad;
  }
}

TEST(IniRead, SectionAndValueExistence) {
  auto ini = ParseText("[Empty]\r\n[Full]\r\nKey=1\r\n");
  // A section without lines counts as not existing, though its header was read.
  EXPECT_FALSE(ini->SectionExists("Empty"));
  EXPECT_TRUE(ini->SectionExists("full"));
  EXPECT_TRUE(ini->ValueExists("FULL", "key"));
  EXPECT_FALSE(ini->ValueExists("Full", "other"));
}

// The reader appends "_DRV" to the name and completes the value: a single letter gets ":\", a path
// gets a missing "\" and one that already ends in "\" stays.
TEST(IniRead, StringDirectory) {
  auto ini = ParseText("[P]\r\nA_DRV=D\r\nB_DRV=C:\\Data\r\nC_DRV=C:\\Data\\\r\n");
  EXPECT_EQ(ini->GetStringDirectory("P", "A"), "D:\\");
  EXPECT_EQ(ini->GetStringDirectory("P", "B"), "C:\\Data\\");
  EXPECT_EQ(ini->GetStringDirectory("P", "C"), "C:\\Data\\");
  EXPECT_EQ(ini->GetStringDirectory("P", "Missing"), "");
  // The default takes the same completion as a stored value: "E" becomes "E:\".
  EXPECT_EQ(ini->GetStringDirectoryEx("P", "Missing", "E"), "E:\\");
}

TEST(IniRead, StringGroups) {
  auto ini = ParseText("[G]\r\n a = 1 \r\nplain\r\nb=2\r\n", false);
  std::vector<std::string> values;
  ini->GetStringGroupValue("G", &values);
  // For a line without "=" the whole line stands in as its value; GetStringGroup below gives it an
  // empty value instead, with the line as the item.
  EXPECT_EQ(values, (std::vector<std::string>{"1", "plain", "2"}));

  std::vector<std::string> items, vals{"old"};
  ini->GetStringGroup("G", &items, &vals);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "plain", "b"}));
  // The new values go in front of what the list held, so "old" ends up last. The caller has to
  // clear the list if only the group is wanted.
  EXPECT_EQ(vals, (std::vector<std::string>{"1", "", "2", "old"}));
}

// ---- writing and saving ----

class IniSave : public ::testing::Test {
 protected:
  // The counter outlives a test, so without this the counts would depend on which tests ran
  // before.
  void SetUp() override { gCallbacks = 0; }
  TempFolder dir;
};

TEST_F(IniSave, WritingTheSameValueTouchesNothing) {
  const std::string path = dir.File("same.ini");
  TIniDatei ini(path, true);
  ini.SetChangesMadeCallBackProc(CountCallback);
  ini.WriteString("S", "k", "v");
  EXPECT_EQ(gCallbacks, 1);
  // With the file gone, a save of any kind would bring it back, so its absence proves that nothing
  // was written.
  std::filesystem::remove(path);
  ini.WriteString("S", "k", "v");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(gCallbacks, 1);
  ini.WriteString("S", "missing", "");  // an empty value for a missing key is no change
  EXPECT_FALSE(std::filesystem::exists(path));
  ini.WriteString("S", "k", "V");  // case counts
  EXPECT_TRUE(std::filesystem::exists(path));
}

// The brackets are counted: the inner end writes nothing, and the outer one saves both values with
// one callback.
TEST_F(IniSave, NestedUpdateBracketsWriteOnce) {
  const std::string path = dir.File("nested.ini");
  TIniDatei ini(path, true);
  ini.SetChangesMadeCallBackProc(CountCallback);
  ini.BeginUpdate();
  ini.BeginUpdate();
  ini.WriteString("S", "a", "1");
  ini.WriteInteger("S", "b", 2);
  ini.EndUpdate();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(gCallbacks, 0);
  ini.EndUpdate();
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=1\r\nb=2\r\n\r\n");
  EXPECT_EQ(gCallbacks, 1);
  // A successful save clears the mark of a change; the empty bracket below relies on this to write
  // nothing.
  EXPECT_FALSE(ini.SomethingChanged());

  ini.BeginUpdate();  // a bracket without a change writes nothing
  ini.EndUpdate();
  EXPECT_EQ(gCallbacks, 1);
}

// A removal inside a bracket is a change its end writes: a section or key
// that is only erased is gone from the file, too; removing what is not
// there writes nothing.
TEST_F(IniSave, ARemovalInsideABracketIsWrittenAtItsEnd) {
  const std::string path = dir.File("removal.ini");
  WriteBytes(path, "[Comment]\r\n0=a\r\n\r\n[S]\r\nk=1\r\nj=2\r\n\r\n");
  TIniDatei ini(path, false);
  ini.SetChangesMadeCallBackProc(CountCallback);
  ini.BeginUpdate();
  ini.DeleteKey("S", "j");
  ini.EndUpdate();
  EXPECT_EQ(ReadBytes(path), "[Comment]\r\n0=a\r\n\r\n[S]\r\nk=1\r\n\r\n");
  EXPECT_EQ(gCallbacks, 1);
  ini.BeginUpdate();
  ini.EraseSection("Comment");
  ini.EndUpdate();
  EXPECT_EQ(ReadBytes(path), "[S]\r\nk=1\r\n\r\n");
  EXPECT_EQ(gCallbacks, 2);
  EXPECT_FALSE(ini.SomethingChanged());

  // Both targets are gone already, so neither call marks a change and the count stays at 2.
  ini.BeginUpdate();
  ini.EraseSection("Comment");
  ini.DeleteKey("S", "j");
  ini.EndUpdate();
  EXPECT_EQ(gCallbacks, 2);
}

// The erase takes the section out, so the new one is appended behind [Other] instead of keeping
// its place.
TEST_F(IniSave, WriteSectionReplacesTheSectionInsideOneBracket) {
  const std::string path = dir.File("section.ini");
  TIniDatei ini(path, true);
  ini.WriteString("L", "old", "x");
  ini.WriteString("Other", "k", "1");
  ini.SetChangesMadeCallBackProc(CountCallback);
  // An entry without "=" gets its position as the key, counted from 0: "no equals" is the second
  // entry and becomes "1=no equals". An entry that starts with "=" keeps its empty name.
  ini.WriteSection("L", {"name=value", "no equals", "=empty name"});
  EXPECT_EQ(ReadBytes(path), "[Other]\r\nk=1\r\n\r\n[L]\r\nname=value\r\n1=no equals\r\n=empty name\r\n\r\n");
  EXPECT_EQ(gCallbacks, 2);  // the erase saves, the bracket saves once

  // Adds numbered keys from 0 and, unlike WriteSection, leaves the other keys of the section in
  // place.
  ini.SetStringGroupValues("Other", {"a", "b"});
  EXPECT_EQ(ini.ReadString("Other", "1", ""), "b");
  EXPECT_EQ(ini.ReadString("Other", "k", ""), "1");
}

// A section written anew holds every key, those with an empty value too;
// a plain write keeps its rule: an empty value for a missing key, or the
// value a key already holds, changes nothing and writes nothing.
TEST_F(IniSave, ASectionWrittenAnewHoldsEveryKeyAndAPlainWriteSkipsWhatIsNoChange) {
  const std::string path = dir.File("anew.ini");
  WriteBytes(path, "[L]\r\nold=x\r\n\r\n[S]\r\nk=1\r\n\r\n");
  TIniDatei ini(path, false);
  ini.SetChangesMadeCallBackProc(CountCallback);
  // The steps build on each other: each file text and callback count includes all steps before it,
  // so a new or moved step changes the expectations of those behind it. The first step already
  // counts 2, one save for the erase and one for its bracket.
  struct Step {
    const char* what;
    std::function<void()> run;
    std::string file;  // the file afterwards
    int callbacks;     // saves so far
  } steps[] = {
      {"WriteSection", [&] { ini.WriteSection("L", {"a=", "", "c=3", "d="}); },
       "[S]\r\nk=1\r\n\r\n[L]\r\na=\r\n1=\r\nc=3\r\nd=\r\n\r\n", 2},
      {"StoreString of an empty value", [&] { ini.StoreString("S", "e", ""); },
       "[S]\r\nk=1\r\ne=\r\n\r\n[L]\r\na=\r\n1=\r\nc=3\r\nd=\r\n\r\n", 3},
      {"WriteString of an empty value for a missing key", [&] { ini.WriteString("S", "f", ""); },
       "[S]\r\nk=1\r\ne=\r\n\r\n[L]\r\na=\r\n1=\r\nc=3\r\nd=\r\n\r\n", 3},
      {"WriteString of the value held", [&] { ini.WriteString("S", "k", "1"); },
       "[S]\r\nk=1\r\ne=\r\n\r\n[L]\r\na=\r\n1=\r\nc=3\r\nd=\r\n\r\n", 3},
      {"WriteString emptying a key", [&] { ini.WriteString("S", "k", ""); },
       "[S]\r\nk=\r\ne=\r\n\r\n[L]\r\na=\r\n1=\r\nc=3\r\nd=\r\n\r\n", 4},
      // Erased and written again inside one bracket: one save.
      {"erase and store in a bracket",
       [&] {
         ini.BeginUpdate();
         ini.EraseSection("L");
         ini.StoreString("L", "0", "");
         ini.StoreString("L", "1", "two");
         ini.StoreString("L", "2", "");
         ini.EndUpdate();
       },
       "[S]\r\nk=\r\ne=\r\n\r\n[L]\r\n0=\r\n1=two\r\n2=\r\n\r\n", 5},
  };
  for (const Step& s : steps) {
    // Names the step in a failure message, since all steps fail at the same two lines.
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(ReadBytes(path), s.file);
    EXPECT_EQ(gCallbacks, s.callbacks);
  }
}

TEST_F(IniSave, NewFilesAreOwnerOnlyAndExistingFilesKeepTheirMode) {
  const std::string fresh = dir.File("fresh.ini");
  TIniDatei a(fresh, true);
  a.WriteString("S", "k", "1");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // A new file is readable and writable by its owner alone, whatever wider rights the usual umask
  // would leave.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string shared = dir.File("shared.ini");
  WriteBytes(shared, "[S]\r\n");
  ::chmod(shared.c_str(), 0644);
  TIniDatei b(shared, true);
  b.WriteString("S", "k", "1");
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  // The save must keep the mode of the file it replaces; the 0600 for new files would lock out
  // other readers.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// Putting a new file in the place of the link would cut it off and leave the target with old
// content, so the save has to follow the link first.
TEST_F(IniSave, SavingThroughASymbolicLinkWritesItsTarget) {
  const std::string target = dir.File("real.ini"), link = dir.File("link.ini");
  WriteBytes(target, "[S]\r\nk=0\r\n");
  std::filesystem::create_symlink(target, link);
  TIniDatei ini(link, true);
  ini.WriteString("S", "k", "1");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "[S]\r\nk=1\r\n\r\n");
}

// Replaces the wait between two attempts with a counter, which keeps the failing tests quick and
// makes the retries visible.
class CountingIniDatei : public TIniDatei {
 public:
  using TIniDatei::TIniDatei;
  int pauses = 0;

 protected:
  void PauseBeforeRetry() override { ++pauses; }
};

TEST_F(IniSave, AFailedSaveIsReportedAfterTenAttempts) {
  CountingIniDatei ini(dir.File("no-such-folder/x.ini"), true);
  ini.SetChangesMadeCallBackProc(CountCallback);
  ini.WriteString("S", "k", "1");
  // Ten attempts have nine pauses between them; none follows the last one.
  EXPECT_EQ(ini.pauses, 9);
  EXPECT_EQ(gCallbacks, 0);
  // The change stays marked after a failure, so it is not taken for saved, and the callback stays
  // silent as it reports successful saves only.
  EXPECT_TRUE(ini.SomethingChanged());
  EXPECT_FALSE(ini.SaveToFile(""));

  TMyMemIniFile plain(dir.File("no-such-folder/y.ini"), true);
  // Does not try to save by itself, so for this class only the result of SaveToFile shows the
  // failure.
  plain.WriteString("S", "k", "1");
  EXPECT_FALSE(plain.SaveToFile(""));
  TProtIniDatei prot(dir.File("no-such-folder/z.ini"), true);
  EXPECT_FALSE(prot.SaveToFile(""));
}

TEST_F(IniSave, AnUnreadableFileIsNeverOverwritten) {
  // A folder in place of the file: it exists but cannot be read as a file.
  const std::string path = dir.File("blocked.ini");
  std::filesystem::create_directory(path);
  // The object starts without the content of the path it could not read. Saving there would
  // replace unknown data with the few keys in memory, so it has to refuse.
  CountingIniDatei ini(path, true);
  ini.WriteString("S", "k", "1");
  EXPECT_FALSE(ini.SaveToFile(""));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // Saving under another name is still possible.
  EXPECT_TRUE(ini.SaveToFile(dir.File("elsewhere.ini")));
  // Holds just the key written in memory, as nothing could be loaded.
  EXPECT_EQ(ReadBytes(dir.File("elsewhere.ini")), "[S]\r\nk=1\r\n\r\n");
}

TEST_F(IniSave, UpdateFileWritesNothingAndReportsAnUnreadableFile) {
  const std::string path = dir.File("update.ini");
  WriteBytes(path, "[S]\r\nk=disk\r\n");
  TMyMemIniFile ini(path, true);
  ini.WriteString("S", "k", "memory");
  platform::ScriptedUi ui;  // no dialog expected
  platform::ScopedUi scoped(ui);
  // Despite its name, the call leaves the file alone: "disk" stays there although the memory holds
  // "memory".
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path), "[S]\r\nk=disk\r\n");

  const std::string folder = dir.File("folder.ini");
  std::filesystem::create_directory(folder);
  TMyMemIniFile blocked(folder, true);
  // Has to be announced before the call that shows it; the zero pending messages at the end prove
  // that it really came.
  ui.ExpectMessage("Unable to read from file: " + folder);
  blocked.UpdateFile();
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(IniSave, LoadFromFile) {
  const std::string path = dir.File("load.ini");
  TMyMemIniFile ini("", true);
  ini.WriteString("S", "k", "mem");
  EXPECT_TRUE(ini.LoadFromFile(""));  // no name, no file: nothing changes
  EXPECT_EQ(ini.ReadString("S", "k", ""), "mem");
  // A failed load must not empty the object, so the values in memory survive it.
  EXPECT_FALSE(ini.LoadFromFile(path));  // missing: false, content kept
  EXPECT_EQ(ini.ReadString("S", "k", ""), "mem");
  // Bare line feeds separate lines as well as CR LF does.
  WriteBytes(path, "[S]\nk=disk\n");
  EXPECT_TRUE(ini.LoadFromFile(path));
  EXPECT_EQ(ini.ReadString("S", "k", ""), "disk");
  EXPECT_EQ(ini.FileName(), path);
}

// A line break in a value could start a line of its own and so bring in a key or section, and a
// "]" would end a section name early. Each such character becomes one blank, so "A]b\r\n" turns
// into "A b" with two blanks behind it.
TEST_F(IniSave, LineBreaksAndBracketsCannotEnterTheFile) {
  const std::string path = dir.File("clean.ini");
  TIniDatei ini(path, true);
  ini.WriteString("A]b\r\n", "k]e\ny", "one\r\ntwo");
  EXPECT_EQ(ReadBytes(path), "[A b  ]\r\nk e y=one  two\r\n\r\n");
  TIniDatei back(path, true);
  EXPECT_EQ(back.ReadString("A b  ", "k e y", ""), "one  two");
  // The same value written again is no change.
  ini.SetChangesMadeCallBackProc(CountCallback);
  // The comparison has to use the text after the replacement. The raw value never equals the
  // stored "one  two" and would cause a save each time.
  ini.WriteString("A]b\r\n", "k]e\ny", "one\r\ntwo");
  EXPECT_EQ(gCallbacks, 0);
}

// In this class an update bracket holds back only the callback, not the write to the file.
TEST_F(IniSave, ProtIniDateiSavesEveryWriteAndCallsBackOncePerUpdate) {
  const std::string path = dir.File("prot.ini");
  TProtIniDatei ini(path, true);
  ini.SetChangesMadeCallBackProc(CountCallback);
  ini.WriteString("S", "k", "1");
  EXPECT_EQ(gCallbacks, 1);
  std::filesystem::remove(path);
  ini.WriteString("S", "k", "1");  // unchanged value: still written
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(gCallbacks, 2);

  ini.BeginUpdate();
  // Has no effect on the count of ends needed: the single EndUpdate below closes the update and
  // makes the one callback.
  ini.BeginUpdate();
  for (const char* v : {"a", "b", "c"}) {
    ini.WriteString("S", "k", v);
    EXPECT_EQ(ReadBytes(path), std::string("[S]\r\nk=") + v + "\r\n\r\n");  // written at once
  }
  EXPECT_EQ(gCallbacks, 2);
  ini.EndUpdate();  // no nesting: the first end ends the update
  EXPECT_FALSE(ini.InUpdate());
  EXPECT_EQ(gCallbacks, 3);
}

TEST_F(IniSave, ProtIniDateiKeepsBlanksAroundEquals) {
  const std::string path = dir.File("blanks.ini");
  WriteBytes(path, "[S]\r\nKey = 1\r\n");
  // Comment removal is on, yet this class does not trim around "=": the name is "Key " and the
  // value " 1", so a search for "Key" finds nothing.
  TProtIniDatei ini(path, true);
  EXPECT_EQ(ini.ReadString("S", "Key", ""), "");
  EXPECT_EQ(ini.ReadString("S", "Key ", ""), " 1");
}

// ---- what the ini classes write to the log ----

class IniLog : public ::testing::Test {
 protected:
  void SetUp() override { LogTestHome(); }
};

// The log tells a missing key from a missing section by its wording. An empty default logs
// nothing, so code can ask whether a key is there without leaving a line.
TEST_F(IniLog, TheLoggingVariantWritesTheExactMissingKeyLines) {
  LogCapture log;
  TProtIniDatei ini("S", true);  // a name whose file does not exist
  ini.SetStrings({"[COM]", "Port=1"});
  EXPECT_EQ(ini.ReadString("COM", "X", "9600"), "9600");
  EXPECT_EQ(ini.ReadString("Missing", "Y", "7"), "7");
  EXPECT_EQ(ini.ReadString("COM", "X", ""), "");  // probing with an empty default
  EXPECT_EQ(ini.ReadInteger("COM", "X", 5), 5);    // typed readers do not log
  EXPECT_EQ(ini.ReadString("COM", "Port", "2"), "1");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Error: S: In section \"COM\" ident \"X\" not found! Using default value \"9600\"",
                             "Error: S: section \"Missing\" not found! Using default value \"7\" for ident \"Y\"",
                         }));

  TIniDatei plain("S", true);  // the plain classes never log a default
  plain.ReadString("COM", "X", "9600");
  // The count is still 2, so the read through TIniDatei added no line, though its section is
  // missing.
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(IniLog, SecretKeysNeverShowTheirDefault) {
  LogCapture log;
  TProtIniDatei ini("Settings.ini", true);
  ini.SetStrings({"[Proxy]"});
  // Marked without a section, the key is hidden in [Proxy] too; the mark below holds for [Device].
  // Both compare without regard to case, as the reads use other spellings.
  ini.MarkSecretKey("", "Password");
  ini.MarkSecretKey("Device", "PIN");
  ini.ReadString("Proxy", "password", "secret1");
  ini.ReadString("Device", "Pin", "1234");
  ini.ReadString("Other", "PIN", "4321");  // marked for [Device] only
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                "Error: Settings.ini: In section \"Proxy\" ident \"password\" not found! Using default value \"<hidden>\"",
                "Error: Settings.ini: section \"Device\" not found! Using default value \"<hidden>\" for ident \"Pin\"",
                "Error: Settings.ini: section \"Other\" not found! Using default value \"4321\" for ident \"PIN\"",
            }));
}

TEST_F(IniLog, ReplacedCharactersAndFailedSavesAreLoggedWithoutTheValue) {
  LogCapture log;
  TempFolder dir;
  const std::string missing = dir.File("no-such-folder/x.ini");
  TProtIniDatei ini(missing, true);
  ini.WriteString("Sec]", "Key", "pass\nword");
  const auto lines = log.Lines();
  // Two warnings for the replaced characters and one error. TIniDatei would try ten times, but
  // this class tries once. An ASSERT, because the checks below index into the lines.
  ASSERT_EQ(lines.size(), 3u);  // one save attempt, one error line
  EXPECT_EQ(lines[0], "Warning: " + missing + ": line break or \"]\" in section name \"Sec \" replaced by a blank");
  EXPECT_EQ(lines[1], "Warning: " + missing + ": line break in the value of key \"Key\" of section \"Sec \" replaced by a blank");
  // Compares the start only, since the reason in the parentheses is not fixed by this test.
  EXPECT_EQ(lines[2].rfind("Error: Unable to write to file: " + missing + " (", 0), 0u) << lines[2];
  // "pass" is the start of the written value, which may not appear in any line, even in the
  // warning about that value.
  for (const auto& line : lines) EXPECT_EQ(line.find("pass"), std::string::npos) << line;
}

}  // namespace IniFileTestFile
