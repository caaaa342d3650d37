// The failure roads of editing a logger's interfaces, CAN channels and the
// logger's own settings, one row each, driven through the main window
// against the simulated logger: a CAN database import without its
// converter library, onto no free input, of a damaged file or of signals
// the inputs cannot take; a byte of a CAN layout refused; a DBC export
// without its template, cancelled, or to a file that cannot be written; an
// ASAP2 or CCP import whose converter, source file or earlier import is
// missing or whose converter writes nothing; a table page refusing a file
// or finding none or no entries; starting conditions naming a channel
// that does not exist; a device picture that is not there; the tire table
// editor refused or cancelled; the communication options cancelled or not
// saved. Each row checks that the user is told exactly the program's
// text, that neither the device nor the program's setting nor the files
// changed, that Apply is not offered, and that the program goes on: a
// name typed on the logger's page reaches the device on Apply and the log
// takes the lines of the write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/LoggerTree.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/CanFrame.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TireTableDialogs.h"
#include "frame/Translator.h"
#include "settings/FileHelpers.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace EditingFailureRoadTestFile {

namespace fs = std::filesystem;
using road::Settle;
using testsupport::ProcessEventsUntil;
using testsupport::ProgramWindow;

// Stand-ins for the two converters beside the program (sibling programs
// outside the suite): Ferrago copies the A2L file (here a setting text) to
// the intermediate file, Lisbane the intermediate to the result.
const char kFerrago[] = "#!/bin/sh\ncp \"$1\" \"$2\"\n";
const char kLisbane[] = "#!/bin/sh\nfor a in \"$@\"; do prev=\"$last\"; last=\"$a\"; done\ncp \"$prev\" \"$last\"\n";
// A converter that ends without writing its file.
const char kWritesNothing[] = "#!/bin/sh\nexit 1\n";

// What lies in the program's folder beside the program's own files.
struct ProgramFiles {
  bool dexorn = true;               // the DBC converter library
  bool dbcTemplate = true;          // the folder "DBC" with the export's template
  const char* ferrago = kFerrago;   // nullptr: missing
  const char* lisbane = kLisbane;
  bool convertersRun = true;        // false: they lack the right to run
};

class EditingFailureRoad;

struct Row {
  const char* name;
  std::string (*device)();
  ProgramFiles files;
  // The user's steps up to the failure; they put the answers and the
  // messages the user is to meet on the program's script.
  std::function<void(EditingFailureRoad&)> steps;
  // The messages shown, in order, as the program words them ("%own%"
  // stands for the test's own folder, "%system%" for the program's system
  // folder; a text ending in "*" is the start of the message).
  std::vector<std::string> told;
  // What this road must have left as it was, besides the device, the
  // program's setting and Apply.
  std::function<void(EditingFailureRoad&)> whole;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class EditingFailureRoad : public ::testing::TestWithParam<Row> {
 public:
  ProgramWindow& Program() { return *program_; }
  // A file of this test's own, outside the program's folders.
  std::string Own(const std::string& name) const { return own_.File(name); }
  void Click(const std::string& prefix) {
    road::ClickItem(Program().Main().LoggerTree(), Program().Item(prefix));
    Settle();
  }
  void Tell(const std::string& text) { Program().Ui().ExpectMessage(text); }
  std::vector<std::string> LogLines() const { return log_->Lines(); }
  std::string WithFolders(std::string text) const {
    for (std::size_t at; (at = text.find("%own%")) != std::string::npos;) text.replace(at, 5, own_.Path());
    for (std::size_t at; (at = text.find("%system%")) != std::string::npos;) text.replace(at, 8, Translator->SystemPath());
    return text;
  }

 protected:
  void SetUp() override {
    const Row& row = GetParam();
    // The device picture definitions are read anew from this test's data
    // folder, and forgotten afterwards.
    SetDeviceDefIniFile({});
    log_ = std::make_unique<LogCapture>();
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {row.device()};
    options.BeforeStart = [this, files = row.files] {
      const fs::path prog = own_.File("prog");
      fs::create_directories(prog);
      for (const auto& e : fs::directory_iterator(TELVANO_BIN_DIR)) {
        if (!files.dexorn && e.path().stem() == "Dexorn") continue;
        if (!files.dbcTemplate && e.path().filename() == "DBC") continue;
        fs::create_symlink(e.path(), prog / e.path().filename());
      }
      for (const auto& [name, text] : {std::pair{"Ferrago", files.ferrago}, std::pair{"LISBANE.EXE", files.lisbane}}) {
        if (!text) continue;
        testsupport::WriteFile((prog / name).string(), text);
        ::chmod((prog / name).c_str(), files.convertersRun ? 0755 : 0644);
      }
      platform::SetExecutablePathForTesting((prog / "telvano").string());
    };
    program_ = std::make_unique<ProgramWindow>(options);
    program_->Main().resize(1600, 960);
    ASSERT_TRUE(program_->WaitForLogger());
    Settle();
  }
  void TearDown() override {
    program_.reset();
    log_.reset();
    SetDeviceDefIniFile({});
  }

  TempFolder own_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<ProgramWindow> program_;
};

using road::ProgramSetting;

std::vector<std::string> MessagesShown(ProgramWindow& program) {
  std::vector<std::string> shown;
  for (const auto& d : program.Ui().History())
    if (!d.question && !d.prompt) shown.push_back(d.text);
  return shown;
}

bool AnyFileLogger(ProgramWindow& program) {
  return program.FindItem([](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger; });
}

std::string ImportFolderFile(const std::string& name) { return Translator->UserDataPath() + "Settings/CCP/" + name; }

// ---- the devices ----

std::string Simkart() { return testsupport::SimkartLogger(); }

// "Tirekart": the basic logger made a tire sensor module (hardware type Ch,
// number 8) whose first `tables` tables list the identifiers of the wheels
// (front left 1A2B and 3C4D, front right 5E6F, rear left 7081, rear right
// 92A3).
std::string TireModuleWith(int tables, bool rearRightEmpty = false) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("200", "1", 0, "Tirekart");
  s.SetHexField("200", "4", 6, 8);
  s.SetHexField("200", "4", 11, 0xC);
  const char* wheels[4][3] = {{"FrontLeft", "2", "1A2B,3C4D,"},
                              {"FrontRight", "1", "5E6F,"},
                              {"RearLeft", "1", "7081,"},
                              {"RearRight", "1", "92A3,"}};
  if (rearRightEmpty) {
    wheels[3][1] = "0";
    wheels[3][2] = "";
  }
  std::string text;
  for (int t = 0; t < tables; ++t)
    text += "[40" + std::to_string(t) + "]\r\n1=10," + wheels[t][1] + ",10," + wheels[t][0] + ",0," +
            std::to_string(t) + ",,\r\n2=" + wheels[t][2] + "\r\n";
  return s.PartText('1') + s.PartText('2') + s.PartText('3') + text;
}
std::string TireModule() { return TireModuleWith(4); }
std::string TireModuleOfTwoTables() { return TireModuleWith(2); }
std::string TireModuleWithAnEmptyTable() { return TireModuleWith(4, true); }

