// The main window's DBC import: converted by the real converter into the
// private working folder, signals picked in the window, placed into the
// selected logger's free CAN inputs; no setting file of the user touched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CanDbCommands.h"
#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/FileHelpers.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace CanDbCommandsTestFile {

namespace fs = std::filesystem;

// Runs `act` on the modal window of that name once it is open.
void WhenOpen(const char* name, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->objectName() == name) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

class CanDbCommandTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    // The program folder is the build's, where the converter lies.
    platform::SetExecutablePathForTesting(std::string(TELVANO_BIN_DIR) + "/telvano");
    testsupport::WriteFile(GetDataFolder() + "Mivo.ini", "[ALL]\r\nDATA_DRV=" + home.Path("d/") + "\r\n");
    fs::create_directories(home.Path("d/LDDFiles"));
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    logger.Setting.ChannelSetting.emplace().SetLength(3);
    for (int i = 0; i < 3; ++i) {
      TLoggerChannel& d = (*logger.Channels())[i]->Data;
      d.Status.Typ = 4;
      d.Status.Resolution = 16;
      d.Status.SubTyp = 0x100 | 0x8000 | 0x800 | 0xC0;
      d.Name.Name = "free" + std::to_string(i);
    }
    hooks.SelectedLogger = [this] { return &logger; };
    hooks.Refresh = [this] { ++refreshed; };
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  testsupport::TempHome home;
  TBasicLogger logger{nullptr, 0, false};
  TCanDbCommandHooks hooks;
  int refreshed = 0;
};

TEST_F(CanDbCommandTest, DbcImportPlacesPickedSignalsAndKeepsTheUsersFiles) {
  if (!fs::exists(std::string(TELVANO_BIN_DIR) + "/Dexorn.so")) GTEST_SKIP() << "Dexorn.so not built";
  const std::string dbc = home.Path("cars/Engine.dbc");
  testsupport::WriteFile(dbc,
                         "BO_ 256 Engine: 8 ECU\r\n"
                         " SG_ Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" X\r\n"
                         " SG_ Gear : 4|8@1+ (1,0) [0|0] \"\" X\r\n");
  const std::string beside = home.Path("cars/Engine.LDD");
  const std::string setting = Translator->LDDPath() + "Engine.LDD";
  testsupport::WriteFile(beside, "the user's own");
  testsupport::WriteFile(setting, "a setting file");

  WhenOpen("fGetDBCName", [&](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText(QString::fromStdString(dbc));
    WhenOpen("fCanDBSelect", [](QWidget* picker) {
      picker->findChild<QPushButton*>("SelectAllButton")->click();
      picker->findChild<QPushButton*>("btnOk")->click();
    });
    w->findChild<QPushButton*>("btnOk")->click();
  });
  ASSERT_TRUE(DbcImportCommand(hooks));
  EXPECT_EQ(refreshed, 1);
  const T_Channels& c = *logger.Channels();
  EXPECT_EQ(c[0]->Data.Name.Name.str(), "Speed");
  EXPECT_EQ(c[0]->Data.Params.P1, 256);
  EXPECT_EQ(c[0]->Data.Params.P2, 0x1008);
  EXPECT_EQ(c[1]->Data.Name.Name.str(), "Gear");
  EXPECT_EQ(c[1]->Data.FixFormula.FixDivi, 16);
  EXPECT_EQ(c[1]->Data.Calc.MaskValue, 0xFF0);
  EXPECT_EQ(c[2]->Data.Name.Name.str(), "free2");
  EXPECT_EQ(testsupport::ReadFile(beside), "the user's own");
  EXPECT_EQ(testsupport::ReadFile(setting), "a setting file");
  EXPECT_EQ(GetLastDBCFile(), dbc);
}

TEST_F(CanDbCommandTest, WithoutALoggerTheTextAsksForOne) {
  hooks.SelectedLogger = [] { return static_cast<TBasicLogger*>(nullptr); };
  platform::ScriptedUi ui;
  ui.ExpectMessage("Select a logger in the tree first!").ExpectMessage("Select a logger in the tree first!");
  platform::ScopedUi scope(ui);
  EXPECT_FALSE(DbcImportCommand(hooks));
  EXPECT_FALSE(DbcExportCommand(hooks, 1, false));
  EXPECT_EQ(ui.History().size(), 2u);
}

}  // namespace CanDbCommandsTestFile
