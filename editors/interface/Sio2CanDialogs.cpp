/*
 * Reads the send identifier and baud rate of a converter's serial interface into two models and
 * writes a changed value back into the settings in memory. SetData takes the start value, the
 * dialog shows it, and GetData compares the entry with it, writes only a difference and posts a
 * change report. Writing does not refresh the start value, so a model needs a new SetData before
 * it is used again. Both models find the interface afresh on each access and accept a null
 * converter. The id maker behind the reports is shared by the whole program.
 */
#include "editors/interface/Sio2CanDialogs.h"

#include <variant>

#include "comm/BasicLogger.h"
#include "frame/MessageBoxes.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

TInterfaceIdMaker& IdMaker() {
  static TInterfaceIdMaker maker;
  return maker;
}

// Without an installed maker the id is 0; calling an empty std::function would throw.
void ReportChange(const TBasicLogger& converter, int index) {
  const std::int64_t id = IdMaker() ? IdMaker()(converter, index) : 0;
  SettingsServices().PostMainWindowMessage(1046, 1000, id);
}

// Null has two causes: no serial interface (index is -1), or an interface whose Additional holds
// another alternative (index is valid). Callers must therefore test the pointer, not the index.
TSerialInterface* SerialRecord(TBasicLogger* converter, int& index) {
  index = converter ? Sio2CanSerialIndex(converter->Setting) : -1;
  if (index < 0) return nullptr;
  return std::get_if<TSerialInterface>(&converter->Setting.InterfaceSetting[static_cast<std::size_t>(index)].Data.Additional);
}

}  // namespace

int Sio2CanSerialIndex(const TSetting& setting) {
  for (std::size_t i = 0; i < setting.InterfaceSetting.size(); ++i)
    if (setting.InterfaceSetting[i].Data.Typ == 2) return static_cast<int>(i);
  return -1;
}

void SetSio2CanInterfaceIdMaker(TInterfaceIdMaker maker) { IdMaker() = std::move(maker); }
TInterfaceIdMaker CurrentSio2CanInterfaceIdMaker() {
  return IdMaker();
}

void TSio2CanSendIdModel::SetData(TBasicLogger* converter) {
  converter_ = converter;
  startValue_ = 0;
  int index = -1;
  if (const TSerialInterface* serial = SerialRecord(converter, index)) startValue_ = serial->SioToCanId;
  // Only the low 12 bits are shown: a stored 0x12345 appears as "345", while startValue_ keeps the
  // full number.
  startText_ = IntToHexText(startValue_ & 0xFFF, 3);  // the field takes three digits
  caption_ = "Change CAN send ID for " + (converter ? converter->Setting.LoggerSetting.Name : std::string());
}

bool TSio2CanSendIdModel::Validate(const std::string& text) const {
  if (HexTextToInt(Trim(text)) == 1) {
    ShowMessageHidingStatus("Idetifier 0x01 is reserved!");
    return false;
  }
  return true;
}

bool TSio2CanSendIdModel::GetData(const std::string& text) {
  int index = -1;
  TSerialInterface* serial = SerialRecord(converter_, index);
  if (serial == nullptr) return false;
  // An identifier wider than the field is kept unless the user typed over it.
  if (Trim(text) == startText_) return false;
  const std::int32_t value = HexTextToInt(Trim(text));
  // Catches the same number typed differently: 0x45 is shown as "045", and "45" passes the text
  // comparison but gives the same value, so nothing is written or reported.
  if (value == startValue_) return false;
  serial->SioToCanId = value;
  ReportChange(*converter_, index);
  return true;
}

// The order matters: the positions are the rows of the baud rate box, and StartIndex and GetData
// use them as indexes.
const std::vector<std::int32_t>& TSio2CanBaudRateModel::Rates() {
  static const std::vector<std::int32_t> rates = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
  return rates;
}

void TSio2CanBaudRateModel::SetData(TBasicLogger* converter) {
  converter_ = converter;
  startValue_ = 0;
  // Stays -1 for a rate outside the list. 57600 gives 3, whereas 250000 leaves the box without a
  // selection.
  startIndex_ = -1;
  const int index = converter ? Sio2CanSerialIndex(converter->Setting) : -1;
  if (index >= 0) {
    startValue_ = converter->Setting.InterfaceSetting[static_cast<std::size_t>(index)].Data.Baudrate;
    for (std::size_t i = 0; i < Rates().size(); ++i)
      if (Rates()[i] == startValue_) startIndex_ = static_cast<int>(i);
  }
  caption_ = "Change baud rate for " + (converter ? converter->Setting.LoggerSetting.Name : std::string());
}

bool TSio2CanBaudRateModel::GetData(int selectedIndex) {
  // A selection of -1 ends here, so an unlisted rate is kept when the user presses OK without
  // choosing.
  if (converter_ == nullptr || selectedIndex < 0 || selectedIndex >= static_cast<int>(Rates().size())) return false;
  const int index = Sio2CanSerialIndex(converter_->Setting);
  if (index < 0) return false;
  const std::int32_t rate = Rates()[static_cast<std::size_t>(selectedIndex)];
  if (rate == startValue_) return false;
  converter_->Setting.InterfaceSetting[static_cast<std::size_t>(index)].Data.Baudrate = rate;
  ReportChange(*converter_, index);
  return true;
}
