// The log switch of one thread: a thread that switched its logging off
// writes nothing, every other thread goes on logging.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "LogCapture.h"
#include "settings/LogClient.h"

namespace ThreadLoggingTestFile {

TEST(ThreadLogging, OffForTheCallingThreadOnly) {
  LogCapture log;
  const bool before = ProtSetThreadLogging(false);
  EXPECT_TRUE(before);
  ProtWrite("silenced");
  std::thread other([] { ProtWrite("from another thread"); });
  other.join();
  EXPECT_FALSE(ProtSetThreadLogging(before));
  ProtWrite("again");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"from another thread", "again"}));
}

// A wait that silences its thread and ends by an exception leaves the
// thread logging again: the lines of every later test went missing when a
// silenced wait was left another way than its end.
TEST(ThreadLogging, ASilenceEndsWithItsScopeHoweverItIsLeft) {
  LogCapture log;
  try {
    ProtThreadSilence quiet;
    ProtWrite("silenced");
    EXPECT_FALSE(ProtThreadLogging());
    throw std::runtime_error("the line dropped");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(ProtThreadLogging());
  ProtWrite("again");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"again"}));
}

}  // namespace ThreadLoggingTestFile
