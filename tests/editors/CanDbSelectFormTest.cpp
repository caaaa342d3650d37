// The picker window offscreen: the grid shows the converted file, the
// filter waits for the injected clock, OK hands back the picks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/channel/ChannelGridData.h"
#include "editors/interface/CanDbSelect.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "frame/widgets/PictureEdit.h"
#include "platform/ProgramFile.h"
#include "platform/RegistryStore.h"
#include "settings/Channel.h"
#include "settings/SettingTextWriter.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace CanDbSelectFormTestFile {

// Drives the channel picker through its two entry calls, ChooseChannelsFromLdd and
// SelectDbcChannelsForLogger, which come back once the window has closed. A test writes a
// converted file with Ldd, hands WhenOpen the steps to run on the open window, makes the entry
// call and then checks the result, the stored picks, the written files or the registry. SetUp
// points the program at a temporary home and swaps the picker's clock for the member now, so a
// test moves time by assigning to it. Translator, parameter handler and clock are program-wide, so
// TearDown has to undo them.
class PickerFormTest : public WidgetSuite {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  // The picker's grid shows itself without live values, program-wide.
  editorstest::Kept<bool> live_{LiveValuesEnabled};
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    // The picker's event and setting folders lie in the test's own data
    // folder.
    std::filesystem::create_directories(home.Path("measure/Race1"));
    // Written before the translator and the parameter handler are made, so both start with it in
    // place. DATA_DRV and EVENT together give measure/Race1, the event folder in which the logger
    // test looks for its calculation file.
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\nDATA_DRV=" +
                                                           home.Path("measure") + "\r\n[START]\r\nEVENT=Race1\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    savedClock_ = CanDbSelectClock;
    // The lambda reads the member through this, so an assignment to now counts from the picker's
    // next look at the clock. It must not outlive the fixture, which is why TearDown puts the old
    // clock back.
    CanDbSelectClock = [this] { return now; };
  }
  void TearDown() override {
    CanDbSelectClock = savedClock_;
    // Taken down in the reverse order of SetUp, the handler before the translator. The pointers
    // are nulled so that later code in the same process does not find a deleted object.
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  // Writes a converted file with one 16-bit signal per name, all under the identifier 0x100, and
  // returns its full path. The file name without its extension is the key the picks are stored
  // under: "Engine.LDD" is looked up as "Engine".
  std::string Ldd(const std::string& file, const std::vector<std::string>& names) {
    T_Channels c;
    c.SetLength(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      TLoggerChannel& d = c[static_cast<int>(i)]->Data;
      d.Status.Typ = 4;
      d.Status.SubTyp = 0xC0;
      d.Status.Resolution = 16;
      d.Name.Name = names[i];
      d.Params.P1 = 0x100;
      // The low byte is the start bit and 0x1000 stands for 16 bits, so the signals lie one behind
      // the other: the first gets 0x1000, the second 0x1010, the third 0x1020. Four names fill the
      // eight data bytes; a fifth would start at bit 64, behind them.
      d.Params.P2 = static_cast<std::int32_t>(i * 16) | 0x1000;
    }
    std::vector<std::string> lines;
    // The program's own writer makes the lines, so the file has the form the picker reads and
    // follows any change of that form.
    WriteChannelsToStrings(c, lines);
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    testsupport::WriteFile(home.Path(file), text);
    return home.Path(file);
  }

  testsupport::TempHome home;
  // The picker's time in milliseconds. It stands still until a test assigns to it, so the filter's
  // wait does not depend on how fast the machine is.
  std::int64_t now = 0;
  std::function<std::int64_t()> savedClock_;
};

