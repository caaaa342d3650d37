// The channel editor's temperature compensation page and the CCP fields of
// its parameter page: loading and write-back of the four correction words.
#include <fstream>
#include <limits>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
std::int32_t WordText(const std::string& text) {
  // The formula edits hold signed 32-bit words; anything beyond is held at
  // the nearest limit.
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

const char* const kFormulaEdits[4] = {"TCM1Edit", "TCO1Edit", "TCM2Edit", "TCO2Edit"};
}  // namespace

bool TChannelSettModel::IsCcpChannel() const {
  if (!Channel) return false;
  const TStatus& s = Channel->Data.Status;
  return (s.Typ & (ChTypCanIn | ChTypCanOut)) && (s.SubTyp & 0x1000);
}

bool TChannelSettModel::IsCalcMuxChannel() const {
  if (!Channel) return false;
  const TStatus& s = Channel->Data.Status;
  return (s.Typ & ChTypCalc) && (s.Mode & 0x400);
}

void TChannelSettModel::SetTempCompSheet() {
  if (!Channel) return;
  const TLoggerChannel& d = Channel->Data;
  const TTempCorrection& t = d.TempCorrection;
  TCtlState& page = C("TempCompSheet");
  TempCompFields.Loaded = false;
  if (IsCcpChannel()) {
    page.Visible = false;
    const TCcpFields ccp = TCcpFields::Load(t);
    C("CCPMemAddressEdit").Text = ccp.MemAddress;
    C("CCPDaqNumberEdit").Text = ccp.DaqNumber;
    C("CCPMaskEdit").Text = ccp.Mask;
  } else {
    page.Visible = t.GotTempCorrection;
  }
  if ((d.Status.Typ & ChTypDigital) && (d.Status.SubTyp & 0x2000)) page.Visible = false;
  if (!page.Visible) return;
  C("NewTempCompBox").Visible = false;
  if (IsCalcMuxChannel()) {
    C("TempCompBox").Visible = false;
    C("CalcMuxGroup").Visible = true;
    return;
  }
  C("TempCompBox").Visible = true;
  C("CalcMuxGroup").Visible = false;
  const std::string section = d.Name.Name.str();
  if (TempCompFields.Load(TempCompIni(), section, {t.M1, t.O1, t.M2, t.O2}, {}, C("TempCompButton").Tag, page.Tag,
                          C("TempCompBox").Tag)) {
    // The name is the key of the description: it must not change here.
    C("NameEdit").Enabled = false;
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

void TChannelSettModel::SetTempCompLabels() {
  if (!Channel) return;
  const TTempCorrection& t = Channel->Data.TempCorrection;
  const TTempCompModel m(t.M1, t.O1, t.M2, t.O2);
  C("Mul_M_Label").Caption = m.MulMText();
  C("Off_M_Label").Caption = m.OffMText();
  C("Mul_O_Label").Caption = m.MulOText();
  TempCharts = m.Charts(Channel->Data.Status.Resolution);
}

void TChannelSettModel::ReadTempCompSheet(TLoggerChannel& d) {
  if (!Channel) return;
  TTempCorrection& t = d.TempCorrection;
  if (IsCalcMuxChannel()) {
    // The multiplex byte table is written by its own group.
  } else if (C("TempCompSheet").Visible) {
    if (TempCompFields.Loaded) {
      for (int i = 0; i < 16; ++i)
        TempCompFields.Fields[static_cast<std::size_t>(i)].Text = C("TCField" + std::to_string(i + 1)).Text;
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
  if (IsCcpChannel()) {
    const TCcpFields ccp{C("CCPMemAddressEdit").Text, C("CCPDaqNumberEdit").Text, C("CCPMaskEdit").Text};
    ccp.Store(t);
  }
}

void TChannelSettModel::LineFileReadButtonClick() {
  if (!Channel || TempCompFields.ButtonAction != TSheetButtonAction::LineFileRead) return;
  platform::FilePrompt prompt;
  prompt.folder = SettingsServices().EventPath();
  prompt.filter = "Line file|*.line";
  const auto chosen = platform::Ui().AskOpenFileName(prompt);
  if (!chosen) return;
  std::ifstream in(*chosen, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!TempCompFields.ApplyLineFile(lines)) return;
  for (int i = 0; i < 2; ++i)
    C("TCField" + std::to_string(i + 1)).Text = TempCompFields.Fields[static_cast<std::size_t>(i)].Text;
  NameEditChange("TempCompButton");
}
