// Files dropped onto the main window, by their extension: setting files
// open, a measurement folder opens its settings, one download folder or raw
// file goes to the decompression, table files need to come alone; other
// names, missing names and other URLs are ignored.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include "app/DroppedFiles.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace DroppedFilesTestFile {

class DroppedFiles : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    // The window's own communication, with no link to search.
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n[Special]\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    for (const char* f : {"a.LDD", "b.ddd", "r.000", "x.txt", "t1.TBL", "t2.tbl", "m.MES/z.LDD", "m.MES/x.ldd",
                          "m.MES/y.DDD", "m.MES/notes.txt", "d1.DL/bank.000", "d2.DL/bank.000"})
      testsupport::WriteFile(home.Path(std::string("drop/") + f), "x");
    hooks.OpenSettingFile = [this](const std::string& f) {
      calls.push_back("open " + Name(f));
      return true;
    };
    hooks.DecompressFolder = [this](const std::string& f) { calls.push_back("folder " + Name(f)); };
    hooks.DecompressFile = [this](const std::string& f) { calls.push_back("file " + Name(f)); };
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  std::string Path(const std::string& name) { return home.Path("drop/" + name); }
  std::string Name(const std::string& path) {
    const std::string base = home.Path("drop/");
    return path.rfind(base, 0) == 0 ? path.substr(base.size()) : path;
  }
  testsupport::TempHome home;
  std::vector<std::string> calls;
  TDropHooks hooks;
};

TEST_F(DroppedFiles, TheDropRulesByExtension) {
  TfMarvekMain main({});
  const std::string oneDl = "Please drop only one .DL-folder at a time!";
  const std::string oneTbl = SettingsServices().TranslatorText(4006001);
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> calls;
    std::string message;
  } rows[] = {
      {{"a.LDD"}, {"open a.LDD"}, ""},
      {{"b.ddd"}, {"open b.ddd"}, ""},
      // Setting files of a measurement: ".LDD" first, then ".DDD".
      {{"m.MES"}, {"open m.MES/x.ldd", "open m.MES/z.LDD", "open m.MES/y.DDD"}, ""},
      {{"d1.DL"}, {"folder d1.DL"}, ""},
      {{"r.000"}, {"file r.000"}, ""},
      {{"d1.DL", "d2.DL"}, {}, oneDl},
      // What came before the second name stays done; the rest is skipped.
      {{"b.ddd", "r.000", "a.LDD"}, {"open b.ddd"}, oneDl},
      {{"t1.TBL", "t2.tbl"}, {}, oneTbl},
      // A single table file outside the tree does nothing.
      {{"t1.TBL"}, {}, ""},
      {{"x.txt", "missing.LDD", "nofolder.MES"}, {}, ""},
  };
  for (const auto& r : rows) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    if (!r.message.empty()) ui.ExpectMessage(r.message);
    calls.clear();
    std::vector<std::string> names;
    for (const auto& n : r.names) names.push_back(Path(n));
    DropFiles(main.Start(), names, nullptr, hooks);
    EXPECT_EQ(calls, r.calls) << r.names.front();
    EXPECT_EQ(ui.Pending(), 0u) << r.names.front();
    EXPECT_EQ(ui.History().size(), r.message.empty() ? 0u : 1u) << r.names.front();
  }
}

TEST_F(DroppedFiles, TheWindowTakesLocalFilesOnly) {
  // A setting file, and raw data whose setting lies beside it.
  testsupport::WriteFile(Path("a.LDD"), simfix::Ldd("basic.LDD"));
  testsupport::WriteFile(Path("r.LDD"), simfix::Ldd("basic.LDD"));
  TfMarvekMain main({});
  // The decompression's dialog is closed as soon as it shows.
  std::vector<std::string> dialogs;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      dialogs.push_back(w->objectName().toStdString());
      w->close();
    }
  });
  closer.start();
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &event);
    return enter.isAccepted();
  };
  EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(Path("a.LDD")))}));
  EXPECT_FALSE(drop({QUrl("https://example.org/b.LDD")}));
  EXPECT_TRUE(drop({QUrl("https://example.org/c.LDD"), QUrl::fromLocalFile(QString::fromStdString(Path("r.000")))}));
  closer.stop();
  // The setting file is a logger of the window now; the raw file went to the decompression.
  EXPECT_EQ(main.Start().OpenedFiles, std::vector<std::string>{Path("a.LDD")});
  EXPECT_EQ(dialogs, std::vector<std::string>{"fManualDecompress"});
}

}  // namespace DroppedFilesTestFile
