/*
 * Reads predefined sensor formulas from an ini text, lets an installed window choose one and
 * writes it into a channel. The path runs from ShowChannelDef, which finds the file, through
 * ReadDefinitions into a TChannelDefModel, then to the window and, after OK, to Apply. The channel
 * is not touched before Apply, so a bad file or a cancelled window leaves it unchanged.
 */
#include "editors/channel/ChannelDef.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/TextTrim.h"

namespace {

TChannelDefWindow& DefWindow() {
  static TChannelDefWindow window;
  return window;
}

// Accepts the whole field or nothing: "12a" and numbers beyond 32 bits fail. from_chars knows no
// leading plus sign, so it is skipped by hand.
bool ToInt(const std::string& field, std::int32_t& v) {
  if (field.empty()) return false;
  const char* b = field.data();
  const char* e = b + field.size();
  if (*b == '+') ++b;
  const auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e;
}

// Keeps empty fields, because the fields are told apart by position: "a,,b" gives three, and an
// empty text gives one.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Cut(std::string s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

// Resets rec first; after a failure it holds the fields read up to the bad one.
bool ParseDefinitionLine(const std::string& line, TDefRec& rec, std::string& reason) {
  rec = TDefRec{};
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) {
    reason = "no \"=\"";
    return false;
  }
  rec.Name = Cut(Trim(line.substr(0, eq)), 128);
  std::vector<std::string> f = Split(line.substr(eq + 1), ',');
  for (std::string& x : f) x = Trim(x);
  // Guarantees f[0] to f[9]. A missing number is then an empty field, which ToInt rejects with a
  // reason; fields after the tenth are ignored.
  f.resize(std::max<std::size_t>(f.size(), 10));
  rec.Signed = f[0] == "1";
  static const char* const names[] = {"multiplicator", "divisor", "offset", "fix multiplicator", "fix divisor",
                                      "fix offset"};
  std::int32_t* targets[] = {&rec.Multi, &rec.Divi, &rec.Offset, &rec.FixMulti, &rec.FixDivi, &rec.FixOffset};
  // Names and targets stand in the order of the file; entry i belongs to field i + 1, as field 0
  // is the sign.
  for (int i = 0; i < 6; ++i) {
    if (!ToInt(f[static_cast<std::size_t>(i + 1)], *targets[i])) {
      reason = "\"" + f[static_cast<std::size_t>(i + 1)] + "\" is not a valid " + names[i];
      return false;
    }
  }
  rec.Dimension = Cut(f[7], 16);
  rec.Tabelle = Cut(f[8], 16);
  // "5.1" gives length 5 and post 1; "5" without a point is rejected.
  const std::size_t point = f[9].find('.');
  if (point == std::string::npos || !ToInt(Trim(f[9].substr(0, point)), rec.FormatLen) ||
      !ToInt(Trim(f[9].substr(point + 1)), rec.FormatPost)) {
    reason = "\"" + f[9] + "\" is not a valid number format (length.post)";
    return false;
  }
  return true;
}

// One unreadable entry fails the whole file. Blank lines, lines starting with ";" and other
// sections are skipped, and the section name is matched in any letter case.
bool ReadDefinitions(const std::string& bytes, std::vector<TDefRec>& defs, std::string& error) {
  defs.clear();
  std::istringstream in(bytes);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    // The caller reads the file in binary mode, so Windows line ends still carry their carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      std::string section = t;
      for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      inSection = section == "[definitions]";
      continue;
    }
    if (!inSection) continue;
    TDefRec rec;
    std::string reason;
    if (!ParseDefinitionLine(t, rec, reason)) {
      error = "FixDef.ini: the line \"" + t + "\" cannot be read: " + reason;
      return false;
    }
    defs.push_back(std::move(rec));
  }
  return true;
}

