// Stand-in for the file-selection library: the user picks one measurement
// folder below the start folder.
#include "platform/Cp1252.h"
#include "platform/HelperLibraryAbi.h"
#include "platform/HelperLibraryCommon.h"

#include <QFileDialog>

#include <cstring>
#include <string>

TELVANO_HELPER_HANDSHAKE

extern "C" __attribute__((visibility("default"))) std::int32_t Choose_Measurements(
    const char* caption, const char* /*filters*/, std::int32_t /*options*/, const char* startFolder, char* result,
    std::int32_t resultSize) {
  if (!result || resultSize <= 0) return -1;
  // Cleared first, so the later returns of 0 and -1 leave the caller an empty string.
  result[0] = 0;
  // Without widgets the caller gets the same 0 as for a cancelled dialog.
  if (!helperlib::HasWidgets()) return 0;
  QString folder = QFileDialog::getExistingDirectory(
      helperlib::HostWindow(), QString::fromStdString(platform::Cp1252ToUtf8(caption ? caption : "")),
      QString::fromStdString(platform::Cp1252ToUtf8(startFolder ? startFolder : "")));
  if (folder.isEmpty()) return 0;
  std::string text = platform::Utf8ToCp1252(folder.toStdString()) + "\r\n";
  // The size covers the converted bytes and CR LF but not the closing zero, hence >=: "/data/m1"
  // makes 10 bytes and needs a resultSize of at least 11.
  if (static_cast<std::int32_t>(text.size()) >= resultSize) return -1;
  std::memcpy(result, text.c_str(), text.size() + 1);
  return 1;
}
