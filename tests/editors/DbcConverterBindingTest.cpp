// Loading the conversion library and calling its export.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editors/interface/DbcConverterBinding.h"

namespace {

namespace fs = std::filesystem;

class BindingTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dexorn-binding-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  TDbcConverterBinding Binding(const std::string& library) {
    return TDbcConverterBinding(library, [this](const std::string& m) { messages_.push_back(m); });
  }

  std::string dir_;
  std::vector<std::string> messages_;
};

TEST_F(BindingTest, MissingLibraryIsReportedOnceAndNeverRetried) {
  TDbcConverterBinding binding = Binding(File("Dexorn.so"));
  const std::string ldd = File("out.LDD");
  Write(ldd, "from an earlier import");
  binding.CallConvertDbcToLdd(File("in.dbc"), ldd);
  EXPECT_FALSE(binding.LoadDbcConverter());
  binding.CallConvertDbcToLdd(File("in.dbc"), ldd);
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
  EXPECT_TRUE(binding.LoadDbcConverter());
  EXPECT_EQ(messages_, std::vector<std::string>(2, "Error loading ConvertDBCToLDD from library Dexorn.DLL"));
}

TEST_F(BindingTest, PathOver255BytesIsRefusedBeforeAnythingHappens) {
  // 255 bytes would still do; 256 would reach the library cut.
  std::string deep = dir_;
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  fs::create_directories(deep);
  const std::string longLdd = deep + "/out.LDD";
  Write(longLdd, "keep");
  TDbcConverterBinding binding = Binding(File("Dexorn.so"));
  binding.CallConvertDbcToLdd(File("in.dbc"), longLdd);
  binding.CallConvertDbcToLdd(deep + "/in.dbc", File("out.LDD"));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "Path too long for the DBC conversion (more than 255 bytes): " + longLdd);
  EXPECT_EQ(messages_[1].rfind("Path too long for the DBC conversion", 0), 0u);
  EXPECT_TRUE(fs::exists(longLdd));
}

}  // namespace
