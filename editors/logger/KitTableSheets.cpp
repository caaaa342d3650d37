/*
 * Runs two sheets of the kit page control: one sends table files from the table folder into the
 * devices, the other edits the temperature compensation of the lap GPS channel. SetTableBox and
 * SetTempCompSheet take the current system, main logger and channel and decide whether each sheet
 * is seen; Hide drops them again. The compensation values travel from the channel through Lanes
 * into the fields and back the same way. The objects are held as plain pointers, so handlers that
 * open a dialog or import a table check afterwards that their device is still there. Changes are
 * reported to the main window as posted events that carry an object id.
 */
#include "editors/logger/KitTableSheets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/logger/VehicleTableChooser.h"
#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {
constexpr std::int32_t kLoadableTable = 0x40;
constexpr int kFieldLeft = 200, kFieldWidth = 110, kLabelLeft = 10;

// The file of that name in the table folder, found without regard to case.
std::optional<std::string> TableFolderFile(const std::string& Name) {
  const std::string folder = SettingsServices().TablePath();
  if (folder.empty()) return std::nullopt;
  // Folder and name are joined without a separator, so TablePath has to end with one.
  return platform::FindPathNoCase(folder + Name);
}

// The table's name is raised to upper case but UpperName is compared as given: a caller passing
// "T_Mot" would never get a match.
bool IsTable(const TLoggerTable& Table, const char* UpperName) { return platform::Cp1252UpperText(Table.Name.str()) == UpperName; }

bool HasLoadableTable(const TBasicLogger& Logger, const char* UpperName) {
  for (const TLoggerTable& t : Logger.Setting.TableSetting)
    if (IsTable(t, UpperName) && (t.Typ & kLoadableTable)) return true;
  return false;
}

void PostEvent(std::int64_t Code, std::int64_t Argument) {
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, Code, Argument);
}

// The id of a device object of the running collection (made under its
// lock); empty without running communication.
TObjectId IdOf(const TBasicLogger* Logger) {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  if (!systems || !Logger) return {};
  auto lock = systems->Lock();
  return LoggerObjectId(*systems, *Logger);
}

// The logger named by Id is still Logger (a search pass may have freed it
// while a dialog was open). Without running communication the object is
// the caller's.
bool StillThere(const TObjectId& Id, const TBasicLogger* Logger) {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  if (!systems || Id.Empty()) return true;
  auto lock = systems->Lock();
  return ResolveLogger(*systems, Id) == Logger;
}
}  // namespace

