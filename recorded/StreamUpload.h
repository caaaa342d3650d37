#pragma once
// The decisions of the dialog that builds replay blocks for a stream
// upload: its starting values, what a chosen file changes, and what
// "Build blocks" does with the three fields. The dialog's widgets show the
// fields and call these.
#include <string>

class TStreamUpload {
 public:
  // Starting folders of the two file choices ([Recent] "StreamDDDPath",
  // "StreamLDDPath") and the destination: the temporary folder +
  // "BuiltStream.DL".
  TStreamUpload();

  // A ".DDD" file was chosen: it fills its field, its folder becomes the
  // start of the ".LDD" choice and is kept as "StreamDDDPath".
  void DDDChosen(const std::string& File);
  // A ".LDD" file was chosen: its folder is kept as "StreamLDDPath".
  void LddChosen(const std::string& File);

  // The "..." buttons: ask through the UI service and take the answer (a
  // cancelled prompt changes nothing). The folder choice makes the folder
  // of the field first, so that it can start there.
  void AskDDD();
  void AskLdd();
  void AskDestDir();

  enum class TResult { StayOpen, Ok, Cancel };
  enum class TFocus { None, DDD, Ldd };
  // "Build blocks": a missing input is reported and the dialog stays open
  // (the DDD field gets the focus for a missing calibration file);
  // otherwise the blocks are built, and a successful build is reported.
  TResult BuildClick();

  std::string DDDEdit, LddEdit, DestDirEdit;
  std::string DDDStartFolder, LddStartFolder;
  TFocus FocusTo = TFocus::None;
};
