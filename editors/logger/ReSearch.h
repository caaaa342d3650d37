#pragma once
// The question after a search pass that found nothing new ("Nothing
// found"): search again, and how (scan the COM ports, search over TCP,
// change the communication settings first). True with the choices.
#include <functional>

class QWidget;

bool AskReSearch(QWidget* Owner, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset);

// Tests answer in place of the dialog; without an answer the question goes
// to the UI service and Yes means "search again" without a scan.
using TAskReSearchAnswer = std::function<bool(bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset)>;
void SetAskReSearchAnswer(TAskReSearchAnswer Answer);
