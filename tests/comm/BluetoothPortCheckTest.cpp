// The Bluetooth port test: a port that opens is available at once; one
// whose opening hangs is not, after the limit, while the program keeps
// running; a late answer never counts for a later test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <future>

#include "comm/BluetoothPortTest.h"
#include "tests/comm/RuntimeFolder.h"

namespace BluetoothPortCheckTestFile {


class BluetoothPortCheckTest : public ::testing::Test {
 protected:
  // A report to a window that is gone looks for other programs' windows.
  ScopedRuntimeFolder runtime;

  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "test_comm";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
  }
};

// An opener that hangs until released, as the system's open call of a
// Bluetooth port whose device is out of reach.
struct HangingOpener {
  std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  TPortOpener Opener() {
    auto f = released;
    return [f](const std::string&) {
      f.wait();
      return -1;
    };
  }
};


TEST_F(BluetoothPortCheckTest, APortWhoseOpenReturnsIsAvailableWhateverTheResult) {
  EXPECT_TRUE(CheckBluetoothPort("COM99", [](const std::string&) { return -1; }, 5000));
  EXPECT_TRUE(CheckBluetoothPort("/dev/null"));  // the system's own open
}

TEST_F(BluetoothPortCheckTest, AHangingOpenIsNotAvailableAfterTheLimitAndTheProgramKeepsRunning) {
  HangingOpener hanging;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  EXPECT_FALSE(CheckBluetoothPort("COM5", hanging.Opener(), 300));
  EXPECT_GT(ticks, 0);  // events were handled while waiting
  hanging.release->set_value();
}

TEST_F(BluetoothPortCheckTest, ALateAnswerDoesNotCountForTheNextTest) {
  HangingOpener first, second;
  EXPECT_FALSE(CheckBluetoothPort("COM5", first.Opener(), 100));
  // The first thread's answer arrives while the next port is being tested.
  QTimer::singleShot(20, [&] { first.release->set_value(); });
  EXPECT_FALSE(CheckBluetoothPort("COM6", second.Opener(), 400));
  second.release->set_value();
}

TEST_F(BluetoothPortCheckTest, TheWindowShowsThePortAndClosesOnce) {
  TBluetoothTestWindow check([](const std::string&) { return -1; }, 5000);
  check.SetPort("COM7");
  EXPECT_EQ(check.LabelText(), "Testing port COM7 ...");
  int closes = 0;
  QEventLoop loop;
  check.Start([&] {
    ++closes;
    loop.quit();
  });
  // The window closes after its own 5 s at the latest; a generous limit
  // ends the wait otherwise.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the port check window did not close within 60 s";
    loop.quit();
  });
  limit.start(60000);
  loop.exec();
  EXPECT_TRUE(check.Available);
  EXPECT_EQ(closes, 1);
}

}  // namespace BluetoothPortCheckTestFile
