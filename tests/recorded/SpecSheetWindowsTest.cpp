// The data sheet's user entry, the choice of a permanent sheet and the
// quick info: their rules directly, and the windows offscreen with
// scripted answers.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/PermanentFile.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "recorded/PermanentSheets.h"
#include "recorded/SpecSheet.h"
#include "recorded/SpecSheetEntry.h"
#include "recorded/forms/DownloadWindows.h"
#include "settings/IniDatei.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/recorded/ProgramRun.h"

namespace SpecSheetWindowsTestFile {

namespace fs = std::filesystem;


QApplication& Application() {
  static int argc = 1;
  static char name[] = "test_recorded";
  static char* argv[] = {name, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) app = new QApplication(argc, argv);
  return *app;
}

class SpecWindows : public ::testing::Test {
 protected:
  std::string Hed() { return folders.File("M.HED"); }
  void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  recfix::ProgramFolders folders;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scope{ui};
};

TEST_F(SpecWindows, UserEntryGroupsFromTheProgramSettings) {
  Write(Hed(), "[Setup]\r\nFront=\r\nRear=soft\r\n[Empty]\r\n[Other]\r\nX=1\r\n");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "1", "Setup");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "2", "");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "3", "Empty");
  TIniDatei ini(Hed(), true);
  TSpecSheetUserEntry e;
  ASSERT_TRUE(e.SetData(ini));
  ASSERT_EQ(e.Gruppen.size(), 2u);
  EXPECT_EQ(e.Gruppen[0].Section, "Setup");
  ASSERT_EQ(e.Gruppen[0].Fields.size(), 2u);
  EXPECT_EQ(e.Gruppen[0].Fields[1].Value, "soft");
  EXPECT_TRUE(e.Gruppen[1].Fields.empty());
  EXPECT_TRUE(e.FieldsHaveToBeSet);
  EXPECT_EQ(e.FirstMissingField({"hard", ""}), 1);
  EXPECT_EQ(e.FirstMissingField({"hard", "soft"}), -1);
  e.GetData({"hard", "medium"});
  TIniDatei again(Hed(), true);
  EXPECT_EQ(again.ReadString("Setup", "Front", ""), "hard");
  EXPECT_EQ(again.ReadString("Setup", "Rear", ""), "medium");
  ParamHandler->IniFile->WriteBool("Special", "SpecGroupAtDownloadHaveToBeFilled", false);
  e.SetData(ini);
  EXPECT_EQ(e.FirstMissingField({"", ""}), -1);
}

TEST_F(SpecWindows, NoGroupsOrNoKeysShowsNothing) {
  Write(Hed(), "[Empty]\r\n");
  TIniDatei ini(Hed(), true);
  TSpecSheetUserEntry e;
  EXPECT_FALSE(e.SetData(ini));
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "1", "Empty");
  EXPECT_FALSE(e.SetData(ini));
  Application();
  EXPECT_FALSE(EnterSpecSheetGroups(ini));
}

TEST_F(SpecWindows, TheEntryWindowCannotCloseWithAnEmptyField) {
  Application();
  Write(Hed(), "[Setup]\r\nFront=\r\n");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "1", "Setup");
  TIniDatei ini(Hed(), true);
  TfSpecSheetUserEntry form;
  ASSERT_TRUE(form.SetData(ini));
  ASSERT_EQ(form.EditArray.size(), 1u);
  ui.ExpectMessage("Please enter a value!");
  form.show();
  form.reject();
  EXPECT_TRUE(form.isVisible());
  form.EditArray[0]->setText("hard");
  form.accept();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ui.Pending(), 0u);
}

// OK with a field left empty writes the entries and is refused; the entries
// stay in the data sheet when the window then ends with Cancel (all fields
// filled by then), and what was typed after the refused OK is not written.
TEST_F(SpecWindows, EntriesWrittenByARefusedOkStayWhenTheWindowEndsWithCancel) {
  Application();
  Write(Hed(), "[Setup]\r\nFront=\r\nRear=\r\n");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "1", "Setup");
  TIniDatei ini(Hed(), true);
  TfSpecSheetUserEntry form;
  ASSERT_TRUE(form.SetData(ini));
  ASSERT_EQ(form.EditArray.size(), 2u);
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  for (QPushButton* b : form.findChildren<QPushButton*>()) (b->text() == "&OK" ? ok : cancel) = b;
  ASSERT_TRUE(ok && cancel);
  form.show();
  form.EditArray[0]->setText("hard");
  ui.ExpectMessage("Please enter a value!");
  ok->click();
  EXPECT_TRUE(form.isVisible());
  form.EditArray[1]->setText("soft");
  cancel->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(ui.Pending(), 0u);
  TIniDatei again(Hed(), true);
  EXPECT_EQ(again.ReadString("Setup", "Front", "none"), "hard");
  EXPECT_EQ(again.ReadString("Setup", "Rear", "none"), "");
}

