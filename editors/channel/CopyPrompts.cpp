/*
 * Asks the questions of a copy run through replaceable windows held in function-local statics, and
 * skips the window where an earlier answer or a setting already decides. The two overwrite
 * questions build their texts from both channel records and go through AskOverwrite, which writes
 * the answer into the copy run state. The firmware question can keep its answer there too, while
 * the drop question is asked afresh each time. Where a window is needed but none is installed, the
 * overwrite and firmware questions yield false and the drop question yields cdaCancel.
 */
#include "editors/channel/CopyPrompts.h"

#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "settings/LoggerChannel.h"
#include "settings/TextHelpers.h"

namespace {

TOverwriteWindow& OverwriteWindow() {
  static TOverwriteWindow w;
  return w;
}
TCopyDropWindow& CopyDropWindow() {
  static TCopyDropWindow w;
  return w;
}
TCopyConfirmWindow& CopyConfirmWindow() {
  static TCopyConfirmWindow w;
  return w;
}

// The design text stands in when there is no translator or it has no language file, so a prompt
// has its wording either way.
std::string CopyFormText(const std::string& form, int id, const char* design) {
  if (Translator && Translator->HasLanguageFile()) return Translator->GetFormString(form, id);
  return design;
}

// Steps shared by both overwrite prompts: a remembered "all" answers
// without a window; Cancel stops the copy run.
bool AskOverwrite(TAnswer& remembered, const TOverwritePrompt& prompt) {
  HideStatusWindow();
  // The reference leads into the run state, so what is stored here meets the next call: taYes or
  // taCancel is replaced by a new question, taYesAll and taNoall are kept.
  if (remembered != taYesAll && remembered != taNoall)
    remembered = OverwriteWindow() ? OverwriteWindow()(prompt) : taNone;
  const bool result = remembered == taYes || remembered == taYesAll;
  if (remembered == taCancel) CopyRunState().CopyAborted = true;
  RestoreStatusWindow();
  return result;
}

}  // namespace

void SetOverwriteWindow(TOverwriteWindow Window) { OverwriteWindow() = std::move(Window); }
// Returns a copy, so a caller can keep it and install it again after setting another window.
TOverwriteWindow CurrentOverwriteWindow() {
  return OverwriteWindow();
}
void SetCopyDropWindow(TCopyDropWindow Window) { CopyDropWindow() = std::move(Window); }
// Returns a reference to the installed window itself: after SetCopyDropWindow it shows the new
// one, so copy it to keep the old.
const TCopyDropWindow& CurrentCopyDropWindow() { return CopyDropWindow(); }
void SetCopyConfirmWindow(TCopyConfirmWindow Window) { CopyConfirmWindow() = std::move(Window); }
TCopyConfirmWindow CurrentCopyConfirmWindow() {
  return CopyConfirmWindow();
}

std::string TempCompText(const TLoggerChannel& r) {
  const TTempCorrection& t = r.TempCorrection;
  return "M1=" + std::to_string(t.M1) + ";  O1=" + std::to_string(t.O1) + ";  M2=" + std::to_string(t.M2) +
         ";  O2=" + std::to_string(t.O2);
}

std::string CrossCompText(const TLoggerChannel& r) {
  const TAccCompensation& a = r.AccCompensation;
  auto hex = [](std::int32_t v) { return IntToHexText(v, 8); };
  return "X=" + hex(a.CompX) + ";  Y=" + hex(a.CompY) + ";  Z=" + hex(a.CompZ);
}

bool AskTempCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) {
  const std::string form = "fAskTempCompOverWrite";
  TOverwritePrompt p{form, "Overwrite temperature compensation",
                     CopyFormText(form, 1001, "Do you want to overwrite the temperature compensation of channel") + " " +
                         std::string(OldRecord.Name.Name),
                     TempCompText(OldRecord),
                     CopyFormText(form, 1002, "with the temperature compensation of channel") + " " +
                         std::string(NewRecord.Name.Name),
                     TempCompText(NewRecord)};
  // Temperature and cross compensation have separate answers; "Yes all" for one does not settle
  // the other.
  return AskOverwrite(CopyRunState().TempCompAnswer, p);
}

bool AskCrossCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) {
  const std::string form = "fAskCrossCompOverWrite";
  TOverwritePrompt p{form, "Overwrite acc cross compensation",
                     CopyFormText(form, 1001, "Do you want to overwrite the acc cross compensation of channel") + " " +
                         std::string(OldRecord.Name.Name),
                     CrossCompText(OldRecord),
                     CopyFormText(form, 1002, "with the acc cross compensation of channel") + " " +
                         std::string(NewRecord.Name.Name),
                     CrossCompText(NewRecord)};
  return AskOverwrite(CopyRunState().CrossCompAnswer, p);
}

TAskCopyDropAnswer AskCopyDrop() { return CopyDropWindow() ? CopyDropWindow()() : cdaCancel; }

bool ConfirmCopyDifferentFirmware(QWidget* Owner, const std::string& Text) {
  // The setting is tested first, so it wins even over a remembered refusal.
  if (ParamHandler && ParamHandler->IniFile &&
      ParamHandler->IniFile->ReadBool("Special", "DoNotConfirmCopyOfDifferentFirmware", false))
    return true;
  TCopyRunState& s = CopyRunState();
  if (s.CopyConfirmRemembered) return s.CopyConfirmAnswer;
  TCopyConfirmPrompt p{Owner, Text, false};
  const bool result = CopyConfirmWindow() && CopyConfirmWindow()(p);
  // A "No" is remembered as well as a "Yes"; without a window the box stays false and nothing is
  // remembered.
  if (p.DontAskAgain) {
    s.CopyConfirmRemembered = true;
    s.CopyConfirmAnswer = result;
  }
  return result;
}
