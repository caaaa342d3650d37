// A setting file opened as a file logger, removed from the tree (selected,
// Delete) and opened again in the same run, each way a user has: File >
// Load logger from file (through the real open-file dialog, the name typed
// and Enter), File > Recent files, and a second start of the program that
// hands the name over. A recent entry of a file that is open shows its
// logger instead of opening it twice.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "app/LoggerTree.h"
#include "frame/widgets/WidgetServices.h"
#include "platform/InstanceGuard.h"
#include "tests/road/UserInput.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/ProgramWindow.h"

namespace ReopenFileLoggerRoadTestFile {

using testsupport::SimLink;

bool IsFileLogger(QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger; }

int FileLoggerCount(testsupport::ProgramWindow& program) {
  int n = 0;
  program.FindItem([&](QTreeWidgetItem* i) { return IsFileLogger(i) && ++n < 0; });
  return n;
}

bool FileLoggerShows(testsupport::ProgramWindow& program) {
  return testsupport::ProcessEventsUntil([&] { return FileLoggerCount(program) == 1; }, 10000);
}

// The file logger's node selected and Delete pressed: it leaves the tree.
void RemoveFileLogger(testsupport::ProgramWindow& program) {
  QTreeWidget* tree = program.Main().LoggerTree();
  // The window's keys reach it while it is the active one (again, after a
  // dialog closed).
  program.Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Main()));
  road::ClickItem(tree, program.FindItem(IsFileLogger));
  QTest::keyClick(tree, Qt::Key_Delete);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return FileLoggerCount(program) == 0; }, 10000));
}

// Answers the open-file dialog as a user does: the dialog opens in the
// folder of the file; its name is typed, and Enter pressed once the dialog
// offers Open (again while the name completion takes the key).
void TypeFileName(QFileDialog* dialog, const std::string& file) {
  const std::filesystem::path path(file);
  EXPECT_EQ(dialog->directory().path().toStdString() + "/", path.parent_path().string() + "/");
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
  QPushButton* open = box ? box->button(QDialogButtonBox::Open) : nullptr;
  if (road::Usable(name) && open) {
    road::TypeInto(name, QString::fromStdString(path.filename().string()));
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return open->isEnabled(); }, 10000));
    for (int n = 0; n < 3 && dialog->isVisible(); ++n) {
      QTest::keyClick(name, Qt::Key_Return);
      testsupport::ProcessEventsUntil([&] { return !dialog->isVisible(); }, 2000);
    }
  }
  if (dialog->isVisible()) {
    ADD_FAILURE() << "the open-file dialog did not take the name";
    dialog->reject();
  }
}

class ReopenFileLoggerRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(ReopenFileLoggerRoad, ARemovedFileLoggerOpensAgainByLoadRecentAndAFurtherStart) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // In the folder the open dialog starts in (the settings folder of the
  // data folder).
  const std::string file = program.DataFolder() + "LDDFiles/mysetting.LDD";
  {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    s.SetField("200", "1", 0, "Filekart");
    // A whole file, with its checksum line, as the program saves one.
    std::string text = s.PartText(0);
    AppendSettingChecksum(text);
    testsupport::WriteFile(file, text);
  }

  // File > Load through the program's own open-file dialog.
  {
    TQtUiService widgets;
    platform::ScopedUi real(widgets);
    road::WhenShown answer([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                           [&](QWidget* w) { TypeFileName(static_cast<QFileDialog*>(w), file); });
    road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
    EXPECT_TRUE(answer.Done());
  }
  ASSERT_TRUE(FileLoggerShows(program));
  ASSERT_TRUE(program.Item("Filekart") != nullptr);

  // Removed, then loaded again.
  RemoveFileLogger(program);
  program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
  road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
  EXPECT_TRUE(FileLoggerShows(program)) << "File > Load";

  // Removed, then opened from the recent files.
  const QString entry = "&1 " + QString::fromStdString(file);
  RemoveFileLogger(program);
  road::ClickMenuBar(&program.Main(), {"&File", "Recent &files", entry});
  EXPECT_TRUE(FileLoggerShows(program)) << "File > Recent files";

  // Removed, then handed over by a further start of the program, which
  // finds this one running.
  RemoveFileLogger(program);
  {
    platform::InstanceGuard running("PREVINST:telvano");
    ASSERT_TRUE(running.IsFirst());
    QProcess further;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    further.setProcessEnvironment(env);
    further.start(QString(TELVANO_BIN_DIR) + "/telvano", {QString::fromStdString(file)});
    ASSERT_TRUE(further.waitForStarted(10000));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return further.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(further.exitCode(), 0);
  }
  EXPECT_TRUE(FileLoggerShows(program)) << "a further start";

  // The file is open: its recent entry shows its logger, and opens nothing.
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  road::ClickMenuBar(&program.Main(), {"&File", "Recent &files", entry});
  QTreeWidgetItem* current = program.Main().LoggerTree()->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(IsFileLogger(current)) << current->text(0).toStdString();
  EXPECT_EQ(FileLoggerCount(program), 1);
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, ReopenFileLoggerRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace ReopenFileLoggerRoadTestFile
