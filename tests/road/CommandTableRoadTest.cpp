// The command table as a road: every command of the main window's menu
// bar, its two popup menus, its keys and its toolbar buttons is run as a
// user reaches it, in the real main window against the simulated logger
// (over TCP; over the pseudo-terminal where the command talks to a serial
// port), and the first effect the command has is checked: the window or
// dialog that opens, the question or message (by its text), the prompt for
// a file or a text, the device command sent, or what changes in the
// window. A row that changes a setting or writes a file is then taken to
// its end as a user goes on (Yes, the dialog filled and OK, a file picked,
// Apply): what the device holds, the file written, and the tree, the grid
// and the channel page showing what the program holds. A row that cannot
// run here says why; a row whose end is another open fault names it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QClipboard>
#include <QKeySequence>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainCommands.h"
#include "comm/ComPortScan.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/ReSearch.h"
#include "frame/HelperLibraries.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Workbook.h"

namespace CommandTableRoadTestFile {

using testsupport::ProgramWindow;
using testsupport::SimLink;

// How the user reaches the command.
enum class Way {
  Menu,       // the menu bar along Path
  TreePopup,  // the popup of the tree node Node, entry Path[0]
  GridPopup,  // the popup of the channel grid's first row (Node's channels shown), entry Path[0]
  Key,        // a key on the main window
  Button      // the toolbar button of the action named Path[0]
};

// What is seen first.
enum class Effect {
  Window,    // a window of this object name shows (the user closes it)
  Question,  // a question with this text, answered with No
  Message,   // a message with this text
  Prompt,    // a prompt of this kind (the user cancels it)
  Command,   // the device receives a frame with this command
  Seen,      // the window changes as Holds says
  NotHere    // the row cannot run here (Why says why)
};

struct Row {
  const char* Name;
  Way How;
  std::vector<QString> Path;
  const char* Node;  // the tree item clicked first ("" none)
  Effect What;
  std::string Text;  // window name, question or message text, command
  platform::PromptKind Kind = platform::PromptKind::OpenFile;
  std::function<bool(ProgramWindow&)> Holds = {};
  QKeySequence Key = {};
  SimLink Link = SimLink::Tcp;
  const char* Why = "";
  std::string Ini = {};  // further lines of the program settings
  bool SearchAgain = false;  // a search that finds nothing new asks "Nothing found" (answered Cancel)
  int SpeedMode = -1;        // "01 Speed" switchable, with these switch bits (-1: as it is)
  bool TwoBuses = false;     // the logger has two CAN interfaces (CAN1, CAN2)
  // The row taken to its end as a user goes on: the question answered Yes,
  // the prompt answered with Answer's file; End then does what the user
  // does next and checks the end state (device, files, tree, grid, page).
  std::function<std::string(ProgramWindow&)> Answer = {};
  std::function<void(ProgramWindow&)> End = {};
  std::function<void(QWidget*)> Fill = {};  // fills the window and presses OK (else it is closed)
  // What the user answers after the first effect (a file picked after Yes),
  // scripted before the command runs.
  std::function<void(ProgramWindow&)> Script = {};
  std::string ThenMessage = {};              // the message the filled window's command ends with
};

// A numbered text of the language file, looked up when the row runs (the
// rows are made before the program's texts are read).
std::string T(int number) { return "#" + std::to_string(number); }
std::string TextOf(const std::string& text) {
  if (text.empty() || text[0] != '#') return text;
  return SettingsServices().TranslatorText(std::stoi(text.substr(1)));
}

// A modal window the row did not expect: closed after a few seconds, so
// that no row waits for a user who is not there; its name is reported.
class ModalWatch {
 public:
  explicit ModalWatch(QString expected) : expected_(std::move(expected)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(200);
  }
  std::string Closed() const { return closed_; }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() == expected_ || modal->windowTitle() == expected_ ||
        qobject_cast<QMessageBox*>(modal)) {
      seen_ = nullptr;
      return;
    }
    if (modal != seen_) {
      seen_ = modal;
      since_.start();
      return;
    }
    if (since_.elapsed() < 4000) return;
    closed_ += " " + modal->objectName().toStdString() + "(" + modal->metaObject()->className() + ")";
    if (auto* d = qobject_cast<QDialog*>(modal)) {
      d->reject();
    } else {
      modal->close();
    }
    seen_ = nullptr;
  }
  QString expected_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  QElapsedTimer since_;
  std::string closed_;
};

std::string SimkartLoggerWithSpeedSwitchable(int mode) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("300", "1", 1, 0xC2);
  s.SetHexField("300", "1", 2, mode);
  return s.PartText(0);
}
bool TreeEmpty(ProgramWindow& p) { return p.Main().LoggerTree()->topLevelItemCount() == 0; }
bool SimkartGone(ProgramWindow& p) { return p.Item("Simkart") == nullptr; }
bool Checked(ProgramWindow& p, const char* action) {
  QAction* a = p.Main().Action(action);
  return a && a->isChecked();
}
// The switch bits (Mode bits 7 and 6) of the channel of the grid's
// selected first row, -1 without exactly one.
int FirstRowSwitches(ProgramWindow& p) {
  TChannelArray rows;
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  auto lock = systems->Lock();
  p.Main().ChannelGridFrame()->GetGridSelection(rows, nullptr);
  return rows.size() == 1 ? rows[0]->Data.Status.Mode & 0xC0 : -1;
}
bool HelpShown(ProgramWindow& p) { return p.Main().HelpBrowser()->isVisible(); }

// A logger with two CAN interfaces, CAN1 (index 0) and CAN2 (index 1):
// "Bus1_0" and "Bus1_1" on CAN2, "Bus0_2" on CAN1.
std::string TwoBusLogger() {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("../positions/TwoBusSource.LDD"));
  s.SetHexField("200", "5", 0, 0x11);
  return s.PartText(0);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A whole setting file of the Simkart logger named `name`, with its
// checksum line, as the program saves one; its path.
std::string FileLogger(ProgramWindow& p, const std::string& name) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("200", "1", 0, name);
  std::string text = s.PartText(0);
  AppendSettingChecksum(text);
  const std::string file = p.Home().Path(name + ".LDD");
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

