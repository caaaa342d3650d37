/*
 * Builds the question, the port list and a preselection, hands them to the installed window and
 * turns the answer into a port index. All the asking functions end in AskPrompt, except that
 * copying and exporting skip the window when the logger has just one port. The window is a single
 * program-wide function, so it must be installed before anything is asked.
 */
#include "editors/channel/CanPortPrompt.h"

#include "comm/BasicLogger.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

// Made on first use, so it can be set at any point of the start-up.
TCanPortWindow& CanPortPromptWindow() {
  static TCanPortWindow w;
  return w;
}

std::string CanPortText(int number, const std::string& p1, const std::string& p2 = {}) {
  std::string t = SettingsServices().TranslatorText(number);
  t = ReplaceAllText(t, "%1", p1);
  return ReplaceAllText(t, "%2", p2);
}

// Without an installed window this counts as Cancel, yet CanPort is still written, from the
// preselection. An index outside the list becomes -1.
bool AskPrompt(TCanPortPrompt& p, int& CanPort) {
  const bool ok = CanPortPromptWindow() && CanPortPromptWindow()(p);
  CanPort = p.Selected >= 0 && p.Selected < static_cast<int>(p.Ports.size()) ? p.Selected : -1;
  return ok;
}

bool Ask(const TBasicLogger& listed, const std::string& text, int& CanPort, bool shortcut, int preselect) {
  TCanPortPrompt p;
  p.Ports = CanPortNames(listed);
  // One port needs no question where the caller allows the shortcut.
  if (shortcut && p.Ports.size() == 1) {
    CanPort = 0;
    return true;
  }
  p.Text = text;
  p.Selected = preselect;
  return AskPrompt(p, CanPort);
}

}  // namespace

void SetCanPortWindow(TCanPortWindow W) { CanPortPromptWindow() = std::move(W); }
const TCanPortWindow& CurrentCanPortWindow() { return CanPortPromptWindow(); }

std::vector<std::string> CanPortNames(const TBasicLogger& Logger) {
  // The index counts listed interfaces only: with kinds 1, 2, 4 the kind 4 interface is port 1,
  // not 2.
  std::vector<std::string> names;
  for (const TInterfaceComponent& i : Logger.Setting.InterfaceSetting)
    if (i.Data.Typ == 1 || i.Data.Typ == 4 || i.Data.Typ == 6) names.push_back(i.Data.Name.str());
  return names;
}

// With two ports, 0 gives 1 and 1 gives 0. With one port, 0 gives -1, since entry 1 does not
// exist.
int PreselectedCanPort(int PortCount, int CanPort) {
  const int entry = CanPort == 0 ? 1 : 0;
  return entry < PortCount ? entry : -1;
}

TCanPortPrompt CanPortPromptFor(const TBasicLogger& Logger, int CanPort) {
  TCanPortPrompt p;
  p.Ports = CanPortNames(Logger);
  p.Text = CanPortText(4000802, Logger.LoggerName());
  p.Selected = PreselectedCanPort(static_cast<int>(p.Ports.size()), CanPort);
  return p;
}

bool AskCanPort(TCanPortPrompt& Prompt, int& CanPort) { return AskPrompt(Prompt, CanPort); }

// CanPort is read for the preselection before it is overwritten with the answer.
bool AskCanPort(const TBasicLogger& Logger, int& CanPort) {
  TCanPortPrompt p = CanPortPromptFor(Logger, CanPort);
  return AskPrompt(p, CanPort);
}

bool AskCanPortCopySource(const TBasicLogger& Source, const TBasicLogger& Destination, int& CanPort) {
  const int n = static_cast<int>(CanPortNames(Source).size());
  return Ask(Source, CanPortText(4000800, Source.LoggerName(), Destination.LoggerName()), CanPort, true, n > 0 ? 0 : -1);
}

// Lists the destination's ports; %1 is the destination here and %2 the source, the reverse of the
// copy source question.
bool AskCanPortCopyDestination(const TBasicLogger& Source, const TBasicLogger& Destination, int& CanPort) {
  const int n = static_cast<int>(CanPortNames(Destination).size());
  return Ask(Destination, CanPortText(4000801, Destination.LoggerName(), Source.LoggerName()), CanPort, true,
             n > 0 ? 0 : -1);
}

bool AskCanPortForExport(const TBasicLogger& Logger, int& CanPort) {
  const int n = static_cast<int>(CanPortNames(Logger).size());
  return Ask(Logger, CanPortText(4000803, Logger.LoggerName()), CanPort, true, PreselectedCanPort(n, CanPort));
}
