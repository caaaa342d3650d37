/*
 * Changes the bus addresses of loggers, either of one device chosen by its serial number or of
 * several devices of a system in one table. Both dialogs offer text entries that end in the
 * decimal address in parentheses, and the address is parsed back from that text. The Show
 * functions copy the registered window callback, fill a dialog object and hand it to the window,
 * which works on it until it returns. The data source sends the new address to the device. The
 * single change also pauses the search, checks which address answers, updates the stored setting
 * and posts an event.
 */
#include "comm/AddressDialogs.h"

#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "comm/AddressRepair.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Posted with the number of the system once the device has answered at its new address or, after a
// failed change, at its old one.
constexpr std::uint32_t kMsgSystemChanged = 1045;

// Guards the two window callbacks. It is held just long enough to copy or replace them and not
// while a window runs, so a window may itself register or clear a callback.
std::mutex gWindowLock;
std::function<void(TFixAdress&)> gFixWindow;
std::function<void(TUserAdressChange&)> gUserWindow;

// Gives "Slave 1", padded to 13 characters, then "0x12   (18)". AdressOfEntry reads the first pair
// of parentheses, so a name must not contain any.
std::string Entry(const std::string& name, int adress) {
  return PadRight(name, 13) + "0x" + IntToHexText(adress, 2) + "   (" + std::to_string(adress) + ")";
}

// Slaves 1 to 14 follow the first master at 0x12 to 0x1F, slaves 15 to 28 the second at 0x22 to
// 0x2F. The dashboards count down from 0xFF to 0xF1.
std::vector<std::string> MakeEntries() {
  std::vector<std::string> e;
  e.push_back(Entry("Master", 0x11));
  for (int i = 1; i <= 14; ++i) e.push_back(Entry("Slave " + std::to_string(i), 0x11 + i));
  e.push_back(Entry("Master 2", 0x21));
  for (int i = 15; i <= 28; ++i) e.push_back(Entry("Slave " + std::to_string(i), 0x22 + i - 15));
  e.push_back(Entry("Master 3", 0x31));
  e.push_back(Entry("Master 4", 0x41));
  e.push_back(Entry("Master 5", 0x51));
  for (int i = 1; i <= 15; ++i) e.push_back(Entry("Dashboard " + std::to_string(i), 0x100 - i));
  return e;
}

std::string Hex2(int adress) { return IntToHexText(adress, 2); }

// Eight hex digits. This text is compared with the repaired list and sent with the address
// command, so its form matters beyond display.
std::string SerialOf(const TBasicLogger& logger) { return IntToHexText(logger.Setting.LoggerSetting.Version.SerienNr, 8); }

// Without a translator the parameters are simply appended to the plain text, so that the name and
// the addresses still reach the user.
std::string TextWith(int number, const std::string& p1, const std::string& p2 = {}, const std::string& p3 = {}) {
  if (Translator) return Translator->GetStringConstantWithPlaceHolders(number, p1, p2, p3);
  return SettingsServices().TranslatorText(number) + " " + p1 + " " + p2 + " " + p3;
}

// Restores the cursor and lets the search run again however the change ends.
struct TDeviceCommandScope {
  // Both ends ask for the current search thread, so pause and release match as long as that thread
  // stays the same.
  TDeviceCommandScope() {
    SetWaitCursor(true);
    PushSearchSuspend(CurrentSearchThread());
  }
  ~TDeviceCommandScope() {
    PopSearchSuspend(CurrentSearchThread());
    SetWaitCursor(false);
  }
};

}  // namespace

const std::vector<std::string>& AdressListEntries() {
  static const std::vector<std::string> entries = MakeEntries();
  return entries;
}

// Returns the number in the first parentheses, 18 for "Slave 1 0x12 (18)", or -1 if there is none
// or it is not made of digits. The limit of three digits keeps stoi from overflowing but still
// lets values up to 999 through, so callers check for 256 themselves.
int AdressOfEntry(const std::string& Entry) {
  const auto open = Entry.find('(');
  const auto close = Entry.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return -1;
  const std::string digits = Trim(Entry.substr(open + 1, close - open - 1));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 3) return -1;
  return std::stoi(digits);
}

// ---------------------------------------------------------------- rows

int TFixAddRow::SelectedAdress() const {
  // 0 means no choice; the lowest address in the standard list is 0x11, so the two cannot be
  // confused.
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(ItemAdresses.size())) return 0;
  return ItemAdresses[static_cast<std::size_t>(ItemIndex)];
}

