// The stream options window offscreen: its grid shows the scratch list,
// its buttons and keys edit it, and only OK saves.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <filesystem>

#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "recorded/forms/StreamOptions.h"
#include "settings/LoggerChannel.h"
#include "settings/SettingTextWriter.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/recorded/ProgramRun.h"

namespace StreamOptionsWindowTestFile {

namespace fs = std::filesystem;


// Drives real forms through button clicks and key events, then compares channel names in order.
// The fixture gives each test a logger with three channels, and a form built from that logger
// holds the list being edited. Saved state is checked from outside the form, through the list
// file, the show flag and a freshly loaded TStreamOptions. Answers to dialogs must be arranged
// before the click that opens them, because that click does not return until the dialog is done.
QApplication& App() {
  // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
  // static.
  static int argc = 1;
  static char name[] = "test_recorded";
  static char* argv[] = {name, nullptr};
  // The platform plugin is chosen when QApplication is constructed, so this must come first; a
  // value already set wins.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt allows one application object per process, so an existing one is reused.
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) app = new QApplication(argc, argv);
  return *app;
}

// Grows the list by one and fills the new last entry; numbering is redone after each addition.
void AddChannel(T_Channels& list, const std::string& name, std::int32_t typ, std::int32_t id) {
  list.SetLength(list.Count() + 1);
  TLoggerChannel& d = list[list.Count() - 1]->Data;
  d.Name.Name = name;
  d.Status.Typ = typ;
  if (typ & (ChTypCanIn | ChTypCanOut)) d.Status.SubTyp = 3531;
  d.Status.Sampling = 100;
  d.Status.MainSampling = 100;
  d.Status.Resolution = 16;
  d.Params.P1 = id;
  list.NumberChannels();
}

std::vector<std::string> Names(const T_Channels& list) {
  std::vector<std::string> n;
  for (int i = 0; i < list.Count(); ++i) n.push_back(list[i]->Data.Name.Name.str());
  return n;
}

// Battery is analog, so it shows whether the form filters by type. The scoped member comes after
// ui and is therefore destroyed before it.
class StreamOptionsWindow : public ::testing::Test {
 protected:
  StreamOptionsWindow() : logger(nullptr, 0, false) {
    App();
    T_Channels& own = logger.Setting.ChannelSetting.emplace();
    AddChannel(own, "EngineSpeed", ChTypCanIn, 0x100);
    AddChannel(own, "Battery", ChTypAnalog, 0);
    AddChannel(own, "Throttle", ChTypCanOut, 0x200);
  }
  std::string ListFile() { return folders.System() + "/LddFiles/AdditionalStreamChannels.LDD"; }
  // The reference points into the form's own list and is valid only while that form lives.
  const T_Channels& Shown(TfStreamOptions& f) { return *f.ListLogger().Setting.ChannelSetting; }
  recfix::ProgramFolders folders;
  TBasicLogger logger;
  // A dialog no test has scripted fails the test.
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scoped{ui};
};

// The inner scope destroys the form, so the last check sees the mark after closing.
TEST_F(StreamOptionsWindow, ShowsTheLoggersCanChannelsFirstAndShadesThemWhileOpen) {
  {
    TfStreamOptions form(&logger, "/m/Run5.MES/Run5");
    EXPECT_TRUE(MarkOrgChannels);
    EXPECT_EQ(form.windowTitle().toStdString(), "Decompress options for stream logger   Run5");
    EXPECT_EQ(Names(Shown(form)), (std::vector<std::string>{"EngineSpeed", "Throttle"}));
    EXPECT_EQ(form.ChannelGridFrame->LoggerOfGrid, &form.ListLogger());
    EXPECT_EQ(form.ChannelGridFrame->Grid()->model()->rowCount(), 2);
  }
  EXPECT_FALSE(MarkOrgChannels);
}

