// Loading the conversion library and calling its export.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/interface/DbcConverterBinding.h"
#include "tests/support/TempFolder.h"

namespace DbcConverterBindingTestFile {


namespace fs = std::filesystem;

// Runs TDbcConverterBinding with a missing library, with one that lacks the export and with the
// real one, and compares the messages it reports and the files it leaves. The library is loaded
// once and kept, while the export is looked for on each conversion. Overlong paths are refused
// before a file is touched; past that check, a failed conversion must not leave an earlier result
// in place. Tests that need a built library skip themselves when it is absent. The last two tests
// turn to the program-wide functions, which do not report into messages_.
class BindingTest : public testing::Test {
protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The callback holds this fixture's address, so a binding must not outlive the test that made
  // it.
  TDbcConverterBinding Binding(const std::string& library) {
    return TDbcConverterBinding(library, [this](const std::string& m) { messages_.push_back(m); });
  }

  TempFolder dir_;
  std::vector<std::string> messages_;
};

TEST_F(BindingTest, MissingLibraryIsReportedOnceAndNeverRetried) {
  TDbcConverterBinding binding = Binding(File("Dexorn.so"));
  const std::string ldd = File("out.LDD");
  // Stands for a stale result that a caller could mistake for the output of the failed conversion.
  WriteBytes(ldd, "from an earlier import");
  binding.CallConvertDbcToLdd(File("in.dbc"), ldd);
  EXPECT_FALSE(binding.LoadDbcConverter());
  binding.CallConvertDbcToLdd(File("in.dbc"), ldd);
  // Two conversions and one explicit load give a single message. Its text is fixed and does not
  // show the path that was tried.
  EXPECT_EQ(messages_, std::vector<std::string>{"Error loading library Dexorn.DLL"});
  // An old result must not pass for this conversion's.
  EXPECT_FALSE(fs::exists(ldd));
}

TEST_F(BindingTest, EmptyLibraryNameNeverLoadsTheProgramItself) {
  TDbcConverterBinding binding = Binding("");
  EXPECT_FALSE(binding.LoadDbcConverter());
  EXPECT_EQ(messages_, std::vector<std::string>{"Error loading library Dexorn.DLL"});
}

TEST_F(BindingTest, LibraryWithoutTheExportIsReportedOnEveryCall) {
  const std::string other = std::string(TELVANO_BIN_DIR) + "/Quorvel.so";
  if (!fs::exists(other)) GTEST_SKIP() << other << " not built";
  TDbcConverterBinding binding = Binding(other);
  binding.CallConvertDbcToLdd(File("in.dbc"), File("out.LDD"));
  binding.CallConvertDbcToLdd(File("in.dbc"), File("out.LDD"));
  // The library itself opened, so loading counts as successful; only the export is missing, and
  // each of the two conversions reports that.
  EXPECT_TRUE(binding.LoadDbcConverter());
  EXPECT_EQ(messages_, std::vector<std::string>(2, "Error loading ConvertDBCToLDD from library Dexorn.DLL"));
}

TEST_F(BindingTest, PathOver255BytesIsRefusedBeforeAnythingHappens) {
  // 255 bytes would still do; 256 would reach the library cut.
  std::string deep = dir_.Path();
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  fs::create_directories(deep);
  const std::string longLdd = deep + "/out.LDD";
  WriteBytes(longLdd, "keep");
  TDbcConverterBinding binding = Binding(File("Dexorn.so"));
  binding.CallConvertDbcToLdd(File("in.dbc"), longLdd);
  // The limit holds for the source as well as for the target.
  binding.CallConvertDbcToLdd(deep + "/in.dbc", File("out.LDD"));
  // Two messages and no load error, although this library does not exist: the length is checked
  // before loading. ASSERT protects the indexing below.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "Path too long for the DBC conversion (more than 255 bytes): " + longLdd);
  EXPECT_EQ(messages_[1].rfind("Path too long for the DBC conversion", 0), 0u);
  EXPECT_TRUE(fs::exists(longLdd));
}

TEST_F(BindingTest, LibraryConvertsIntoTheNamedFileWithItsExactBytes) {
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!fs::exists(library)) GTEST_SKIP() << library << " not built";
  TDbcConverterBinding binding = Binding(library);
  // File names are passed as the file system's bytes (here UTF-8).
  const std::string dbc = File("Messwerte_\xC3\xA4.dbc");
  const std::string ldd = File("Messwerte_\xC3\xA4.LDD");
  WriteBytes(dbc, "BO_ 256 M: 8 E\r\n SG_ Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" X\r\n");
  WriteBytes(ldd, "from an earlier import");
  binding.CallConvertDbcToLdd(dbc, ldd);
  EXPECT_TRUE(messages_.empty());
  // 18 is the length of the expected text: 7 bytes with the CR LF, then 11.
  EXPECT_EQ(ReadBytes(ldd).substr(0, 18), "[300]\r\n1=4,CCF,40,");

  // A source that cannot be read leaves no result behind.
  binding.CallConvertDbcToLdd(File("missing.dbc"), ldd);
  EXPECT_FALSE(fs::exists(ldd));
}

// The library stays loaded and shows its own status window while the
// program's application runs. A later conversion on a thread without an
// application (the program's has ended, as between the suites of a test
// program) must stay silent: a window made then ended the process.
TEST_F(BindingTest, ConversionAfterTheApplicationEndedMakesNoWindow) {
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!fs::exists(library)) GTEST_SKIP() << library << " not built";
  // Qt allows one application object at a time, and the second half of the test needs a thread
  // with none.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  TDbcConverterBinding binding = Binding(library);
  const std::string dbc = File("in.dbc");
  WriteBytes(dbc, "BO_ 256 M: 8 E\r\n SG_ Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" X\r\n");
  {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Set before the QApplication, which reads it when constructed. A platform chosen from outside
    // is kept; otherwise no display is needed.
    ScopedEnv offscreen("QT_QPA_PLATFORM", platform ? platform : "offscreen");
    // QApplication keeps a reference to argc and uses argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test_editors";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    binding.CallConvertDbcToLdd(dbc, File("with.LDD"));
    EXPECT_EQ(ReadBytes(File("with.LDD")).substr(0, 7), "[300]\r\n");
  }
  // The application ended with the block above, but the same binding still holds the library
  // loaded.
  binding.CallConvertDbcToLdd(dbc, File("after.LDD"));
  EXPECT_EQ(ReadBytes(File("after.LDD")).substr(0, 7), "[300]\r\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BindingTest, ProgramBindingFindsTheLibraryInTheProgramFolder) {
  // This test program lives in the folder the library is built into.
  if (!fs::exists(std::string(TELVANO_BIN_DIR) + "/Dexorn.so")) GTEST_SKIP() << "Dexorn.so not built";
  WriteBytes(File("in.dbc"), "BO_ 1 M: 8 E\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n");
  ASSERT_TRUE(LoadDbcConverter());
  CallConvertDbcToLdd(File("in.dbc"), File("out.LDD"));
  EXPECT_EQ(ReadBytes(File("out.LDD")).substr(0, 7), "[300]\r\n");
}



TEST(DbcConversionTargetOf, AFolderOfItsOwnUnderTheDataFolder) {
  TempFolder data;
  // Declared after the folder, so it is destroyed first, while the folder still exists.
  ScopedEnv home("XDG_DATA_HOME", data.Path().c_str());
  const std::string folder = data.Path() + "/Telvano/Temp/DbcImport/";
  EXPECT_EQ(DbcConversionTarget("/home/u/cars/Engine.dbc"), folder + "Engine.LDD");
  // The folder exists already: asking for the target creates it, open to its owner alone.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // A backslash separates folders here too, and only the last extension is replaced.
  EXPECT_EQ(DbcConversionTarget("C:\\cars\\Gear.box.DBC"), folder + "Gear.box.LDD");
  EXPECT_EQ(DbcConversionTarget("noext"), folder + "noext.LDD");
  // A leading dot starts a name, not an extension, so the whole name is kept.
  EXPECT_EQ(DbcConversionTarget("/x/.dbc"), folder + ".dbc.LDD");
  // A path that ends in a separator has no file name, and so no target.
  EXPECT_EQ(DbcConversionTarget("/x/"), "");
}


}  // namespace DbcConverterBindingTestFile
