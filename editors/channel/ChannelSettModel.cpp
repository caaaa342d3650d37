/*
 * Keeps the state and the decisions of a channel editor apart from its widgets: a map of named
 * control states (text, tick, enabled, visible, picture) that a host shows and feeds with the
 * user's actions. SetData fills the states from a channel record, the handlers behind EditText,
 * Click, Select and Press change them and partly write the record at once, and GetData turns the
 * states back into the record. CodedChange is the guard they share: while it is set, a change
 * counts as the program's own and most handlers stop early. The last store wins for P1 to P3 and
 * the format, so the order of the steps in SetData and GetData matters. Comparing records and
 * undoing a cancelled edit rest on a copy taken when editing begins.
 */
#include "editors/channel/ChannelSettModel.h"

#include <bit>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SettingReadSteps.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelDef.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ValuePrompts.h"
#include "frame/HelperLibraries.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "settings/AnalyzerChannels.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/OversamplingRule.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"
#include "settings/TextHelpers.h"

// The constructor adds the pages in this order and pairs them by index with its array of captions,
// so a page inserted here needs its caption at the same place there. The names double as keys into
// the control map.
const char* const ChannelSettPages[11] = {"GeneralSeite", "AnalyseSeite",  "FixFormulaSheet", "ParameterSeite",
                                          "DataTypeSheet", "TempCompSheet", "AccCompSheet",    "TeleSheet",
                                          "AdditionalSheet", "SensorSheet", "LEDSheet"};
// Lives outside the model, so the page chosen last outlasts the editor that set it. PageChanged
// writes it; it is empty until a first page change.
std::string LastChannelSettPage;

namespace {
std::string T(int n) { return SettingsServices().TranslatorText(n); }

// Strips blanks, tabs, CR and LF from both ends and leaves inner ones alone. A text made of
// nothing else gives an empty string, which callers test to tell "nothing entered" from a number.
std::string ChannelSettModelTrim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Works byte by byte, and the detour over unsigned char is needed because toupper is undefined for
// negative values, which a plain char above 127 can be. Meant for comparing with plain words such
// as "REMAIN" or "EMPTY".
std::string ChannelSettModelUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number typed into a field; "," counts as the decimal separator; 0 for
// anything that is no number.
double ToFloat(const std::string& text) {
  std::string t = ChannelSettModelTrim(text);
  for (char& c : t)
    if (c == ',') c = '.';
  if (t.empty()) return 0;
  const double v = StrToDoubleC(t.c_str(), nullptr);
  // A parsed infinity or not-a-number counts as 0 too, so what leaves here is a finite double.
  return std::isfinite(v) ? v : 0;
}

// Reads the whole number at the front of a text and ignores what follows: "12abc" gives 12 and
// "1.9" gives 1, not 2. An empty text gives 0. Values beyond 64 bits stop at the 64-bit limits,
// which is why callers pass the result through a clamp before they store 32 bits.
std::int64_t ChannelSettModelToInt(const std::string& text) {
  const std::string t = ChannelSettModelTrim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // Reached when no whole number stands at the front, as in ",7": read as a fraction that is 0.7
  // and rounds to 1. Text that is no number at all ends up as 0.
  if (end == t.c_str()) return static_cast<std::int64_t>(std::llround(ToFloat(t)));
  return v;
}

// Saturates instead of wrapping: a typed 3000000000 becomes 2147483647, where a plain cast would
// turn it negative.
std::int32_t ChannelSettModelClamp32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Nearest integer, halves to the even neighbour, held within 32 bits.
std::int32_t ChannelSettModelRoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  // The double is held within 4e18 before the cast because converting a larger one to 64 bits is
  // undefined; the clamp then brings it down to 32 bits. In the default rounding mode 2.5 gives 2,
  // 3.5 gives 4, and 1e30 gives 2147483647.
  return ChannelSettModelClamp32(static_cast<std::int64_t>(std::nearbyint(std::fmax(std::fmin(v, 4e18), -4e18))));
}

// Seven significant digits, as the calibration number edits show them.
std::string ChannelSettModelNumText(double v) {
  // Seven digits lose part of a stored number: 0.123456789 is shown as 0.1234568. ShowNewFormula
  // therefore remembers the text it showed, so that TakeNewFormula can tell an untouched field
  // from a typed one.
  if (!std::isfinite(v)) v = 0;
  return FormatC("%.7g", v);
}

}  // namespace

// Gives the shortest text that reads back as the same float. Narrowing to float first matters:
// 0.1f shows as "0.1", while the same value printed as a double would show digits nobody entered.
// A value that is not finite, before or after the narrowing, shows as 0.
std::string SingleFieldText(double v) {
  const float f = std::isfinite(v) ? static_cast<float>(v) : 0.0f;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(f) ? f : 0.0f);
  return std::string(buf, r.ptr);
}

// Brings a hexadecimal entry to ten digits. Up to seven characters are padded on the left, so "1F"
// becomes "000000001F" and an empty text ten zeros. From eight on, the last eight are kept and the
// two in front repeat the sign of that 32-bit value: "FFFFFF85" becomes "FFFFFFFF85", "00000085"
// gets "00".
std::string CrossCompensationText(const std::string& text) {
  const std::string t = ChannelSettModelTrim(text);
  if (t.size() <= 7) return std::string(10 - t.size(), '0') + t;
  const std::string last = t.substr(t.size() - 8);
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
  // A first digit of 0 to 7 means that the top bit of the eight is clear, so the number is not
  // negative and is extended with zeros.
  const bool below8 = c >= '0' && c <= '7';
  return std::string(2, below8 ? '0' : 'F') + last;
}

namespace {
std::string GeneralFloat(double v) { return FormatC("%.15g", v); }

// Shortens the fraction only: "0.250" becomes "0.25" and "50.00" becomes "50". A text without a
// separator is skipped, or else "100" would shrink to "1".
std::string StripZeros(std::string s) {
  for (char sep : {'.', ','}) {
    if (s.find(sep) == std::string::npos) continue;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == sep) s.pop_back();
  }
  return s;
}

// Some parameter cells are 32-bit integers that carry the bits of a float. These two functions
// move the bits without converting the number: 1.0 corresponds to 1065353216. A normal cast would
// store 1 and lose every fraction.
float BitsToSingle(std::int32_t v) { return std::bit_cast<float>(v); }
std::int32_t SingleToBits(float v) { return std::bit_cast<std::int32_t>(v); }

// SetAdditionalValue checks the whole text of the additional values against this length. Its
// message names the number in words, so the two have to change together.
constexpr int kMaxHexLen = 255;
// The picture of a long-integer field.
const char* const kLongMask = "iiiiiiiiiii";
}  // namespace

// ---------------------------------------------------------------------------
// controls

TCtlState& TChannelSettModel::Add(const std::string& name, const std::string& page, TCtlKind kind,
                                  const std::string& caption, int tag) {
  // The order of the calls builds the tree: group_ is the group opened last and becomes the parent
  // of what follows, outer_ is the parent a new group gets, and a page clears both. Names must be
  // unique, because a second Add under the same name reuses the state and lists the name twice in
  // order_. The returned reference lets the caller set further properties in the same statement.
  TCtlState& c = ctl_[name];
  c.Name = name;
  c.Page = page;
  if (kind == TCtlKind::Page) {
    group_.clear();
    outer_.clear();
  } else if (kind == TCtlKind::Group) {
    c.Parent = outer_;
    group_ = name;
  } else if (kind == TCtlKind::Holder) {
    c.Parent = group_;
  } else {
    c.Parent = group_;
  }
  c.Kind = kind;
  c.Caption = caption;
  c.Tag = tag;
  order_.push_back(name);
  return c;
}

TCtlState& TChannelSettModel::C(const std::string& name) {
  // Throws for an unknown name, so a misspelt one shows up at its first use; operator[] would
  // quietly create an empty state instead. A reference obtained here must not be kept over
  // ReadBack, which assigns the whole map anew.
  auto it = ctl_.find(name);
  if (it == ctl_.end()) throw std::out_of_range("no control " + name);
  return it->second;
}

const TCtlState& TChannelSettModel::C(const std::string& name) const {
  auto it = ctl_.find(name);
  if (it == ctl_.end()) throw std::out_of_range("no control " + name);
  return it->second;
}

TChannelSettModel::TChannelSettModel() {
  using K = TCtlKind;
  const char* captions[11] = {"General", "Analyse", "FixFormula", "Parameter", "Datatype", "Temperature compensation",
                              "Cross compensation", "Telemetric System", "Additional", "Sensor", "LED"};
  // Pages first (the tab order), their controls after them.
  for (int i = 0; i < 11; ++i) Add(ChannelSettPages[i], {}, K::Page, captions[i]);
  // Since the pages have been added already, Add's own reset at a page does not happen again for
  // the controls that follow. This helper does the reset, or the first controls of a page would
  // hang in the last group of the page before.
  const auto page = [this](const char* name) {
    group_.clear();
    outer_.clear();
    return std::string(name);
  };
  // General page.
  const std::string g = page("GeneralSeite");
  // The limit matches the 128 characters that GetData and Exit cut the name to.
  Add("NameEdit", g, K::Edit, "Name", 1).MaxLength = 128;
  Add("DimensionEdit", g, K::Edit, "Dimension", 2).MaxLength = 6;
  Add("DimensionBox", g, K::Combo, "Dimension", 2).Visible = false;
  Add("ShortCutEdit", g, K::Edit, "Short cut", 3).MaxLength = 3;
  Add("TypeLabel", g, K::Label, "Type");
  Add("ModeBox", g, K::Group, " Channel mode ");
  Add("ModeTableBox", g, K::Check, "Use table");
  Add("DispTableBox", g, K::Combo, "Table", 5);
  Add("TableAttachButton", g, K::Button, "...");
  Add("TabellenNameFeld", g, K::Edit, "Table", 4).MaxLength = 8;
  Add("AttachButton", g, K::Button, "...");
  Add("LinearisedLabel", g, K::Label);
  Add("ModeTabInternalBox", g, K::Check, "Internal linearization");
  Add("ModeZeroBox", g, K::Check, "Auto zero");
  Add("ModeAlarmBox", g, K::Check, "Alarm enabled");
  Add("ModeErrorBox", g, K::Check, "Error-info enabled");
  Add("ModeOnBox", g, K::Check, "Turned on");
  Add("ModeRecordingBox", g, K::Check, "Recording");
  Add("ModeBox9", g, K::Check, "Linear amplification");
  Add("ModeBox10", g, K::Check, "Pullup on");
  Add("ModeBox11", g, K::Check, "Differential");
  Add("ModeBox12", g, K::Check, "Bipolar");
  Add("ModeBox13", g, K::Check);
  Add("ModeBox14", g, K::Check);
  Add("ModeBox15", g, K::Check);
  Add("ModeHideParamsBox", g, K::Check, "Hide parameters");
  Add("ModeFixPointBox", g, K::Check, "Fixpoint calibration");
  Add("StatusBox", g, K::Group, " Channel status ");
  Add("StatusCalibrateLabel", g, K::Label, "Was calibrated");
  Add("StatusZeroLabel", g, K::Label, "Was set zero");
  Add("StatusModifiedLabel", g, K::Label, "Was modified");
  Add("StatusAlarmLabel", g, K::Label, "Alarm was released");
  Add("StatusErrorLabel", g, K::Label, "Error occured");
  Add("StatusNewValueLabel", g, K::Label, "Has new value");
  Add("StatusValueSavedLabel", g, K::Label, "Value saved");
  // Analysis page.
  const std::string a = page("AnalyseSeite");
  Add("CalibrationGroup", a, K::Group, " Calibration ");
  // With outer_ set, the two formula panels added below become children of the calibration group
  // instead of lying directly on the page. The controls up to the first panel belong to the
  // calibration group itself, the edits after it to the panel.
  outer_ = "CalibrationGroup";
  Add("FormulaModeButton", a, K::Button, "Old Formulatype");
  Add("Label12", a, K::Label, "Digits");
  Add("AktualValueLabel", a, K::Label);
  Add("PhysicalValueLabel", a, K::Label);
  Add("DimensionLabel", a, K::Label);
  Add("ZeroButton", a, K::Button, "&Zero-position");
  Add("RuleButton", a, K::Button, "&Rule of three", 507550);
  Add("NewFormulaPanel", a, K::Group, "Digits * Multiplicator + Offset");
  Add("MultiplicatorEdit", a, K::Edit, "Multiplicator", 10);
  Add("OffSetEdit", a, K::Edit, "Offset", 11);
  Add("OldFormulaPanel", a, K::Group, "(Digits - Offset) * Multiplier / Divisor").Visible = false;
  Add("ZaehlerEdit", a, K::Edit, "Multiplier", 12).Visible = false;
  Add("NennerEdit", a, K::Edit, "Divisor", 13).Visible = false;
  Add("OldOffsetEdit", a, K::Edit, "Offset", 14).Visible = false;
  // Both are cleared so that the member list, the colour and the borders sit on the page itself
  // and not in the old formula panel, which was opened last.
  outer_.clear();
  group_.clear();
  Add("MemberList", a, K::CheckList, "Member of group");
  Add("ColorPanel", a, K::Button, "Color");
  Add("LowerBorderEdit", a, K::Edit, "Lower border", 15);
  Add("UpperBorderEdit", a, K::Edit, "Upper border", 16);
  Add("GraphButton", a, K::Button, "Show &Graph");
  Add("CalcGroup", a, K::Group, " Calculation ").Visible = false;
  Add("CalcFormulaEdit", a, K::Edit, "Formula", 17);
  // Fixpoint page: its formula fields and the sign box.
  const std::string f = page("FixFormulaSheet");
  Add("FixMultiEdit", f, K::Edit, "Multiplier (-32768..32767)", 40).Mask("iiiiii", 6).Range(-32768, 32767);
  Add("FixDiviEdit", f, K::Edit, "Divisor (1..65535)", 41).Mask("99999", 5).Range(1, 65535);
  Add("FixOffsetEdit", f, K::Edit, "Offset (-32768..32767)", 42).Mask("iiiiii", 6).Range(-32768, 32767);
  Add("DigitsAreSignedBox", f, K::Check, "Digits are signed");
  Add("FixDigLabel1", f, K::Label);
  Add("FixDigLabel3", f, K::Label);
  Add("RangeMinInputDigitLabel", f, K::Label).Visible = false;
  Add("RangeMaxInputDigitLabel", f, K::Label).Visible = false;
  // The input range as volts, digits, fixed digits and physical values.
  Add("Label69", f, K::Label, "Digits", 507520);
  Add("Label52", f, K::Label, "Physical value", 507540);
  Add("Label42", f, K::Label, "Volt");
  Add("MinInputVoltLabel", f, K::Label);
  Add("RangeMinInputVoltLabel", f, K::Label).Visible = false;
  Add("CurInputVoltLabel", f, K::Label);
  Add("RangeMaxInputVoltLabel", f, K::Label).Visible = false;
  Add("MaxInputVoltLabel", f, K::Label);
  Add("MaxInputDigitLabel", f, K::Label);
  Add("DigRangeLabel", f, K::Label);
  Add("FixDigitLabel4", f, K::Label).Visible = false;
  Add("FixDigitLabel5", f, K::Label).Visible = false;
  Add("PhysLabel1", f, K::Label);
  Add("PhysLabel4", f, K::Label).Visible = false;
  Add("PhysLabel5", f, K::Label).Visible = false;
  Add("PhysLabel3", f, K::Label);
  Add("StepLabel2", f, K::Label);
  Add("FixResolutionLabel", f, K::Label);
  Add("FixStepLabel", f, K::Label);
  // A copy of the Analyse page's calibration fields.
  Add("FixNewFormulaPanel", f, K::Group, "Digits * Multiplicator + Offset");
  Add("FixMultiplicatorEdit", f, K::Edit, "Multiplicator", 46);
  Add("FixAnaOffSetEdit", f, K::Edit, "Offset", 47);
  // Ends the first formula panel before the second is opened, and the same call after the second
  // keeps the chart and the buttons out of it.
  group_.clear();
  Add("FixOldFormulaPanel", f, K::Group, "(Digits - Offset) * Multiplier / Divisor").Visible = false;
  Add("fixZaehlerEdit", f, K::Edit, "Multiplier", 48).Picture = "iiiiii";
  Add("FixNennerEdit", f, K::Edit, "Divisor", 49).Picture = "99999";
  Add("FixOldOffsetEdit", f, K::Edit, "Offset", 57).Picture = "iiiiii";
  group_.clear();
  Add("FixChart", f, K::Holder);
  Add("FixZeroButton", f, K::Button, "Zero");
  Add("FixCalibButton", f, K::Button, "Calibrate");
  Add("FixResetButton", f, K::Button, "Reset to identity");
  Add("FixInvertButton", f, K::Button, "Invert range");
  // Parameter page.
  const std::string p = page("ParameterSeite");
  Add("PID2MasterGroup", p, K::Group, " PID master ").Visible = false;
  Add("PID2SourceChannelBox", p, K::Combo, "Source channel", 50);
  Add("PID2SetPointChannelBox", p, K::Combo, "Set point channel", 51);
  Add("Pid2MasterLowerLimitEdit", p, K::Edit, "Lower limit", 52);
  Add("Pid2MasterUpperLimitEdit", p, K::Edit, "Upper limit", 53);
  Add("PID2SlaveGroup", p, K::Group, " PID slave ").Visible = false;
  Add("Pid2SlaveLowerLimitEdit", p, K::Edit, "Lower limit", 54);
  Add("Pid2SlaveUpperLimitEdit", p, K::Edit, "Upper limit", 55);
  Add("PID2SlaveFactorEdit", p, K::Edit, "Factor", 56);
  Add("RateGroup", p, K::Group, " Sampling rate ");
  Add("RateBox", p, K::Combo, "Rate (Hz)", 20);
  Add("ResolutionLabel", p, K::Label);
  Add("ParameterGroup", p, K::Group, " Parameter ");
  Add("P1Label", p, K::Label, "P1");
  Add("P1Edit", p, K::Edit, "", 31).Mask(kLongMask, 11);
  Add("TimeLabel", p, K::Label);
  Add("P2Label", p, K::Label, "P2");
  Add("P2Edit", p, K::Edit, "", 32).Mask(kLongMask, 11);
  Add("PageBox", p, K::Combo, "", 34);
  Add("GrenzwertEdit", p, K::Edit, "", 35);
  Add("P3Label", p, K::Label, "P3");
  Add("P3Edit", p, K::Edit, "", 33).Mask(kLongMask, 11);
  Add("ChannelNrBox", p, K::Combo, "", 36);
  Add("MVoltLabel", p, K::Label, "mV");
  Add("V5Radio", p, K::Radio, "5 V");
  Add("V10Radio", p, K::Radio, "10 V");
  Add("V20Radio", p, K::Radio, "20 V");
  Add("ThresholdLabel", p, K::Label, "Digital threshold");
  Add("ThresHoldEdit", p, K::Edit, "", 37).Mask("999", 3).Range(0, 255);
  Add("CanFrame", p, K::Holder);
  // The CCP fields sit in a panel of their own inside the parameter group.
  outer_ = "ParameterGroup";
  // Opening this group moves group_ to the panel, so the three CCP fields go into it while the
  // panel itself hangs in the parameter group through outer_.
  Add("CCPPanel", p, K::Group, " CCP ");
  Add("CCPMemAddressEdit", p, K::Edit, "Memory address").Mask("KKKKKKKK", 8);
  Add("CCPDaqNumberEdit", p, K::Edit, "DAQ number").Mask("999", 3).Range(0, 255);
  Add("CCPMaskEdit", p, K::Edit, "Mask").Mask("KKKKKKKK", 8);
  // Goes back to the parameter group by hand: it was opened earlier, and adding it again would
  // list it twice. The special digital fields below have to land there, not in the CCP panel.
  group_ = "ParameterGroup";
  outer_.clear();
  Add("sdInputChannelLabel", p, K::Label);
  Add("SpezialDigitalChannelBox", p, K::Combo, "", 38);
  Add("SpezialDigitalLowerBorderEdit", p, K::Edit, "Lower trigger border (%)", 39).Mask(kLongMask, 11);
  Add("Label104", p, K::Label);
  Add("SpezialDigitalUpperBorderEdit", p, K::Edit, "Upper trigger border (%)", 43).Mask(kLongMask, 11);
  Add("Label105", p, K::Label);
  // A child of the parameter group, which is why ArrangeParameterGroup keeps that group visible
  // for an alarm channel even when it has no field rows.
  Add("AlarmFrame", p, K::Holder).Visible = false;
  Add("AlarmGroup", p, K::Group, " Alarm ");
  Add("Label5", p, K::Label, "Low alarm border");
  Add("LowAlarmCheckBox", p, K::Check);
  Add("LowAlarmEdit", p, K::Edit, "", 44).MaxLength = 10;
  Add("Label6", p, K::Label, "High alarm border");
  Add("AlarmCheckBox", p, K::Check, "Alarm enabled");
  Add("HighAlarmEdit", p, K::Edit, "", 45).MaxLength = 10;
  // The multiplexer byte of a multiplexed CAN input, marked in the CAN
  // sub-frame; one value field per byte, only the chosen one shown.
  Add("MuxGroup", p, K::Group, " Multiplex value and position ").Visible = false;
  // The tag carries the byte position as 0 to -7, and Press hands it on as it is, so the position
  // need not be read from the name, which counts from 1.
  for (int i = 0; i < 8; ++i) Add("TntLabel" + std::to_string(i + 1), p, K::Button, std::to_string(i), -i);
  for (int i = 0; i < 8; ++i) Add("MuxValueEdit" + std::to_string(i), p, K::Edit, "Multiplex value").MaxLength = 3;
  for (int i = 0; i < 8; ++i) Add("SIDValueEdit" + std::to_string(i), p, K::Edit, "SID value").MaxLength = 2;
  Add("MuxIdLabel", p, K::Label, "0x");
  Add("MuxIdFeldLong", p, K::Edit, "Identifier").Enabled = false;
  Add("MuxIDFeld", p, K::Edit, "Identifier").Enabled = false;
  Add("TriggerThresholdBox", p, K::Group, "Trigger threshold").Visible = false;
  Add("TriggerWhenBox", p, K::Combo, "Trigger when");
  Add("TriggerThresholdValueEdit", p, K::Edit, "Threshold");
  Add("DisplayGroup", p, K::Group, " Display ");
  // The filter and the format function box become children of the display group, while the three
  // panels after them become groups nested inside it. The next call of page() ends this.
  outer_ = "DisplayGroup";
  Add("FilterBox", p, K::Combo, "Filter", 21);
  Add("FormatFunctionBox", p, K::Check, "Use format function");
  Add("FormatPanel", p, K::Group, " Format ");
  Add("BeforeEdit", p, K::Edit, "Length", 25).Mask("ii", 2);
  Add("AfterEdit", p, K::Edit, "Letters after dot", 26).Mask("i", 1);
  Add("FormatLabel", p, K::Label);
  Add("FunctionPanel", p, K::Group, " Format function ");
  Add("FunctionBox", p, K::Combo, "Function", 27);
  Add("OutColorGroup", p, K::Group, " Output colour ");
  Add("LEDColorBox", p, K::Combo, "Colour", 28);
  // Data type page.
  const std::string d = page("DataTypeSheet");
  Add("DataTypeCheckBox", d, K::Check, "Digits are signed");
  Add("Is32BitFloatBox", d, K::Check, "Digits are 32 bit IEEE float");
  for (int b = 3; b <= 8; ++b) Add("UnusedBit" + std::to_string(b) + "Box", d, K::Check, "unused bit " + std::to_string(b));
  // Cross compensation, additional values, sensor.
  Add("CompXEdit", page("AccCompSheet"), K::Edit, "X", 60).MaxLength = 10;
  Add("CompYEdit", "AccCompSheet", K::Edit, "Y", 61).MaxLength = 10;
  Add("CompZEdit", "AccCompSheet", K::Edit, "Z", 62).MaxLength = 10;
  Add("AdditionalGrid", page("AdditionalSheet"), K::Grid, "Value");
  Add("SensorInfoEdit", page("SensorSheet"), K::Edit, "Description", 70);
  Add("SensorTypeEdit", "SensorSheet", K::Edit, "Type", 71);
  Add("SensorSerNumEdit", "SensorSheet", K::Edit, "Serial number", 72).MaxLength = 16;
  Add("LEDFrame", page("LEDSheet"), K::Holder);
  C("FilterBox").Items = {"No Filter", "Filter 1", "Filter 2", "Filter 3", "Filter 4", "Filter 5", "Filter 6", "Filter 7"};
  C("LEDColorBox").Items = {"0", "1", "2", "3", "4", "5", "6", "7"};
  C("TriggerWhenBox").Items = {"value smaller than", "value bigger than", "value changes", "value @ change",
                               "Transponder X2"};
  for (int i = 0; i < 8; ++i) {
    C("MuxValueEdit" + std::to_string(i)).Visible = false;
    C("SIDValueEdit" + std::to_string(i)).Visible = false;
    // The fields stay hidden here because just one position is in use at a time.
    C("SIDValueEdit" + std::to_string(i)).Picture = "KK";
  }
  // Temperature compensation: the ini-described fields, the formula editor
  // and (Part of the calculated multiplex work) the byte table group.
  const std::string tc = page("TempCompSheet");
  Add("TempCompBox", tc, K::Group, " Temperature compensation ");
  for (int i = 1; i <= 16; ++i) {
    Add("TCLabel" + std::to_string(i), tc, K::Label);
    Add("TCField" + std::to_string(i), tc, K::Edit).MaxLength = 11;
  }
  Add("TempCompButton", tc, K::Button);
  group_.clear();
  Add("NewTempCompBox", tc, K::Group, " Temperature model ");
  Add("TempModelLabel", tc, K::Label,
      "DigitsCorrected = m(Temp) * DigitsADC + o(Temp); m(Temp) = Mul_M * Temp + Off_M; o(Temp) = Mul_O * Temp + Off_O");
  for (const char* n : {"TCM1Edit", "TCO1Edit", "TCM2Edit", "TCO2Edit"})
    Add(n, tc, K::Edit, std::string(n).substr(2, 2)).Mask(kLongMask, 11);
  Add("Mul_M_Label", tc, K::Label);
  Add("Off_M_Label", tc, K::Label);
  Add("Mul_O_Label", tc, K::Label);
  Add("TempCompCharts", tc, K::Holder);
  group_.clear();
  Add("CalcMuxGroup", tc, K::Group, " Multiplex message ", 508201);
  Add("IDLabel", tc, K::Label);
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n);
    outer_ = "CalcMuxGroup";
    // The names below are read by Click, Select and EditText: the last character is the frame's
    // number from 1 to 8, and in "CalcMuxByte2Button5" the character at index 11 is the byte.
    // Renaming them or going beyond nine frames breaks that decoding.
    Add("CalcMuxFrame" + k, tc, K::Group, std::to_string(n - 1));
    Add("CalcMuxCounterBox" + k, tc, K::Check, "Counter");
    Add("CalcMuxCounterEdit" + k, tc, K::Edit, "Counter value").Mask("999", 3).Range(0, 255);
    Add("CalcMuxChannelBox" + k, tc, K::Combo, "Channel");
    for (int j = 0; j < 4; ++j) Add("CalcMuxByte" + std::to_string(j) + "Button" + k, tc, K::Radio, "Byte " + std::to_string(j));
    Add("CalcMuxUsageLabel" + k, tc, K::Label);
  }
  outer_.clear();
  group_.clear();
  // Telemetry: the four borders, or the fields the description lays over them.
  const std::string te = page("TeleSheet");
  // Pages are added without a tag, so this one is set afterwards.
  C("TeleSheet").Tag = 506000;
  Add("TeleWarnBox", te, K::Group, " Warning ");
  Add("TeleLowWarnBorderEdit", te, K::Edit, "Lower border");
  Add("TeleHighWarnBorderEdit", te, K::Edit, "Upper border");
  group_.clear();
  Add("TeleAlarmBox", te, K::Group, " Alarm ");
  Add("TeleLowAlarmBorderEdit", te, K::Edit, "Lower border");
  Add("TeleHighAlarmBorderEdit", te, K::Edit, "Upper border");
  group_.clear();
  Add("TeleParamBox", te, K::Group, "", 508001);
  for (int i = 1; i <= 16; ++i) {
    Add("TPLabel" + std::to_string(i), te, K::Label);
    Add("TPField" + std::to_string(i), te, K::Edit).MaxLength = 11;
  }
  group_.clear();
  // Pages shown only by the loading of a channel that has them.
  for (const char* hidden : {"TempCompSheet", "TeleSheet", "LEDSheet"}) C(hidden).Visible = false;
  // The general page is the fallback wherever a page is not available, so it has to exist and stay
  // visible.
  ActivePage = "GeneralSeite";
  // The alarm sub-frame reports through the editor; its "Turned On" box and
  // the general page's show one state.
  AlarmFrame.Changed = [this] {
    // The state is copied before the change is reported, so a store made in answer to the report
    // already finds the right tick.
    C("ModeOnBox").Checked = AlarmFrame.TurnedOn;
    NameEditChange("AlarmFrame");
  };
  LEDFrame.Changed = [this] {
    C("ModeOnBox").Checked = LEDFrame.TurnedOn;
    NameEditChange("LEDFrame");
  };
  LEDFrame.ShowMessage = [this](const std::string& text) {
    if (ShowMessage) ShowMessage(text);
  };
  AlarmFrame.SourceChanged = [this] {
    NameEditChange("AlarmFrame");
    if (!Channel) return;
    // The sub-frame's fields go into the record before the frame is loaded from it again; the
    // other way round, the reload would replace the user's entries by the old ones. A missing
    // channel has been ruled out just before.
    ReadAlarmFrame(Channel->Data);
    ShowAlarmFrame();
  };
  PostCalcError = [] {
    // The editor may sit in the channel-setting window or be docked in the main window, so both
    // are told if they exist. As a member, the callback can be replaced by a host that wants
    // another way.
    if (const auto w = platform::FindWindowInProcess("TfChannelSetting"))
      platform::PostWindowMessage(w, 1055, 0, 0);
    if (const auto m = GetMainFormHandle()) platform::PostWindowMessage(m, 1055, 0, 0);
  };
}

