// A software dashboard opened from the main window's menu: its file
// dialogs (the program's own, answered by typing a name) start in the
// "SoftDash" folder of the user data folder, made when a fresh account has
// none; a name typed without extension is saved as a board file, and Load
// opens a board typed by its name; a board saved there is a template of
// the dashboard menu; a meter's dialog names its kind as the program spells
// it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/Translator.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace DashboardRoadTestFile {

namespace fs = std::filesystem;
using testsupport::SimLink;

class Dashboard : public ::testing::TestWithParam<SimLink> {};

// The dashboard menu's items below "Create &New", "&Load last used" and the
// separator.
std::vector<std::string> Templates(QWidget& main) {
  std::vector<std::string> names;
  auto* menu = main.findChild<QMenu*>("DashboardMenu");
  if (!menu) return {"<no dashboard menu>"};
  const QList<QAction*> actions = menu->actions();
  for (int i = 3; i < actions.size(); ++i) names.push_back(actions[i]->text().toStdString());
  return names;
}

TEST_P(Dashboard, SaveAsAndLoadStartInTheBoardFolderAndASavedBoardBecomesATemplate) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  ASSERT_TRUE(Translator);
  const std::string folder = Translator->UserDataPath() + "SoftDash";
  // A fresh account: no board folder yet.
  ASSERT_FALSE(fs::exists(folder)) << folder;
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  QString meterCaption;
  bool boardShown = false;
  auto& ui = program.Ui();
  // Saved as "Track", then as "Track2"; "Track.BRD" loaded again.
  road::SeenDialog saved, savedAgain, loaded;
  QString titleSaved, titleLoaded;
  ui.ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::SaveFile);
  ui.ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::SaveFile);
  ui.ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::OpenFile);
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    boardShown = true;
    // A 120 degree meter dropped from the toolbar; its dialog is cancelled.
    road::WhenShown meter(road::Named("fObIns_Meter"), [&](QWidget* d) {
      meterCaption = d->windowTitle();
      road::ClickButton(road::ButtonOf(d, "&Cancel"));
    });
    // The drag enters the board's panel, moves and drops, as the toolbar's drag does.
    road::DropInstrument(w, 1);
    EXPECT_TRUE(meter.Done());
    const struct Step {
      const char* item;
      road::SeenDialog& seen;
      const char* typed;
    } steps[] = {{"Save &as", saved, "Track"}, {"Save &as", savedAgain, "Track2"}, {"&Load", loaded, "Track.BRD"}};
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.item) + " " + step.typed);
      road::WhenShown dialog(road::AFileDialog(), road::TypeFileName(step.seen, step.typed));
      road::ClickMenuBar(w, {"&File", step.item});
      EXPECT_TRUE(dialog.Done());
      (&step.seen == &loaded ? titleLoaded : titleSaved) = w->windowTitle();
    }
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(boardShown);

  // "Parameters of" and the kind: one conversion, the degree sign once.
  EXPECT_EQ(meterCaption, QString::fromUtf8("Parameters of 120\xC2\xB0Meter"));
  // The dialogs were asked to start in the board folder, which now exists,
  // and showed it.
  std::vector<std::string> starts;
  for (const auto& shown : ui.History())
    if (shown.prompt) starts.push_back(shown.start);
  // (a prompt's start: its folder, "|", its file name)
  EXPECT_EQ(starts, (std::vector<std::string>{folder + "|", folder + "|", folder + "|"}));
  for (const road::SeenDialog* seen : {&saved, &savedAgain, &loaded}) {
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, folder);
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_regular_file(folder + "/Track.BRD"));
  EXPECT_TRUE(fs::is_regular_file(folder + "/Track2.BRD"));
  // The window's title names the board last saved, then the board loaded.
  EXPECT_TRUE(titleSaved.endsWith("-  Track2")) << titleSaved.toStdString();
  EXPECT_TRUE(titleLoaded.endsWith("-  Track")) << titleLoaded.toStdString();
  // The boards saved there are templates of the dashboard menu.
  EXPECT_EQ(Templates(program.Main()), (std::vector<std::string>{"Track", "Track2"}));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, Dashboard, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const ::testing::TestParamInfo<SimLink>& i) {
                           return i.param == SimLink::Tcp ? std::string("Tcp") : std::string("Pty");
                         });

}  // namespace DashboardRoadTestFile