TKitTableSheets::TKitTableSheets(QTabWidget* Pages, bool& CodedChange, QObject* parent)
    : QObject(parent), pages_(Pages), codedChange_(CodedChange) {
  TableSheet = new QWidget;
  TableSheet->setObjectName("TableSheet");
  // The boxes are placed by ArrangeBoxes, not by a layout of the sheet.
  TempTableGroup = new QGroupBox(" Temperature table ", TableSheet);
  TempTableButton = new QPushButton("Send temperature table (T_Mot)", TempTableGroup);
  (new QVBoxLayout(TempTableGroup))->addWidget(TempTableButton);
  TrackPosTableGroup = new QGroupBox("GPS laptrigger position table", TableSheet);
  TrackPosTableButton = new QPushButton("Send laptrigger position table (Mervanto)", TrackPosTableGroup);
  (new QVBoxLayout(TrackPosTableGroup))->addWidget(TrackPosTableButton);
  // Each box first takes the size its button needs; then both get the larger width, so they line
  // up one above the other.
  TempTableGroup->adjustSize();
  TrackPosTableGroup->adjustSize();
  const int groupWidth = std::max(TempTableGroup->width(), TrackPosTableGroup->width());
  TempTableGroup->resize(groupWidth, TempTableGroup->height());
  TrackPosTableGroup->resize(groupWidth, TrackPosTableGroup->height());
  connect(TempTableButton, &QPushButton::clicked, this, [this] { TempTableButtonClick(); });
  connect(TrackPosTableButton, &QPushButton::clicked, this, [this] { TrackPosTableButtonClick(); });

  TempCompSheet = new QWidget;
  TempCompSheet->setObjectName("TempCompSheet");
  TempCompBox = new QGroupBox(" Temperature compensation values ", TempCompSheet);
  TempCompBox->setObjectName("TempCompBox");
  TempCompBox->setGeometry(8, 8, kFieldLeft + kFieldWidth + 20, 40);
  // Has to wait until all three boxes exist and TempCompBox has its width, since ArrangeBoxes
  // moves them all and centres that one by its width.
  ArrangeBoxes(TableSheet->width(), kBoxTop);
  // The 16 label and field pairs are made once and start hidden; SetTempCompSheetFromIni later
  // shows those that Lanes marks as Shown.
  for (std::size_t i = 0; i < 16; ++i) {
    const QString n = QString::number(i + 1);
    TCLabel[i] = new QLabel(TempCompBox);
    TCLabel[i]->setObjectName("TCLabel" + n);
    TCField[i] = new TPictureEdit(TempCompBox);
    TCField[i]->setObjectName("TCField" + n);
    TCLabel[i]->hide();
    TCField[i]->hide();
    // textEdited comes from typing and not from setText, so filling a field from code does not
    // report a change.
    connect(TCField[i], &QLineEdit::textEdited, this, [this] { TCField1Change(); });
    connect(TCField[i], &QLineEdit::editingFinished, this, [this] { TCFieldExit(); });
  }
  TempCompButton = new QPushButton("Read from line file", TempCompBox);
  TempCompButton->setObjectName("TempCompButton");
  TempCompButton->hide();
  connect(TempCompButton, &QPushButton::clicked, this, [this] {
    // Asked at the click and not when connecting, because Lanes is loaded anew with every
    // SetTempCompSheet that has a channel.
    if (Lanes.ButtonReadsLineFile) LineFileReadButtonClick();
  });

  // addTab makes the page control the parent of both sheets. They start hidden until SetTableBox
  // or SetTempCompSheet finds something to show.
  if (pages_) {
    pages_->addTab(TableSheet, "Temperature table T_Mot");
    pages_->addTab(TempCompSheet, "Temperature compensation");
    SetSheetVisible(TableSheet, false);
    SetSheetVisible(TempCompSheet, false);
  }
}

TKitTableSheets::~TKitTableSheets() = default;

// The tab is hidden and not removed, so indexOf keeps finding the sheet and it can be shown again
// at its old position.
void TKitTableSheets::SetSheetVisible(QWidget* Sheet, bool Visible) {
  if (!pages_) return;
  const int index = pages_->indexOf(Sheet);
  if (index >= 0) pages_->setTabVisible(index, Visible);
}

QWidget* TKitTableSheets::Owner() const { return pages_ ? pages_->window() : nullptr; }

bool TKitTableSheets::TableSheetVisible() const {
  return pages_ && pages_->indexOf(TableSheet) >= 0 && pages_->isTabVisible(pages_->indexOf(TableSheet));
}

bool TKitTableSheets::TempCompSheetVisible() const {
  return pages_ && pages_->indexOf(TempCompSheet) >= 0 && pages_->isTabVisible(pages_->indexOf(TempCompSheet));
}

