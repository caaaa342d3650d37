// The search at the program's start over TCP on a busy machine: a logger
// whose answers come late, but well within the waits the protocol gives
// (the broadcast's 500 ms per pass, the identifier's 500 ms and the read's
// 100 ms after it), is found; a search that finds nothing asks once and
// leaves nothing behind, so the next start in the same process finds its
// logger.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramWindow.h"

namespace SearchTimingRoadTestFile {

using loggersim::FaultKind;

struct Lateness {
  const char* name;
  int broadcastMs;   // "NA" answered so late, every pass
  int identifierMs;  // "SE" answered so late, every time
};

void PrintTo(const Lateness& l, std::ostream* os) { *os << l.name; }

class LateLogger : public ::testing::TestWithParam<Lateness> {};

TEST_P(LateLogger, IsFoundWhenItAnswersWithinTheWaits) {
  const Lateness l = GetParam();
  testsupport::ProgramWindowOptions options;
  options.SimReady = [&](loggersim::LoggerSim& sim) {
    if (l.broadcastMs > 0) sim.Logger(0).AddFault({FaultKind::SlowAnswer, "NA", l.broadcastMs, -1});
    if (l.identifierMs > 0) sim.Logger(0).AddFault({FaultKind::SlowAnswer, "SE", l.identifierMs, -1});
  };
  testsupport::ProgramWindow program(options);
  EXPECT_TRUE(program.WaitForLogger());
  EXPECT_NE(program.Item("Simkart"), nullptr);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, LateLogger,
                         ::testing::Values(Lateness{"BroadcastLate", 300, 0}, Lateness{"IdentifierLate", 0, 300},
                                           Lateness{"BothLate", 300, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// The logger never hears the broadcast: the "Nothing found" question comes
// once (answered Cancel); the window goes as a user closes it; a second
// start in the same process finds its logger at once.
TEST(FailedSearch, AsksOnceAndTheNextStartFindsItsLogger) {
  {
    testsupport::ProgramWindowOptions options;
    options.SimReady = [](loggersim::LoggerSim& sim) {
      sim.Logger(0).AddFault({FaultKind::NoAnswer, "NA", 0, -1});
    };
    int asked = 0;
    testsupport::ProgramWindow program(options);
    // Nothing found is what this road expects: counted, not a failure.
    SetReSearchWindow([&asked](QWidget*, TReSearch&) {
      ++asked;
      return TReSearch::TResult::Cancel;
    });
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return asked > 0 && !InSearch; }, 30000));
    EXPECT_EQ(program.Item("01 "), nullptr);
    testsupport::DrainPostedEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(program.Unexpected(), "");
  }
  testsupport::ProgramWindow program;
  EXPECT_TRUE(program.WaitForLogger());
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace SearchTimingRoadTestFile
