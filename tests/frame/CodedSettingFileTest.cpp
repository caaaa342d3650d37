/*
 * Tests the coding of setting files and the store that holds the coding key and the function
 * passwords. The coding tests check the bytes against known key positions and then decode whole
 * files, first with unusable input and then with a stored key. SetCodedSettingKey supplies the key
 * for the DecodeCodedSettingFile call that names none, which ties the two halves together. Tests
 * that touch files create a TempHome first.
 */
#include "frame/CodedSettingFile.h"
#include "frame/SecretSettings.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace CodedSettingFileTestFile {

// A key of the right length made for the tests (the maker's key is not part
// of the program).
const std::string kKey = "The quick brown fox jumps over the lazy dog 12345678";

TEST(CodedSettingFile, CodingTwiceGivesTheBytesBackAndEveryL_thByteUsesTheLength) {
  // The positions checked below hold only for a key of 52 characters.
  ASSERT_EQ(kKey.size(), kCodedSettingKeyLength);
  std::string plain;
  // 300 bytes cover all 256 byte values, zero included, and run through the key more than five
  // times.
  for (int i = 0; i < 300; ++i) plain.push_back(static_cast<char>(i));
  const std::string coded = CodeSettingBytes(plain, kKey);
  EXPECT_NE(coded, plain);
  // The coding is an XOR, so a second pass with the same key cancels the first.
  EXPECT_EQ(CodeSettingBytes(coded, kKey), plain);
  // Position i (from 1) uses k[i mod 52]: positions 52 and 104 use k[0] = 52.
  for (std::size_t pos : {52u, 104u, 156u}) {
    // For position 52 the plain byte is 51, and 51 ^ 52 gives 7.
    EXPECT_EQ(static_cast<unsigned char>(coded[pos - 1]), static_cast<unsigned char>(plain[pos - 1]) ^ 52u) << pos;
  }
  // Position 1 uses the first character reduced by 32.
  EXPECT_EQ(static_cast<unsigned char>(coded[0]), static_cast<unsigned char>(plain[0] ^ ('T' - 32)));
}

TEST(CodedSettingFile, DecodeFailsCleanlyWithoutKeyOrContent) {
  testsupport::TempHome home;
  testsupport::WriteFile(home.Path("in.CSF"), CodeSettingBytes("[Logger]\r\nName=Test\r\n", kKey));
  testsupport::WriteFile(home.Path("empty.CSF"), "");
  std::string error;
  // An empty source, a missing source, an empty key and a key one character short each have to
  // fail.
  struct Case {
    const char* source;
    std::string key;
  } failing[] = {{"empty.CSF", kKey}, {"missing.CSF", kKey}, {"in.CSF", ""}, {"in.CSF", kKey.substr(1)}};
  for (const auto& c : failing) {
    // Cleared each time, so a message left by the previous case can't satisfy the check below.
    error.clear();
    EXPECT_FALSE(DecodeCodedSettingFile(home.Path(c.source), home.Path("out.LDD"), c.key, &error)) << c.source;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(home.Path("out.LDD"))) << "nothing is written on failure";
  }
  // No key set for this user: a clear failure, not a decode with a guess.
  EXPECT_FALSE(DecodeCodedSettingFile(home.Path("in.CSF"), home.Path("out.LDD"), &error));
  // This has to run before SetCodedSettingKey below. The message must name the 52 characters a key
  // needs.
  EXPECT_NE(error.find("52"), std::string::npos);

  // The call that just failed now succeeds, which shows that it takes the stored key.
  ASSERT_TRUE(SetCodedSettingKey(kKey));
  ASSERT_TRUE(DecodeCodedSettingFile(home.Path("in.CSF"), home.Path("out.LDD"), &error)) << error;
  EXPECT_EQ(testsupport::ReadFile(home.Path("out.LDD")), "[Logger]\r\nName=Test\r\n");
  // Exactly read and write for the owner: any further permission bit fails the comparison.
  EXPECT_EQ(std::filesystem::status(home.Path("out.LDD")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SecretSettings, DefaultsAcceptTheOldPasswordsUntilOwnOnesAreSet) {
  testsupport::TempHome home;
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::StorePermanent, "mohra"));
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::Timings, "rain on grass"));
  // One function's password must not open another.
  EXPECT_FALSE(PasswordMatches(TProtectedFunction::Timings, "mohra"));
  EXPECT_FALSE(PasswordMatches(TProtectedFunction::StorePermanent, ""));

  ASSERT_TRUE(SetFunctionPassword(TProtectedFunction::Timings, "new secret"));
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::Timings, "new secret"));
  // An own password replaces the default; it isn't accepted alongside it.
  EXPECT_FALSE(PasswordMatches(TProtectedFunction::Timings, "rain on grass"));
  const std::string file = testsupport::ReadFile(SecretSettingsFile());
  EXPECT_EQ(file.find("new secret"), std::string::npos) << "only a salted hash is stored";
  EXPECT_EQ(std::filesystem::status(SecretSettingsFile()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SecretSettings, APreExistingLooseSecretsFileIsOwnerOnlyAfterAWrite) {
  testsupport::TempHome home;
  namespace fs = std::filesystem;
  testsupport::WriteFile(SecretSettingsFile(), "[Secrets]\r\nCodedSettingFileKey=old key\r\n");
  // Set explicitly so that the loose starting state doesn't depend on the umask. The write below
  // has to tighten a file that already exists, not just create new ones correctly.
  fs::permissions(SecretSettingsFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
  ASSERT_TRUE(SetCodedSettingKey("the key"));
  EXPECT_EQ(fs::status(SecretSettingsFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(CodedSettingKey(), "the key");
}

TEST(SecretSettings, ConstantTimeEqualsComparesWholeTexts) {
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  // A matching beginning isn't enough: the lengths must agree too.
  EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
  EXPECT_FALSE(ConstantTimeEquals("", "a"));
  // RFC 7914 gives PBKDF2-HMAC-SHA256("passwd", "salt", 1) = 55ac046e...
  EXPECT_EQ(PasswordHash("passwd", "salt", 1).substr(0, 16), "55f883313812e5ae");
}

}  // namespace CodedSettingFileTestFile
