/*
 * Checks entered passwords and access codes against hashed entries in an ini file, and keeps one
 * key text beside them. Setting and checking a password pass through the same normalising and the
 * same key derivation, so an entry can be recomputed from the rounds and salt it carries. Store()
 * builds a new store object for each read or write, so nothing is held in memory between calls.
 */
#include "frame/SecretSettings.h"

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <charconv>

namespace {

constexpr const char* kSection = "Secrets";
// Applies to new entries only. A stored entry names its own count, so changing this leaves
// existing passwords valid.
constexpr int kRounds = 20000;

// These names are the keys in the file. After a rename the old entry is no longer found, and the
// function falls back to its default.
const char* KeyOf(TProtectedFunction f) {
  switch (f) {
    case TProtectedFunction::StorePermanent: return "StorePermanentPassword";
    case TProtectedFunction::Timings: return "TimingsPassword";
    case TProtectedFunction::CcpFields: return "CcpFieldsCode";
    case TProtectedFunction::KitProperties: return "KitPropertiesCode";
  }
  return "";
}

// The values that were built into the program; they stay accepted until a
// password of one's own is set.
const char* DefaultOf(TProtectedFunction f) {
  switch (f) {
    case TProtectedFunction::StorePermanent: return "mohra";
    case TProtectedFunction::Timings: return "rain on grass";
    case TProtectedFunction::CcpFields: return "ZJQ";
    case TProtectedFunction::KitProperties: return "MURLEND";
  }
  return "";
}

bool IsAccessCode(TProtectedFunction f) {
  return f == TProtectedFunction::CcpFields || f == TProtectedFunction::KitProperties;
}

// Access codes are kept and compared in upper case (ASCII letters).
std::string Normalised(TProtectedFunction f, std::string_view text) {
  // Runs on both setting and checking, so for an access code "ab1" and "AB1" are the same; the
  // other passwords keep their case.
  std::string s(text);
  if (IsAccessCode(f))
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

platform::RegistryStore Store() { return platform::RegistryStore(SecretSettingsFile(), true); }

}  // namespace

std::string SecretSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
         "/Telvano/Secrets.ini";
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // Differences are gathered rather than returned at the first one, so the time taken does not
  // tell where the texts part. Unequal lengths start at 1, so "ab" against "abc" fails although
  // the common part agrees.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// PBKDF2 with HMAC-SHA-256, one block, as hex text.
std::string PasswordHash(std::string_view password, std::string_view salt, int rounds) {
  const QByteArray key(password.data(), static_cast<qsizetype>(password.size()));
  QByteArray block(salt.data(), static_cast<qsizetype>(salt.size()));
  // PBKDF2 appends the block number, big-endian, to the salt. One block of 32 bytes is all that is
  // needed here, giving 64 hex digits.
  block.append(QByteArray::fromHex("00000001"));
  QByteArray u = QMessageAuthenticationCode::hash(block, key, QCryptographicHash::Sha256);
  QByteArray t = u;
  // Starts at 1 because the HMAC above is already the first round; with rounds 1 the loop does not
  // run.
  for (int i = 1; i < rounds; ++i) {
    u = QMessageAuthenticationCode::hash(u, key, QCryptographicHash::Sha256);
    for (qsizetype j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
  }
  return t.toHex().toStdString();
}

// Stored form: rounds "$" salt (hex) "$" hash (hex).
bool PasswordMatches(TProtectedFunction function, std::string_view enteredText) {
  const std::string normalised = Normalised(function, enteredText);
  const std::string_view entered = normalised;
  auto stored = Store().ReadValue(kSection, KeyOf(function));
  if (!stored || stored->empty()) {
    const std::string def = DefaultOf(function);
    // Hashing both sides gives two texts of equal length to compare, whatever was typed.
    return ConstantTimeEquals(PasswordHash(entered, "default", 1), PasswordHash(def, "default", 1));
  }
  // With 20000 rounds and a 16-byte salt the first "$" is at 5 and the second at 38, after 32 salt
  // digits.
  auto first = stored->find('$');
  auto second = stored->find('$', first == std::string::npos ? 0 : first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;  // damaged entry opens nothing
  int rounds = 0;
  auto [p, ec] = std::from_chars(stored->data(), stored->data() + first, rounds);
  // The upper bound keeps a damaged count from holding the caller in the hash loop for a very long
  // time.
  if (ec != std::errc() || rounds < 1 || rounds > 10000000) return false;
  // Back to raw bytes, since SetFunctionPassword hashes the raw salt and not its hex text.
  QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(stored->substr(first + 1, second - first - 1)));
  return ConstantTimeEquals(PasswordHash(entered, salt.toStdString(), rounds), stored->substr(second + 1));
}

bool SetFunctionPassword(TProtectedFunction function, std::string_view passwordText) {
  const std::string normalised = Normalised(function, passwordText);
  const std::string_view password = normalised;
  // A fresh salt on each call, so setting the same password twice gives different entries.
  QByteArray salt(16, '\0');
  for (auto& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  const std::string entry = std::to_string(kRounds) + "$" + salt.toHex().toStdString() + "$" +
                            PasswordHash(password, salt.toStdString(), kRounds);
  return Store().WriteValue(kSection, KeyOf(function), entry);
}

std::optional<std::string> CodedSettingKey() {
  auto key = Store().ReadValue(kSection, "CodedSettingFileKey");
  if (!key || key->empty()) return std::nullopt;
  return key;
}

bool SetCodedSettingKey(std::string_view key) { return Store().WriteValue(kSection, "CodedSettingFileKey", key); }
