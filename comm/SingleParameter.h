#pragma once
// "Send one single parameter to logger": the user names one entry of the
// settings text (group, group index, row, entry) and a value; the device
// data source sends it as a one-line setting text. This is the dialog's
// logic: its fields, what they give, and the sending.
#include <array>
#include <functional>
#include <string>

class QWidget;
class TLoggerDataSource;

// The group list; position p gives the group code (p + 1) * 256.
inline const std::array<const char*, 4> kSingleParameterGroups = {"Interface", "Logger", "Channels", "Tables"};

// The dialog's fields as the user left them (presets: "Channels", 0, 1, 1).
struct TSingleParameterFields {
  int GroupPosition = 2;
  std::string GroupIndex = "0";  // byte fields, 0..255
  std::string Row = "1";
  std::string Entry = "1";
  std::string Value;             // up to 15 characters, Windows-1252
};

struct TSingleParameter {
  int Group = 0x300;
  int GroupIndex = 0;
  int Row = 1;
  int Entry = 1;
  std::string Value;
};

TSingleParameter SingleParameterOf(const TSingleParameterFields& fields);

// Shows the dialog; true when closed with OK. The values are filled from
// the fields whatever the result.
bool AskSingleParameter(QWidget* Owner, int& Group, int& GroupIndex, int& Row, int& Entry, std::string& Value);
// The dialog as the program's widgets show it: edits the fields, true on OK.
void SetSingleParameterDialog(std::function<bool(QWidget* owner, TSingleParameterFields& fields)> dialog);
// The installed dialog (empty when none), so that whoever replaces it can
// put it back.
std::function<bool(QWidget* owner, TSingleParameterFields& fields)> CurrentSingleParameterDialog();

// Sends the parameter to the device at Adresse.
bool SendSingleParameter(TLoggerDataSource& DataSource, int Adresse, const TSingleParameter& Parameter);
