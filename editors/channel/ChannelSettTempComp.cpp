// The channel editor's temperature compensation page and the CCP fields of
// its parameter page: loading and write-back of the four correction words.
#include <fstream>
#include <limits>

#include "comm/BasicLogger.h"
#include "frame/Translator.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "editors/channel/ChannelSettModel.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
// Reads a leading decimal number and ignores whatever follows it: "12abc" gives 12, and text that
// does not start with a number gives 0, as strtoll does.
std::int32_t WordText(const std::string& text) {
  // The formula edits hold signed 32-bit words; anything beyond is held at
  // the nearest limit.
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  // strtoll stops at its own 64-bit limits, so even a thirty-digit number keeps its sign and ends
  // at the right 32-bit limit below; "3000000000" becomes 2147483647.
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The language file's section of the main window's form texts: its class
// name without the leading "T".
constexpr char kMainFormSection[] = "fMarvekMain";

// In the order M1, O1, M2, O2, the same as the word array in SetTempCompSheet; changing only one
// of them would show words in the wrong edits.
const char* const kFormulaEdits[4] = {"TCM1Edit", "TCO1Edit", "TCM2Edit", "TCO2Edit"};
}  // namespace

// For such a channel the four correction words are shown and stored as the CCP fields, so the page
// that would show them as a correction stays hidden.
bool TChannelSettModel::IsCcpChannel() const {
  if (!Channel) return false;
  const TStatus& s = Channel->Data.Status;
  return (s.Typ & (ChTypCanIn | ChTypCanOut)) && (s.SubTyp & 0x1000);
}

// Loading and write-back both ask this, so the group that was filled is also the one that is
// stored.
bool TChannelSettModel::IsCalcMuxChannel() const {
  if (!Channel) return false;
  const TStatus& s = Channel->Data.Status;
  return (s.Typ & ChTypCalc) && (s.Mode & 0x400);
}

// Shows the correction words in one of three ways, tried in this order: the CalcMux group, the
// fields of a description section named after the channel, and the plain formula editor. The boxes
// of the other two ways are hidden each time, because the controls still carry the state of the
// channel shown before.
void TChannelSettModel::SetTempCompSheet() {
  if (!Channel) return;
  const TLoggerChannel& d = Channel->Data;
  const TTempCorrection& t = d.TempCorrection;
  TCtlState& page = C("TempCompSheet");
  // Cleared before the early returns below; otherwise ReadTempCompSheet could store the
  // description fields of the channel shown before into this one.
  TempCompFields.Loaded = false;
  CalcMux.Filled = false;
  if (IsCcpChannel()) {
    page.Visible = false;
    const TCcpFields ccp = TCcpFields::Load(t);
    C("CCPMemAddressEdit").Text = ccp.MemAddress;
    C("CCPDaqNumberEdit").Text = ccp.DaqNumber;
    C("CCPMaskEdit").Text = ccp.Mask;
  } else {
    page.Visible = t.GotTempCorrection;
  }
  // This test can only hide the page: a digital channel with this bit loses it even when
  // GotTempCorrection is set.
  if ((d.Status.Typ & ChTypDigital) && (d.Status.SubTyp & 0x2000)) page.Visible = false;
  if (!page.Visible) return;
  C("NewTempCompBox").Visible = false;
  if (IsCalcMuxChannel()) {
    C("TempCompBox").Visible = false;
    C("CalcMuxGroup").Visible = true;
    SetCalcMuxGroup();
    return;
  }
  C("TempCompBox").Visible = true;
  C("CalcMuxGroup").Visible = false;
  const std::string section = d.Name.Name.str();
  // The words go in as M1, O1, M2, O2 and ReadTempCompSheet takes them back from Store in the same
  // order.
  if (TempCompFields.Load(TempCompIni(), section, {t.M1, t.O1, t.M2, t.O2}, {}, C("TempCompButton").Tag, page.Tag,
                          C("TempCompBox").Tag)) {
    // The name is the key of the description: it must not change here.
    C("NameEdit").Enabled = false;
    // Controls count from 1 and fields from 0: Fields[0] fills TCLabel1 and TCField1, Fields[15]
    // fills TCLabel16 and TCField16.
    for (int i = 0; i < 16; ++i) {
      const TIniField& f = TempCompFields.Fields[static_cast<std::size_t>(i)];
      TCtlState& label = C("TCLabel" + std::to_string(i + 1));
      TCtlState& field = C("TCField" + std::to_string(i + 1));
      label.Visible = field.Visible = f.Shown;
      label.Caption = f.Caption;
      field.Text = f.Text;
      field.MaxLength = static_cast<int>(f.Mask.size());
    }
    C("TempCompButton").Visible = TempCompFields.ButtonVisible;
    C("TempCompButton").Caption = TempCompFields.ButtonCaption;
    page.Caption = TempCompFields.PageCaption;
    C("TempCompBox").Caption = TempCompFields.GroupCaption;
    return;
  }
  page.Caption = SettingsServices().TranslatorText(4000500);
  // The formula editor.
  C("TempCompBox").Visible = false;
  C("NewTempCompBox").Visible = true;
  const std::int32_t w[4] = {t.M1, t.O1, t.M2, t.O2};
  for (int i = 0; i < 4; ++i) C(kFormulaEdits[i]).Text = std::to_string(w[i]);
  SetTempCompLabels();
}

