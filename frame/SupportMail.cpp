/*
 * Turns a list of files and some text into one call of the desktop's mail program. SendFilesByMail
 * first drops the secrets file, then attaches a single file directly or has ZipFilesForMail pack
 * the rest, and passes the result to MailSender. Packing reports its progress through the shared
 * status window. Failures come back as kMail codes, and a failed archive ends the send before the
 * mail program is started.
 */
#include "frame/SupportMail.h"

#include "frame/SecretSettings.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "platform/PathNames.h"
#include "platform/ProcessRunner.h"
#include "settings/FileHelpers.h"

#include <zip.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  // A path that cannot be resolved, such as that of a missing file, is returned unchanged, so
  // comparing still works on its spelling.
  return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The secrets file never leaves the machine.
std::vector<std::string> Mailable(const std::vector<std::string>& files) {
  // Both sides are resolved, so a relative name or a symbolic link that leads to the secrets file
  // is recognised too.
  const std::string secrets = RealPath(SecretSettingsFile());
  std::vector<std::string> out;
  for (const auto& f : files) {
    if (RealPath(f) != secrets) out.push_back(f);
  }
  return out;
}

bool PlainAddress(const std::string& a) {
  // A leading '-' would let the mail program read the address as an option.
  if (a.empty() || a.front() == '-') return false;
  for (unsigned char c : a) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '@' || c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool ZipFilesForMail(const std::string& archive, const std::vector<std::string>& files) {
  if (files.empty()) return false;
  SetWaitCursor(true);
  OpenProgressBarWindow("Packing files for email ...");
  SetProgressMax(static_cast<long long>(files.size()));
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  int added = 0;
  bool written = false;
  if (zip) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      SetProgressValue(static_cast<long long>(i + 1));
      const std::string& file = files[i];
      // The file is opened here, not when the archive is written: a file
      // that is gone or no plain file is skipped and the others still go.
      std::FILE* in = std::fopen(file.c_str(), "rb");
      struct stat st {};
      // fopen can succeed on a directory, so the type is checked on the open handle.
      if (in && (::fstat(::fileno(in), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(in);
        in = nullptr;
      }
      if (!in) continue;
      // From here the source owns the file handle; only when no source was made must it be closed
      // by hand. Start 0 and length -1 take the whole file.
      zip_source_t* source = zip_source_filep(zip, in, 0, -1);
      if (!source) {
        std::fclose(in);
        continue;
      }
      const std::string name = file.substr(file.find_last_of('/') + 1);
      // On success the archive owns the source; on failure it must be freed here. A second file
      // with the same base name is refused and left out.
      if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        continue;
      }
      ++added;
    }
    if (added > 0) {
      // The file contents are read and written only now. A failed zip_close leaves the archive
      // handle open, so it has to be discarded.
      written = zip_close(zip) == 0;
      if (!written) zip_discard(zip);
    } else {
      zip_discard(zip);
    }
  }
  CloseProgressWindow();
  SetWaitCursor(false);
  if (!written) ::unlink(archive.c_str());
  return written;
}

int SendFilesByMail(const std::string& recipientAddress, const std::vector<std::string>& bodyLines,
                    const std::vector<std::string>& givenFiles, bool zipSingleFile, const std::string& subject,
                    const std::string& zipName) {
  const std::vector<std::string> files = Mailable(givenFiles);
  std::string attachment;
  if (files.size() == 1 && !zipSingleFile) {
    attachment = files.front();
  } else if (!files.empty()) {
    const std::string folder = (Translator ? Translator->SystemPath() : GetDataFolder() + "System/") + "Mail";
    ForceFolder(folder);
    std::string name = platform::PathFromText(zipName);
    // Only the last extension is cut: "Report.v2.zip" becomes "Report.v2" and then
    // "Report.v2.Zip". A name that yields no usable path component becomes "Support".
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    name = platform::MakePathComponent(name).value_or("Support");
    attachment = platform::ResolvePathNoCase(folder + "/" + name + ".Zip");
    ::unlink(attachment.c_str());
    if (!ZipFilesForMail(attachment, files)) return kMailAttachmentWriteFailure;
  }
  std::string body;
  // Lines are joined by CR LF with none after the last. When no file is left, the message goes out
  // with text only.
  for (std::size_t i = 0; i < bodyLines.size(); ++i) body += (i ? "\r\n" : "") + bodyLines[i];
  return MailSender(subject, body, attachment, "", "", recipientAddress, recipientAddress);
}

int MailSender(const std::string& subject, const std::string& body, const std::string& attachment,
               const std::string& /*senderName*/, const std::string& /*senderAddress*/,
               const std::string& /*recipientName*/, const std::string& recipientAddress) {
  const std::string program = platform::FindExecutable("xdg-email");
  if (program.empty()) return kMailNoMailProgram;
  // Subject and body are converted from Windows-1252, while the attachment is a path and is passed
  // as it is.
  std::vector<std::string> args = {"--utf8", "--subject", platform::Cp1252ToUtf8(subject), "--body",
                                   platform::Cp1252ToUtf8(body)};
  if (!attachment.empty()) {
    args.push_back("--attach");
    args.push_back(attachment);
  }
  if (!recipientAddress.empty()) {
    if (!PlainAddress(recipientAddress)) return kMailUnknownRecipient;
    args.push_back(recipientAddress);
  }
  const platform::ProcessResult r = platform::RunProcess(program, args, true);
  if (!r.started) return kMailNoMailProgram;
  return r.finished && r.exitCode == 0 ? kMailSuccess : kMailFailure;
}