TSetting* TChannelSettModel::Setting() const { return Logger ? &Logger->Setting : nullptr; }

// The low 16 bits of P3 hold the index of another channel. The mask is needed because the upper
// half can carry something else, such as the set point channel of a PID master. The result can be
// null, and the callers here test it.
T_Channel* TChannelSettModel::ReferencedChannel() const {
  if (!Channel || !Logger || !Logger->Channels()) return nullptr;
  return Logger->Channels()->GetObject(Channel->Data.Params.P3 & 0xFFFF);
}

// When one of the bits 0x400 and 0x100 is set, just these count and the rest of the type is
// dropped: 0x102 is treated as 0x100, while 0x3 stays 0x3. Without a channel the type is 0, which
// matches no branch. GetData repeats the rule for the record it is given.
std::int32_t TChannelSettModel::EffectiveType() const {
  const std::int32_t t = Channel ? Channel->Data.Status.Typ : 0;
  return (t & 0x500) ? (t & 0x500) : t;
}

// The kind is the second byte of SubTyp, so 0x0200 gives 2 and 0x0800 gives 8. The same bits are
// also tested directly in places, for example 0x100 and 0x800, so the two readings have to be kept
// in step.
int TChannelSettModel::SubKind() const { return Channel ? (Channel->Data.Status.SubTyp >> 8) & 0xFF : 0; }

bool TChannelSettModel::IsDisplayLogger() const { return Logger && Logger->Setting.LoggerSetting.Comm.Adresse >= 240; }

// Without a logger the answer is false. The answer decides whether an analogue P2 is shown
// calibrated and whether an output's alarm borders are counted in the digits of the channel it
// refers to.
bool TChannelSettModel::CompressionIn5To11() const {
  if (!Logger) return false;
  const int c = Logger->Setting.LoggerSetting.Memory.Compression;
  return c >= 5 && c <= 11;
}

// An output on such a logger keeps its alarm borders in the digits of the channel it points to, so
// that channel has to convert them. The result is null when the reference leads nowhere. Needs a
// loaded channel.
T_Channel* TChannelSettModel::AlarmConversionChannel() const {
  if ((Channel->Data.Status.Typ & ChTypOutput) && CompressionIn5To11()) return ReferencedChannel();
  return Channel;
}

// ---------------------------------------------------------------------------
// set-up and loading

void TChannelSettModel::Init() {
  SendUpdateMessages = true;
  TCtlState& m = C("MemberList");
  // The 32 names are filled in at the first call only, so a repeated Init does not wipe the ticks.
  // Entry i stands for bit i of the record's group mask.
  if (m.Items.empty()) {
    for (int i = 1; i <= 32; ++i) m.Items.push_back(GetGroupName(i));
    m.ItemChecked.assign(32, false);
  }
}

void TChannelSettModel::FillRateBox() {
  TCtlState& r = C("RateBox");
  r.Items.clear();
  if (!Logger) return;
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  // A logger that brings its own divider table is served from that alone. With a sampling rate of
  // 1000 and a divider of 4 the entry reads "250". Dividers of 0 are skipped, and a selection
  // outside the table leaves the list empty, so ShowRate then offers free text.
  if (!ls.RateDivArrayArray.empty()) {
    const int sel = ls.Status.RateDivSelection;
    if (sel >= 0 && sel < static_cast<int>(ls.RateDivArrayArray.size()))
      for (std::int32_t div : ls.RateDivArrayArray[static_cast<std::size_t>(sel)])
        if (div != 0) r.Items.push_back(GeneralFloat(static_cast<double>(ls.SamplingRate) / div));
    return;
  }
  std::vector<double> rates;
  if ((ls.Comm.Adresse % 2 == 0 || ls.Memory.Compression == 9 || ls.Memory.Compression == 11) &&
      GetFreqNotTwoPower()) {
    for (int div : {1, 2, 4, 5, 8, 10, 16, 20, 32, 40, 64, 80, 128, 160, 256})
      rates.push_back(static_cast<double>(MainSampling) / div);
  } else {
    // The spread limits the powers of two: 128, also taken for a value below 1, has the logarithm
    // 7 and gives eight rates, from the main rate down to 1/128 of it. Rounding the logarithm
    // guards against a result such as 6.9999.
    const double spread = ls.Memory.MaxSpread < 1 ? 128.0 : ls.Memory.MaxSpread;
    const long n = std::lround(std::log(spread) / std::log(2.0));
    for (long i = 0; i <= n; ++i) rates.push_back(static_cast<double>(MainSampling) / std::ldexp(1.0, static_cast<int>(i)));
  }
  for (double v : rates) r.Items.push_back(StripZeros(ChannelSettModelTrim(FormatFloat("#####.#######", v))));
}

void TChannelSettModel::ShowRate(float Sampling) {
  // The item whose first word is the rate, the last such one.
  TCtlState& r = C("RateBox");
  r.ItemIndex = -1;
  r.Editable = false;
  for (std::size_t i = 0; i < r.Items.size(); ++i) {
    const std::string word = r.Items[i].substr(0, r.Items[i].find(' '));
    // Both sides are compared as float because the record holds a float: 0.1 read as a double is
    // not equal to the stored 0.1f.
    if (static_cast<float>(ToFloat(word)) == Sampling) r.ItemIndex = static_cast<int>(i);
  }
  // A rate that is not in the list is shown as free text rather than replaced by a neighbour. The
  // index stays at -1, and GetData then leaves the stored rate alone.
  if (r.ItemIndex < 0) {
    r.Editable = true;
    r.Text = StripZeros(ChannelSettModelTrim(FormatFloat("#####.###", Sampling)));
  } else {
    r.Text = r.Items[static_cast<std::size_t>(r.ItemIndex)];
  }
}

// True tells the caller to take the user's step back: Click unticks the recording box, Select
// shows the stored rate again. The check runs before anything is written, so the record needs no
// repair.
bool TChannelSettModel::RefuseOversamplingClash() {
  if (!Logger || !Channel) return false;
  // The rate and the recording switch as the editor would store them.
  double rate = Channel->Data.Status.Sampling;
  const TCtlState& box = C("RateBox");
  if (box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size())) {
    const std::string& item = box.Items[static_cast<std::size_t>(box.ItemIndex)];
    rate = static_cast<float>(ToFloat(item.substr(0, item.find(' '))));
  }
  // The pending rate and recording tick of this channel take the place of its stored ones for the
  // check, while the setting itself remains unchanged.
  const TOversamplingClash clash =
      FindOversamplingClash(Logger->Setting, {{Channel, rate, C("ModeRecordingBox").Checked}});
  if (!clash) return false;
  if (ShowMessage) ShowMessage(OversamplingClashText(clash));
  return true;
}

// Fills a box with the logger's channels and makes it visible as a side effect. An index of -1
// stands for the channel in the low half of P3, which needs a loaded channel. Without a channel
// list the box stays visible but empty.
void TChannelSettModel::FillChannelBox(const std::string& box, int index) {
  TCtlState& b = C(box);
  b.Visible = true;
  b.Items.clear();
  b.ItemIndex = -1;
  const T_Channels* chs = Logger ? Logger->Channels() : nullptr;
  if (!chs) return;
  for (int i = 0; i < chs->Count(); ++i)
    b.Items.push_back(chs->GetObject(i)->Data.Name.Name.str() + "  (Ch " + std::to_string(i + 1) + ")");
  // Indexes count from 0 and the shown numbers from 1: index 2 looks for "(Ch 3)". The closing
  // bracket belongs to the mark, so that "(Ch 31)" does not match.
  const int k = (index == -1 ? (Channel->Data.Params.P3 & 0xFFFF) : index) + 1;
  const std::string mark = "(Ch " + std::to_string(k) + ")";
  for (std::size_t i = 0; i < b.Items.size(); ++i)
    if (b.Items[i].find(mark) != std::string::npos) {
      b.ItemIndex = static_cast<int>(i);
      break;
    }
}

// The way back from FillChannelBox: "Oil  (Ch 12)" gives 11. Searching from the end skips a
// similar text inside the channel's own name. Callers take -1 as "no choice" and keep the stored
// reference.
int TChannelSettModel::SelectedChannelOf(const std::string& box) const {
  const TCtlState& b = C(box);
  if (b.ItemIndex < 0 || b.ItemIndex >= static_cast<int>(b.Items.size())) return -1;
  const std::string& t = b.Items[static_cast<std::size_t>(b.ItemIndex)];
  const auto p = t.rfind("(Ch ");
  if (p == std::string::npos) return -1;
  return static_cast<int>(std::atoi(t.c_str() + p + 4)) - 1;
}

void TChannelSettModel::ShowModeBits(std::int32_t Mode, std::int32_t Status, std::int32_t SubTyp) {
  static const std::pair<const char*, std::int32_t> boxes[] = {
      {"ModeTableBox", 0x1},  {"ModeZeroBox", 0x4},        {"ModeAlarmBox", 0x10}, {"ModeErrorBox", 0x20},
      {"ModeOnBox", 0x40},    {"ModeRecordingBox", 0x80},  {"ModeBox9", 0x100},    {"ModeBox10", 0x200},
      {"ModeBox11", 0x400},   {"ModeBox12", 0x800},        {"ModeTabInternalBox", 0x10000}};
  // One bit is used twice: in Mode it says that the function is on, in SubTyp that the channel has
  // it, so it ticks the box and enables it.
  for (const auto& [name, bit] : boxes) {
    C(name).Checked = (Mode & bit) != 0;
    C(name).Enabled = (SubTyp & bit) != 0;
  }
  const std::int32_t typ = Channel->Data.Status.Typ;
  if ((typ & (ChTypOutput | ChTypEvent)) && IsDisplayLogger())
    for (const char* n : {"ModeBox9", "ModeBox10", "ModeBox11", "ModeBox12"}) {
      C(n).Checked = false;
      C(n).Enabled = false;
    }
  C("DispTableBox").Enabled = C("ModeTableBox").Enabled;
  // SetData calls this method with CodedChange set, so the call just refreshes the table controls.
  // It neither writes the mode bit nor moves the usage counts, which a real click would do.
  TabellenNameOnClick();
  static const std::pair<const char*, std::int32_t> labels[] = {
      {"StatusCalibrateLabel", 0x2}, {"StatusZeroLabel", 0x4},     {"StatusModifiedLabel", 0x8},
      {"StatusAlarmLabel", 0x10},    {"StatusErrorLabel", 0x20},   {"StatusNewValueLabel", 0x40},
      {"StatusValueSavedLabel", 0x80}};
  for (const auto& [name, bit] : labels) C(name).Checked = (Status & bit) != 0;
  TCtlState& fix = C("ModeFixPointBox");
  fix.Enabled = (SubTyp & 0x8000) != 0;
  // Without the SubTyp bit the box cannot be switched and merely shows whether the record carries
  // a fixpoint formula. GetData therefore counts this box only while it is enabled.
  fix.Checked = fix.Enabled ? (Mode & 0x8000) != 0 : Channel->Data.FixFormula.GotFixFormula;
  TCtlState& hide = C("ModeHideParamsBox");
  hide.Enabled = (SubTyp & 0x4000) != 0;
  hide.Checked = IsChannelParamHidden(Logger, Channel);
  // These boxes mean something for one family of channel types each. For other types they are
  // cleared as well as disabled, since GetData reads the tick without looking at Enabled and would
  // otherwise take over the tick of the channel loaded before.
  const auto typed = [&](const char* name, bool typeOk, std::int32_t bit) {
    C(name).Enabled = typeOk && (SubTyp & bit);
    C(name).Checked = typeOk && (Mode & bit);
  };
  typed("ModeBox13", (typ & (ChTypCanIn | ChTypCanOut)) != 0, 0x2000);
  typed("ModeBox14", (typ & ChTypDigital) != 0, 0x4000);
  typed("ModeBox15", (typ & ChTypAnalog) != 0, 0x80000);
}