// An index out of range keeps the earlier choice.
void TChannelDefModel::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(Defs.size())) return;
  Chosen = index;
  const TDefRec& d = Defs[static_cast<std::size_t>(index)];
  Zaehler = d.Multi;
  Nenner = d.Divi;
  OldOffset = d.Offset;
  // Turns multi, divi and offset into a factor and an additive offset: 5, 2 and 10 give 2.5 and
  // -(5 * 10) / 2 = -25. The conversion to float comes before the product, which could overflow as
  // an integer. A zero divisor shows 0 for both.
  if (d.Divi != 0) {
    NewMultiplicator = static_cast<float>(d.Multi) / static_cast<float>(d.Divi);
    NewOffset = -(static_cast<float>(d.Multi) * static_cast<float>(d.Offset)) / static_cast<float>(d.Divi);
  } else {
    NewMultiplicator = 0;
    NewOffset = 0;
  }
  Dimension = d.Dimension;
  Length = d.FormatLen;
  Post = d.FormatPost;
  Signed = d.Signed;
}

// The length includes the decimal point: 5 and 1 leave 5 - 1 - 1 = 3 places before it. Length 2
// with post 2 would leave -1, which becomes 0 and gives ".**".
std::string TChannelDefModel::Preview() const {
  int before = Post == 0 ? Length : Length - Post - 1;
  if (before < 0) before = 0;
  std::string s(static_cast<std::size_t>(before), '*');
  if (Post > 0) s += "." + std::string(static_cast<std::size_t>(Post), '*');
  return s;
}

bool TChannelDefModel::TryOk() {
  if (Chosen < 0) {
    ShowInfoOverForm(nullptr, "Choose a predefined formula first!");
    return false;
  }
  return true;
}

// The formula and sign come from the chosen entry itself; only unit and format are taken from the
// model's editable fields.
void TChannelDefModel::Apply(T_Channel& channel) const {
  if (Chosen < 0) return;
  const TDefRec& d = Defs[static_cast<std::size_t>(Chosen)];
  TLoggerChannel& rec = channel.Data;
  // Bit 0 of DataType is the sign flag; the other bits are kept.
  if (d.Signed) rec.Calc.DataType |= 1;
  else rec.Calc.DataType &= ~1;
  rec.Calc.Multi = d.Multi;
  rec.Calc.Divi = d.Divi;
  rec.Calc.Offset = d.Offset;
  rec.FixFormula.TempFixMulti = d.FixMulti;
  rec.FixFormula.TempFixDivi = d.FixDivi;
  rec.FixFormula.TempFixOffset = d.FixOffset;
  // What the dialog shows: the chosen entry's unit and format, as edited.
  rec.Name.Dimension = Dimension;
  rec.Format.Format.Pre = static_cast<std::uint8_t>(Length);
  rec.Format.Format.Post = static_cast<std::uint8_t>(Post);
  // Comes last, when the record already holds the new integer formula.
  MultiDiviToCalibration(rec);
}

void SetChannelDefWindow(TChannelDefWindow window) { DefWindow() = std::move(window); }
TChannelDefWindow CurrentChannelDefWindow() {
  return DefWindow();
}

bool ShowChannelDefFrom(const std::string& FileName, T_Channel& Channel) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) {
    ShowInfoOverMainForm("FixDef.ini could not be read: " + platform::PathToText(FileName));
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  TChannelDefModel m;
  std::string error;
  if (!ReadDefinitions(s.str(), m.Defs, error)) {
    ShowInfoOverMainForm(error);
    return false;
  }
  // A window that was never installed counts as Cancel.
  if (!DefWindow() || !DefWindow()(m)) return false;
  m.Apply(Channel);
  return true;
}

bool ShowChannelDef(T_Channel& Channel) {
  const std::string folder = Translator ? Translator->SystemPath() : std::string();
  const std::string wanted = folder + "FixDef.ini";
  // When no such file is found the wanted path is passed on, so that the error message can name
  // it.
  return ShowChannelDefFrom(platform::FindPathNoCase(wanted).value_or(wanted), Channel);
}
