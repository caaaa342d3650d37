#pragma once
// The search-again question after a search that found no new logger: the
// user chooses to scan all serial ports, to scan the TCP/IP range, or to
// change the communication settings first. This class holds what the
// dialog's boxes show and turns the way it was closed into the choices;
// TFReSearch (ReSearchForm.h) only shows it.
#include <functional>

class QWidget;

class TReSearch {
 public:
  enum class TResult { Ok, Cancel, ChangeCommunication };

  // The boxes from the program settings ([COM] "Serial Communication",
  // "TCP Communication", ReplacePortsOnScan); with Preset the scan boxes
  // are ticked as their switches are.
  void Prepare(bool Preset);
  // The port-list choice may only be made while the serial scan is ticked.
  bool AutoSearchPortsEnabled() const { return SerialScanChecked; }

  // The choices after the dialog ended with Result; true: search again or
  // change the communication settings. An accepted serial scan stores the
  // port-list choice and starts the COM-port scan count afresh.
  bool Finish(TResult Result, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication) const;

  bool SerialScanChecked = false;
  bool SerialScanEnabled = true;
  bool TcpScanChecked = false;
  bool TcpScanEnabled = true;
  bool ReplacePortList = true;  // "Replace port list", else "Add to port list"
};

// Runs the dialog "Nothing found" modally and returns the choices.
bool AskReSearch(QWidget* Owner, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset);

// The window AskReSearch shows: gets the prepared boxes, may change them,
// and says how it was closed. Without one the dialog TFReSearch runs; tests
// install their own (nullptr: back to the dialog).
using TReSearchWindow = std::function<TReSearch::TResult(QWidget* Owner, TReSearch& Boxes)>;
void SetReSearchWindow(TReSearchWindow Window);

// Tests of the main window answer in place of the whole question (boxes
// and dialog); an empty function restores the dialog.
using TAskReSearchAnswer = std::function<bool(bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset)>;
void SetAskReSearchAnswer(TAskReSearchAnswer Answer);