// Rewrites the states from a record with CodedChange set, so that nothing counts as an edit. The
// flag is off afterwards whatever it was before, so this must not be called inside a section that
// has to stay guarded. Without a channel or a logger just the pointers and a few defaults are set
// and the other states stay as they were. The load also touches the record, for example a divisor
// of 0.
void TChannelSettModel::SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool SendCalcError) {
  C("NameEdit").Enabled = true;
  CodedChange = true;
  // The default input range; SetParameterGroup raises it to 10 or 20 by the range bits in P1. The
  // fixpoint page computes its volts from it and is therefore filled later.
  MaxVolts = 5.0f;
  Channel = aChannel;
  Logger = aLogger;
  if (!Channel || !Logger) {
    CodedChange = false;
    return;
  }
  TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  TLoggerChannel& d = Channel->Data;
  const std::int32_t typ = d.Status.Typ;
  const std::int32_t sub = d.Status.SubTyp;
  const std::int32_t eff = EffectiveType();
  // P2 and P3 as loaded. GetData falls back on them when no channel can be resolved, at a point
  // where the record's own cells have already been overwritten from the fields.
  keptP2_ = d.Params.P2;
  keptP3_ = d.Params.P3;
  // 2, 3
  IsOutputWithColorLED = (typ & ChTypOutput) && ls.LEDLine.UsableLEDColors >= 2 && !d.LEDUsage.GotLEDUsage;
  {
    // The function names come as one text with commas. Empty words are dropped, so "A,,B" gives
    // two entries with the indexes 0 and 1. The index is what the record stores in Format.Post.
    TCtlState& fb = C("FunctionBox");
    fb.Items.clear();
    fb.ItemIndex = -1;
    std::string rest = ls.FormatFunc;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string word = ChannelSettModelTrim(rest.substr(0, comma));
      if (!word.empty()) fb.Items.push_back(word);
      if (comma == std::string::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  FillRateBox();  // 4
  // 5-7
  C("BeforeEdit").Text = std::to_string(d.Format.Format.Pre);
  C("AfterEdit").Text = std::to_string(d.Format.Format.Post);
  // Has to follow the two format texts, because the mask of P2 is computed from them, and has to
  // come before P2 is shown, because it decides between a calibrated and a raw number.
  SetP2EditMask();
  C("P1Edit").Mask(kLongMask, (typ & ChTypMemory) ? 8 : 11);
  // Reset here since SetParameterGroup sets it for one event name only. Left over from an earlier
  // channel it would make GetData read a plain number as hours and minutes.
  P1IsTime = false;
  C("P1Edit").Text = std::to_string(d.Params.P1);
  C("P2Edit").Text = UsesSingleP2 ? SingleFieldText(CalibratedValue(d.Calc.Calibration, d.Params.P2))
                                  : std::to_string(d.Params.P2);
  // For a digital channel P3 packs two values, a number in the low 16 bits and the threshold in
  // the top byte: 0x800001F4 is shown as 500 and 128. The shift is done unsigned, or a threshold
  // from 128 on would come out negative.
  if (typ & ChTypDigital) {
    C("P3Edit").Text = std::to_string(d.Params.P3 & 0xFFFF);
    C("ThresHoldEdit").Text = std::to_string(static_cast<std::uint32_t>(d.Params.P3) >> 24);
  } else {
    C("P3Edit").Text = std::to_string(d.Params.P3);
  }
  SetValueMasks();  // 9
  // 10-12
  C("NameEdit").Text = d.Name.Name.str();
  C("DimensionEdit").Text = d.Name.Dimension.str();
  C("ShortCutEdit").Text = d.Name.Prefix.str();
  for (const char* n : {"ModeBox13", "ModeBox14", "ModeBox15"}) C(n).Caption.clear();
  {
    std::string t = ChannelTypeText(typ);
    if (Logger->LoggerDataSource() && Logger->LoggerDataSource()->IsCalibrationFile()) {
      std::string st;
      // Counts for the sizes -8 and -4 only; the other sizes name their format without asking for
      // the sign letter.
      const bool signedInt = ChannelSettModelUpper(d.User.StorageType.str()) == "I";
      switch (d.User.Storage) {
        case 1: st = "Unsigned byte"; break;
        case 2: st = "Unsigned word"; break;
        case 4: st = "Single prec. float"; break;
        case 8: st = "Double prec. float"; break;
        case -8: st = signedInt ? "Signed int 64" : "Unsigned int 64"; break;
        case -4: st = signedInt ? "Signed long" : "Unsigned long"; break;
        case -2: st = "Signed word"; break;
        case -1: st = "Singed byte"; break;
        default: st = "unknown"; break;
      }
      t += " -  " + st;
    }
    if ((typ & ChTypDigital) && (sub & 0x1000)) t += "GPS";
    C("TypeLabel").Caption = t;
  }
  {
    // The captions follow the first type that matches, and a caption left empty has an effect:
    // step 33 below hides such a box and disables the first four of them. A new meaning for a box
    // therefore starts with giving it a caption here.
    std::string c9, c10, c11, c12, c13, c14, c15;
    if (eff & ChTypAnalog) {
      c9 = T(1200001), c10 = T(1200002), c11 = T(1200003), c12 = T(1200004), c15 = T(1200005);
    } else if (eff & ChTypDigital) {
      c9 = T(1200011), c10 = T(1200012), c11 = T(1200013), c12 = T(1200014), c14 = T(1200015);
    } else if (eff & ChTypCanIn) {
      c9 = T(1200021), c10 = T(1200022), c11 = T(1200023), c12 = T(1200024), c13 = "OBDE active";
    } else {
      if ((typ & ChTypCalc) && (sub & 0x400)) c11 = T(1200023);
      if ((typ & ChTypOutput) && CompressionIn5To11()) c12 = T(1200030);
    }
    C("ModeBox9").Caption = c9, C("ModeBox10").Caption = c10, C("ModeBox11").Caption = c11;
    C("ModeBox12").Caption = c12, C("ModeBox13").Caption = c13, C("ModeBox14").Caption = c14;
    C("ModeBox15").Caption = c15;
  }
  ShowModeBits(d.Status.Mode, d.Status.Status, sub);  // 13
  SetAnalyseEnabled((sub & 0x2) && !(typ & ChTypCalc));  // 14
  // The table controls decide the calibration fields' enabling (a table
  // channel's calibration comes from its table).
  ShowTableControls();
  // SetAnalyseEnabled combined the zero button with the setting left from the channel loaded
  // before. Only now, with the table taken into account, is the final state known, so the button
  // is set once more.
  SetZeroSettEnabled(AnalyseEnabled);
  SetAktualValues();  // 15
  // Changes the record itself: D2 divides both M1 and M2 when the formula is shown, so a 0 becomes
  // 1 before that.
  if (d.Calc.Calibration.D2 == 0) d.Calc.Calibration.D2 = 1.0f;  // 16
  ShowFormula();
  // 17 alarm group
  ShowAlarm = (sub & 0x10) != 0;
  C("AlarmGroup").Visible = ShowAlarm;
  if (ShowAlarm) {
    // The borders are stored as digits and shown as physical values, converted by this channel or
    // the one an output refers to. Without a channel to convert them both fields show 0.
    T_Channel* conv = AlarmConversionChannel();
    C("LowAlarmEdit").Text = SingleFieldText(conv ? ChannelValueOfDigits(conv, d.Params.MinAlarm) : 0);
    C("HighAlarmEdit").Text = SingleFieldText(conv ? ChannelValueOfDigits(conv, d.Params.MaxAlarm) : 0);
    // The alert variant writes both border fields again as whole digits, over the converted values
    // just set, so it has to come afterwards.
    if ((typ & ChTypEvent) && SubKind() == 2) SetAlarmBoxAlert();
    else SetAlarmBoxAlarm();
  }
  // 18 PID_2
  C("PID2MasterGroup").Visible = false;
  C("PID2SlaveGroup").Visible = false;
  if (typ & ChTypPID2) {
    // A master keeps its two limits as float bits in P1 and P2 and packs two channel indexes into
    // P3: 0x00050002 means source index 2 and set point index 5, shown as Ch 3 and Ch 6. A slave
    // uses all three cells as floats.
    if (sub & 0x40) {
      C("PID2MasterGroup").Visible = true;
      FillChannelBox("PID2SourceChannelBox", d.Params.P3 & 0xFFFF);
      FillChannelBox("PID2SetPointChannelBox", (static_cast<std::uint32_t>(d.Params.P3) >> 16) & 0xFFFF);
      C("Pid2MasterLowerLimitEdit").Text = SingleFieldText(BitsToSingle(d.Params.P1));
      C("Pid2MasterUpperLimitEdit").Text = SingleFieldText(BitsToSingle(d.Params.P2));
    } else {
      C("PID2SlaveGroup").Visible = true;
      C("Pid2SlaveLowerLimitEdit").Text = SingleFieldText(BitsToSingle(d.Params.P1));
      C("Pid2SlaveUpperLimitEdit").Text = SingleFieldText(BitsToSingle(d.Params.P2));
      C("PID2SlaveFactorEdit").Text = SingleFieldText(BitsToSingle(d.Params.P3));
    }
  }
  // 19 parameter group
  ShowParameter = !((typ & ChTypTime) || ((typ & ChTypDigital) && (sub & 0x1000)) || (typ & ChTypPID2));
  if (ShowParameter) SetParameterGroup();
  // SetParameterGroup may have hidden the group because it got no rows; the second operand keeps
  // that decision instead of showing an empty frame.
  C("ParameterGroup").Visible = ShowParameter && C("ParameterGroup").Visible;
  C("ResolutionLabel").Caption = std::to_string(d.Status.Resolution) + " bit";  // 20
  ShowRate(d.Status.Sampling);  // 21
  {  // 22
    TCtlState& fl = C("FilterBox");
    // A stored filter outside the list is shown as no choice, and GetData then leaves it as it is.
    fl.ItemIndex = (d.Format.Filter >= 0 && d.Format.Filter < static_cast<int>(fl.Items.size())) ? d.Format.Filter : -1;
  }
  // 23 display group
  C("DisplayGroup").Visible = true;
  C("FormatFunctionBox").Caption = IsOutputWithColorLED ? "Use color LED" : "Use format function";
  if (IsDisplayLogger() || IsOutputWithColorLED) {
    C("FormatFunctionBox").Visible = (typ & ChTypOutput) != 0;
    if (typ & ChTypEvent) C("DisplayGroup").Visible = false;
  } else {
    C("FormatFunctionBox").Visible = false;
  }
  // 24
  C("ColorPanel").Text = std::to_string(d.Diverse.Farbe);
  C("LowerBorderEdit").Text = SingleFieldText(d.Diverse.GrenzeUnten);
  C("UpperBorderEdit").Text = SingleFieldText(d.Diverse.GrenzeOben);
  {
    TCtlState& m = C("MemberList");
    if (m.ItemChecked.size() < 32) m.ItemChecked.resize(32, false);
    // Bit i belongs to entry i: a mask of 5 ticks the first and the third group. The unsigned cast
    // keeps bit 31 usable.
    for (int i = 0; i < 32; ++i) m.ItemChecked[static_cast<std::size_t>(i)] = (static_cast<std::uint32_t>(d.Diverse.InGruppen) >> i) & 1u;
  }
  C("TabellenNameFeld").Text = d.User.TabellenName.str();
  // 25
  if (!d.Additional.empty()) {
    C("AdditionalSheet").Visible = true;
    SetAdditionalGrid();
  } else {
    C("AdditionalSheet").Visible = false;
    AdditionalArray.clear();
    C("AdditionalGrid").Items.clear();
  }
  // 26
  UseFormatFunctions = (IsDisplayLogger() && !ls.FormatFunc.empty()) || IsOutputWithColorLED;
  C("FormatFunctionBox").Enabled = UseFormatFunctions;
  // A length of 0 in the record marks that a function, not a number of places, shapes the value.
  // Post is then the index of that function, or of the LED colour, and not a count of decimals.
  C("FormatFunctionBox").Checked = UseFormatFunctions && d.Format.Format.Pre == 0;
  if (C("FormatFunctionBox").Checked && !C("FunctionBox").Items.empty())
    C("FunctionBox").ItemIndex = std::min<int>(d.Format.Format.Post, static_cast<int>(C("FunctionBox").Items.size()) - 1);
  ShowFormatPanels();
  {  // dimension
    const std::int32_t dims = d.Name.PossibleDims;
    TCtlState& box = C("DimensionBox");
    // A channel with a mask of possible dimensions gets a list instead of the free field, so
    // exactly one of the two is visible. ChannelEditFocus relies on that when it chooses where to
    // go.
    C("DimensionEdit").Visible = dims == 0;
    box.Visible = dims != 0;
    box.Items.clear();
    box.ItemIndex = -1;
    if (dims != 0) {
      std::vector<std::string> words;
      // Bit j of the mask admits word j of the logger's list: mask 5 with "V,mV,A" offers V and A.
      // The character 0x7F stands for "no dimension" and is shown as a blank, matching what
      // EditText and Select store for an empty entry.
      std::string rest = ls.Display.DimensionList;
      for (;;) {
        const auto comma = rest.find(',');
        words.push_back(rest.substr(0, comma));
        if (comma == std::string::npos) break;
        rest = rest.substr(comma + 1);
      }
      for (std::size_t j = 0; j < words.size() && j < 32; ++j)
        if ((static_cast<std::uint32_t>(dims) >> j) & 1u) box.Items.push_back(words[j] == "\x7f" ? " " : words[j]);
      if (!box.Items.empty()) {
        box.ItemIndex = 0;
        const std::size_t n = static_cast<std::size_t>(std::max(0, ls.StrLength.Dimension));
        const std::string dim = d.Name.Dimension.str();
        // The first entry is the default, so the search starts at the second, and the last match
        // wins. Only as many characters are compared as the logger can store, since the channel
        // may hold a shortened dimension.
        for (std::size_t i = 1; i < box.Items.size(); ++i)
          if (box.Items[i].substr(0, n) == dim.substr(0, n)) box.ItemIndex = static_cast<int>(i);
        const bool digits = !dim.empty() && dim.find_first_not_of("0123456789") == std::string::npos;
        // Some records hold a number in place of the word. It is then taken as an index into the
        // offered list, provided that no word matched and the list is long enough.
        if (box.ItemIndex == 0 && digits) {
          const int k = std::atoi(dim.c_str());
          if (k < static_cast<int>(box.Items.size())) box.ItemIndex = k;
        }
        box.Text = box.Items[static_cast<std::size_t>(box.ItemIndex)];
      }
    }
  }
  C("DimensionEdit").Text = d.Name.Dimension.str();
  // 27
  if ((typ & ChTypEvent) && SubKind() == 2) C("ModeOnBox").Caption = ls.Version.SoftwareNr < 69 ? T(1100009) : T(1100016);
  else C("ModeOnBox").Caption = T(1100010);
  ShowDataTypePage();  // 28
  // 29
  SetLinearizedLabel();
  ShowFormatExample();
  C("FixMultiEdit").Text = std::to_string(d.FixFormula.TempFixMulti);
  C("FixDiviEdit").Text = std::to_string(d.FixFormula.TempFixDivi);
  C("FixOffsetEdit").Text = std::to_string(d.FixFormula.TempFixOffset);
  C("FixFormulaSheet").Visible = C("ModeFixPointBox").Checked;
  if (d.FixFormula.GotFixFormula) SetFixFormulaSheet(true);
  if (Channel->HasToBeCalibratedOverFixpoint()) {
    C("Label12").Caption = "Fixdigits";
    if (FixDefIniExists()) {
      C("ZeroButton").Visible = false;
      // Ten above the button's tag lies its second text: 507550 is the rule of three, 507560 the
      // fixpoint calibration. The tag itself stays as it is, so the first text can be restored for
      // the next channel.
      C("RuleButton").Caption = FormText(C("RuleButton").Tag + 10);
    }
  } else {
    C("Label12").Caption = "Digits";
    C("ZeroButton").Visible = true;
    C("RuleButton").Caption = FormText(C("RuleButton").Tag);
  }
  SetTeleSheet();
  SetTempCompSheet();
  // 30 calculation formula
  C("CalcGroup").Visible = (typ & ChTypCalc) != 0;
  // A calculated channel keeps its formula in Name.SensorInfo, the same field that the sensor page
  // shows as a description.
  if (typ & ChTypCalc) {
    C("CalcFormulaEdit").MaxLength = ls.StrLength.SensorInfo;
    C("CalcFormulaEdit").Text = ChannelSettModelTrim(d.Name.SensorInfo.str());
    if (SendCalcError) {
      if (PostCalcError) PostCalcError();
    }
  }
  // 31
  SetMuxGroup();
  ShowAlarmFrame();
  if ((typ & ChTypEvent) && (sub & 0x800)) SetTriggerThresholdBox();
  else C("TriggerThresholdBox").Visible = false;
  // 32
  const bool hidden = IsChannelParamHidden(Logger, Channel);
  C("AnalyseSeite").Visible = !hidden;
  C("ParameterSeite").Visible = !hidden;
  // 33
  for (const char* n : {"ModeBox9", "ModeBox10", "ModeBox11", "ModeBox12"})
    if (C(n).Caption.empty()) C(n).Enabled = false;
  // A type-dependent box without a caption for this channel's type means
  // nothing to the user: it is not shown, and read back as before.
  for (const char* n : {"ModeBox9", "ModeBox10", "ModeBox11", "ModeBox12", "ModeBox13", "ModeBox14", "ModeBox15"})
    C(n).Visible = !C(n).Caption.empty();
  // 34 sensor page, cross compensation, output colour
  C("SensorSheet").Visible = !(typ & ChTypAlarm);
  if (C("SensorSheet").Visible) {
    C("SensorInfoEdit").Text = d.Name.SensorInfo.str();
    C("SensorTypeEdit").Text = std::to_string(d.Name.SensorTyp);
    C("SensorSerNumEdit").Text = d.Name.SensorSerNum.str();
  }
  // The sensor page would edit the text in which the formula is stored, and GetData writes that
  // page after the formula field. Hiding the page leaves the formula field as the one source.
  if (typ & ChTypCalc) C("SensorSheet").Visible = false;
  ShowLEDSheet();
  ShowAccCompensation();
  C("OutColorGroup").Visible = IsOutputWithColorLED && d.Format.Format.Pre == 0;
  if (C("OutColorGroup").Visible)
    C("LEDColorBox").ItemIndex = d.Format.Format.Post <= 7 ? d.Format.Format.Post : -1;
  // 35
  if (ActivePage.empty() || !C(ActivePage).Visible) ActivePage = "GeneralSeite";
  // From here on changes are the user's again.
  CodedChange = false;
}

// Hides the parameter controls first and then shows those the type needs, so nothing stays from
// the channel before. The types are tested one after another without else, since a channel can
// have several. Texts and captions set by a later block replace earlier ones.
// ArrangeParameterGroup has to run last because it turns the visibility into rows.
void TChannelSettModel::SetParameterGroup() {
  TLoggerChannel& d = Channel->Data;
  const std::int32_t typ = d.Status.Typ;
  const std::int32_t sub = d.Status.SubTyp;
  const std::int32_t eff = EffectiveType();
  for (const char* n : {"P1Label", "P1Edit", "P2Label", "P2Edit", "P3Label", "P3Edit", "TimeLabel", "ThresholdLabel",
                        "ThresHoldEdit", "MVoltLabel", "ChannelNrBox", "PageBox", "GrenzwertEdit", "V5Radio",
                        "V10Radio", "V20Radio", "CanFrame", "CCPPanel", "sdInputChannelLabel",
                        "SpezialDigitalChannelBox", "SpezialDigitalLowerBorderEdit", "SpezialDigitalUpperBorderEdit",
                        "Label104", "Label105"})
    C(n).Visible = false;
  C("ChannelNrBox").Enabled = true;
  T_Channel* ref = ReferencedChannel();
  if (eff & ChTypOutput) {
    // A one-bit output on these loggers has a switch value. It is stored in P2 as digits but shown
    // in the unit of the channel the output refers to, or as 0 when there is no such channel.
    if (d.Status.Resolution == 1 && !CompressionIn5To11()) {
      C("P2Label").Visible = true;
      C("GrenzwertEdit").Visible = true;
    }
    C("P3Label").Visible = true;
    C("GrenzwertEdit").Text = SingleFieldText(ref ? CalibratedValue(ref->Data.Calc.Calibration, d.Params.P2) : 0);
    C("P2Label").Caption = T(1009201);
    C("P3Label").Caption = T(1000720);
    // An output with an LED page gets no channel list here, and GetData then keeps the reference
    // it finds in P3.
    if (!d.LEDUsage.GotLEDUsage) FillChannelBox("ChannelNrBox", -1);
    if (IsDisplayLogger()) C("ChannelNrBox").Enabled = false;
  }
  // The kinds are tested one after the other: a digital output passes the
  // output and the digital step.
  if (eff & ChTypDigital) {
    for (const char* n : {"P1Edit", "P2Edit", "P1Label", "P2Label", "P3Label"}) C(n).Visible = true;
    C("P1Label").Caption = T(1000713);
    C("P2Label").Caption = T(1000714);
    if (typ & ChTypOutput) {
      C("P3Label").Caption = T(1000722);
    } else {
      C("P3Label").Caption = "Timeout (\xC2\xB5sec)";
      for (const char* n : {"P3Edit", "ThresHoldEdit", "ThresholdLabel"}) C(n).Visible = true;
      // With this SubTyp bit the channel uses the temperature correction cells for something else:
      // M1 and O1 are the lower and upper border in percent, M2 is the index of the input channel.
      // GetData writes the same cells back.
      if (sub & 0x2000) {
        for (const char* n : {"sdInputChannelLabel", "SpezialDigitalLowerBorderEdit", "SpezialDigitalUpperBorderEdit",
                              "Label104", "Label105"})
          C(n).Visible = true;
        C("sdInputChannelLabel").Caption = T(1000722);
        C("SpezialDigitalLowerBorderEdit").Text = std::to_string(d.TempCorrection.M1);
        C("SpezialDigitalUpperBorderEdit").Text = std::to_string(d.TempCorrection.O1);
        FillChannelBox("SpezialDigitalChannelBox", d.TempCorrection.M2);
        ShowSpecialDigitalBorders();
      }
    }
  }
  if ((eff & ChTypAnalog) && !(eff & ChTypOutput)) {
    for (const char* n : {"P2Edit", "P1Label", "P2Label"}) C(n).Visible = true;
    if (sub & 0x100) {
      C("P1Edit").Visible = true;
      C("P1Edit").Text = std::to_string(d.Params.P1);
      // P2 counts tenths here: 25 is shown as "2.5". GetData multiplies by ten again, and
      // SetP2EditMask supplies the matching picture with one decimal.
      C("P2Edit").Text = SingleFieldText(d.Params.P2 / 10.0);
      C("P3Edit").Text = std::to_string(d.Params.P3 & 0xFF);
      C("P3Label").Visible = true;
      C("P3Edit").Visible = true;
      C("MVoltLabel").Visible = true;
      C("P1Label").Caption = T(1000723);
      C("P3Label").Caption = T(1000724);
    } else {
      C("P1Label").Caption = T(1000715);
      const bool bipolar = (d.Status.Mode & 0x800) != 0;
      // The bipolar mode changes the captions only; the range bits and MaxVolts are the same for
      // both.
      const std::string pm = bipolar ? "\xC2\xB1 " : "";
      C("V5Radio").Caption = pm + "5 V";
      C("V10Radio").Caption = pm + "10 V";
      C("V20Radio").Caption = pm + "20 V";
      for (const char* n : {"V5Radio", "V10Radio", "V20Radio"}) {
        C(n).Visible = true;
        C(n).Checked = false;
      }
      // The 20 V pattern contains the 10 V bit, so it has to be tested first. P1 values of 48, 16
      // and 0 give 20, 10 and 5 V, and GetData stores these three numbers.
      if ((d.Params.P1 & 0x30) == 0x30) {
        C("V20Radio").Checked = true;
        MaxVolts = 20;
      } else if (d.Params.P1 & 0x10) {
        C("V10Radio").Checked = true;
        MaxVolts = 10;
      } else {
        C("V5Radio").Checked = true;
      }
    }
    C("P2Label").Caption = T(1000716);
  }
  if (eff & (ChTypCanIn | ChTypCanOut)) {
    C("CanFrame").Visible = true;
    // The CAN fields belong to a sub-frame outside the model, reached through a callback that a
    // host may leave unset. GetData uses the counterpart CanFrameGetData.
    if (CanFrameSetData) CanFrameSetData(Logger->Setting, Channel);
    if (sub & 0x1000) C("CCPPanel").Visible = true;
  }
  if (eff & ChTypCounter) {
    C("P3Label").Visible = true;
    C("P3Label").Caption = T(1000717);
    FillChannelBox("ChannelNrBox", -1);
  }
  if (eff & ChTypEvent) {
    C("P1Edit").Visible = true;
    C("P1Label").Visible = true;
    C("P1Label").Caption = T(1000718);
    // Comes before the names are looked at, since it sets the caption of P1 by itself and the
    // special cases below replace it.
    SetTimeLabels();
    const std::string name = d.Name.Name.str();
    if (ChannelSettModelUpper(name) == "REMAIN") {
      // P1 holds the time as a decimal number of the form hhmm: 1345 is shown as "13:45". The flag
      // tells GetData to put hours and minutes together again in the same way.
      P1IsTime = true;
      C("P1Edit").Mask("hh:mm", 5);
      C("P1Label").Caption = T(1000725);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:%02d", (d.Params.P1 / 100) % 24, d.Params.P1 % 100);
      C("P1Edit").Text = buf;
    } else if (name == "GAP") {
      C("P1Label").Caption = "Timeout (m)";
    }
    C("P3Label").Visible = true;
    switch (SubKind()) {
      case 1: {
        TCtlState& pb = C("PageBox");
        pb.Visible = true;
        pb.Items.clear();
        int n = 0;
        // Counts the entries above 0, which gives the number of pages to offer. One more entry for
        // a value from the input channel follows them, so the index stored in P2 depends on that
        // count.
        for (std::int32_t v : Logger->Setting.LoggerSetting.Debug)
          if (v > 0) ++n;
        for (int i = 1; i <= n; ++i) pb.Items.push_back(std::to_string(i));
        pb.Items.push_back("Value input channel");
        pb.ItemIndex = (d.Params.P2 >= 0 && d.Params.P2 < static_cast<int>(pb.Items.size())) ? d.Params.P2 : -1;
        C("P2Label").Visible = true;
        C("P2Label").Caption = "Page";
        FillChannelBox("ChannelNrBox", -1);
        C("P3Label").Caption = T(1000720);
        break;
      }
      case 2:
        C("P1Label").Caption = T(1100000);
        // For this kind P2 is visible and is later overwritten by SetAlarmBoxAlert with its value
        // converted through the referenced channel, if SetData has not done so already.
        C("P2Edit").Visible = true;
        C("P2Label").Visible = true;
        C("P2Label").Caption = T(1100001);
        FillChannelBox("ChannelNrBox", -1);
        C("P3Label").Caption = T(1100002);
        break;
      case 6:
      case 7:
      case 15:
        FillChannelBox("ChannelNrBox", -1);
        C("P3Label").Caption = T(1000720);
        break;
      // This kind has no time parameter, so the controls switched on for events in general are
      // hidden again. P2 is a switch value in the unit of the referenced channel, just as for a
      // one-bit output.
      case 8:
        C("P1Edit").Visible = false;
        C("P1Label").Visible = false;
        C("TimeLabel").Visible = false;
        C("P2Label").Visible = true;
        C("P2Label").Caption = "Switch at";
        C("GrenzwertEdit").Visible = true;
        C("GrenzwertEdit").Text = SingleFieldText(ref ? CalibratedValue(ref->Data.Calc.Calibration, d.Params.P2) : 0);
        C("P3Label").Caption = T(1000720);
        FillChannelBox("ChannelNrBox", -1);
        break;
      default: break;
    }
  }
  // Calculated and memory channels show the three parameters as raw numbers, whatever meaning an
  // earlier block gave to their captions.
  if (eff & (ChTypCalc | ChTypMemory)) {
    for (const char* n : {"P1Edit", "P2Edit", "P3Edit", "P1Label", "P2Label", "P3Label"}) C(n).Visible = true;
    C("P1Label").Caption = "P1";
    C("P2Label").Caption = "P2";
    C("P3Label").Caption = "P3";
  }
  ArrangeParameterGroup();
}

// Turns visibility into a list of placements: field, label, first row and number of rows taken.
// The CAN sub-frame takes four rows, the CCP panel two, other entries one.
void TChannelSettModel::ArrangeParameterGroup() {
  ParamRows.clear();
  int row = 0;
  // Asks for the label and not for the field, because an analogue input shows the label over the
  // voltage buttons while P1Edit is hidden. The row has to be reserved for them too.
  if (C("P1Label").Visible) {
    ParamRows.push_back({"P1Edit", "P1Label", 0, 1});
    row = 1;
  }
  static const std::pair<const char*, const char*> listed[] = {
      {"P2Edit", "P2Label"}, {"PageBox", "P2Label"}, {"GrenzwertEdit", "P2Label"},
      {"P3Edit", "P3Label"}, {"ChannelNrBox", "P3Label"}};
  // Several fields share one label. If two of them are visible, as P2Edit and GrenzwertEdit can be
  // for a digital one-bit output, each gets a row of its own with the same label.
  for (const auto& [field, label] : listed)
    if (C(field).Visible) ParamRows.push_back({field, label, row++, 1});
  if (C("CanFrame").Visible) {
    ParamRows.push_back({"CanFrame", "", row, 4});
    row += 4;
    // The CCP panel sits directly below the sub-frame.
    if (C("CCPPanel").Visible) {
      ParamRows.push_back({"CCPPanel", "", row, 2});
      row += 2;
    }
  }
  if (C("ThresHoldEdit").Visible) {
    ParamRows.push_back({"ThresHoldEdit", "ThresholdLabel", row++, 1});
    // These rows hang below the threshold, so they appear only for channels that show the
    // threshold as well.
    if (C("SpezialDigitalChannelBox").Visible || C("SpezialDigitalLowerBorderEdit").Visible) {
      ParamRows.push_back({"SpezialDigitalChannelBox", "sdInputChannelLabel", row++, 1});
      ParamRows.push_back({"SpezialDigitalLowerBorderEdit", "", row++, 1});
      ParamRows.push_back({"SpezialDigitalUpperBorderEdit", "", row++, 1});
    }
  }
  ParamRowCount = row;
  // A group without rows is hidden unless the channel is an Alarm channel.
  C("ParameterGroup").Visible = row > 0 || (Channel && (Channel->Data.Status.Typ & ChTypAlarm));
}

// Decides how P2 is to be understood, not just its picture: UsesSingleP2 makes SetData show the
// calibrated value and GetData calculate back to digits. It needs the texts of BeforeEdit and
// AfterEdit.
void TChannelSettModel::SetP2EditMask() {
  const std::int32_t typ = Channel->Data.Status.Typ;
  TCtlState& p2 = C("P2Edit");
  UsesSingleP2 = (typ & ChTypAnalog) && !(typ & ChTypOutput) && CompressionIn5To11();
  if (UsesSingleP2) {
    TFrmtRec f;
    f.Post = static_cast<std::uint8_t>(std::clamp<std::int64_t>(ChannelSettModelToInt(C("AfterEdit").Text), 0, 255));
    f.Pre = static_cast<std::uint8_t>(std::clamp<std::int64_t>(ChannelSettModelToInt(C("BeforeEdit").Text) + 1, 0, 255));
    const std::string picture = FormatToHashMask(f) + "##";
    p2.Mask(picture, static_cast<int>(picture.size()));
  } else {
    p2.Mask(kLongMask, 11);
  }
  // Checked last so that it overrides both cases above: channels with this bit take a number with
  // one decimal on every logger.
  if (Channel->Data.Status.SubTyp & 0x100) {
    UsesSingleP2 = true;
    p2.Mask("####.#", 6);
  }
}

void TChannelSettModel::ShowSpecialDigitalBorders() {
  // The labels are shown even without a chosen input channel, but then with an empty text, since a
  // percentage has no digits to stand for.
  C("Label104").Visible = C("Label105").Visible = true;
  const int sel = SelectedChannelOf("SpezialDigitalChannelBox");
  const T_Channel* in = sel >= 0 && Logger && Logger->Channels() ? Logger->Channels()->GetObject(sel) : nullptr;
  if (in) {
    // The borders are percentages of the input channel's range.
    const int res = std::clamp(in->Data.Status.Resolution, 0, 62);
    // The highest digit of the input channel: 12 bits give 4095, so 25 % is 1023.75 and is shown
    // as 1024. The resolution is clamped before, because a shift by 63 or more does not fit a
    // signed 64-bit number.
    const double maxDigits = static_cast<double>((std::int64_t{1} << res) - 1);
    C("Label104").Caption =
        "<-> " + std::to_string(std::llround(ToFloat(C("SpezialDigitalLowerBorderEdit").Text) * maxDigits / 100)) + " Digits";
    C("Label105").Caption =
        "<-> " + std::to_string(std::llround(ToFloat(C("SpezialDigitalUpperBorderEdit").Text) * maxDigits / 100)) + " Digits";
  } else {
    C("Label104").Caption.clear();
    C("Label105").Caption.clear();
  }
}

// Writes the unit of an event's time parameter and, beside the field, the time it amounts to.
// EditText calls it after each change of P1, so it reads the field and not the record.
void TChannelSettModel::SetTimeLabels() {
  if (!Channel || !(Channel->Data.Status.Typ & ChTypEvent)) return;
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  const std::string name = ChannelSettModelUpper(Channel->Data.Name.Name.str());
  double factor = 1.0;
  if (name == "REMAIN") {
    C("TimeLabel").Caption = "h";
    return;
  }
  if (name == "GAP") {
    C("P1Label").Caption = T(1000718) + " (m)";
    C("TimeLabel").Caption = "m";
    C("TimeLabel").Visible = true;
    return;
  }
  const int kind = ls.Memory.Compression;
  // These loggers count in milliseconds, so the factor stays 1. A sampling rate of 0 takes this
  // way too, which keeps the division below from dividing by 0.
  if ((kind >= 4 && kind <= 11) || ls.Comm.Adresse >= 240 || ls.SamplingRate == 0) {
    C("P1Label").Caption = T(1000718) + " (ms)";
  } else {
    // The number counts ticks of the sampling clock: at 200 Hz a tick lasts 5 ms, so 30 ticks are
    // shown as the duration of 150 ms.
    factor = 1000.0 / ls.SamplingRate;
    C("P1Label").Caption = T(1000718) + " (Ticks) (1=" + ChannelSettModelTrim(FormatFloat("#.##", factor)) + " ms)";
  }
  C("TimeLabel").Caption = DurationToText(static_cast<double>(std::llround(ToFloat(C("P1Edit").Text) * factor)), 1, 1000);
  C("TimeLabel").Visible = true;
}

void TChannelSettModel::SetAlarmBoxAlarm() {
  const TLoggerChannel& d = Channel->Data;
  IsAlert = false;
  const bool outEv = (d.Status.Typ & (ChTypOutput | ChTypEvent)) && (d.Status.SubTyp & 0x10);
  C("AlarmGroup").Caption = outEv ? T(3000000) : T(3000001);
  const bool on = d.Status.Mode & 0x10;
  const std::int32_t lo = d.Params.MinAlarm, hi = d.Params.MaxAlarm;
  C("AlarmCheckBox").Caption.clear();
  // The mode bit alone does not make an alarm: equal borders, or two zeros, mean that none is set.
  // A low border of 0 counts as switched off, so 0 and 500 tick the alarm but not its low side.
  // GetData writes 0 for a side that is off, which closes the circle.
  C("AlarmCheckBox").Checked = on && (lo != 0 || hi != 0) && lo != hi;
  C("LowAlarmCheckBox").Visible = true;
  C("LowAlarmCheckBox").Checked = on && lo != 0 && lo != hi;
  C("Label5").Caption = outEv ? T(3000002) : T(1100003);
  C("Label6").Caption = outEv ? T(3000003) : T(1100004);
  if (!C("AlarmCheckBox").Checked) C("LowAlarmCheckBox").Checked = false;
  C("LowAlarmEdit").Enabled = C("LowAlarmCheckBox").Checked;
  C("HighAlarmEdit").Enabled = C("AlarmCheckBox").Checked;
}

void TChannelSettModel::SetAlarmBoxAlert() {
  const TLoggerChannel& d = Channel->Data;
  // Tells GetData and ShowHeldAlarmBorder that the two fields hold whole digits here and must not
  // pass through a calibration.
  IsAlert = true;
  C("AlarmCheckBox").Caption = T(1100008);
  C("AlarmCheckBox").Checked = (d.Status.Mode & 0x10) && (d.Params.MinAlarm != 0 || d.Params.MaxAlarm != 0);
  C("LowAlarmCheckBox").Visible = false;
  C("Label5").Caption = T(1100005);
  C("Label6").Caption = T(1100006);
  // Both fields stay usable because this variant has no box for the low side; AlarmCheckBoxClick
  // allows for that by asking whether the low box is visible.
  C("LowAlarmEdit").Enabled = true;
  C("HighAlarmEdit").Enabled = true;
  T_Channel* ref = ReferencedChannel();
  if (ref) C("P2Edit").Text = std::to_string(std::lround(ChannelValueOfDigits(ref, d.Params.P2)));
  C("LowAlarmEdit").Text = std::to_string(d.Params.MinAlarm);
  C("HighAlarmEdit").Text = std::to_string(d.Params.MaxAlarm);
}

void TChannelSettModel::ShowDataTypePage() {
  const TLoggerChannel& d = Channel->Data;
  TCtlState& signedBox = C("DigitsAreSignedBox");
  TCtlState& floatBox = C("Is32BitFloatBox");
  if (d.Calc.GotDataType) {
    C("DataTypeSheet").Visible = true;
    // The same flag is shown on two pages, so both boxes are set together here, and Click copies
    // the one into the other.
    C("DataTypeCheckBox").Checked = signedBox.Checked = (d.Calc.DataType & 1) != 0;
    C("DataTypeCheckBox").Enabled = true;
    signedBox.Visible = true;
    // Only 32-bit values can be floats. For other widths the float box is cleared too, or GetData
    // would store the float bit left from another channel.
    if (d.Status.Resolution != 32) {
      floatBox.Visible = floatBox.Enabled = floatBox.Checked = false;
      signedBox.Enabled = true;
    } else {
      floatBox.Visible = floatBox.Enabled = true;
      floatBox.Checked = (d.Calc.DataType & 2) != 0;
      // A float has a sign by nature, so the sign box is ticked and, for 32 bits, locked on the
      // fixpoint page.
      if (floatBox.Checked) signedBox.Checked = true;
      signedBox.Enabled = false;
    }
  } else {
    C("DataTypeSheet").Visible = false;
    signedBox.Visible = false;
  }
}

void TChannelSettModel::ShowAccCompensation() {
  const TAccCompensation& acc = Channel->Data.AccCompensation;
  C("AccCompSheet").Visible = acc.GotAccCompensation;
  if (!acc.GotAccCompensation) return;
  const auto hex = [](std::int32_t v) {
    char buf[32];
    // Widens the value to 64 bits with its sign and drops the first six of sixteen digits, which
    // leaves ten: -1 gives ten F and 31 gives "000000001F". This is the form CrossCompensationText
    // produces, so an untouched field reads back unchanged.
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(static_cast<std::int64_t>(v)));
    return std::string(buf + 6);
  };
  C("CompXEdit").Text = hex(acc.CompX);
  C("CompYEdit").Text = hex(acc.CompY);
  C("CompZEdit").Text = hex(acc.CompZ);
}

void TChannelSettModel::ShowFormatPanels() {
  const bool fn = C("FormatFunctionBox").Checked;
  // Either the places or one of the two function panels is visible. An output with a colour LED
  // picks a colour where others pick a function, although both are stored in Format.Post.
  C("FormatPanel").Visible = !fn;
  C("OutColorGroup").Visible = fn && IsOutputWithColorLED;
  C("FunctionPanel").Visible = fn && !IsOutputWithColorLED;
}

void TChannelSettModel::ShowFormatExample() {
  const std::int64_t before = ChannelSettModelToInt(C("BeforeEdit").Text), after = ChannelSettModelToInt(C("AfterEdit").Text);
  // The length counts the point and the decimals as well: length 5 with 2 decimals leaves 2 places
  // in front and gives "**.**", and without decimals "*****". More decimals than length give no
  // place in front. The limit of 64 keeps a huge entry from building a huge string.
  std::int64_t n = after == 0 ? before - after : before - after - 1;
  if (n < 0) n = 0;
  n = std::min<std::int64_t>(n, 64);
  std::string s(static_cast<std::size_t>(n), '*');
  if (after > 0) s += "." + std::string(static_cast<std::size_t>(std::min<std::int64_t>(after, 64)), '*');
  C("FormatLabel").Caption = s;
}

void TChannelSettModel::SelectFormatFunction() {
  TCtlState& fb = C("FunctionBox");
  // A length of 0 is the mark for "a function is in use", here and in the record.
  C("BeforeEdit").Text = "0";
  if (!fb.Items.empty())
    fb.ItemIndex = static_cast<int>(std::min<std::int64_t>(ChannelSettModelToInt(C("AfterEdit").Text), static_cast<std::int64_t>(fb.Items.size()) - 1));
  // Writes the index back after limiting it to the list: a 7 with three functions becomes 2.
  // GetData takes Post from this text, so the field must hold the function that is really shown.
  C("AfterEdit").Text = std::to_string(std::max(fb.ItemIndex, 0));
}

// ---------------------------------------------------------------------------
// additional values

void TChannelSettModel::SetAdditionalGrid() {
  // Collects the hexadecimal values of the text into one flat list: "A=0010,00FF," followed by a
  // line "B=0001," gives 16, 255 and 1. Names are not kept. WriteAdditionalText walks the text in
  // the same way and relies on equal positions, so both loops must skip the same things.
  AdditionalArray.clear();
  const std::string text = Channel->Data.Additional.str();
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto lf = text.find('\n', pos);
    const std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    // A line without an equals sign holds no values and adds nothing to the list.
    const auto eq = line.find('=');
    if (eq != std::string::npos) {
      std::string values = line.substr(eq + 1);
      std::size_t p = 0;
      while (p < values.size()) {
        const auto comma = values.find(',', p);
        const std::string v = ChannelSettModelTrim(values.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
        // Empty pieces are skipped, so the comma after the last value does not add a 0.
        if (!v.empty()) AdditionalArray.push_back(std::strtoll(v.c_str(), nullptr, 16));
        if (comma == std::string::npos) break;
        p = comma + 1;
      }
    }
    if (lf == std::string::npos) break;
    pos = lf + 1;
  }
  // The grid starts on its first value (the header row is no value), as a
  // string grid does: Down then Enter edits the second value.
  C("AdditionalGrid").ItemIndex = AdditionalArray.empty() ? -1 : 0;
  ShowAdditionalValues();
}

// Uses the stored text as a template: names and line breaks are copied, and each value found is
// replaced by the next one of the list. The number of values therefore cannot change here. An
// empty text stays empty.
std::string TChannelSettModel::WriteAdditionalText() const {
  const std::string text = Channel->Data.Additional.str();
  if (text.empty()) return text;
  std::string out;
  std::size_t k = 0, pos = 0;
  for (;;) {
    const auto lf = text.find('\n', pos);
    const std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      out += line;
    } else {
      out += line.substr(0, eq + 1);
      const std::string values = line.substr(eq + 1);
      std::size_t p = 0;
      while (p < values.size()) {
        const auto comma = values.find(',', p);
        const std::string v = ChannelSettModelTrim(values.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
        if (!v.empty()) {
          char buf[32];
          const std::int64_t e = k < AdditionalArray.size() ? AdditionalArray[k] : 0;
          // Writes at least four digits and a comma after each value, also after the last. Only
          // the low 32 bits are kept, so -1 becomes FFFFFFFF instead of sixteen digits.
          std::snprintf(buf, sizeof buf, "%04llX,", static_cast<unsigned long long>(e) & 0xFFFFFFFFull);
          out += buf;
          ++k;
        }
        if (comma == std::string::npos) break;
        p = comma + 1;
      }
    }
    if (lf == std::string::npos) break;
    out += '\n';
    pos = lf + 1;
  }
  return out;
}

void TChannelSettModel::ShowAdditionalValues() {
  TCtlState& grid = C("AdditionalGrid");
  grid.Items.clear();
  T_Channel* conv = AdditionalConversionChannel();
  for (std::size_t i = 0; i < AdditionalArray.size(); ++i) {
    // The number in front counts from 1, while the list counts from 0; a tab separates the two
    // columns.
    grid.Items.push_back(" " + std::to_string(i + 1) + "\t" +
                         FormatC("%.5g", static_cast<double>(GetChannelValueOfDigits(conv, AdditionalArray[i]))));
  }
}

T_Channel* TChannelSettModel::AdditionalConversionChannel() const {
  T_Channel* conv = Channel;
  if ((Channel->Data.Status.Typ & ChTypOutput) && !(Channel->Data.Status.SubTyp & 0x2)) {
    const int k = Channel->Data.Params.P3 & 0xFFFF;
    const int count = Logger->Channels() ? Logger->Channels()->Count() : 0;
    if (k < count - 1) conv = Logger->Channels()->GetObject(k);
  }
  return conv;
}

// Takes the row counted from 1, as the grid shows it; row 0 would be the header and is refused.
// Select passes its index plus one.
void TChannelSettModel::GridDblClick(int row) {
  const int rows = static_cast<int>(AdditionalArray.size());
  if (!Channel || row <= 0 || row > rows) return;
  AdditionalRow = row;
  std::int32_t value = static_cast<std::int32_t>(AdditionalArray[static_cast<std::size_t>(row - 1)]);
  if (EditSingleAddValue(row, value, AdditionalConversionChannel())) SetAdditionalValue(row - 1, value);
  // The current row moves on, turning at the last and at the first row.
  if (GridGoDown) {
    // The next row is chosen whether or not the value was changed. With three rows the walk is 1,
    // 2, 3, 2, 1, 2; with a single row the limits keep it on that row. PageChanged sets the
    // direction to down again.
    if (AdditionalRow >= rows) {
      GridGoDown = false;
      AdditionalRow = std::max(1, AdditionalRow - 1);
    } else {
      ++AdditionalRow;
    }
  } else {
    if (AdditionalRow <= 1) {
      GridGoDown = true;
      AdditionalRow = std::min(rows, AdditionalRow + 1);
    } else {
      --AdditionalRow;
    }
  }
  C("AdditionalGrid").ItemIndex = AdditionalRow - 1;
}

bool TChannelSettModel::SetAdditionalValue(int index, std::int64_t Digits) {
  if (index < 0 || index >= static_cast<int>(AdditionalArray.size())) return false;
  const std::int64_t old = AdditionalArray[static_cast<std::size_t>(index)];
  if (old == Digits) return true;  // the same value is no change
  AdditionalArray[static_cast<std::size_t>(index)] = Digits;
  // The length is known only once the text is built with the new value: a value above FFFF takes
  // more than four digits. The value is therefore put in first, measured and taken back if the
  // text gets too long.
  if (WriteAdditionalText().size() > kMaxHexLen) {
    AdditionalArray[static_cast<std::size_t>(index)] = old;
    if (ShowMessage) ShowMessage("The additional values cannot hold this value (255 characters at most).");
    return false;
  }
  ShowAdditionalValues();
  NotifyChange();
  return true;
}

// ---------------------------------------------------------------------------
// formula, values, tables

void TChannelSettModel::SetAnalyseEnabled(bool value) {
  // Switches the calibration fields of the Analyse page and the three fixpoint fields together.
  // SetData and ShowTableControls call it with the conditions already combined.
  AnalyseEnabled = value;
  for (const char* n : {"MultiplicatorEdit", "OffSetEdit", "ZaehlerEdit", "NennerEdit", "OldOffsetEdit", "FixMultiEdit",
                        "FixDiviEdit", "FixOffsetEdit"})
    C(n).Enabled = value;
  // A calculated channel has no digits of its own to calibrate against, so both buttons stay off
  // for it even if the fields are switched on.
  const bool device = value && Channel && !(Channel->Data.Status.Typ & ChTypCalc);
  C("RuleButton").Enabled = device;
  C("ZeroButton").Enabled = device && ZeroSettEnabled;
}

void TChannelSettModel::SetZeroSettEnabled(bool value) {
  ZeroSettEnabled = value;
  C("ZeroButton").Enabled = value;
}

void TChannelSettModel::SetAktualValues() {
  if (!Channel) return;
  const std::string phys = GetChannelValueAsString(Channel);
  C("PhysicalValueLabel").Caption = phys;
  // Shows the digits as they enter the calibration, which for a channel with a table means after
  // the table.
  std::int64_t digits = ChannelUsesTable(Channel) ? GetChannelDigitsAfterTable(Channel) : Channel->Value();
  const std::int32_t dt = Channel->Data.Calc.DataType;
  // The sign is applied to integers only. With the float bit set the digits are the bits of a
  // float, and a sign conversion would give a number without meaning.
  if ((dt & 1) && !(dt & 2)) digits = SignedChannelDigits(static_cast<std::uint32_t>(digits), *Channel);
  C("AktualValueLabel").Caption = std::to_string(digits);
  C("DimensionLabel").Caption = Channel->Data.Name.Dimension.str();
}

void TChannelSettModel::ShowFormula() {
  TLoggerChannel& d = Channel->Data;
  if (d.Calc.Calibration.D2 == 0) d.Calc.Calibration.D2 = 1.0f;
  // The old formula's integers are derived from the calibration first, so that both forms shown
  // describe the same line.
  CalibrationToMultiDivi(d, true);
  const bool saved = CodedChange;
  CodedChange = true;
  // D2 is the common divisor of both numbers: M1 = 5, M2 = 10 and D2 = 2 are shown as 2.5 and 5.
  ShowNewFormula(static_cast<double>(d.Calc.Calibration.M1) / d.Calc.Calibration.D2,
                 static_cast<double>(d.Calc.Calibration.M2) / d.Calc.Calibration.D2);
  C("ZaehlerEdit").Text = std::to_string(d.Calc.Multi);
  C("NennerEdit").Text = std::to_string(d.Calc.Divi);
  C("OldOffsetEdit").Text = std::to_string(d.Calc.Offset);
  // Puts back the earlier value instead of false, because callers such as DispTableBoxChange or
  // SetData run this inside their own guarded section.
  CodedChange = saved;
}

void TChannelSettModel::ReadFormulaEdits() {
  TLoggerChannel& d = Channel->Data;
  const bool saved = CodedChange;
  CodedChange = true;
  // The form the user works in is the source, and the other one is computed from it and shown.
  // Taking the wrong one would overwrite the fresh entry with values from the stale fields, which
  // is why EditText sets the mode before it gets here.
  if (OldFormulaMode) {
    d.Calc.Multi = ChannelSettModelClamp32(ChannelSettModelToInt(C("ZaehlerEdit").Text));
    d.Calc.Divi = ChannelSettModelClamp32(ChannelSettModelToInt(C("NennerEdit").Text));
    d.Calc.Offset = ChannelSettModelClamp32(ChannelSettModelToInt(C("OldOffsetEdit").Text));
    MultiDiviToCalibration(d);
    const TCalibration& c = d.Calc.Calibration;
    // With a divisor near 0 the quotients would be useless, so the neutral formula 1 and 0 is
    // shown. Written as a negation, the test catches a not-a-number as well.
    if (!(std::fabs(c.D2) > 1e-6))
      ShowNewFormula(1, 0);
    else
      ShowNewFormula(static_cast<double>(c.M1) / c.D2, static_cast<double>(c.M2) / c.D2);
  } else {
    TakeNewFormula(d);
    CalibrationToMultiDivi(d, true);
    C("ZaehlerEdit").Text = std::to_string(d.Calc.Multi);
    C("NennerEdit").Text = std::to_string(d.Calc.Divi);
    C("OldOffsetEdit").Text = std::to_string(d.Calc.Offset);
  }
  CodedChange = saved;
}

void TChannelSettModel::ShowNewFormula(double multi, double offset) {
  // Keeps the exact texts that were put into the fields. TakeNewFormula compares with them to find
  // out whether the user typed something.
  offeredMulti_ = C("MultiplicatorEdit").Text = ChannelSettModelNumText(std::isfinite(multi) ? multi : 1.0);
  offeredOffset_ = C("OffSetEdit").Text = ChannelSettModelNumText(std::isfinite(offset) ? offset : 0.0);
}

void TChannelSettModel::TakeNewFormula(TLoggerChannel& d) {
  TCalibration& c = d.Calc.Calibration;
  // The remembered texts belong to the loaded channel. When the fields are written into another
  // record the comparison means nothing, so both count as typed there.
  const bool shown = Channel && &d == &Channel->Data;
  const bool multiTyped = !shown || C("MultiplicatorEdit").Text != offeredMulti_;
  const bool offsetTyped = !shown || C("OffSetEdit").Text != offeredOffset_;
  // A rational calibration has no multiplicator and offset of its own to
  // show: left alone in both fields it stays as it is.
  if (!multiTyped && !offsetTyped && c.D1 != 0) return;
  // A field left as shown stands for the number it was shown for, not for
  // its 7 digits; the new form is stored with D2 = 1.
  const double m = static_cast<double>(c.M1) / c.D2, o = static_cast<double>(c.M2) / c.D2;
  const float multi = multiTyped ? static_cast<float>(ToFloat(C("MultiplicatorEdit").Text))
                                 : static_cast<float>(std::isfinite(m) ? m : 1.0);
  const float offset = offsetTyped ? static_cast<float>(ToFloat(C("OffSetEdit").Text))
                                   : static_cast<float>(std::isfinite(o) ? o : 0.0);
  // The line is normalised to a divisor of 1: an untouched 5 / 2 is stored as 2.5 / 1. The value
  // for a given digit is the same, but M1 and M2 can then be read as multiplicator and offset
  // directly.
  c.D1 = 0;
  c.D2 = 1;
  c.M1 = multi;
  c.M2 = offset;
  // The calibration holds the typed numbers now: their texts are what the
  // fields stand for from here on (typed on, 0.2 becoming 0.25 is new again).
  if (shown) {
    offeredMulti_ = C("MultiplicatorEdit").Text;
    offeredOffset_ = C("OffSetEdit").Text;
  }
}

void TChannelSettModel::FormulaModeButtonClick() {
  // Swaps the two panels and their fields without touching the record. The choice matters later,
  // since ReadFormulaEdits takes its numbers from the form that is active.
  OldFormulaMode = !OldFormulaMode;
  C("NewFormulaPanel").Visible = !OldFormulaMode;
  for (const char* n : {"MultiplicatorEdit", "OffSetEdit"}) C(n).Visible = !OldFormulaMode;
  C("OldFormulaPanel").Visible = OldFormulaMode;
  for (const char* n : {"ZaehlerEdit", "NennerEdit", "OldOffsetEdit"}) C(n).Visible = OldFormulaMode;
  if (OldFormulaMode) {
    // The old form divides by this number, so the user is told when it is 0 as soon as the form is
    // opened.
    if (Channel && Channel->Data.Calc.Divi == 0 && ShowMessage) ShowMessage(T(2001000));
    C("FormulaModeButton").Caption = T(1005002);
  } else {
    C("FormulaModeButton").Caption = T(1005001);
  }
}

void TChannelSettModel::MultiplicatorEditChange(const std::string& sender) {
  if (CodedChange) return;
  NameEditChange(sender);
  // Comes before the values are shown again, because they are computed from the calibration in the
  // record.
  ReadFormulaEdits();
  SetAktualValues();
}

void TChannelSettModel::FillTableBox() {
  TCtlState& list = C("DispTableBox");
  const bool on = C("ModeTableBox").Checked;
  const TTableSetting& tables = Logger->Setting.TableSetting;
  // Looks for a table that the device itself can hold. If there is one, the channel picks from the
  // list of tables; if not, it names a table file.
  bool device = false;
  for (const TLoggerTable& t : tables)
    if (t.Number < 240 && ((t.Typ & 0xFF) < 16 || (t.Typ & 0x40) || (t.Typ & 0x80))) device = true;
  list.Items.clear();
  list.ItemIndex = -1;
  // Tables with a number from 240 on are left out of the list, so an index in the list is not an
  // index in the setting. This array translates between them and has to be filled in the same loop
  // as the items.
  tableSlots_.clear();
  if (device) {
    TableEditActive = false;
    list.Visible = on;
    C("TabellenNameFeld").Visible = on;
    C("AttachButton").Visible = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].Number >= 240) continue;
      // Pads the number to three characters, "1: " or "12:", so that the table's name starts at
      // index 3. Other methods cut the name out with substr(3) and depend on this width.
      std::string head = std::to_string(tables[i].Number + 1) + ":";
      while (head.size() < 3) head += ' ';
      list.Items.push_back(head + tables[i].Name.str());
      tableSlots_.push_back(static_cast<int>(i));
    }
    // A slot number without the table bit in Mode is just a leftover and selects nothing.
    if (Channel->Data.Status.Mode & 1)
      for (std::size_t i = 0; i < tableSlots_.size(); ++i)
        if (tableSlots_[i] == Channel->Data.Format.TabNr) list.ItemIndex = static_cast<int>(i);
    if (list.ItemIndex >= 0) list.Text = list.Items[static_cast<std::size_t>(list.ItemIndex)];
    else list.Text.clear();
  } else {
    list.Visible = false;
    C("TabellenNameFeld").Visible = on;
    C("AttachButton").Visible = on;
    TableEditActive = true;
  }
}

