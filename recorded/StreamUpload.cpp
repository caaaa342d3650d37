#include "recorded/StreamUpload.h"

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "recorded/ReplayBlocks.h"

namespace {

std::string FolderOf(const std::string& file) {
  const std::string path = platform::NativePath(file);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Exists(const std::string& file) { return !file.empty() && platform::FindPathNoCase(file).has_value(); }

}  // namespace

TStreamUpload::TStreamUpload() {
  DDDStartFolder = GetStreamDDDPath();
  LddStartFolder = GetStreamLDDPath();
  DestDirEdit = (Translator ? Translator->TempPath() : std::string()) + "BuiltStream.DL";
}

void TStreamUpload::DDDChosen(const std::string& File) {
  DDDEdit = File;
  LddStartFolder = FolderOf(File);
  SetStreamDDDPath(LddStartFolder);
}

void TStreamUpload::LddChosen(const std::string& File) {
  LddEdit = File;
  SetStreamLDDPath(FolderOf(File));
}

TStreamUpload::TResult TStreamUpload::BuildClick() {
  FocusTo = TFocus::None;
  if (!Exists(DDDEdit)) {
    FocusTo = TFocus::DDD;
    ShowMessageHidingStatus("Calibration file not found!");
    return TResult::StayOpen;
  }
  if (!Exists(LddEdit)) {
    FocusTo = TFocus::Ldd;
    ShowMessageHidingStatus("Logger setting  file not found!");
    return TResult::StayOpen;
  }
  if (!BuildReplayBlocks(DDDEdit, LddEdit, DestDirEdit)) return TResult::Cancel;
  ShowMessageHidingStatus("Upload blocks built in " + platform::PathToText(DestDirEdit));
  return TResult::Ok;
}
