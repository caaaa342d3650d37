/*
 * Checks that a guard is first only if no other guard of its name was held when it was made,
 * whether in this process or another. Each test runs with its own runtime folder, so guards held
 * elsewhere do not count.
 */
#include "platform/InstanceGuard.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace InstanceGuardTestFile {

using platform::InstanceGuard;


class InstanceGuardTest : public ::testing::Test {
 protected:
  // Must stay above env, whose initialiser needs the path; members are initialised in the order of
  // declaration.
  TempFolder runtime;
  ScopedEnv env{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
};


TEST_F(InstanceGuardTest, FirstOnlyWhileNoInstanceHoldsTheGuard) {
  auto first = std::make_unique<InstanceGuard>("PREVINST:Telvano");
  EXPECT_TRUE(first->Holds());
  EXPECT_TRUE(first->IsFirst());
  auto second = std::make_unique<InstanceGuard>("PREVINST:Telvano");
  EXPECT_TRUE(second->Holds());
  EXPECT_FALSE(second->IsFirst());
  EXPECT_TRUE(InstanceGuard("PREVINST:Other").IsFirst());  // names are apart

  // The first ends while a further instance ("/M") still runs: a new start
  // is still not the first.
  first.reset();
  // The temporary guard is gone at the end of the statement, so it does not disturb the next
  // check.
  EXPECT_FALSE(InstanceGuard("PREVINST:Telvano").IsFirst());
  second.reset();
  EXPECT_TRUE(InstanceGuard("PREVINST:Telvano").IsFirst());
}

TEST_F(InstanceGuardTest, AnInstanceThatDiedNoLongerCounts) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceGuard guard("PREVINST:Telvano");
    const char c = guard.IsFirst() ? '1' : '0';
    [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // The byte arrives only after the child has made its guard, so the checks below do not race with
  // its start.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  EXPECT_FALSE(InstanceGuard("PREVINST:Telvano").IsFirst());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceGuard("PREVINST:Telvano").IsFirst());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace InstanceGuardTestFile