void TChannelSettModel::ShowTableControls() {
  const bool on = C("ModeTableBox").Checked;
  TCtlState& list = C("DispTableBox");
  // Either the name field with its button or the list is shown, depending on what FillTableBox
  // found, and neither of them while the table mode is off.
  if (TableEditActive) {
    C("AttachButton").Visible = on;
    C("TabellenNameFeld").Visible = on;
    list.Visible = false;
    C("TableAttachButton").Visible = false;
  } else {
    C("AttachButton").Visible = false;
    C("TabellenNameFeld").Visible = false;
    list.Visible = on;
    const std::string name = list.Text.size() > 3 ? ChannelSettModelUpper(list.Text.substr(3)) : std::string();
    C("TableAttachButton").Visible = on && name != "EMPTY";
  }
  // A table brings its own calibration, so the fields are locked while one is in use. This call
  // overrides what was set before, which is why SetData leaves the decision to it.
  SetAnalyseEnabled(!on && Channel && (Channel->Data.Status.SubTyp & 0x2) && !(Channel->Data.Status.Typ & ChTypCalc));
}

void TChannelSettModel::SetLinearizedLabel() {
  std::string name;
  const TCtlState& list = C("DispTableBox");
  // Takes the table's name from whichever control is visible, and from the list without its three
  // characters of number.
  if (list.Visible) name = list.Text.size() > 3 ? ChannelSettModelTrim(list.Text.substr(3)) : std::string();
  else if (C("TabellenNameFeld").Visible) name = C("TabellenNameFeld").Text;
  std::string caption;
  // The label is empty for a channel without a table. With one, it tells whether a table file of
  // that name was found; a table without a name gets the same text as one whose file was found.
  if (Channel && ChannelUsesTable(Channel)) {
    std::string file = name;
    caption = (!name.empty() && !FindTableFile(file)) ? T(3000005) : T(3000004);
  }
  C("LinearisedLabel").Caption = caption;
}

