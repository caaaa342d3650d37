/*
 * Drives the communication settings window offscreen of any real device: an in-memory ini is shown
 * in the controls, changed by hand or by simulated keys, collected with GetData into Model and
 * written to a second ini. A second group of tests runs the whole dialog through
 * OpenCommParamsDialog with scripted answers, and checks what lands in the ini file, in the board
 * folder and on the screen. Its last test starts this same program again as a helper process that
 * listens for the message sent on a restarting OK.
 */
#include "editors/logger/EditCommParams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "frame/widgets/NumEdit.h"
#include "editors/logger/CommParamsDialog.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "settings/MyMemIniFile.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/support/TestSupport.h"

namespace EditCommParamsTestFile {

// The window is filled from `ini`, while the write test stores into `out`; keeping them apart
// means a value read from `out` was really written and not just left over from SetUp.
class EditCommParamsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ini.WriteString("COM", "WINCOM_PORT", "5,2");
    ini.WriteString("COM", "WINDTXBAUD5", "19200");
    ini.WriteString("COM", "SearchAdress", "0,18");
    ini.WriteString("COM", "TCP IP Adresses", "010.000.0.07,,,,,,,,");
    ini.WriteInteger("Decompressor", "Minimum Run Length", 125);
    window = std::make_unique<TFEditCommParams>();
    // The port queries are replaced before SetData fills the controls, so labels and rate lists
    // follow these fixed answers and not the ports of the machine: port 5 is a fast adapter of
    // kind 2, port 2 is kind 4.
    window->Model.PortKind = [](int p) { return p == 5 ? 2 : p == 2 ? 4 : 1; };
    window->Model.FtdiFast = [](int p) { return p == 5; };
    window->SetData(ini);
  }
  TMyMemIniFile ini{"", true};
  TMyMemIniFile out{"", true};
  std::unique_ptr<TFEditCommParams> window;
};

TEST_F(EditCommParamsWindow, ControlsShowTheSettings) {
  auto& w = *window;
  EXPECT_EQ(w.ComBox[0]->currentText(), "COM 5");
  EXPECT_EQ(w.ComBox[1]->currentText(), "COM 2");
  EXPECT_EQ(w.ComBox[2]->currentText(), "None");
  // The label comes from PortKind and FtdiFast together: port 5 gives "USB F", port 2 gives "USB
  // A".
  EXPECT_EQ(w.TypeLabel[0]->text(), "USB F");
  EXPECT_EQ(w.TypeLabel[1]->text(), "USB A");
  // The stored 19200 is shown as "1.5 M" on the fast port 5, so the text in the box is not the
  // number in the ini. Port 2 offers a single rate.
  EXPECT_EQ(w.DtxComboBox[0]->currentText(), "1.5 M");
  EXPECT_EQ(w.DtxComboBox[1]->count(), 1);
  // SetUp stores no rate for port 2 and no divide times, so 38400, 2 and 5 are the defaults. A row
  // without a port has no rate selected at all.
  EXPECT_EQ(w.ComComboBox[1]->currentText(), "38400");
  EXPECT_EQ(w.ComComboBox[2]->currentIndex(), -1);
  EXPECT_EQ(w.DevideMinEdit->text(), "2");
  EXPECT_EQ(w.DevideSecEdit->text(), "5");
  EXPECT_EQ(w.ComBox[0]->count(), 256);
  EXPECT_FALSE(w.AnalyzerWriteBox->isEnabled());
  EXPECT_FALSE(w.DataTimeoutEdit->isEnabled()) << "timings locked until the password";
  // Filling the controls must not count as an edit, although it sets many of them.
  EXPECT_FALSE(w.Model.Changed);
  for (auto& [a, b] : w.AdCheck) EXPECT_EQ(b->isChecked(), a == 0 || a == 18) << a;
  EXPECT_EQ(w.AdCheck.size(), 45u);
}