using road::TreeShown;

// The tree item of the channel named `name` (its text "NN name").
QTreeWidgetItem* ChannelItem(ProgramWindow& p, const QString& name) {
  return p.FindItem([&](QTreeWidgetItem* i) { return i->childCount() == 0 && i->text(0).endsWith(" " + name); });
}

// The text of the CAN interface node the channel named `name` shows under.
std::string BusShown(ProgramWindow& p, const QString& name) {
  QTreeWidgetItem* item = ChannelItem(p, name);
  for (QTreeWidgetItem* i = item ? item->parent() : nullptr; i; i = i->parent())
    if (i->text(0).startsWith("CAN")) return i->text(0).toStdString();
  return {};
}

// The grid's row (0 the first) as shown: its name cell, and the pictures
// of its channel switch and its recording switch (1 on, 0 off, -1 none).
QString GridName(ProgramWindow& p, int row) {
  TChannelGridFrame* grid = p.Main().ChannelGridFrame();
  return grid->Grid()->model()->index(row, grid->ColOf(NameCol)).data().toString().trimmed();
}
std::pair<int, int> GridSwitches(ProgramWindow& p, int row) {
  TChannelGridFrame* grid = p.Main().ChannelGridFrame();
  if (row >= grid->Count()) return {-2, -2};
  const TTableRowData& r = grid->Puffer[static_cast<std::size_t>(row)];
  return {r.Recording, r.An};
}
// The grid row clicked on its name (a click on a switch column would
// switch the channel), then its popup's entry.
void GridRowPopup(ProgramWindow& p, int row, const QString& entry) {
  TChannelGridFrame* grid = p.Main().ChannelGridFrame();
  QTableView* view = grid->Grid();
  const QPoint at = view->visualRect(view->model()->index(row, grid->ColOf(NameCol))).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  road::ClickPopupAt(view->viewport(), at, entry);
}
// The field of a form's row whose label has this text, as a user finds it.
QWidget* FieldLabelled(QWidget* window, const QString& label) {
  if (auto* form = qobject_cast<QFormLayout*>(window->layout()))
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* l = form->itemAt(row, QFormLayout::LabelRole);
      QLayoutItem* f = form->itemAt(row, QFormLayout::FieldRole);
      auto* text = l ? qobject_cast<QLabel*>(l->widget()) : nullptr;
      if (text && text->text() == label && f) return f->widget();
    }
  return nullptr;
}

// The CAN interface node of the CAN-In branch with this text.
QTreeWidgetItem* CanInBus(ProgramWindow& p, const QString& bus) {
  return p.FindItem([&](QTreeWidgetItem* i) { return i->text(0) == bus && i->parent() && i->parent()->text(0) == "CAN-In"; });
}

// What the views show against what the program holds, "" when they
// agree: each channel of each logger as "NN Name" below its logger's tree
// node; each row of the grid on show with the name of the channel its
// number names; the channel editor on show with the name of the channel
// selected in the tree.
std::string ViewsDiffer(ProgramWindow& p) {
  std::string out;
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  if (!systems) return "no systems";
  const auto below = [](QTreeWidgetItem* top, const QString& text) {
    std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
      if (i->text(0) == text) return true;
      for (int c = 0; c < i->childCount(); ++c)
        if (walk(i->child(c))) return true;
      return false;
    };
    return top && walk(top);
  };
  const auto numbered = [](const T_Channel& c) {
    std::string nr = std::to_string(c.Data.User.ChannelNr);
    if (nr.size() < 2) nr = "0" + nr;
    return nr + " " + std::string(c.Data.Name.Name);
  };
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    if (!system) continue;
    for (const auto& l : system->LoggerImSystem) {
      QTreeWidgetItem* node = p.Item(l->LoggerName());
      for (int i = 0; l->Channels() && i < l->Channels()->Count(); ++i) {
        const std::string text = numbered(*l->Channels()->GetObject(i));
        if (!below(node, QString::fromStdString(text))) out += " tree lacks \"" + text + "\";";
      }
    }
  }
  TChannelGridFrame* grid = p.Main().ChannelGridFrame();
  if (p.Start().ActivePage == "KanalGruppenSeite" && grid->LoggerOfGrid && grid->LoggerOfGrid->Channels()) {
    const T_Channels& channels = *grid->LoggerOfGrid->Channels();
    QAbstractItemModel* model = grid->Grid()->model();
    for (int row = 0; row < grid->Count(); ++row) {
      const int nr = model->index(row, grid->ColOf(NrCol)).data().toString().trimmed().toInt();
      const std::string shown = GridName(p, row).toStdString();
      bool found = false;
      for (int i = 0; i < channels.Count() && !found; ++i) {
        const T_Channel* c = channels.GetObject(i);
        found = c->Data.User.ChannelNr == nr && std::string(c->Data.Name.Name) == shown;
      }
      if (!found) out += " grid row " + std::to_string(row) + " shows \"" + shown + "\";";
    }
  }
  if (p.Start().ActivePage == "EinzelKanalSeite" && p.Start().Tree.Selected) {
    auto* field = qobject_cast<QLineEdit*>(p.Main().ChannelSettFrame()->Control("NameEdit"));
    const T_Channel* c = ResolveChannel(*systems, p.Start().Tree.Selected->Data);
    if (c && field && field->text().toStdString() != std::string(c->Data.Name.Name))
      out += " the channel page shows \"" + field->text().toStdString() + "\";";
  }
  return out;
}

// The reset frames the device received, in order, the backup kept and
// opened, and the device's logger still shown.
void ResetEnds(ProgramWindow& p, const std::vector<std::string>& grades) {
  const auto resets = [&] {
    std::vector<std::string> seen;
    for (const auto& f : p.Sim().ReceivedFrames())
      if (f.Command == "RS") seen.push_back(f.Param);
    return seen;
  };
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return resets().size() >= grades.size() && !InSearch; }, 20000));
  EXPECT_EQ(resets(), grades);
  bool backup = false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(p.Home().Path("")))
    backup = backup || e.path().filename().string().find("_RS.LDD") != std::string::npos;
  EXPECT_TRUE(backup);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    int named = 0;
    p.FindItem([&](QTreeWidgetItem* i) {
      named += i->text(0).startsWith("Simkart");
      return false;
    });
    return named >= 2;
  }, 10000)) << "the backup is not opened beside the device" << TreeShown(p);
}

