/*
 * Turns hot key lines into a menu plan and template names into file paths. ReadTemplateMenu
 * fetches the lines, lets PlanTemplateMenu sort them into items and keys to delete, and then
 * carries out the deletions and logs a bad value. The planning step itself changes no settings and
 * learns about files only through its callback, which ReadTemplateMenu builds from
 * TemplateFileName.
 */
#include "live/TemplateMenu.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "frame/ParamHandler.h"
#include "platform/PathNames.h"
#include "settings/LogClient.h"

namespace {

std::string TemplateMenuTrim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Accepts a number only when it fills the whole trimmed text: " +12 " gives 12, while "12a", an
// empty text or a number too large for an int gives nullopt.
std::optional<int> WholeNumber(const std::string& text) {
  const std::string t = TemplateMenuTrim(text);
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  // from_chars reads a minus sign but rejects a plus, so the plus is stepped over here.
  if (*first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// The name has to survive the conversion unchanged; an altered one would lead to a file that no
// longer matches the menu caption.
bool UsableName(const std::string& name) {
  const auto component = platform::MakePathComponent(name);
  return component && *component == name;
}

}  // namespace

TTemplateMenuPlan PlanTemplateMenu(const std::vector<std::string>& lines,
                                   const std::function<bool(const std::string&)>& templateExists) {
  TTemplateMenuPlan plan;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The first "=" splits the line. A line without one has an empty value, which is no number and
    // therefore ends the plan.
    const auto eq = line.find('=');
    const std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    const auto shortCut = WholeNumber(value);
    if (!shortCut) {
      plan.BadValueKey = name;
      plan.BadValue = value;
      // Items and keys gathered from earlier lines stay in the plan, so their deletions are still
      // carried out.
      break;
    }
    // Tested before the file is looked for, so a line with 0 is kept in the settings even when its
    // template is missing. It still uses up an index: after "A=0", the line "B=16449" becomes
    // "MItem1".
    if (*shortCut == 0) continue;
    if (UsableName(name) && templateExists(name))
      plan.Items.push_back({name, *shortCut, "MItem" + std::to_string(i)});
    else
      plan.KeysToDelete.push_back(name);
  }
  return plan;
}

std::optional<std::string> TemplateFileName(const std::string& userDataPath, const std::string& name) {
  if (!UsableName(name)) return std::nullopt;
  std::string base = userDataPath;
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "SoftDash/" + name + ".BRD";
}

std::string BoardFolder(const std::string& userDataPath) {
  if (userDataPath.empty()) return {};
  std::string base = userDataPath;
  if (base.back() != '/') base += '/';
  // Looking in any case first keeps an existing "softdash" from getting a second folder beside it.
  if (const auto found = platform::FindPathNoCase(base + "SoftDash")) return *found;
  const std::string folder = platform::ResolvePathNoCase(base + "SoftDash");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    ProtError("Could not create the folder " + folder + ": " + ec.message());
    return {};
  }
  return folder;
}

std::string TemplateNameFromCaption(const std::string& caption) {
  std::string name;
  for (char c : caption)
    if (c != '&') name += c;
  return name;
}

TTemplateMenuPlan ReadTemplateMenu(const std::string& userDataPath) {
  std::vector<std::string> lines;
  TSharedProtIniDatei* ini = ParamHandler ? ParamHandler->IniFile : nullptr;
  if (ini) ini->ReadSectionValues("SoftDashKeys", lines);
  TTemplateMenuPlan plan = PlanTemplateMenu(lines, [&](const std::string& name) {
    const auto file = TemplateFileName(userDataPath, name);
    return file && platform::FindPathNoCase(*file).has_value();
  });
  if (ini)
    for (const std::string& key : plan.KeysToDelete) ini->DeleteKey("SoftDashKeys", key);
  if (plan.BadValueKey) ProtError(TemplateMenuError(plan));
  return plan;
}

std::string TemplateMenuError(const TTemplateMenuPlan& plan) {
  if (!plan.BadValueKey) return {};
  return "'" + plan.BadValue + "' is not a valid integer value ([SoftDashKeys] " + *plan.BadValueKey + ")";
}
