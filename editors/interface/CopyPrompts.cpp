/*
 * Keeps the prompt implementation in use and falls back to one that declines every question, so a
 * run without installed windows overwrites nothing it has to ask about here.
 */
#include "editors/interface/CopyPrompts.h"

namespace {

// Answers every question as a window closed without a button.
class TClosedPrompts : public TCopyPrompts {
 public:
  bool AskTempCompOverWrite(const TLoggerChannel&, const TLoggerChannel&) override { return false; }
  bool AskCrossCompOverWrite(const TLoggerChannel&, const TLoggerChannel&) override { return false; }
  TAskCopyDropAnswer AskCopyDrop() override { return cdaCancel; }
  bool ConfirmCopyDifferentFirmware(const std::string&) override { return false; }
  bool AskCanPortCopySource(TBasicLogger&, TBasicLogger&, int& CanPort) override {
    CanPort = -1;
    return false;
  }
  bool EditInterfaceModal(TBasicLogger&, int, int, int&) override { return false; }
  bool ShowMoveCanChannels(TBasicLogger&, int, int, bool) override { return false; }
};

TCopyPrompts*& Installed() {
  static TCopyPrompts* prompts = nullptr;
  return prompts;
}

}  // namespace

TCopyPrompts& CopyPrompts() {
  static TClosedPrompts closed;
  return Installed() ? *Installed() : closed;
}

// The pointer is not owned: the implementation must stay alive until another one is installed, and
// null brings the declining fallback back.
void SetCopyPrompts(TCopyPrompts* Prompts) { Installed() = Prompts; }