// Two waits are checked one after the other: the first ends with the star added to the filter
// text, the second with the rows filtered. The picks are then checked both in the result and in
// what is stored for the file.
TEST_F(PickerFormTest, FilterAfterASecondThenSelectVisibleAndOk) {
  const std::string ldd = Ldd("Engine.LDD", {"abc1", "xyz", "abc2"});
  // The steps are handed over before the entry call, because that call does not return while the
  // window is open. An ASSERT in here leaves the lambda, not the test.
  WhenOpen([this](QWidget* w) {
    auto* grid = w->findChild<TChannelGridFrame*>("ChannelGridFrame");
    ASSERT_EQ(grid->Count(), 3);
    // Row 0 of Cells is the header. The row numbers given to isRowHidden below start at the first
    // channel instead, so 0 is "abc1" and 1 is "xyz".
    EXPECT_EQ(grid->Cells[0][static_cast<std::size_t>(grid->ColOf(1))], "Select");
    auto* edit = w->findChild<TPictureEdit*>("FilterEdit");
    EXPECT_EQ(edit->text().toStdString(), "*");
    now = 10000;
    edit->setText("abc");
    // setText does not emit textEdited, so the signal is sent by hand to stand for typing.
    emit edit->textEdited("abc");
    now = 10999;
    // The condition is never true, so events run for the whole limit. At 999 ms after the edit the
    // star must still be missing.
    testsupport::ProcessEventsUntil([] { return false; }, 250);
    EXPECT_EQ(edit->text().toStdString(), "abc");
    now = 11000;
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return edit->text() == "abc*"; }));
    // The caret stays before the added star, so typing goes on in the middle of the mask.
    EXPECT_EQ(edit->cursorPosition(), 3);
    // Adding the star starts a new wait of a second: at 11000 "xyz" is still shown, and at 12000
    // it goes.
    EXPECT_FALSE(grid->Grid()->isRowHidden(1));
    now = 12000;
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->Grid()->isRowHidden(1); }));
    EXPECT_FALSE(grid->Grid()->isRowHidden(0));
    // Acts on the visible rows, so the hidden "xyz" is not picked although the button names all.
    w->findChild<QPushButton*>("SelectAllButton")->click();
    w->findChild<QPushButton*>("btnOk")->click();
  });
  T_Channels picked;
  ASSERT_TRUE(ChooseChannelsFromLdd(ldd, nullptr, picked));
  ASSERT_EQ(picked.Count(), 2);
  EXPECT_EQ(picked[0]->Data.Name.Name.str(), "abc1");
  EXPECT_EQ(picked[1]->Data.Name.Name.str(), "abc2");
  std::vector<std::string> stored;
  LoadDBCChannels("Engine", stored);
  EXPECT_EQ(stored, (std::vector<std::string>{"abc1", "abc2"}));

  // Reopened: the picks are switched on again; a broken mask leaves the rows.
  WhenOpen([this](QWidget* w) {
    auto* edit = w->findChild<TPictureEdit*>("FilterEdit");
    now = 20000;
    edit->setText("[ab");
    emit edit->textEdited("[ab");
    now = 22000;
    // The star is added whether or not the text makes a valid mask; validity counts only when the
    // rows are filtered after the second wait.
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return edit->text() == "[ab*"; }));
    now = 24000;
    testsupport::ProcessEventsUntil([] { return false; }, 300);
    auto* grid = w->findChild<TChannelGridFrame*>("ChannelGridFrame");
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(grid->Grid()->isRowHidden(r));
    w->findChild<QPushButton*>("btnOk")->click();
  });
  ASSERT_TRUE(ChooseChannelsFromLdd(ldd, nullptr, picked));
  // No row was switched on in this window, so both picks come from the stored selection. The list
  // passed in still held two channels from the first call: it is refilled, not added to.
  EXPECT_EQ(picked.Count(), 2);
}

// The switch column's shared caption: "Rec" before and after, "Select" only
// while the window is open, whether it closes with OK or Cancel.
TEST_F(PickerFormTest, SwitchCaptionIsSelectOnlyWhileOpen) {
  const std::string ldd = Ldd("Brake.LDD", {"p1", "p2"});
  EXPECT_EQ(GridSwitchCaption(), "Rec");
  for (const char* button : {"btnOk", "btnCancel"}) {
    std::string seen, header;
    WhenOpen([&](QWidget* w) {
      seen = GridSwitchCaption();
      auto* grid = w->findChild<TChannelGridFrame*>("ChannelGridFrame");
      header = grid->Cells[0][static_cast<std::size_t>(grid->ColOf(1))];
      w->findChild<QPushButton*>(button)->click();
    });
    // The slot list is empty and the result is not looked at, as only the caption matters here.
    // The call has returned by now, so seen and header are filled.
    SelectDbcChannelsForLogger(ldd, nullptr, {});
    EXPECT_EQ(seen, "Select") << button;
    EXPECT_EQ(header, "Select") << button;
    EXPECT_EQ(GridSwitchCaption(), "Rec") << button;
  }
  // A file that is not there must leave the caption alone too.
  EXPECT_FALSE(SelectDbcChannelsForLogger(home.Path("none.LDD"), nullptr, {}));
  EXPECT_EQ(GridSwitchCaption(), "Rec");
}

