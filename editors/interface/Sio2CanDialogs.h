#pragma once
// The send identifier and the serial baud rate of a serial-to-CAN converter,
// changed in memory and reported to the main window (its Apply sends them).
// The two models hold what the small dialogs decide; the dialogs only bind.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TBasicLogger;
struct TSetting;

// The converter's serial interface: the first interface of kind 2; -1 when
// there is none.
int Sio2CanSerialIndex(const TSetting& setting);

// The second argument of the change report (1046 / 1000) naming the
// converter's interface. The main window installs the maker of its object
// ids; without one the report names the selected node (0).
using TInterfaceIdMaker = std::function<std::int64_t(const TBasicLogger& converter, int interfaceIndex)>;
void SetSio2CanInterfaceIdMaker(TInterfaceIdMaker maker);
TInterfaceIdMaker CurrentSio2CanInterfaceIdMaker();

class TSio2CanSendIdModel {
 public:
  void SetData(TBasicLogger* converter);
  const std::string& Caption() const { return caption_; }
  // The identifier as the field shows it: its low three hexadecimal digits.
  const std::string& StartText() const { return startText_; }
  std::int32_t StartValue() const { return startValue_; }
  // False, with the message, for the reserved identifier 1.
  bool Validate(const std::string& text) const;
  // Writes and reports an entered value that differs from the one shown at
  // start; true when it did.
  bool GetData(const std::string& text);

 private:
  TBasicLogger* converter_ = nullptr;
  std::string caption_;
  std::string startText_;
  std::int32_t startValue_ = 0;
};

class TSio2CanBaudRateModel {
 public:
  static const std::vector<std::int32_t>& Rates();
  void SetData(TBasicLogger* converter);
  const std::string& Caption() const { return caption_; }
  std::int32_t StartValue() const { return startValue_; }
  // Index into Rates() of the rate set at start; -1 when it is not listed.
  int StartIndex() const { return startIndex_; }
  // Writes and reports the chosen rate when one is chosen and it differs
  // from the rate at start; true when it did.
  bool GetData(int selectedIndex);

 private:
  TBasicLogger* converter_ = nullptr;
  std::string caption_;
  std::int32_t startValue_ = 0;
  int startIndex_ = -1;
};

// The modal dialogs over Owner; true when closed with OK.
bool ChangeSio2CanSendId(QWidget* Owner, TBasicLogger* Converter);
bool ChangeSio2CanBaudRate(QWidget* Owner, TBasicLogger* Converter);
