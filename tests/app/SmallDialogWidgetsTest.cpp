// The main window's small dialogs as widgets, driven offscreen: the update
// notice's version and address, the properties dialog stored only on OK,
// the group boxes and their masks, and the chooser's rows and its delete key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "tests/support/ModalOpen.h"

#include <chrono>
#include <filesystem>

#include "app/SmallDialogs.h"
#include "frame/GridColumns.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace SmallDialogWidgetsTestFile {

// Gives each test its own temporary home with an empty ini file, the global ParamHandler reading
// it, and a scripted user interface. The three globals set here and in the tests are taken back in
// TearDown, so no test sees what another one stored.
class SmallDialogWidgets : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    // The file is written before the handler is built on it. It is empty, so a key that no test
    // step has stored reads as its default.
    testsupport::WriteFile(home.Path("Telvano.Ini"), "");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    platform::SetUi(&ui);
  }
  // Runs after the test body but before the fixture's members are destroyed. The global UI pointer
  // has to go first because it points at the member ui, and the page opener because its lambda
  // refers to a local of a test that has already returned.
  void TearDown() override {
    platform::SetUi(nullptr);
    SetUpdatePageOpener(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  std::string Stored(const char* key) { return ParamHandler->IniFile->ReadString("User Interface", key, "<none>"); }

  // Runs `act` on the modal window once it is open.
  void WhenOpen(std::function<void(QWidget*)> act) { testsupport::WhenModalOpen(openWatch_, std::move(act)); }

  testsupport::TempHome home;
  // A dialog that no Expect call has announced fails the test with its text.
  platform::ScriptedUi ui{[](const std::string& what) { ADD_FAILURE() << "unexpected dialog: " << what; }};
  QObject openWatch_;  // the timers of WhenOpen
};

TEST_F(SmallDialogWidgets, TheUpdateNoticeShowsTheVersionAndOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  SetUpdatePageOpener([&](const std::string& page) { opened.push_back(page); });
  struct Row {
    const char* page;
    // The expected calls as a list, so that an address opened twice fails just as one not opened
    // at all.
    std::vector<std::string> opened;
  } rows[] = {{"https://example.org/get?a=1 b", {"https://example.org/get?a=1 b"}},
              {"http://example.org/", {"http://example.org/"}},
              {"file:///etc/passwd", {}},
              {"xdg-open https://x", {}}};
  for (const Row& r : rows) {
    ParamHandler->IniFile->WriteString("Special", "UpdateDownloadPage", r.page);
    // The opener keeps appending to the same vector, so it is emptied for each row.
    opened.clear();
    // The action has to be registered before ShowUpdateNotice, because that call does not return
    // until the click on Button1 closes the window.
    WhenOpen([](QWidget* w) {
      EXPECT_EQ(w->objectName(), "fShowUpdateMessage");
      EXPECT_EQ(w->windowTitle(), "Harnock too old");
      EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "3.0.1.5");
      auto* address = w->findChild<QLabel*>("Label5");
      // The signal is emitted by hand with the text "page". The opener still has to receive the
      // stored address, so the link's own text does not decide what is opened.
      emit address->linkActivated("page");
      w->findChild<QPushButton*>("Button1")->click();
    });
    ShowUpdateNotice(nullptr, "3.0.1.5");
    EXPECT_EQ(opened, r.opened) << r.page;
  }
}