// OK for a logger: the calculation file goes to the event folder and the
// set-up slots to the setting folder the program names.
TEST_F(PickerFormTest, LoggerOkWritesIntoTheEventAndSettingFolders) {
  const std::string ldd = Ldd("Engine.LDD", {"abc1", "xyz"});
  T_Channels dest;
  dest.SetLength(4);
  TChannelArray slotList;
  for (int i = 0; i < dest.Count(); ++i) {
    dest[i]->Data.Status.Typ = 4;
    dest[i]->Data.Status.Resolution = 16;
    dest[i]->Data.Status.SubTyp = 0x100 | 0x8000 | 0x800;
    // The list takes its entries from dest, so both describe the same four slots.
    slotList.push_back(dest[i]);
  }
  WhenOpen([](QWidget* w) {
    w->findChild<QPushButton*>("SelectAllButton")->click();
    w->findChild<QPushButton*>("btnOk")->click();
  });
  ASSERT_TRUE(SelectDbcChannelsForLogger(ldd, nullptr, slotList));
  EXPECT_TRUE(std::filesystem::is_regular_file(home.Path("measure/Race1/DBC_Import.CAL")));
  EXPECT_NE(testsupport::ReadFile(home.Path("measure/LDDFiles/DBC_Import.LDD")).find("abc1"), std::string::npos);
}

// Both entry calls give up before a window is made, so no WhenOpen steps are set.
TEST_F(PickerFormTest, MissingFileOpensNoWindow) {
  T_Channels picked;
  EXPECT_FALSE(ChooseChannelsFromLdd(home.Path("none.LDD"), nullptr, picked));
  EXPECT_FALSE(SelectDbcChannelsForLogger(home.Path("none.LDD"), nullptr, {}));
}

// Where the rules put the buttons in the bottom panel, checked on the
// window as it stands.
void ExpectButtonsPlaced(QWidget* w) {
  auto* panel = w->findChild<QWidget*>("Panel1");
  ASSERT_NE(panel, nullptr);
  // All places follow from the panel's width, with the half rounded down. At 900 OK ends at 445,
  // Cancel starts at 455 and the right-hand button ends at 895.
  const int width = panel->width();
  const auto b = [w](const char* name) { return w->findChild<QPushButton*>(name); };
  EXPECT_EQ(b("LoadButton")->x(), 5);
  EXPECT_EQ(b("btnOk")->x() + b("btnOk")->width(), width / 2 - 5) << width;
  EXPECT_EQ(b("btnCancel")->x(), width / 2 + 5) << width;
  EXPECT_EQ(b("UnSelectAllButton")->x() + b("UnSelectAllButton")->width(), width - 5) << width;
  EXPECT_EQ(b("SelectAllButton")->x() + b("SelectAllButton")->width(), b("UnSelectAllButton")->x() - 5);
  EXPECT_EQ(b("SelectMarkedButton")->x(), b("SelectAllButton")->x());
  EXPECT_EQ(b("UnselectMarkedButton")->x(), b("UnSelectAllButton")->x());
  // Nothing overlaps in a row.
  EXPECT_LT(w->findChild<QWidget*>("FilterEdit")->geometry().right(), b("SelectAllButton")->x());
  // right() is the last pixel inside the widget, x + width - 1, so a box that ends directly at the
  // button still passes.
  EXPECT_LT(w->findChild<QCheckBox*>("CreateSingleChannelsBox")->geometry().right(), b("SelectMarkedButton")->x());
}