void TChannelSettModel::TabellenNameOnClick() {
  if (!Channel || !Logger) return;
  TLoggerChannel& d = Channel->Data;
  TSetting& s = Logger->Setting;
  const bool on = C("ModeTableBox").Checked;
  // A click by the user changes the record: the mode bit, the calibration and the usage count of
  // the table. Called by code, the method only brings the controls up to date, so it can be run as
  // often as needed without counting a table twice.
  if (!CodedChange) {
    if (on) {
      d.Status.Mode |= 1;
      SetChannelTableName(s, *Channel);
      TCalibration cal = d.Calc.Calibration;
      // The calibration belongs to the table from now on, so it is fetched before the formula is
      // shown.
      TakeTableCalibration(*Channel, cal);
      ShowFormula();
      IncTableUsage(s, d.Format.TabNr);
    } else {
      d.Status.Mode &= ~1;
      // Gives back the use that switching the table on had counted; the two calls have to stay in
      // pairs.
      DecTableUsage(s, d.Format.TabNr);
      C("ModeTabInternalBox").Checked = false;
      C("ModeTabInternalBox").Enabled = false;
    }
  }
  FillTableBox();
  ShowTableControls();
  C("LinearisedLabel").Visible = on;
  SetLinearizedLabel();
  const int n = d.Format.TabNr;
  TCtlState& internal = C("ModeTabInternalBox");
  // Linearisation inside the device needs a slot whose type has bit 0x80 and that is not empty.
  // For any other slot the box is cleared as well as locked, so that no tick remains from the
  // table before.
  if (n >= 0 && n < static_cast<int>(s.TableSetting.size()) && (s.TableSetting[static_cast<std::size_t>(n)].Typ & 0x80) &&
      ChannelSettModelUpper(s.TableSetting[static_cast<std::size_t>(n)].Name.str()) != "EMPTY") {
    internal.Enabled = (d.Status.SubTyp & 0x10000) && (d.Status.Mode & 1);
  } else {
    internal.Checked = false;
    internal.Enabled = false;
  }
  NameEditChange("ModeTableBox");
}

void TChannelSettModel::DispTableBoxChange() {
  TCtlState& list = C("DispTableBox");
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(tableSlots_.size())) return;
  TLoggerChannel& d = Channel->Data;
  TSetting& s = Logger->Setting;
  NameEditChange("DispTableBox");
  // The old slot is released before TabNr changes and the new one is counted after it. In another
  // order the counts would go to the wrong table.
  DecTableUsage(s, d.Format.TabNr);
  d.Format.TabNr = tableSlots_[static_cast<std::size_t>(list.ItemIndex)];
  IncTableUsage(s, d.Format.TabNr);
  list.Text = list.Items[static_cast<std::size_t>(list.ItemIndex)];
  SetChannelTableName(s, *Channel);
  TCalibration cal = d.Calc.Calibration;
  TakeTableCalibration(*Channel, cal);
  ShowFormula();
  SetLinearizedLabel();
  const std::string name = list.Text.size() > 3 ? ChannelSettModelUpper(list.Text.substr(3)) : std::string();
  bool attach = name != "EMPTY";
  const TLoggerTable& t = s.TableSetting[static_cast<std::size_t>(d.Format.TabNr)];
  // A table with both bits 0x40 and 0x80 gets no button for loading a file into it, and an empty
  // slot gets none either.
  if (t.Typ & 0x40) attach = attach && !(t.Typ & 0x80);
  C("TableAttachButton").Visible = attach;
  // The counters are already moved: the re-evaluation must not count again.
  const bool saved = CodedChange;
  CodedChange = true;
  TabellenNameOnClick();
  CodedChange = saved;
}

// Pairs of a description and a pattern, separated by vertical bars.
const char* const TableFileFilters = "Text-Tablefiles|*.TBL|Tablefiles|*.TAB|Any Files|*.*";

// Makes sure that a chosen table file lies in the table folder and returns its path there, not the
// path that was chosen. The result is empty when there is no folder or no choice, or when the copy
// did not succeed; callers then go on without reading a table.
std::string TakeTableFileIntoTableFolder(const std::string& Chosen) {
  namespace fs = std::filesystem;
  const std::string folder = SettingsServices().TablePath();
  if (folder.empty() || Chosen.empty()) return {};
  const fs::path source(Chosen);
  const std::string wanted = ChannelSettModelUpper(source.filename().string());
  std::error_code ec;
  // Compares names without regard to case, so "Oil.TBL" finds "oil.tbl" on a file system that
  // tells them apart. Errors end up in the error code and end the search instead of throwing.
  const auto inFolder = [&]() -> std::string {
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && ChannelSettModelUpper(it->path().filename().string()) == wanted) return it->path().string();
    return {};
  };
  std::string there = inFolder();
  if (there.empty()) {
    // A file of that name already there is neither overwritten nor asked about.
    fs::copy_file(source, fs::path(folder) / source.filename(), fs::copy_options::skip_existing, ec);
    // Looks again rather than trusting the result of the copy: what counts is that the file is
    // there now.
    there = inFolder();
  }
  return there;
}

namespace {
// The calibration of a table read from a table file.
void TakeCalibrationOf(const TLoggerTable& t, TLoggerChannel& d) {
  // A file that brought no calibration leaves the channel's own one in place. Copying its zeros
  // would give a calibration with no divisor at all.
  if (!t.Calc.CalcRead && t.Calc.D2 == 0 && t.Calc.D1 == 0) return;
  d.Calc.Calibration = {t.Calc.M1, t.Calc.M2, t.Calc.D1, t.Calc.D2};
  CalibrationToMultiDivi(d, false);
}
}  // namespace

void TChannelSettModel::AttachButtonClick() {
  if (!AskTableFile) return;
  const std::string chosen = AskTableFile(TableFileFilters);
  if (chosen.empty()) return;
  const std::string file = TakeTableFileIntoTableFolder(chosen);
  TLoggerChannel& d = Channel->Data;
  const bool saved = CodedChange;
  CodedChange = true;
  // The table mode is switched on by hand because no click reaches TabellenNameOnClick on this
  // path.
  d.Status.Mode |= 1;
  C("ModeTableBox").Checked = true;
  // The channel remembers just the name without folder and extension, and does so even if the file
  // could not be read.
  d.User.TabellenName = std::filesystem::path(chosen).stem().string().substr(0, 255);
  TLoggerTable t;
  if (!file.empty() && ReadTableFileInto(file, t)) TakeCalibrationOf(t, d);
  ShowFormula();
  CodedChange = saved;
  C("TabellenNameFeld").Text = d.User.TabellenName.str();
  // Reported after the guard has been put back, or the report would be swallowed for a user's own
  // choice.
  NameEditChange("AttachButton");
}

void TChannelSettModel::TableAttachButtonClick() {
  if (!AskTableFile) return;
  const std::string chosen = AskTableFile(TableFileFilters);
  if (chosen.empty()) return;
  const std::string file = TakeTableFileIntoTableFolder(chosen);
  TLoggerChannel& d = Channel->Data;
  TSetting& s = Logger->Setting;
  const std::string name = std::filesystem::path(chosen).stem().string();
  const bool saved = CodedChange;
  CodedChange = true;
  const TCtlState& list = C("DispTableBox");
  // The list item stands for its table's slot.
  const int idx = (list.ItemIndex >= 0 && list.ItemIndex < static_cast<int>(tableSlots_.size()))
                      ? tableSlots_[static_cast<std::size_t>(list.ItemIndex)]
                      : -1;
  TLoggerTable loaded;
  // Goes on only with a chosen slot and a file that could be read. It is read into a table of its
  // own first, so a file that fails leaves the slot untouched.
  if (idx >= 0 && idx < static_cast<int>(s.TableSetting.size()) && !file.empty() && ReadTableFileInto(file, loaded)) {
    d.Format.TabNr = idx;
    d.User.TabellenName = name.substr(0, 255);
    TLoggerTable& t = s.TableSetting[static_cast<std::size_t>(idx)];
    const std::int32_t oldTyp = t.Typ;
    t.Values = loaded.Values;
    t.Strings = loaded.Strings;
    t.Count = loaded.Count;
    t.Index = loaded.Index;
    t.Calc = loaded.Calc;
    t.Name = loaded.Name;
    // The room of a table grows when the file needs more and does not shrink for a shorter one.
    if (t.MaxEntries < t.Count) t.MaxEntries = t.Count;
    t.ContentsRead = true;
    // The low four bits describe the contents and come from the file, the next four belong to the
    // slot and stay: 0x12 loaded into a slot of type 0x83 gives 0x82.
    t.Typ = (loaded.Typ & 0xF) | (oldTyp & 0xF0);
    t.HasToBeSend = TableHasToBeSend(s, t);
    // The list shows the names of the tables, so it is filled again before the label reads the
    // chosen name from it.
    FillTableBox();
    TakeCalibrationOf(t, d);
    ShowFormula();
    SetLinearizedLabel();
    // The table changed: the report names the table record, not the channel.
    TObjectId id;
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      // The lock covers the search for the record's number only. It is released before the message
      // goes out, so whoever receives it does not meet a lock held here.
      auto lock = systems->Lock();
      id = TableObjectId(*systems, *Logger, idx);
    }
    SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 1000, id.ToMessageArgument());
  }
  // Still guarded by CodedChange, so it refreshes the table controls without counting a use.
  TabellenNameOnClick();
  CodedChange = saved;
}

// ---------------------------------------------------------------------------
// writing back

void TChannelSettModel::ReadBack(T_Channel& aChannel) {
  // GetData changes states as well, for example it can untick the alarm box or show the formula
  // anew. Saving and restoring the whole map lets a caller fill a record without the editor
  // showing a difference.
  const std::map<std::string, TCtlState> fields = ctl_;
  GetData(aChannel);
  ctl_ = fields;
}

