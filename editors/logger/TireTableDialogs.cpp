/*
 * Lets the user edit the sensor identifiers of a device's four wheels in one modal dialog.
 * EditTireTables checks the device, then SetData binds the dialog to it and creates the
 * TTireTables object through which the buttons make their changes. After a change the affected
 * grids are filled again from that object, and its callback posts messages that tell the main
 * window which table, and if asked which device, has changed. "&OK" can also write the device's
 * setting to a file and make it the telemetry setting.
 */
#include "editors/logger/TireTableDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"

namespace {

// The index is the wheel number used throughout, which is also the index into TableSetting.
// SetData replaces these captions with the table names.
const char* const kWheelCaptions[4] = {"Front left wheel", "Front right wheel", "Rear left wheel",
                                       "Rear right wheel"};

// At most four hexadecimal digits; nothing for any other text.
std::optional<std::uint32_t> ParseHexId(const std::string& text) {
  // Blanks are dropped wherever they stand, so "1A 2F" reads like "1A2F".
  std::string t;
  for (char c : text)
    if (c != ' ') t += c;
  // A bare "0x" keeps its prefix and is then refused at the "x".
  if (t.size() > 2 && (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0)) t.erase(0, 2);
  // Four digits at most keep the value within 0xFFFF, so the cast to 16 bits in Execute loses
  // nothing.
  if (t.empty() || t.size() > 4) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : t) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // "1F" is built up as 1, then 1 * 16 + 15 = 31.
    v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                       : std::toupper(c) - 'A' + 10);
  }
  return v;
}

}  // namespace

std::optional<std::uint16_t> TfGetSingleTireID::Execute() {
  // After a refusal the prompt opens again with what was typed.
  std::string typed;
  for (;;) {
    const auto answer = platform::Ui().AskText("Add tire identifier", "Enter a new tite sensor identifier", typed);
    if (!answer) return std::nullopt;
    typed = *answer;
    const auto id = ParseHexId(*answer);
    if (!id) {
      platform::Ui().ShowMessage("'" + *answer + "' is no hexadecimal identifier!");
      continue;
    }
    // Returns one message per objection; an empty list means the identifier is accepted. Otherwise
    // all messages are shown and the loop asks again.
    const auto refused = tables_.CheckNewId(wheel_, *id);
    if (refused.empty()) return static_cast<std::uint16_t>(*id);
    for (const std::string& m : refused) platform::Ui().ShowMessage(m);
  }
}

// Builds one radio button per name, in the order of Names, so that the index from Chosen is also
// the index into Names. The widgets are created without a parent and get one when their layout is
// attached, which makes the dialog delete them.
TfGetDestinationTireTable::TfGetDestinationTireTable(const std::string& Caption, const std::vector<std::string>& Names,
                                                     QWidget* Owner)
    : QDialog(Owner) {
  setObjectName("TfGetDestinationTireTable");
  setWindowTitle(WidgetText(Caption));
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox("Destination tire table");
  auto* g = new QVBoxLayout(group);
  v->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton("&Cancel");
  OkButton = new QPushButton("&OK");
  OkButton->setEnabled(false);
  OkButton->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(OkButton);
  v->addLayout(buttons);
  for (const std::string& name : Names) {
    auto* b = new QRadioButton(WidgetText(name));
    g->addWidget(b);
    Items.push_back(b);
    // Selecting another item toggles two buttons, the old one off and the new one on, so the state
    // is asked from Chosen each time rather than taken from the signal.
    connect(b, &QRadioButton::toggled, this, [this] { OkButton->setEnabled(Chosen() >= 0); });
  }
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TfGetDestinationTireTable::Chosen() const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i]->isChecked()) return static_cast<int>(i);
  // Nothing is chosen; the constructor's handler keeps "&OK" disabled on this value.
  return -1;
}

// Empty by default, in which case MoveClick opens the dialog.
std::function<int(const std::string&, const std::vector<std::string>&)> TfEditTireTables::AskDestination;