// A setting "Filekart" with a start channel "TRIGGER" whose source is
// channel 100 (index 63h) of its five, as a whole setting file.
std::string StartSourceBeyondTheChannels() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + road::ChannelSection(4, "20", "0", "0", "10", "TRIGGER", "0", "0"));
  s.SetField("200", "1", 0, "Filekart");
  s.SetField("304", "2", 2, "63");
  std::string text = s.PartText(0);
  AppendSettingChecksum(text);
  return text;
}

// "Simkart" whose second table is a ROM table (type 80h) without entries.
std::string EmptyRomTable() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("401", "1", 1, "0");
  s.SetField("401", "1", 4, "80");
  return s.PartText(0);
}

// "Simkart" with two CAN inputs on CAN1: "05 Oil", 16 bits from bytes 2
// (low) and 3 (high) of identifier 100h, Intel (layout word 1010h), and
// "06 Boost", 32 bits of which bytes 0 (low) and 1 are assigned so far,
// identifier 101h (1000h).
std::string CanInputs() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + road::ChannelSection(4, "4", "8900", "C0", "10", "Oil", "100", "1010") +
         road::ChannelSection(5, "4", "8900", "C0", "20", "Boost", "101", "1000"));
  s.SetHexField("200", "1", 2, 6);
  return s.PartText(0);
}

// "Simkart" with two free CAN inputs (no identifier yet) of 16 and 32
// bits, able to split a CAN word (SubTyp 100h and 8000h); with
// `extended` they also take extended identifiers (800h).
std::string FreeCanInputs(bool extended) {
  const char* subTyp = extended ? "8900" : "8100";
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + road::ChannelSection(4, "4", subTyp, "0", "10", "CAN#0", "0", "0") +
         road::ChannelSection(5, "4", subTyp, "0", "20", "CAN#1", "0", "0"));
  s.SetHexField("200", "1", 2, 6);
  return s.PartText(0);
}
std::string FreeExtendedCanInputs() { return FreeCanInputs(true); }
std::string FreeBaseCanInputs() { return FreeCanInputs(false); }

// ---- the user's steps ----

// The name prompt of the imports ("fGetDBCName") captioned so: the file
// typed, then OK.
road::Fits ImportPrompt(const char* caption) {
  return road::Fits(
      [caption](QWidget* w) { return w->objectName() == "fGetDBCName" && w->windowTitle() == caption; },
      std::string("the prompt ") + caption);
}

