/*
 * Holds the fields of the block-building dialog and remembers the folders chosen in it. The
 * prompts hand their answers to DDDChosen and LddChosen, which fill the fields; BuildClick checks
 * both files and then passes the three fields to BuildReplayBlocks.
 */
#include "recorded/StreamUpload.h"

#include <filesystem>

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "recorded/ReplayBlocks.h"

namespace {

// Keeps the closing slash: dir/a.DDD gives dir/, and a bare file name gives an empty folder.
std::string FolderOf(const std::string& file) {
  const std::string path = platform::NativePath(file);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool UploadExists(const std::string& file) { return !file.empty() && platform::FindPathNoCase(file).has_value(); }

}  // namespace

TStreamUpload::TStreamUpload() {
  DDDStartFolder = GetStreamDDDPath();
  LddStartFolder = GetStreamLDDPath();
  DestDirEdit = (Translator ? Translator->TempPath() : std::string()) + "BuiltStream.DL";
}

void TStreamUpload::DDDChosen(const std::string& File) {
  DDDEdit = File;
  // Replaces the folder read from the settings, so the next setting file prompt starts beside the
  // calibration file.
  LddStartFolder = FolderOf(File);
  SetStreamDDDPath(LddStartFolder);
}

void TStreamUpload::LddChosen(const std::string& File) {
  LddEdit = File;
  SetStreamLDDPath(FolderOf(File));
}

void TStreamUpload::AskDDD() {
  platform::FilePrompt p;
  p.caption = "Calibration file (DDD file)";
  p.folder = DDDStartFolder;
  p.filter = "Calibration file|*.DDD|Any File|*.*";
  if (const auto f = platform::Ui().AskOpenFileName(p)) DDDChosen(*f);
}

void TStreamUpload::AskLdd() {
  platform::FilePrompt p;
  p.caption = "Logger setting file (LDD file)";
  p.folder = LddStartFolder;
  p.filter = "Logger setting file|*.LDD|Any File|*.*";
  if (const auto f = platform::Ui().AskOpenFileName(p)) LddChosen(*f);
}

void TStreamUpload::AskDestDir() {
  std::error_code ec;
  // A folder that cannot be made is passed over; the question is asked all the same.
  if (!DestDirEdit.empty()) std::filesystem::create_directories(DestDirEdit, ec);
  if (const auto f = platform::Ui().AskFolderName("Destination directory", DestDirEdit)) DestDirEdit = *f;
}

// The calibration file is checked first, so with both missing only that one is reported. A failed
// build closes with Cancel and shows no message here.
TStreamUpload::TResult TStreamUpload::BuildClick() {
  FocusTo = TFocus::None;
  if (!UploadExists(DDDEdit)) {
    FocusTo = TFocus::DDD;
    ShowMessageHidingStatus("Calibration file not found!");
    return TResult::StayOpen;
  }
  if (!UploadExists(LddEdit)) {
    FocusTo = TFocus::Ldd;
    ShowMessageHidingStatus("Logger setting  file not found!");
    return TResult::StayOpen;
  }
  if (!BuildReplayBlocks(DDDEdit, LddEdit, DestDirEdit)) return TResult::Cancel;
  ShowMessageHidingStatus("Upload blocks built in " + platform::PathToText(DestDirEdit));
  return TResult::Ok;
}
