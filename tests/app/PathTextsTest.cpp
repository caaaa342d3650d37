// A path put into a text the program shows: the path is UTF-8, the shown
// text Windows-1252, so a folder with "ü" or "é" must come out of the
// message box as the user named it, not as "MÃ¼ller".
#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/SiblingPrograms.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerDataSource.h"
#include "frame/widgets/WidgetServices.h"
#include "live/TeleServerRun.h"
#include "platform/UiService.h"
#include "settings/Setting.h"
#include "tests/app/ProcessState.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"

namespace PathTextsTestFile {

namespace fs = std::filesystem;

// The last message a scripted service was shown, as the widget side decodes it.
std::string LastShown(const platform::ScriptedUi& ui) {
  const auto history = ui.History();
  return history.empty() ? std::string() : WidgetText(history.back().text).toStdString();
}

// A message shown through the service: `show` runs with `folder` (UTF-8,
// existing) while a scripted service expects one message.
std::string ShownBy(const std::function<void(const std::string& folder)>& show, const std::string& folder) {
  platform::ScriptedUi ui;
  ui.ExpectMessage();
  platform::ScopedUi scoped(ui);
  show(folder);
  EXPECT_EQ(ui.Pending(), 0u);
  return LastShown(ui);
}

struct Row {
  const char* name;
  // Makes the program show its message for `folder`; returns the shown text
  // decoded as the user sees it.
  std::function<std::string(const std::string& folder)> shown;
  // What the text must hold, built from the folder by hand.
  std::function<std::vector<std::string>(const std::string& folder)> holds;
};

class PathTexts : public apptest::ProcessStateTest {
 protected:
  testsupport::TempHome home;
};

TEST_F(PathTexts, APathInAShownTextComesOutAsTheUserNamedIt) {
  const Row rows[] = {
      {"update program missing from the program folder",
       [](const std::string& folder) {
         return ShownBy(
             [](const std::string& f) {
               TSiblingPrograms programs;
               programs.Hooks().ProgramFolder = [f] { return f + "/"; };
               EXPECT_FALSE(programs.StartDownloader());
             },
             folder);
       },
       [](const std::string& folder) { return std::vector<std::string>{"not in the program folder " + folder + "/!"}; }},
      {"telemetry viewer missing from its folder",
       [](const std::string& folder) {
         return ShownBy([](const std::string& f) { EXPECT_FALSE(StartViewer(0, f)); }, folder);
       },
       [](const std::string& folder) { return std::vector<std::string>{"File " + folder + "/Kirrow.exe not found!"}; }},
      {"setting file that cannot be written",
       [](const std::string& folder) {
         return ShownBy(
             [](const std::string& f) {
               TLDataSourceFile file(f + "/No such folder/Kart.LDD");
               TSetting setting;
               EXPECT_FALSE(file.WriteLoggerSetting(setting));
             },
             folder);
       },
       [](const std::string& folder) {
         return std::vector<std::string>{"Error writing file: " + folder + "/No such folder/Kart.LDD!"};
       }},
      // The reason a helper gives names the file as a path.
      {"setting that cannot be saved, with the reason",
       [](const std::string& folder) {
         return ShownBy(
             [](const std::string& f) {
               TLoggerDataSource source;
               TSetting setting;
               EXPECT_FALSE(source.WriteSettingToFile(setting, f + "/No such folder/Kart.LDD"));
             },
             folder);
       },
       [](const std::string& folder) {
         return std::vector<std::string>{"cannot create a temporary file in " + folder + "/No such folder/"};
       }},
      // The real main window: File > Load logger from file with a file
      // that holds no setting.
      {"file that is no setting, opened through the File menu",
       [](const std::string& folder) {
         testsupport::ProgramWindowOptions options;
         options.Link = testsupport::SimLink::None;
         testsupport::ProgramWindow program(options);
         EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
         const std::string file = folder + "/Noise.LDD";
         testsupport::WriteFile(file, "no setting here\r\n");
         platform::ScriptedUi& ui = program.Ui();
         ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
         ui.ExpectMessage("Can not load file");
         road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
         EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
         EXPECT_EQ(program.Unexpected(), "");
         // One message, which says why.
         std::string shown;
         for (const auto& s : ui.History())
           if (!s.prompt) shown += WidgetText(s.text).toStdString() + "\n";
         return shown;
       },
       [](const std::string& folder) {
         return std::vector<std::string>{"Can not load file " + folder + "/Noise.LDD!"};
       }},
      // The real main window started with an event folder: its status bar.
      {"event folder in the status bar",
       [](const std::string& folder) {
         testsupport::ProgramWindowOptions options;
         options.Link = testsupport::SimLink::None;
         options.Args = {"/EVENT:" + folder + "/Race", "/MASTERNAME:Road"};
         testsupport::ProgramWindow program(options);
         EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
         std::string shown;
         for (QLabel* label : program.Main().findChildren<QLabel*>())
           if (label->text().startsWith("Event:")) shown = label->text().toStdString();
         EXPECT_EQ(program.Unexpected(), "");
         return shown;
       },
       [](const std::string& folder) { return std::vector<std::string>{"Event: " + folder + "/Race"}; }},
  };
  // "ü" and "é" as the file system has them (UTF-8).
  const std::string folder = home.Path("M\xC3\xBCller/Caf\xC3\xA9");
  fs::create_directories(folder);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string shown = r.shown(folder);
    for (const std::string& part : r.holds(folder)) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    // Never the bytes of the path read as Windows-1252.
    EXPECT_EQ(shown.find("M\xC3\x83\xC2\xBC"), std::string::npos) << shown;
  }
}

}  // namespace PathTextsTestFile