// Apply, once the views show what the command changed.
void ApplyShown(ProgramWindow& p) {
  road::Settle();
  EXPECT_EQ(ViewsDiffer(p), "") << "before Apply" << TreeShown(p);
  road::Apply(p);
}

Row MenuRow(const char* name, std::vector<QString> path, const char* node, Effect what, std::string text = {}) {
  return Row{name, Way::Menu, std::move(path), node, what, std::move(text)};
}
Row Prompt(Row r, platform::PromptKind kind) {
  r.Kind = kind;
  return r;
}
Row WithIni(Row r, std::string ini) {
  r.Ini = std::move(ini);
  return r;
}
// "01 Speed" can be switched and recorded or not (SubTyp bits 7 and 6);
// Mode holds its switch bits before the row, After those expected after.
// Its end: the grid's first row shows the new switches at once, and the
// device holds them after Apply.
Row SwitchState(Row r, int mode, int after) {
  r.SpeedMode = mode;
  r.Holds = [after](ProgramWindow& p) {
    QAction* apply = p.Main().Action("ApplyButton");
    return FirstRowSwitches(p) == after && p.Start().ApplyEnabled && apply && apply->isEnabled();
  };
  r.End = [after](ProgramWindow& p) {
    const std::pair<int, int> shown{(after & 0x80) ? 1 : 0, (after & 0x40) ? 1 : 0};
    EXPECT_EQ(GridSwitches(p, 0), shown) << "before Apply";
    ApplyShown(p);
    EXPECT_EQ(road::DeviceHexField(p, "300", "1", 2), static_cast<std::uint32_t>(after));
    EXPECT_EQ(GridSwitches(p, 0), shown) << "after Apply";
  };
  return r;
}
Row TwoBuses(Row r) {
  r.TwoBuses = true;
  return r;
}
Row Ending(Row r, std::function<void(ProgramWindow&)> end) {
  r.End = std::move(end);
  return r;
}
Row Scripting(Row r, std::function<void(ProgramWindow&)> script) {
  r.Script = std::move(script);
  return r;
}
Row Filling(Row r, std::function<void(QWidget*)> fill, std::function<void(ProgramWindow&)> end) {
  r.Fill = std::move(fill);
  r.End = std::move(end);
  return r;
}
Row Saying(Row r, std::string message) {
  r.ThenMessage = std::move(message);
  return r;
}
Row Answering(Row r, std::function<std::string(ProgramWindow&)> answer) {
  r.Answer = std::move(answer);
  return r;
}
Row Searching(Row r) {
  r.SearchAgain = true;
  return r;
}
Row Holding(Row r, std::function<bool(ProgramWindow&)> holds) {
  r.Holds = std::move(holds);
  return r;
}
Row NotHere(const char* name, const char* why) {
  Row r{name, Way::Menu, {}, "", Effect::NotHere, {}};
  r.Why = why;
  return r;
}
Row KeyRow(const char* name, QKeySequence key, const char* node, Effect what, std::string text = {}) {
  Row r{name, Way::Key, {}, node, what, std::move(text)};
  r.Key = key;
  return r;
}
Row ButtonRow(const char* name, const char* action, const char* node, Effect what, std::string text = {}) {
  return Row{name, Way::Button, {action}, node, what, std::move(text)};
}
Row Popup(const char* name, Way how, const char* entry, const char* node, Effect what, std::string text = {}) {
  return Row{name, how, {entry}, node, what, std::move(text)};
}

using platform::PromptKind;

const char* const kRoutingToggled = "Changability of logger-routing and CAN-sending toggled!";

// The single-parameter dialog by `key`: row 4, entry 1 of the first channel
// ("[300]", the presets) set to "Velo": the device holds it, and says so.
Row SingleParameterRow(const char* name, QKeySequence key) {
  return Saying(Filling(KeyRow(name, key, "Simkart", Effect::Window, "fGetSingleParameter"),
                        [](QWidget* w) {
                          auto* group = qobject_cast<QComboBox*>(FieldLabelled(w, "Group"));
                          ASSERT_NE(group, nullptr);
                          ASSERT_EQ(group->currentText().toStdString(), "Channels");
                          road::TypeInto(qobject_cast<QLineEdit*>(FieldLabelled(w, "Row")), "4");
                          road::TypeInto(qobject_cast<QLineEdit*>(FieldLabelled(w, "Value")), "Velo");
                          road::ClickButton(road::ButtonOf(w, "&OK"));
                        },
                        [](ProgramWindow& p) {
                          EXPECT_TRUE(testsupport::ProcessEventsUntil(
                              [&] { return road::DeviceField(p, "300", "4", 0) == "Velo"; }, 10000))
                              << road::DeviceField(p, "300", "4", 0);
                        }),
                "Parameter sent!");
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.Name; }

