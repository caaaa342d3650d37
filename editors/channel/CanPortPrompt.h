#pragma once
// The CAN port prompt: on which CAN port of a logger an operation works
// (channels moved to, copied from or to, exported). A port is a position in
// the list of the logger's interfaces of kind 1 (CAN), 4 (radio) and 6
// (CCP V2). The window is installed; tests answer it.
#include <functional>
#include <string>
#include <vector>

class TBasicLogger;

struct TCanPortPrompt {
  std::string Text;                 // the question
  std::vector<std::string> Ports;   // the list
  int Selected = -1;                // preselected entry; the chosen one afterwards
};
// True for OK.
using TCanPortWindow = std::function<bool(TCanPortPrompt&)>;
void SetCanPortWindow(TCanPortWindow Window);
const TCanPortWindow& CurrentCanPortWindow();

// The port names of a logger, in its interface order.
std::vector<std::string> CanPortNames(const TBasicLogger& Logger);
// The other port: the second entry for port 0, else the first (-1 when there
// is no such entry).
int PreselectedCanPort(int PortCount, int CanPort);

// Each writes the chosen index (-1 for none) into CanPort, also on Cancel,
// and returns whether OK was pressed.
bool AskCanPort(const TBasicLogger& Logger, int& CanPort);
// The same in two steps, for a caller that may hold the logger only while
// the prompt is made (not while the window is up).
TCanPortPrompt CanPortPromptFor(const TBasicLogger& Logger, int CanPort);
bool AskCanPort(TCanPortPrompt& Prompt, int& CanPort);
bool AskCanPortCopySource(const TBasicLogger& Source, const TBasicLogger& Destination, int& CanPort);
bool AskCanPortCopyDestination(const TBasicLogger& Source, const TBasicLogger& Destination, int& CanPort);
bool AskCanPortForExport(const TBasicLogger& Logger, int& CanPort);
