// The report of the changes a device did not take, as a user gets it: the
// program compares what it sent with what it read back after Apply
// ([Special] CompareSentSetting), and the simulated logger keeps a send
// identifier of CAN1 that the user changed on the interface editor's
// "CAN-IDs" page. The report names both identifiers with the digits of the
// interface's identifier type (3 for standard, 8 for extended identifiers),
// whatever their value.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "comm/SettingDifferences.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/SendIdPage.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace SettingDifferenceRoadTestFile {

struct Interface {
  const char* name;
  std::uint32_t mode;  // SubTyp and ModeNew of CAN1: bit 2, 29-bit identifiers
  const char* entry;   // the report's entry
};

class SettingDifferenceRoad : public ::testing::TestWithParam<Interface> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::vector<std::string> opened;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// CAN1 at 500 kbaud sends the record under the identifier 123h.
std::string LoggerWithASendIdentifier(std::uint32_t mode) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.Load("[100]\r\n1=1," + loggersim::Hex(mode) + "," + loggersim::Hex(mode) +
         ",0,1F4,0,0,CAN1,\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n3=123,\r\n" + s.PartText('2') + s.PartText('3') +
         s.PartText('4'));
  return s.PartText(0);
}

TEST_P(SettingDifferenceRoad, ASendIdentifierTheDeviceKeptIsReportedWithTheDigitsOfItsType) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {LoggerWithASendIdentifier(GetParam().mode)};
  options.ExtraIni = "[Special]\r\nCompareSentSetting=1\r\n";
  program = std::make_unique<testsupport::ProgramWindow>(options);
  // The report is opened on the desktop: here only noted.
  SetDocumentOpener([&](const std::string& path) { opened.push_back(path); });
  program->Main().resize(1280, 960);
  ASSERT_TRUE(program->WaitForLogger());
  road::Settle();
  // The device keeps its first send identifier.
  program->Sim().Logger(0).Knobs()->Rejects = {loggersim::RejectEntry{"100", "3", 0}};

  road::ClickItem(program->Main().LoggerTree(), program->Item("CAN1"));
  road::Settle();
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  road::ClickTab(fInterfaceEdit->Pages(), "CAN-IDs");
  road::Settle();
  auto* page = fInterfaceEdit->IdPage();
  ASSERT_NE(page, nullptr);
  auto* grid = page->findChild<QTableWidget*>("Grid");
  ASSERT_TRUE(road::Usable(grid));
  ASSERT_GE(grid->rowCount(), 1);
  // 124 typed over the identifier of the first row (all the digits the
  // field asks for), Enter.
  QString offered;
  road::WhenShown prompt(road::Named("FGetHex"), [&](QWidget* w) {
    auto* field = w->findChild<QLineEdit*>(GetParam().mode & 4 ? "LongHexField" : "HexField");
    if (!field) {
      ADD_FAILURE() << "the prompt has no field for this identifier type";
      qobject_cast<QDialog*>(w)->reject();
      return;
    }
    offered = field->text();
    road::TypeInto(field, GetParam().mode & 4 ? "00000124" : "124");
    QTest::keyClick(field, Qt::Key_Return);
    if (w->isVisible()) {
      ADD_FAILURE() << "Enter left the identifier prompt open";
      qobject_cast<QDialog*>(w)->reject();  // the test does not wait for nobody
    }
  });
  const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return prompt.Done(); }, 5000));
  EXPECT_EQ(offered.toStdString(), GetParam().mode & 4 ? "00000123" : "123");
  road::Apply(*program);

  EXPECT_EQ(road::DeviceField(*program, "100", "3", 0), "123");
  ASSERT_EQ(opened, std::vector<std::string>{SettingDifferenceFileName()});
  EXPECT_EQ(testsupport::ReadFile(SettingDifferenceFileName()),
            "Not all changes you sent to the device Simkart were accepted by the firmware!\r\n" +
                std::string(80, '=') + "\r\n\r\n" + GetParam().entry + "\r\n\r\n");
}

const Interface kInterfaces[] = {
    {"Standard", 0, "The device did not accept to change the CAN identifier 0x124 to 0x123 for interface CAN1"},
    {"Extended", 4, "The device did not accept to change the CAN identifier 0x00000124 to 0x00000123 for interface CAN1"},
};

INSTANTIATE_TEST_SUITE_P(Identifiers, SettingDifferenceRoad, ::testing::ValuesIn(kInterfaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace SettingDifferenceRoadTestFile
