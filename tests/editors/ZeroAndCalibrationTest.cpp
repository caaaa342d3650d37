// The zero and channel calibration dialogs: the device's own zero against
// the simulated logger, the program's zero of fixpoint and linear channels,
// the recorded-data question, the channel-setting window and the search
// thread's suspension on every path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <bit>
#include <memory>

#include "comm/BasicLogger.h"
#include "comm/SuspendStack.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "frame/StatusWindow.h"
#include "platform/PausableThread.h"
#include "platform/UiService.h"
#include "settings/ChannelValues.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"

namespace ZeroAndCalibrationTestFile {

using simfix::Frame;


// Stands for the search thread: runs passes until asked to pause.
class SearchStandIn : public platform::PausableThread {
 public:
  // The wait belongs here and not in the base class: once this destructor has run, Execute of this
  // class is gone, and a thread still inside it would run on a half-destroyed object.
  ~SearchStandIn() override { TerminateAndWait(); }

 protected:
  // Pausing is cooperative: a request takes effect only when a pass reaches SuspendRequested, and
  // the thread then suspends itself. The short sleep keeps the delay of a pause or an end small.
  void Execute() override {
    while (!Terminated()) {
      Sleep(2, true);
      if (SuspendRequested()) SuspendSelf();
    }
  }
};

// Plays the channel-setting window for code that only asks the hooks. Apply posts code 4 like a
// real message, so a test can see where it falls among the other codes.
struct WindowHooks {
  bool shown = false;
  int applies = 0, cancels = 0;
  // The hooks hold `this`, so the struct must stay in place until they are replaced. `shown` is
  // read at each call, so a test may set it after Install.
  void Install() {
    SetChannelSettingWindowHooks({[this] { return shown; }, [this] {
                                    ++applies;
                                    SettingsServices().PostMainWindowMessage(1046, 4, 0);
                                  },
                                  [this] { ++cancels; }});
  }
};

// Shared ground of the zero tests: a running search thread, recorded messages and a scripted user,
// with the global hooks and counters reset around every case.
class ZeroBase : public ::testing::Test {
 protected:
  // The count is cleared before the thread starts, so a pause left over from another case cannot
  // unbalance this one. The members declared below are already built when this body runs.
  ZeroBase() {
    SetSearchSuspendCount(0);
    search.Resume();
    SetCurrentSearchThread(&search);
    hooks.Install();
  }
  // The body runs before the members are destroyed, so the global thread pointer and the hooks let
  // go of `search` and `hooks` while both still exist.
  ~ZeroBase() override {
    SetCurrentSearchThread(nullptr);
    SetSearchSuspendCount(0);
    SetChannelSettingWindowHooks({});
    SetCalDlgWindow(nullptr);
    SetFixCalDlgWindow(nullptr);
    FilterActive = false;
  }
  // Counts the 1046 messages whose first parameter is `w`; messages with another id are passed
  // over.
  int Posted(std::int64_t w) const {
    int n = 0;
    for (const auto& [msg, pw, pl] : services.Posted) n += (msg == 1046 && pw == w);
    return n;
  }
  // Keeps the order of posting, so a comparison checks the sequence and also that no further code
  // came.
  std::vector<std::int64_t> Codes() const {
    std::vector<std::int64_t> c;
    for (const auto& [msg, pw, pl] : services.Posted)
      if (msg == 1046) c.push_back(pw);
    return c;
  }
  // Looks at both the counter and the thread, since a balanced count alone does not show that the
  // thread was really woken.
  void ExpectSearchRunsAgain() {
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
    EXPECT_FALSE(search.Suspended());
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  // Must follow `ui`: it is built on it and has to end before it.
  platform::ScopedUi scope{ui};
  SearchStandIn search;
  WindowHooks hooks;
};

// The device data source with a note, for every exchange of the zero,
// whether the search thread was paused meanwhile.
class WatchedDataSource : public TLDataSourceComm {
 public:
  // Keeps only a reference to the thread, which must outlive this source; in DeviceZero it does,
  // being a member of the base class.
  WatchedDataSource(std::unique_ptr<TComm> comm, platform::PausableThread& search)
      : TLDataSourceComm(std::move(comm)), search_(search) {}
  bool ReadLoggerMemoryPointer(TSetting& s) override {
    Note();
    return TLDataSourceComm::ReadLoggerMemoryPointer(s);
  }
  // Notes before it throws, so a failing exchange is counted too.
  bool PleaseZeroByName(TSetting& s, const std::string& name, bool all) override {
    Note();
    if (throwOnZero) throw std::runtime_error("link gone");
    return TLDataSourceComm::PleaseZeroByName(s, name, all);
  }
  bool ReadChannelsAfterAutoZero(TSetting& s, const std::string& name) override {
    Note();
    return TLDataSourceComm::ReadChannelsAfterAutoZero(s, name);
  }
  int exchanges = 0, pausedExchanges = 0;
  bool throwOnZero = false;