// Writes the device's T_MOT table to the table folder, reading its contents from the device first
// if they are not there yet. SetTableBox offers the temperature box only when that file exists, so
// a copy made here counts if this runs before it.
void TKitTableSheets::StoreTMotTableCopy(TBasicLogger* MasterLogger) {
  if (!MasterLogger) return;
  const std::string folder = SettingsServices().TablePath();
  // Made once per missing file: the user deletes it to have it made again.
  if (folder.empty() || TableFolderFile("T_MOT.TBL")) return;
  auto& tables = MasterLogger->Setting.TableSetting;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (!IsTable(tables[i], "T_MOT")) continue;
    if (!tables[i].ContentsRead && MasterLogger->LoggerDataSource()) {
      OpenStatusWindow(SettingsServices().TranslatorText(1000003), 1);
      ShowStatusLine(1, "Storing table T_MOT from device on computer...");
      {
        // The search thread must not talk to the device between the
        // command and its answer.
        TSearchSuspendGuard suspend;
        MasterLogger->LoggerDataSource()->ReadTablesContent(MasterLogger->Setting, tables[i].Number);
      }
      CloseStatusWindow();
    }
    // The read was given the whole Setting, so the table list is measured again before index i is
    // used. A table whose contents still have not arrived is skipped and no file is written for
    // it.
    if (i >= tables.size() || !tables[i].ContentsRead) continue;
    TLoggerTable copy = tables[i];
    // The number is cleared in a copy, so the file carries 0 while the table in the device's
    // setting keeps its own number.
    copy.Number = 0;
    const std::string path = platform::ResolvePathNoCase(folder + "T_MOT.TBL");
    std::string error;
    if (!platform::WriteFileAtomic(path, BuildSingleTableCommmand(copy), &error))
      ProtError("Storing table T_MOT in " + path + " failed: " + error);
  }
}

void TKitTableSheets::SetTableBox(TLoggerSystem* System, TBasicLogger* MasterLogger) {
  // Both pointers are kept for the buttons: the temperature button works on master_ alone, the
  // position button on every logger of system_.
  system_ = System;
  master_ = MasterLogger;
  if (!MasterLogger) {
    SetSheetVisible(TableSheet, false);
    return;
  }
  // A box needs both sides: a loadable table of that name in the main logger and the file to send.
  // With T_MOT.TBL present but no MERVANTO.TBL, the sheet appears with the temperature box only.
  const bool temp = HasLoadableTable(*MasterLogger, "T_MOT") && TableFolderFile("T_MOT.TBL");
  const bool track = HasLoadableTable(*MasterLogger, "MERVANTO") && TableFolderFile("MERVANTO.TBL");
  TempTableGroup->setVisible(temp);
  TrackPosTableGroup->setVisible(track);
  SetSheetVisible(TableSheet, temp || track);
}

void TKitTableSheets::TempTableButtonClick() {
  TBasicLogger* master = master_;
  if (!master) return;
  // Taken before the chooser opens, while master is known to be valid; StillThere later compares
  // against it without touching the object.
  const TObjectId id = IdOf(master);
  QPointer<TKitTableSheets> self(this);
  if (!ChooseVehicleTable(Owner(), VehicleFolder)) return;
  // The chooser ran its own event loop: the sheets, the frame's logger or
  // the device object may have gone meanwhile.
  if (!self || master_ != master || !StillThere(id, master)) return;
  const auto file = TableFolderFile("T_MOT.TBL");
  if (!file) return;
  for (std::size_t i = 0; i < master->Setting.TableSetting.size(); ++i) {
    const TLoggerTable& t = master->Setting.TableSetting[i];
    if (!IsTable(t, "T_MOT") || !(t.Typ & kLoadableTable)) continue;
    ImportTableFile(master->Setting, static_cast<int>(i), *file);
    // The import can run an event loop too, so the checks are repeated before the loop reads
    // master again. The reference t is not used after the import, which may have changed the table
    // list.
    if (!self || master_ != master || !StillThere(id, master)) return;
    PostEvent(1000, id.ToMessageArgument());
    PostEvent(4, 0);
  }
}

void TKitTableSheets::TrackPosTableButtonClick() {
  TLoggerSystem* system = system_;
  if (!system) return;
  const auto file = TableFolderFile("Mervanto.TBL");
  if (!file) return;
  QPointer<TKitTableSheets> self(this);
  bool loaded = false;
  {
    // Held across all loggers, so the search stays suspended during the reading and importing, and
    // released before the closing event is posted.
    TSearchSuspendGuard suspend;
    for (std::size_t l = 0; l < system->LoggerImSystem.size(); ++l) {
      TBasicLogger* logger = system->LoggerImSystem[l].get();
      if (!logger) continue;
      const TObjectId id = IdOf(logger);
      // Completes the setting first, as the loop below can only find a MERVANTO table that is
      // already in the list.
      if (TLoggerDataSource* ds = logger->LoggerDataSource()) ds->ReadRestOfIncompleteLogger(logger->Setting);
      for (std::size_t i = 0; i < logger->Setting.TableSetting.size(); ++i) {
        const TLoggerTable& t = logger->Setting.TableSetting[i];
        if (!IsTable(t, "MERVANTO") || !(t.Typ & kLoadableTable)) continue;
        ProtWrite("Loading table Mervanto into " + logger->LoggerName());
        ImportTableFile(logger->Setting, static_cast<int>(i), *file);
        // A question about replacing a table in use ran an event loop.
        if (!self || system_ != system || !StillThere(id, logger)) return;
        PostEvent(1000, id.ToMessageArgument());
        loaded = true;
      }
    }
  }
  // Posted once after the last logger, and not at all when no logger had a matching table.
  if (loaded) PostEvent(4, 0);
}

