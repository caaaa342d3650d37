// The table page: its buttons, a refused CSV file, unloading, the outside
// editor started on a temporary file that goes again, and saving.
#include "editors/logger/TableFrame.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "platform/UiService.h"
#include "settings/KanalWertePtr.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace TableFrameTestFile {

// Sets up a table page on a logger object that is only marked as connected, with scripted dialogs
// and a recorder in place of the outside program. Table 3 has two entries and no type bits, so the
// page offers load, show, unload and save until a test changes it.
class TablePage : public ::testing::Test {
 protected:
  void SetUp() override {
    logger = std::make_unique<TBasicLogger>(&source, 0xF0, false);
    logger->Setting.LoggerSetting.Comm.Adresse = 0xF0;  // its tables are sent
    logger->fConnected = TConnected::Via_Comm;
    TLoggerTable t;
    t.Name = "Gear";
    t.Number = 3;
    t.Count = 2;
    t.MaxEntries = 16;
    t.Resolution = 16;
    t.ContentsRead = true;
    t.Calc.M1 = 1;
    KP_Extend(t.Values, 4);
    logger->Setting.TableSetting.push_back(t);
    frame = std::make_unique<TTableFrame>();
    // A short life lets a test wait for the removal of the temporary file.
    frame->TempFileLifeMs = 20;
    // The hook notes whether the file exists at the moment of the start, because the page deletes
    // it soon afterwards.
    TTableFrame::RunProgramProc = [this](const std::string& program, const std::vector<std::string>& args) {
      started.push_back(program);
      arguments = args;
      existedAtStart = !args.empty() && std::filesystem::exists(args[0]);
    };
  }
  void TearDown() override {
    frame.reset();
    // The hook is static and captures this fixture, so it must not outlast the test.
    TTableFrame::RunProgramProc = nullptr;
  }
  // The page is given the address of this vector element; adding tables after SetData could move
  // it and leave the page with a dangling pointer.
  TLoggerTable& Table() { return logger->Setting.TableSetting[0]; }
  // Keeps only the posted communication events and returns their codes in the order they were
  // posted.
  std::vector<std::int64_t> Codes() {
    std::vector<std::int64_t> c;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == kMsgCommEvent) c.push_back(w);
    return c;
  }

  // Members are destroyed in reverse order, so the logger goes before the data source it points
  // to, and the UI scope ends before the scripted UI it refers to.
  dsfix::ProgramFolders program;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerDataSource source;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TTableFrame> frame;
  std::vector<std::string> started, arguments;
  bool existedAtStart = false;
};

TEST_F(TablePage, ShowsTheTableAndItsCommands) {
  Table().Number = 0;
  frame->SetData(logger.get(), &Table());
  EXPECT_EQ(frame->Values["Number"]->text(), "1");
  EXPECT_EQ(frame->Values["Name"]->text(), "Gear");
  EXPECT_TRUE(frame->LoadButton->isEnabled());
  EXPECT_TRUE(frame->UnloadButton->isEnabled());
  EXPECT_TRUE(frame->SaveButton->isEnabled());
  Table().Number = 240;
  // The buttons are worked out in SetData, so a changed number takes effect with this call. From
  // 240 on, loading and unloading are off, while showing stays possible because the table has
  // entries.
  frame->SetData(logger.get(), &Table());
  EXPECT_FALSE(frame->LoadButton->isEnabled());
  EXPECT_FALSE(frame->UnloadButton->isEnabled());
  EXPECT_TRUE(frame->ShowButton->isEnabled());
  frame->SetData(nullptr, nullptr);
  EXPECT_FALSE(frame->ShowButton->isEnabled());
}