// Writes the fields into a record in numbered steps whose order counts: P1 to P3 are first read as
// plain numbers, and the steps for the single types then replace them. Type and subtype come from
// the target while visibility comes from the loaded channel, so the target has to be of the same
// kind.
void TChannelSettModel::GetData(T_Channel& aChannel) {
  if (!Logger) return;
  TLoggerChannel& d = aChannel.Data;
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  const std::int32_t typ = d.Status.Typ;
  const std::int32_t sub = d.Status.SubTyp;
  // The same rule as EffectiveType, which cannot be used here because it looks at the loaded
  // channel and not at the target.
  const std::int32_t eff = (typ & 0x500) ? (typ & 0x500) : typ;
  // 1 (an item picked from a list that took free text counts as well)
  const TCtlState& rate = C("RateBox");
  if (rate.ItemIndex >= 0 && rate.ItemIndex < static_cast<int>(rate.Items.size())) {
    const std::string& item = rate.Items[static_cast<std::size_t>(rate.ItemIndex)];
    d.Status.Sampling = static_cast<float>(ToFloat(item.substr(0, item.find(' '))));
  }
  // 2, 3
  d.Name.Name = C("NameEdit").Text.substr(0, 128);
  d.Name.Prefix = C("ShortCutEdit").Text.substr(0, 3);
  // 4
  {
    // The mode is built anew from the boxes, and only bit 0x2 is carried over. A bit that appears
    // in neither list below is lost at each store, so a new mode bit needs an entry here.
    std::int32_t m = d.Status.Mode & 0x2;
    static const std::pair<const char*, std::int32_t> boxes[] = {
        {"ModeRecordingBox", 0x80}, {"ModeTableBox", 0x1},  {"ModeZeroBox", 0x4},   {"ModeAlarmBox", 0x10},
        {"ModeErrorBox", 0x20},     {"ModeOnBox", 0x40},    {"ModeBox9", 0x100},    {"ModeBox10", 0x200},
        {"ModeBox11", 0x400},       {"ModeBox12", 0x800},   {"ModeBox13", 0x2000},  {"ModeBox14", 0x4000},
        {"ModeBox15", 0x80000}};
    for (const auto& [n, bit] : boxes)
      if (C(n).Checked) m |= bit;
    // These three boxes can be ticked while they are locked, just to show a state, and must not
    // set their bit then.
    static const std::pair<const char*, std::int32_t> enabledOnly[] = {
        {"ModeFixPointBox", 0x8000}, {"ModeHideParamsBox", 0x4000}, {"ModeTabInternalBox", 0x10000}};
    for (const auto& [n, bit] : enabledOnly)
      if (C(n).Enabled && C(n).Checked) m |= bit;
    d.Status.Mode = m;
  }
  // 5, 6
  if (sub & 0x2) TakeNewFormula(d);
  // Brings the integers of the old formula into line with the calibration, whichever form was
  // edited.
  CalibrationToMultiDivi(d, false);
  // 7
  if (P1IsTime) {
    const std::string t = C("P1Edit").Text;
    const auto colon = t.find(':');
    // "13:45" gives 1345, the reverse of what SetParameterGroup shows. Without a colon the whole
    // text counts as hours, so "7" gives 700.
    const std::int64_t h = ChannelSettModelToInt(t.substr(0, colon));
    const std::int64_t mi = colon == std::string::npos ? 0 : ChannelSettModelToInt(t.substr(colon + 1));
    d.Params.P1 = ChannelSettModelClamp32(h * 100 + mi);
  } else {
    d.Params.P1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P1Edit").Text));
  }
  // 8
  if (C("P2Edit").Visible) {
    // P2 is shown as a physical value in this mode, so it is calculated back with the calibration
    // stored just above; with the old one a change of formula would shift P2.
    if (UsesSingleP2) d.Params.P2 = ChannelSettModelRoundEven(UncalibratedValue(d.Calc.Calibration, ToFloat(C("P2Edit").Text)));
    else d.Params.P2 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P2Edit").Text));
  }
  // 9
  if (typ & ChTypDigital) {
    // Puts the two fields back into one cell: 128 and 500 give 0x800001F4. The clamp keeps a
    // larger threshold from wrapping into another value.
    const std::uint32_t thr = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ChannelSettModelToInt(C("ThresHoldEdit").Text), 0, 255));
    const std::uint32_t low = static_cast<std::uint32_t>(ChannelSettModelToInt(C("P3Edit").Text)) & 0xFFFFu;
    d.Params.P3 = static_cast<std::int32_t>((thr << 24) | low);
  } else {
    d.Params.P3 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P3Edit").Text));
  }
  // 10 (sub-kind 8 events store their channel and switch value as well)
  if ((eff & (ChTypCounter | ChTypOutput)) || ((typ & ChTypEvent) && ((sub & 0x300) || SubKind() == 8))) {
    const int sel = C("ChannelNrBox").Visible ? SelectedChannelOf("ChannelNrBox") : -1;
    // Without a choice the reference read from the record stays.
    if (sel >= 0) d.Params.P3 = sel;
    // Looked up after P3 has taken the new choice, so that P2 below is converted by the channel
    // just chosen and not by the one before.
    T_Channel* ref = Logger->Channels() ? Logger->Channels()->GetObject(d.Params.P3 & 0xFFFF) : nullptr;
    // Converts the switch value into digits of the referenced channel. Digital channels enter a
    // plain number and need no conversion. If there is no such channel, P2 goes back to its value
    // at the load, because the earlier step may have stored the bare text as a number.
    if (C("P2Edit").Visible) {
      if (eff & ChTypDigital) d.Params.P2 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P2Edit").Text));
      else if (ref) d.Params.P2 = GetDigitsOfChannelValue(ref, static_cast<float>(ToFloat(C("P2Edit").Text)));
      else d.Params.P2 = keptP2_;
    } else if (C("GrenzwertEdit").Visible) {
      if (ref) d.Params.P2 = GetDigitsOfChannelValue(ref, static_cast<float>(ToFloat(C("GrenzwertEdit").Text)));
      else d.Params.P2 = keptP2_;
    }
  }
  // 11 alarm borders
  if (sub & 0x10) {
    // In the alert variant the fields hold digits and are only rounded; otherwise they are
    // physical values.
    if (IsAlert) {
      d.Params.MinAlarm = ChannelSettModelRoundEven(ToFloat(C("LowAlarmEdit").Text));
      d.Params.MaxAlarm = ChannelSettModelRoundEven(ToFloat(C("HighAlarmEdit").Text));
    } else {
      T_Channel* conv = ((typ & ChTypOutput) && CompressionIn5To11())
                            ? (Logger->Channels() ? Logger->Channels()->GetObject(d.Params.P3 & 0xFFFF) : nullptr)
                            : &aChannel;
      // A calibration that gives every digit the same value (a multiplicator
      // of 0 on the way to 0.25, typed key by key and stored with each key)
      // converts no border: the borders and the alarm stay until the next
      // store, not switched off for good.
      const bool flat =
          conv && !ChannelUsesTable(conv) && GetChannelValueOfDigits(conv, 0) == GetChannelValueOfDigits(conv, 1);
      if (conv && !flat) {
        d.Params.MinAlarm = GetDigitsOfChannelValue(conv, static_cast<float>(ToFloat(C("LowAlarmEdit").Text)));
        d.Params.MaxAlarm = GetDigitsOfChannelValue(conv, static_cast<float>(ToFloat(C("HighAlarmEdit").Text)));
      }
      // A side that is switched off is stored as 0, which SetAlarmBoxAlarm reads as "off". In the
      // alert variant this branch is not reached, so a 0 there remains a real value.
      if (C("LowAlarmCheckBox").Visible && !C("LowAlarmCheckBox").Checked) d.Params.MinAlarm = 0;
      if (!C("AlarmCheckBox").Checked) d.Params.MaxAlarm = 0;
      if (!flat && (d.Params.MinAlarm == d.Params.MaxAlarm || d.Params.MaxAlarm == 0))
        C("ModeAlarmBox").Checked = false;
    }
  }
  // 12
  if ((typ & ChTypOutput) && ls.Comm.Adresse < 240 && d.Status.Resolution == 1) {
    const T_Channel* ref = Logger->Channels() ? Logger->Channels()->GetObject(d.Params.P3 & 0xFFFF) : nullptr;
    if (ref) {
      // The switch value of a one-bit output is stored a second time, as the offset of its
      // formula, in digits of the channel it refers to. The calibration then has to be derived
      // from the integers.
      d.Calc.Offset = ChannelSettModelRoundEven(UncalibratedValue(ref->Data.Calc.Calibration, ToFloat(C("GrenzwertEdit").Text)));
      MultiDiviToCalibration(d);
      if (&aChannel == Channel) ShowFormula();
    }
  }
  // 13
  if ((typ & (ChTypCanIn | ChTypCanOut)) && CanFrameGetData) CanFrameGetData(d);
  // 14
  if ((eff & ChTypAnalog) && !(typ & ChTypOutput)) {
    if (sub & 0x100) {
      d.Params.P1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P1Edit").Text));
      // Replaces the P2 from step 8, which had passed through the calibration: here the cell
      // counts tenths, so 2.5 is stored as 25.
      d.Params.P2 = ChannelSettModelRoundEven(ToFloat(C("P2Edit").Text) * 10);
      d.Params.P3 = ChannelSettModelClamp32(ChannelSettModelToInt(C("P3Edit").Text) & 0xFF);
    } else {
      // When neither 5 V nor 10 V is ticked, 20 V is taken. The numbers are the bit patterns that
      // SetParameterGroup tests.
      d.Params.P1 = C("V5Radio").Checked ? 0 : C("V10Radio").Checked ? 16 : 48;
    }
  }
  // 15-18
  if (C("FilterBox").ItemIndex >= 0) d.Format.Filter = C("FilterBox").ItemIndex;
  d.Format.Format.Pre = static_cast<std::uint8_t>(ChannelSettModelToInt(C("BeforeEdit").Text));
  d.Format.Format.Post = static_cast<std::uint8_t>(ChannelSettModelToInt(C("AfterEdit").Text));
  d.Diverse.Farbe = ChannelSettModelClamp32(ChannelSettModelToInt(C("ColorPanel").Text));
  d.Diverse.GrenzeUnten = static_cast<float>(ToFloat(C("LowerBorderEdit").Text));
  d.Diverse.GrenzeOben = static_cast<float>(ToFloat(C("UpperBorderEdit").Text));
  {
    // The reverse of the loading loop: ticks on the first and the third entry give 5. Entries
    // beyond 32 have no bit and are passed over.
    std::uint32_t bits = 0;
    const TCtlState& m = C("MemberList");
    for (std::size_t i = 0; i < m.ItemChecked.size() && i < 32; ++i)
      if (m.ItemChecked[i]) bits |= 1u << i;
    d.Diverse.InGruppen = static_cast<std::int32_t>(bits);
  }
  // 19
  if (C("DispTableBox").Visible) {
    const TCtlState& list = C("DispTableBox");
    // Skips the three characters of the table's number. Without a selection the stored name stays.
    if (list.ItemIndex >= 0 && list.Text.size() > 3) d.User.TabellenName = list.Text.substr(3, 255);
  } else {
    d.User.TabellenName = C("TabellenNameFeld").Text.substr(0, 255);
  }
  // 20
  if (C("PageBox").Visible && C("PageBox").ItemIndex >= 0) d.Params.P2 = C("PageBox").ItemIndex;
  // 21
  if (&aChannel == Channel) d.Additional = WriteAdditionalText();
  // 22
  if ((sub & 1) && (d.Status.Mode & 1)) {
    // The slot is taken over only for a channel that can have a table and has it switched on; Mode
    // has been rebuilt by now, so this is the state of the box.
    const TCtlState& list = C("DispTableBox");
    if (list.ItemIndex >= 0 && list.ItemIndex < static_cast<int>(tableSlots_.size()))
      d.Format.TabNr = tableSlots_[static_cast<std::size_t>(list.ItemIndex)];
  }
  // 23
  if (d.Calc.GotDataType)
    d.Calc.DataType = (C("DataTypeCheckBox").Checked ? 1 : 0) + (C("Is32BitFloatBox").Checked ? 2 : 0);
  // 24
  ReadTeleSheet(d);
  // 25
  if (C("FixFormulaSheet").Visible) {
    // Stores the entered numbers only. The values the formula works with are set by EditText with
    // each accepted key, by the inversion and by the reset.
    d.FixFormula.TempFixMulti = ChannelSettModelClamp32(ChannelSettModelToInt(C("FixMultiEdit").Text));
    d.FixFormula.TempFixDivi = ChannelSettModelClamp32(ChannelSettModelToInt(C("FixDiviEdit").Text));
    d.FixFormula.TempFixOffset = ChannelSettModelClamp32(ChannelSettModelToInt(C("FixOffsetEdit").Text));
  }
  // 26
  ReadTempCompSheet(d);
  // 27
  if (C("CalcGroup").Visible) d.Name.SensorInfo = C("CalcFormulaEdit").Text.substr(0, 255);
  // 28
  ReadMuxGroup(d);
  // 29
  ReadAlarmFrame(d);
  // 30
  d.Status.ErrorCode = 0;
  // 31
  if (typ & ChTypPID2) {
    if (sub & 0x40) {
      d.Params.P1 = SingleToBits(static_cast<float>(ToFloat(C("Pid2MasterLowerLimitEdit").Text)));
      d.Params.P2 = SingleToBits(static_cast<float>(ToFloat(C("Pid2MasterUpperLimitEdit").Text)));
      const int src = SelectedChannelOf("PID2SourceChannelBox");
      const int set = SelectedChannelOf("PID2SetPointChannelBox");
      // Taken from the load, because step 9 has already written something else into the record's
      // P3. If only the source is chosen as index 2 and the cell held 0x00050001, the result is
      // 0x00050002 and the set point channel survives.
      const std::uint32_t keep = static_cast<std::uint32_t>(keptP3_);
      const std::uint32_t lo = src >= 0 ? static_cast<std::uint32_t>(src) & 0xFFFFu : keep & 0xFFFFu;
      const std::uint32_t hi = set >= 0 ? static_cast<std::uint32_t>(set) & 0xFFFFu : keep >> 16;
      d.Params.P3 = static_cast<std::int32_t>(lo | (hi << 16));
    } else {
      // The three cells hold the bits of floats, not rounded numbers, so these lines have to come
      // after the plain reading of P1 to P3.
      d.Params.P1 = SingleToBits(static_cast<float>(ToFloat(C("Pid2SlaveLowerLimitEdit").Text)));
      d.Params.P2 = SingleToBits(static_cast<float>(ToFloat(C("Pid2SlaveUpperLimitEdit").Text)));
      d.Params.P3 = SingleToBits(static_cast<float>(ToFloat(C("PID2SlaveFactorEdit").Text)));
    }
  }
  // 32
  ReadTriggerThreshold(d);
  // 33
  if ((typ & ChTypDigital) && (sub & 0x2000)) {
    d.TempCorrection.M1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("SpezialDigitalLowerBorderEdit").Text));
    d.TempCorrection.O1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("SpezialDigitalUpperBorderEdit").Text));
    const int sel = SelectedChannelOf("SpezialDigitalChannelBox");
    // Without a choice the stored input channel stays. The borders have no such way out: an empty
    // field stores 0.
    if (sel >= 0) d.TempCorrection.M2 = sel;
  }
  // 34
  if (C("SensorSheet").Visible) {
    d.Name.SensorInfo = C("SensorInfoEdit").Text.substr(0, 255);
    d.Name.SensorTyp = ChannelSettModelClamp32(ChannelSettModelToInt(C("SensorTypeEdit").Text));
    d.Name.SensorSerNum = C("SensorSerNumEdit").Text.substr(0, 255);
  }
  // 35
  ReadLEDSheet(d);
  // 36
  if (C("AccCompSheet").Visible) {
    // Read as leaving the field shows it (Apply straight from the field).
    const auto read = [&](const char* n) {
      // Brings the entry to ten digits and reads the last eight of them: "FFFFFFFF85" yields
      // FFFFFF85, which as a signed 32-bit number is -123. Reading it unsigned first lets negative
      // numbers pass without hitting a limit.
      const std::string t = CrossCompensationText(C(n).Text);
      const std::string part = t.size() > 2 ? t.substr(2, 8) : std::string();
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoull(part.c_str(), nullptr, 16)));
    };
    d.AccCompensation.CompX = read("CompXEdit");
    d.AccCompensation.CompY = read("CompYEdit");
    d.AccCompensation.CompZ = read("CompZEdit");
  }
  // 37
  if (IsOutputWithColorLED && C("OutColorGroup").Visible && C("LEDColorBox").ItemIndex >= 0)
    d.Format.Format.Post = static_cast<std::uint8_t>(C("LEDColorBox").ItemIndex);
}

// ---------------------------------------------------------------------------
// change reports and handlers

void TChannelSettModel::NotifyChange() {
  // Does not look at CodedChange; callers have to ask for that first. Init switches the reports
  // on.
  if (SendUpdateMessages) PostChannelEvent(1000, Channel);
}

// The common ending of most handlers. The name of the control is not used, so the report says that
// the channel changed but not where.
void TChannelSettModel::NameEditChange(const std::string&) {
  if (!CodedChange) NotifyChange();
}

// This handler and the next two keep three boxes consistent: the alarm box here and the one on the
// general page are equal, and the low side cannot be on without the alarm. Each sets CodedChange
// while it writes the others, so that their changes do not start a handler again.
void TChannelSettModel::AlarmCheckBoxClick() {
  if (CodedChange) return;
  CodedChange = true;
  C("ModeAlarmBox").Checked = C("AlarmCheckBox").Checked;
  if (!C("AlarmCheckBox").Checked) C("LowAlarmCheckBox").Checked = false;
  // Where the low box is hidden there is no way to tick it, so the field then follows the alarm
  // box alone.
  C("LowAlarmEdit").Enabled =
      C("AlarmCheckBox").Checked && (C("LowAlarmCheckBox").Checked || !C("LowAlarmCheckBox").Visible);
  C("HighAlarmEdit").Enabled = C("AlarmCheckBox").Checked;
  CodedChange = false;
  PostChannelEvent(999, Channel);
}

void TChannelSettModel::ModeAlarmBoxClick() {
  if (CodedChange) return;
  CodedChange = true;
  C("AlarmCheckBox").Checked = C("ModeAlarmBox").Checked;
  if (!C("ModeAlarmBox").Checked) {
    C("LowAlarmCheckBox").Checked = false;
    C("LowAlarmEdit").Enabled = false;
  }
  C("HighAlarmEdit").Enabled = C("ModeAlarmBox").Checked;
  CodedChange = false;
  PostChannelEvent(999, Channel);
}

void TChannelSettModel::LowAlarmCheckBoxClick() {
  if (CodedChange) return;
  CodedChange = true;
  // Ticking the low side switches the whole alarm on. Unticking it leaves the alarm as it is,
  // since the high side may still be wanted.
  if (C("LowAlarmCheckBox").Checked) C("AlarmCheckBox").Checked = true;
  C("LowAlarmEdit").Enabled = C("LowAlarmCheckBox").Checked;
  C("HighAlarmEdit").Enabled = C("AlarmCheckBox").Checked;
  C("ModeAlarmBox").Checked = C("AlarmCheckBox").Checked;
  CodedChange = false;
  PostChannelEvent(999, Channel);
}

void TChannelSettModel::CanIdChanged(const std::string& /*shortIdText*/) {
  if (CodedChange || !Channel) return;
  // Reported as the low alarm border field reports its changes.
  PostChannelEvent(999, Channel);
  CanFrameIdFeldLongChange();
}

void TChannelSettModel::CanFrameLabel8Click() { NameEditChange("CanFrameLabel8"); }

// Stores the text in any case, also during a load or without a channel, and acts on it only for a
// user's change. The branch is chosen by the control's name. Fields without special needs end in
// the last branch with a plain report.
void TChannelSettModel::EditText(const std::string& name, const std::string& text) {
  TCtlState& c = C(name);
  const std::string previous = c.Text;
  c.Text = text;
  if (CodedChange || !Channel) return;
  c.Red = false;
  if (name == "MultiplicatorEdit" || name == "OffSetEdit") {
    // Typing into a field makes its form the active one, so ReadFormulaEdits takes the numbers
    // from there and recomputes the other form.
    OldFormulaMode = false;
    MultiplicatorEditChange(name);
  } else if (name == "ZaehlerEdit" || name == "NennerEdit" || name == "OldOffsetEdit") {
    OldFormulaMode = true;
    MultiplicatorEditChange(name);
  } else if (name == "LowAlarmEdit" || name == "HighAlarmEdit") {
    // The telemetry page shows the same borders.
    C(name == "LowAlarmEdit" ? "TeleLowAlarmBorderEdit" : "TeleHighAlarmBorderEdit").Text = text;
    teleAlarmMirrored_[name == "LowAlarmEdit" ? 0 : 1] = true;
    PostChannelEvent(999, Channel);
  } else if (name == "TeleLowAlarmBorderEdit") {
    TeleLowAlarmBorderEditChange();
  } else if (name == "TeleHighAlarmBorderEdit") {
    TeleHighAlarmBorderEditChange();
  } else if (name == "TeleLowWarnBorderEdit" || name == "TeleHighWarnBorderEdit" || name.rfind("TPField", 0) == 0) {
    NameEditChange(name);
  } else if (name == "DimensionEdit") {
    std::string dim = text.substr(0, 16);
    // An empty dimension is stored as the character 0x7F, which the list of dimensions shows as a
    // blank. The record is written here directly; GetData does not store the dimension.
    if (dim.empty()) dim = "\x7f";
    Channel->Data.Name.Dimension = dim.substr(0, 6);
    NotifyChange();
  } else if (name == "BeforeEdit" || name == "AfterEdit") {
    // The pictures of the border and alarm fields depend on the number of places, so they follow
    // each change of the format.
    SetValueMasks();
    if (C("TeleSheet").Visible && C("TeleWarnBox").Visible) SetTelePictureMasks();
    ShowFormatExample();
    NameEditChange(name);
  } else if (name == "P1Edit") {
    NameEditChange(name);
    SetTimeLabels();
  } else if (name == "SpezialDigitalLowerBorderEdit" || name == "SpezialDigitalUpperBorderEdit") {
    NameEditChange(name);
    ShowSpecialDigitalBorders();
  } else if (name == "FixMultiEdit" || name == "FixDiviEdit" || name == "FixOffsetEdit") {
    NameEditChange(name);
    const std::string t = ChannelSettModelTrim(text);
    // A lone sign is the beginning of a number. The formula keeps its last values until the next
    // key instead of jumping to 0.
    if (t.empty() || t == "-" || t == "+") return;
    TFixFormula& f = Channel->Data.FixFormula;
    const std::int64_t mul = ChannelSettModelToInt(C("FixMultiEdit").Text), div = ChannelSettModelToInt(C("FixDiviEdit").Text),
                       off = ChannelSettModelToInt(C("FixOffsetEdit").Text);
    // Multiplier and offset are 16-bit signed, the divisor 16-bit unsigned:
    // a key that leaves the range is taken back, the field keeps what it held.
    if (mul < -32768 || mul > 32767 || off < -32768 || off > 32767 || div < 0 || div > 65535) {
      c.Text = previous;
      return;
    }
    f.FixMulti = static_cast<std::int32_t>(mul);
    f.FixDivi = static_cast<std::int32_t>(div);
    f.FixOffset = static_cast<std::int32_t>(off);
    // Marks the formula as edited; the inversion sets the same mark.
    f.Changed = true;
    // With false the three edits are not written again, which would change the text under the
    // user's caret. Everything computed from them is refreshed.
    SetFixFormulaSheet(false);
  } else if (name == "FixMultiplicatorEdit" || name == "FixAnaOffSetEdit" || name == "fixZaehlerEdit" ||
             name == "FixNennerEdit" || name == "FixOldOffsetEdit") {
    FixCalibrationCopyChange(name, text);
  } else if (name == "TCM1Edit" || name == "TCO1Edit" || name == "TCM2Edit" || name == "TCO2Edit") {
    NameEditChange(name);
    TTempCorrection& t = Channel->Data.TempCorrection;
    // The four fields are read together although only one was edited, which keeps the record equal
    // to what the page shows. The labels are computed from the record and so come last.
    t.M1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("TCM1Edit").Text));
    t.O1 = ChannelSettModelClamp32(ChannelSettModelToInt(C("TCO1Edit").Text));
    t.M2 = ChannelSettModelClamp32(ChannelSettModelToInt(C("TCM2Edit").Text));
    t.O2 = ChannelSettModelClamp32(ChannelSettModelToInt(C("TCO2Edit").Text));
    SetTempCompLabels();
  } else if (name.rfind("CalcMuxCounterEdit", 0) == 0) {
    if (CalcMux.Filled) {
      // The last character of the name gives the frame: "CalcMuxCounterEdit3" is index 2.
      CalcMux.SetCounterText(name.back() - '1', text);
      ShowCalcMuxBytes();
    }
    NameEditChange(name);
  } else if (name.rfind("TCField", 0) == 0 || name.rfind("CCP", 0) == 0) {
    NameEditChange(name);
  } else if (name == "SensorInfoEdit" || name == "CalcFormulaEdit") {
    NameEditChange(name);
    const bool saved = CodedChange;
    CodedChange = true;
    // Both fields stand for the same cell of the record. They are kept equal so that GetData
    // writes the new text no matter which of them it reads last.
    if (name == "SensorInfoEdit" && C("CalcGroup").Visible) C("CalcFormulaEdit").Text = text;
    if (name == "CalcFormulaEdit") C("SensorInfoEdit").Text = text;
    CodedChange = saved;
  } else {
    NameEditChange(name);
  }
}

