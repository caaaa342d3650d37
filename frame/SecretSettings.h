#pragma once
// Settings that are secrets: the two function passwords and the key of the
// coded setting files. They live in an owner-only file of their own in the
// user's config folder ("<XDG config>/Telvano/Secrets.ini"), which support
// mail never sends and nothing logs. Passwords are kept as salted hashes
// and compared in constant time; a password never set accepts its
// historical default.
#include <optional>
#include <string>
#include <string_view>

// CcpFields and KitProperties are the access codes of two service keys of
// the main window; they are compared in upper case.
enum class TProtectedFunction { StorePermanent, Timings, CcpFields, KitProperties };

std::string SecretSettingsFile();

// True when the entered text is the function's password.
bool PasswordMatches(TProtectedFunction function, std::string_view entered);
// Stores a new password (salted hash); false when the file cannot be written.
bool SetFunctionPassword(TProtectedFunction function, std::string_view password);

// The key text of the coded setting files; nothing when none is set.
std::optional<std::string> CodedSettingKey();
bool SetCodedSettingKey(std::string_view key);

// Helpers, exposed for tests.
std::string PasswordHash(std::string_view password, std::string_view salt, int rounds);
bool ConstantTimeEquals(std::string_view a, std::string_view b);