std::vector<Row> Rows() {
  const Effect W = Effect::Window, Q = Effect::Question, M = Effect::Message, P = Effect::Prompt,
               C = Effect::Command, S = Effect::Seen;
  std::vector<Row> rows = {
      // File
      // The file picked shows as a file logger with its channels.
      Ending(Answering(Prompt(MenuRow("LoadLoggerFromFile_1001", {"&File", "&Load logger from file"}, "", P),
                              PromptKind::OpenFile),
                       [](ProgramWindow& p) { return FileLogger(p, "Filekart"); }),
             [](ProgramWindow& p) {
               EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return p.Item("Filekart") != nullptr; }, 10000))
                   << TreeShown(p);
               QTreeWidgetItem* file = p.Item("Filekart");
               EXPECT_TRUE(file && testsupport::FindTreeItem(p.Main().LoggerTree(), [&](QTreeWidgetItem* i) {
                 for (QTreeWidgetItem* up = i->parent(); up; up = up->parent())
                   if (up == file) return i->text(0) == "03 Temp";
                 return false;
               })) << TreeShown(p);
             }),
      // The name typed gets the setting extension; the file holds the
      // device's setting.
      Ending(Answering(Prompt(MenuRow("SaveLoggerToFile_1002", {"&File", "&Save logger to file"}, "Simkart", P),
                              PromptKind::SaveFile),
                       [](ProgramWindow& p) { return p.Home().Path("Saved"); }),
             [](ProgramWindow& p) {
               const std::string text = FileText(p.Home().Path("Saved.LDD"));
               EXPECT_NE(text.find("1=Simkart,"), std::string::npos) << text.substr(0, 400);
               EXPECT_NE(text.find("4=Rpm,"), std::string::npos);
             }),
      Prompt(MenuRow("SaveWholeSystem_1009", {"&File", "Save whole system"}, "Simkart", P), PromptKind::Text),
      MenuRow("LoadSensorlist_1003", {"&File", "L&oad Sensorlist"}, "", M, T(2000025)),
      Prompt(MenuRow("LoadStandardsystem_1005", {"&File", "Load St&andardsystem"}, "", P), PromptKind::OpenFile),
      MenuRow("ImportCanDb_8100", {"&File", "&Import", "&CAN-DB"}, "Simkart", W, "fGetDBCName"),
      Prompt(MenuRow("ExportSendIdsAll_101111", {"&File", "Ex&port", "Send identifiers", "All"}, "Simkart", P),
             PromptKind::SaveFile),
      // The fixture logger has no CAN input with an identifier: after the
      // file is named the user is told, and no file is written. What a file
      // holds is pinned on IdentifierExportRoad.
      Ending(Saying(Answering(Prompt(MenuRow("ExportReceiveIdsAll_101121",
                                             {"&File", "Ex&port", "Receive identifiers", "All"}, "Simkart", P),
                                     PromptKind::SaveFile),
                              [](ProgramWindow& p) { return p.Home().Path("Receive.dbc"); }),
                    "No CAN channels with valid identifier found for export!"),
             [](ProgramWindow& p) {
               EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return p.Ui().Pending() == 0u; }, 5000));
               EXPECT_FALSE(std::filesystem::exists(p.Home().Path("Receive.dbc")));
             }),
      NotHere("LoadMeasurement_1004",
              "the measurement chooser is the helper library Gorvin's own window; its call is driven in "
              "SiblingProgramsTest"),
      NotHere("Asap2Import_8210_8220_8230",
              "shown only where the converters Ferrago and Lisbane are beside the program, which no test machine has"),
      NotHere("History_1101_1110", "the file history is driven on ReopenFileLoggerRoadTest"),
      Holding(MenuRow("Exit_1", {"&File", "&Exit"}, "", S), [](ProgramWindow& p) { return p.Main().IsClosed(); }),
      // System
      Searching(MenuRow("Search_2003", {"&System", "&Search"}, "", C, "NA")),
      Holding(MenuRow("RemoveLogger_2004", {"&System", "Remove &Logger"}, "Simkart", S), SimkartGone),
      Holding(MenuRow("RemoveSystem_2001", {"&System", "&Remove System"}, "Simkart", S), SimkartGone),
      Holding(MenuRow("RemoveAll_2002", {"&System", "Remove &All"}, "", S), TreeEmpty),
      // View
      MenuRow("Graphic_4001", {"&View", "&Graphic"}, "01 ", W, "FGraphicMultiBar"),
      MenuRow("Ascii_4002", {"&View", "&ASCII"}, "Simkart", W, "frmGraphicASCII"),
      MenuRow("Digits_40031", {"&View", "&Text values", "&Digits"}, "Simkart", W, "frmGraphicText"),
      MenuRow("Physical_40032", {"&View", "&Text values", "&Physical"}, "Simkart", W, "frmGraphicText"),
      MenuRow("Trend_4006", {"&View", "Tren&d"}, "Simkart", W, "FGraphicTrend"),
      MenuRow("Calibration_4004", {"&View", "&Calibration"}, "01 ", W, "FGraphicMultiBar"),
      NotHere("TeleServer_4005", "the telemetry server opens the serial port of its own settings first; its command and "
                                 "buttons are driven on TelemetryCommandTest"),
      MenuRow("NewBoard_4007000", {"&View", "Software-Dashboard", "Create &New"}, "Simkart", W, "fInstrumentBoard"),
      MenuRow("LastBoard_4008", {"&View", "Software-Dashboard", "&Load last used"}, "Simkart", W, "fInstrumentBoard"),
      MenuRow("Countdown_5008", {"&View", "&Countdown"}, "", W, "fClock"),
      // Recorded data
      MenuRow("ManualDecompress_6001", {"&Recorded data", "&Manual Decompress"}, "", W, "fManualDecompress"),
      MenuRow("StreamOptions_5016", {"&Recorded data", "Stream logger options"}, "Simkart", W, "fStreamOptions"),
      // Device
      // Answered Yes: the device is reset (the maker's default first with
      // grade 9999, sent as "F"), the setting before it is kept as a "_RS" file and
      // opened beside the device.
      Ending(MenuRow("DealerDefaults_5009", {"&Device", "&Reset to dealer defaults"}, "Simkart", Q),
             [](ProgramWindow& p) { ResetEnds(p, {"1"}); }),
      Ending(MenuRow("MakerDefaults_5015", {"&Device", "Reset to Zorq default"}, "Simkart", Q),
             [](ProgramWindow& p) { ResetEnds(p, {"F", "1"}); }),
      MenuRow("FixAdresses_5006", {"&Device", "&Fix loggeradresses"}, "Simkart", W, "FFixAdress"),
      MenuRow("FirmwareBrowse_50101", {"&Device", "Update Firmware", "Browse"}, "Simkart", M,
              "The firmware of a device connected over TCP cannot be updated."),
      Prompt(MenuRow("SendDealerSetting_5018", {"&Device", "Send dealer setting to device"}, "Simkart", P),
             PromptKind::OpenFile),
      Prompt(MenuRow("SendFactorySetting_5019", {"&Device", "Send factory setting to device"}, "Simkart", P),
             PromptKind::OpenFile),
      MenuRow("StreamUpload_5017", {"&Device", "Build stream blocks for upload"}, "Simkart", W, "fStreamUpload"),
      MenuRow("MakePermanent_5013", {"&Device", "Make current setting permanent"}, "Simkart", W, "Store setting password"),
      MenuRow("SearchOverTcp_5014", {"&Device", "Search devices over &TCP"}, "", Q, T(3050003)),
      MenuRow("ScanComPorts_5007", {"&Device", "&Scan COM-ports"}, "", Q, T(3050003)),
      Holding(MenuRow("Poll_5001", {"&Device", "&Poll communication port(s)"}, "", S),
              [](ProgramWindow& p) { return !Checked(p, "PollButton"); }),
      Holding(MenuRow("AutoUpdate_5002", {"&Device", "&Autoupdate"}, "", S),
              [](ProgramWindow& p) { return Checked(p, "MenuItem5002"); }),
      MenuRow("AutoDownload_5005", {"&Device", "Auto-&Download"}, "", Q, T(1003001)),
      NotHere("Languages_5301_5306",
              "only the English language file ships with the program; the switch is driven through the "
              "menus with a German file of the test's own in LanguageSwitchRoadTest"),
      MenuRow("Settings_5004", {"&Device", "&Settings"}, "", W, "FEditCommParams"),
      // Help
      Holding(MenuRow("Help_9001", {"&Help", "&Help"}, "", S), HelpShown),
      // Without the keyboard sheet its help page is the one the help panel opens on.
      Holding(MenuRow("KeyboardCommands_9003", {"&Help", "&Keyboard-commands"}, "", S),
              [](ProgramWindow&) { return LastHelpId() == 207000; }),
      NotHere("SupportMail_9005",
              "hands the mail to the desktop's mail program (xdg-email), which a test must not start; its steps "
              "are driven in SupportMailTest"),
      MenuRow("RemoteDesktop", {"&Help", "Remote desktop for Zorq"}, "", M,
              "Sultrip.exe not found! Remote desktop not possible!"),
      // Tree popup
      Ending(Answering(Prompt(Popup("TreeSaveLogger_1002", Way::TreePopup, "&Save logger to file", "Simkart", P),
                              PromptKind::SaveFile),
                       [](ProgramWindow& p) { return p.Home().Path("FromTree.LDD"); }),
             [](ProgramWindow& p) {
               const std::string text = FileText(p.Home().Path("FromTree.LDD"));
               EXPECT_NE(text.find("1=Simkart,"), std::string::npos) << text.substr(0, 400);
               EXPECT_NE(text.find("4=Flag,"), std::string::npos);
             }),
      // The subtree of the "Digital" group holds its channels.
      Ending(Answering(Prompt(Popup("TreeSaveSubtree_1114", Way::TreePopup, "Save subtree in file", "Digital", P),
                              PromptKind::SaveFile),
                       [](ProgramWindow& p) { return p.Home().Path("Subtree.LDD"); }),
             [](ProgramWindow& p) {
               const std::string text = FileText(p.Home().Path("Subtree.LDD"));
               EXPECT_NE(text.find("4=Speed,"), std::string::npos) << text.substr(0, 400);
               EXPECT_NE(text.find("4=Flag,"), std::string::npos) << text.substr(0, 400);
             }),
      // Yes, then a file whose first channel is "Velo": the device holds it
      // and the tree shows "01 Velo".
      Ending(Scripting(WithIni(Popup("TreeLoadFileAndSend_1115", Way::TreePopup, "&Load file and send to device",
                                     "Simkart", Q, T(1090010)),
                               "[Special]\r\nLoadFileAndSendWanted=1\r\n"),
                       [](ProgramWindow& p) {
                         loggersim::SettingStore s;
                         s.Load(testsupport::SimkartLogger());
                         s.SetField("300", "4", 0, "Velo");
                         std::string text = s.PartText(0);
                         AppendSettingChecksum(text);
                         const std::string file = p.Home().Path("Velo.LDD");
                         std::ofstream(file, std::ios::binary) << text;
                         p.Ui().ExpectPrompt(PromptKind::OpenFile, file);
                       }),
             [](ProgramWindow& p) {
               EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return p.Item("01 Velo") != nullptr; }, 20000));
               EXPECT_EQ(p.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo");
               EXPECT_EQ(p.Item("01 Speed"), nullptr);
             }),
      // A workbook that renames Speed to Velo: the device holds it and the
      // tree shows "01 Velo".
      Ending(Answering(Prompt(Popup("TreeSendExcel", Way::TreePopup, "Send Zorq Excel file to device", "Simkart", P),
                              PromptKind::OpenFile),
                       [](ProgramWindow& p) {
                         namespace wb = testsupport::workbook;
                         const std::string file = p.Home().Path("Velo.xlsx");
                         wb::Rows rows;
                         rows[1] = {{1, wb::S("Channel")}, {2, wb::S("Line")}, {3, wb::S("Field")}, {4, wb::S("Value")}};
                         rows[2] = {{1, wb::S("Speed")}, {2, wb::N("4")}, {3, wb::N("1")}, {4, wb::S("Velo")}};
                         wb::WriteWorkbook(file, {{"LDD", rows}});
                         return file;
                       }),
             [](ProgramWindow& p) {
               EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return p.Item("01 Velo") != nullptr; }, 20000));
               EXPECT_EQ(p.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo");
               EXPECT_EQ(p.Item("01 Speed"), nullptr);
             }),
      Popup("TreeLoadLatest_1116", Way::TreePopup, "L&oad latest setting for device", "Simkart", M, T(3001000)),
      // A file picked: the logger's popup then offers to remove it again.
      Ending(Answering(Prompt(Popup("TreeSendAfterDownload_1121", Way::TreePopup,
                                    "Select setting to send after download", "Simkart", P),
                              PromptKind::OpenFile),
                       [](ProgramWindow& p) { return FileLogger(p, "AfterDownload"); }),
             [](ProgramWindow& p) {
               road::ClickPopupItem(p.Main().LoggerTree(), p.Item("Simkart"), "Remove setting to send after download");
             }),
      Popup("TreeSendTo_1401", Way::TreePopup, "&Send to", "01 ", M, "There is no other device with CAN channels"),
      // Both taken to their end against known live values on
      // LiveChannelRoad and ValueSettingRoad.
      Popup("TreeCalibrationAutomatic_49011", Way::TreePopup, "Cali&bration automatic", "01 ", W, "fMinMax"),
      Popup("TreeValueSetting_4903", Way::TreePopup, "&Value-setting", "01 ", W, "fGetRealValue"),
      Popup("TreeProperties_1301", Way::TreePopup, "&Properties", "Simkart", W, "fUIProp"),
      // Copied, then pasted onto "02 Rpm": the channel takes Speed's
      // setting, the tree, grid and device show it.
      Ending(Holding(Popup("TreeCopyPaste_8001_8002", Way::TreePopup, "&Copy", "01 Speed", S),
                     [](ProgramWindow& p) { return p.Main().Commands().Tree.CopyNode() != nullptr; }),
             [](ProgramWindow& p) {
               road::ClickPopupItem(p.Main().LoggerTree(), p.Item("02 Rpm"), "&Paste");
               road::Settle();
               EXPECT_NE(p.Item("02 Speed"), nullptr) << TreeShown(p);
               EXPECT_EQ(p.Item("02 Rpm"), nullptr) << TreeShown(p);
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "301", "4", 0), "Speed");
               EXPECT_NE(p.Item("02 Speed"), nullptr) << TreeShown(p);
             }),
      // Cut, then inserted at the other bus: it shows under that bus and
      // the device holds it there after Apply.
      Ending(TwoBuses(Holding(Popup("TreeCutInsert_8003_8004", Way::TreePopup, "C&ut", "03 Bus0_2", S),
                              [](ProgramWindow& p) { return p.Main().Commands().Tree.CutNode() != nullptr; })),
             [](ProgramWindow& p) {
               road::ClickPopupItem(p.Main().LoggerTree(), CanInBus(p, "CAN2"), "&Insert");
               road::Settle();
               EXPECT_EQ(BusShown(p, "Bus0_2"), "CAN2") << TreeShown(p);
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "302", "2", 2), "1");
               EXPECT_EQ(BusShown(p, "Bus0_2"), "CAN2") << TreeShown(p);
             }),
      // Moved to the other bus, the channel shows under it at once; moved
      // again, it goes back; applied, the device holds its bus.
      Ending(TwoBuses(Holding(Popup("TreeMoveToOtherCanBus_1402", Way::TreePopup,
                                    "&Move selected channel to other CAN bus: CAN2", "03 Bus0_2", S),
                              [](ProgramWindow& p) { return BusShown(p, "Bus0_2") == "CAN2"; })),
             [](ProgramWindow& p) {
               road::ClickPopupItem(p.Main().LoggerTree(), ChannelItem(p, "Bus0_2"),
                                    "&Move selected channel to other CAN bus: CAN1");
               road::Settle();
               EXPECT_EQ(BusShown(p, "Bus0_2"), "CAN1") << TreeShown(p);
               road::ClickPopupItem(p.Main().LoggerTree(), ChannelItem(p, "Bus0_2"),
                                    "&Move selected channel to other CAN bus: CAN2");
               road::Settle();
               EXPECT_EQ(BusShown(p, "Bus0_2"), "CAN2") << TreeShown(p);
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "302", "2", 2), "1");
               EXPECT_EQ(BusShown(p, "Bus0_2"), "CAN2") << TreeShown(p);
               EXPECT_EQ(BusShown(p, "Bus1_0"), "CAN2") << TreeShown(p);
             }),
      // Grid popup
      // Copied, then pasted onto the second row: the grid, the tree and,
      // after Apply, the device show Speed's setting there.
      Ending(Holding(Popup("GridCopyPaste_8010_8011", Way::GridPopup, "Copy", "Simkart", S),
                     [](ProgramWindow& p) {
                       return p.Main().Commands().Channels.GridCopyState == TGridCopyState::Copy;
                     }),
             [](ProgramWindow& p) {
               GridRowPopup(p, 1, "Paste");
               road::Settle();
               EXPECT_EQ(GridName(p, 1).toStdString(), "Speed");
               EXPECT_NE(p.Item("02 Speed"), nullptr) << TreeShown(p);
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "301", "4", 0), "Speed");
               EXPECT_EQ(GridName(p, 1).toStdString(), "Speed");
             }),
      Popup("GridSendTo_8018", Way::GridPopup, "&Send to", "Simkart", M, "There is no other device with CAN channels"),
      Ending(TwoBuses(Holding(Popup("GridMoveToOtherCanBus_8017", Way::GridPopup,
                                    "&Move selected channels to other CAN bus: CAN1", "Two Bus Source", S),
                              [](ProgramWindow& p) { return BusShown(p, "Bus1_0") == "CAN1"; })),
             [](ProgramWindow& p) {
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "300", "2", 2), "0");
               EXPECT_EQ(road::DeviceField(p, "301", "2", 2), "1");
               EXPECT_EQ(BusShown(p, "Bus1_0"), "CAN1") << TreeShown(p);
               EXPECT_EQ(BusShown(p, "Bus1_1"), "CAN2") << TreeShown(p);
             }),
      // 25 Hz picked for "Speed": the grid shows it, the device holds its
      // rate code 4 after Apply.
      Filling(Popup("GridSamplingRate_8027", Way::GridPopup, "Change sampling rate", "Simkart", W, "fAskSampling"),
              [](QWidget* w) {
                road::PickFromList(w->findChild<QComboBox*>("RateBox"), "25");
                road::ClickButton(road::ButtonOf(w, "&OK"));
              },
              [](ProgramWindow& p) {
                TChannelGridFrame* grid = p.Main().ChannelGridFrame();
                const auto rate = [&] {
                  return grid->Grid()->model()->index(0, grid->ColOf(SamplingCol)).data().toString().trimmed();
                };
                EXPECT_EQ(rate().toStdString(), "25");
                ApplyShown(p);
                EXPECT_EQ(road::DeviceField(p, "300", "1", 4), "4");
                EXPECT_EQ(rate().toStdString(), "25");
              }),
      // Group 1 ticked for "Speed": the program holds it (the groups are
      // its own, beside the device's setting), also after Apply.
      Filling(Popup("GridGroupMembership_8019", Way::GridPopup, "Change group membership", "Simkart", W,
                    "fChangeChannelGroups"),
              [](QWidget* w) {
                road::ClickIndicator(w->findChild<QCheckBox*>("CheckBox1"));
                road::ClickButton(road::ButtonOf(w, "&OK"));
              },
              [](ProgramWindow& p) {
                const auto group = [&] {
                  TBasicLogger* l = p.Main().ChannelGridFrame()->LoggerOfGrid;
                  return l ? l->Channels()->GetObject(0)->Data.Diverse.InGruppen : -1;
                };
                EXPECT_EQ(group(), 1);
                ApplyShown(p);
                EXPECT_EQ(group(), 1);
              }),
      // "01 Speed" made switchable (channel and recording) in the state
      // given; the first effect is its new state and Apply lit.
      SwitchState(Popup("GridSwitchChannelOff_8029", Way::GridPopup, "Switch channel off", "Simkart", S), 0xC0, 0x40),
      SwitchState(Popup("GridSwitchChannelOn_8028", Way::GridPopup, "Switch channel on", "Simkart", S), 0x00, 0x80),
      SwitchState(Popup("GridSwitchRecordingOff_8026", Way::GridPopup, "Switch recording off", "Simkart", S), 0xC0,
                  0x00),
      SwitchState(Popup("GridSwitchRecordingOn_8025", Way::GridPopup, "Switch recording on", "Simkart", S), 0x80,
                  0xC0),
      // "Bus1_0" reset: named after its place among the CAN channels at
      // once in the grid and the tree, and so on the device after Apply.
      Ending(TwoBuses(Holding(Popup("GridResetCanChannels_8020", Way::GridPopup, "Reset CAN channels",
                                    "Two Bus Source", S),
                              [](ProgramWindow& p) { return p.Start().ApplyEnabled; })),
             [](ProgramWindow& p) {
               EXPECT_EQ(GridName(p, 0).toStdString(), "CAN#1");
               EXPECT_NE(ChannelItem(p, "CAN#1"), nullptr) << TreeShown(p);
               ApplyShown(p);
               EXPECT_EQ(road::DeviceField(p, "300", "4", 0), "CAN#1");
               EXPECT_EQ(road::DeviceField(p, "300", "2", 0), "0");
               EXPECT_EQ(road::DeviceField(p, "300", "2", 2), "1");
             }),
      Popup("GridCalibrationAutomatic_8012", Way::GridPopup, "Calibration automatic", "Simkart", W, "fMinMax"),
      Holding(Popup("GridCopyText_8015", Way::GridPopup, "Copy Text to clipboard", "Simkart", S),
              [](ProgramWindow&) { return !QApplication::clipboard()->text().isEmpty(); }),
      // Keys
      Searching(KeyRow("CtrlF_Search", QKeySequence(Qt::CTRL | Qt::Key_F), "", C, "NA")),
      Holding(KeyRow("CtrlR_RemoveAll", QKeySequence(Qt::CTRL | Qt::Key_R), "", S), TreeEmpty),
      Holding(KeyRow("F6_RemoveAll", QKeySequence(Qt::Key_F6), "", S), TreeEmpty),
      Holding(KeyRow("CtrlG_GroupView", QKeySequence(Qt::CTRL | Qt::Key_G), "", S),
              [](ProgramWindow& p) { return Checked(p, "GroupButton"); }),
      Holding(KeyRow("F2_GroupView", QKeySequence(Qt::Key_F2), "", S),
              [](ProgramWindow& p) { return Checked(p, "GroupButton"); }),
      KeyRow("CtrlAltK_KitSystem", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), "", Q, T(3020100)),
      SingleParameterRow("CtrlAltF10_SingleParameter", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10)),
      // Ctrl+Alt+F10 and F12 switch the console on Linux and never reach
      // the window; the second keys do.
      SingleParameterRow("CtrlShiftF10_SingleParameter", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)),
      KeyRow("CtrlAltF12_RoutingLock", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12), "", M, kRoutingToggled),
      KeyRow("CtrlAltShiftF10_RoutingLock", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10), "", M,
             kRoutingToggled),
      KeyRow("CtrlShiftF12_RoutingLock", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), "", M, kRoutingToggled),
      KeyRow("CtrlD_LastBoard", QKeySequence(Qt::CTRL | Qt::Key_D), "Simkart", W, "fInstrumentBoard"),
      Holding(KeyRow("AltX_Exit", QKeySequence(Qt::ALT | Qt::Key_X), "", S),
              [](ProgramWindow& p) { return p.Main().IsClosed(); }),
      // Toolbar
      Holding(ButtonRow("PollButton", "PollButton", "", S), [](ProgramWindow& p) { return !Checked(p, "PollButton"); }),
      Searching(ButtonRow("SearchButton", "SearchButton", "", C, "NA")),
      Holding(ButtonRow("RemoveSystemButton", "RemoveSystemButton", "Simkart", S), SimkartGone),
      Holding(ButtonRow("RemoveAllButton", "RemoveAllButton", "", S), TreeEmpty),
      ButtonRow("SearchTcpButton", "SearchTCPButton", "", C, "NA"),
      ButtonRow("AutoDownloadButton", "AutoDownloadButton", "", Q, T(1003001)),
      ButtonRow("ConnectionMatrixButton", "ConnectMatrixButton", "Simkart", W, "fConnectionMatrix"),
  };
  // The serial search button scans the ports (its window runs the scan).
  Row serial = ButtonRow("SearchSerialButton", "SearchSerialButton", "", W, "FScanAdd");
  serial.Link = SimLink::Pty;
  serial.Ini = "SearchOnNativeSIO=1\r\n";
  rows.push_back(serial);
  return rows;
}

