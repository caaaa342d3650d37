// The tire-table button of a tire sensor module whose four wheel lists are
// plain tables, which the search does not read the contents of: the
// command reads them before the editor opens, so the editor shows the
// module's identifiers, and a removal then Apply leave the module the rest
// of that list and the other lists untouched. Over TCP and a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

#include "editors/logger/TireTableDialogs.h"
#include "tests/road/RoadSteps.h"

namespace TireTablesRoadTestFile {

using road::Settle;
using testsupport::ProcessEventsUntil;

// "Tirekart": the basic logger made a tire module (hardware type Ch,
// hardware number 8) whose first four tables, plain ones (type 0), list the
// identifiers of the front left (1A2B, 3C4D), front right (5E6F), rear left
// (7081) and rear right (92A3) wheels.
std::string TireModule() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("200", "1", 0, "Tirekart");
  s.SetHexField("200", "4", 6, 8);
  s.SetHexField("200", "4", 11, 0xC);
  const char* wheels[4][2] = {
      {"FrontLeft", "1A2B,3C4D,"}, {"FrontRight", "5E6F,"}, {"RearLeft", "7081,"}, {"RearRight", "92A3,"}};
  std::string tables;
  for (int t = 0; t < 4; ++t) {
    const std::string ids = wheels[t][1];
    const auto count = std::count(ids.begin(), ids.end(), ',');
    tables += "[40" + std::to_string(t) + "]\r\n1=10," + std::to_string(count) + ",10," + wheels[t][0] + ",0," +
              std::to_string(t) + ",,\r\n2=" + ids + "\r\n";
  }
  return s.PartText('1') + s.PartText('2') + s.PartText('3') + tables;
}

class TireTables : public road::RoadTest {};

// The user opens the editor, looks at the front left list, selects its
// first row and removes it, then OK and Apply. The faults: the lists were
// shown as 0x0000 and the front left list went back to the module with its
// remaining identifier as 0; a list whose contents were not read was
// written back.
TEST_P(TireTables, TheEditorShowsTheModulesIdentifiersAndARemovalKeepsTheRest) {
  OpenOn(TireModule());
  Click("Tirekart");
  std::vector<std::string> shown;
  road::WhenShown editor(road::Named("TfEditTireTables"), [&](QWidget* w) {
    auto* e = static_cast<TfEditTireTables*>(w);
    for (int wheel = 0; wheel < 4; ++wheel)
      for (int row = 0; row < e->Grids[wheel]->rowCount(); ++row)
        if (QTableWidgetItem* item = e->Grids[wheel]->item(row, 1)) shown.push_back(item->text().toStdString());
    QTableWidget* fl = e->Grids[0];
    // The list's first identifier (the header is the grid's own).
    fl->scrollToItem(fl->item(0, 1));
    QTest::mouseClick(fl->viewport(), Qt::LeftButton, {}, fl->visualItemRect(fl->item(0, 1)).center());
    for (QPushButton* b : e->Groups[0]->findChildren<QPushButton*>())
      if (b->text() == "Remove") QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(e->OkButton, Qt::LeftButton);
  });
  road::ClickToolButton(&program->Main(), "TireTabButton");
  ASSERT_TRUE(ProcessEventsUntil([&] { return editor.Done(); }, 20000)) << "the editor did not open";
  Settle();
  EXPECT_EQ(shown, (std::vector<std::string>{" 0x1A2B", " 0x3C4D", " 0x5E6F", " 0x7081", " 0x92A3"}));
  road::Apply(*program);
  const auto ids = [&](const char* table) { return road::DeviceField(*program, table, "2", 0); };
  // One identifier left: the count says so, and the list starts with it
  // (the device keeps its former second place behind the count).
  EXPECT_EQ(road::DeviceField(*program, "400", "1", 1), "1");
  EXPECT_EQ(ids("400").substr(0, 4), "3C4D") << ids("400");
  EXPECT_EQ(ids("401"), "5E6F");
  EXPECT_EQ(ids("402"), "7081");
  EXPECT_EQ(ids("403"), "92A3");
}

INSTANTIATE_TEST_SUITE_P(Links, TireTables,
                         ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace TireTablesRoadTestFile
