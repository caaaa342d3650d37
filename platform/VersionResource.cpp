/*
 * Reads the version text an ELF binary carries in a note, without loading or running the file.
 * ReadVersionNote checks the ELF header, walks the section header table and passes the content of
 * each note section to FindInNotes, which looks for the first note with the right type and owner.
 * A bad header or table ends the search with std::nullopt, while an unusable section is only
 * skipped.
 */
#include "platform/VersionResource.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kNoteSection = 7;  // SHT_NOTE
constexpr std::uint32_t kVersionNoteType = 1;
constexpr char kOwner[] = "Telvano";
constexpr std::uint64_t kMaxNoteSection = 1 << 16;

// The caller must make sure that offset + size lies inside `bytes`. Starting at the last byte
// makes it the most significant one: 07 00 00 00 gives 7.
std::uint64_t ReadLe(const std::vector<unsigned char>& bytes, std::uint64_t offset, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[offset + static_cast<std::uint64_t>(i)];
  return value;
}

bool ReadAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size, std::vector<unsigned char>& out) {
  out.assign(size, 0);
  // A short read leaves the stream in a failed state in which seekg does nothing, and the section
  // loop goes on after one.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(in.gcount()) == size;
}

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
std::uint64_t Align4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

std::optional<std::string> FindInNotes(const std::vector<unsigned char>& notes) {
  std::uint64_t pos = 0;
  while (pos + 12 <= notes.size()) {
    const std::uint64_t nameSize = ReadLe(notes, pos, 4);
    const std::uint64_t descSize = ReadLe(notes, pos + 4, 4);
    const std::uint64_t type = ReadLe(notes, pos + 8, 4);
    const std::uint64_t nameAt = pos + 12;
    const std::uint64_t descAt = nameAt + Align4(nameSize);
    const std::uint64_t next = descAt + Align4(descSize);
    if (nameSize > notes.size() || descSize > notes.size() || next > notes.size()) return std::nullopt;
    // sizeof(kOwner) counts the closing NUL, as the name size in a note does: 8 for seven letters.
    if (type == kVersionNoteType && nameSize == sizeof(kOwner) &&
        std::memcmp(&notes[nameAt], kOwner, sizeof(kOwner)) == 0) {
      std::string text(reinterpret_cast<const char*>(&notes[descAt]), descSize);
      // Cuts the text at its first NUL, so a terminator counted in descSize does not end up in the
      // result.
      text.resize(std::strlen(text.c_str()));
      return text;
    }
    pos = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadVersionNote(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> header;
  if (!ReadAt(in, 0, 64, header)) return std::nullopt;
  if (std::memcmp(header.data(), "\x7F" "ELF", 4) != 0 || header[5] != 1) return std::nullopt;  // little-endian only
  const bool wide = header[4] == 2;
  if (!wide && header[4] != 1) return std::nullopt;
  const std::uint64_t sectionTable = wide ? ReadLe(header, 0x28, 8) : ReadLe(header, 0x20, 4);
  const std::uint64_t entrySize = ReadLe(header, wide ? 0x3A : 0x2E, 2);
  const std::uint64_t count = ReadLe(header, wide ? 0x3C : 0x30, 2);
  const std::uint64_t minEntry = wide ? 64 : 40;
  // An entry shorter than a full section header would let the field reads below run past the
  // table.
  if (sectionTable == 0 || entrySize < minEntry || entrySize > 256 || count == 0) return std::nullopt;

  std::vector<unsigned char> table;
  if (!ReadAt(in, sectionTable, entrySize * count, table)) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = i * entrySize;
    if (ReadLe(table, at + 4, 4) != kNoteSection) continue;
    const std::uint64_t offset = wide ? ReadLe(table, at + 0x18, 8) : ReadLe(table, at + 0x10, 4);
    const std::uint64_t size = wide ? ReadLe(table, at + 0x20, 8) : ReadLe(table, at + 0x14, 4);
    if (size == 0 || size > kMaxNoteSection) continue;
    std::vector<unsigned char> notes;
    if (!ReadAt(in, offset, size, notes)) continue;
    if (auto text = FindInNotes(notes)) return text;
  }
  return std::nullopt;
}

}  // namespace platform