class CommandTable : public ::testing::TestWithParam<Row> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  // Opens the popup of the tree item and clicks the entry.
  void TreePopup(const Row& r) {
    ASSERT_NE(program->Item(r.Node), nullptr) << r.Node;
    road::ClickPopupItem(program->Main().LoggerTree(), program->Item(r.Node), r.Path[0]);
  }
  // The logger's channels in the grid; the first row's popup.
  void GridPopup(const Row& r) {
    QTreeWidgetItem* channels = program->FindItem([&](QTreeWidgetItem* i) {
      return i->text(0) == "Channels" && i->parent() && i->parent()->text(0).startsWith(r.Node);
    });
    ASSERT_NE(channels, nullptr);
    road::ClickItem(program->Main().LoggerTree(), channels);
    road::Settle();
    ASSERT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
    GridRowPopup(*program, 0, r.Path[0]);
  }
  void Act(const Row& r) {
    switch (r.How) {
      case Way::Menu: road::ClickMenuBar(&program->Main(), r.Path); break;
      case Way::TreePopup: TreePopup(r); break;
      case Way::GridPopup: GridPopup(r); break;
      case Way::Key: {
        program->Main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus && focus->window() == &program->Main() ? focus : &program->Main(), r.Key);
        break;
      }
      case Way::Button: road::ClickToolButton(&program->Main(), r.Path[0]); break;
    }
  }
  std::unique_ptr<ProgramWindow> program;
};