void TChannelSettModel::Click(const std::string& name, bool checked) {
  TCtlState& c = C(name);
  c.Checked = checked;
  if (c.Kind == TCtlKind::Radio && checked)
    for (const char* r : {"V5Radio", "V10Radio", "V20Radio"})
      if (name != r) C(r).Checked = false;
  if (CodedChange || !Channel) return;
  if (name.rfind("CalcMux", 0) == 0 && CalcMux.Filled) {
    // In "CalcMuxByte2Button5" the last character gives frame index 4 and the one at index 11
    // gives byte 2. These names are handled before the list below because they exist once per
    // frame.
    const int n = name.back() - '1';
    if (name.rfind("CalcMuxCounterBox", 0) == 0) {
      // The counter always stays on exactly one byte.
      if (checked) CalcMux.ChooseCounter(n);
    } else if (checked) {
      CalcMux.ChooseSelector(n, name[11] - '0');
    }
    ShowCalcMuxBytes();
    NameEditChange(name);
    return;
  }
  if (name == "ModeTableBox") {
    ModeTableBoxClick();
  } else if (name == "ModeRecordingBox") {
    if (checked && RefuseOversamplingClash()) {
      // The tick is taken back and nothing is reported, so neither the record nor a listener sees
      // the refused change. Switching recording off needs no such check.
      c.Checked = false;
      return;
    }
    NameEditChange(name);
  } else if (name == "AlarmCheckBox") {
    AlarmCheckBoxClick();
  } else if (name == "ModeAlarmBox") {
    ModeAlarmBoxClick();
  } else if (name == "ModeOnBox") {
    NameEditChange(name);
    // Both sub-frames have a switch of their own for the same bit, and they report through
    // ModeOnBox in return.
    AlarmFrame.TurnedOn = checked;
    LEDFrame.TurnedOn = checked;
  } else if (name == "ModeBox11") {
    ModeBox11Click();
  } else if (name == "ModeBox9") {
    ModeBox9Click();
  } else if (name == "ModeBox10") {
    // "Pullup on" shares the alarm box's handler, which copies "Alarm
    // enabled" into the group's box; the alarm bit itself stays as it is.
    ModeAlarmBoxClick();
  } else if (name == "LowAlarmCheckBox") {
    LowAlarmCheckBoxClick();
  } else if (name == "ModeFixPointBox" || name == "ModeHideParamsBox") {
    NameEditChange(name);
    const std::int32_t sub = Channel->Data.Status.SubTyp;
    // Follows ShowModeBits: where the fixpoint mode cannot be switched, the existence of a formula
    // decides.
    const bool fix = (sub & 0x8000) ? C("ModeFixPointBox").Checked : Channel->Data.FixFormula.GotFixFormula;
    C("Label12").Caption = fix ? "Fixdigits" : "Digits";
    C("FixFormulaSheet").Visible = C("ModeFixPointBox").Checked;
    if (C("FixFormulaSheet").Visible) SetFixFormulaSheet(true);
  } else if (name == "ModeTabInternalBox") {
    NameEditChange(name);
    // Written to the record at once and not left to the next store, because TabellenNameOnClick
    // and the value calculation look at the record.
    if (checked) Channel->Data.Status.Mode |= 0x10000;
    else Channel->Data.Status.Mode &= ~0x10000;
  } else if (name == "ModeBox12" || name == "ModeBox14" || name == "ModeBox15") {
    NameEditChange(name);
    if (Channel->Data.Status.Typ & (ChTypCanIn | ChTypCanOut)) {
      // Stores first and then loads the same channel again, so that the CAN fields are shown for
      // the new mode. Without the store the reload would throw away what was typed and not yet
      // written.
      GetData(*Channel);
      SetData(Logger, Channel, true);
    }
  } else if (name == "DataTypeCheckBox") {
    C("DigitsAreSignedBox").Checked = checked;
    NameEditChange(name);
  } else if (name == "DigitsAreSignedBox") {
    C("DataTypeCheckBox").Checked = checked;
    NameEditChange(name);
    // The sign changes how digits are read all over the page, so the record is stored and loaded
    // again instead of refreshing single fields. The other sign box has been set before, as
    // GetData reads that one.
    GetData(*Channel);
    SetData(Logger, Channel, true);
  } else if (name == "Is32BitFloatBox") {
    C("DataTypeCheckBox").Enabled = !checked;
    // A float has a sign, so the sign box goes along and is locked by the line above.
    if (checked) C("DataTypeCheckBox").Checked = true;
    NameEditChange(name);
  } else if (name == "FormatFunctionBox") {
    NameEditChange(name);
    if (checked) {
      SelectFormatFunction();
    } else {
      // Any length other than 0 ends the function mode, and 5 is the length offered then. The
      // number of the function stays in the other field as the count of decimals.
      C("BeforeEdit").Text = "5";
      C("AfterEdit").Text = std::to_string(std::max(C("FunctionBox").ItemIndex, 0));
      if (IsOutputWithColorLED) C("AfterEdit").Text = std::to_string(std::max(C("LEDColorBox").ItemIndex, 0));
    }
    ShowFormatPanels();
    ShowFormatExample();
  } else {
    NameEditChange(name);
  }
}

// An index of -1 means that the text was typed and not picked; the text is then kept as it is. The
// state is set during a load as well, the actions behind it are not run.
void TChannelSettModel::Select(const std::string& name, int index, const std::string& text) {
  TCtlState& c = C(name);
  c.ItemIndex = index;
  c.Text = (index >= 0 && index < static_cast<int>(c.Items.size())) ? c.Items[static_cast<std::size_t>(index)] : text;
  if (CodedChange || !Channel) return;
  if (name.rfind("CalcMuxChannelBox", 0) == 0 && CalcMux.Filled) {
    if (index >= 0) CalcMux.ChooseChannel(name.back() - '1', index);
    ShowCalcMuxBytes();
    NameEditChange(name);
    return;
  }
  if (name == "DispTableBox") {
    DispTableBoxChange();
  } else if (name == "RateBox") {
    if (RefuseOversamplingClash()) {
      // Goes back to the rate of the record, which may differ from the item chosen before if that
      // has not been stored yet.
      ShowRate(Channel->Data.Status.Sampling);
      return;
    }
    NameEditChange(name);
  } else if (name == "TriggerWhenBox") {
    NameEditChange(name);
    // The entry at index 2, "value changes", compares with no value, so its threshold is locked.
    C("TriggerThresholdValueEdit").Enabled = index != 2;
  } else if (name == "FunctionBox") {
    NameEditChange(name);
    // AfterEdit carries the function's index to GetData, which stores it as Format.Post.
    C("AfterEdit").Text = std::to_string(std::max(index, 0));
    ShowFormatPanels();
    ShowFormatExample();
  } else if (name == "SpezialDigitalChannelBox") {
    NameEditChange(name);
    ShowSpecialDigitalBorders();
  } else if (name == "AdditionalGrid") {
    // Activating an entry of the grid opens its editor; the grid's index counts from 0, the row
    // from 1.
    GridDblClick(index + 1);
  } else if (name == "DimensionBox") {
    std::string dim = ChannelSettModelTrim(c.Text).substr(0, 16);
    if (dim.empty()) dim = "\x7f";
    Channel->Data.Name.Dimension = dim.substr(0, 6);
    NotifyChange();
  } else {
    NameEditChange(name);
  }
}

void TChannelSettModel::CheckItem(const std::string& name, int index, bool checked) {
  TCtlState& c = C(name);
  if (index < 0) return;
  // Grows the list of ticks when needed, so an index from the host is accepted even before Init
  // has filled the member list. Negative indexes are ignored.
  if (static_cast<std::size_t>(index) >= c.ItemChecked.size()) c.ItemChecked.resize(static_cast<std::size_t>(index) + 1, false);
  c.ItemChecked[static_cast<std::size_t>(index)] = checked;
  if (!CodedChange) NotifyChange();
}

void TChannelSettModel::Press(const std::string& name) {
  if (!Channel) return;
  if (name.rfind("TntLabel", 0) == 0) {
    TntLabel1Click(C(name).Tag);
  } else if (name == "FormulaModeButton") {
    FormulaModeButtonClick();
  } else if (name == "TempCompButton") {
    LineFileReadButtonClick();
  } else if (name == "GraphButton") {
    if (OpenGraph) OpenGraph(*Channel);
  } else if (name == "ZeroButton") {
    // The dialogs work on the record, so the fields are stored before one opens and loaded again
    // when it is done. Leaving out the first step would calibrate with old values, leaving out the
    // last would show them.
    GetData(*Channel);
    if (OpenZero) OpenZero(*Channel);
    SetData(Logger, Channel, true);
  } else if (name == "ColorPanel") {
    std::int32_t colour = ChannelSettModelClamp32(ChannelSettModelToInt(C("ColorPanel").Text));
    const std::int32_t before = colour;
    // Reports only a colour that really differs; confirming the old one is no change.
    if (AskColour && AskColour(colour) && colour != before) {
      C("ColorPanel").Text = std::to_string(colour);
      if (!CodedChange) NotifyChange();
    }
  } else if (name == "FixZeroButton") {
    Press("ZeroButton");
  } else if (name == "FixCalibButton") {
    GetData(*Channel);
    // A fixpoint formula whose result does not fit is set to the neutral one first, so that the
    // calibration starts from digits that are not cut off.
    if (FixFormulaOverflows(Channel->Data)) ResetFixFormulaToIdentity();
    if (OpenRule) OpenRule(*Channel);
    SetData(Logger, Channel, true);
  } else if (name == "FixResetButton") {
    if (platform::Ui().AskYesNo(T(3200500))) ResetFixFormulaToIdentity();
  } else if (name == "FixInvertButton") {
    FixInvert();
  } else if (name == "AttachButton") {
    AttachButtonClick();
  } else if (name == "TableAttachButton") {
    TableAttachButtonClick();
  } else if (name == "RuleButton") {
    GetData(*Channel);
    // A fixpoint channel takes a predefined sensor formula where there are
    // some; otherwise the button calibrates as the fixpoint page's does.
    if (!Channel->HasToBeCalibratedOverFixpoint() || !FixDefIniExists()) {
      Press("FixCalibButton");
      return;
    }
    // Leaving the dialog without a result ends here. The fields have been stored by then, but
    // nothing is loaded again or reported.
    if (!ShowChannelDef(*Channel)) return;
    SetData(Logger, Channel, true);
    TObjectId id;
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      auto lock = systems->Lock();
      id = ChannelObjectId(*systems, *Channel);
    }
    SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 1000, id.ToMessageArgument());
  }
}

void TChannelSettModel::Enter(const std::string& name) {
  const TCtlState& c = C(name);
  // Remembers the last field that has a tag, so the next channel can be opened on the same one.
  // Controls without a tag leave the earlier value.
  if (c.Tag != 0) FieldID = c.Tag;
  // The caret goes to the end of an edit when it is entered, except in a calculation formula with
  // an error, where the caret marks the place of the error and must stay there.
  if (c.Kind == TCtlKind::Edit && !(name == "CalcFormulaEdit" && Channel && Channel->Data.Status.ErrorCode != 0) &&
      CaretToEnd)
    CaretToEnd(name);
}

// Shows what will be stored instead of what was typed: the entry is turned into digits and back.
// If one digit is worth 0.5, a typed 1.2 comes back as 1. Locked fields are skipped because they
// hold no border.
void TChannelSettModel::ShowHeldAlarmBorder(const std::string& name) {
  TCtlState& c = C(name);
  if (!Channel || CodedChange || !c.Enabled) return;
  const std::string t = ChannelSettModelTrim(c.Text);
  const double typed = ToFloat(t);
  std::string held;
  if (IsAlert) {
    held = std::to_string(ChannelSettModelRoundEven(typed));
  } else {
    // A calibration that gives every digit the same value converts no
    // border (the store leaves them): nothing to show then.
    T_Channel* conv = AlarmConversionChannel();
    if (!conv || (!ChannelUsesTable(conv) && GetChannelValueOfDigits(conv, 0) == GetChannelValueOfDigits(conv, 1))) return;
    held = SingleFieldText(ChannelValueOfDigits(conv, GetDigitsOfChannelValue(conv, static_cast<float>(typed))));
  }
  // Equal numbers leave the text alone, so "1.50" is not rewritten as "1.5". An empty field is
  // filled in even if the border is 0.
  if (!t.empty() && static_cast<float>(typed) == static_cast<float>(ToFloat(held))) return;
  c.Text = held;
  // The telemetry page shows the same border, and setting the text directly does not pass through
  // EditText, so the copy is made here.
  C(name == "LowAlarmEdit" ? "TeleLowAlarmBorderEdit" : "TeleHighAlarmBorderEdit").Text = held;
}

void TChannelSettModel::Exit(const std::string& name) {
  // Left, an alarm border shows what the channel holds of it: whole digits.
  if (name == "LowAlarmEdit" || name == "HighAlarmEdit") {
    ShowHeldAlarmBorder(name);
    return;
  }
  if (name == "CompXEdit" || name == "CompYEdit" || name == "CompZEdit") {
    C(name).Text = CrossCompensationText(C(name).Text);
    return;
  }
  if (name != "NameEdit" || !Channel) return;
  TLoggerChannel& d = Channel->Data;
  // Cut to the same 128 characters as in GetData; otherwise a longer text would differ from the
  // stored name at every exit and be handled as a new name again.
  const std::string text = C("NameEdit").Text.substr(0, 128);
  if (text == d.Name.Name.str()) return;
  SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 1003, 0);
  d.Name.Name = text;
  // The new name may have brought settings that were stored for it, which are in the record now.
  // The fields have to show them, or the next GetData would write the old texts over them.
  if (ReadAnalyzerChannel(*Channel)) {
    const bool saved = CodedChange;
    CodedChange = true;
    C("BeforeEdit").Text = std::to_string(d.Format.Format.Pre);
    C("AfterEdit").Text = std::to_string(d.Format.Format.Post);
    C("LowerBorderEdit").Text = SingleFieldText(d.Diverse.GrenzeUnten);
    C("UpperBorderEdit").Text = SingleFieldText(d.Diverse.GrenzeOben);
    C("ColorPanel").Text = std::to_string(d.Diverse.Farbe);
    for (int i = 0; i < 32; ++i)
      C("MemberList").ItemChecked[static_cast<std::size_t>(i)] = (static_cast<std::uint32_t>(d.Diverse.InGruppen) >> i) & 1u;
    CodedChange = saved;
  }
}

bool TChannelSettModel::KeyDown(const std::string&, int key) {
  // 34 and 33 are the Windows virtual key codes of Page Down and Page Up. True says that the key
  // is used up and must not reach the field.
  if (key == 34) {
    SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 2001, 0);
    return true;
  }
  if (key == 33) {
    SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 2002, 0);
    return true;
  }
  return false;
}

void TChannelSettModel::PageChanged(const std::string& page) {
  ActivePage = page;
  LastChannelSettPage = page;
  // Entering the additional values walks them downwards again.
  if (page == "AdditionalSheet") GridGoDown = true;
  if (page != "FixFormulaSheet" || !Channel) return;
  // Takes over what was typed on the Analyse page before the fixpoint page computes its values and
  // chart from the record.
  ReadFormulaEdits();
  SetFixFormulaSheet(true);
  if (C("ModeFixPointBox").Checked && FixDefIniExists()) {
    C("ZeroButton").Visible = false;
    C("RuleButton").Caption = FormText(C("RuleButton").Tag + 10);
  } else if (!C("ModeFixPointBox").Checked) {
    C("ZeroButton").Visible = true;
    C("RuleButton").Caption = FormText(C("RuleButton").Tag);
  }
}

std::string TChannelSettModel::FormText(int tag) const {
  // With a language file its answer is used for every tag, including one it may not know. The
  // texts below serve only when there is none, and an unlisted tag then gives an empty caption.
  if (Translator && Translator->HasLanguageFile()) return Translator->GetFormString("fChannelSetting", tag);
  // The design texts.
  switch (tag) {
    case 507520: return "Digits";
    case 507521: return "CAN digits";
    case 507540: return "Physical value";
    case 507550: return "&Rule of three";
    case 507560: return "&Fixpoint calibration";
    default: return {};
  }
}

// ---------------------------------------------------------------------------
// change detection

bool NearlyEqual(float A, float B) {
  // The difference is measured relative to B, so B = 0 has to be treated apart: then only an exact
  // 0 is equal. 1.000001 counts as equal to 1, while 1.0001 does not.
  if (B == 0) return A == 0;
  const long double a = A, b = B;
  return std::fabs((a - b) / b) < 1e-5L;
}

bool ChannelRecordsDiffer(const TLoggerChannel& A, const TLoggerChannel& B) {
  // Alarm and warning borders may differ by up to 5 digits without counting as an edit: 100 and
  // 105 are the same, 100 and 106 are not. The subtraction is done in 64 bits because two 32-bit
  // numbers can lie further apart than 32 bits hold.
  const auto near5 = [](std::int32_t x, std::int32_t y) { return std::llabs(static_cast<long long>(x) - y) <= 5; };
  const TStatus &sa = A.Status, &sb = B.Status;
  // The error code is left out of the comparison on purpose of effect: GetData sets it to 0 at
  // each store, which is no edit. A new record field that should count as a change has to be added
  // to this function.
  if (sa.Typ != sb.Typ || sa.SubTyp != sb.SubTyp || sa.Mode != sb.Mode || sa.Status != sb.Status ||
      sa.Sampling != sb.Sampling || sa.Resolution != sb.Resolution || sa.MainSampling != sb.MainSampling)
    return true;
  if (A.Params.P1 != B.Params.P1 || A.Params.P2 != B.Params.P2 || A.Params.P3 != B.Params.P3) return true;
  // For this event the borders are compared exactly, without the allowance of 5.
  if ((sa.Typ & ChTypEvent) && ChannelSettModelUpper(A.Name.Name.str()) == "LAPTIME") {
    if (A.Params.MinAlarm != B.Params.MinAlarm || A.Params.MaxAlarm != B.Params.MaxAlarm) return true;
  } else if (!near5(A.Params.MinAlarm, B.Params.MinAlarm) || !near5(A.Params.MaxAlarm, B.Params.MaxAlarm)) {
    return true;
  }
  const TCalc &ca = A.Calc, &cb = B.Calc;
  if (ca.Multi != cb.Multi || ca.Divi != cb.Divi || ca.Offset != cb.Offset) return true;
  if (!NearlyEqual(ca.Calibration.M1, cb.Calibration.M1) || !NearlyEqual(ca.Calibration.M2, cb.Calibration.M2) ||
      !NearlyEqual(ca.Calibration.D1, cb.Calibration.D1) || !NearlyEqual(ca.Calibration.D2, cb.Calibration.D2))
    return true;
  // The name is compared as it is, dimension and prefix without surrounding blanks.
  if (A.Name.Name != B.Name.Name || ChannelSettModelTrim(A.Name.Dimension.str()) != ChannelSettModelTrim(B.Name.Dimension.str()) ||
      ChannelSettModelTrim(A.Name.Prefix.str()) != ChannelSettModelTrim(B.Name.Prefix.str()))
    return true;
  const TFormat &fa = A.Format, &fb = B.Format;
  if (fa.TabNr != fb.TabNr || fa.Format.Post != fb.Format.Post || fa.Format.Pre != fb.Format.Pre ||
      fa.Filter != fb.Filter || fa.Size != fb.Size || fa.MinScal != fb.MinScal || fa.MaxScal != fb.MaxScal)
    return true;
  const TUser &ua = A.User, &ub = B.User;
  if (ua.Storage != ub.Storage || ua.StorageType != ub.StorageType || ua.Extension != ub.Extension ||
      ua.TabellenName != ub.TabellenName || ua.ChannelNr != ub.ChannelNr || ua.PosInRARecord != ub.PosInRARecord)
    return true;
  const TDiverse &da = A.Diverse, &db = B.Diverse;
  if (da.InGruppen != db.InGruppen || da.Farbe != db.Farbe || da.GrenzeUnten != db.GrenzeUnten ||
      da.GrenzeOben != db.GrenzeOben || ca.DataType != cb.DataType)
    return true;
  if (!near5(A.Params.MinWarn, B.Params.MinWarn) || !near5(A.Params.MaxWarn, B.Params.MaxWarn)) return true;
  const TTempCorrection &ta = A.TempCorrection, &tb = B.TempCorrection;
  if (ta.M1 != tb.M1 || ta.O1 != tb.O1 || ta.M2 != tb.M2 || ta.O2 != tb.O2) return true;
  if (A.Name.SensorInfo != B.Name.SensorInfo || A.Name.SensorTyp != B.Name.SensorTyp ||
      A.Name.SensorSerNum != B.Name.SensorSerNum)
    return true;
  const TFixFormula &xa = A.FixFormula, &xb = B.FixFormula;
  if (xa.FixMulti != xb.FixMulti || xa.FixDivi != xb.FixDivi || xa.FixOffset != xb.FixOffset ||
      xa.TempFixMulti != xb.TempFixMulti || xa.TempFixDivi != xb.TempFixDivi || xa.TempFixOffset != xb.TempFixOffset ||
      ca.MaskValue != cb.MaskValue)
    return true;
  if (A.Additional != B.Additional) return true;
  if (A.LEDUsage.ColorPattern != B.LEDUsage.ColorPattern || A.LEDUsage.MaxColumn != B.LEDUsage.MaxColumn ||
      A.LEDUsage.ColumnArray != B.LEDUsage.ColumnArray)
    return true;
  const TAccCompensation &aa = A.AccCompensation, &ab = B.AccCompensation;
  return aa.CompX != ab.CompX || aa.CompY != ab.CompY || aa.CompZ != ab.CompZ;
}

// ---------------------------------------------------------------------------
// the window's sequence

TLoggerChannel KeptChannelRecord;
// Shared by the whole program, like the kept record, so just one edit can run at a time. Begin
// clears both flags.
bool TChannelEditSequence::NextRequested = false;
bool TChannelEditSequence::PrevRequested = false;

bool TChannelEditSequence::Begin(T_Channel* Channel) {
  NextRequested = PrevRequested = false;
  if (!Channel) return false;
  // The integers of the old formula are brought into line before the copy is taken. GetData does
  // the same at its store, and without this step an untouched channel could already differ from
  // its copy.
  CalibrationToMultiDivi(Channel->Data, false);
  KeptChannelRecord = Channel->Data;
  return true;
}

bool TChannelEditSequence::End(bool Ok, T_Channel& Channel, const std::function<void(T_Channel&)>& getData) {
  if (Ok) {
    if (getData) getData(Channel);
    // True only if the stored fields differ from the copy, so pressing OK without an edit reports
    // no change.
    return ChannelRecordsDiffer(Channel.Data, KeptChannelRecord);
  }
  // The frame writes some edits into the record at once: Cancel undoes them.
  KeepRecord(Channel);
  return false;
}

void TChannelEditSequence::KeepRecord(T_Channel& Channel) {
  // LastValue is a pointer that belongs to the live channel and may have been set again since the
  // copy was made. It is saved over the assignment, so that undoing an edit restores the data but
  // not an old address.
  std::uint32_t* cell = Channel.Data.Status.LastValue;
  Channel.Data = KeptChannelRecord;
  Channel.Data.Status.LastValue = cell;
}