TEST_F(EditCommParamsWindow, UserChangesReachTheModel) {
  auto& w = *window;
  // A duplicate port goes back to "None" after the message.
  platform::ScriptedUi ui;
  ui.ExpectMessage("One COM number can be used only once!");
  platform::ScopedUi scoped(ui);
  // Index 2 must name a port another row already holds. The handler is called by hand because
  // setCurrentIndex does not emit the signal Qt keeps for a user's choice.
  w.ComBox[3]->setCurrentIndex(2);
  w.ComBoxChange(3);
  EXPECT_EQ(w.ComBox[3]->currentText(), "None");
  EXPECT_TRUE(w.Model.Changed);
  EXPECT_EQ(ui.Pending(), 0u);

  // The two divide boxes exclude each other, and setChecked emits toggled but not clicked, so the
  // rule has to hang on the change of state. The start/stop box is left ticked at the end, which
  // the written "1" below relies on.
  w.DevideOnOffBox->setChecked(true);
  w.DevideStartStopBox->setChecked(true);
  EXPECT_FALSE(w.DevideOnOffBox->isChecked());
  w.DevideOnOffBox->setChecked(true);
  EXPECT_FALSE(w.DevideStartStopBox->isChecked()) << "and the other way round";
  w.DevideStartStopBox->setChecked(true);
  EXPECT_FALSE(w.DevideOnOffBox->isChecked());
  w.AnalyzerReadBox->setChecked(true);
  EXPECT_TRUE(w.AnalyzerWriteBox->isEnabled());
  w.AnalyzerWriteBox->setChecked(true);
  // Writing depends on reading: taking the tick from the read box must both untick and disable the
  // write box, or a hidden choice would remain.
  w.AnalyzerReadBox->setChecked(false);
  EXPECT_FALSE(w.AnalyzerWriteBox->isChecked());
  EXPECT_FALSE(w.AnalyzerWriteBox->isEnabled());
  emit w.TCPIPAdressEdit[0]->editingFinished();
  EXPECT_EQ(w.TCPIPAdressEdit[0]->text(), "10.0.0.7");

  // "1 M" on the fast adapter.
  w.DtxComboBox[0]->setCurrentIndex(4);
  // Selecting the entry in code does not emit activated, so the signal is sent by hand as a user's
  // choice would send it.
  emit w.DtxComboBox[0]->activated(4);
  // Two steps in this order: GetData takes the controls into the model, then GetDataAndWrite
  // stores the model. Without the first, the edits above would not all be in what is written.
  w.GetData();
  w.Model.GetDataAndWrite(out);
  // The ports were given as "5,2" and come back in ascending order. The rate is stored under the
  // port number, not the row, so WINDTXBAUD5 still belongs to COM 5.
  EXPECT_EQ(out.ReadString("COM", "WINCOM_PORT", ""), "2,5");
  EXPECT_EQ(out.ReadString("COM", "WINDTXBAUD5", ""), "921600");
  EXPECT_EQ(out.ReadString("COM", "TCP IP Adresses", ""), "10.0.0.7,,,,,,,,");
  EXPECT_EQ(out.ReadInteger("Decompressor", "Minimum Run Length", 0), 125);
  EXPECT_EQ(out.ReadString("COM", "SearchAdress", ""), "0,18");
  EXPECT_EQ(out.ReadString("Decompressor", "DivideByStartStopTable", ""), "1");
}