std::string VisibleWindows() {
  std::string all;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) all += " " + w->objectName().toStdString();
  return all;
}

TEST_P(CommandTable, TheCommandHasItsFirstEffect) {
  const Row& r = GetParam();
  if (r.What == Effect::NotHere) GTEST_SKIP() << r.Why;
  testsupport::ProgramWindowOptions options;
  options.Link = r.Link;
  options.ExtraIni = r.Ini;
  if (r.SpeedMode >= 0) options.Loggers = {SimkartLoggerWithSpeedSwitchable(r.SpeedMode)};
  if (r.TwoBuses) options.Loggers = {TwoBusLogger()};
  // The serial search scans the ports in the program's own window.
  options.ScanWindow = r.Link == SimLink::Pty;
  program = std::make_unique<ProgramWindow>(options);
  if (r.SearchAgain)
    SetReSearchWindow([](QWidget*, TReSearch&) { return TReSearch::TResult::Cancel; });
  program->Main().resize(1280, 960);
  ASSERT_TRUE(program->WaitForLogger());
  road::Settle();
  if (*r.Node) {
    ASSERT_NE(program->Item(r.Node), nullptr) << r.Node;
    road::ClickItem(program->Main().LoggerTree(), program->Item(r.Node));
    road::Settle();
  }
  platform::ScriptedUi& ui = program->Ui();
  const std::string text = TextOf(r.Text);
  ModalWatch watch(r.What == Effect::Window ? QString::fromStdString(text) : QString());
  std::unique_ptr<road::WhenShown> window;
  switch (r.What) {
    case Effect::Window:
      // A window by its object name, or by its caption where it has no name.
      window = std::make_unique<road::WhenShown>(
          [name = QString::fromStdString(text)](QWidget* w) { return w->objectName() == name || w->windowTitle() == name; },
          [&r](QWidget* w) {
        if (r.Fill) {
          r.Fill(w);
          return;
        }
        if (auto* d = qobject_cast<QDialog*>(w)) {
          d->reject();
        } else {
          w->close();
        }
      });
      break;
    case Effect::Question: ui.ExpectQuestion(r.End ? platform::Answer::Yes : platform::Answer::No, text); break;
    case Effect::Message: ui.ExpectMessage(text); break;
    case Effect::Prompt:
      ui.ExpectPrompt(r.Kind, r.Answer ? std::optional<std::string>(r.Answer(*program)) : std::nullopt);
      break;
    case Effect::Command: program->Sim().ClearReceivedFrames(); break;
    default: break;
  }
  if (r.Script) r.Script(*program);
  if (!r.ThenMessage.empty()) ui.ExpectMessage(r.ThenMessage);
  Act(r);
  const auto holds = [&] {
    switch (r.What) {
      case Effect::Window: return window->Done();
      case Effect::Question:
      case Effect::Message:
      case Effect::Prompt: return ui.Pending() == 0u;
      case Effect::Command: {
        const auto frames = program->Sim().ReceivedFrames();
        return std::any_of(frames.begin(), frames.end(), [&](const auto& f) { return f.Command == text; });
      }
      case Effect::Seen: return r.Holds(*program);
      default: return false;
    }
  };
  const bool firstEffect = testsupport::ProcessEventsUntil(holds, 15000);
  EXPECT_TRUE(firstEffect)
      << r.Name << ": " << text << "; windows:" << VisibleWindows() << "; tree:" << TreeShown(*program) << "; unexpected: " << program->Unexpected()
      << "; closed:" << watch.Closed();
  EXPECT_EQ(watch.Closed(), "") << r.Name;
  road::Settle();
  if (r.End && firstEffect) {
    r.End(*program);
    road::Settle();
    EXPECT_EQ(ViewsDiffer(*program), "") << TreeShown(*program);
  }
  if (program->Main().IsClosed()) {
    EXPECT_EQ(program->Unexpected(), "");
    program->EndWindows();
  }
}