// Works from the words in the record, not from the edits, so typed text shows in the labels and
// charts only after it has been written to the record.
void TChannelSettModel::SetTempCompLabels() {
  if (!Channel) return;
  const TTempCorrection& t = Channel->Data.TempCorrection;
  const TTempCompModel m(t.M1, t.O1, t.M2, t.O2);
  C("Mul_M_Label").Caption = m.MulMText();
  C("Off_M_Label").Caption = m.OffMText();
  C("Mul_O_Label").Caption = m.MulOText();
  TempCharts = m.Charts(Channel->Data.Status.Resolution);
}

// Which fields are read depends on the model's Channel and on the page's visibility, while the
// words go into d, which can be a different record. A hidden page changes no correction word,
// apart from the CalcMux and CCP cases.
void TChannelSettModel::ReadTempCompSheet(TLoggerChannel& d) {
  if (!Channel) return;
  TTempCorrection& t = d.TempCorrection;
  if (IsCalcMuxChannel()) {
    ReadCalcMuxGroup(d);
  } else if (C("TempCompSheet").Visible) {
    if (TempCompFields.Loaded) {
      for (int i = 0; i < 16; ++i)
        TempCompFields.Fields[static_cast<std::size_t>(i)].Text = C("TCField" + std::to_string(i + 1)).Text;
      // Starts from the words already in d, so that whatever Store leaves alone goes back
      // unchanged.
      std::array<std::int32_t, 4> w = {t.M1, t.O1, t.M2, t.O2};
      TempCompFields.Store(w);
      t.M1 = w[0], t.O1 = w[1], t.M2 = w[2], t.O2 = w[3];
    } else {
      t.M1 = WordText(C("TCM1Edit").Text);
      t.O1 = WordText(C("TCO1Edit").Text);
      t.M2 = WordText(C("TCM2Edit").Text);
      t.O2 = WordText(C("TCO2Edit").Text);
    }
  }
  // Comes last, so that the CCP edits have the final say on the correction words.
  if (IsCcpChannel()) {
    const TCcpFields ccp{C("CCPMemAddressEdit").Text, C("CCPDaqNumberEdit").Text, C("CCPMaskEdit").Text};
    ccp.Store(t);
  }
}