// The whole-number options take only what their Integer holds: a typo past
// 32 bits is not taken, so the option stored is the number shown; a letter
// is not taken either.
// An address typed into a row is cleaned on each way of leaving the field
// (Tab, Enter, OK straight from the field: the window's GetData after the
// modal run), and the model holds it as the field then shows it. Inputs
// cleaned by hand: each part between dots keeps its digits and loses its
// leading zeros while more than one digit is left.
TEST_F(EditCommParamsWindow, AnAddressIsCleanedOnEveryWayOfLeavingIt) {
  // In the last input the parts are "1", "", "02", "x3" and "000": the empty part drops out, "02"
  // loses its zero, "x3" its letter, and "000" is cut down to one zero, giving 1.2.3.0.
  const std::pair<const char*, const char*> inputs[] = {
      {"127.000.0.001", "127.0.0.1"},
      {"192.168.001.010", "192.168.1.10"},
      {"010.000.0.07", "10.0.0.7"},
      {"1..02.x3.000", "1.2.3.0"},
  };
  // Tab and Enter make the field report that editing has ended. In the third way the field keeps
  // the focus, so GetData itself has to do the cleaning.
  const std::pair<const char*, std::function<void(TFEditCommParams&, QLineEdit*)>> ways[] = {
      {"Tab", [](TFEditCommParams&, QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); }},
      {"Enter", [](TFEditCommParams&, QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); }},
      {"OK", [](TFEditCommParams& w, QLineEdit*) { w.GetData(); }},
  };
  auto& w = *window;
  w.show();
  w.activateWindow();
  // Keyboard focus needs an active window, and a field on a hidden page cannot take it; hence the
  // wait and the page change before any key is sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Pages->setCurrentIndex(2);
  QLineEdit* field = w.TCPIPAdressEdit[1];
  for (const auto& [way, leave] : ways) {
    for (const auto& [typed, cleaned] : inputs) {
      SCOPED_TRACE(std::string(way) + " " + typed);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, typed);
      // The field holds the raw text until it is left, so the cleaning is not done key by key.
      ASSERT_EQ(field->text().toStdString(), typed);
      leave(w, field);
      EXPECT_EQ(field->text().toStdString(), cleaned) << "shown";
      // For the "OK" way this is a second GetData, which must leave the cleaned address as it is.
      w.GetData();
      EXPECT_EQ(w.Model.TcpRows[1].Address, cleaned) << "held";
      EXPECT_TRUE(w.Model.Changed);
    }
  }
  EXPECT_EQ(w.TCPIPAdressEdit[0]->text().toStdString(), "010.000.0.07") << "a field never left stays as given";
  w.GetData();
  EXPECT_EQ(w.Model.TcpRows[0].Address, "010.000.0.07");
}

TEST_F(EditCommParamsWindow, AWholeNumberOptionTakesOnlyWhatItsIntegerHolds) {
  auto& w = *window;
  // Digits are taken one by one while the number fits. For 2147483648 the first nine digits give
  // 214748364; the final 8 would exceed 2147483647 by one and is refused. Of the eleven nines,
  // nine fit.
  const struct {
    const char* typed;
    const char* shown;
    int held;
  } rows[] = {{"99999999999", "999999999", 999999999}, {"2147483648", "214748364", 214748364},
              {"20x002", "20002", 20002}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    for (TNumEdit* field : {w.PortSettEdit, w.PortDatenEdit}) {
      field->selectAll();
      QTest::keyClicks(field, r.typed);
      EXPECT_EQ(field->text().toStdString(), r.shown);
    }
    w.GetData();
    EXPECT_EQ(w.Model.SettingPort, r.held);
    EXPECT_EQ(w.Model.DataPort, r.held);
  }
}

// Model.Changed is what leads to the question and the restart on OK, so options outside the
// communication itself must leave it false. click() is used because it acts as a user does.
TEST_F(EditCommParamsWindow, OnlyCommunicationBoxesMarkAChange) {
  auto& w = *window;
  w.AutoAnalyzerBox->click();
  w.DLCheck.back().second->click();
  EXPECT_FALSE(w.Model.Changed);
  w.SerialBox->click();
  EXPECT_TRUE(w.Model.Changed);
}

TEST_F(EditCommParamsWindow, OkEndsTheModalRun) {
  // The click is queued before RunModal blocks and is delivered by the modal event loop. Queued
  // afterwards it would never come, as RunModal would not return.
  QTimer::singleShot(0, window.get(), [this] { window->OkButton->click(); });
  EXPECT_TRUE(window->RunModal());
  QTimer::singleShot(0, window.get(), [this] { window->CancelButton->click(); });
  EXPECT_FALSE(window->RunModal());
}


