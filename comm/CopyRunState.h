#pragma once
// The state of one copy run between channels or devices, shared by the copy
// commands and the overwrite and copy prompts they ask. Header only and
// widget-free, so the copy code reads it without linking the prompts.

// The answer of an overwrite prompt; taNone when it was closed without a button.
enum TAnswer { taNone, taYes, taYesAll, taNo, taNoall, taCancel };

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

  // At the start of every copy run: both overwrite answers asked anew (a
  // "No all" of an earlier run must not skip the compensation of a later
  // one). The confirmation stays remembered for the program run.
  void ResetCopyState() {
    TempCompAnswer = taNone;
    CrossCompAnswer = taNone;
  }
};

// The one state of the program run (GUI thread).
inline TCopyRunState& CopyRunState() {
  static TCopyRunState state;
  return state;
}
