// The channel editor's telemetry page: the warn and alarm borders as
// physical values, or the fields a description file lays over the four
// border words, and the mirrors of the alarm borders into the alarm group.
#include <cmath>
#include <limits>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ChannelSettModel.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/CustomIniFile.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
const char* const kBorderEdits[4] = {"TeleLowWarnBorderEdit", "TeleHighWarnBorderEdit", "TeleLowAlarmBorderEdit",
                                     "TeleHighAlarmBorderEdit"};

std::int32_t NearestWord(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::nearbyint(v));
}

float ChannelSettTeleFieldValue(const std::string& text) { return static_cast<float>(TextToReal(Trim(text))); }
}  // namespace

void TChannelSettModel::SetTelePictureMasks() {
  if (!Channel) return;
  // The format being edited on the parameter page, for a moment in the record.
  TFrmtRec& f = Channel->Data.Format.Format;
  const TFrmtRec kept = f;
  const auto byte = [](const std::string& t) {
    const std::int32_t v = TextToInt(Trim(t));
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  f.Post = byte(C("AfterEdit").Text);
  f.Pre = static_cast<std::uint8_t>(std::min(255, byte(C("BeforeEdit").Text) + 1));
  TeleMask = ChannelValueMask(Channel);
  f = kept;
  for (const char* n : kBorderEdits) C(n).MaxLength = static_cast<int>(TeleMask.size());
}

void TChannelSettModel::SetTeleSheet() {
  if (!Channel || !Logger) return;
  const TLoggerChannel& d = Channel->Data;
  TCtlState& page = C("TeleSheet");
  TeleFields.Loaded = false;
  teleShown_ = {};
  teleAlarmMirrored_[0] = teleAlarmMirrored_[1] = false;
  page.Visible = Logger->Setting.LoggerSetting.Comm.Adresse < 240 && !(d.Status.Typ & ChTypOutput);
  const TCustomIniFile& ini = TeleSheetIni();
  const std::string section = d.Name.Name.str();
  const bool described = ini.SectionExists(section);
  if (described) {
    const std::int32_t mask = HexTextToInt(Trim(ini.ReadString(section, "ChannelType", "FFFF")));
    page.Visible = (d.Status.Typ & mask) != 0;
  }
  if (!page.Visible) return;
  const std::array<std::int32_t, 4> words = {d.Params.MinWarn, d.Params.MaxWarn, d.Params.MinAlarm, d.Params.MaxAlarm};
  C("TeleWarnBox").Visible = C("TeleAlarmBox").Visible = !described;
  C("TeleParamBox").Visible = described;
  if (described) {
    C("NameEdit").Enabled = false;
    TeleFields.Load(ini, section, words, {}, 0, page.Tag, C("TeleParamBox").Tag);
    for (int i = 0; i < 16; ++i) {
      const TIniField& f = TeleFields.Fields[static_cast<std::size_t>(i)];
      TCtlState& label = C("TPLabel" + std::to_string(i + 1));
      TCtlState& field = C("TPField" + std::to_string(i + 1));
      label.Visible = field.Visible = f.Shown;
      label.Caption = f.Caption;
      field.Text = f.Text;
    }
    page.Caption = TeleFields.PageCaption;
    C("TeleParamBox").Caption = TeleFields.GroupCaption;
    return;
  }
  page.Caption = Translator ? Translator->GetFormString("fChannelSetting", page.Tag) : std::string();
  SetTelePictureMasks();
  teleCalibration_ = d.Calc.Calibration;
  teleWords_ = words;
  for (int i = 0; i < 4; ++i) {
    const std::string text = IniFieldText(TeleMask, CalibratedValue(d.Calc.Calibration, words[static_cast<std::size_t>(i)]));
    C(kBorderEdits[i]).Text = text;
    teleShown_[static_cast<std::size_t>(i)] = text;
  }
}

void TChannelSettModel::ReadTeleSheet(TLoggerChannel& d) {
  if (!C("TeleSheet").Visible) return;
  std::array<std::int32_t, 4> w = {d.Params.MinWarn, d.Params.MaxWarn, d.Params.MinAlarm, d.Params.MaxAlarm};
  if (C("TeleWarnBox").Visible) {
    // A border left as it was shown keeps its word: the shown text is
    // rounded to the display's decimals and would not give the digits back.
    const bool sameCalibration = d.Calc.Calibration == teleCalibration_;
    for (int i = 0; i < 4; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const std::string& text = C(kBorderEdits[i]).Text;
      const bool unchanged = sameCalibration && text == teleShown_[k] && &d == &Channel->Data;
      // The alarm group stores the alarm borders of a channel that has them
      // (raw in the alert layout, 0 for a border switched off): the page's
      // copy counts only when the user typed it here.
      const bool groupStores = i >= 2 && (d.Status.SubTyp & 0x10);
      if (groupStores && (unchanged || teleAlarmMirrored_[i - 2])) continue;
      w[k] = unchanged ? teleWords_[k] : NearestWord(UncalibratedValue(d.Calc.Calibration, ChannelSettTeleFieldValue(text)));
    }
  } else if (TeleFields.Loaded) {
    for (int i = 0; i < 16; ++i)
      TeleFields.Fields[static_cast<std::size_t>(i)].Text = C("TPField" + std::to_string(i + 1)).Text;
    TeleFields.Store(w);
  }
  d.Params.MinWarn = w[0], d.Params.MaxWarn = w[1], d.Params.MinAlarm = w[2], d.Params.MaxAlarm = w[3];
}

void TChannelSettModel::TeleLowAlarmBorderEditChange() {
  if (!Channel) return;
  const std::string text = C("TeleLowAlarmBorderEdit").Text;
  C("LowAlarmEdit").Text = text;
  teleAlarmMirrored_[0] = false;
  if (Channel->Data.Status.SubTyp & 0x10)
    C("LowAlarmCheckBox").Checked = GetDigitsOfChannelValue(ReferencedChannel(), ChannelSettTeleFieldValue(text)) != 0;
  NameEditChange("TeleLowAlarmBorderEdit");
  // The alarm group reports its border changes.
  PostChannelEvent(999, Channel);
}

void TChannelSettModel::TeleHighAlarmBorderEditChange() {
  if (!Channel) return;
  const std::string text = C("TeleHighAlarmBorderEdit").Text;
  C("HighAlarmEdit").Text = text;
  teleAlarmMirrored_[1] = false;
  if (Channel->Data.Status.SubTyp & 0x10) {
    T_Channel* ref = ReferencedChannel();
    if (GetDigitsOfChannelValue(ref, ChannelSettTeleFieldValue(text)) != 0) {
      C("ModeAlarmBox").Checked = true;
      C("LowAlarmCheckBox").Checked =
          GetDigitsOfChannelValue(ref, ChannelSettTeleFieldValue(C("TeleLowAlarmBorderEdit").Text)) != 0;
    }
    C("AlarmCheckBox").Checked = C("ModeAlarmBox").Checked;
  }
  NameEditChange("TeleHighAlarmBorderEdit");
  PostChannelEvent(999, Channel);
}