 private:
  // Takes the thread's state as the exchange begins. Equal counts of exchanges and paused
  // exchanges mean that none started while the search was running.
  void Note() {
    ++exchanges;
    if (search_.Suspended()) ++pausedExchanges;
  }
  platform::PausableThread& search_;
};

// A logger at a recording address (0x11 = 17) with two channels; channel 1
// is a fixpoint channel, zeroed by the device when deviceZeroes is set.
class DeviceZero : public ZeroBase, public ::testing::WithParamInterface<dsfix::LinkKind> {
 protected:
  // The simulated device gets its own copy of the setting, and only that copy carries
  // `simPointer`. The logger's setting knows nothing of the records, so the code under test can
  // learn of them only by asking the device.
  void Start(bool deviceZeroes, int simPointer = 0) {
    TSetting s = setfix::LiveSetting(0x11, 2, 0, {16, 16});
    s.LoggerSetting.Status.SubTyp = 0;
    T_Channel& ch = *(*s.ChannelSetting)[0];
    ch.Data.FixFormula.GotFixFormula = true;
    ch.Data.FixFormula.FixMulti = ch.Data.FixFormula.FixDivi = 1;
    if (deviceZeroes) ch.Data.Status.Mode |= 0x4;
    TSetting simSide = s;
    simSide.LoggerSetting.Memory.Pointer = simPointer;
    sim.AddLogger(setfix::Text(simSide));
    std::unique_ptr<TComm> comm;
    if (GetParam() == dsfix::LinkKind::Tcp) {
      comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
    } else {
      // The port number must be mapped to the pseudo terminal before TSerial opens COM7.
      simfix::MapPort(7, sim.StartPty());
      comm = std::make_unique<TSerial>("COM7", 115200, 0, 0);
    }
    ds = std::make_unique<WatchedDataSource>(std::move(comm), search);
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting = s;
    // Drops what was received so far, so Sent lists only the frames of the zero itself.
    sim.ClearReceivedFrames();
  }
  // Refers into the logger's live setting, so it shows what a read-back or an offset change has
  // written there.
  T_Channel& Channel() { return *(*logger->Setting.ChannelSetting)[0]; }
  // Cuts each frame to five characters; the expected frames are cut the same way, so what follows
  // does not count in the comparison.
  std::vector<std::string> Sent() {
    std::vector<std::string> raw;
    for (const auto& f : sim.ReceivedFrames()) raw.push_back(f.Raw.substr(0, 5));
    return raw;
  }
  loggersim::LoggerSim sim;
  // Declared before `logger`, which holds a plain pointer to it, so that the logger is destroyed
  // first.
  std::unique_ptr<WatchedDataSource> ds;
  std::unique_ptr<TBasicLogger> logger;
};

// The whole exchange in order: LR for the memory state, PZ for the zero, CR to read the channels
// back, then code 1001.
TEST_P(DeviceZero, DeviceZeroedChannelSendsOneZeroCommandAtTheLoggersAddressAndClearsOnce) {
  Start(true);
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_TRUE(zero.ZeroNow());
  EXPECT_EQ(sim.Logger(0).ZeroRequests(), std::vector<std::string>{"Ch1"});
  const auto sent = Sent();
  // Stops the case here if frames are lacking, as the lines below index into the list.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], Frame(0x11, "LR").substr(0, 5)) << "the memory state first";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), Frame(0x11, "PZ", "Ch1").substr(0, 5)), 1)
      << "not the broadcast address 0";
  EXPECT_EQ(sent.back(), Frame(0x11, "CR").substr(0, 5)) << "the channel read back";
  EXPECT_EQ(Posted(1001), 1);
  EXPECT_EQ(Posted(1000), 0) << "the device zeroed it; the setting did not change";
  EXPECT_TRUE(ui.History().empty());
  EXPECT_EQ(ds->exchanges, 3) << "memory pointer, zero, read-back";
  EXPECT_EQ(ds->pausedExchanges, 3) << "each with the search paused";
  ExpectSearchRunsAgain();
}

// By the time CR is refused the device has already zeroed, so ZeroNow still returns true; only
// code 1001 is held back.
TEST_P(DeviceZero, RefusedReadBackTellsTheUserAndClearsNothing) {
  Start(true);
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CR", 0, -1});
  ui.ExpectMessage("Could not read channels of Live after auto zero!");
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_TRUE(zero.ZeroNow());
  EXPECT_EQ(Posted(1001), 0);
  EXPECT_TRUE(ui.Unexpected().empty());
  ExpectSearchRunsAgain();
}

// The device reports pointer 100, so the question comes after one exchange, and No ends the zero
// before PZ is sent.
TEST_P(DeviceZero, RecordedDataAsksFirstAndNoSendsNothing) {
  Start(true, 100);
  ui.ExpectQuestion(platform::Answer::No, "T3005000");
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_FALSE(zero.ZeroNow()) << "the dialog stays open";
  EXPECT_EQ(ds->pausedExchanges, 1) << "the memory pointer read with the search paused";
  EXPECT_TRUE(sim.Logger(0).ZeroRequests().empty());
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_TRUE(ui.Unexpected().empty());
  ExpectSearchRunsAgain();
}

// When LR is refused, nobody knows whether records exist, so the same question is asked. Pending
// at 0 proves that it was.
TEST_P(DeviceZero, UnreadableMemoryStateCountsAsRecordedData) {
  Start(true);
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "LR", 0, -1});
  ui.ExpectQuestion(platform::Answer::No, "T3005000");
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_FALSE(zero.ZeroNow());
  EXPECT_TRUE(sim.Logger(0).ZeroRequests().empty());
  EXPECT_EQ(ui.Pending(), 0u);
  ExpectSearchRunsAgain();
}

