// Every dialog and prompt that opens with a value in the field the user
// starts in opens with that value selected, so that what the user types
// replaces it. Each row opens its dialog as a user reaches it through the
// main window, types key by key into the field that has the focus (a Tab
// moves on to the next field, which Qt selects by itself; in a drop-down
// list the keys pick the entry), presses Enter and checks what the program
// then holds, and, where the road goes on to the device, what the
// simulated logger holds after Apply. The faults: the offered text was not
// selected, so the keys were added to it ("100" and 50 became 10050; the
// countdown's "60:00" took no key at all); the countdown's picture dropped
// the digits after the place of its colon; the additional value was not
// offered at all.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/DeviceProtocol.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/SendIdPage.h"
#include "frame/ParamHandler.h"
#include "live/forms/Clock.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/GridInput.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace OfferedValuesRoadTestFile {

using road::Settle;
using testsupport::SimLink;

class OfferedValuesRoad;

// One dialog as a user meets it.
struct Row {
  const char* name;
  // The simulated logger's setting and further program settings.
  std::string (*logger)();
  const char* extraIni;
  // The dialog: its object name, or the UI service's text prompt (nullptr).
  const char* window;
  // Before the road: answers the scripted UI gives, hands for the windows
  // that come before or after the dialog.
  std::function<void(OfferedValuesRoad&)> prepare;
  // What the user does in the main window up to the dialog (returns once
  // its command has run, the dialog answered).
  std::function<void(OfferedValuesRoad&)> open;
  // The text the field the user starts in offers.
  std::function<std::string(OfferedValuesRoad&)> offered;
  // Typed one key at a time ("\t": the Tab key), then Enter.
  std::function<std::string(OfferedValuesRoad&)> keys;
  // What the program and the device then hold.
  std::function<void(OfferedValuesRoad&)> check;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// What the user saw in the field the dialog gave the focus, and what it
// showed after the keys.
struct Seen {
  std::string field, offered, selected, typed;
};

class OfferedValuesRoad : public ::testing::TestWithParam<std::tuple<SimLink, Row>> {
 public:
  void SetUp() override {
    const Row& row = std::get<1>(GetParam());
    testsupport::ProgramWindowOptions options;
    options.Link = std::get<0>(GetParam());
    options.Loggers = {row.logger()};
    options.ExtraIni = row.extraIni;
    program = std::make_unique<testsupport::ProgramWindow>(options);
    // Read by the simulator's thread: it outlives the program.
    program->Sim().Logger(0).SetSignal([this](int position, std::uint64_t) { return position == 0 ? raw.load() : 0u; });
    program->Main().resize(1280, 960);
    ASSERT_TRUE(program->WaitForLogger());
    Settle();
  }
  void TearDown() override {
    hands.clear();
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }

  void Click(const std::string& prefix) {
    road::ClickItem(program->Main().LoggerTree(), program->Item(prefix));
    Settle();
  }
  void When(std::function<bool(QWidget*)> fits, std::function<void(QWidget*)> act) {
    hands.push_back(std::make_unique<road::WhenShown>(std::move(fits), std::move(act)));
  }
  void When(const char* window, std::function<void(QWidget*)> act) { When(road::Named(window), std::move(act)); }

  // The dialog is up and a field of it has the focus, as the window system
  // gives it; the field's text is noted, the keys typed into whatever has
  // the focus, each handled before the next, then Enter.
  void TypeOverOffered(QWidget* dialog, const std::string& keys) {
    QWidget* focus = nullptr;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return (focus = QApplication::focusWidget()) && focus->window() == dialog; }, 10000))
        << "no field of the dialog has the focus";
    // A line edit, or a list (a drop-down list offers its chosen entry, an
    // editable one the text of its line).
    auto* box = qobject_cast<QComboBox*>(focus);
    auto* field = box ? box->lineEdit() : qobject_cast<QLineEdit*>(focus);
    ASSERT_TRUE(field || box) << "the dialog starts in " << focus->metaObject()->className() << " "
                              << focus->objectName().toStdString();
    seen.field = focus->objectName().toStdString();
    seen.offered = (field ? field->text() : box->currentText()).toStdString();
    seen.selected = field ? field->selectedText().toStdString() : seen.offered;
    for (char c : keys) {
      QPointer<QWidget> to = QApplication::focusWidget();
      ASSERT_TRUE(to) << "no field has the focus before the key '" << c << "'";
      QTest::keyClick(to, c);
      Settle();
    }
    QWidget* last = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(last)) seen.typed = e->text().toStdString();
    else if (auto* b = qobject_cast<QComboBox*>(last)) seen.typed = b->currentText().toStdString();
    QTest::keyClick(last, Qt::Key_Return);
    entered = true;
  }

  // "01 Speed" of the program's logger.
  T_Channel* Speed() {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    TLoggerSystem* system = systems ? systems->GetLoggerSystem(1) : nullptr;
    TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
    return logger && logger->Channels() && logger->Channels()->Count() > 0 ? (*logger->Channels())[0] : nullptr;
  }
  double SpeedValue() {
    auto lock = program->Start().Comm.Systems()->Lock();
    T_Channel* c = Speed();
    return c ? GetChannelValue(c) : -12345;
  }
  std::string DeviceValues(const char* section, const char* key) {
    return program->Sim().Logger(0).Setting().Values(section, key).value_or("");
  }
  // The live value of "01 Speed" has reached the program.
  void LiveValueArrived() {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::FirstChannelValue(*program) == raw; }, 20000))
        << "the channel chosen in the tree gets no live values";
  }

  std::atomic<std::uint32_t> raw{100};
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  std::unique_ptr<testsupport::ProgramWindow> program;
  Seen seen;
  bool entered = false;  // the keys and Enter went to the dialog
  std::string later;     // what a later window of the road showed
};