TEST_F(PickerFormTest, TranslatedByTagsButtonsPlacedAndGeometryRemembered) {
  // A language file with the window's own section (class name without T).
  delete Translator;
  // The file is in the ANSI code page, one byte per umlaut, while the window's texts are compared
  // as Unicode, so the conversion is checked as well. The numbers are the tags of the controls,
  // with 1000 for the window title; the & marks the shortcut key and stays in the text.
  testsupport::WriteFile(home.Path("prog/LANDIR/TelvanoENG.LAN"),
                         "[Strings]\r\n"
                         "[fCanDBSelect]\r\n"
                         "1000=CAN-DB-Kan\xE4le w\xE4hlen\r\n"
                         "2000=CAN-DB laden\r\n"
                         "3000=&Alle w\xE4hlen\r\n"
                         "4000=Alle a&bw\xE4hlen\r\n"
                         "5000=&Markierte w\xE4hlen\r\n"
                         "6000=Markierte abw\xE4&hlen\r\n"
                         "7000=Jedes Signal als eigenen Kanal aufzeichnen\r\n"
                         "32=O&K\r\n"
                         "27=Abb&rechen\r\n");
  // Made anew because the one from SetUp was created before the language file existed. TearDown
  // deletes this one.
  Translator = new TTranslator("Telvano");
  ASSERT_TRUE(Translator->HasLanguageFile());
  const std::string ldd = Ldd("Engine.LDD", {"abc1", "xyz"});
  const std::string key = "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fCanDBSelect";
  auto reg = platform::RegistryStore::CurrentUser();
  // Without a stored geometry the first opening has to fall back on the designed size, which the
  // steps below rely on.
  ASSERT_FALSE(reg.KeyExists(key));

  WhenOpen([](QWidget* w) {
    EXPECT_EQ(w->objectName(), "fCanDBSelect");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("CAN-DB-Kan\u00e4le w\u00e4hlen"));
    const auto text = [w](const char* name) { return w->findChild<QAbstractButton*>(name)->text(); };
    EXPECT_EQ(text("LoadButton"), "CAN-DB laden");
    EXPECT_EQ(text("SelectAllButton"), QString::fromUtf8("&Alle w\u00e4hlen"));
    EXPECT_EQ(text("UnSelectAllButton"), QString::fromUtf8("Alle a&bw\u00e4hlen"));
    EXPECT_EQ(text("SelectMarkedButton"), QString::fromUtf8("&Markierte w\u00e4hlen"));
    EXPECT_EQ(text("UnselectMarkedButton"), QString::fromUtf8("Markierte abw\u00e4&hlen"));
    EXPECT_EQ(text("CreateSingleChannelsBox"), "Jedes Signal als eigenen Kanal aufzeichnen");
    EXPECT_EQ(text("btnOk"), "O&K");
    EXPECT_EQ(text("btnCancel"), "Abb&rechen");
    // Label1 has no tag: it keeps its text.
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Filter");
    // The designed size, no geometry stored yet, where the screen holds it;
    // on a smaller screen the window, frame included, fits the screen.
    const QRect area = w->screen()->availableGeometry();
    // What the window frame adds around the client area. The 900 by 600 below are client sizes, so
    // the screen must hold them plus this.
    const QSize frame = w->frameGeometry().size() - w->size();
    if (area.width() >= 900 + frame.width()) EXPECT_EQ(w->width(), 900);
    else EXPECT_LE(w->frameGeometry().width(), area.width());
    if (area.height() >= 600 + frame.height()) EXPECT_EQ(w->height(), 600);
    else EXPECT_LE(w->frameGeometry().height(), area.height());
    ExpectButtonsPlaced(w);
    w->setGeometry(30, 40, 700, 500);
    // The panel gets its new width while events are handled, so the places are checked again only
    // once it has followed the window to 700.
    testsupport::ProcessEventsUntil([w] { return w->findChild<QWidget*>("Panel1")->width() == 700; });
    ExpectButtonsPlaced(w);
    w->findChild<QPushButton*>("btnCancel")->click();
  });
  T_Channels picked;
  EXPECT_FALSE(ChooseChannelsFromLdd(ldd, nullptr, picked));
  // Cancel discards the picks but still stores the geometry, as the client area's values without
  // the frame.
  EXPECT_EQ(reg.ReadInteger(key, "frmWidth"), 700);
  EXPECT_EQ(reg.ReadInteger(key, "frmHeight"), 500);
  EXPECT_EQ(reg.ReadInteger(key, "frmLeft"), 30);
  EXPECT_EQ(reg.ReadInteger(key, "frmTop"), 40);

  // Opened again where it was left.
  WhenOpen([](QWidget* w) {
    EXPECT_EQ(w->width(), 700);
    EXPECT_EQ(w->height(), 500);
    EXPECT_EQ(w->geometry().x(), 30);
    EXPECT_EQ(w->geometry().y(), 40);
    ExpectButtonsPlaced(w);
    w->findChild<QPushButton*>("btnOk")->click();
  });
  // No row was switched on in either window: OK alone makes the result true.
  EXPECT_TRUE(ChooseChannelsFromLdd(ldd, nullptr, picked));
}

// The main window as the frame services lend it.
struct OwnerWidgets : TFrameWidgets {
  // Registers itself for as long as it lives, so the picker finds the given widget through
  // MainForm and takes it as its parent. The other services do nothing.
  explicit OwnerWidgets(QWidget* main) : main_(main) { InstallFrameWidgets(this); }
  ~OwnerWidgets() override { InstallFrameWidgets(nullptr); }
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return main_; }
  bool AskPassword(const std::string&, const std::string&, std::string&) override { return false; }
  QWidget* main_;
};

// Deleting the owner deletes the picker as its child while the entry call is still waiting on it.
// The call must notice this, return false and leave no modal window behind.
TEST_F(PickerFormTest, OwnerGoneWhileOpenEndsThePickWithoutOk) {
  const std::string ldd = Ldd("Engine.LDD", {"abc1"});
  auto* owner = new QWidget;
  OwnerWidgets widgets(owner);
  WhenOpen([owner](QWidget* w) {
    EXPECT_EQ(w->parentWidget(), owner);
    delete owner;  // takes the picker with it
  });
  T_Channels picked;
  EXPECT_FALSE(ChooseChannelsFromLdd(ldd, nullptr, picked));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace CanDbSelectFormTestFile
