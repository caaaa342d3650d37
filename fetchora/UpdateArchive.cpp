/*
 * Unpacks a zip archive in two passes over its entries. The first turns every name into a path
 * below the folder and can refuse the archive while nothing has been written; the second creates
 * folders and writes files from those stored paths. A password failure comes back from
 * ExtractEntry as a result of its own, which Extract answers by asking for another password and
 * trying the same entry again. The password in use is state of the zip handle, so a new one also
 * serves the entries after it. Files finished before a stop or failure stay in the folder.
 */
#include "fetchora/UpdateArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "settings/FileHelpers.h"

namespace {

// Lets unique_ptr release the archive on every return path. zip_discard closes it without writing
// anything back, which suits an archive opened read-only.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

bool IsSymbolicLink(zip_t* z, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
  // For Unix entries the upper 16 bits of the attributes hold the file mode. 0xA1FF0000 shifts
  // down to 0xA1FF, whose type bits 0xA000 are S_IFLNK.
  return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// NeedPassword is kept apart from Failed because the caller can try again after the first, while
// the second ends the extraction.
enum class EntryResult { Ok, NeedPassword, Failed };

// Writes one entry to a temporary file beside its target and renames it
// into place once it was read completely (the CRC check included).
EntryResult ExtractEntry(zip_t* z, zip_uint64_t index, const std::string& target, std::string& error) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) {
    const int code = zip_error_code_zip(zip_get_error(z));
    zip_error_clear(z);
    if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD) return EntryResult::NeedPassword;
    error = zip_strerror(z);
    return EntryResult::Failed;
  }
  // The temporary file lies in the target's own folder, so the later rename stays on one file
  // system and replaces the target in one step. O_TRUNC empties a part file left by an earlier
  // attempt.
  std::string temp = target + ".~part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    zip_fclose(f);
    error = "cannot write " + temp;
    return EntryResult::Failed;
  }
  std::vector<char> buffer(65536);
  EntryResult result = EntryResult::Ok;
  for (;;) {
    const zip_int64_t n = zip_fread(f, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      const int code = zip_error_code_zip(zip_file_get_error(f));
      zip_stat_t st;
      // The encryption test separates two causes of the same error code: a CRC or inflate error in
      // an encrypted entry may come from a wrong password, but in a plain entry it means damaged
      // data, for which asking again would not help.
      const bool encrypted = zip_stat_index(z, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                             st.encryption_method != ZIP_EM_NONE;
      // The header check of the traditional encryption lets one wrong
      // password in 256 through; the data's CRC then fails.
      if (code == ZIP_ER_WRONGPASSWD || (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB)))
        result = EntryResult::NeedPassword;
      else {
        error = zip_file_strerror(f);
        result = EntryResult::Failed;
      }
      break;
    }
    const char* p = buffer.data();
    zip_int64_t left = n;
    // write may take fewer bytes than offered. If 40960 of 65536 are accepted, the next round
    // starts behind them with the remaining 24576.
    while (left > 0) {
      const ssize_t w = ::write(fd, p, static_cast<std::size_t>(left));
      if (w <= 0) {
        error = "cannot write " + temp;
        result = EntryResult::Failed;
        break;
      }
      p += w;
      left -= w;
    }
    // The break in the write loop leaves only that inner loop; this one ends the reading.
    if (result != EntryResult::Ok) break;
  }
  zip_fclose(f);
  // close comes first in the condition, so the descriptor is released after a failure too. An
  // error it reports may be a delayed write error, and it counts only when no earlier one has set
  // the text.
  if (::close(fd) != 0 && result == EntryResult::Ok) {
    error = "cannot write " + temp;
    result = EntryResult::Failed;
  }
  if (result == EntryResult::Ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    error = "cannot write " + target;
    result = EntryResult::Failed;
  }
  // Until the rename succeeds, an existing target keeps its old content; on failure just the part
  // file is removed.
  if (result != EntryResult::Ok) ::unlink(temp.c_str());
  return result;
}

}  // namespace

// Resolves the name part by part, taking both slash kinds as separators. "a/b/../c.txt" drops "b"
// and gives "a/c.txt"; "a/../../b" is refused because its second ".." finds no part left to drop.
// A colon in a kept part is refused as well. A name such as "./" gives an empty path, which
// Extract passes over.
std::optional<std::string> TUpdateArchive::EntryPathBelow(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      if (part.find(':') != std::string::npos) return std::nullopt;
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

TUpdateArchive::TResult TUpdateArchive::Extract(const std::string& archive, const std::string& folder,
                                                const std::string& password, const NeedPassword& needPassword,
                                                const Progress& progress, std::string& detail) {
  int errorCode = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(archive.c_str(), ZIP_RDONLY, &errorCode));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, errorCode);
    detail = zip_error_strerror(&e);
    zip_error_fini(&e);
    return TResult::Unreadable;
  }
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  std::vector<std::string> paths;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // An entry whose name cannot be read becomes an empty name, which EntryPathBelow refuses.
    const std::string name = raw ? raw : "";
    auto below = EntryPathBelow(name);
    if (!below || IsSymbolicLink(z.get(), static_cast<zip_uint64_t>(i))) {
      detail = name;
      return TResult::Refused;
    }
    paths.push_back(*below);
  }
  zip_set_default_password(z.get(), password.empty() ? nullptr : password.c_str());
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& rel = paths[static_cast<std::size_t>(i)];
    const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
    // The stored path no longer ends in a separator, so whether an entry is a folder must be read
    // from the archive's own name.
    const bool isFolder = raw && *raw && (std::string(raw).back() == '/' || std::string(raw).back() == '\\');
    if (rel.empty() || isFolder) {
      if (!rel.empty() && !ForceFolder(base + rel)) {
        detail = "cannot create " + base + rel;
        return TResult::WriteFailed;
      }
      if (progress) progress(static_cast<int>(i + 1), static_cast<int>(count));
      continue;
    }
    const std::string target = base + rel;
    const std::size_t sep = target.find_last_of('/');
    if (sep != std::string::npos && !ForceFolder(target.substr(0, sep + 1))) {
      detail = "cannot create " + target.substr(0, sep + 1);
      return TResult::WriteFailed;
    }
    for (;;) {
      std::string error;
      const EntryResult r = ExtractEntry(z.get(), static_cast<zip_uint64_t>(i), target, error);
      if (r == EntryResult::Ok) break;
      if (r == EntryResult::Failed) {
        detail = error;
        return TResult::WriteFailed;
      }
      // Without a callback, the first password failure stops the extraction.
      std::optional<std::string> next = needPassword ? needPassword() : std::nullopt;
      if (!next) return TResult::Stopped;
      zip_set_default_password(z.get(), next->empty() ? nullptr : next->c_str());
      // libzip keeps its own copy of the password, so this one can be overwritten straight away.
      std::fill(next->begin(), next->end(), '\0');
    }
    if (progress) progress(static_cast<int>(i + 1), static_cast<int>(count));
  }
  return TResult::Extracted;
}
