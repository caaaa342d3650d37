// The raw value view against the simulated logger over TCP and a
// pseudo-terminal: each answer one line, as hexadecimal bytes or unchanged
// text; a refused read adds no line; Start/Stop and Clear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/SuspendStack.h"
#include "live/TextViewLayout.h"
#include "live/forms/GraphicASCII.h"
#include "platform/Cp1252.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/live/LiveApp.h"

namespace GraphicAsciiTestFile {


using liveapp::EnsureApp;

// Splitting empty text still gives one empty string, so an empty memo would count as one line;
// that single empty entry is dropped to make it zero.
QStringList Lines(QPlainTextEdit* memo) {
  QStringList lines = memo->toPlainText().split('\n');
  if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
  return lines;
}

// Members are destroyed in reverse order of declaration: the logger goes before its data source,
// and the source before the simulator it is connected to. Keep that order when adding members.
class RawValueView : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    EnsureApp();
    // Two channels: one record, the same bytes on every read.
    setting_ = setfix::LiveSetting(0x11, 2, 0, {16, 8});
    // The second argument is ignored, so the value depends on the position alone: position 0 gives
    // 0x0102035E, position 1 gives 0x02040662.
    sim_.AddLogger(setfix::Text(setting_)).SetSignal([](int position, std::uint64_t) {
      return 0x01020304u * static_cast<std::uint32_t>(position + 1) + 0x5A;
    });
    ds_ = dsfix::Connect(sim_, GetParam());
    logger_ = std::make_unique<TBasicLogger>(nullptr, 0x11, false);
    logger_->Setting = setting_;
    // Set after the assignment above, which would otherwise overwrite it with the pointer held in
    // setting_.
    logger_->Setting.PointerToLogger = logger_.get();
    logger_->SetLoggerDataSource(ds_.get());
    // This direct read is the reference the views' lines are compared with. A failed ASSERT here
    // keeps the test body from running.
    ASSERT_TRUE(ds_->ReadAktualValueString(0x11, record_));
    ASSERT_FALSE(record_.empty());
  }
  void TearDown() override { logger_->SetLoggerDataSource(nullptr); }

  stateguard::LinkDefaults defaults_;
  loggersim::LoggerSim sim_;
  TSetting setting_;
  std::unique_ptr<TLDataSourceComm> ds_;
  std::unique_ptr<TBasicLogger> logger_;
  std::string record_;
};

TEST_P(RawValueView, AnswersAsHexAndAsTextOneLineEach) {
  TSuspendGuard suspended;  // as the main window opens it
  TfrmGraphicASCII view(logger_.get());
  // The timer already runs after construction; stopped, it leaves the explicit Tick calls as the
  // only reads.
  view.Timer()->stop();
  EXPECT_EQ(view.windowTitle(), "Graphic ASCII");
  EXPECT_TRUE(view.AsHex()->isChecked());
  EXPECT_TRUE(view.Memo()->isReadOnly());
  EXPECT_EQ(view.Timer()->interval(), 100);
  view.Tick();
  view.Tick();
  const QString hex = QString::fromStdString(RawValueHex(record_));
  EXPECT_EQ(Lines(view.Memo()), QStringList({hex, hex}));
  // Two digits a byte and one more character for every full pair of bytes: 8 bytes give 16 + 4 =
  // 20.
  EXPECT_EQ(hex.size(), static_cast<int>(record_.size() * 2 + record_.size() / 2));

  view.AsHex()->setChecked(false);
  // Without clearing, the two hexadecimal lines would still be there and the count below would be
  // 3.
  view.Clear()->click();
  EXPECT_TRUE(Lines(view.Memo()).isEmpty());
  view.Tick();
  ASSERT_EQ(Lines(view.Memo()).size(), 1);
  EXPECT_EQ(Lines(view.Memo())[0], QString::fromStdString(platform::Cp1252ToUtf8(record_)));
}

TEST_P(RawValueView, ARefusedReadAddsNoLine) {
  TSuspendGuard suspended;
  TfrmGraphicASCII view(logger_.get());
  view.Timer()->stop();
  // Added only now because SetUp needs its own read to be answered.
  sim_.Logger(0).AddFault({loggersim::FaultKind::Refuse, "RA", 0, -1, 0});
  view.Tick();
  EXPECT_TRUE(Lines(view.Memo()).isEmpty());
}

TEST_P(RawValueView, TimerReadsUntilStoppedAndStartsAgain) {
  TSuspendGuard suspended;
  TfrmGraphicASCII view(logger_.get());
  const auto t0 = std::chrono::steady_clock::now();
  // The timer fires only while events are processed; the ten seconds keep a silent link from
  // hanging the test.
  while (Lines(view.Memo()).size() < 2 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_GE(Lines(view.Memo()).size(), 2);
  view.StartStop()->click();
  EXPECT_FALSE(view.Timer()->isActive());
  // Counted after the click, so lines that arrived before it don't matter.
  const int lines = Lines(view.Memo()).size();
  for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 40);
  EXPECT_EQ(Lines(view.Memo()).size(), lines);
  view.StartStop()->click();
  EXPECT_TRUE(view.Timer()->isActive());
}

TEST_P(RawValueView, ShowGraphicAsciiIsModalAndEndsWithOk) {
  TSuspendGuard suspended;
  bool sawLine = false;
  // Queued before the modal call, which blocks until the dialog closes; the callback then runs
  // inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* view = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(view, nullptr);
    auto* memo = view->findChild<QPlainTextEdit*>("Memo");
    const auto t0 = std::chrono::steady_clock::now();
    while (memo->toPlainText().isEmpty() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Read before OK ends the dialog, and checked once the modal call has returned.
    sawLine = !memo->toPlainText().isEmpty();
    view->findChild<QPushButton*>("OKBtn")->click();
  });
  ShowGraphicAscii(logger_.get());
  EXPECT_TRUE(sawLine);
}

INSTANTIATE_TEST_SUITE_P(Links, RawValueView, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace GraphicAsciiTestFile
