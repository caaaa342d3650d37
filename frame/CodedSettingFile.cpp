/*
 * Turns a coded setting file into a plain one by XOR with a repeating key. The short
 * DecodeCodedSettingFile fetches the user's key and hands it to the long one, which checks its
 * length, reads the whole source into memory, decodes it through CodeSettingBytes and writes a
 * fresh target. A target that could not be written completely is removed, so callers find either
 * the whole file or none.
 */
#include "frame/CodedSettingFile.h"

#include "frame/SecretSettings.h"
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

std::string CodedSettingKeyBytes(std::string_view keyText) {
  std::string k(1, static_cast<char>(keyText.size() & 0xFF));
  // The subtraction wraps within a byte: 'A' (65) gives 33, and a character below 32 gives a high
  // value.
  for (char c : keyText) k.push_back(static_cast<char>(static_cast<unsigned char>(c) - 32));
  return k;
}

std::string CodeSettingBytes(std::string_view bytes, std::string_view keyText) {
  // Without a key the bytes pass unchanged; this also keeps the modulo below from dividing by
  // zero.
  if (keyText.empty()) return std::string(bytes);
  const std::string k = CodedSettingKeyBytes(keyText);
  const std::size_t length = keyText.size();
  std::string out(bytes);
  // Counting starts at 1, so with 52 characters byte 1 takes k[1], byte 51 takes k[51] and byte 52
  // takes k[0], the length.
  for (std::size_t i = 1; i <= out.size(); ++i) {
    out[i - 1] = static_cast<char>(static_cast<unsigned char>(out[i - 1]) ^ static_cast<unsigned char>(k[i % length]));
  }
  return out;
}

bool DecodeCodedSettingFile(const std::string& source, const std::string& target, std::string_view keyText,
                            std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (keyText.size() != kCodedSettingKeyLength)
    return fail("The key for coded setting files is not set or not 52 characters long!");
  // A source that can't be opened reads as no bytes, so it ends in the same message as an empty
  // one.
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return fail("Coded setting file " + source + " is missing or empty!");
  const std::string plain = CodeSettingBytes(bytes, keyText);
  ::unlink(target.c_str());  // replaced by a new owner-only file, never written through a link
  // O_EXCL makes the open fail if something has taken the name again since the unlink.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Could not write " + target + "!");
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from where it stopped.
  while (done < plain.size()) {
    ssize_t n = ::write(fd, plain.data() + done, plain.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that the descriptor is released even after a short
  // write.
  const bool ok = ::close(fd) == 0 && done == plain.size();
  if (!ok) {
    ::unlink(target.c_str());
    return fail("Could not write " + target + "!");
  }
  return true;
}

bool DecodeCodedSettingFile(const std::string& source, const std::string& target, std::string* error) {
  // An unset key becomes an empty text, which the length check refuses.
  return DecodeCodedSettingFile(source, target, CodedSettingKey().value_or(std::string()), error);
}