TEST_P(OfferedValuesRoad, TheOfferedValueIsSelectedAndWhatIsTypedReplacesIt) {
  const Row& row = std::get<1>(GetParam());
  if (row.prepare) row.prepare(*this);
  const std::string keys = row.keys(*this);
  auto typing = std::make_unique<road::WhenShown>(
      row.window ? road::Named(row.window) : road::AnInputDialog(),
      [this, keys](QWidget* w) { TypeOverOffered(w, keys); });
  row.open(*this);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return typing->Done(); }, 20000)) << "the dialog did not show";
  for (const auto& h : hands) EXPECT_TRUE(h->Done()) << "a window of the road did not show";
  Settle();
  const std::string offered = row.offered(*this);
  EXPECT_EQ(seen.offered, offered) << "the field " << seen.field << " offers another text";
  EXPECT_EQ(seen.selected, offered) << "the offered text is not selected when the dialog opens";
  row.check(*this);
}

// ---------------------------------------------------------------- the roads

std::string SpeedOn() { return testsupport::SimkartLoggerWithSpeedOn(); }

// "01 Speed" with the additional values 1, 2, 3.
std::string SpeedWithAdditionalValues() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("300", "F", 0, "0001,0002,0003");
  return s.PartText(0);
}

// CAN1 with the send identifiers 100h and 200h.
std::string CanWithSendIds() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("100", "3", 0, "100");
  s.SetField("100", "3", 1, "200");
  return s.PartText(0);
}

std::function<std::string(OfferedValuesRoad&)> Text(const char* text) {
  return [text](OfferedValuesRoad&) { return std::string(text); };
}

void OpenCountdownAndSet(OfferedValuesRoad& t) {
  road::ClickMenuBar(&t.program->Main(), {"&View", "&Countdown"});
  TfClock* clock = CountdownClockWindow();
  ASSERT_NE(clock, nullptr);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(clock->SetButton()); }));
  road::ClickButton(clock->SetButton());
}

int CountdownSeconds() {
  TfClock* clock = CountdownClockWindow();
  return clock ? clock->Logic().StartSeconds() : -1;
}

