#pragma once
// "&Send supportmail to Zorq": every logger's setting and the program's
// files and logs go to the maker's support as one archive through the
// desktop's mail program. Widget-free; tests replace the hooks.
#include <functional>
#include <string>
#include <vector>

class TLoggerSystemCollection;

struct TSupportMailHooks {
  std::function<std::string()> SystemPath, AppDataPath;  // with a trailing "/"
  // The log as it stands goes into the log folder for the mail; the log
  // stays open, so what goes wrong next is logged too.
  std::function<void()> SaveLog;
  // SendFilesByMail's arguments.
  std::function<int(const std::string& Recipient, const std::vector<std::string>& Body,
                    const std::vector<std::string>& Files, bool ZipSingleFile, const std::string& Subject,
                    const std::string& ZipName)>
      Send;
};

// The support address: "Special" "SupportMailAddress" of the program settings.
std::string SupportMailAddress();

class TSupportMail {
 public:
  TSupportMail();
  TSupportMailHooks& Hooks() { return hooks_; }
  // False when the mail folder cannot be made (its message shown) or
  // nothing was sent.
  bool Send(TLoggerSystemCollection* Systems);

  // AppDataPath + Name, found without regard to case in each part of Name
  // ("Logs/TeleServer.bin"); "" when missing.
  static std::string FindAnyCase(const std::string& Folder, const std::string& Name);

 private:
  TSupportMailHooks hooks_;
};
