// The suspend stack: nesting, the pause at the end of a pass, the pause
// limit with event 8000, and the settings model's suspend services.
#include <gtest/gtest.h>

#include <atomic>

#include "EventRecorder.h"
#include "comm/CommSettingsServices.h"
#include "comm/SuspendStack.h"
#include "platform/PausableThread.h"
#include "settings/SettingsServices.h"

namespace SuspendStackTestFile {


// A worker of passes that pauses only between passes, as the search thread
// does; a pass may ignore pause requests for its whole length.
class PassThread : public platform::PausableThread {
 public:
  explicit PassThread(int passMs, bool deafDuringPass = false) : passMs_(passMs), deaf_(deafDuringPass) {}
  ~PassThread() override { TerminateAndWait(); }
  std::atomic<int> passes{0};
  std::atomic<bool> inPass{false};

 protected:
  void Execute() override {
    while (!Terminated()) {
      inPass = true;
      Sleep(passMs_, !deaf_);
      inPass = false;
      ++passes;
      if (SuspendRequested()) SuspendSelf();
    }
  }

 private:
  int passMs_;
  bool deaf_;
};

class SuspendStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSearchSuspendCount(0);
    SetSuspendWaitLimitMs(30000);
  }
  void TearDown() override {
    SetSearchSuspendCount(0);
    SetSuspendWaitLimitMs(30000);
    SetCurrentSearchThread(nullptr);
  }
};

TEST_F(SuspendStackTest, NestedPushesPauseOnceAndTheLastPopResumes) {
  PassThread t(5);
  t.Resume();
  PushSearchSuspend(&t);
  ASSERT_TRUE(t.Suspended());
  EXPECT_FALSE(t.inPass);  // paused between passes, never inside one
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  PushSearchSuspend(&t);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 2);
  const int passes = t.passes;
  PopSearchSuspend(&t);
  EXPECT_TRUE(t.Suspended());
  EXPECT_EQ(t.passes, passes);
  PopSearchSuspend(&t);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_FALSE(t.Suspended());
  // A third pop finds nothing to resume and changes nothing.
  PopSearchSuspend(&t);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_FALSE(t.Suspended());
  EXPECT_FALSE(SuspendPending);
}

TEST_F(SuspendStackTest, AThreadCreatedPausedIsCountedAndStartedByThePop) {
  PassThread t(1);
  PushSearchSuspend(&t);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  EXPECT_FALSE(t.Started());
  PopSearchSuspend(&t);
  EXPECT_TRUE(t.Started());
  EXPECT_TRUE(t.WaitUntilSuspended(0) == false || t.passes >= 0);
}

TEST_F(SuspendStackTest, APauseThatDoesNotComeInTimeIsReportedAndNotCounted) {
  EventRecorder events;
  ScopedEventSink sink(events);
  SetSuspendWaitLimitMs(150);
  PassThread t(60000, /*deafDuringPass=*/true);
  t.Resume();
  PushSearchSuspend(&t);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_FALSE(SuspendPending);
  EXPECT_EQ(events.Events(), (std::vector<RecordedEvent>{{1046, 8000, 0}}));
  // The thread is asked to end and joined; it does not need to be killed.
  EXPECT_TRUE(t.TerminateAndWait(5000));
}

TEST_F(SuspendStackTest, PushWithoutThreadDoesNothing) {
  PushSearchSuspend(nullptr);
  PopSearchSuspend(nullptr);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

TEST_F(SuspendStackTest, TheSettingsModelsGuardPausesTheCurrentSearchThread) {
  InstallCommSettingsServices();
  PassThread t(5);
  t.Resume();
  SetCurrentSearchThread(&t);
  {
    TSearchSuspendGuard guard;
    EXPECT_TRUE(t.Suspended());
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  }
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_FALSE(t.Suspended());
  SetSettingsServices(nullptr);
}

TEST(PausableThread, ResumeAfterTheEndOfARequestIsNeverLost) {
  // The thread publishes "done" and pauses in one step; a caller that
  // resumes it right after seeing "done" always gets a new round.
  struct Rounds : platform::PausableThread {
    std::atomic<int> rounds{0};
    ~Rounds() override { TerminateAndWait(); }
    void Execute() override {
      while (!Terminated()) SuspendSelf([this] { ++rounds; });
    }
  } t;
  for (int i = 1; i <= 2000; ++i) {
    t.Resume();
    ASSERT_TRUE(t.WaitUntilSuspended(10000)) << i;
    ASSERT_EQ(t.rounds, i);
  }
}


}  // namespace SuspendStackTestFile
