// The vehicle chooser: the list of vehicles, the table file a list value
// names (its base name with ".TBL" in the vehicle folder), the copy over
// "T_Mot.tbl" and what a failed copy leaves.
#include "editors/logger/VehicleTableChooser.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/UiService.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TempFolder.h"

namespace VehicleTableChooserTestFile {

namespace fs = std::filesystem;

class VehicleChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Vehicles());
    Write(Vehicles() + "T_Mot.ini",
          "[T_Mot]\r\nKart A=engineA.dat\r\nKart B=Sub\\ENGINEB.tbl\r\nKart C=missing.tbl\r\nDots=..\r\n");
    Write(Vehicles() + "engineA.TBL", "table A");
    Write(Vehicles() + "engineb.tbl", "table B");
  }
  void TearDown() override { SetVehicleChooserRun({}); }
  std::string Vehicles() const { return folder.File("System/Tables/KIT_T_Mot/"); }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Target() const { return services.Tables() + "T_Mot.tbl"; }
  // The user picks a vehicle and presses OK (or Cancel).
  void Pick(int index, bool ok = true) {
    SetVehicleChooserRun([index, ok](TfT_Mot& d) {
      d.SetItemIndex(index);
      (ok ? d.OKButton : d.CancelButton)->click();
      return d.result();
    });
  }

  TempFolder folder;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
};

TEST_F(VehicleChooser, TheListAndTheTableFileOfAValue) {
  TVehicleTableList list(Vehicles());
  list.Load();
  ASSERT_EQ(list.Entries.size(), 4u);
  EXPECT_EQ(list.Entries[0].Name, "Kart A");
  EXPECT_EQ(list.Entries[1].Value, "Sub\\ENGINEB.tbl");
  struct Row {
    const char* value;
    const char* source;  // relative to the vehicle folder; nullptr: none
  };
  const Row rows[] = {
      {"engineA.dat", "engineA.TBL"},       // another extension: the ".TBL" of the same base name
      {"engineA", "engineA.TBL"},           // none at all
      {"Sub\\ENGINEB.tbl", "engineb.tbl"},  // only the base name counts; found without regard to case
      {"..\\..\\secret.tbl", "secret.TBL"},  // stays in the vehicle folder
      {"a.b.tbl", "a.b.TBL"},
      {"..", nullptr},
      {"", nullptr},
      {"x/", nullptr},
  };
  for (const Row& r : rows) {
    const auto source = list.SourceOf(r.value);
    if (!r.source) {
      EXPECT_FALSE(source) << r.value;
      continue;
    }
    ASSERT_TRUE(source) << r.value;
    EXPECT_EQ(*source, Vehicles() + r.source) << r.value;
  }
}

TEST_F(VehicleChooser, OneRadioItemPerVehicleTheFirstChosen) {
  TfT_Mot dialog(nullptr, Vehicles());
  EXPECT_EQ(dialog.windowTitle(), "Choose your vehicle");
  ASSERT_EQ(dialog.Items.size(), 4u);
  EXPECT_EQ(dialog.Items[1]->text(), "Kart B");
  EXPECT_EQ(dialog.ItemIndex(), 0);
  // (lines + 1) x 20 pixels; OK 20 below the group; the form 40 below the buttons.
  EXPECT_EQ(dialog.RadioGroup->height(), 100);
  EXPECT_EQ(dialog.OKButton->y(), dialog.RadioGroup->geometry().bottom() + 1 + 20);
  EXPECT_EQ(dialog.CancelButton->y(), dialog.OKButton->y());
  EXPECT_EQ(dialog.height(), dialog.RadioGroup->geometry().bottom() + 1 + dialog.CancelButton->height() + 40);
}

TEST_F(VehicleChooser, AValueWithAnotherExtensionCopiesTheTblOfTheSameBaseName) {
  LogCapture log;
  Write(services.Tables() + "T_MOT.TBL", "old");  // the same file in another letter case
  Pick(0);
  EXPECT_TRUE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_EQ(Read(services.Tables() + "T_MOT.TBL"), "table A");
  EXPECT_FALSE(fs::exists(Target()));  // no second file beside it
  EXPECT_EQ(dsfix::LinesWith(log, "T_Mot update: copied " + Vehicles() + "engineA.TBL over " + services.Tables() +
                                      "T_MOT.TBL and sent to device!")
                .size(),
            1u);
  Pick(1);
  EXPECT_TRUE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_EQ(Read(services.Tables() + "T_MOT.TBL"), "table B");
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(VehicleChooser, AFailedCopyIsReportedAndEndsWithCancel) {
  LogCapture log;
  Write(Target(), "old");
  const std::string message =
      "Unable to copy " + Vehicles() + "missing.TBL to " + Target() + "!";
  ui.ExpectMessage(message);
  Pick(2);
  EXPECT_FALSE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_EQ(Read(Target()), "old");  // the old table is kept
  EXPECT_EQ(dsfix::LinesWith(log, "and sent to device!").size(), 0u);
  EXPECT_EQ(dsfix::LinesWith(log, message).size(), 1u);
  EXPECT_EQ(ui.Pending(), 0u);

  // A name that cannot be a path component copies nothing either.
  ui.ExpectMessage("Unable to copy ");
  Pick(3);
  EXPECT_FALSE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_EQ(Read(Target()), "old");
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(VehicleChooser, CancelAndAnEmptyListCopyNothing) {
  Pick(0, false);
  EXPECT_FALSE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_FALSE(fs::exists(Target()));
  Write(Vehicles() + "T_Mot.ini", "[Other]\r\nA=engineA.tbl\r\n");
  Pick(0);
  EXPECT_FALSE(ChooseVehicleTable(nullptr, Vehicles()));
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace VehicleTableChooserTestFile
