// The telemetry command from the View menu: the program lets go of its
// ports while the telemetry server runs on the radio port, and afterwards
// removes every logger system (asking first about settings not applied) and
// takes the ports again, so that the search finds the loggers anew. Both
// questions come in the program's own boxes and are answered there: the
// server's stop question with its Yes button, the question about settings
// not applied with Yes, N or Escape.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>

#include <optional>

#include "comm/PortDiscovery.h"
#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RadioPort.h"
#include "tests/road/UserInput.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace TelemetryCommandTestFile {

using platform::Answer;
using testsupport::SimLink;

enum class Pending { Nothing, AppliedFirst, Dropped, Kept };

// "Stop Server" with no viewer connected: the English texts of the close
// question, two line breaks between them.
const std::string kStopQuestion = "No telemetry viewer is connected to the server.\r\rStop the telemetry server?";

// "Settings of the loggers were changed but not applied", as the box shows it.
const std::string kApplyFirst = "Settings of the loggers were changed but not applied. Apply them before closing?";

struct Variant {
  const char* name;
  bool radioPresent;  // the radio port exists: the server window runs and is stopped
  Pending edit;       // a name edit not yet applied, and the answer to question 1300002
};

// How the user answers the question about settings not applied: the Yes
// button clicked, N, Escape.
struct BoxAnswer {
  Qt::Key key;
  const char* button;
};
BoxAnswer AnswerFor(Pending edit) {
  switch (edit) {
    case Pending::AppliedFirst: return {Qt::Key_unknown, "&Yes"};
    case Pending::Dropped: return {Qt::Key_N, nullptr};
    default: return {Qt::Key_Escape, nullptr};
  }
}

