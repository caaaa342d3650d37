// The identifier prompt of CAN1's "CAN-IDs" page as a user meets it: a
// double-click on a row (or on the last of two rows selected) offers the
// identifier held, selected, in the field of the interface's identifier
// type (8 hexadecimal places for extended, 3 for standard identifiers);
// the user types key by key into the field that has the focus (Tab to the
// increment of a range) and presses Enter, and the device holds what was
// typed after Apply. The faults: Enter did nothing unless every place of
// the field was typed (OK took the same text), so "1F" in the extended
// field kept the prompt open; an identifier wider than its field was
// offered cut to the field's places, so OK stored another one; the
// increment field entered with Tab kept its value unselected, so the
// typed digit replaced only its first place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <string>

#include "editors/interface/GetHex.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/SendIdPage.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace IdentifierPromptRoadTestFile {

struct Entry {
  const char* name;
  std::uint32_t mode;   // SubTyp and ModeNew of CAN1: bit 2, 29-bit identifiers
  const char* held;     // CAN1's send identifiers, each followed by ","
  int rows;             // rows selected from the first on
  const char* offered;  // what the field the user starts in offers
  const char* keys;     // typed one at a time ('\t': Tab), then Enter
  const char* refusal;  // the message Enter gives, the prompt then cancelled
  const char* device;   // CAN1's send identifiers on the device after Apply
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

std::string LoggerWithSendIdentifiers(const Entry& e) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.Load("[100]\r\n1=1," + loggersim::Hex(e.mode) + "," + loggersim::Hex(e.mode) +
         ",0,1F4,0,0,CAN1,\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n3=" + e.held + "\r\n" + s.PartText('2') +
         s.PartText('3') + s.PartText('4'));
  return s.PartText(0);
}

class IdentifierPromptRoad : public ::testing::TestWithParam<Entry> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::unique_ptr<testsupport::ProgramWindow> program;
};

TEST_P(IdentifierPromptRoad, EnterTakesWhatOkTakesAndTheKeysReplaceTheOfferedIdentifier) {
  const Entry& e = GetParam();
  testsupport::ProgramWindowOptions options;
  options.Loggers = {LoggerWithSendIdentifiers(e)};
  program = std::make_unique<testsupport::ProgramWindow>(options);
  program->Main().resize(1280, 960);
  ASSERT_TRUE(program->WaitForLogger());
  road::Settle();
  if (*e.refusal) program->Ui().ExpectMessage(e.refusal);

  road::ClickItem(program->Main().LoggerTree(), program->Item("CAN1"));
  road::Settle();
  ASSERT_NE(fInterfaceEdit, nullptr);
  road::ClickTab(fInterfaceEdit->Pages(), "CAN-IDs");
  road::Settle();
  QTableWidget* grid = fInterfaceEdit->IdPage()->Grid();
  ASSERT_TRUE(road::Usable(grid));
  ASSERT_GE(grid->rowCount(), e.rows);

  QString offered;
  bool openAfterEnter = false;
  road::WhenShown prompt(road::Named("FGetHex"), [&](QWidget* w) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) offered = field->text();
    for (const char* k = e.keys; *k; ++k) {
      if (*k == '\t') QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      else QTest::keyClick(QApplication::focusWidget(), *k);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    openAfterEnter = w->isVisible();
    if (openAfterEnter) road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  const auto cell = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0));
  if (e.rows > 1) QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(e.rows - 1));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, e.rows > 1 ? Qt::ShiftModifier : Qt::NoModifier,
                     cell(e.rows - 1));
  ASSERT_TRUE(prompt.Wait());
  EXPECT_EQ(offered.toStdString(), e.offered);
  EXPECT_EQ(openAfterEnter, *e.refusal != '\0') << "Enter with \"" << e.keys << "\"";
  EXPECT_EQ(program->Ui().Pending(), 0u) << "the refusal was not shown";
  // A refused prompt changed nothing: there is nothing to apply.
  if (*e.refusal) EXPECT_EQ(grid->item(0, 0)->text().toStdString(), std::string("0x") + e.offered);
  else road::Apply(*program);
  EXPECT_EQ(program->Sim().Logger(0).Setting().Values("100", "3").value_or(""), e.device);
}

const Entry kEntries[] = {
    // Two of the eight places, Enter.
    {"ExtendedTwoPlaces", 4, "123,124,", 1, "00000123", "1f", "", "1F,124,"},
    {"ExtendedAllPlaces", 4, "123,124,", 1, "00000123", "00000125", "", "125,124,"},
    {"StandardOnePlace", 0, "123,124,", 1, "123", "7", "", "7,124,"},
    {"StandardAllPlaces", 0, "123,124,", 1, "123", "2a0", "", "2A0,124,"},
    // 1234h in the standard field: offered whole and refused, not taken as
    // 123h; the device keeps it.
    {"StandardHeldAboveItsRange", 0, "1234,124,", 1, "1234", "", "The value has to be in the range 0x000 to 0x7FF!",
     "1234,124,"},
    // Two rows: start 300h typed over the offered 124h (the current row's),
    // Tab, increment 2 typed over the offered 01.
    {"RangeStartAndIncrement", 0, "123,124,125,", 2, "124", "300\t2", "", "300,302,125,"},
};

INSTANTIATE_TEST_SUITE_P(Identifiers, IdentifierPromptRoad, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace IdentifierPromptRoadTestFile