// Builds the four wheel groups with empty grids; nothing is bound to a device until SetData, which
// has to run before a button is used.
TfEditTireTables::TfEditTireTables(QWidget* Owner) : QDialog(Owner) {
  setObjectName("TfEditTireTables");
  setWindowTitle("Manage tire sensor indentifiers");
  resize(499, 545);
  auto* v = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  v->addLayout(grid);
  for (int w = 0; w < 4; ++w) {
    Groups[w] = new QGroupBox(kWheelCaptions[w]);
    auto* gv = new QVBoxLayout(Groups[w]);
    Grids[w] = new QTableWidget(2, 2);
    Grids[w]->setHorizontalHeaderLabels({"Nr.", "Identifier"});
    Grids[w]->verticalHeader()->hide();
    Grids[w]->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grids[w]->setSelectionMode(QAbstractItemView::SingleSelection);
    Grids[w]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grids[w]->setColumnWidth(0, 40);
    gv->addWidget(Grids[w]);
    auto* buttons = new QHBoxLayout;
    // One row per button: the caption and the method that gets the wheel number, so all four
    // wheels share the same handlers.
    const std::pair<const char*, void (TfEditTireTables::*)(int)> actions[] = {
        {"Add", &TfEditTireTables::AddClick},
        {"Remove", &TfEditTireTables::RemoveClick},
        {"Clear", &TfEditTireTables::ClearClick},
        {"Move", &TfEditTireTables::MoveClick}};
    for (const auto& [caption, action] : actions) {
      auto* b = new QPushButton(caption);
      buttons->addWidget(b);
      // The button outlives this local array, so the lambda keeps its own copy of the method
      // pointer along with the wheel.
      const auto a = action;
      connect(b, &QPushButton::clicked, this, [this, a, w] { (this->*a)(w); });
    }
    gv->addLayout(buttons);
    // Two by two as on the vehicle: wheel 2 goes to row 1, column 0, below wheel 0.
    grid->addWidget(Groups[w], w / 2, w % 2);
  }
  auto* trss = new QGroupBox("Tire Rack Supervise System");
  TRSS_UsageBox = new QCheckBox("Use setting of the selected tire sensor module as TRSS setting");
  (new QVBoxLayout(trss))->addWidget(TRSS_UsageBox);
  v->addWidget(trss);
  OkButton = new QPushButton("&OK");
  v->addWidget(OkButton);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
}

TfEditTireTables::~TfEditTireTables() = default;

// Called back by TTireTables with the table's index.
void TfEditTireTables::Changed(int Table, bool WithDevice) {
  // The events name the table and the device by their ids.
  TObjectId table, device;
  // The lock covers the lookup of the ids and is released before the messages are posted. Without
  // a collection the ids stay as constructed and the messages are posted all the same.
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    table = TableObjectId(*systems, *Logger, Table);
    device = LoggerObjectId(*systems, *Logger);
  }
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, table.ToMessageArgument());
  if (WithDevice) SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, device.ToMessageArgument());
}

// The dialog keeps the pointer without owning the device, so the device has to outlive it. At
// least four tables are needed, because the loop reads TableSetting 0 to 3; EditTireTables checks
// this beforehand.
void TfEditTireTables::SetData(TBasicLogger* aLogger) {
  Logger = aLogger;
  // The callback holds this dialog, which also owns Tables.
  Tables = std::make_unique<TTireTables>(Logger->Setting.TableSetting,
                                         [this](int table, bool withDevice) { Changed(table, withDevice); });
  for (int w = 0; w < 4; ++w) {
    SetSingleTableInGrid(w);
    Groups[w]->setTitle(WidgetText(Logger->Setting.TableSetting[static_cast<std::size_t>(w)].Name.str()));
  }
}

// Rebuilds the whole grid from the list instead of changing single rows, so the running numbers
// stay right after a removal. The grid takes over and deletes the items.
void TfEditTireTables::SetSingleTableInGrid(int Wheel) {
  QTableWidget* g = Grids[Wheel];
  const auto rows = Tables->GridRows(Wheel);
  g->clearContents();
  g->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    g->setItem(static_cast<int>(r), 0, new QTableWidgetItem(WidgetText(rows[r].first)));
    g->setItem(static_cast<int>(r), 1, new QTableWidgetItem(WidgetText(rows[r].second)));
  }
  // The second column gets what the first leaves plus 20, and never less than 40: a viewport of
  // 300 gives 280.
  g->setColumnWidth(1, std::max(40, g->viewport()->width() - 40 + 20));
}

void TfEditTireTables::AddClick(int Wheel) {
  TfGetSingleTireID ask(*Tables, Wheel);
  // A cancelled entry leaves list and grid as they are; an accepted identifier has already passed
  // the check against the lists.
  if (const auto id = ask.Execute()) {
    Tables->Add(Wheel, *id);
    SetSingleTableInGrid(Wheel);
  }
}

