/*
 * Records which files a folder holds before a run, so that MayExist can tell new names from old; a
 * listing that fails or breaks off counts as none.
 */
#include "recorded/RunFiles.h"

#include <filesystem>

void TRunFiles::ListFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  present_.clear();
  std::error_code ec;
  const fs::path base(folder);
  const fs::path listed = base.empty() ? fs::path(".") : base;
  fs::directory_iterator it(listed, ec);
  // A folder that cannot be listed: every name may exist.
  if (ec) {
    listed_ = false;
    return;
  }
  // The keys are spelled base / file name, so MayExist needs its paths in the same form.
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
    present_.insert((base / it->path().filename()).string());
  listed_ = !ec;
  if (ec) present_.clear();
}
