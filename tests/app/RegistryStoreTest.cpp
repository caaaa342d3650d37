/*
 * Checks a registry kept as an ini file: what one store object writes, a second object on the same
 * path reads back, so the tests compare both the answers of the calls and the raw bytes on disk.
 * TempHome has to come first in a test, because the file paths, including the one CurrentUser()
 * picks, lie below it. Key paths and value names match without regard to case.
 */
#include "platform/RegistryStore.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace RegistryStoreTestFile {

using platform::RegistryStore;

TEST(RegistryStore, ValuesRoundTripUnderCaseInsensitiveKeyPaths) {
  testsupport::TempHome home;
  RegistryStore reg(home.Path("config/Telvano/Registry.ini"));
  const std::string key = "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fMain";
  EXPECT_FALSE(reg.KeyExists(key));
  EXPECT_TRUE(reg.WriteInteger(key, "frmLeft", -12));
  EXPECT_TRUE(reg.WriteValue(key, "frmTimeStamp", "14.12.2024 13:58:00"));
  // Awkward bytes survive: CR, LF, "=", backslash, a Windows-1252 byte.
  const std::string odd = "a=b\\c\r\nd\xB0";
  // The name holds the separator "=" itself, so the reader must still be able to tell where the
  // name ends.
  EXPECT_TRUE(reg.WriteValue(key, "odd=name", odd));

  RegistryStore again(reg.FilePath());  // another program reading the same file
  EXPECT_TRUE(again.KeyExists("software/zorq brevik/programm/telvano/_notemplate/FMAIN"));
  EXPECT_TRUE(again.KeyExists("Software\\Zorq Brevik"));  // a parent key exists too
  EXPECT_EQ(again.ReadInteger(key, "FRMLEFT"), -12);
  EXPECT_EQ(again.ReadValue(key, "odd=name"), odd);
  EXPECT_FALSE(again.ReadInteger(key, "frmTimeStamp").has_value()) << "text is not an integer";
  EXPECT_FALSE(again.ReadValue(key, "missing").has_value());

  EXPECT_TRUE(again.DeleteValue(key, "frmleft"));
  // The deletion went through the other object, so reg must not answer from an earlier copy of its
  // own.
  EXPECT_FALSE(reg.ValueExists(key, "frmLeft"));
  // Deleting a parent takes its subtree along: key lies four levels below this path.
  EXPECT_TRUE(reg.DeleteKey("Software\\Zorq Brevik"));
  EXPECT_FALSE(reg.KeyExists(key));
}

TEST(RegistryStore, FileIsOwnerOnlyAndSectionsMirrorKeyPaths) {
  testsupport::TempHome home;
  RegistryStore own = RegistryStore::CurrentUser();
  EXPECT_EQ(own.FilePath(), home.Path("config/Telvano/Registry.ini"));
  // Separators are normalised: "Software/A//B\" becomes the section Software\A\B.
  ASSERT_TRUE(own.WriteInteger("Software/A//B\\", "v", 1));
  EXPECT_EQ(testsupport::ReadFile(own.FilePath()), "[Software\\A\\B]\r\nv=1\r\n\r\n");
  auto perms = std::filesystem::status(own.FilePath()).permissions() & std::filesystem::perms::all;
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(RegistryStore, SeveralValuesOfAKeyInOneRewrite) {
  testsupport::TempHome home;
  RegistryStore reg(home.Path("config/Telvano/Registry.ini"));
  ASSERT_TRUE(reg.WriteValue("K", "b", "old"));
  // The counter belongs to the class and may already be above zero, so only the difference counts.
  const auto before = RegistryStore::RewriteCount();
  ASSERT_TRUE(reg.WriteValues("K", {{"a", "1"}, {"B", "2"}, {"c", "x=y"}}));
  EXPECT_EQ(RegistryStore::RewriteCount() - before, 1u);
  EXPECT_EQ(testsupport::ReadFile(reg.FilePath()), "[K]\r\nb=2\r\na=1\r\nc=x=y\r\n\r\n")
      << "an existing value keeps its name and place";
}

TEST(RegistryStore, AStoreOfSecretsIsOwnerOnlyAfterEveryWriteAnOrdinaryOneKeepsItsMode) {
  testsupport::TempHome home;
  namespace fs = std::filesystem;
  const auto loose = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  for (bool secret : {true, false}) {
    const std::string file = home.Path(secret ? "config/Telvano/Secrets.ini" : "config/Telvano/Registry.ini");
    testsupport::WriteFile(file, "[Secrets]\r\nCodedSettingFileKey=k\r\n");
    // The mode is loosened after the file exists, so the write has to tighten it for secrets (0644
    // to 0600) and leave it alone otherwise.
    fs::permissions(file, loose);
    RegistryStore store(file, secret);
    ASSERT_TRUE(store.WriteValue("Secrets", "CodedSettingFileKey", "new key"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              secret ? fs::perms::owner_read | fs::perms::owner_write : loose)
        << file;
  }
}

}  // namespace RegistryStoreTestFile
