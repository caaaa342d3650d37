#pragma once
// Coded setting files (".CSF"): a plain setting file combined byte by byte
// with a repeating key by XOR; the same operation codes and decodes. The
// key text (52 characters) is a secret setting of the user
// (SecretSettings.h); the program carries none.
#include <string>
#include <string_view>

constexpr std::size_t kCodedSettingKeyLength = 52;

// The key stream k[0..L]: k[0] = L, k[i] = text[i-1] - 32.
std::string CodedSettingKeyBytes(std::string_view keyText);

// Codes (or decodes) bytes with a key text of any positive length: byte i
// (counted from 1) XOR k[i mod L].
std::string CodeSettingBytes(std::string_view bytes, std::string_view keyText);

// Decodes source into target (created owner-only, replacing it). False when
// the key is not set or not 52 characters long, the source is missing or
// empty, or the target cannot be written; error then says why.
bool DecodeCodedSettingFile(const std::string& source, const std::string& target, std::string* error = nullptr);
bool DecodeCodedSettingFile(const std::string& source, const std::string& target, std::string_view keyText,
                            std::string* error);