// The commands that need a connected system, tried once on a logger read
// from a file: message 1000008 and nothing else.
TEST(CommandTableWithoutConnection, CommandsNeedingAConnectedSystemSayTheLoggerIsNotConnected) {
  TempFolder folder;
  const std::string file = folder.File("Filekart.LDD");
  {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    s.SetField("200", "1", 0, "Filekart");
    // A whole file, with its checksum line, as the program saves one.
    std::string text = s.PartText(0);
    AppendSettingChecksum(text);
    std::ofstream(file, std::ios::binary) << text;
  }
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  options.Args = {file};
  ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Filekart") != nullptr; }, 20000));
  road::ClickItem(program.Main().LoggerTree(), program.Item("Filekart"));
  road::Settle();
  const std::vector<std::vector<QString>> paths = {{"&View", "&ASCII"},
                                                   {"&View", "&Text values", "&Digits"},
                                                   {"&View", "&Text values", "&Physical"},
                                                   {"&View", "Tren&d"}};
  for (const auto& path : paths) {
    program.Ui().ExpectMessage(TextOf(T(1000008)));
    road::ClickMenuBar(&program.Main(), path);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0u; }, 5000))
        << path.back().toStdString();
    EXPECT_EQ(VisibleWindows().find("frmGraphic"), std::string::npos) << VisibleWindows();
  }
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace CommandTableRoadTestFile
