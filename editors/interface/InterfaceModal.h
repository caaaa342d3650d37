#pragma once
// The modal identifier editor of the setting copy: the send identifier page
// of one interface with "&OK" and "&Cancel", the identifier prompt opened
// once for the slot that is to carry a channel. The logger is named by its
// id and resolved again for every read and write; no lock is held while the
// window or the prompt is open.
#include <functional>

#include "editors/interface/GetHex.h"

class TBasicLogger;
class QWidget;

// True when the window closed with OK and slot Index of the interface's send
// identifier list has an identifier other than 0 (Identifier receives it,
// 1046/1000 is posted with the interface's id); otherwise the list is set
// back as it was. Prompt replaces the identifier prompt (tests).
bool EditInterfaceModal(TBasicLogger& Logger, int InterfaceIndex, int Index, int& Identifier,
                        QWidget* Owner = nullptr, std::function<bool(THexRequest&)> Prompt = {});