// Runs the menu command and checks that no name prompt came.
void MenuWithoutPrompt(EditingFailureRoad& r, const std::vector<QString>& path) {
  road::WhenShown prompt(road::Named("fGetDBCName"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                         road::WhenShown::Must::MayNotRun);
  road::ClickMenuBar(&r.Program().Main(), path);
  Settle();
  EXPECT_FALSE(prompt.Done()) << "the name prompt opened";
}

// (Without both converters the menu offers no ASAP2 entry at all.)
const std::vector<QString> kNewA2l = {"&File", "&Import", "ASAP2 (A2L)", "&New Import"};
const std::vector<QString> kCcp = {"&File", "&Import", "ASAP2 (A2L)", "&Work on previous import"};
const std::vector<QString> kUpdateA2l = {"&File", "&Import", "ASAP2 (A2L)", "Update previous import"};

// An A2L file that exists (the stand-in converters take a setting text).
std::string ExistingA2l(EditingFailureRoad& r) {
  const std::string file = r.Own("Engine.a2l");
  testsupport::WriteFile(file, testsupport::SimkartLogger());
  return file;
}

// A new A2L import of an existing file, the converter `removed` taken
// away while the prompt is open.
void ImportWhileRemoving(EditingFailureRoad& r, const char* removed, bool told) {
  const std::string a2l = ExistingA2l(r);
  if (told) r.Tell("not found!");
  road::WhenShown prompt(ImportPrompt("A2L-Import"), [&](QWidget* w) {
    fs::remove(r.Own(std::string("prog/") + removed));
    road::TypeDbcName(a2l)(w);
  });
  road::ClickMenuBar(&r.Program().Main(), kNewA2l);
  EXPECT_TRUE(prompt.Done());
}

void NoImportResult(EditingFailureRoad& r) {
  EXPECT_FALSE(AnyFileLogger(r.Program())) << road::TreeShown(r.Program());
  EXPECT_FALSE(fs::exists(ImportFolderFile("Engine.LDD")));
}

// The tire table editor opened from its toolbar button; `inside` is what
// the user does there before OK.
void InTireEditor(EditingFailureRoad& r, const std::function<void(TfEditTireTables&)>& inside) {
  r.Click("Tirekart");
  road::WhenShown editor(road::Named("TfEditTireTables"), [&](QWidget* w) {
    auto* e = static_cast<TfEditTireTables*>(w);
    inside(*e);
    road::ClickButton(e->OkButton);
  });
  road::ClickToolButton(&r.Program().Main(), "TireTabButton");
  ASSERT_TRUE(editor.Wait(20000));
  Settle();
}

void ClickTireRow(QTableWidget* grid, int row) {
  const QModelIndex cell = grid->model()->index(row, 1);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

void ClickTireButton(TfEditTireTables& e, int wheel, const QString& text) {
  for (QPushButton* b : e.Groups[wheel]->findChildren<QPushButton*>())
    if (b->text() == text) return road::ClickButton(b);
  ADD_FAILURE() << "no button " << text.toStdString();
}

std::vector<std::string> TireIdsShown(TfEditTireTables& e) {
  std::vector<std::string> shown;
  for (int wheel = 0; wheel < 4; ++wheel)
    for (int row = 0; row < e.Grids[wheel]->rowCount(); ++row)
      if (QTableWidgetItem* item = e.Grids[wheel]->item(row, 1)) shown.push_back(item->text().toStdString());
  return shown;
}

// The CAN database imported through the File menu onto the logger, every
// signal picked.
void ImportEverySignal(EditingFailureRoad& r, const std::string& dbc) {
  r.Click("Simkart");
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  road::WhenShown picker(road::Named("fCanDBSelect"), [](QWidget* w) {
    road::ClickButton(road::ButtonOf(w, "Select &all"));
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&r.Program().Main(), {"&File", "&Import", "&CAN-DB"});
  EXPECT_TRUE(prompt.Done());
  EXPECT_TRUE(picker.Done());
}

// A CAN database of one message with one signal, imported so.
void ImportOneSignal(EditingFailureRoad& r, const std::string& message, const std::string& signal) {
  const std::string dbc = r.Own("One.dbc");
  testsupport::WriteFile(dbc, "VERSION \"\"\r\n\r\nBO_ " + message + " Msg: 8 Vector__XXX\r\n SG_ " + signal +
                                  " (1,0) [0|0] \"\" Vector__XXX\r\n");
  ImportEverySignal(r, dbc);
}

// A click on the label of byte `byte` (0 to 7) of the channel's CAN
// layout on its "Parameter" page; the captions of bytes 0 to 7 before and
// after it must be the same.
void ClickCanByte(EditingFailureRoad& r, const char* channel, int byte) {
  r.Click(channel);
  TChannelSettFrame* frame = r.Program().Main().ChannelSettFrame();
  road::ClickTab(frame->PageControl(), "Parameter");
  Settle();
  TCanFrame* can = frame->CanFrame();
  ASSERT_TRUE(road::Usable(can));
  const auto captions = [&] {
    std::string all;
    for (int tag = 1; tag <= 8; ++tag) all += (tag > 1 ? " " : "") + can->ByteLabel(tag)->text().toStdString();
    return all;
  };
  const std::string before = captions();
  QLabel* label = can->ByteLabel(byte + 1);
  ASSERT_TRUE(road::Usable(label));
  QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
  Settle();
  EXPECT_EQ(captions(), before);
}

const std::vector<std::string> kTireIds = {" 0x1A2B", " 0x3C4D", " 0x5E6F", " 0x7081", " 0x92A3"};

// The options window from the Device menu; `inside` closes it.
void InOptions(EditingFailureRoad& r, const std::function<void(QWidget*)>& inside) {
  road::WhenShown options(road::Named("FEditCommParams"), inside);
  road::ClickMenuBar(&r.Program().Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(options.Wait());
  Settle();
}

void PickPort(QWidget* options, int row, const QString& port) {
  auto* box = options->findChild<QComboBox*>("ComBox" + QString::number(row));
  ASSERT_NE(box, nullptr);
  road::ShowPageOf(options, box);
  road::PickFromList(box, port);
}

// The communication section of the program settings file.
std::string CommunicationSettings(EditingFailureRoad& r) {
  const std::string text = testsupport::ReadFile(r.Program().ProgramSettingsFile());
  const std::size_t start = text.find("[COM]");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find("\r\n[", start) - start);
}

// ---- the rows ----

std::vector<Row> Rows() {
  std::vector<Row> rows;
  // The DBC import without its converter library: no prompt, no
  // conversion folder.
  rows.push_back({"DbcLibraryMissing", Simkart, {.dexorn = false},
                  [](EditingFailureRoad& r) {
                    r.Click("Simkart");
                    r.Tell("Library Dexorn.DLL not found!");
                    MenuWithoutPrompt(r, {"&File", "&Import", "&CAN-DB"});
                  },
                  {"Library Dexorn.DLL not found!"},
                  [](EditingFailureRoad&) { EXPECT_FALSE(fs::exists(GetDataFolder() + "Temp/DbcImport")); }});
  // A CAN database onto a logger without a free CAN input: the picked
  // signals are told to find no place, and none is placed.
  rows.push_back({"DbcWithoutFreeCanInput", Simkart, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("No free CAN input channel");
                    ImportEverySignal(r, std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc");
                  },
                  {"No free CAN input channel is left for the remaining signals!"}, {}});
  // A signal of 40 bits, and one of an extended message for inputs that
  // take base identifiers only: each told once at the end, nothing placed.
  rows.push_back({"DbcSignalTooLong", FreeExtendedCanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("longer than 32 bits");
                    ImportOneSignal(r, "256", "Wide : 0|40@1+");
                  },
                  {"The following signals are longer than 32 bits or do not fit into the CAN message\r"
                   "and cannot be recorded:\r\rWide"},
                  {}});
  rows.push_back({"DbcExtendedSignalForBaseInputs", FreeBaseCanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("extended identifiers");
                    // 80000200h: bit 31 marks the extended identifier 200h.
                    ImportOneSignal(r, "2147484160", "Gear : 0|8@1+");
                  },
                  {"Signals with extended identifiers were not placed:\r"
                   "the free CAN input channels of this device cannot receive extended identifiers."},
                  {}});
  // A file that is no CAN database: the converter gives no channel file,
  // and no picker opens.
  rows.push_back({"DbcFileDamaged", Simkart, {},
                  [](EditingFailureRoad& r) {
                    r.Click("Simkart");
                    const std::string dbc = r.Own("Broken.dbc");
                    testsupport::WriteFile(dbc, std::string("\x01\x02 BO_ no database at all\r\n\xFF"));
                    road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
                    // The converter tells its own failure in a box of its own.
                    road::SeenDialog seen;
                    road::WhenShown box(road::Fits([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }),
                                        road::AnswerBox(seen, Qt::Key_Return), road::WhenShown::Must::MayNotRun);
                    road::WhenShown picker(road::Named("fCanDBSelect"),
                                           [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); },
                                           road::WhenShown::Must::MayNotRun);
                    road::ClickMenuBar(&r.Program().Main(), {"&File", "&Import", "&CAN-DB"});
                    EXPECT_TRUE(prompt.Done());
                    Settle();
                    EXPECT_FALSE(picker.Done()) << "the picker opened";
                    // The line and two blanks, then why it could not be read.
                    EXPECT_TRUE(seen.text.starts_with("Error converting message: BO_ no database at all  ")) << seen.text;
                  },
                  {}, {}});
  // The CAN layout of a channel: a byte not beside the one assigned last,
  // and a byte more than the value's width holds, each refused.
  rows.push_back({"CanByteNotBesideTheLast", CanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("Please click a byte next to");
                    ClickCanByte(r, "06 ", 5);
                  },
                  {"Please click a byte next to the byte assigned last!"}, {}});
  rows.push_back({"CanByteBeyondTheWidth", CanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("The value has 16 bits");
                    ClickCanByte(r, "05 ", 4);
                  },
                  {"The value has 16 bits: no more than 2 bytes can be assigned!"}, {}});
  // The DBC exports: without their template nothing is asked; a file
  // that cannot be written is told with the system's error and not left.
  rows.push_back({"DbcExportWithoutTemplate", CanInputs, {.dbcTemplate = false},
                  [](EditingFailureRoad& r) {
                    r.Click("Simkart");
                    r.Tell("Export not possible!");
                    road::ClickMenuBar(&r.Program().Main(), {"&File", "Ex&port", "Receive identifiers", "All"});
                  },
                  {"File %system%DBC/Empty.DBC missing! Export not possible!"}, {}});
  rows.push_back({"DbcExportCannotWrite", CanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Click("Simkart");
                    r.Program().Ui().ExpectPrompt(platform::PromptKind::SaveFile, r.Own("Gone/Export.dbc"));
                    r.Tell("Error writing file");
                    road::ClickMenuBar(&r.Program().Main(), {"&File", "Ex&port", "Receive identifiers", "All"});
                  },
                  {"Error writing file %own%/Gone/Export.dbc :*"},
                  [](EditingFailureRoad& r) { EXPECT_FALSE(fs::exists(r.Own("Gone"))); }});
  rows.push_back({"DbcExportCancelled", CanInputs, {},
                  [](EditingFailureRoad& r) {
                    r.Click("Simkart");
                    r.Program().Ui().ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt);
                    road::ClickMenuBar(&r.Program().Main(), {"&File", "Ex&port", "Receive identifiers", "All"});
                  },
                  {}, [](EditingFailureRoad&) { EXPECT_FALSE(fs::exists(fs::path(GetDocumentsFolder()) / "Export.dbc")); }});
  // A converter removed while the user names the file: the first is told
  // with its full name and nothing runs; without the second the first
  // runs and the import ends without a word and without a result.
  rows.push_back({"ConverterGoneWhileAsked", Simkart, {},
                  [](EditingFailureRoad& r) { ImportWhileRemoving(r, "Ferrago", true); },
                  {"Program %own%/prog/Ferrago.EXE not found!"}, [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    EXPECT_FALSE(fs::exists(ImportFolderFile("Engine.A2L_LDD")));
                  }});
  rows.push_back({"SecondConverterGoneWhileAsked", Simkart, {},
                  [](EditingFailureRoad& r) { ImportWhileRemoving(r, "LISBANE.EXE", false); },
                  {}, [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    EXPECT_TRUE(fs::exists(ImportFolderFile("Engine.A2L_LDD"))) << "the first converter did not run";
                  }});
  // A converter the user may not run: the start's own message, with the
  // command line; nothing further runs or opens.
  rows.push_back({"ConverterCannotStart", Simkart, {.convertersRun = false},
                  [](EditingFailureRoad& r) {
                    r.Tell("executing");
                    road::WhenShown prompt(ImportPrompt("A2L-Import"), road::TypeDbcName(ExistingA2l(r)));
                    road::ClickMenuBar(&r.Program().Main(), kNewA2l);
                    EXPECT_TRUE(prompt.Done());
                  },
                  // EACCES: the file has no right to run. The command line
                  // quotes only words with blanks; these have none.
                  {"Error 13 executing \r%own%/prog/Ferrago %own%/Engine.a2l *"}, NoImportResult});
  // A source file that is not there: told with its name; the converters
  // do not run and the name is not kept as the last file.
  rows.push_back({"A2lFileMissing", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string missing = r.Own("Missing.a2l");
                    r.Tell("not found!");
                    road::WhenShown prompt(ImportPrompt("A2L-Import"), road::TypeDbcName(missing));
                    road::ClickMenuBar(&r.Program().Main(), kNewA2l);
                    EXPECT_TRUE(prompt.Done());
                  },
                  {"File %own%/Missing.a2l not found!"}, [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    EXPECT_FALSE(fs::exists(ImportFolderFile("Missing.A2L_LDD")));
                    EXPECT_NE(GetLastA2LFile(), r.Own("Missing.a2l"));
                  }});
  rows.push_back({"CcpFileMissing", Simkart, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("not found!");
                    road::WhenShown prompt(ImportPrompt("CCP-Import"), road::TypeDbcName(r.Own("Missing.ccp")));
                    road::ClickMenuBar(&r.Program().Main(), kCcp);
                    EXPECT_TRUE(prompt.Done());
                  },
                  {"File %own%/Missing.ccp not found!"}, [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    EXPECT_FALSE(fs::exists(ImportFolderFile("Missing.LDD")));
                    EXPECT_NE(GetLastCCPFile(), r.Own("Missing.ccp"));
                  }});
  // An update whose earlier import is gone: Ferrago does not run.
  rows.push_back({"UpdateWithoutPreviousImport", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string a2l = ExistingA2l(r);
                    r.Tell("Previous import ");
                    road::WhenShown first(ImportPrompt("A2L-Import"), road::TypeDbcName(a2l));
                    road::WhenShown second(ImportPrompt("CCP-Import"), road::TypeDbcName(r.Own("Gone.CCP")));
                    road::ClickMenuBar(&r.Program().Main(), kUpdateA2l);
                    EXPECT_TRUE(first.Done());
                    EXPECT_TRUE(second.Done());
                  },
                  {"Previous import %own%/Gone.CCP not found!\r\rUpdate not possible! Choose \"New import\"!"},
                  [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    EXPECT_FALSE(fs::exists(ImportFolderFile("Engine.A2L_LDD")));
                  }});
  // A converter that ends without its file: no message, nothing opened,
  // its run logged.
  rows.push_back({"ConverterWritesNothing", Simkart, {.ferrago = kWritesNothing},
                  [](EditingFailureRoad& r) {
                    road::WhenShown prompt(ImportPrompt("A2L-Import"), road::TypeDbcName(ExistingA2l(r)));
                    road::ClickMenuBar(&r.Program().Main(), kNewA2l);
                    EXPECT_TRUE(prompt.Done());
                  },
                  {}, [](EditingFailureRoad& r) {
                    NoImportResult(r);
                    const auto lines = r.LogLines();
                    const auto has = [&](const char* start, const char* end) {
                      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                        return l.find(start) != std::string::npos && l.find("Engine.a2l") != std::string::npos &&
                               l.find(end) != std::string::npos;
                      });
                    };
                    EXPECT_TRUE(has("Starting ", "Engine.A2L_LDD")) << "the start not logged";
                    EXPECT_TRUE(has("Ferrago", " finished!")) << "the end not logged";
                  }});
  // The tire table editor on a module of two tables is not shown.
  rows.push_back({"TireModuleOfTwoTables", TireModuleOfTwoTables, {},
                  [](EditingFailureRoad& r) {
                    r.Click("Tirekart");
                    r.Tell("does not have four tire tables");
                    road::WhenShown editor(road::Named("TfEditTireTables"),
                                           [](QWidget* w) { static_cast<QDialog*>(w)->accept(); },
                                           road::WhenShown::Must::MayNotRun);
                    road::ClickToolButton(&r.Program().Main(), "TireTabButton");
                    ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program().Ui().Pending() == 0; }, 20000));
                    Settle();
                    EXPECT_FALSE(editor.Done()) << "the editor opened";
                  },
                  {"Device Tirekart does not have four tire tables! Editing not possible!"}, {}});
  // A zero identifier, then one another wheel holds: each refused with
  // its message and asked again; Cancel adds nothing.
  rows.push_back({"TireIdentifiersRefusedThenCancelled", TireModule, {},
                  [](EditingFailureRoad& r) {
                    r.Program().Ui()
                        .ExpectPrompt(platform::PromptKind::Text, "0", "Add tire identifier")
                        .ExpectMessage("0x0000 is no valid identifier!")
                        .ExpectPrompt(platform::PromptKind::Text, "92a3", "Add tire identifier")
                        .ExpectMessage("is already in the table")
                        .ExpectPrompt(platform::PromptKind::Text, std::nullopt, "Add tire identifier");
                    InTireEditor(r, [](TfEditTireTables& e) {
                      ClickTireButton(e, 0, "Add");
                      EXPECT_EQ(TireIdsShown(e), kTireIds);
                    });
                  },
                  {"0x0000 is no valid identifier!", "Indetifier 0x92A3 is already in the table RearRight"}, {}});
  // Move: OK is not offered before a wheel is chosen; Cancel moves nothing.
  rows.push_back({"TireMoveCancelled", TireModule, {},
                  [](EditingFailureRoad& r) {
                    InTireEditor(r, [](TfEditTireTables& e) {
                      ClickTireRow(e.Grids[0], 0);
                      road::WhenShown destination(road::Named("TfGetDestinationTireTable"), [](QWidget* d) {
                        EXPECT_EQ(d->windowTitle(), "Move tire sensor 0x1A2B");
                        EXPECT_EQ(road::FindButton(d, "&OK"), nullptr) << "OK offered before a wheel is chosen";
                        road::ClickButton(road::ButtonOf(d, "&Cancel"));
                      });
                      ClickTireButton(e, 0, "Move");
                      EXPECT_TRUE(destination.Done());
                      EXPECT_EQ(TireIdsShown(e), kTireIds);
                    });
                  },
                  {}, {}});
  // The table page of a plain table (the fixture's "Table0": 16 entries at
  // most, 16 bits, no type bits): a CSV file refused, a table file of 32
  // entries refused, and Show without a file for the table.
  rows.push_back({"TableCsvForAPlainTable", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string csv = r.Own("Laps.csv");
                    testsupport::WriteFile(csv, "1;10\r\n2;20\r\n");
                    r.Program().Ui().ExpectPrompt(platform::PromptKind::OpenFile, csv);
                    r.Tell("CSV-Tables are only allowed");
                    r.Click("1 Table0");
                    road::ClickButton(road::ButtonOf(&r.Program().Main(), "&Load from disk"));
                  },
                  {"CSV-Tables are only allowed for interpolating tables!"}, {}});
  rows.push_back({"TableFileTooLong", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string tbl = r.Own("Long.TBL");
                    std::string values;
                    for (int i = 0; i < 32; ++i) values += std::to_string(i) + ",";
                    testsupport::WriteFile(tbl, "[400]\r\n1=20,20,10,Long,0,0,,\r\n2=" + values + "\r\n");
                    r.Program().Ui().ExpectPrompt(platform::PromptKind::OpenFile, tbl);
                    r.Tell("more entries");
                    r.Click("1 Table0");
                    road::ClickButton(road::ButtonOf(&r.Program().Main(), "&Load from disk"));
                  },
                  {"The table file holds more entries than the table can take!"},
                  [](EditingFailureRoad& r) { EXPECT_TRUE(r.Program().Item("1 Table0")) << road::TreeShown(r.Program()); }});
  rows.push_back({"TableWithoutFileShown", Simkart, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("No table file found");
                    r.Click("1 Table0");
                    road::ClickButton(road::ButtonOf(&r.Program().Main(), "&Show"));
                  },
                  {"No table file found for the table Table0"}, {}});
  // Remove and Move on the empty row of an empty table do nothing.
  rows.push_back({"TireEmptyTableRow", TireModuleWithAnEmptyTable, {},
                  [](EditingFailureRoad& r) {
                    InTireEditor(r, [](TfEditTireTables& e) {
                      road::WhenShown destination(road::Named("TfGetDestinationTireTable"),
                                                  [](QWidget* d) { static_cast<QDialog*>(d)->reject(); },
                                                  road::WhenShown::Must::MayNotRun);
                      ClickTireRow(e.Grids[3], 0);
                      ClickTireButton(e, 3, "Remove");
                      ClickTireButton(e, 3, "Move");
                      Settle();
                      EXPECT_FALSE(destination.Done()) << "a move of nothing asked for its wheel";
                      EXPECT_EQ(TireIdsShown(e), (std::vector<std::string>{" 0x1A2B", " 0x3C4D", " 0x5E6F", " 0x7081", ""}));
                    });
                  },
                  {}, {}});
  // Show on a ROM table the device holds no entries of.
  rows.push_back({"TableEmptyShown", EmptyRomTable, {},
                  [](EditingFailureRoad& r) {
                    r.Tell("Table is empty!");
                    r.Click("2 Table1");
                    road::ClickButton(road::ButtonOf(&r.Program().Main(), "&Show"));
                  },
                  {"Table is empty!"}, {}});
  // A setting file whose starting conditions name a channel that does not
  // exist: told and logged when its logger's page is filled; the logger
  // of the device is left as it is.
  rows.push_back({"StartSourceBeyondTheChannels", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string file = r.Own("Filekart.LDD");
                    testsupport::WriteFile(file, StartSourceBeyondTheChannels());
                    r.Program().Ui().ExpectPrompt(platform::PromptKind::OpenFile, file);
                    r.Tell("non existing channel");
                    road::ClickMenuBar(&r.Program().Main(), {"&File", "&Load logger from file"});
                    ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program().Item("Filekart") != nullptr; }, 10000));
                    r.Click("Filekart");
                  },
                  {"Starting conditions of logger Filekart are referenceing a non existing channel!\r\r"
                   "Please set new starting conditions, otherwise the logger will not record correctly"},
                  [](EditingFailureRoad& r) {
                    const auto lines = r.LogLines();
                    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                                return l.find("Starting conditions bad! Reference to non existing channel!") !=
                                       std::string::npos;
                              }), lines.end());
                  }});
  // The device picture button on a logger whose picture file is not
  // there, or that no device section describes: told, the button up
  // again and so stored.
  for (const auto& picture : {std::pair{"DevicePictureFileMissing", "[5]\r\nErrorTable=Any\r\n"},
                              std::pair{"DevicePictureForAnUnknownDevice", "[5]\r\nNothing.Here=1\r\n"}}) {
    const std::string deviceDef = picture.second;
    rows.push_back({picture.first, Simkart, {},
                    [deviceDef](EditingFailureRoad& r) {
                      fs::create_directories(GetDataFolder() + "System");
                      testsupport::WriteFile(GetDataFolder() + "System/DeviceDef.ini", deviceDef);
                      testsupport::WriteFile(Translator->SystemPath() + "Devices.ini",
                                             "[5]\r\nName=Sim kart\r\nGrafic_0=Kart.jpg\r\n");
                      SetDeviceDefIniFile({});
                      fDeviceGrafic->ReloadDefinitions();
                      // Down, as it starts: the picture follows the selection
                      // without a word; the user lets it up and presses it.
                      QAction* button = r.Program().Main().Action("DevicePictureButton");
                      if (button->isChecked()) road::ClickToolButton(&r.Program().Main(), "DevicePictureButton");
                      r.Click("01 ");
                      ASSERT_FALSE(button->isChecked());
                      r.Tell("No picture available!");
                      road::ClickToolButton(&r.Program().Main(), "DevicePictureButton");
                      Settle();
                    },
                    {"No picture available!"}, [](EditingFailureRoad& r) {
                      EXPECT_FALSE(r.Program().Main().Action("DevicePictureButton")->isChecked());
                      EXPECT_FALSE(fDeviceGrafic && fDeviceGrafic->isVisible());
                      EXPECT_FALSE(GetShowDeviceGraphic());
                    }});
  }
  // A port chosen in two rows: told, the second row back to none; Cancel
  // writes nothing.
  rows.push_back({"OptionsPortTwiceThenCancel", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string before = CommunicationSettings(r);
                    r.Tell("One COM number can be used only once!");
                    InOptions(r, [](QWidget* w) {
                      PickPort(w, 1, "COM 1");
                      // The first letter picks the first port, COM 1, again.
                      auto* second = w->findChild<QComboBox*>("ComBox2");
                      ASSERT_NE(second, nullptr);
                      road::KeyOnList(second, Qt::Key_C);
                      Settle();
                      EXPECT_EQ(second->currentText(), "None");
                      road::ClickButton(road::ButtonOf(w, "&Cancel"));
                    });
                    EXPECT_EQ(CommunicationSettings(r), before);
                  },
                  {"One COM number can be used only once!"}, {}});
  // A changed port, OK, and No to saving: nothing written, the
  // communication not restarted.
  rows.push_back({"OptionsNotSaved", Simkart, {},
                  [](EditingFailureRoad& r) {
                    const std::string before = CommunicationSettings(r);
                    r.Program().Ui().ExpectQuestion(platform::Answer::No, "The communication settings have changed");
                    InOptions(r, [](QWidget* w) {
                      PickPort(w, 1, "COM 1");
                      road::ClickButton(road::ButtonOf(w, "&OK"));
                    });
                    EXPECT_EQ(CommunicationSettings(r), before);
                  },
                  {}, {}});
  return rows;
}