// With multiplier and divisor 1, a reading of 300 needs the offset -300. No command goes to the
// device; the change is reported by 1000 before 1001.
TEST_P(DeviceZero, ProgramAdjustedChannelMovesItsOffsetReportsAndClears) {
  Start(false);
  Channel().SetValue(300);
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_TRUE(zero.ZeroNow());
  EXPECT_EQ(Channel().Data.FixFormula.FixOffset, -300);
  EXPECT_TRUE(logger->Setting.SettingChanged);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000, 4, 1001}));
  EXPECT_TRUE(sim.Logger(0).ZeroRequests().empty());
  ExpectSearchRunsAgain();
}

// The suspension and the status window have to be undone while the exception passes through, or
// the search would stand still for good.
TEST_P(DeviceZero, AnExchangeThatThrowsStillLetsTheSearchRunAgain) {
  Start(true);
  ds->throwOnZero = true;
  TFixZeroSetLogic zero(logger.get(), Channel());
  EXPECT_THROW(zero.ZeroNow(), std::runtime_error);
  EXPECT_EQ(Posted(1001), 0);
  EXPECT_FALSE(IsStatusWindowOpen());
  ExpectSearchRunsAgain();
}

TEST_P(DeviceZero, AZeroFromTheChannelSettingWindowKeepsTheReadBackAfterCancel) {
  Start(true);
  // Declared outside the inner block so that the window is destroyed before the application it
  // needs.
  std::unique_ptr<QApplication> app;
  if (!QApplication::instance()) {
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_editors";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
  }
  {
    TfChannelSetting window;
    window.Frame();
    TLoggerChannel afterZero;
    // Runs the logic on the channel the window hands over and keeps its data right after the
    // read-back, to compare with what remains after Cancel.
    window.DeviceZero = [&](T_Channel& c) {
      TFixZeroSetLogic zero(logger.get(), c);
      EXPECT_TRUE(zero.ZeroNow());
      afterZero = c.Data;
    };
    Channel().Data.Status.SubTyp |= 0x2;  // calibration editable: the zero buttons are enabled
    // Queued before EditChannel is called, since that call does not return until the window is
    // closed; the clicks run from its event loop.
    QTimer::singleShot(0, [&window] {
      window.ChannelSettFrame->ShowPage("FixFormulaSheet");
      static_cast<QPushButton*>(window.ChannelSettFrame->Control("FixZeroButton"))->click();
      window.CancelButton()->click();
    });
    EXPECT_FALSE(EditChannel(logger.get(), &Channel(), cetNormal, 0));
    EXPECT_EQ(sim.Logger(0).ZeroRequests(), std::vector<std::string>{"Ch1"});
    EXPECT_TRUE(Channel().Data == afterZero) << "Cancel keeps what the device read back";
  }
  ExpectSearchRunsAgain();
}

