// The manual decompression window offscreen: its "..." buttons ask through
// the UI service, and Decompress normalises first and runs on the second
// press.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/UiService.h"
#include "recorded/forms/ManualDecompress.h"
#include "settings/Setting.h"
#include "tests/support/TempFolder.h"

namespace ManualDecompressWindowTestFile {

namespace fs = std::filesystem;


// Clicks the buttons of TfManualDecompress offscreen and compares its line edits, its dialog
// result and the calls that reach the decompression. The fixture prepares a folder with a setting
// and a bank, and a TManualDecompress whose decompression function just records its arguments; the
// window is built from such an object. click() runs the handler before it returns, so prompts and
// messages are queued first. App has to run before the first widget exists.
QApplication& App() {
  // QApplication keeps referring to argc and argv for as long as it lives, hence the statics.
  static int argc = 1;
  static char name[] = "test_recorded";
  static char* argv[] = {name, nullptr};
  // Qt reads this when the application object is created, so it must be set before; a platform
  // chosen outside wins.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt allows one application object per process, so one that another test made is reused.
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) app = new QApplication(argc, argv);
  return *app;
}

class ManualDecompressWindow : public ::testing::Test {
 protected:
  ManualDecompressWindow() {
    App();
    fs::create_directories(dir.Path() + "/raw");
    WriteBytes(raw + ".LDD", "setting");
    WriteBytes(raw + ".000", "bank");
    fields.LocalDownload = TDownloadType::dtDataDir;
    fields.EventPath = dir.Path() + "/ev/";
    // Returning true lets the window close as accepted; the arguments are joined with "|" so that
    // one comparison covers them.
    fields.DecompressFromSettingFile = [this](const std::string& ldd, const std::string& r, const std::string& main,
                                              TDownloadInfo&) {
      calls.push_back(ldd + "|" + r + "|" + main);
      return true;
    };
  }
  std::string Text(QLineEdit* e) { return e->text().toStdString(); }

  TempFolder dir;
  std::string raw = dir.Path() + "/raw/DATA01";
  TManualDecompress fields;
  std::vector<std::string> calls;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  // Declared after ui, so it is undone before ui is destroyed.
  platform::ScopedUi scoped{ui};
};

TEST_F(ManualDecompressWindow, ButtonsAskThroughTheUiServiceAndFillTheFields) {
  TfManualDecompress form(fields);
  ui.ExpectPrompt(platform::PromptKind::OpenFile, raw + ".LDD", "Logger-setting-file");
  form.OvcAttachedButton1->click();
  EXPECT_EQ(Text(form.LDDEdit), raw + ".LDD");
  EXPECT_EQ(Text(form.RawEdit), raw);
  // Data-folder mode: the raw folder "raw" names the measurement in it.
  EXPECT_EQ(Text(form.MainEdit), dir.Path() + "/raw/raw");

  // The rows share one window and their order matters: the cancelled prompt must leave the ".000"
  // of the row before it.
  struct Row {
    std::optional<std::string> answer;
    std::string rawEdit;
  } rows[] = {
      {raw + ".001", raw},
      {raw + ".000", raw + ".000"},
      {std::nullopt, raw + ".000"},  // cancelled: unchanged
      {"C:\\x\\DATA02.001", "C:/x/DATA02"},  // a stored "\" is read as "/"
  };
  for (const Row& r : rows) {
    ui.ExpectPrompt(platform::PromptKind::OpenFile, r.answer, "rawfiles");
    form.OvcAttachedButton2->click();
    EXPECT_EQ(Text(form.RawEdit), r.rawEdit);
  }

  ui.ExpectPrompt(platform::PromptKind::SaveFile, "/d/Data/Run5.txt", "decompressed data");
  form.OvcAttachedButton3->click();
  EXPECT_EQ(Text(form.MainEdit), "/d/Data/Run5");
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(ManualDecompressWindow, PromptsStartInTheFoldersOfTheDownloadMode) {
  // An object of its own with two different start folders. The prompts are all cancelled, since
  // just their starting points are compared.
  TManualDecompress m;
  m.OpenFolder = "/tmp-folder/";
  m.SaveFolder = "/data-folder/";
  TfManualDecompress form(m);
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  ui.ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt);
  form.OvcAttachedButton1->click();
  form.OvcAttachedButton2->click();
  form.OvcAttachedButton3->click();
  ASSERT_EQ(ui.History().size(), 3u);
  EXPECT_EQ(ui.History()[0].start, "/tmp-folder/|");
  EXPECT_EQ(ui.History()[1].start, "/tmp-folder/|");
  EXPECT_EQ(ui.History()[2].start, "/data-folder/|");
}

TEST_F(ManualDecompressWindow, FirstPressCorrectsTheNameSecondDecompresses) {
  fields.LDDEdit = raw + ".LDD";
  fields.RawEdit = raw;
  fields.MainEdit = dir.Path() + "/Run5";
  TfManualDecompress form(fields);
  ui.ExpectMessage();
  // The name has no .Mes folder yet, so this press corrects it and stops before the decompression.
  form.DecompressButton->click();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Text(form.MainEdit), dir.Path() + "/Run5.Mes/Run5");
  EXPECT_TRUE(form.DecompressButton->isEnabled());
  EXPECT_NE(form.result(), QDialog::Accepted);

  // No message is queued now, so a dialog at this press fails the test.
  form.DecompressButton->click();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], raw + ".LDD|" + raw + "|" + dir.Path() + "/Run5.Mes/Run5");
  EXPECT_TRUE(fs::is_directory(dir.Path() + "/Run5.Mes"));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.DecompressButton->isEnabled());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(ManualDecompressWindow, AFolderThatCannotBeMadeKeepsTheWindowOpen) {
  fields.LDDEdit = raw + ".LDD";
  fields.RawEdit = raw;
  // The name already has its final form, so the first press gets as far as making the folder,
  // which fails because "missing" does not exist.
  fields.MainEdit = dir.Path() + "/missing/Run5.MES/Run5";
  TfManualDecompress form(fields);
  ui.ExpectMessage("Run5.MES");
  form.DecompressButton->click();
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.DecompressButton->isEnabled());
}

TEST_F(ManualDecompressWindow, TheRootStaysAFolderOfItsOwn) {
  // Where a drive was kept, "/" is: "/Run5" becomes "/Run5.Mes/Run5".
  fields.LDDEdit = raw + ".LDD";
  fields.RawEdit = raw;
  fields.MainEdit = "/Run5";
  TfManualDecompress form(fields);
  ui.ExpectMessage();
  // One press is enough: it stops after the correction, before a folder would be made in the real
  // root.
  form.DecompressButton->click();
  EXPECT_EQ(Text(form.MainEdit), "/Run5.Mes/Run5");
}


}  // namespace ManualDecompressWindowTestFile