TEST_F(TablePage, TheBoxStandsCentredTenPixelsFromTheTop) {
  frame->SetData(logger.get(), &Table());
  frame->show();
  auto* box = frame->findChild<QGroupBox*>();
  ASSERT_NE(box, nullptr);
  for (int width : {700, 1001}) {
    SCOPED_TRACE(width);
    frame->resize(width, 500);
    // The new width reaches the layout only when events are processed.
    QApplication::processEvents();
    EXPECT_EQ(box->y(), 10);
    // Integer centres of odd and even widths can differ by one pixel.
    EXPECT_LE(std::abs(box->geometry().center().x() - frame->rect().center().x()), 1);
  }
}

// The table has type 0, so it lacks the interpolate bit. After the refusal the table is unchanged,
// no event is posted and each pause of the search has been matched by a resume.
TEST_F(TablePage, ACsvFileForATableThatDoesNotInterpolateIsRefused) {
  frame->SetData(logger.get(), &Table());
  const TLoggerTable before = Table();
  testsupport::WriteFile(services.Tables() + "map.csv", "0;1\n1;2\n");
  ui.ExpectPrompt(platform::PromptKind::OpenFile, services.Tables() + "map.csv");
  ui.ExpectMessage("CSV-Tables are only allowed for interpolating tables!");
  frame->LoadButtonClick();
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(Table(), before);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(services.Pushes, services.Pops);
}

TEST_F(TablePage, UnloadingTable251KeepsItsName) {
  Table().Number = 251;
  frame->SetData(logger.get(), &Table());
  frame->UnloadButtonClick();
  EXPECT_EQ(Table().Name, "Gear");
  EXPECT_TRUE(Table().HasToBeSend);
  EXPECT_EQ(Table().Count, 0);
  // Unloading posts exactly one communication event.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000}));
  // The page refreshes its own figures; no second SetData is needed.
  EXPECT_EQ(frame->Values["Current entries"]->text(), "0");
}

TEST_F(TablePage, TheOutsideEditorGetsATemporaryFileThatGoesAgain) {
  for (const char* name : {"Gear", "a/b"}) {
    SCOPED_TRACE(name);
    Table().Name = name;
    // The recorder appends program names, so the list is emptied to count the starts of this pass
    // alone.
    started.clear();
    frame->SetData(logger.get(), &Table());
    frame->ShowButtonClick();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(arguments.size(), 1u);
    const std::filesystem::path file(arguments[0]);
    // The folder path ends in a separator, and parent_path strips it, leaving the tables folder
    // itself.
    EXPECT_EQ(file.parent_path(), std::filesystem::path(services.Tables()).parent_path());
    EXPECT_EQ(file.filename().string(), std::string("Temp__") + (std::string(name) == "a/b" ? "a_b" : name) + ".TBL");
    EXPECT_TRUE(existedAtStart);
    EXPECT_NE(started[0].find("Nucket"), std::string::npos);
    // The file is removed from the event loop, so events must run while waiting; 3000 ms leaves
    // ample room over the 20 ms life.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !std::filesystem::exists(file); }, 3000));
  }
  // One pause and one resume of the search for each of the two names.
  EXPECT_EQ(services.Pushes, 2);
  EXPECT_EQ(services.Pops, 2);
}

TEST_F(TablePage, SavingWritesTheTableFile) {
  frame->SetData(logger.get(), &Table());
  const std::string target = services.Tables() + "Saved.TBL";
  ui.ExpectPrompt(platform::PromptKind::SaveFile, target);
  // Saving is possible for this plain table because the fixture sets the address to 0xF0 and the
  // table has entries.
  frame->SaveButtonClick();
  EXPECT_TRUE(ui.Unexpected().empty());
  std::ifstream in(target);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[400]"), std::string::npos) << text.str();

  // A file that cannot be written: reported, nothing else.
  ui.ExpectPrompt(platform::PromptKind::SaveFile, services.Tables() + "no/such/folder/x.TBL");
  // The folders in the chosen path do not exist, so the file cannot be opened and the page must
  // report it.
  ui.ExpectMessage("Error saving file ");
  frame->SaveButtonClick();
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace TableFrameTestFile