// The default layout as listed, "Recording" unchecked: it sinks below the
// checked columns (row 17) and every column behind it moves up one row.
TEST_F(SmallDialogWidgets, PropertiesOkStoresColumnsFontRowHeightAlignmentAndColour) {
  // The two scripted answers belong to the clicks further down: Button1 asks for the font and
  // Button3 for the colour, which is answered as the text "255" and stored as the number 255.
  ui.ExpectFont(platform::FontChoice{"Courier", 12, true, false, false, false, 0}, "Font");
  ui.ExpectPrompt(platform::PromptKind::Colour, "255", "");
  WhenOpen([](QWidget* w) {
    auto* list = w->findChild<QListWidget*>("ListBox");
    ASSERT_EQ(list->count(), 22);
    const char* order[] = {"Nr", "Recording", "On", "Name", "Samplingrate", "Multiplicator", "Digits", "Offset",
                           "Value", "Dimension", "Parameter1", "Parameter2", "Parameter3", "ID-Send", "FB-Send",
                           "Res-Send", "CAN-Port", "Voltage", "Alarm", "Sensor info", "S. type", "S. serial"};
    // The list shows display order. Rows 0 to 17 start checked and the last four, from "Alarm" on,
    // start unchecked.
    for (int i = 0; i < 22; ++i) {
      EXPECT_EQ(list->item(i)->text().toStdString(), order[i]);
      EXPECT_EQ(list->item(i)->checkState(), i < 18 ? Qt::Checked : Qt::Unchecked) << order[i];
    }
    // The dialog reacts to the change at once and sets the check mark back, so the state can be
    // read on the next line without closing anything.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "the first column cannot be hidden";
    list->item(1)->setCheckState(Qt::Unchecked);
    // With nothing stored the box shows what the channel grid does: values
    // right-aligned.
    auto* grid = w->findChild<QTableWidget*>("Grid");
    auto* right = w->findChild<QCheckBox*>("RightAlignBox");
    EXPECT_TRUE(right->isChecked());
    EXPECT_EQ(grid->item(0, 2)->text(), "       319.5");
    // Switching the box off and on again shows that the preview follows it immediately. Right
    // alignment is done with leading blanks in the cell text, so the text itself differs between
    // the two states.
    right->setChecked(false);
    EXPECT_EQ(grid->item(0, 2)->text(), "319.5");
    right->setChecked(true);
    EXPECT_EQ(grid->item(0, 2)->text(), "       319.5");
    // 13350 and 319.5 are both five characters long and so get the same number of blanks.
    EXPECT_EQ(grid->item(1, 2)->text(), "       13350");
    w->findChild<QSpinBox*>("RowHeightField")->setValue(33);
    w->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(w->findChild<QLabel*>("GridFontLabel")->text(), "Courier");
    w->findChild<QPushButton*>("Button3")->click();
    // Only this click stores the changes; the checks after ShowUIProperties read them back from
    // the settings.
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(ShowUIProperties(nullptr));
  // The place in the list is the column's internal number, the value is its display row, and a
  // minus sign means hidden. Internal 1, "Recording", goes from row 1 to -17; internal 16, "On",
  // moves from row 2 to 1; internal 17, "CAN-Port", from 16 to 15. "Alarm", internal 4, was
  // already hidden at row 18 and stays there.
  EXPECT_EQ(Stored("GridColumns"), "0,-17,2,3,-18,5,7,8,9,10,11,12,13,14,4,6,1,15,16,-19,-20,-21,");
  // Read with the default false, so the check passes only if OK really stored true.
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("User Interface", "RightAlignValues", false));
  EXPECT_EQ(GetGridCellHeight(), 33);
  const TFontSetting font = ReadFontSetting("ChannelGrid");
  EXPECT_EQ(font.Name, "Courier");
  EXPECT_EQ(font.Size, 12);
  // Of the flags in the scripted font choice only the first is set, and it comes back as style 1.
  EXPECT_EQ(font.Style, 1);
  EXPECT_EQ(GetBlockBackGroundColor(), 255);
  // Nothing pending means that both the font and the colour were really asked for.
  EXPECT_EQ(ui.Pending(), 0u);
}

// Moves rows, presses both default buttons and then cancels. Inside the window the changes must
// show; afterwards the settings must be as they were before it opened.
TEST_F(SmallDialogWidgets, PropertiesUpDownDefaultsAndCancelStoringNothing) {
  // Read before the dialog opens, since no height is stored and the value to compare with is
  // whatever the getter falls back to.
  const int height = GetGridCellHeight();
  // Both fonts are stored with values that differ from the defaults "FixedSys" and "MS Sans
  // Serif". If Cancel wrote anything after the default buttons were pressed, the comparison at the
  // end would show it.
  WriteFontSetting("ChannelGrid", TFontSetting{"Arial", 11, 2, 0});
  WriteFontSetting("LoggerTree", TFontSetting{"Arial", 11, 2, 0});
  WhenOpen([](QWidget* w) {
    auto* list = w->findChild<QListWidget*>("ListBox");
    auto name = [list](int row) { return list->item(row)->text().toStdString(); };
    list->setCurrentRow(1);
    // Row 1 is the highest row that may move, and moving it up would push "Nr" out of row 0, so
    // the click does nothing.
    w->findChild<QPushButton*>("UpButton")->click();
    EXPECT_EQ(name(0), "Nr") << "nothing moves into row 0";
    EXPECT_EQ(name(1), "Recording");
    w->findChild<QPushButton*>("DownButton")->click();
    EXPECT_EQ(name(1), "On");
    EXPECT_EQ(name(2), "Recording");
    // The selection goes along with the moved row, so repeated clicks keep moving the same column.
    EXPECT_EQ(list->currentRow(), 2);
    list->setCurrentRow(21);
    w->findChild<QPushButton*>("DownButton")->click();
    EXPECT_EQ(name(21), "S. serial") << "the last row stays";
    list->setCurrentRow(0);
    w->findChild<QPushButton*>("DownButton")->click();
    EXPECT_EQ(name(0), "Nr") << "row 0 stays";
    // A height other than the default is set first, so that the 20 read after the click must come
    // from the button.
    w->findChild<QSpinBox*>("RowHeightField")->setValue(40);
    w->findChild<QPushButton*>("GridDefaultButton")->click();
    EXPECT_EQ(w->findChild<QSpinBox*>("RowHeightField")->value(), 20);
    EXPECT_TRUE(w->findChild<QCheckBox*>("RightAlignBox")->isChecked());
    EXPECT_EQ(w->findChild<QLabel*>("GridFontLabel")->text(), "FixedSys");
    w->findChild<QPushButton*>("TreeDefaultButton")->click();
    EXPECT_EQ(w->findChild<QLabel*>("TreeFontLabel")->text(), "MS Sans Serif");
    w->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(ShowUIProperties(nullptr));
  EXPECT_EQ(Stored("GridColumns"), "<none>");
  EXPECT_EQ(Stored("RightAlignValues"), "<none>");
  EXPECT_EQ(GetGridCellHeight(), height);
  for (const char* prefix : {"ChannelGrid", "LoggerTree"}) {
    const TFontSetting f = ReadFontSetting(prefix);
    // Name, size and style are joined into one text, for example "Arial 11 2", so one comparison
    // covers all three.
    EXPECT_EQ(f.Name + " " + std::to_string(f.Size) + " " + std::to_string(f.Style), "Arial 11 2") << prefix;
  }
}

// Three channels, one in group 5, all in group 2: group 2 checked, group 5
// grey, the others unchecked; OK unchanged gives add = group 2 and remove =
// everything but groups 2 and 5, which leaves the channels as they were.
TEST_F(SmallDialogWidgets, GroupBoxesFromTheMasksAndBackOnEveryWayOfClosing) {
  // Group n is bit n-1. On entry the first mask holds the groups that at least one channel is in
  // (2 and 5) and the second those that all channels are in (2). On return the same variables hold
  // the groups to add and the groups to remove.
  std::uint32_t add = (1u << 1) | (1u << 4), remove = 1u << 1;
  WhenOpen([](QWidget* w) {
    EXPECT_EQ(w->findChild<QCheckBox*>("CheckBox2")->checkState(), Qt::Checked);
    EXPECT_EQ(w->findChild<QCheckBox*>("CheckBox5")->checkState(), Qt::PartiallyChecked);
    // 1 and 32 are the ends of the mask, bits 0 and 31.
    for (int i : {1, 3, 4, 6, 32})
      EXPECT_EQ(w->findChild<QCheckBox*>(("CheckBox" + std::to_string(i)).c_str())->checkState(), Qt::Unchecked) << i;
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(EditChannelGroups(nullptr, add, remove));
  EXPECT_EQ(add, 1u << 1);
  // Group 5 is grey and appears in neither result, which is how a mixed group keeps its members.
  EXPECT_EQ(remove, ~((1u << 1) | (1u << 4)));
  const std::uint32_t groups[] = {(1u << 1) | (1u << 4), 1u << 1};
  // Traced for the channel in both groups: 0x12 | 0x02 is 0x12, and masking with ~remove, again
  // 0x12, leaves 0x12. For the others 0x02 stays 0x02.
  for (std::uint32_t g : groups) EXPECT_EQ((g | add) & ~remove, g);

  // Cancel: false, but the masks are those of the boxes all the same.
  add = 0;
  // With both masks zero every box starts unchecked, so the result comes from the one box checked
  // below.
  remove = 0;
  WhenOpen([](QWidget* w) {
    w->findChild<QCheckBox*>("CheckBox3")->setCheckState(Qt::Checked);
    w->findChild<QPushButton*>("btnCancel")->click();
  });
  // The masks are overwritten although the answer is false, so a caller has to look at the return
  // value before applying them.
  EXPECT_FALSE(EditChannelGroups(nullptr, add, remove));
  EXPECT_EQ(add, 1u << 2);
  EXPECT_EQ(remove, ~(1u << 2));
}

// Sets the age after writing, because writing the file would set its time to now again. The
// chooser tells copies of one setting apart by these times.
void Touch(const std::string& path, int secondsAgo) {
  testsupport::WriteFile(path, "x");
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// The first part checks what OK returns for a selection, the second the delete key, with the same
// chooser used for both.
TEST_F(SmallDialogWidgets, TheChooserGivesTheSelectedRowsAndItsKeyDeletesTheCurrentCopies) {
  const std::string data = home.Path("data/"), sys = home.Path("sys/");
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(sys);
  // The first two files are 3 seconds apart and count as the data and the system copy of one
  // setting, although their names start with 11h and 21h. The file that is 100 seconds old gets a
  // row of its own.
  Touch(data + "11h00000001.LDD", 10);
  Touch(sys + "21h00000001.LDD", 13);
  Touch(data + "11h00000001_1.LDD", 100);
  TPrevSettingChooser chooser("11h00000001", data, sys);
  ASSERT_EQ(chooser.Entries.size(), 2u);
  // Started at -1, so that row 0 as the first selected row must have come from the dialog.
  int first = -1, last = -1;
  WhenOpen([](QWidget* w) {
    auto* grid = w->findChild<QTableWidget*>("Grid");
    ASSERT_EQ(grid->rowCount(), 2);
    // Column 2 marks a copy in the data folder and column 3 one in the system folder. Row 0 has
    // both, row 1 only the data copy.
    EXPECT_EQ(grid->item(0, 2)->text(), "X");
    EXPECT_EQ(grid->item(0, 3)->text(), "X");
    EXPECT_EQ(grid->item(1, 2)->text(), "X");
    EXPECT_EQ(grid->item(1, 3)->text(), "");
    EXPECT_EQ(grid->columnWidth(3), 100);
    grid->selectAll();
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(ChoosePreviousSettingRows(nullptr, chooser, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  // One file is given per row, not per copy: row 0 stands for two files and contributes the one
  // from the data folder.
  EXPECT_EQ(chooser.SelectedFiles(first, last),
            (std::vector<std::string>{data + "11h00000001.LDD", data + "11h00000001_1.LDD"}));

  // Ctrl+Alt+D answered No keeps everything; Yes deletes both current copies
  // and closes as cancelled.
  ui.ExpectQuestion(platform::Answer::No, "Delete latest shadow setting?");
  ui.ExpectQuestion(platform::Answer::Yes, "Delete latest shadow setting?");
  WhenOpen([](QWidget* w) {
    auto* key = w->findChild<QShortcut*>("DeleteLatestKey");
    // The shortcut's signal is emitted directly, so the test needs no keyboard focus. The first
    // time takes the scripted No and the window stays open, the second takes the Yes.
    emit key->activated();
    EXPECT_TRUE(w->isVisible());
    emit key->activated();
  });
  EXPECT_FALSE(ChoosePreviousSettingRows(nullptr, chooser, first, last));
  EXPECT_FALSE(std::filesystem::exists(data + "11h00000001.LDD"));
  EXPECT_FALSE(std::filesystem::exists(sys + "21h00000001.LDD"));
  // The older copy belongs to row 1 and must survive, since the key concerns only the latest
  // setting.
  EXPECT_TRUE(std::filesystem::exists(data + "11h00000001_1.LDD"));
  EXPECT_EQ(ui.Pending(), 0u);
}

}  // namespace SmallDialogWidgetsTestFile