void TKitTableSheets::SetTempCompSheet(TBasicLogger* MasterLogger, T_Channel* LapGPSChannel) {
  master_ = MasterLogger;
  lapGps_ = LapGPSChannel;
  // Hidden first, so the sheet stays away when there is no lap GPS channel and comes back only
  // after its fields are filled.
  SetSheetVisible(TempCompSheet, false);
  if (!lapGps_) return;
  // While the flag is set, TCFieldExit and TCField1Change return at once, so filling the fields is
  // not taken for user input. The former value is put back instead of false, because a caller may
  // have set the flag already.
  const bool coded = codedChange_;
  codedChange_ = true;
  SetTempCompSheetFromIni();
  codedChange_ = coded;
  SetSheetVisible(TempCompSheet, true);
}

void TKitTableSheets::ArrangeBoxes(int Width, int TableLeft) {
  TempTableGroup->move(TableLeft, kBoxTop);
  // Placed below the temperature box even while that one is hidden, so its position does not
  // depend on which boxes are shown.
  TrackPosTableGroup->move(TableLeft, TempTableGroup->y() + TempTableGroup->height() + kBoxGap);
  // Centred by the fixed width of 200 + 110 + 20 = 330: on a sheet 1000 wide the left edge is at
  // 335. The height may change with the lanes, the top stays.
  TempCompBox->move((Width - TempCompBox->width()) / 2, TempCompBox->y());
}

void TKitTableSheets::SetTempCompSheetFromIni() {
  const TTempCorrection& t = lapGps_->Data.TempCorrection;
  const TCustomIniFile& ini = TempCompIniFile ? *TempCompIniFile : TempCompIni();
  // The order M1, O1, M2, O2 is shared with Store and ShowHeld; changing it in one place would
  // swap factors and offsets.
  Lanes.Load(ini, "LapGPS", {t.M1, t.O1, t.M2, t.O2});
  for (std::size_t i = 0; i < 16; ++i) {
    const TTempCompField& f = Lanes.Fields[i];
    TCLabel[i]->setVisible(f.Shown);
    TCField[i]->setVisible(f.Shown);
    if (!f.Shown) continue;
    TCField[i]->setGeometry(kFieldLeft, f.Top, kFieldWidth, 21);
    TCLabel[i]->move(kLabelLeft, f.LabelTop);
    TCLabel[i]->setText(WidgetText(f.Caption));
    TCLabel[i]->adjustSize();
    TCField[i]->SetRule(TTempCompLanes::FieldRule(f));
    TCField[i]->setReadOnly(f.ReadOnly);
    TCField[i]->setText(WidgetText(f.Text));
  }
  TempCompButton->setVisible(Lanes.ButtonVisible);
  if (Lanes.ButtonVisible) {
    TempCompButton->setText(WidgetText(Lanes.ButtonCaption));
    TempCompButton->setGeometry(kFieldLeft, Lanes.ButtonTop, kFieldWidth, TTempCompLanes::ButtonHeight);
  }
  TempCompBox->resize(TempCompBox->width(), Lanes.GroupHeight);
  TempCompBox->setTitle(WidgetText(Lanes.GroupCaption));
  if (pages_) pages_->setTabText(pages_->indexOf(TempCompSheet), WidgetText(Lanes.SheetCaption));
}

