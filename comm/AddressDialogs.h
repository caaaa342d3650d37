#pragma once
// The two dialogs that move devices to other bus addresses: one device of
// a system ("Fix loggeradress", TFFixAdress) and every device of a system
// after the search found devices sharing an address ("Current usage
// adresses of the system", TFUserAdressChange, one TFixAddFrame row per
// device). Both send the device command that names a device by its serial
// number. These classes are the dialogs' logic; the widgets show them.
#include <bitset>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TBasicLogger;
class TLoggerSystem;
class TLoggerSystemCollection;

using TAdressSet = std::bitset<256>;

// The 48 entries of every address list: the name in 13 columns, "0x", two
// hexadecimal digits, three blanks and the decimal value in parentheses.
const std::vector<std::string>& AdressListEntries();
// The address an entry names: the number between "(" and ")"; -1 when none.
int AdressOfEntry(const std::string& Entry);

// One row: a device with its own choice of address.
struct TFixAddRow {
  std::string NameLabel;
  std::string SerialLabel;
  std::vector<std::string> Items;   // the address list
  std::vector<int> ItemAdresses;    // each item's attached address
  int ItemIndex = -1;               // the selected item, -1 none
  bool Red = false;                 // its address was repaired by the search
  TBasicLogger* Logger = nullptr;   // not owned

  // The selected item's address; 0 when nothing is selected.
  int SelectedAdress() const;
  void SelectAdress(int Adress);
  // The list again from OrgBoxContent, without the addresses of AdressSet
  // other than the row's own; nothing when no item is selected.
  void RemoveAdressSetFromList(const std::vector<std::string>& OrgBoxContent, const TAdressSet& AdressSet);
};

class TUserAdressChange {
 public:
  static constexpr int kRows = 26;

  // One row per device (at most 26), its address selected, then the rows'
  // lists made to offer only free addresses.
  void SetData(TLoggerSystem& Sys);
  // Any row's choice changed.
  void AdressBoxChange();
  // False (after text 2600002) when two rows chose one address; otherwise
  // the changed devices are sent their new addresses and the result is
  // true (the dialog closes). The device objects keep their old addresses
  // until the tree is rebuilt.
  bool Button1Click();

  std::vector<TFixAddRow> FrameArray;
  std::string Button1Caption = "&Fix Adresses";
};

class TFixAdress {
 public:
  explicit TFixAdress(TLoggerSystemCollection& LoggerSysteme);

  // The devices of the selected logger's system into the ID list; their
  // addresses leave the address list.
  void FillSerialComboBox(TBasicLogger* SelectedLogger);

  enum class TFocus { None, Serial, Adress };
  // The OK button. True when the dialog closes (a change was attempted);
  // false keeps it open (the message said why).
  bool BtnOkClick();

  std::vector<std::string> SerialItems;
  int SerialIndex = -1;
  std::string SerialText;           // the editable ID field
  std::vector<std::string> AdressItems = AdressListEntries();
  int AdressIndex = -1;
  TFocus FocusTo = TFocus::None;
  QWidget* Form = nullptr;
  // The pause after the command (1000 ms).
  std::function<void(int ms)> Sleep;

 private:
  TLoggerSystemCollection& LoggerSysteme;
};

// The dialogs shown modally by the program's widgets; nothing without them.
void ShowFixAdress(TLoggerSystemCollection* Collection, TBasicLogger* SelectedLogger);
void ShowUserAdressChange(TLoggerSystem* Sys);
void SetFixAdressWindow(std::function<void(TFixAdress&)> window);
void SetUserAdressChangeWindow(std::function<void(TUserAdressChange&)> window);
// The installed windows (empty when none), so that whoever replaces one can
// put it back.
std::function<void(TFixAdress&)> CurrentFixAdressWindow();
std::function<void(TUserAdressChange&)> CurrentUserAdressChangeWindow();