// The same through the data sheet of a download, with the window the
// program installs: the entries of the refused OK are in the sheet after
// Cancel.
TEST_F(SpecWindows, ADownloadsDataSheetKeepsTheEntriesOfARefusedOkAfterCancel) {
  Application();
  Write(PermanentFilePath("Car"), "[Setup]\r\nFront=\r\nRear=\r\n");
  ParamHandler->IniFile->WriteString("SpecGroupsToEnterAfterDL", "1", "Setup");
  ParamHandler->IniFile->WriteBool("Special", "FillSpecGroupAtDownload", true);
  SetSpecSheetUserEntryFunction(EnterSpecSheetGroups);
  TSetting setting;
  setting.LoggerSetting.Name = "Car";
  setting.LoggerSetting.SamplingRate = 100;
  TDownloadInfo info;
  ui.ExpectMessage("Please enter a value!");
  int step = 0;
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = dynamic_cast<TfSpecSheetUserEntry*>(w);
      if (!d || !d->isVisible() || d->EditArray.size() != 2) continue;
      QPushButton* ok = nullptr;
      QPushButton* cancel = nullptr;
      for (QPushButton* b : d->findChildren<QPushButton*>()) (b->text() == "&OK" ? ok : cancel) = b;
      if (step == 0) {
        d->EditArray[0]->setText("hard");
        ok->click();
      } else if (step == 1) {
        d->EditArray[1]->setText("soft");
        cancel->click();
      }
      ++step;
    }
  });
  drive.start(1);
  SpecSheetWriter(setting, Hed(), info);
  drive.stop();
  SetSpecSheetUserEntryFunction({});
  EXPECT_EQ(step, 2);
  EXPECT_EQ(ui.Pending(), 0u);
  TIniDatei hed(Hed(), true);
  EXPECT_EQ(hed.ReadString("Setup", "Front", "none"), "hard");
  EXPECT_EQ(hed.ReadString("Setup", "Rear", "none"), "");
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Car");
}

TEST_F(SpecWindows, PermanentSheetChoice) {
  TAskPermanent none;
  EXPECT_FALSE(AnyPermanentFile());
  const std::string data = Translator->DataPath();
  Write(data + "P_OLD.HED", "x");
  Write(data + "p_other.hed", "y");
  EXPECT_TRUE(AnyPermanentFile());

  // The new name has no sheet: the choice is taken at once.
  TAskPermanent a;
  a.SetNames("old", "New");
  a.FirstActivation();
  EXPECT_EQ(a.Entries.size(), 2u);
  EXPECT_EQ(a.ResultName(), "P_OLD");
  a.Selected = static_cast<int>(std::find(a.Entries.begin(), a.Entries.end(), "P_OTHER") - a.Entries.begin());
  EXPECT_EQ(a.OkClick(), TAskPermanent::TAction::CloseOk);
  // The file as it is named on disk: the list shows it upper case.
  EXPECT_EQ(PermanentSheetOfEntry(a.ResultName()), data + "p_other.hed");

  // The new name's sheet exists: another choice needs two confirmations.
  Write(data + "P_NEW.HED", "z");
  TAskPermanent b;
  b.SetNames("old", "new");
  b.FirstActivation();
  EXPECT_EQ(b.ResultName(), "P_NEW");  // the new name wins
  EXPECT_EQ(b.OkClick(), TAskPermanent::TAction::CloseOk);
  b.Selected = static_cast<int>(std::find(b.Entries.begin(), b.Entries.end(), "P_OTHER") - b.Entries.begin());
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1400002").ExpectQuestion(platform::Answer::No, "P_OTHER --> P_NEW");
  EXPECT_EQ(b.OkClick(), TAskPermanent::TAction::Stay);
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1400002").ExpectQuestion(platform::Answer::Yes, "Text 1400003");
  EXPECT_EQ(b.OkClick(), TAskPermanent::TAction::CloseOk);
  // Nothing selected, and Cancel asked.
  b.Selected = -1;
  ui.ExpectMessage("Text 1400001");
  EXPECT_EQ(b.OkClick(), TAskPermanent::TAction::Stay);
  ui.ExpectQuestion(platform::Answer::No, "Text 1400000");
  EXPECT_EQ(b.CancelClick(), TAskPermanent::TAction::Stay);
  EXPECT_EQ(ui.Pending(), 0u);
}

