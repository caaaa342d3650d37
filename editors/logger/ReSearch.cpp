/*
 * Carries the search-again question from the program settings to the caller's three flags.
 * AskReSearch prepares the boxes, lets an installed window or the real dialog change them, and has
 * Finish turn the outcome into flags. An installed answer bypasses all of this.
 */
#include "editors/logger/ReSearch.h"

#include "comm/ComPortScan.h"
#include "frame/ParamHandler.h"

#include <utility>

namespace {
TReSearchWindow& Window() {
  static TReSearchWindow window;
  return window;
}
}  // namespace

// Defined with the dialog's widgets.
TReSearch::TResult RunReSearchDialog(QWidget* Owner, TReSearch& Boxes);

void TReSearch::Prepare(bool Preset) {
  const bool serial = GetSerialCommunication();
  const bool tcp = GetTCPCommunication();
  // Without Preset the ticks stay as they are; only the enabling follows the settings.
  if (Preset) {
    SerialScanChecked = serial;
    TcpScanChecked = tcp;
  }
  SerialScanEnabled = serial;
  TcpScanEnabled = tcp;
  ReplacePortList = GetReplacePortsOnScan();
}

bool TReSearch::Finish(TResult Result, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication) const {
  // The ticks are passed on even after Cancel, so callers must heed the return value first.
  SerialScan = SerialScanChecked;
  TcpScan = TcpScanChecked;
  bool result = Result == TResult::Ok;
  if (result && SerialScan) {
    SetReplacePortsOnScan(ReplacePortList);
    ComPortScanCount = 0;
  }
  ChangeCommunication = false;
  // This outcome clears both scans but still returns true.
  if (Result == TResult::ChangeCommunication) {
    SerialScan = false;
    TcpScan = false;
    ChangeCommunication = true;
    result = true;
  }
  return result;
}

void SetReSearchWindow(TReSearchWindow Window_) { Window() = std::move(Window_); }

static TAskReSearchAnswer& Answer() {
  static TAskReSearchAnswer answer;
  return answer;
}

void SetAskReSearchAnswer(TAskReSearchAnswer Answer_) { Answer() = std::move(Answer_); }

bool AskReSearch(QWidget* Owner, bool& SerialScan, bool& TcpScan, bool& ChangeCommunication, bool Preset) {
  if (Answer()) {
    // The answer function starts from cleared flags, and no settings are read or stored here.
    SerialScan = TcpScan = ChangeCommunication = false;
    return Answer()(SerialScan, TcpScan, ChangeCommunication, Preset);
  }
  TReSearch boxes;
  boxes.Prepare(Preset);
  const TReSearch::TResult result = Window() ? Window()(Owner, boxes) : RunReSearchDialog(Owner, boxes);
  return boxes.Finish(result, SerialScan, TcpScan, ChangeCommunication);
}
