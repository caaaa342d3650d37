// Telvano started as a process, beside a running instance: the hand-over of
// a further start, "/M", a start while the first one is still in its
// splash phase, and the order of the start in the log.
#include "app/ProgramStart.h"
#include "platform/InstanceGuard.h"
#include "platform/WindowMessages.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include "tests/app/ProcessState.h"

namespace SingleInstanceTestFile {

// The smallest whole setting file: one section and its checksum line
// (the byte sum of "[100]" CR LF is 0x160).
constexpr const char* kWholeSetting = "[100]\r\n0160";


class SingleInstanceTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.Path("state"));
    stateHome = std::make_unique<ScopedEnv>("XDG_STATE_HOME", home.Path("state").c_str());
    // The log is on; no communication is configured, so no port scan runs.
    // The data folder exists, so the start shows no warning about it.
    std::filesystem::create_directories(home.Path("measurements"));
    testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"),
                           "[ALL]\r\nDATA_DRV=" + home.Path("measurements") + "\r\n[telvano]\r\nPROTOCOL=ON\r\n");
    testsupport::WriteFile(home.Path("data/Telvano/telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n");
  }
  void TearDown() override {
    for (auto& p : processes) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
    stateHome.reset();
  }

  QProcess& Start(const QStringList& args, QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels) {
    processes.push_back(std::make_unique<QProcess>());
    QProcess& p = *processes.back();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(mode);
    p.start(QString(TELVANO_BIN_DIR) + "/telvano", args);
    EXPECT_TRUE(p.waitForStarted(10000));
    return p;
  }
  // Keeps this program's windows answering while the other one runs.
  static bool Ends(QProcess& p) {
    return testsupport::ProcessEventsUntil([&] { return p.state() == QProcess::NotRunning; }, 60000);
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::string text = testsupport::ReadFile(home.Path("state/Telvano/Protocol/telvano.log"));
    std::size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  bool LogHas(const std::string& part) {
    const auto lines = Log();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
  }

  testsupport::TempHome home;
  std::unique_ptr<ScopedEnv> stateHome;  // where the started programs log
  std::vector<std::unique_ptr<QProcess>> processes;
};

// Plays the running instance: holds the guard and listens as its main window.
class WithRunningInstance : public SingleInstanceTest {
 protected:
  void SetUp() override {
    SingleInstanceTest::SetUp();
    guard = std::make_unique<platform::InstanceGuard>("PREVINST:telvano");
    ASSERT_TRUE(guard->IsFirst());
    window = std::make_unique<platform::MessageWindow>("TfMarvekMain", [this](const platform::WindowMessage& m) {
      received.push_back(m);
      return 1;
    });
    ASSERT_TRUE(window->ListenForOtherPrograms());
  }
  void TearDown() override {
    window.reset();
    guard.reset();
    SingleInstanceTest::TearDown();
  }
  std::unique_ptr<platform::InstanceGuard> guard;
  std::unique_ptr<platform::MessageWindow> window;
  std::vector<platform::WindowMessage> received;
};

TEST_F(WithRunningInstance, AFurtherStartHandsItsArgumentsOverAndEnds) {
  QProcess& second = Start({"abcde", "fghij"});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  testsupport::ProcessEventsUntil([&] { return received.size() >= 2; }, 5000);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].Msg, 1211u);
  EXPECT_EQ(received[0].WParam, 0);
  EXPECT_EQ(received[1].Msg, platform::kCopyDataMessage);
  EXPECT_EQ(received[1].Data, std::string("abcde;fghij;\0", 13));
  EXPECT_NE(received[1].WParam, 0);  // the sender's application window
  EXPECT_TRUE(received[1].FromOtherProgram);
  EXPECT_FALSE(LogHas("Program block: creating the windows"));
}

TEST_F(WithRunningInstance, AFurtherStartWithoutArgumentsOnlyBringsItToTheFront) {
  QProcess& second = Start({});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), 0);
  testsupport::ProcessEventsUntil([&] { return !received.empty(); }, 5000);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Msg, 1211u);
}

