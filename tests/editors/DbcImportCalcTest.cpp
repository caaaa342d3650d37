// The calculation after a download of imported CAN database channels:
// whether it is needed, and the include line in the automatic calculation
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/interface/DbcImportCalc.h"
#include "settings/ChannelFunctions.h"
#include "tests/support/TempFolder.h"

namespace DbcImportCalcTestFile {


namespace fs = std::filesystem;

// One channel and at most one calculation file, with the answer expected for them.
struct NeedsCase {
  const char* what;
  const char* name;
  int32_t typ;
  bool on;
  const char* calFile;  // name of the calculation file ("" none)
  const char* calText;
  bool needed;
};

class NeedsCalc : public testing::TestWithParam<NeedsCase> {};

TEST_P(NeedsCalc, FollowsChannelsAndCalculationFile) {
  const NeedsCase& c = GetParam();
  TempFolder events;
  // Without a file name the folder stays empty, which is how the cases without a calculation file
  // are made.
  if (*c.calFile) WriteBytes(events.File(c.calFile), c.calText);
  T_Channels channels;
  channels.SetLength(1);
  T_Channel& ch = *channels.GetObject(0);
  ClearChannel(ch, 400);
  ch.Data.Name.Name = c.name;
  ch.Data.Status.Typ = c.typ;
  ch.SetSwitchedOn(c.on);
  EXPECT_EQ(NeedsDbcImportCalc(channels, events.Path() + "/"), c.needed) << c.what;
}

// Two things call for the calculation. One is a switched-on channel of type 4 or 8 whose name has
// the CAN_DB_ prefix in exactly that case. The other is a name ending in Hi whose remainder is a
// section of the calculation file; there neither type nor switch matters, and file and section may
// differ in case. The "Oil" case adds a section [O] because cutting two letters without looking at
// them would find it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeedsCalc,
    testing::Values(NeedsCase{"raw word switched on", "CAN_DB_256_0", 4, true, "", "", true},
                    NeedsCase{"CAN output raw word", "CAN_DB_256_0", 8, true, "", "", true},
                    NeedsCase{"raw word switched off", "CAN_DB_256_0", 4, false, "", "", false},
                    NeedsCase{"not a CAN channel", "CAN_DB_256_0", 2, true, "", "", false},
                    NeedsCase{"prefix in another case", "can_db_256_0", 4, true, "", "", false},
                    NeedsCase{"Hi half with its section", "OilHi", 2, false, "DBC_Import.Cal", "[Oil]\r\nx=1\r\n", true},
                    NeedsCase{"file in another case", "OilHi", 2, false, "DBC_IMPORT.CAL", "[oil]\r\ny=2\r\n", true},
                    NeedsCase{"Hi half without its section", "OilHi", 2, false, "DBC_Import.Cal", "[Fuel]\r\n", false},
                    NeedsCase{"no Hi at the end", "Oil", 2, false, "DBC_Import.Cal", "[Oil]\r\n[O]\r\n", false},
                    NeedsCase{"Hi half without a file", "OilHi", 2, false, "", "", false}));

class Include : public testing::Test {
protected:
  std::string Jastel() const { return ReadBytes(events_.File("Jastel.Cal")); }
  // The functions under test get the folder with its closing slash.
  std::string Folder() const { return events_.Path() + "/"; }
  TempFolder events_;
};

// The placeholder is expected in the file literally, not replaced by the folder.
const std::string kLine = "{$i <EVENTDIR>DBC_IMPORT.CAL}\r\n";

// The whole file is compared, so a second include line from the repeated call would show.
TEST_F(Include, AddedToANewFileOnceOnly) {
  ASSERT_TRUE(AddDbcImportInclude(true, Folder()));
  EXPECT_EQ(Jastel(), kLine);
  ASSERT_TRUE(AddDbcImportInclude(true, Folder()));
  EXPECT_EQ(Jastel(), kLine);
}

// The include goes ahead of the existing sections, and taking it out restores the earlier content
// byte for byte.
TEST_F(Include, InsertedFirstAndRemovedAgain) {
  WriteBytes(events_.File("Jastel.Cal"), "[A]\r\nx=1\r\n");
  ASSERT_TRUE(AddDbcImportInclude(true, Folder()));
  EXPECT_EQ(Jastel(), kLine + "[A]\r\nx=1\r\n");
  ASSERT_TRUE(AddDbcImportInclude(false, Folder()));
  EXPECT_EQ(Jastel(), "[A]\r\nx=1\r\n");
}

// Lines are recognised by the included file's name, whatever folder stands before it. One call
// removes one line, searching from the end, so the first include stays.
TEST_F(Include, OnlyTheLastIncludeLineIsRemoved) {
  WriteBytes(events_.File("Jastel.Cal"), "{$i a\\DBC_IMPORT.CAL}\r\n[A]\r\n{$i b\\DBC_IMPORT.CAL}\r\n");
  ASSERT_TRUE(AddDbcImportInclude(false, Folder()));
  EXPECT_EQ(Jastel(), "{$i a\\DBC_IMPORT.CAL}\r\n[A]\r\n");
}

// Blank lines and spaces do not count as content, so the file goes away with its include.
TEST_F(Include, FileLeftBlankIsDeleted) {
  WriteBytes(events_.File("Jastel.Cal"), kLine + "  \r\n\r\n");
  ASSERT_TRUE(AddDbcImportInclude(false, Folder()));
  EXPECT_FALSE(fs::exists(events_.File("Jastel.Cal")));
}

// Nothing to remove still counts as success.
TEST_F(Include, RemovingFromNoFileCreatesNone) {
  ASSERT_TRUE(AddDbcImportInclude(false, Folder()));
  EXPECT_TRUE(fs::is_empty(events_.Path()));
}

// The existing file is updated under its own spelling, so no second one appears beside it where
// the file system tells case apart. Its bare LF comes back as CR LF, as the whole file is written
// anew.
TEST_F(Include, FileInAnotherCaseIsWrittenInPlace) {
  WriteBytes(events_.File("JASTEL.CAL"), "[A]\n");
  ASSERT_TRUE(AddDbcImportInclude(true, Folder()));
  EXPECT_EQ(ReadBytes(events_.File("JASTEL.CAL")), kLine + "[A]\r\n");
  EXPECT_FALSE(fs::exists(events_.File("Jastel.Cal")));
}


}  // namespace DbcImportCalcTestFile