// A renamed logger ("Old" in its last setting text, "New" now) whose two
// sheets exist: the user picks "P_OTHER" in the dialog, confirms twice, and
// the check copies that file, named "P_Other.HED" on disk, over the new
// name's sheet in the data folder the dialog listed.
TEST_F(SpecWindows, ThePermanentSheetChosenInTheDialogIsCopiedToTheNewName) {
  Application();
  // A download of another test without the dialog counts as a cancel for
  // its logger, which would keep the question from being asked here.
  ForgetCancelledPermanentFile();
  const std::string data = Translator->DataPath();
  Write(data + "P_Old.HED", "old sheet");
  Write(data + "P_New.HED", "new sheet");
  Write(data + "P_Other.HED", "other sheet");
  SetChoosePermanentFile(ChoosePermanentFile);
  TLDataSourceComm device(nullptr);
  TBasicLogger logger(&device, 0x11, false);
  logger.Setting.SettingAsText = {"[200]", "1=Old,1,"};
  logger.SetLoggerName("New");
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1400002").ExpectQuestion(platform::Answer::Yes, "P_OTHER --> P_NEW");
  std::vector<std::string> listed;
  QTimer pick;
  QObject::connect(&pick, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = dynamic_cast<TfAskPermanent*>(w);
      if (!d || !d->isVisible() || !listed.empty()) continue;
      for (int i = 0; i < d->ListBox->count(); ++i) listed.push_back(d->ListBox->item(i)->text().toStdString());
      const auto rows = d->ListBox->findItems("P_OTHER", Qt::MatchExactly);
      if (!rows.empty()) d->ListBox->setCurrentItem(rows.front());
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "&OK") b->click();
    }
  });
  pick.start(1);
  CheckPermanentFile(&logger);
  pick.stop();
  SetChoosePermanentFile({});
  ForgetCancelledPermanentFile();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"P_NEW", "P_OLD", "P_OTHER"}));
  EXPECT_EQ(ui.Pending(), 0u);
  auto read = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(data + "P_New.HED"), "other sheet");
  EXPECT_EQ(read(data + "P_Other.HED"), "other sheet");
  EXPECT_EQ(read(data + "P_Old.HED"), "old sheet");
}

TEST_F(SpecWindows, QuickInfoDropsSemicolonsAndRenumbersTheLines) {
  Application();
  Write(Hed(), "[Comment]\r\n3=first\r\n7=second\r\n[DOWNLOAD]\r\nLoggername=X\r\n");
  EXPECT_EQ(ReadQuickInfo(Hed()), (std::vector<std::string>{"first", "second"}));
  TFQuickInfo form;
  form.Memo->setFocus();
  for (const char* text : {"a", ";", "b"}) {
    QKeyEvent press(QEvent::KeyPress, text[0] == ';' ? Qt::Key_Semicolon : Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(form.Memo, &press);
  }
  EXPECT_EQ(form.Memo->toPlainText().toStdString(), "ab");
  SaveQuickInfo(Hed(), {"one", "two", "three"});
  TIniDatei ini(Hed(), false);
  EXPECT_EQ(ini.ReadString("Comment", "0", ""), "one");
  EXPECT_EQ(ini.ReadString("Comment", "2", ""), "three");
  EXPECT_EQ(ini.ReadString("Comment", "3", "none"), "none");
  EXPECT_EQ(ini.ReadString("DOWNLOAD", "Loggername", ""), "X");
  // Without a name: the data sheet of the last measurement.
  Translator->IniFile->WriteString("Start", "Data", "RUN07");
  EXPECT_EQ(QuickInfoFile(""), Translator->DataPath() + "RUN07.MES/RUN07.HED");
}


}  // namespace SpecSheetWindowsTestFile