TEST_F(WithRunningInstance, SlashMStartsASecondFullInstance) {
  QProcess& second = Start({"/m"});
  const bool appeared = testsupport::ProcessEventsUntil(
      [&] { return platform::FindWindowOfOtherProgram("TfMarvekMain") != 0; }, 30000);
  EXPECT_TRUE(appeared);
  EXPECT_EQ(second.state(), QProcess::Running);
  second.terminate();
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), 0);
  for (const auto& m : received) ADD_FAILURE() << "message " << m.Msg << " " << m.WParam;
  EXPECT_TRUE(LogHas("Program block: message loop"));
}

TEST_F(SingleInstanceTest, AStartWhileTheFirstIsInItsSplashPhaseDoesNotBecomeAFullInstance) {
  // The first instance holds the guard but has no main window yet.
  platform::InstanceGuard first("PREVINST:telvano");
  ASSERT_TRUE(first.IsFirst());
  QProcess& second = Start({"x.LDD"}, QProcess::SeparateChannels);
  ASSERT_TRUE(Ends(second));
  // Its file cannot be handed over: said on stderr and in the log, and the
  // exit code is not success.
  EXPECT_EQ(second.exitCode(), kExitHandOverFailed);
  EXPECT_NE(second.readAllStandardError().toStdString().find("Hand-over failed"), std::string::npos);
  EXPECT_TRUE(LogHas("Hand-over failed"));
  EXPECT_TRUE(LogHas("Program block: handing over to the running instance"));
  EXPECT_FALSE(LogHas("Program block: creating the windows"));
}

TEST_F(SingleInstanceTest, HandOverInARuntimeFolderDeeperThanASocketAddressReachesTheRunningInstance) {
  std::string deep = home.Path("runtime");
  while (deep.size() < 120) deep += "/deeper-folder";
  std::filesystem::create_directories(deep);
  std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  platform::InstanceGuard guard("PREVINST:telvano");
  ASSERT_TRUE(guard.IsFirst());
  std::vector<std::string> got;
  platform::MessageWindow window("TfMarvekMain", [&](const platform::WindowMessage& m) {
    if (m.Msg == platform::kCopyDataMessage) got.push_back(m.Data);
    return 1;
  });
  ASSERT_TRUE(window.ListenForOtherPrograms());
  QProcess& second = Start({"deep.LDD"});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(got, std::vector<std::string>{std::string("deep.LDD;\0", 10)});
}

TEST_F(SingleInstanceTest, TwoInstancesTheSecondHandsItsFileToTheFirst) {
  testsupport::WriteFile(home.Path("files/a.LDD"), kWholeSetting);
  QProcess& first = Start({});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LogHas("Program block: message loop"); }, 30000));
  QProcess& second = Start({QString::fromStdString(home.Path("files/a.LDD")), "/DL"});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LogHas("Opening setting file"); }, 30000));
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  ASSERT_TRUE(Ends(first));
  EXPECT_EQ(first.exitCode(), 0);

  // The start order: the main unit's initialisation, then the program block
  // with the main window's creation; the further start's hand-over after.
  const auto lines = Log();
  auto at = [&](const std::string& part, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return i;
    return lines.size();
  };
  const std::size_t running = at("Running: ");
  const std::size_t windows = at("Program block: creating the windows");
  const std::size_t ports = at(" COM ports available!");
  const std::size_t loop = at("Program block: message loop");
  const std::size_t handOver = at("Program block: handing over to the running instance");
  const std::size_t front = at("Brought to the front by a further start");
  const std::size_t opened = at("Opening setting file " + home.Path("files/a.LDD"));
  EXPECT_LT(running, windows);
  EXPECT_LT(windows, ports);
  EXPECT_LT(ports, loop);
  EXPECT_LT(loop, at("Running: ", running + 1));
  EXPECT_LT(at("Running: ", running + 1), handOver);
  EXPECT_LT(handOver, front);
  EXPECT_LT(front, opened);
  EXPECT_LT(opened, lines.size());
}


}  // namespace SingleInstanceTestFile