TEST_P(EditingFailureRoad, TheUserIsToldNothingIsHalfDoneAndTheProgramGoesOn) {
  const Row& row = GetParam();
  ProgramWindow& program = Program();
  const loggersim::SettingStore device = program.Sim().Logger(0).Setting();
  const loggersim::SettingStore own = ProgramSetting(program);

  row.steps(*this);
  Settle();

  EXPECT_EQ(program.Ui().Pending(), 0u) << "a message or answer the road expects did not come";
  EXPECT_EQ(program.Unexpected(), "");
  std::vector<std::string> shown = MessagesShown(program), told;
  for (std::size_t i = 0; i < row.told.size(); ++i) {
    told.push_back(WithFolders(row.told[i]));
    // What follows the start of a message is the system's own error text.
    if (told.back().ends_with('*') && i < shown.size() && shown[i].starts_with(told.back().substr(0, told.back().size() - 1)))
      shown[i] = told.back();
  }
  EXPECT_EQ(shown, told);
  EXPECT_EQ(road::ChangedFields(device, program.Sim().Logger(0).Setting()), std::vector<std::string>{});
  // Table contents the road read from the device come as fields the
  // program did not hold before; nothing it held may change.
  std::vector<std::string> changed = road::ChangedFields(own, ProgramSetting(program));
  std::erase_if(changed, [](const std::string& c) { return c.find(": <none> -> ") != std::string::npos; });
  EXPECT_EQ(changed, std::vector<std::string>{});
  EXPECT_FALSE(program.Start().ApplyEnabled) << "Apply offered after a road that changed nothing";
  if (row.whole) row.whole(*this);

  // The program goes on: a name changed on the logger's page reaches the
  // device on Apply, and the log takes the lines of the write.
  const std::size_t logged = LogLines().size();
  const std::string name = device.Field("200", "1", 0);
  Click(name);
  road::TypeAtEnd(program.Main().LoggerSettingFrame()->NameEdit, "x");
  road::Apply(program);
  EXPECT_EQ(road::DeviceField(program, "200", "1", 0), name + "x");
  EXPECT_GT(LogLines().size(), logged) << "the log takes no line";
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, EditingFailureRoad, ::testing::ValuesIn(Rows()), [](const auto& info) { return std::string(info.param.name); });

}  // namespace EditingFailureRoadTestFile