// Runs every DeviceZero case twice, over TCP and over a pseudo terminal.
INSTANTIATE_TEST_SUITE_P(Links, DeviceZero, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

class ProgramZero : public ZeroBase {
 protected:
  // A 16-bit channel whose calibration and fixpoint formula are both identity, so the raw value is
  // also the reading and the expected offsets can be read off directly.
  T_Channel FixChannel(std::uint32_t value) {
    T_Channel ch;
    ch.Data.Status.Resolution = 16;
    ch.Data.Calc.Calibration = {1, 0, 0, 1};
    ch.Data.FixFormula.GotFixFormula = true;
    ch.Data.FixFormula.FixMulti = ch.Data.FixFormula.FixDivi = 1;
    ch.Data.FixFormula.TempFixMulti = ch.Data.FixFormula.TempFixDivi = 1;
    ch.Data.Name.Name = "Fix";
    ch.SetValue(value);
    return ch;
  }
};

// The single code 4 comes from the hook's Apply. Unlike the case without a window, 1000 is not
// posted here.
TEST_F(ProgramZero, InsideTheChannelSettingWindowItsApplyIsPressed) {
  hooks.shown = true;
  T_Channel ch = FixChannel(20);
  TFixZeroSetLogic zero(nullptr, ch);
  EXPECT_TRUE(zero.ZeroNow());
  EXPECT_EQ(hooks.applies, 1);
  EXPECT_EQ(hooks.cancels, 0);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{4, 1001}));
  ExpectSearchRunsAgain();
}

// A reading of 40000 would need the offset -40000, which is refused with a message. The refusal
// must come before the channel, the window or the status display is touched.
TEST_F(ProgramZero, OffsetThatCannotMoveStopsBeforeAnythingHappens) {
  hooks.shown = true;
  T_Channel ch = FixChannel(40000);
  const TLoggerChannel before = ch.Data;
  ui.ExpectMessage("T3020001");
  TFixZeroSetLogic zero(nullptr, ch);
  EXPECT_FALSE(zero.ZeroNow()) << "the zero dialog stays open";
  EXPECT_TRUE(ch.Data == before);
  EXPECT_EQ(hooks.applies + hooks.cancels, 0) << "the window stays open with its edits";
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_FALSE(IsStatusWindowOpen());
  EXPECT_EQ(ui.History().size(), 1u);
  ExpectSearchRunsAgain();
}

// Bit 0x4 leaves the zero to the device, but no logger is there to ask. ZeroNow still returns
// true, so the zero dialog may close, and the window is cancelled instead of applied.
TEST_F(ProgramZero, DeviceZeroedChannelWithoutLoggerSendsAndClearsNothing) {
  hooks.shown = true;
  T_Channel ch = FixChannel(20);
  ch.Data.Status.Mode |= 0x4;
  TFixZeroSetLogic zero(nullptr, ch);
  EXPECT_TRUE(zero.ZeroNow());
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_EQ(hooks.cancels, 1) << "the window ends as cancelled";
  ExpectSearchRunsAgain();
}

struct LinearRow {
  const char* what;
  int resolution, dataType;
  TCalibration cal;
  std::uint32_t raw;
  bool filter;
  float m2;
};

// The value is (M1 · raw + M2) / D2, so M2 must become -M1 · raw. With D2 = 2 and raw 25 that is
// -25, not -12.5. Raw 0xFFF6 with M1 = 2 gives 20 when read as signed -10, but -131052 when read
// as 65526.
TEST_F(ProgramZero, LinearChannelsReadZeroAfterwards) {
  const LinearRow rows[] = {
      {"32-bit float reading 12.5", 32, 2, {1, 0, 0, 1}, std::bit_cast<std::uint32_t>(12.5f), false, -12.5f},
      {"12 bit, D2 = 2, raw 25 (value 12.5)", 12, 0, {1, 0, 0, 2}, 25, false, -25},
      {"signed 16 bit reading -10", 16, 1, {2, 0, 0, 1}, 0xFFF6, false, 20},
      {"unsigned 16 bit reading 65526", 16, 0, {2, 0, 0, 1}, 0xFFF6, false, -131052},
  };
  for (const auto& r : rows) {
    T_Channel ch;
    ch.Data.Status.Resolution = r.resolution;
    ch.Data.Calc.GotDataType = r.dataType != 0;
    ch.Data.Calc.DataType = r.dataType;
    ch.Data.Calc.Calibration = r.cal;
    ch.SetValue(r.raw);
    // All rows share one message list; without this, Codes would also hold those of the rows
    // before.
    services.Posted.clear();
    TFixZeroSetLogic zero(nullptr, ch);
    EXPECT_TRUE(zero.ZeroNow()) << r.what;
    EXPECT_FLOAT_EQ(ch.Data.Calc.Calibration.M2, r.m2) << r.what;
    EXPECT_NEAR(GetChannelValue(&ch), 0.0, 1e-6) << r.what;
    EXPECT_EQ(Codes(), std::vector<std::int64_t>{1000}) << r.what;
  }
  ExpectSearchRunsAgain();
}