// An address that is not in the list leaves the row without a choice (-1).
void TFixAddRow::SelectAdress(int Adress) {
  ItemIndex = -1;
  for (std::size_t i = 0; i < ItemAdresses.size(); ++i)
    if (ItemAdresses[i] == Adress) ItemIndex = static_cast<int>(i);
}

// Rebuilds the row from the full list instead of deleting from the current one, so that an address
// given up by another row is offered again. The row's own address is in the set too and must be
// kept. A row without a choice keeps its list as it is.
void TFixAddRow::RemoveAdressSetFromList(const std::vector<std::string>& OrgBoxContent, const TAdressSet& AdressSet) {
  if (ItemIndex < 0) return;
  const int current = SelectedAdress();
  Items.clear();
  ItemAdresses.clear();
  for (const auto& item : OrgBoxContent) {
    const int adress = AdressOfEntry(item);
    // The range is checked before the set is asked, since an entry without a readable address
    // gives -1. Such an entry stays in the list.
    if (adress >= 0 && adress < 256 && AdressSet.test(static_cast<std::size_t>(adress)) && adress != current) continue;
    Items.push_back(item);
    ItemAdresses.push_back(adress);
  }
  // The removed entries have shifted the positions, so the choice is found again by its address.
  SelectAdress(current);
}

// ---------------------------------------------------------------- TFUserAdressChange

void TUserAdressChange::SetData(TLoggerSystem& Sys) {
  FrameArray.clear();
  const auto repaired = SerialAddressList.Entries();
  // Devices beyond kRows get no row. GetLogger counts from 1.
  const int n = std::min(Sys.LoggerAnzahl(), kRows);
  for (int i = 1; i <= n; ++i) {
    TBasicLogger* logger = Sys.GetLogger(i);
    if (!logger) continue;
    TFixAddRow row;
    row.Items = AdressListEntries();
    for (const auto& item : row.Items) row.ItemAdresses.push_back(AdressOfEntry(item));
    row.SelectAdress(logger->LoggerAdresse());
    row.NameLabel = logger->LoggerName();
    row.SerialLabel = SerialOf(*logger);
    // Marks a device whose serial number is in SerialAddressList.
    row.Red = std::any_of(repaired.begin(), repaired.end(), [&](const auto& e) { return e.first == row.SerialLabel; });
    // The row keeps a bare pointer, so the logger must outlive the dialog.
    row.Logger = logger;
    FrameArray.push_back(std::move(row));
  }
  AdressBoxChange();
}

// Has to run after a change of any row's ItemIndex, or the lists and the caption are out of date.
// The used addresses of all rows are gathered first and the lists filtered afterwards. With rows
// at 0x12 and 0x13, each keeps its own address and loses the other's.
void TUserAdressChange::AdressBoxChange() {
  TAdressSet used;
  for (const auto& row : FrameArray)
    if (row.SelectedAdress() < 256) used.set(static_cast<std::size_t>(row.SelectedAdress()));
  for (auto& row : FrameArray) row.RemoveAdressSetFromList(AdressListEntries(), used);
  const bool changed = std::any_of(FrameArray.begin(), FrameArray.end(), [](const TFixAddRow& row) {
    return row.ItemIndex >= 0 && row.Logger && row.SelectedAdress() != row.Logger->LoggerAdresse();
  });
  Button1Caption = changed ? (Translator ? Translator->GetFormString("FUserAdressChange", 1004) : "&Fix Adresses")
                           : "&Ok";
}

// Checks all rows before the first command goes out, so two rows with the same address return
// false with no device changed.
bool TUserAdressChange::Button1Click() {
  // A row without a choice (a device at an address the list does not
  // offer) stays as it is and takes part in nothing.
  std::set<int> chosen;
  for (const auto& row : FrameArray) {
    if (row.ItemIndex < 0) continue;
    if (!chosen.insert(row.SelectedAdress()).second) {
      ShowMessageHidingStatus(SettingsServices().TranslatorText(2600002));
      return false;
    }
  }
  OpenStatusWindow(SettingsServices().TranslatorText(1000003), 1);
  for (const auto& row : FrameArray) {
    if (!row.Logger) continue;
    ShowStatusLine(1, SettingsServices().TranslatorText(2100018) + "  " + row.Logger->LoggerName());
    // Rows whose address is unchanged send nothing.
    if (row.ItemIndex >= 0 && row.SelectedAdress() != row.Logger->LoggerAdresse() && row.Logger->LoggerDataSource())
      row.Logger->LoggerDataSource()->FixLoggerAdress(SerialOf(*row.Logger), row.SelectedAdress());
  }
  CloseStatusWindow();
  return true;
}

