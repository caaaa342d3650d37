// "Show" on the table page against the simulated logger over a
// pseudo-terminal: a port that is released at the moment is taken again for
// the table read and given back afterwards, both while the search thread is
// paused; the table shown is the one the device holds, and the link answers
// in step afterwards.
#include "editors/logger/TableFrame.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "platform/UiService.h"
#include "settings/KanalWertePtr.h"
#include "settings/SettingTextWriter.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/SampleSetting.h"
#include "tests/settings/TestSettingsServices.h"

namespace TableShowOnDeviceTestFile {

// Records whether the port was released at each pause and resume of the
// search thread.
class RecordingServices : public TestSettingsServices {
 public:
  void PushSearchSuspend() override {
    TestSettingsServices::PushSearchSuspend();
    if (port) releasedAtPush.push_back(port->ComReleased);
  }
  void PopSearchSuspend() override {
    TestSettingsServices::PopSearchSuspend();
    if (port) releasedAtPop.push_back(port->ComReleased);
  }
  TComm* port = nullptr;
  std::vector<bool> releasedAtPush, releasedAtPop;
};

class TableShowOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16});
    TLoggerTable laps;
    laps.Name = "Laps";
    laps.Number = 241;  // always read from the device
    laps.MaxEntries = 4;
    laps.Count = 4;
    laps.Resolution = 16;
    laps.Typ = 0x10;  // data
    SetTableValues16(laps, {10, 20, 30, 40});
    laps.ContentsRead = true;
    device.TableSetting.push_back(laps);
    device.TableRead = true;
    sim.AddLogger(setfix::Text(device));
    ds = dsfix::Connect(sim, dsfix::LinkKind::Pty);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    services.port = ds->Comm();
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting = device;
    logger->fConnected = TConnected::Via_Comm;
    ForgetContents();
    held = BuildSingleTableCommmand(device.TableSetting.back());
    frame = std::make_unique<TTableFrame>();
    TTableFrame::ShowTableProc = [this](const TLoggerTable& table) { shown.push_back(BuildSingleTableCommmand(table)); };
  }
  void TearDown() override {
    TTableFrame::ShowTableProc = nullptr;
    services.port = nullptr;
    frame.reset();
    logger.reset();
  }
  // The program has the table's header (with its entry count), not its
  // contents.
  void ForgetContents() {
    TLoggerTable& t = logger->Setting.TableSetting.back();
    t.ContentsRead = false;
    KP_Free(t.Values);
  }
  int Reads() {
    int n = 0;
    for (const auto& f : sim.ReceivedFrames()) n += f.Command == "TR";
    return n;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  RecordingServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  loggersim::LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TTableFrame> frame;
  std::string held;
  std::vector<std::string> shown;
};

TEST_F(TableShowOnDevice, AReleasedPortIsTakenForTheReadAndGivenBackWhileTheSearchIsPaused) {
  const struct Row {
    const char* what;
    bool releasedBefore;
  } rows[] = {{"port released", true}, {"port held", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ForgetContents();
    TLoggerTable& t = logger->Setting.TableSetting.back();
    shown.clear();
    services.releasedAtPush.clear();
    services.releasedAtPop.clear();
    sim.ClearReceivedFrames();
    if (r.releasedBefore) ds->ReleaseComInterface();
    else ds->ReAssignComInterface();
    ASSERT_EQ(ds->Comm()->ComReleased, r.releasedBefore);
    ASSERT_EQ(ds->Comm()->Connected(), !r.releasedBefore);

    frame->SetData(logger.get(), &t);
    ASSERT_TRUE(frame->ShowButton->isEnabled());
    frame->ShowButton->click();

    // One read; the table shown is the device's, byte for byte.
    EXPECT_EQ(Reads(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], held);
    // The port is as it was, and it changed hands only while the search
    // thread was paused.
    EXPECT_EQ(ds->Comm()->ComReleased, r.releasedBefore);
    EXPECT_EQ(ds->Comm()->Connected(), !r.releasedBefore);
    EXPECT_EQ(services.releasedAtPush, std::vector<bool>{r.releasedBefore});
    EXPECT_EQ(services.releasedAtPop, std::vector<bool>{r.releasedBefore});
    EXPECT_EQ(services.Pushes, services.Pops);
  }
}

TEST_F(TableShowOnDevice, AfterThePortWasGivenBackTheNextCommandGetsItsOwnAnswer) {
  ds->ReleaseComInterface();
  frame->SetData(logger.get(), &logger->Setting.TableSetting.back());
  frame->ShowButtonClick();
  ASSERT_EQ(shown.size(), 1u);
  // Taken again (as the main window does when polling restarts): the name
  // comes back as the answer to its own question, nothing left over from
  // the table read.
  ds->ReAssignComInterface();
  std::string name;
  ASSERT_TRUE(ds->ReadLoggerName(0x11, name));
  EXPECT_EQ(name, "Live");
  TSetting again;
  again.LoggerSetting.Comm.Adresse = 0x11;
  TLoggerTable t;
  t.Number = 241;
  again.TableSetting.push_back(t);
  ASSERT_TRUE(ds->ReadTablesContent(again, 241));
  EXPECT_EQ(BuildSingleTableCommmand(again.TableSetting[0]), held);
}

}  // namespace TableShowOnDeviceTestFile