TEST(EditCommParamsGeometry, AStoredSizeSurvivesReopening) {
  // Declared first, so it outlives both windows, which store their geometry when destroyed.
  testsupport::TempHome home;
  {
    TFEditCommParams w;
    EXPECT_TRUE(w.UseDefaultGeometry);
    EXPECT_EQ(w.width(), 784) << "nothing stored: the designed size";
    EXPECT_EQ(w.height(), 564);
    w.setGeometry(30, 40, 700, 500);
    w.show();
  }  // destroyed: the geometry is stored
  TFEditCommParams again;
  EXPECT_FALSE(again.UseDefaultGeometry);
  EXPECT_EQ(again.width(), 700);
  EXPECT_EQ(again.height(), 500);
}

// Runs the dialog with its real ini file and board folder, both placed in temporary folders.
class CommParamsDialogRun : public ::testing::Test {
 protected:
  void TearDown() override { SetCommParamsDialog({}); }
  // Runs the whole dialog; `act` works the window, then OK is clicked.
  bool Run(std::function<void(TFEditCommParams&)> act) {
    // The timer fires inside the dialog's modal loop, where the window is found among the visible
    // top-level widgets. If none is found, OK is not clicked and the run does not end.
    QTimer::singleShot(0, [act] {
      for (auto* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TFEditCommParams*>(w); f && f->isVisible()) {
          act(*f);
          f->OkButton->click();
        }
    });
    // The result is true when the accepted changes call for a restart, false when they were merely
    // stored.
    return OpenCommParamsDialog();
  }
  // The board templates lie in the documents folder: a private one.
  TempFolder docs;
  // Members are built in this order: the folder first, then the environment that points to it,
  // then the program folders. They are undone in reverse.
  ScopedEnv home{"HOME", docs.Path().c_str()};
  ScopedEnv documents{"XDG_DOCUMENTS_DIR", (docs.Path() + "/Documents").c_str()};
  dsfix::ProgramFolders program;
};