void TChannelEditSequence::Report(int FieldID) {
  if (NextRequested) SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 7, FieldID);
  if (PrevRequested) SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 8, FieldID);
}

// Finds the page and the field to start on. A target without a control or tag means that just the
// page is shown. FieldToSet is used for the normal start and where the parameter group is hidden,
// and 0 means that there is none.
TFocusTarget ChannelEditFocus(TChannelSettModel& m, TChannelEditType EditType, int FieldToSet) {
  TFocusTarget t;
  const auto field = [&] {
    if (FieldToSet != 0) t.Tag = FieldToSet;
  };
  switch (EditType) {
    case cetName: t = {"GeneralSeite", "NameEdit"}; break;
    case cetDimension: t = {"GeneralSeite", m.C("DimensionEdit").Visible ? "DimensionEdit" : "DimensionBox"}; break;
    case cetSampling:
      t.Page = "ParameterSeite";
      if (m.C("RateBox").Enabled) t.Control = "RateBox";
      break;
    case cetParams1:
    case cetParams2:
    case cetParams3: {
      t.Page = "ParameterSeite";
      if (!m.C("ParameterGroup").Visible || !m.Channel) {
        field();
        break;
      }
      // Compares the whole type and not single bits, so a channel with several type bits takes the
      // default and gets the page without a field.
      switch (m.Channel->Data.Status.Typ) {
        case 1: t.Control = EditType == cetParams2 ? "P2Edit" : "P1Edit"; break;
        case 2: t.Control = "P2Edit"; break;
        case 4:
        // Tag 101 is the CAN identifier field; it lies in the sub-frame and has no control name in
        // the model.
        case 8: t.Tag = 101; break;
        case 16: t.Control = "ChannelNrBox"; break;
        case 32: t.Control = "P1Edit"; break;
        case 64: t.Control = "GrenzwertEdit"; break;
        default: break;
      }
      break;
    }
    case cetMulti: t = {"AnalyseSeite", "MultiplicatorEdit"}; break;
    case cetOffset: t = {"AnalyseSeite", "OffSetEdit"}; break;
    case cetLoAlarm:
      // A locked field cannot take the focus, so both borders are unlocked and both boxes ticked
      // first. The states are set directly, which reports nothing.
      m.C("LowAlarmEdit").Enabled = m.C("HighAlarmEdit").Enabled = true;
      m.C("AlarmCheckBox").Checked = m.C("LowAlarmCheckBox").Checked = true;
      t = {"ParameterSeite", "LowAlarmEdit"};
      break;
    case cetHiAlarm: t = {"ParameterSeite", "HighAlarmEdit"}; break;
    case cetSInfo:
      // The description is found on the sensor page, in the alarm sub-frame or in the formula
      // field, depending on the channel; the first one available is taken.
      if (m.PageVisible("SensorSheet")) t = {"SensorSheet", "SensorInfoEdit"};
      else if (m.C("AlarmFrame").Visible) t = {"ParameterSeite", "AlarmTextEdit"};
      else if (m.C("CalcGroup").Visible) t = {"AnalyseSeite", "CalcFormulaEdit"};
      break;
    case cetSType:
      if (m.PageVisible("SensorSheet")) t = {"SensorSheet", "SensorTypeEdit"};
      break;
    case cetSSNum:
      if (m.PageVisible("SensorSheet")) t = {"SensorSheet", "SensorSerNumEdit"};
      break;
    case cetNormal: field(); break;
  }
  return t;
}

// ---------------------------------------------------------------------------
// fixpoint page

void TChannelSettModel::SetFixFormulaSheet(bool SetEditFields) {
  // Recomputes the fixpoint page from the record. True also fills the edits and buttons and is
  // meant for loading or opening the page; false is for calls while the user types, when the edits
  // must be left alone.
  if (!Channel) return;
  TLoggerChannel& d = Channel->Data;
  const bool saved = CodedChange;
  CodedChange = true;
  LowFixFormulaOKBorder = 0;
  HiFixFormulaOKBorder = 2147483647;
  if (SetEditFields) {
    C("FixMultiEdit").Text = std::to_string(d.FixFormula.TempFixMulti);
    C("FixDiviEdit").Text = std::to_string(d.FixFormula.TempFixDivi);
    C("FixOffsetEdit").Text = std::to_string(d.FixFormula.TempFixOffset);
    // Calibrating makes sense only for a channel that can be calibrated and has no table, since a
    // table brings its own calibration.
    const bool buttons = (d.Status.SubTyp & 0x2) && !(d.Status.Mode & 0x1);
    for (const char* n : {"FixCalibButton", "FixZeroButton", "FixResetButton", "FixInvertButton"}) C(n).Enabled = buttons;
  }
  const bool can = (d.Status.Typ & (ChTypCanIn | ChTypCanOut)) != 0;
  C("Label52").Caption = FormText(507540) + " [" + d.Name.Dimension.str() + "]";
  if (SetEditFields) {
    for (const char* n : {"MaxInputVoltLabel", "CurInputVoltLabel", "MinInputVoltLabel", "Label42"}) C(n).Visible = !can;
    C("Label69").Caption = FormText(can ? 507521 : 507520);
  }
  const std::int64_t maxDigits = ChannelMaxDigits(d);
  const auto volts = [](double v) { return ChannelSettModelTrim(FormatPicture("##.####", v)); };
  const auto phys = [&](std::int64_t fixed) {
    return ChannelSettModelTrim(GetChannelValueOfDigitsAsString(Channel, fixed));
  };
  C("MaxInputVoltLabel").Caption = volts(MaxVolts);
  C("MaxInputDigitLabel").Caption = std::to_string(maxDigits);
  C("DigRangeLabel").Caption = "0.." + std::to_string(maxDigits);
  C("MinInputVoltLabel").Caption = volts(0);
  const bool signedDigits = (d.Calc.DataType & 1) != 0;
  // The result of the fixpoint formula has to fit into 16 bits, with or without a sign, and these
  // are the limits that both ends are tested against.
  const std::int64_t lo = signedDigits ? -32768 : 0, hi = signedDigits ? 32767 : 65535;
  // Fills the column for one end of the input range: the fixpoint digits, the physical value and,
  // if the result leaves the 16 bits, an extra column with the last input that still fits.
  const auto end = [&](std::uint32_t at, bool low) {
    const std::string k = low ? "Min" : "Max";
    const char* label = low ? "FixDigLabel1" : "FixDigLabel3";
    const char* physLabel = low ? "PhysLabel1" : "PhysLabel3";
    const char* extraDigits = low ? "FixDigitLabel4" : "FixDigitLabel5";
    const char* extraPhys = low ? "PhysLabel4" : "PhysLabel5";
    const std::string rangeLabel = "Range" + k + "InputDigitLabel";
    const std::string voltLabel = "Range" + k + "InputVoltLabel";
    const std::int64_t limit = low ? lo : hi;
    const std::int64_t f = ApplyFixFormula(d, at);
    // Two views of one result: what 16 bits would make of it is shown, the full number is tested.
    // With signed digits 40000 is shown as -25536, and the test still sees that it lies above
    // 32767.
    const std::int64_t shown = signedDigits ? static_cast<std::int16_t>(f) : f;
    const std::int64_t compared = signedDigits ? static_cast<std::int32_t>(f) : f;
    C(label).Caption = std::to_string(shown);
    C(physLabel).Caption = phys(f);
    const bool out = compared < lo || compared > hi;
    C(label).Red = out;
    C(physLabel).Red = out;
    if (out) {
      C(extraPhys).Caption = phys(limit);
      C(extraDigits).Caption = std::to_string(limit);
      // Calculates back from the limit to the input digit that reaches it. The border is kept for
      // PlotFixFormula, which splits the curve there.
      std::uint32_t r = InvertFixFormula(d, limit);
      (low ? LowFixFormulaOKBorder : HiFixFormulaOKBorder) = static_cast<std::int32_t>(r & 0xFFFF);
      if (static_cast<std::int64_t>(r) > maxDigits) {
        // The search gets a copy of the record, so nothing it changes there reaches the channel.
        // It runs when the first answer lies outside the input range.
        TLoggerChannel copy = d;
        r = InvertFixFormulaAny(copy, limit, !low) & 0xFFFF;
        const std::int64_t fixed = ApplyFixFormula16(copy, r);
        C(extraDigits).Caption = std::to_string(fixed);
        C(extraPhys).Caption = phys(fixed);
      }
      C(rangeLabel).Caption = std::to_string(r);
      // Volts are proportional to the digits: digit 1000 of 4000 in a 5 V range is 1.25 V. A range
      // without digits gives 0 instead of a division by 0.
      C(voltLabel).Caption = volts(maxDigits == 0 ? 0.0 : r * static_cast<double>(MaxVolts) / static_cast<double>(maxDigits));
    } else {
      C(extraPhys).Caption = C(physLabel).Caption;
      C(extraDigits).Caption = std::to_string(shown);
      C(rangeLabel).Caption = low ? "0" : std::to_string(maxDigits);
      C(voltLabel).Caption = low ? volts(0) : volts(MaxVolts);
    }
    // The extra column: its volt label only where the input has volts.
    for (const std::string& n : {std::string(extraDigits), std::string(extraPhys), rangeLabel}) C(n).Visible = out;
    C(voltLabel).Visible = out && !can;
    (low ? FixRangeMinShown : FixRangeMaxShown) = out;
  };
  end(0, true);
  // The limit keeps the highest digit within the unsigned 32 bits the formula takes.
  end(static_cast<std::uint32_t>(std::min<std::int64_t>(maxDigits, 0xFFFFFFFF)), false);
  std::int64_t s = 0;
  if (d.FixFormula.FixDivi != 0)
    s = std::llabs(std::llround(static_cast<double>(maxDigits) * d.FixFormula.FixMulti / d.FixFormula.FixDivi));
  // Number of distinct fixpoint steps over the whole input, at least 1 and at most one per input
  // digit. With 4095 digits a factor of 8 stays at 4096, since no input can give more steps than
  // it has digits. A factor of 1/100 gives 41 and is shown in red, being below 64.
  s = std::max<std::int64_t>(std::min(s, maxDigits + 1), 1);
  C("FixResolutionLabel").Caption = std::to_string(s);
  C("FixResolutionLabel").Red = s < 64;
  C("FixStepLabel").Red = s < 64;
  {
    // The physical value of one digit.
    const TCalibration& cal = d.Calc.Calibration;
    std::string step = ChannelSettModelTrim(FormatPicture("###.#######", cal.D2 != 0 ? static_cast<double>(cal.M1) / cal.D2 : 0.0));
    while (step.size() > 3 && step.back() == '0') step.pop_back();
    C("FixStepLabel").Caption = step + " " + d.Name.Dimension.str();
  }
  C("StepLabel2").Caption = std::to_string(maxDigits) + " * " + std::to_string(d.FixFormula.FixMulti) + " / " +
                            std::to_string(d.FixFormula.FixDivi) + " = ";
  CodedChange = saved;
  SetAktualValues();
  PlotFixFormula();
  // The copies of the calibration fields are refreshed on a full load only. While one of them is
  // being typed into, it must keep its text.
  if (SetEditFields) ShowFixCalibrationCopy();
}

void TChannelSettModel::ShowFixCalibrationCopy() {
  if (!Channel) return;
  // Brings the record up to what the Analyse page holds. For a calibration without D1 this also
  // leaves the divisor at 1, so M1 and M2 can be shown below as multiplicator and offset.
  ReadFormulaEdits();
  const TLoggerChannel& d = Channel->Data;
  const bool saved = CodedChange;
  CodedChange = true;
  C("FixOldFormulaPanel").Visible = OldFormulaMode;
  C("FixNewFormulaPanel").Visible = !OldFormulaMode;
  if (OldFormulaMode) {
    C("fixZaehlerEdit").Text = std::to_string(d.Calc.Multi);
    C("FixNennerEdit").Text = std::to_string(d.Calc.Divi);
    C("FixOldOffsetEdit").Text = std::to_string(d.Calc.Offset);
  } else {
    C("FixMultiplicatorEdit").Text = ChannelSettModelNumText(d.Calc.Calibration.M1);
    C("FixAnaOffSetEdit").Text = ChannelSettModelNumText(d.Calc.Calibration.M2);
  }
  CodedChange = saved;
}

// Passes an entry in a copy on to its original on the Analyse page and lets ReadFormulaEdits do
// the work there, so both pages follow one rule.
void TChannelSettModel::FixCalibrationCopyChange(const std::string& name, const std::string& text) {
  static const std::map<std::string, std::string> analyse = {{"FixMultiplicatorEdit", "MultiplicatorEdit"},
                                                             {"FixAnaOffSetEdit", "OffSetEdit"},
                                                             {"fixZaehlerEdit", "ZaehlerEdit"},
                                                             {"FixNennerEdit", "NennerEdit"},
                                                             {"FixOldOffsetEdit", "OldOffsetEdit"}};
  if (CodedChange || !Channel) return;
  NameEditChange(name);
  const std::string& target = analyse.at(name);
  const bool old = target == "ZaehlerEdit" || target == "NennerEdit" || target == "OldOffsetEdit";
  // The old form takes whole numbers, so the original gets the number that was understood: "12x"
  // arrives as 12. The new form passes the text as typed, which ReadFormulaEdits compares with the
  // text it last showed.
  C(target).Text = old ? std::to_string(ChannelSettModelToInt(text)) : text;
  OldFormulaMode = old;
  const bool saved = CodedChange;
  CodedChange = true;
  ReadFormulaEdits();
  CodedChange = saved;
  // False, so that the field being typed into is not rewritten.
  SetFixFormulaSheet(false);
}

void TChannelSettModel::PlotFixFormula() {
  for (auto& s : FixSeries) s.clear();
  if (!Channel) return;
  TLoggerChannel d = Channel->Data;  // the 16-bit formula mends a divisor of 0 in what it gets
  // The chart covers the input digits but not more than 16 bits of them; an unusable maximum is
  // treated as the largest one and then cut to 65535.
  std::int64_t n = ChannelMaxDigits(d);
  if (n <= 0 || n > 2147483647) n = 2147483647;
  n = std::min<std::int64_t>(n, 65535);
  // At most 256 points, and at least one digit per point (below 8 bits).
  const std::int64_t step = std::max<std::int64_t>((n + 1) / 256, 1);
  const double v0 = GetChannelValueOfDigits(Channel, ApplyFixFormula16(d, 0));
  bool flat = true;
  // For a formula that falls, the lower limit is reached at the higher input, so the two borders
  // change places in the tests below.
  const bool rising = LowFixFormulaOKBorder < HiFixFormulaOKBorder;
  // With 12 bits n is 4095 and the step 16, which gives 256 points from 0 to 4080. Series 1 holds
  // the points whose result fits, 0 those below and 2 those above that range.
  for (std::int64_t x = 0; x < n; x += step) {
    const double v = GetChannelValueOfDigits(Channel, ApplyFixFormula16(d, static_cast<std::uint32_t>(x)));
    if (v != v0) flat = false;
    int series = 1;
    if (rising) series = x < LowFixFormulaOKBorder ? 0 : x > HiFixFormulaOKBorder ? 2 : 1;
    else series = x < HiFixFormulaOKBorder ? 0 : x > LowFixFormulaOKBorder ? 2 : 1;
    FixSeries[series].emplace_back(static_cast<double>(x), v);
  }
  // A curve with one value everywhere has no height. Two points 10 % above and below it, 22 and 18
  // for a value of 20, give the chart a range to draw.
  if (flat) {
    FixSeries[0].emplace_back(static_cast<double>(n), 1.1 * v0);
    FixSeries[0].emplace_back(static_cast<double>(n), 0.9 * v0);
  }
}

void TChannelSettModel::ResetFixFormulaToIdentity() {
  if (!Channel) return;
  // Changes the record at once, so the page is filled from it again before the change is reported.
  ResetFixFormula(Channel->Data);
  SetFixFormulaSheet(true);
  PostChannelEvent(1000, Channel);
  SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 4, 0);
  if (SentToDevice) SentToDevice();
}

void TChannelSettModel::FixInvert() {
  if (!Channel) return;
  TLoggerChannel& d = Channel->Data;
  // The end values are computed on a copy, since the 16-bit formula can change the record it gets.
  TLoggerChannel copy = d;
  const double p0 = GetChannelValueOfDigits(Channel, ApplyFixFormula16(copy, 0));
  const double pMax = GetChannelValueOfDigits(
      Channel, ApplyFixFormula16(copy, static_cast<std::uint32_t>(std::min<std::int64_t>(ChannelMaxDigits(d), 0xFFFFFFFF))));
  TFixFormula& f = d.FixFormula;
  // Turns the range round: the slope changes its sign and the offset moves by the whole span, so
  // both ends swap their values. With neutral formulas and 4095 digits the span is 4095, and 0 now
  // gives 4095 while 4095 gives 0.
  f.TempFixMulti = -f.FixMulti;
  // With an integer multiplier of 0 the float calibration gives the digits
  // of the span; with that 0 as well there is nothing to shift by.
  double shift = 0;
  // The span is known in physical units and the offset counts digits, so it is divided by the
  // calibration's slope, Multi / Divi.
  if (d.Calc.Multi != 0) shift = (pMax - p0) * d.Calc.Divi / d.Calc.Multi;
  else if (d.Calc.Calibration.M1 != 0) shift = (pMax - p0) * d.Calc.Calibration.D2 / d.Calc.Calibration.M1;
  f.TempFixOffset = ChannelSettModelClamp32(static_cast<std::int64_t>(ChannelSettModelRoundEven(shift)) + f.FixOffset);
  f.FixMulti = f.TempFixMulti;
  f.FixOffset = f.TempFixOffset;
  f.FixDivi = f.TempFixDivi;
  f.Changed = true;
  SetFixFormulaSheet(true);
  PostChannelEvent(1000, Channel);
}

// ---------------------------------------------------------------------------
// display alarm sub-frame

void TChannelSettModel::ShowAlarmFrame() {
  if (!Channel) return;
  const std::int32_t typ = Channel->Data.Status.Typ;
  if (typ & ChTypAlarm) {
    C("AlarmFrame").Visible = true;
    // An alarm channel shows its sub-frame in place of the display group; for the others the group
    // comes back unless it is an event on a display logger.
    C("DisplayGroup").Visible = false;
    AlarmFrame.SetData(Logger, Channel);
  } else {
    C("AlarmFrame").Visible = false;
    C("DisplayGroup").Visible = !((typ & ChTypEvent) && IsDisplayLogger());
  }
}

void TChannelSettModel::ReadAlarmFrame(TLoggerChannel& d) {
  // Both conditions are needed: the target's type says that the record has such data, the
  // visibility says that the sub-frame has been loaded with it.
  if ((d.Status.Typ & ChTypAlarm) && C("AlarmFrame").Visible) AlarmFrame.GetData(d);
}

// ---------------------------------------------------------------------------
// LED page

void TChannelSettModel::ShowLEDSheet() {
  if (!Channel) return;
  C("LEDSheet").Visible = Channel->Data.LEDUsage.GotLEDUsage;
  // Loaded only for a channel that uses LEDs. ReadLEDSheet asks for the same visibility, so a
  // sub-frame that was not loaded is not written back.
  if (C("LEDSheet").Visible) LEDFrame.SetData(Logger, Channel);
}

void TChannelSettModel::ReadLEDSheet(TLoggerChannel& d) {
  if (C("LEDSheet").Visible) LEDFrame.GetData(d);
}

// ---------------------------------------------------------------------------
// value masks and the table box's fixpoint question

void TChannelSettModel::SetValueMasks() {
  if (!Channel || !Logger) return;
  TLoggerChannel& d = Channel->Data;
  std::int64_t post = ChannelSettModelToInt(C("AfterEdit").Text), pre = ChannelSettModelToInt(C("BeforeEdit").Text) + 1;
  // On these loggers an output is shown in the format of the channel it refers to, and events of
  // kind 2 get five places without decimals, whatever the format fields say.
  if (IsDisplayLogger()) {
    if ((d.Status.Typ & ChTypEvent) && SubKind() == 2) {
      pre = 5;
      post = 0;
    } else if (d.Status.Typ & ChTypOutput) {
      if (const T_Channel* ref = ReferencedChannel()) {
        pre = ref->Data.Format.Format.Pre;
        post = ref->Data.Format.Format.Post;
      }
    }
  }
  // The mask is computed with the format being edited; the record keeps its own.
  const TFrmtRec saved = d.Format.Format;
  d.Format.Format.Pre = static_cast<std::uint8_t>(std::clamp<std::int64_t>(pre, 0, 255));
  d.Format.Format.Post = static_cast<std::uint8_t>(std::clamp<std::int64_t>(post, 0, 255));
  const std::string mask = ChannelValueMask(Channel);
  // Restored at once, as the edited format must not reach the record before GetData stores it.
  d.Format.Format = saved;
  // These fields hold values of this channel and share its picture; the length of the picture also
  // limits what can be typed.
  for (const char* n : {"LowerBorderEdit", "UpperBorderEdit", "LowAlarmEdit", "HighAlarmEdit", "TriggerThresholdValueEdit"}) {
    C(n).Picture = mask;
    C(n).MaxLength = static_cast<int>(mask.size());
  }
}

void TChannelSettModel::ModeTableBoxClick() {
  if (!Channel) return;
  TLoggerChannel& d = Channel->Data;
  const TFixFormula& f = d.FixFormula;
  const bool fixDevice = (d.Status.SubTyp & 0x8000) != 0;
  if (!CodedChange && C("ModeTableBox").Checked && f.GotFixFormula && (!fixDevice || (d.Status.Mode & 0x8000)) &&
      (f.FixMulti != 1 || f.FixDivi != 1 || f.FixOffset != 0)) {
    // A table and a fixpoint formula that is not neutral would both change the digits, so the user
    // is asked whether the formula should go. With "no" both stay in use.
    if (platform::Ui().AskYesNo(T(4040100) + "\r" + T(4040101) + "\r\r" + T(4040102))) {
      // Where the device has a fixpoint mode, switching it off is enough and the formula's numbers
      // stay in the record. Otherwise the formula itself is set to 1, 1 and 0.
      if (fixDevice) {
        d.Status.Mode &= ~0x8000;
        // Goes through Click so that the page, the label and the report follow as if the user had
        // unticked the box.
        Click("ModeFixPointBox", false);
      } else {
        TFixFormula& w = d.FixFormula;
        w.FixMulti = w.TempFixMulti = 1;
        w.FixDivi = w.TempFixDivi = 1;
        w.FixOffset = w.TempFixOffset = 0;
        SetFixFormulaSheet(true);
      }
    }
  }
  // Locked first; TabellenNameOnClick unlocks it again if the chosen table allows linearisation
  // inside the device.
  C("ModeTabInternalBox").Enabled = false;
  if (!C("ModeTableBox").Checked) C("ModeTabInternalBox").Checked = false;
  TabellenNameOnClick();
}