void TfEditTireTables::RemoveClick(int Wheel) {
  // The grid has no header row of its own: its row r is the list's r + 1.
  if (Tables->Remove(Wheel, Grids[Wheel]->currentRow() + 1)) SetSingleTableInGrid(Wheel);
}

void TfEditTireTables::ClearClick(int Wheel) {
  Tables->Clear(Wheel);
  SetSingleTableInGrid(Wheel);
}

void TfEditTireTables::MoveClick(int Wheel) {
  const int row = Grids[Wheel]->currentRow();
  const auto ids = Tables->Ids(Wheel);
  // Checked against the identifiers rather than the grid's rows, so a grid row without an
  // identifier behind it cannot be moved.
  if (row < 0 || row >= static_cast<int>(ids.size())) return;
  const std::vector<int> others = TTireTables::OtherTables(Wheel);
  // Runs parallel to others, so the answer is an index into both.
  std::vector<std::string> names;
  for (int o : others) names.push_back(Logger->Setting.TableSetting[static_cast<std::size_t>(o)].Name.str());
  const std::string caption = "Move tire sensor " + TireIdText(ids[static_cast<std::size_t>(row)]);
  // Stays -1 when the dialog is cancelled, which ends the move below.
  int chosen = -1;
  if (AskDestination) {
    chosen = AskDestination(caption, names);
  } else {
    TfGetDestinationTireTable dialog(caption, names, this);
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.Chosen();
  }
  if (chosen < 0 || chosen >= static_cast<int>(others.size())) return;
  // The answer is a position in the list, not a wheel: if others holds 0, 2, 3, answer 1 means
  // wheel 2.
  const int destination = others[static_cast<std::size_t>(chosen)];
  // The row is passed counting from 1, as in RemoveClick. A successful move changes two lists, so
  // both grids are filled again.
  if (Tables->Move(Wheel, row + 1, destination)) {
    SetSingleTableInGrid(Wheel);
    SetSingleTableInGrid(destination);
  }
}

// Builds the path from the logger's id, and creates nothing itself; OkClick makes the folder. With
// the data folder present the file goes into the shadow setting folder below LDDPath, otherwise
// into "LddFiles" below SystemPath. Without a Translator the result is the bare file name.
std::string TrssSettingFile(const TBasicLogger& Device) {
  std::string folder;
  if (!DataDirMissing && Translator) {
    folder = Translator->LDDPath() + GetShadowSettingSubDir();
  } else if (Translator) {
    folder = Translator->SystemPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "LddFiles";
  }
  // Both branches may end without a slash, so it is added here before the file name.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + LoggerIdText(Device.Setting) + ".LDD";
}

// Writes the file only with the box ticked and a data source at hand; the dialog closes as
// accepted in every case, even after a failed write.
void TfEditTireTables::OkClick() {
  if (TRSS_UsageBox->isChecked() && Logger && Logger->LoggerDataSource()) {
    const std::string file = TrssSettingFile(*Logger);
    std::error_code ec;
    // With the error code this call does not throw; a folder that could not be made shows itself
    // when the write fails.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The data source reports a failed write itself.
    if (Logger->LoggerDataSource()->WriteSettingToFile(Logger->Setting, file)) SetTelemetrySetting(file);
  }
  accept();
}

void EditTireTables(TBasicLogger& Device, QWidget* Owner) {
  // Has to come before SetData, which indexes the first four tables without a check of its own.
  if (Device.Setting.TableSetting.size() < TTireTables::kWheels) {
    platform::Ui().ShowMessage("Device " + Device.LoggerName() +
                               " does not have four tire tables! Editing not possible!");
    return;
  }
  // A temporary object without a callback, used just to ask whether the lists were read; otherwise
  // the user would edit lists whose contents are unknown.
  if (!TTireTables(Device.Setting.TableSetting, nullptr).ContentsKnown()) {
    platform::Ui().ShowMessage("The tire tables of device " + Device.LoggerName() +
                               " could not be read! Editing not possible!");
    return;
  }
  // The editor lives on the stack and exec returns only once it is closed, so Device stays valid
  // for as long as the dialog points to it.
  TfEditTireTables editor(Owner);
  editor.SetData(&Device);
  Zentrieren(&editor);
  editor.exec();
}