TEST_F(CommParamsDialogRun, OkAfterOnlyTheAnalyzerBoxWritesWithoutAsking) {
  platform::ScriptedUi ui;  // no question
  platform::ScopedUi scoped(ui);
  // This flag lives outside the fixture, so it is set here to keep the result independent of
  // earlier tests.
  SearchModeOverrideActive = false;
  EXPECT_FALSE(Run([](TFEditCommParams& w) { w.AutoAnalyzerBox->click(); }));
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Special", "AutoAnalyzer", false));
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(CommParamsDialogRun, ACommunicationChangeIsAskedAndRestarts) {
  platform::ScriptedUi ui;
  ui.ExpectQuestion(platform::Answer::Yes);
  platform::ScopedUi scoped(ui);
  EXPECT_TRUE(Run([](TFEditCommParams& w) { w.TCPBox->click(); }));
  EXPECT_TRUE(GetTCPCommunication());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(CommParamsDialogRun, DeleteRemovesTheBoardAndItsKeyAfterTheQuestion) {
  const std::string folder = Translator->UserDataPath() + "SoftDash/";
  // The path must begin with the temporary folder. ASSERT stops the test here, before it creates
  // or deletes boards in the user's own documents.
  ASSERT_EQ(folder.rfind(docs.Path(), 0), 0u) << folder;
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Race.BRD") << "x";
  std::ofstream(folder + "notes.txt") << "x";
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Race", 0x4052);
  TFEditCommParams w;
  w.SetData(*ParamHandler->IniFile);
  // Just the .BRD file becomes a row, notes.txt does not. Column 1 holds the board's name, column
  // 2 the text of its hot key.
  ASSERT_EQ(w.SoftDashGrid->rowCount(), 1);
  EXPECT_EQ(w.SoftDashGrid->item(0, 1)->text(), "Race");
  EXPECT_FALSE(w.SoftDashGrid->item(0, 2)->text().isEmpty());
  w.SoftDashGrid->setCurrentCell(0, 1);
  platform::ScriptedUi ui;
  // The answers are used up in order: the first delete is refused, the second confirmed.
  ui.ExpectQuestion(platform::Answer::No).ExpectQuestion(platform::Answer::Yes);
  platform::ScopedUi scoped(ui);
  w.DeleteBoardClick();
  EXPECT_TRUE(std::filesystem::exists(folder + "Race.BRD")) << "No keeps the board";
  w.DeleteBoardClick();
  EXPECT_FALSE(std::filesystem::exists(folder + "Race.BRD"));
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Race", 0), 0);
  EXPECT_EQ(w.SoftDashGrid->rowCount(), 0);
  EXPECT_EQ(ui.Pending(), 0u);
}

// A board is found by its extension in any case, in the list and on
// "&Delete" alike: the board goes with its hot key and does not come back.
TEST_F(CommParamsDialogRun, DeleteFindsTheBoardWhateverTheCaseOfItsExtension) {
  const std::string folder = Translator->UserDataPath() + "SoftDash/";
  ASSERT_EQ(folder.rfind(docs.Path(), 0), 0u) << folder;
  std::filesystem::create_directories(folder);
  // Lap.txt shares its name with Lap.Brd, so it shows whether the extension is really checked,
  // both when listing and when deleting.
  for (const char* file : {"x.brd", "Lap.Brd", "Lap.txt", "Race.BRD"}) std::ofstream(folder + file) << "x";
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "x", 0x4052);
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Race", 0x4053);
  TFEditCommParams w;
  w.SetData(*ParamHandler->IniFile);
  // Compared as a set, because the order of files in a folder is not fixed.
  auto names = [&] {
    std::set<std::string> n;
    for (int r = 0; r < w.SoftDashGrid->rowCount(); ++r) n.insert(w.SoftDashGrid->item(r, 1)->text().toStdString());
    return n;
  };
  ASSERT_EQ(names(), (std::set<std::string>{"x", "Lap", "Race"}));
  // The rounds share one window and one folder, so `left` shrinks from row to row.
  const struct {
    const char* name;
    const char* file;
    std::set<std::string> left;
  } rows[] = {
      {"x", "x.brd", {"Lap", "Race"}},
      {"Lap", "Lap.Brd", {"Race"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto items = w.SoftDashGrid->findItems(QString::fromStdString(r.name), Qt::MatchExactly);
    // The set above would hide a second "Lap" row made from Lap.txt; exactly one matching cell
    // rules that out.
    ASSERT_EQ(items.size(), 1);
    w.SoftDashGrid->setCurrentCell(items[0]->row(), 1);
    platform::ScriptedUi ui;
    ui.ExpectQuestion(platform::Answer::Yes);
    platform::ScopedUi scoped(ui);
    QTest::mouseClick(w.DeleteButton, Qt::LeftButton);
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + r.file));
    EXPECT_EQ(names(), r.left);
  }
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "x", 0), 0);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Race", 0), 0x4053);
  EXPECT_TRUE(std::filesystem::exists(folder + "Race.BRD"));
  EXPECT_TRUE(std::filesystem::exists(folder + "Lap.txt"));
}

TEST_F(CommParamsDialogRun, ADoubleClickEditsTheHotKeyWrittenOnOk) {
  const std::string folder = Translator->UserDataPath() + "SoftDash/";
  ASSERT_EQ(folder.rfind(docs.Path(), 0), 0u) << folder;
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Track.BRD") << "x";
  std::string asked;
  // These hooks are static and must be set before Run, which opens a window of its own. They
  // replace the key's text and the key prompt with fixed answers.
  TFEditCommParams::HotKeyText = [](int key) { return "K" + std::to_string(key); };
  TFEditCommParams::AskHotKey = [&](const std::string& caption, int& key) {
    asked = caption;
    key = 0x2074;
    return true;
  };
  EXPECT_FALSE(Run([](TFEditCommParams& w) {
    // A failing ASSERT leaves only this lambda; Run still clicks OK, so the dialog ends.
    ASSERT_EQ(w.SoftDashGrid->rowCount(), 1);
    emit w.SoftDashGrid->cellDoubleClicked(0, 1);
    // 0x2074 is 8308 in decimal, which the text hook turns into "K8308".
    EXPECT_EQ(w.SoftDashGrid->item(0, 2)->text(), "K8308");
  }));
  // The hooks outlive the test, and AskHotKey refers to the local `asked`, so they must be cleared
  // before it goes out of scope.
  TFEditCommParams::HotKeyText = nullptr;
  TFEditCommParams::AskHotKey = nullptr;
  EXPECT_EQ(asked, "Track");
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Track", 0), 0x2074);
}

