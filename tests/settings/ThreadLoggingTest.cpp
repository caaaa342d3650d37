// The log switch of one thread: a thread that switched its logging off
// writes nothing, every other thread goes on logging.
#include <gtest/gtest.h>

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

}  // namespace ThreadLoggingTestFile