const Variant kVariants[] = {
    {"ServerRunsAndIsStopped", true, Pending::Nothing},
    {"RadioPortMissing", false, Pending::Nothing},
    {"EditAppliedFirst", true, Pending::AppliedFirst},
    {"EditDropped", true, Pending::Dropped},
    {"CancelKeepsTheSystems", true, Pending::Kept},
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class TelemetryCommand : public ::testing::TestWithParam<std::tuple<SimLink, Variant>> {};

TEST_P(TelemetryCommand, TheSystemsAreRemovedAndFoundAgain) {
  const SimLink link = std::get<0>(GetParam());
  const Variant v = std::get<1>(GetParam());
  TempFolder files;
  // The telemetry server's own setting: the fixture logger with its first
  // channel switched on (Mode bit 7), so that the server has a channel.
  loggersim::SettingStore radio;
  radio.Load(simfix::Ldd("basic.LDD"));
  radio.SetField("300", "1", 2, "80");
  std::string radioText = radio.PartText(0);
  AppendSettingChecksum(radioText);  // a whole file, as the program saves one
  testsupport::WriteFile(files.File("Radio.LDD"), radioText);

  testsupport::ProgramWindowOptions options;
  options.Link = link;
  options.ExtraIni = "[Telemetry]\r\nCOM=9\r\nSettingPort=0\r\nDataPort=0\r\nSetting=" + files.File("Radio.LDD") + "\r\n";
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::RadioPort radioPort;
  if (v.radioPresent) {
    auto map = GetPortMap();
    map[9] = radioPort.Path();
    SetPortMap(map);
  }

  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("01 "));
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  if (v.edit != Pending::Nothing) {
    auto* name = program.Main().ChannelSettFrame()->findChild<QLineEdit*>("NameEdit");
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "X");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }));
  }

  auto& ui = program.Ui();
  road::SeenDialog stopBox, applyBox;
  std::optional<road::WhenShown> stopHand, applyHand;
  if (v.radioPresent) {
    ui.ExpectShownQuestion(program.ProgramUi(), kStopQuestion);
    stopHand.emplace(road::MessageBoxWith("Stop the telemetry server?"),
                     road::AnswerBox(stopBox, Qt::Key_unknown, "&Yes"));
  } else {
    ui.ExpectMessage("Unable to open port \\\\.\\COM9");
  }
  if (v.edit != Pending::Nothing) {
    ui.ExpectShownQuestion(program.ProgramUi(), kApplyFirst);
    const BoxAnswer a = AnswerFor(v.edit);
    applyHand.emplace(road::MessageBoxWith("Apply them before closing?"),
                      road::AnswerBox(applyBox, a.key, a.button ? QString(a.button) : QString()));
  }

  bool mainHiddenMeanwhile = false;
  road::WhenShown server(road::Named("FTeleServer"), [&](QWidget* window) {
    mainHiddenMeanwhile = !program.Main().isVisible();
    QAbstractButton* stop = road::ButtonOf(window, "Stop Server");
    if (!stop) {
      window->close();  // the test failed already; the program goes on
      return;
    }
    // Clicked near its right end, where the user's pointer lands on the
    // window's topmost widget at that spot.
    const QPoint spot = stop->mapTo(window, QPoint(stop->width() - 6, stop->height() / 2));
    QWidget* under = window->childAt(spot);
    EXPECT_EQ(under, stop) << "a " << (under ? under->metaObject()->className() : "nothing") << " lies over the button";
    if (under) QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, spot));
    if (window->isVisible()) window->close();  // the click was lost; the program goes on
  }, v.radioPresent ? road::WhenShown::Must::Run : road::WhenShown::Must::MayNotRun);
  program.Sim().ClearReceivedFrames();
  road::ClickMenuBar(&program.Main(), {"&View", "Start telemetrie server"});

  EXPECT_EQ(server.Done(), v.radioPresent);
  if (v.radioPresent) {
    EXPECT_TRUE(mainHiddenMeanwhile);
  }
  EXPECT_TRUE(program.Main().isVisible());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
  if (v.radioPresent) {
    // The first question is the server's, and the user reads it whole, in
    // three lines.
    std::string first;
    for (const auto& shown : ui.History())
      if (shown.question && first.empty()) first = shown.text;
    EXPECT_EQ(first, kStopQuestion);
    EXPECT_TRUE(stopHand->Done());
    EXPECT_EQ(stopBox.text, "No telemetry viewer is connected to the server.\n\nStop the telemetry server?");
    EXPECT_EQ(stopBox.buttons, "&Yes &No");
    EXPECT_EQ(stopBox.icon, QMessageBox::Question);
  }
  if (v.edit != Pending::Nothing) {
    EXPECT_TRUE(applyHand->Done());
    EXPECT_EQ(applyBox.text, kApplyFirst);
    EXPECT_EQ(applyBox.title, "Telvano");
    EXPECT_EQ(applyBox.icon, QMessageBox::Question);
  }

  if (v.edit == Pending::Kept) {
    // Cancel: nothing is removed, the edit stays pending and unsent.
    EXPECT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
    EXPECT_NE(program.Item("Simkart"), nullptr);
    EXPECT_TRUE(program.Start().ApplyEnabled);
    EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Speed");
    return;
  }
  // Removed: the page is empty and the tree has no logger until the search
  // finds it again and reads its setting anew.
  EXPECT_EQ(program.Start().ActivePage, "LeerSeite");
  EXPECT_EQ(program.Item("Simkart"), nullptr);
  EXPECT_FALSE(program.Start().ApplyEnabled);
  ASSERT_TRUE(program.WaitForLogger());
  EXPECT_NE(program.Item("Simkart"), nullptr);
  bool settingReadAgain = false;
  for (const auto& f : program.Sim().ReceivedFrames())
    if (f.Command == "CR") settingReadAgain = true;
  EXPECT_TRUE(settingReadAgain);

  // The device holds the edit only when it was applied first; the tree
  // shows what the device holds.
  const std::string held = v.edit == Pending::AppliedFirst ? "SpeedX" : "Speed";
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), held);
  ASSERT_NE(program.Item("01 "), nullptr);
  EXPECT_EQ(program.Item("01 ")->text(0).toStdString(), "01 " + held);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, TelemetryCommand,
                         ::testing::Combine(::testing::Values(SimLink::Tcp, SimLink::Pty),
                                            ::testing::ValuesIn(kVariants)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == SimLink::Tcp ? "Tcp_" : "Pty_") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace TelemetryCommandTestFile