TEST_F(CommParamsDialogRun, TheChosenGraphicIsPreviewed) {
  const std::string file = program.File("me.bmp");
  QPixmap(4, 3).save(QString::fromStdString(file), "BMP");
  TFEditCommParams w;
  w.SetData(*ParamHandler->IniFile);
  EXPECT_TRUE(w.PreviewImage->pixmap().isNull());
  platform::ScriptedUi ui;
  ui.ExpectPrompt(platform::PromptKind::OpenFile, file);
  platform::ScopedUi scoped(ui);
  // The browse button has no member of its own, so it is found by its text and by sharing a parent
  // with the graphic's edit field.
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == "..." && b->parentWidget() == w.GraphicEdit->parentWidget()) b->click();
  EXPECT_EQ(w.GraphicEdit->text().toStdString(), file);
  EXPECT_EQ(w.PreviewImage->pixmap().width(), 4);
  EXPECT_EQ(ui.Pending(), 0u);
}

// The helper program: a listening dashboard window that prints each
// message it gets and ends after the first (or after a generous limit).
int RunDashboardListener(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  platform::MessageWindow window("TfrmMivo", [&](const platform::WindowMessage& m) -> std::int64_t {
    // Output to a pipe is buffered, so each line is flushed for the waiting test to see it.
    std::printf("got=%u other=%d\n", m.Msg, m.FromOtherProgram ? 1 : 0);
    std::fflush(stdout);
    // Quitting is queued, so the handler returns its answer before the event loop ends.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return 0;
  });
  // Listening has to succeed before "listening" is printed, since the test takes that word as the
  // sign that the window can be found. On failure the helper ends and the test sees the word
  // missing.
  if (!window.ListenForOtherPrograms()) return 3;
  std::printf("listening\n");
  std::fflush(stdout);
  QTimer::singleShot(20000, &app, &QCoreApplication::quit);
  app.exec();
  return 0;
}

TEST_F(CommParamsDialogRun, ARestartingOkTellsTheDashboardProgramOfAnotherProcess) {
  // A private runtime folder, shared with the helper through the environment.
  const std::string runtime = docs.Path() + "/runtime";
  std::filesystem::create_directories(runtime);
  // The XDG rules require the runtime folder to be accessible to its owner alone.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // Set before the helper starts, because a child process takes over the environment as it is at
  // that moment.
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.c_str()};
  QProcess helper;
  helper.start(QCoreApplication::applicationFilePath(), {"--listen-as-dashboard"});
  std::string out;
  // Events are processed while waiting for the helper. The wait also ends when the helper stops
  // early, so the next check fails with its output instead of running into the time limit.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
    helper.waitForReadyRead(1);
    out += helper.readAllStandardOutput().toStdString();
    return out.find("listening") != std::string::npos || helper.state() == QProcess::NotRunning;
  }));
  ASSERT_NE(out.find("listening"), std::string::npos) << out;
  ASSERT_NE(platform::FindWindowOfOtherProgram("TfrmMivo"), 0);

  platform::ScriptedUi ui;
  ui.ExpectQuestion(platform::Answer::Yes);
  platform::ScopedUi scoped(ui);
  EXPECT_TRUE(Run([](TFEditCommParams& w) { w.TCPBox->click(); }));
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    return helper.state() == QProcess::NotRunning || helper.waitForFinished(1);
  }));
  // Output still buffered after the helper's exit is collected here; "other=1" shows that the
  // message was recognised as coming from another process.
  out += helper.readAllStandardOutput().toStdString();
  EXPECT_NE(out.find("got=1318 other=1"), std::string::npos) << out;
}

}  // namespace EditCommParamsTestFile