// ---------------------------------------------------------------- TFFixAdress

TFixAdress::TFixAdress(TLoggerSystemCollection& LoggerSysteme) : LoggerSysteme(LoggerSysteme) {
  // The wait is a replaceable function, so a caller can shorten or skip it.
  Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// Lists the devices of the selected logger's system with the serial number as the last word, which
// BtnOkClick relies on. The addresses these devices occupy, the selected one's included, are taken
// out of the choice.
void TFixAdress::FillSerialComboBox(TBasicLogger* SelectedLogger) {
  auto lock = LoggerSysteme.Lock();
  TLoggerSystem* system = LoggerSysteme.GetLoggerSystem(LoggerSysteme.LoggerToSystemID(SelectedLogger));
  if (!system) return;
  for (int i = 1; i <= system->LoggerAnzahl(); ++i) {
    TBasicLogger* logger = system->GetLogger(i);
    if (!logger) continue;
    const int adress = logger->LoggerAdresse();
    SerialItems.push_back(logger->LoggerName() + " 0x" + Hex2(adress) + " (" + std::to_string(adress) + ") " +
                          SerialOf(*logger));
    if (logger == SelectedLogger) {
      SerialIndex = static_cast<int>(SerialItems.size()) - 1;
      SerialText = SerialItems.back();
    }
    // Runs from the end and stops at the first hit, so erasing does not disturb the loop.
    for (int k = static_cast<int>(AdressItems.size()) - 1; k >= 0; --k) {
      if (AdressOfEntry(AdressItems[static_cast<std::size_t>(k)]) == adress) {
        AdressItems.erase(AdressItems.begin() + k);
        break;
      }
    }
  }
}

// Returns false as long as nothing was sent to a device, with FocusTo naming the field to correct
// where there is one. After the command was sent it returns true, whether the change worked or
// not, and the message tells the result.
bool TFixAdress::BtnOkClick() {
  FocusTo = TFocus::None;
  if (Trim(SerialText).empty()) {
    ShowInfoOverForm(Form, "Enter a logger-ID!");
    FocusTo = TFocus::Serial;
    return false;
  }
  if (AdressIndex < 0 || AdressIndex >= static_cast<int>(AdressItems.size())) {
    ShowInfoOverForm(Form, "Select a logger-address!");
    FocusTo = TFocus::Adress;
    return false;
  }
  // The last word is the serial number both in a list item such as "Logger 0x12 (18) 0000ABCD" and
  // when the user types the number alone.
  const std::string serialText = ExtractWord(WordCount(SerialText, " "), SerialText, " ");
  const std::int32_t serial = HexAnsiTextToInt(serialText);
  const std::string& entry = AdressItems[static_cast<std::size_t>(AdressIndex)];
  const int newAdress = AdressOfEntry(entry);

  // The system by id: it is looked up again after the question, with the
  // search paused (the boxes are not shown with the collection held).
  TObjectId systemId;
  int systemNumber = 1;
  std::string taken;
  {
    auto lock = LoggerSysteme.Lock();
    TLoggerSystem* system = LoggerSysteme.GetLoggerSystemBySerial(serial);
    for (int id = 1; system && id <= LoggerSysteme.Count(); ++id)
      if (LoggerSysteme.GetLoggerSystem(id) == system) systemNumber = id;
    if (system && system->LoggerDataSource()) {
      systemId = SystemObjectId(LoggerSysteme, *system);
      // The name is copied while the lock is held, because the message is shown after its release.
      if (TBasicLogger* there = system->GetLoggerByAdress(static_cast<std::uint8_t>(newAdress)))
        taken = there->LoggerName();
    }
  }
  const auto notFound = [&] {
    ShowInfoOverForm(Form, "No device with the logger-ID " + serialText + " found!");
    FocusTo = TFocus::Serial;
    return false;
  };
  if (systemId.Empty()) return notFound();
  if (!taken.empty()) {
    ShowMessageHidingStatus("A device with this address is already part of the system: " + taken +
                            "!\r\rChoose an other address!");
    FocusTo = TFocus::Adress;
    return false;
  }
  auto& texts = SettingsServices();
  if (!AskYesNoOverForm(Form, texts.TranslatorText(3050001) + " " + serialText + " " + texts.TranslatorText(3050002) +
                                  " " + entry + "?"))
    return false;

  bool changed = false;
  std::string name = serialText;
  int oldAdress = -1;
  {
    // The scope ends before the result is shown, so the search runs again and the cursor is normal
    // while the user reads the message.
    TDeviceCommandScope scope;
    TLoggerSystem* system = nullptr;
    {
      auto lock = LoggerSysteme.Lock();
      // The system may have gone while the question was open. The pointer is used after the lock
      // is released, which relies on the search staying paused.
      system = ResolveSystem(LoggerSysteme, systemId);
    }
    TLoggerDataSource* ds = system ? system->LoggerDataSource() : nullptr;
    if (!ds) return notFound();
    ds->FixLoggerAdress(serialText, newAdress);
    Sleep(1000);
    // If the logger is no longer found, the serial text serves as its name and oldAdress stays -1,
    // which rules out the check at the old address.
    TBasicLogger* logger = system->GetLoggerBySerialNumber(serial);
    if (logger) {
      name = logger->LoggerName();
      oldAdress = logger->LoggerAdresse();
    }
    std::string id;
    // An answer at the new address decides the success, not the sending of the command.
    if (ds->ReadLoggerIdentifier(newAdress, id)) {
      ProtWrite("Address of logger " + name + " set to 0x" + Hex2(newAdress));
      if (logger) {
        auto lock = LoggerSysteme.Lock();
        // The stored setting takes over the new address, so that later lookups by address match
        // the device.
        logger->Setting.LoggerSetting.Comm.Adresse = newAdress;
        if (logger->LoggerDataSource()) logger->LoggerDataSource()->MergeSettingsWrite(logger->Setting);
      }
      PostCommEvent(kMsgSystemChanged, systemNumber, 4);
      changed = true;
    } else if (oldAdress >= 0 && ds->ReadLoggerIdentifier(oldAdress, id)) {
      ProtWrite("Setting the address of logger " + name + " to 0x" + Hex2(newAdress) +
                " failed! Device does not answer!");
      PostCommEvent(kMsgSystemChanged, systemNumber, 4);
    }
  }
  if (changed) ShowInfoOverForm(Form, TextWith(1006006, name, "0x" + Hex2(newAdress)));
  else ShowInfoOverForm(Form, TextWith(1006007, name, "0x" + IntToHexText(oldAdress, 2), "0x" + Hex2(newAdress)));
  return true;
}

// ---------------------------------------------------------------- showing

void SetFixAdressWindow(std::function<void(TFixAdress&)> window) {
  // An empty function removes the window, and the matching Show function then returns without
  // doing anything.
  std::lock_guard lock(gWindowLock);
  gFixWindow = std::move(window);
}

void SetUserAdressChangeWindow(std::function<void(TUserAdressChange&)> window) {
  std::lock_guard lock(gWindowLock);
  gUserWindow = std::move(window);
}

std::function<void(TFixAdress&)> CurrentFixAdressWindow() {
  std::lock_guard lock(gWindowLock);
  return gFixWindow;
}

std::function<void(TUserAdressChange&)> CurrentUserAdressChangeWindow() {
  std::lock_guard lock(gWindowLock);
  return gUserWindow;
}

void ShowFixAdress(TLoggerSystemCollection* Collection, TBasicLogger* SelectedLogger) {
  if (!Collection || !SelectedLogger) return;
  std::function<void(TFixAdress&)> window;
  {
    std::lock_guard lock(gWindowLock);
    window = gFixWindow;
  }
  if (!window) return;
  // The dialog lives on this stack, so the window must be finished with it when it returns.
  TFixAdress dialog(*Collection);
  dialog.FillSerialComboBox(SelectedLogger);
  window(dialog);
}

void ShowUserAdressChange(TLoggerSystem* Sys) {
  // With fewer than two devices nothing is shown. The rows point into Sys, so it has to stay alive
  // until the window returns.
  if (!Sys || Sys->LoggerAnzahl() < 2) return;
  std::function<void(TUserAdressChange&)> window;
  {
    std::lock_guard lock(gWindowLock);
    window = gUserWindow;
  }
  if (!window) return;
  TUserAdressChange dialog;
  dialog.SetData(*Sys);
  window(dialog);
}
