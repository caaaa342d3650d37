// The non-modal message window's state: one at a time, its OK button, and
// the suspension of the search thread it takes back when it closes.
#include <gtest/gtest.h>

#include "comm/MessageNotModal.h"
#include "comm/SuspendStack.h"
#include "platform/PausableThread.h"

namespace MessageNotModalTestFile {

// A search thread that stays paused as created.
class IdleThread : public platform::PausableThread {
 public:
  ~IdleThread() override { TerminateAndWait(); }

 protected:
  void Execute() override {}
};

TEST(MessageNotModal, ShowEnableCloseAndTheSuspensionItTakesBack) {
  int shows = 0, closes = 0;
  std::string updated;
  SetMessageNotModalView({[&](QWidget*, const std::string&) { ++shows; },
                          [&](const std::string& text, bool ok) { updated = ok ? text : ""; },
                          [&] { ++closes; }});
  EXPECT_FALSE(MessageWindowVisible());
  EnableMessageNotModalOk();  // nothing without a window
  CloseMessageNotModal();
  EXPECT_EQ(closes, 0);

  IdleThread thread;
  SetCurrentSearchThread(&thread);
  SetSearchSuspendCount(2);
  ShowAppMessageNotModal(nullptr, "Downloading", false);
  EXPECT_TRUE(MessageWindowVisible());
  EXPECT_FALSE(MessageNotModalOkVisible());
  EXPECT_EQ(MessageNotModalText(), "Downloading");
  EnableMessageNotModalOk();
  EXPECT_TRUE(MessageNotModalOkVisible());
  EXPECT_EQ(updated, MessageNotModalText());
  CloseMessageNotModal();
  EXPECT_FALSE(MessageWindowVisible());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);  // one suspension taken back

  ShowAppMessageNotModal(nullptr, "Kept", true);
  ShowAppMessageNotModal(nullptr, "Replaced", true);  // the first closes with its steps
  EXPECT_EQ(closes, 2);
  CloseMessageNotModal();
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);  // kept suspended
  EXPECT_EQ(shows, 3);
  EXPECT_EQ(closes, 3);
  SetSearchSuspendCount(0);
  SetCurrentSearchThread(nullptr);
  SetMessageNotModalView({});
}

}  // namespace MessageNotModalTestFile