// Brings the shown fields into the channel. With the sheet hidden it does nothing, since the
// fields may then belong to no channel or an earlier one.
void TKitTableSheets::GetTempCompDataWithIni() {
  if (!lapGps_ || !TempCompSheetVisible()) return;
  for (std::size_t i = 0; i < 16; ++i)
    if (Lanes.Fields[i].Shown) Lanes.Fields[i].Text = SystemText(TCField[i]->text());
  TTempCorrection& t = lapGps_->Data.TempCorrection;
  // Starts from the channel's present values, so whatever Store leaves alone is written back
  // unchanged.
  TTempCompLanes::TWords words{t.M1, t.O1, t.M2, t.O2};
  Lanes.Store(words);
  t.M1 = words[0];
  t.O1 = words[1];
  t.M2 = words[2];
  t.O2 = words[3];
}

void TKitTableSheets::TCFieldExit() {
  if (codedChange_ || !lapGps_ || !TempCompSheetVisible()) return;
  // A value is held in whole raw steps of its lane, cut to the lane's
  // width: the channel takes the fields now, and they show what it holds.
  GetTempCompDataWithIni();
  const TTempCorrection& t = lapGps_->Data.TempCorrection;
  Lanes.ShowHeld({t.M1, t.O1, t.M2, t.O2});
  for (std::size_t i = 0; i < 16; ++i) {
    const TTempCompField& f = Lanes.Fields[i];
    const TPictureRule& rule = TCField[i]->Rule();
    // The text is replaced only if the rule cannot read it or its value differs from the one held.
    // Another spelling of the same value, such as 1.50 for 1.5 where the rule reads both alike,
    // stays as typed.
    if (f.Shown && (!rule.Value(SystemText(TCField[i]->text())) ||
                    rule.Value(SystemText(TCField[i]->text())) != rule.Value(f.Text))) {
      const QSignalBlocker block(TCField[i]);
      TCField[i]->setText(WidgetText(f.Text));
    }
  }
}

void TKitTableSheets::TCField1Change() {
  if (codedChange_) return;
  PostEvent(1000, IdOf(master_).ToMessageArgument());
}

void TKitTableSheets::LineFileReadButtonClick() {
  platform::FilePrompt prompt;
  prompt.filter = "Line file|*.line";
  prompt.folder = SettingsServices().EventPath();
  prompt.defaultExtension = "line";
  // The file dialog can outlast this object, so self is tested before any member is used. A
  // cancelled dialog ends here without a message.
  QPointer<TKitTableSheets> self(this);
  const auto chosen = platform::Ui().AskOpenFileName(prompt);
  if (!self || !chosen) return;
  std::string bytes, error;
  if (!platform::ReadWholeFile(*chosen, bytes, &error)) {
    ProtError("Reading line file " + LogPath(*chosen) + " failed: " + error);
    // The user chose the file: the failure is said, not only logged.
    ShowMessageHidingStatus("Unable to read the line file " + platform::PathToText(*chosen) + "!");
    return;
  }
  const std::vector<std::string> lines = SplitTextLines(bytes);
  // Takes over what was typed in the first two fields, so that ApplyLineFile starts from the
  // visible state and not from older texts.
  for (std::size_t i = 0; i < 2; ++i) Lanes.Fields[i].Text = SystemText(TCField[i]->text());
  if (!Lanes.ApplyLineFile(lines)) return;
  for (std::size_t i = 0; i < 2; ++i) TCField[i]->setText(WidgetText(Lanes.Fields[i].Text));
  // setText does not raise textEdited, so the change is reported by hand. The channel itself gets
  // the values with the next GetTempCompDataWithIni.
  TCField1Change();
}

// Has to run before the loggers are freed. With the pointers cleared, the table buttons and
// TCFieldExit return at once instead of reaching into objects that are gone.
void TKitTableSheets::Hide() {
  SetSheetVisible(TableSheet, false);
  SetSheetVisible(TempCompSheet, false);
  system_ = nullptr;
  master_ = nullptr;
  lapGps_ = nullptr;
}
