#pragma once
// The tire sensor tables editor "Manage tire sensor indentifiers" and its
// two helpers: the identifier entry (through the UI service's text prompt,
// asked again until the identifier is valid or the user cancels) and the
// destination wheel of a move. TTireTables makes every change.
#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editors/logger/TireTables.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TBasicLogger;

// "Add tire identifier": a new identifier for Wheel, checked against the
// four lists; nothing when the user cancels.
class TfGetSingleTireID {
 public:
  TfGetSingleTireID(const TTireTables& Tables, int Wheel) : tables_(Tables), wheel_(Wheel) {}
  std::optional<std::uint16_t> Execute();

 private:
  const TTireTables& tables_;
  int wheel_;
};

// The destination wheel of a move: one item per other wheel; "&OK" stays
// disabled until one is chosen.
class TfGetDestinationTireTable : public QDialog {
 public:
  TfGetDestinationTireTable(const std::string& Caption, const std::vector<std::string>& Names, QWidget* Owner);
  int Chosen() const;
  std::vector<QRadioButton*> Items;
  QPushButton* OkButton;
};

class TfEditTireTables : public QDialog {
 public:
  explicit TfEditTireTables(QWidget* Owner = nullptr);
  ~TfEditTireTables() override;

  void SetData(TBasicLogger* aLogger);
  void AddClick(int Wheel);
  void RemoveClick(int Wheel);
  void ClearClick(int Wheel);
  void MoveClick(int Wheel);
  // "&OK": with the TRSS box ticked the module's setting becomes the
  // telemetry server's setting.
  void OkClick();

  // Asks for the destination of a move (the index into Names); the dialog
  // unless a test sets another.
  static std::function<int(const std::string& Caption, const std::vector<std::string>& Names)> AskDestination;

  TBasicLogger* Logger = nullptr;
  std::unique_ptr<TTireTables> Tables;
  std::array<QGroupBox*, 4> Groups{};
  std::array<QTableWidget*, 4> Grids{};
  QCheckBox* TRSS_UsageBox;
  QPushButton* OkButton;

 private:
  void SetSingleTableInGrid(int Wheel);
  void Changed(int Table, bool WithDevice);
};

// The editor for the device's first four tables; a message when it has
// fewer.
void EditTireTables(TBasicLogger& Device, QWidget* Owner);
// The TRSS setting file of a device (folder created when missing).
std::string TrssSettingFile(const TBasicLogger& Device);
