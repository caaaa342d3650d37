// An address typed with leading zeros into the options window's
// "Communication TCP" page is cleaned when the field is left, on every way
// a user leaves it: Tab, a click into another field, Enter, and OK straight
// from the field (clicked, or by its key Alt+O). The settings file then
// holds the address as the field shows it, and the search connects there.
// The fault: only the field's losing the focus cleaned it, and OK took the
// text as typed, so in a window that had not taken the focus
// "127.000.0.001" was stored and searched.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <string>

#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TcpCom.h"
#include "frame/ParamHandler.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"

namespace TcpAddressLeaveRoadTestFile {

// The value of a key line of the settings text.
std::string KeyValue(const std::string& text, const std::string& key) {
  const auto at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "(none)";
  const auto from = at + key.size() + 2;
  return text.substr(from, text.find("\r\n", from) - from);
}

// The addresses the search opened TCP links to.
std::string Links(testsupport::ProgramWindow& program) {
  std::string out;
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return out;
  for (int i = 1; i <= systems->DataSourceCount(); ++i) {
    auto* source = dynamic_cast<TLDataSourceComm*>(systems->GetLoggerDataSource(i));
    auto* tcp = source ? dynamic_cast<TTcpCom*>(source->Comm()) : nullptr;
    if (tcp) out += "[" + tcp->IPAdress + "]";
  }
  return out;
}

struct Way {
  const char* name;
  // What the user does after typing, given the window and its first
  // address field; none: OK straight from the field.
  void (*leave)(QWidget*, QLineEdit*);
  // OK pressed by its key Alt+O rather than clicked.
  bool okByKey;
};
// Tab, a click and a key leave the field or press OK only in the active
// window: the window is made active for them. OK clicked from the field is
// pressed in the window as it came up, where no focus change comes first.

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

const Way kWays[] = {
    {"Tab", [](QWidget*, QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); }, false},
    {"ClickIntoTheNextRow",
     [](QWidget* w, QLineEdit*) {
       auto* next = w->findChild<QLineEdit*>("TCPIPAdressEdit2");
       QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
     },
     false},
    {"Enter", [](QWidget*, QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); }, false},
    {"OkClickedFromTheField", nullptr, false},
    {"OkByItsKeyFromTheField", nullptr, true},
};

class TcpAddressLeave : public ::testing::TestWithParam<Way> {};

// "127.000.0.001" split at the dots: 127, 000, 0, 001; each part loses its
// leading zeros while more than one digit is left: 127, 0, 0, 1. The first
// address of the list is 127.0.0.1 (the address the program started with,
// so the list may stay as it was written).
TEST_P(TcpAddressLeave, TheAddressIsCleanedOnLeavingAndStoredAndSearchedAsShown) {
  const Way& way = GetParam();
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  program.Ui().ExpectQuestion(platform::Answer::Yes);  // restart with the changed settings?

  QString shownAfterLeaving;
  road::WhenShown options(road::Named("FEditCommParams"), [&](QWidget* w) {
    if (way.leave || way.okByKey) {
      w->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    road::ClickTab(w->findChild<QTabWidget*>(), "Communication TCP");
    auto* field = w->findChild<QLineEdit*>("TCPIPAdressEdit1");
    ASSERT_EQ(field->text(), "127.0.0.1");
    road::TypeInto(field, "127.000.0.001");
    ASSERT_EQ(field->text(), "127.000.0.001");
    if (way.leave) {
      way.leave(w, field);
      shownAfterLeaving = field->text();
    }
    if (way.okByKey)
      QTest::keyClick(field, Qt::Key_O, Qt::AltModifier);
    else
      road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(options.Done());
  if (way.leave) {
    EXPECT_EQ(shownAfterLeaving.toStdString(), "127.0.0.1") << "the field as left";
  }
  EXPECT_EQ(program.Ui().Pending(), 0u) << "the restart was not asked";

  const auto first = [](const std::string& list) { return list.substr(0, list.find(',')); };
  EXPECT_EQ(first(ParamHandler->IniFile->ReadString("COM", "TCP IP Adresses", "")), "127.0.0.1");
  EXPECT_EQ(first(KeyValue(testsupport::ReadFile(program.ProgramSettingsFile()), "TCP IP Adresses")), "127.0.0.1");
  // The communication restarts with the settings written: its search
  // connects to the address as shown and finds the logger there.
  ASSERT_TRUE(program.WaitForLogger());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return Links(program) == "[127.0.0.1]"; }, 30000))
      << Links(program);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, TcpAddressLeave, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TcpAddressLeaveRoadTestFile