// Acts only when the loaded description gave the button this action. A cancelled prompt or a file
// that ApplyLineFile refuses leaves the edits as they were and reports no change.
void TChannelSettModel::LineFileReadButtonClick() {
  if (!Channel || TempCompFields.ButtonAction != TSheetButtonAction::LineFileRead) return;
  platform::FilePrompt prompt;
  prompt.folder = SettingsServices().EventPath();
  prompt.filter = "Line file|*.line";
  const auto chosen = platform::Ui().AskOpenFileName(prompt);
  if (!chosen) return;
  // A file that cannot be opened simply gives no lines. In binary mode a line ending in CR LF
  // keeps its CR, since getline cuts only at the LF.
  std::ifstream in(*chosen, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!TempCompFields.ApplyLineFile(lines)) return;
  // The first two values must reach the edits, because ReadTempCompSheet overwrites the field
  // texts with the edits' text before storing.
  for (int i = 0; i < 2; ++i)
    C("TCField" + std::to_string(i + 1)).Text = TempCompFields.Fields[static_cast<std::size_t>(i)].Text;
  NameEditChange("TempCompButton");
}

void TChannelSettModel::SetCalcMuxGroup() {
  if (!Channel || !Logger) return;
  const TLoggerChannel& d = Channel->Data;
  const auto mainForm = [](int n) { return Translator ? Translator->GetFormString(kMainFormSection, n) : std::string(); };
  C("TempCompSheet").Caption = mainForm(508200);
  std::int32_t id = 0;
  bool extended = false;
  GetCalcMuxMessageId(Logger->Setting.InterfaceSetting, d.Params.P3, d.User.PosInRARecord, id, extended);
  const std::string idText = CalcMuxIdText(id, extended);
  C("IDLabel").Caption = idText;
  C("CalcMuxGroup").Caption = mainForm(C("CalcMuxGroup").Tag) + " " + idText;
  std::vector<TCalcMuxSource> sources;
  // The position in this list is the channel's index in the logger; without a channel list the
  // sources and the boxes stay empty.
  if (const T_Channels* chs = Logger->Channels())
    for (int i = 0; i < chs->Count(); ++i)
      sources.push_back({chs->GetObject(i)->Data.Name.Name.str(), chs->GetObject(i)->Data.Status.Resolution});
  CalcMux.Load(d, sources);
  // All eight boxes get the same list in source order, so an item's index is the source's index:
  // index 2 reads "(Ch 3)". The lists must be filled before ShowCalcMuxBytes sets ItemIndex.
  for (int n = 1; n <= 8; ++n) {
    TCtlState& box = C("CalcMuxChannelBox" + std::to_string(n));
    box.Items.clear();
    for (std::size_t i = 0; i < sources.size(); ++i)
      box.Items.push_back(sources[i].Name + "  (Ch " + std::to_string(i + 1) + ")");
  }
  ShowCalcMuxBytes();
}

// Brings the state held in CalcMux to the controls. Each of the eight bytes is either a counter or
// a part of a channel, and only the controls of the one kind are visible.
void TChannelSettModel::ShowCalcMuxBytes() {
  for (int n = 1; n <= 8; ++n) {
    const TCalcMuxByte& b = CalcMux.Bytes[static_cast<std::size_t>(n - 1)];
    const std::string k = std::to_string(n);
    C("CalcMuxCounterBox" + k).Checked = b.IsCounter;
    C("CalcMuxCounterEdit" + k).Visible = b.IsCounter;
    C("CalcMuxCounterEdit" + k).Text = b.CounterText;
    C("CalcMuxChannelBox" + k).Visible = !b.IsCounter;
    C("CalcMuxChannelBox" + k).ItemIndex = b.Channel;
    for (int j = 0; j < 4; ++j) {
      TCtlState& r = C("CalcMuxByte" + std::to_string(j) + "Button" + k);
      r.Visible = !b.IsCounter;
      r.Enabled = b.ByteEnabled[static_cast<std::size_t>(j)];
      // At most one of the four buttons is checked; a Selector outside 0 to 3 checks none.
      r.Checked = j == b.Selector;
    }
    C("CalcMuxUsageLabel" + k).Caption = b.Usage;
  }
}

void TChannelSettModel::ReadCalcMuxGroup(TLoggerChannel& d) { CalcMux.Store(d); }