// The last five samples 10, 10, 10, 10, 60 average 20, so M2 has to cancel the filtered reading
// and not the latest raw 60.
TEST_F(ProgramZero, FilteredValueIsTheOneZeroed) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  ch.Data.Status.Sampling = 100;
  ch.Data.Calc.Calibration = {1, 0, 0, 1};
  for (std::uint32_t v : {10u, 10u, 10u, 10u, 10u, 60u}) ch.SetValue(v);  // filter of depth 5: 20
  FilterActive = true;
  // Read before the zero, which changes M2 and with it the value.
  const double before = GetChannelValue(&ch);
  TFixZeroSetLogic zero(nullptr, ch);
  zero.ZeroNow();
  EXPECT_FLOAT_EQ(ch.Data.Calc.Calibration.M2, static_cast<float>(-before));
  EXPECT_NEAR(GetChannelValue(&ch), 0.0, 1e-6);
}

TEST_F(ProgramZero, OverflowingFormulaBlocksBothCalibrationPaths) {
  T_Channel ch = FixChannel(0);
  ch.Data.FixFormula.FixMulti = 100;  // 65535 · 100 leaves 16 bits
  TFixCalibrationLogic cal(nullptr, ch);
  // Two messages are queued because each of the two paths must report the overflow by itself.
  ui.ExpectMessage("T4002000\r\rT4002001").ExpectMessage("T4002000\r\rT4002001");
  EXPECT_FALSE(cal.Rule());
  EXPECT_FALSE(cal.Sampling());
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_TRUE(ui.Unexpected().empty());
}

// 32 bits are capped to 2^24 - 1 = 16777215, while 12 bits give 4095. For the CAN input the length
// comes from P2: 10 << 8 means 10 bits, so 1023, whatever the resolution says.
TEST_F(ProgramZero, RuleOfThreePointsAreCappedAt24Bits) {
  struct Row {
    int typ, resolution, p2;
    double upper;
  } rows[] = {{ChTypAnalog, 32, 0, 16777215}, {ChTypAnalog, 12, 0, 4095}, {ChTypCanIn, 32, 10 << 8, 1023}};
  for (const auto& r : rows) {
    T_Channel ch;
    ch.Data.Status.Typ = r.typ;
    ch.Data.Status.Resolution = r.resolution;
    ch.Data.Params.P2 = r.p2;
    // Starts at -1, a value no row expects, so a window that never opened makes the case fail.
    double lower = -1, upper = -1;
    SetCalDlgWindow([&](TCalDlgModel& m) {
      lower = m.LowerPoint;
      upper = m.UpperPoint;
      return false;
    });
    TFixCalibrationLogic cal(nullptr, ch);
    EXPECT_FALSE(cal.Rule()) << "cancelled: the dialog stays open";
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, r.upper);
  }
  EXPECT_TRUE(services.Posted.empty()) << "a cancel reports nothing";
}

// OK is pressed on the model just as it was offered, and 7000 must come before 1000.
TEST_F(ProgramZero, RuleOfThreeOkReportsTheChange) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  SetCalDlgWindow([](TCalDlgModel& m) { return m.TryOk(); });
  TFixCalibrationLogic cal(nullptr, ch);
  EXPECT_TRUE(cal.Rule());
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{7000, 1000}));
}

// The checks inside the window run only if it opens; the single Apply shows that it did and that
// OK was accepted.
TEST_F(ProgramZero, FixpointRuleOfThreeInsideTheWindowPressesApply) {
  hooks.shown = true;
  T_Channel ch = FixChannel(0);
  ch.Data.Status.Resolution = 12;
  SetFixCalDlgWindow([](TFixCalDlgModel& m) {
    EXPECT_EQ(m.LowerFixDigits(), 0);
    EXPECT_EQ(m.UpperFixDigits(), 4095);
    m.SelectUnit(TFixCalDlgModel::FixDigits);
    m.UpperPoint = 4094;
    m.UpperPhys = 2047;
    m.LowerPhys = 0;
    return m.TryOk();
  });
  TFixCalibrationLogic cal(nullptr, ch);
  EXPECT_TRUE(cal.Rule());
  EXPECT_EQ(hooks.applies, 1);
}

// The break goes directly after the point and the space stays behind it. A line break already
// there is kept, hence the doubled \r after "Two.".
TEST(ZeroTexts, LabelsBreakAfterEveryPoint) {
  EXPECT_EQ(BreakAtPoints("One. Two.\r\nThree"), "One.\r Two.\r\r\nThree");
}


}  // namespace ZeroAndCalibrationTestFile
