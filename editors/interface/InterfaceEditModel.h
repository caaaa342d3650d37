#pragma once
// What the interface editor shows for one interface and what it writes back,
// without widgets. Load fills one control state per control name (visible,
// enabled, text, list items and selection, tick); the widgets show those and
// report the user's edits through Edit*; Store writes into an interface
// record only the fields whose control the user edited (plus the two fixed
// rules: a TCP/IP time-out of 1 to 4999 becomes 5000, GSM texts are cut to
// their field), so merely viewing an interface changes nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/Interface.h"

struct TSetting;

struct TEditControl {
  enum class Kind { Text, Hex, Number, List, Box, Label };
  Kind What = Kind::Label;
  bool Visible = true;
  bool Enabled = true;
  bool Masked = false;    // secrets: the widget hides what is typed
  int Digits = 0;         // hexadecimal fields
  int MaxLength = 0;      // texts; 0: no limit
  // Whole-number fields (decimal, or hexadecimal with Base 16): the values
  // the record's field takes, and one it refuses (-1: none).
  bool Whole = false;
  int Base = 10;
  std::int64_t RangeMin = 0, RangeMax = 0;
  std::int64_t NotAllowed = -1;
  std::string Caption;
  std::string Text;
  std::vector<std::string> Items;
  std::vector<int> ItemValues;  // what an item stands for (serial routing: interface position)
  int Index = -1;
  bool Checked = false;
  bool Edited = false;
};

// Pages of the editor's notebook, in their order.
enum TEditPage { epGeneral = 0, epCanIds, epDaq, epRouting, epCanLoad, epCount };

class TInterfaceEditModel {
 public:
  // Texts by translator number (the program's language), and the change
  // report; tests install their own.
  std::function<std::string(int)> Text;
  // Texts of the editor's own form section (the baud label); Text when unset.
  std::function<std::string(int)> FormText;
  std::function<void()> ReportChange;
  // The Yes/No question of "Hide CAN parameter" and its refusal message.
  std::function<bool(const std::string&)> AskYesNo;
  std::function<void(const std::string&)> Message;

  // Loads the state from an interface of a setting (the setting gives the
  // sampling rate, the other interfaces and the "setting changed" flag).
  void Load(const TSetting& Setting, const TInterface& Interface);
  // Writes the edited fields into Interface (the same interface, resolved
  // again by the caller). SamplingRate is the logger's, for a send
  // frequency that is no number.
  void Store(TInterface& Interface, std::int32_t SamplingRate) const;

  // The user's edits (ignored for unknown names and while loading).
  void EditText(const std::string& Name, const std::string& Value);
  // A whole-number field left: a value the record takes otherwise than
  // typed (a timeout of 1 to 4999 ms is raised to 5000) becomes the
  // field's text, as an edit; true when the text changed.
  bool ExitField(const std::string& Name);
  void EditIndex(const std::string& Name, int Index);
  // Returns the tick the box shows afterwards ("Hide CAN parameter" may
  // refuse). SettingChanged is the logger's flag, set when the user agrees.
  bool EditBox(const std::string& Name, bool Checked, bool* SettingChanged = nullptr);

  const TEditControl* Control(const std::string& Name) const;
  TEditControl* Control(const std::string& Name);
  const std::map<std::string, TEditControl>& Controls() const { return controls_; }

  int Typ = 0;
  std::string TypeText;
  std::vector<std::string> Groups;  // the visible group boxes of the General page
  bool PageVisible[epCount] = {true, false, false, false, false};
  int ActivePage = epGeneral;
  bool Loading = false;
  bool SettingChangedShown = false;  // the logger's flag when loaded
  bool HasSendIds = false;           // a CAN interface's send identifiers

  // The action camera: the channels to record in the video (1-based) and
  // whether the user chose them anew; the trigger channel's units per list item.
  std::vector<std::int32_t> RecordChannels;
  bool RecordChannelsEdited = false;
  bool SelectChannelsEnabled = false;  // "Select channels" usable
  std::vector<std::string> TriggerUnits;
  void SetRecordChannels(const std::vector<std::int32_t>& Numbers);
  // Writes the trigger channel of the camera when its list or value was edited.
  void StoreTrigger(TSetting& Setting) const;

  // Whether the send identifier and DAQ grids show 8 digits: the CAN
  // group's 29-bit box for CAN interfaces, the CCP group's for CCP ones,
  // the radio interface's own bit for radio ones.
  bool LongIds() const;

  // The short hint shown when the baud list, radio channel or modulation
  // mode is entered (empty: none).
  std::string EnterHint(const std::string& Name, bool FromFile) const;
  // Refreshes "LoadEstimateLabel" (CAN send cycle shown) from the baud,
  // frequency and message count shown.
  void RefreshEstimate();
  std::int32_t LoadedBaudrate = 0;

  // "########.#" of a wait time in 100 µs units, trimmed, with " ms".
  static std::string WaitTimeText(std::int64_t Value);

 private:
  TEditControl& Add(const std::string& Name, TEditControl::Kind What, const std::string& Caption = {});
  void AddHex(const std::string& Name, const std::string& Caption, int Digits, std::int64_t Value);
  void AddNumber(const std::string& Name, const std::string& Caption, std::int64_t Value, std::int64_t Min,
                 std::int64_t Max);
  void AddBox(const std::string& Name, const std::string& Caption, const TInterface& I, int Bit);
  void AddText(const std::string& Name, const std::string& Caption, const std::string& Value, int MaxLength,
               bool Masked = false);
  std::string T(int Id) const;
  void Changed() const;
  void CameraReactions();

  std::map<std::string, TEditControl> controls_;
};

// What a whole-number field makes of a text typed into it: digits (a "-"
// first where the range goes below 0; hexadecimal digits in a hexadecimal
// field) of a value in its range are taken; an empty text, a lone "-" or
// the value the field refuses may stand while the user types (Incomplete);
// anything else is refused, a number beyond the range as such.
enum class TNumberEntry { Taken, Incomplete, NoNumber, OutOfRange };
TNumberEntry CheckNumberEntry(const TEditControl& Control, const std::string& Text);
// What the user is told when a whole-number field refuses a value.
std::string NumberRangeText(const TEditControl& Control, const std::string& Text);
// The value of a whole-number field's text; nothing when it is not one the
// field takes.
std::optional<std::int64_t> NumberEntryValue(const TEditControl& Control, const std::string& Text);

// Number of a list item or field text (decimal); false when it is none.
bool EditNumber(const std::string& Text, std::int64_t& Value);
// Hexadecimal entry; false when it is none.
bool EditHex(const std::string& Text, std::int64_t& Value);
