#pragma once
// The state of one copy run between channels or devices, shared by the copy
// commands and the overwrite and copy prompts they ask. Header only and
// widget-free, so the copy code reads it without linking the prompts.
#include <string>

// The answer of an overwrite prompt; taNone when it was closed without a button.
enum TAnswer { taNone, taYes, taYesAll, taNo, taNoall, taCancel };

// The answer of the transfer-or-copy question.
enum TAskCopyDropAnswer { cdaTransferData, cdaCopy, cdaCancel };

struct TCopyRunState {
  // Set by Cancel in an overwrite prompt; the copy run stops.
  bool CopyAborted = false;
  // The remembered answers of the two overwrite prompts; "Yes all" and
  // "No all" keep answering without a window.
  TAnswer TempCompAnswer = taNone;
  TAnswer CrossCompAnswer = taNone;
  // "Do not ask again until restart" of the firmware confirmation.
  bool CopyConfirmRemembered = false;
  bool CopyConfirmAnswer = false;

  // A channel copy onto a CAN channel transfers the source value over the
  // CAN bus instead of copying the channel's properties.
  bool TransferOverCan = false;
  // The transfer-or-copy question was asked in this run.
  bool CopyDropAsked = false;
  // ChosenCanPort holds the source's CAN port (counted over its interfaces
  // of kinds 1, 4 and 6) through which transferred values are sent.
  bool CanPortChosen = false;
  int ChosenCanPort = 0;
  // The user agreed to go on without tables when none was free.
  bool TablesShortAnswered = false;
  // Missing table files were reported (1046/8007) in this run; their names,
  // each followed by ", ", newest first, until the main window shows them.
  bool MissingTablesPosted = false;
  std::string MissingTables;
  // The note that sampling rates cannot be matched was shown in this run.
  bool SamplingNoteShown = false;
  // The copy posts its event messages to the main window.
  bool CopyNotify = true;
  // The last channel copy placed one wide value into two 16-bit channels.
  bool PairSplit = false;

  // At the start of every copy run: both overwrite answers asked anew (a
  // "No all" of an earlier run must not skip the compensation of a later
  // one), and the run's remembered transfer, port, table and sampling
  // answers forgotten. The confirmation stays remembered for the program run.
  void ResetCopyState() {
    TempCompAnswer = taNone;
    CrossCompAnswer = taNone;
    TransferOverCan = false;
    CopyDropAsked = false;
    CanPortChosen = false;
    ChosenCanPort = 0;
    TablesShortAnswered = false;
    SamplingNoteShown = false;
  }
};

// The one state of the program run (GUI thread).
inline TCopyRunState& CopyRunState() {
  static TCopyRunState state;
  return state;
}