const Row kRows[] = {
    // Alt+V on "01 Speed" (16 bits, identity calibration) while the logger
    // sends the raw value 100: the dialog offers the present value 100 (two
    // decimals, the trailing zeros left off); 50 typed: M2 := 50 - 100 = -50 (C2480000), the fix
    // offset -(-50) = 32h; the channel reads 50 at the raw value 100.
    {"SetChannelToValue", SpeedOn, "", "fGetRealValue", nullptr,
     [](OfferedValuesRoad& t) {
       t.Click("01 ");
       t.LiveValueArrived();
       QTreeWidget* tree = t.program->Main().LoggerTree();
       tree->setFocus();
       QTest::keyClick(tree, Qt::Key_V, Qt::AltModifier);
     },
     Text("100"), Text("50"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "50");
       EXPECT_DOUBLE_EQ(t.SpeedValue(), 50.0);
       road::Apply(*t.program);
       EXPECT_EQ(t.DeviceValues("300", "3"), "1,1,32,3F800000,C2480000,0,3F800000,");
     }},
    // The additional value 2 of "01 Speed" (identity calibration), opened
    // with Down and Enter on its page: 7 typed, the device holds 7 (0007)
    // after Apply, the values around it unchanged.
    {"AdditionalValue", SpeedWithAdditionalValues, "", "FEditSingleAddValue", nullptr,
     [](OfferedValuesRoad& t) {
       t.Click("01 ");
       QWidget* editor = t.program->Main().ChannelSettFrame();
       road::ClickTabOf(editor, "AdditionalSheet");
       auto* grid = editor->findChild<QTableWidget*>("AdditionalGrid");
       ASSERT_TRUE(road::Usable(grid));
       grid->setFocus();
       QTest::keyClick(grid, Qt::Key_Down);
       QTest::keyClick(grid, Qt::Key_Return);
     },
     Text("2"), Text("7"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "7");
       road::Apply(*t.program);
       EXPECT_EQ(t.DeviceValues("300", "F"), "0001,0007,0003,");
     }},
    // The countdown's "Enter new starting time" offers "60:00" in its
    // picture "99:99": 0530 typed is 5:30 (330 s); 0130 is 1:30 (90 s),
    // the colon put in by the picture.
    {"CountdownStartTime0530", SpeedOn, "", "fGetStart", nullptr, OpenCountdownAndSet, Text("60:00"), Text("0530"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "05:30");
       EXPECT_EQ(CountdownSeconds(), 330);
     }},
    {"CountdownStartTime0130", SpeedOn, "", "fGetStart", nullptr, OpenCountdownAndSet, Text("60:00"), Text("0130"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "01:30");
       EXPECT_EQ(CountdownSeconds(), 90);
     }},
    // "Calibrate Channel" of the bar window: the first sampling prompt
    // offers the sampling time of one second; 2 typed and Enter samples for
    // two seconds and keeps 2 s as the sampling time (the second prompt
    // offers it); the rule of three that follows is cancelled.
    {"SamplingTime", SpeedOn, "[Special]\r\nCalibSamplingTime=1000\r\nCalibrationBeepWanted=0\r\n", "FBeepMessage",
     [](OfferedValuesRoad& t) {
       // The second prompt is the next one whose OK can be pressed.
       t.When([&t](QWidget* w) { return w->objectName() == "FBeepMessage" && t.entered && road::FindButton(w, "&OK"); },
              [&t](QWidget* w) {
                if (auto* e = w->findChild<QLineEdit*>()) t.later = e->text().toStdString();
                road::ClickButton(road::ButtonOf(w, "&OK"));
              });
       t.When("fCalDlg", [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); });
     },
     [](OfferedValuesRoad& t) {
       t.Click("01 ");
       t.When("FGraphicMultiBar", [](QWidget* w) {
         road::BarMenu(w, "&Calibrate Channel");
         QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
       });
       road::ClickMenuBar(&t.program->Main(), {"&View", "&Calibration"});
     },
     Text("1"), Text("2"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "2");
       EXPECT_EQ(t.later, "2") << "the second sampling offers the time the first one took";
       EXPECT_DOUBLE_EQ(GetCalibSamplingTime(), 2.0);
       EXPECT_EQ(t.DeviceValues("300", "3"), "1,1,0,3F800000,0,0,3F800000,") << "the calibration was cancelled";
     }},
    // The rule of three of "01 Speed" (16 bits) from its channel page
    // opens in the dimension, "V": km/h typed over it, then Tab to the
    // lower physical value (10) and the upper one (32777.5) at the digits 0
    // and 65535: M1 = 0.5, M2 = 10 (41200000), Multi 1 / Divi 2, offset
    // -(2 * 10) = FFFFFFECh; the dimension km/h.
    {"RuleOfThree", SpeedOn, "", "fCalDlg",
     [](OfferedValuesRoad& t) {
       t.When("fFixCalibration", [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Rule of Three &manual")); });
     },
     [](OfferedValuesRoad& t) {
       t.Click("01 ");
       QWidget* editor = t.program->Main().ChannelSettFrame();
       road::ClickTabOf(editor, "AnalyseSeite");
       road::ClickButton(editor->findChild<QAbstractButton*>("RuleButton"));
     },
     Text("V"), Text("km/h\t\t10\t32777.5"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "32777.5");
       road::Apply(*t.program);
       EXPECT_EQ(t.DeviceValues("300", "3"), "1,2,FFFFFFEC,3F000000,41200000,0,3F800000,");
       EXPECT_EQ(road::DeviceField(*t.program, "300", "4", 1), "km/h");
     }},
    // The identifier prompt of CAN1's "CAN-IDs" page (a double-click on
    // the first identifier) offers 100 in its three hexadecimal places: 2A0
    // typed, the device holds 2A0h after Apply beside 200h.
    {"SendIdentifier", CanWithSendIds, "", "FGetHex", nullptr,
     [](OfferedValuesRoad& t) {
       t.Click("CAN1");
       ASSERT_NE(fInterfaceEdit, nullptr);
       road::ClickTab(fInterfaceEdit->Pages(), "CAN-IDs");
       QTableWidget* grid = fInterfaceEdit->IdPage()->Grid();
       ASSERT_TRUE(road::Usable(grid));
       const QPoint first = grid->visualItemRect(grid->item(0, 0)).center();
       QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
       QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
     },
     Text("100"), Text("2A0"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "2A0");
       road::Apply(*t.program);
       EXPECT_EQ(t.DeviceValues("100", "3"), "2A0,200,");
     }},
    // "Change sampling rate" of "Speed" in the channel grid opens with no
    // rate chosen in its list of the rates of the main rate 100 Hz (100,
    // 50, 25, ...): 25 typed picks 25 Hz, the divider 100 / 25 = 4 the
    // device holds after Apply.
    {"SamplingRate", SpeedOn, "", "fAskSampling", nullptr,
     [](OfferedValuesRoad& t) {
       t.Click("Digital");
       TChannelGridFrame* grid = t.program->Main().ChannelGridFrame();
       const QPoint cell = road::ClickGridChannel(grid, "Speed");
       ASSERT_FALSE(cell.isNull());
       road::ClickPopupAt(grid->Grid()->viewport(), cell, "Change sampling rate");
     },
     Text(""), Text("25"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "25");
       road::Apply(*t.program);
       EXPECT_EQ(road::DeviceField(*t.program, "300", "1", 4), "4");
     }},
    // The UI service's text prompt (Ctrl+Alt+B on the tree: the special
    // communication buffer size) offers the present size 128: 256 typed.
    {"TextPromptOfTheUiService", SpeedOn, "", nullptr,
     [](OfferedValuesRoad& t) {
       t.program->Ui().ExpectShownPrompt(t.program->ProgramUi(), platform::PromptKind::Text,
                                         "Use special communication buffer size");
     },
     [](OfferedValuesRoad& t) {
       // A shortcut of the main window: the window is the active one.
       t.program->Main().activateWindow();
       ASSERT_TRUE(QTest::qWaitForWindowActive(&t.program->Main()));
       QTreeWidget* tree = t.program->Main().LoggerTree();
       tree->setFocus();
       QTest::keyClick(tree, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
     },
     Text("128"), Text("256"),
     [](OfferedValuesRoad& t) {
       EXPECT_EQ(t.seen.typed, "256");
       EXPECT_EQ(SpecialBufferSize.load(), 256);
       EXPECT_TRUE(UseSpecialBufferSize.load());
     }},
    // File, Import, CAN-DB offers the last DBC file; the path of another
    // typed over it is kept as the last DBC file once the import took it
    // (its signal picker is cancelled).
    {"DbcFileName", SpeedOn, "[Recent]\r\nLastDBCFile=Old.dbc\r\n", "fGetDBCName",
     [](OfferedValuesRoad& t) {
       t.When("fCanDBSelect", [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); });
     },
     [](OfferedValuesRoad& t) {
       t.Click("Simkart");
       road::ClickMenuBar(&t.program->Main(), {"&File", "&Import", "&CAN-DB"});
     },
     Text("Old.dbc"), [](OfferedValuesRoad&) { return std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc"; },
     [](OfferedValuesRoad& t) {
       const std::string kart = std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc";
       EXPECT_EQ(t.seen.typed, kart);
       EXPECT_EQ(GetLastDBCFile(), kart);
     }},
};

// The roads that end at the device, over the pseudo-terminal as well.
std::vector<Row> DeviceRows() {
  std::vector<Row> rows;
  for (const Row& r : kRows)
    for (const char* name : {"SetChannelToValue", "AdditionalValue", "RuleOfThree", "SendIdentifier", "SamplingRate"})
      if (std::string(r.name) == name) rows.push_back(r);
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<SimLink, Row>>& info) {
  return std::string(std::get<1>(info.param).name) + road::LinkName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OfferedValuesRoad,
                         ::testing::Combine(::testing::Values(SimLink::Tcp), ::testing::ValuesIn(kRows)), RowName);
INSTANTIATE_TEST_SUITE_P(DeviceDialogs, OfferedValuesRoad,
                         ::testing::Combine(::testing::Values(SimLink::Pty), ::testing::ValuesIn(DeviceRows())),
                         RowName);

}  // namespace OfferedValuesRoadTestFile