TEST_F(StreamOptionsWindow, ButtonsAndKeysEditTheListAndOnlyOkSaves) {
  T_Channels other;
  AddChannel(other, "Fresh", ChTypCanIn, 0x400);
  std::vector<std::string> lines;
  WriteChannelsToStrings(other, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteBytes(folders.File("other.LDD"), text);
  // Starting from false lets the same flag prove both outcomes: still false after Cancel, true
  // after OK.
  SetShowStreamOptions(false);
  {
    TfStreamOptions form(&logger, "");
    form.AddButton->click();
    ui.ExpectPrompt(platform::PromptKind::OpenFile, folders.File("other.LDD"), "Load setting");
    form.Button1->click();
    // Two names come from the logger, CAN from the add button and Fresh from the loaded file,
    // appended in that order.
    EXPECT_EQ(Names(Shown(form)), (std::vector<std::string>{"EngineSpeed", "Throttle", "CAN", "Fresh"}));
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(form.ChannelGridFrame->Grid(), &insert);
    EXPECT_EQ(Shown(form).Count(), 5);
    // The rows picked in the grid (its cursor row counts as picked).
    for (int i = 0; i < 5; ++i) form.ListLogger().Setting.ChannelSetting->GetObject(i)->Data.Selected = false;
    // Index 2 is CAN and index 4 the row just inserted by key; removing both moves Fresh from 3 to
    // 2.
    form.ListLogger().Setting.ChannelSetting->GetObject(2)->Data.Selected = true;
    form.ListLogger().Setting.ChannelSetting->GetObject(4)->Data.Selected = true;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form.ChannelGridFrame->Grid(), &del);
    EXPECT_EQ(Names(Shown(form)), (std::vector<std::string>{"EngineSpeed", "Throttle", "Fresh"}));
    // Ticked before Cancel so that a leaked change would show in the flag.
    form.ShowOptionsBox->setChecked(true);
    form.btnCancel->click();
  }
  EXPECT_FALSE(fs::exists(ListFile()));
  EXPECT_FALSE(GetShowStreamOptions());
  {
    TfStreamOptions form(&logger, "");
    form.AddButton->click();
    form.ShowOptionsBox->setChecked(true);
    form.btnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(GetShowStreamOptions());
  TStreamOptions stored;
  stored.Load(nullptr);
  // Only the channel added in the second form is stored: the logger's own two are left out, and
  // nothing survives from the cancelled form.
  EXPECT_EQ(Names(stored.Channels), (std::vector<std::string>{"CAN"}));
  // Zero pending means the scripted file prompt was really used.
  EXPECT_EQ(ui.Pending(), 0u);
}

// Runs `act` on the modal window of that name once it is open.
void WhenOpen(const char* name, std::function<void(QWidget*)> act) {
  // On the heap because it must outlive this function; it removes itself after firing on the right
  // window.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // Only the pointer is captured for name, so the text must outlive the timer; string literals do.
  QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->objectName() == name) {
      // Stopped before act runs, since act may open another modal window whose event loop would
      // fire this timer again.
      timer->stop();
      // Deferred deletion keeps the timer, and with it this lambda's captures, alive while act
      // runs.
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

TEST_F(StreamOptionsWindow, LoadCanDbAddsThePickedSignalsAndWritesNothingBesideTheDbcFile) {
  if (!fs::exists(std::string(TELVANO_BIN_DIR) + "/Dexorn.so")) GTEST_SKIP() << "Dexorn.so not built";
  const std::string dbc = folders.File("cars/Body.dbc");
  fs::create_directories(folders.File("cars"));
  // One message, 512 (0x200), with an unsigned 8-bit signal at bit 0, factor 1 and offset 0.
  WriteBytes(dbc, "BO_ 512 Body: 8 ECU\r\n SG_ DoorOpen : 0|8@1+ (1,0) [0|0] \"\" X\r\n");
  TfStreamOptions form(&logger, "/m/Run5.MES/Run5");
  WhenOpen("fGetDBCName", [&](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText(QString::fromStdString(dbc));
    // Armed before OK is clicked below, because that click opens the picker and waits in it.
    WhenOpen("fCanDBSelect", [](QWidget* picker) {
      picker->findChild<QPushButton*>("SelectAllButton")->click();
      picker->findChild<QPushButton*>("btnOk")->click();
    });
    w->findChild<QPushButton*>("btnOk")->click();
  });
  form.LoadButton->click();
  // The picked signal is appended after the logger's channels.
  EXPECT_EQ(Names(Shown(form)), (std::vector<std::string>{"EngineSpeed", "Throttle", "DoorOpen"}));
  EXPECT_FALSE(fs::exists(folders.File("cars/Body.LDD")));
  EXPECT_FALSE(fs::exists(folders.Measure() + "/DBC_Import.CAL"));
}




}  // namespace StreamOptionsWindowTestFile
