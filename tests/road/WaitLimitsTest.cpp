// The limits that keep a road test from waiting without end: a modal window
// or popup menu nobody answers, a hand whose window never comes, a wait
// that runs out, a dialog's own loop. Each ends and fails naming what it
// waited for; the failures are caught here, so that the test sees them
// instead of failing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/road/UserInput.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TestSupport.h"

namespace WaitLimitsTestFile {

// The failures `step` reported, one text each.
std::vector<std::string> FailuresOf(const std::function<void()>& step) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    step();
  }
  std::vector<std::string> texts;
  for (int i = 0; i < results.size(); ++i) texts.push_back(results.GetTestPartResult(i).message());
  return texts;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& t : texts) all += "\n  " + t;
  return all.empty() ? "\n  (none)" : all;
}

// A modal window of the program, as its commands build one.
std::unique_ptr<QDialog> ProgramDialog(const char* name, const char* title) {
  auto d = std::make_unique<QDialog>();
  d->setObjectName(name);
  d->setWindowTitle(title);
  d->resize(200, 100);
  return d;
}

// The program opens `dialog` modally from a posted message, as a handler
// does while the test waits for something else.
void OpenSoon(QDialog& dialog) {
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.exec(); });
}

struct Row {
  const char* what;
  // What the test does; true when what it waited for came.
  std::function<bool()> step;
  bool came;
  // A part of the one failure it reports; empty: none.
  std::string failure;
};

// The watch of this test, quicker than the program's: a modal window
// nobody answers goes after 3 s.
constexpr int kStrayMs = 3000;

std::vector<Row> Rows() {
  return {
      {"a wait held by a modal window nobody answers ends just after its limit",
       [] {
         auto d = ProgramDialog("ForgottenDialog", "Forgotten");
         OpenSoon(*d);
         return testsupport::ProcessEventsUntil([] { return false; }, 300);
       },
       false, "the modal window \"Forgotten\" (ForgottenDialog) held the wait at "},
      {"a popup menu the program runs by its own loop ends a held wait as well",
       [] {
         QMenu menu;
         menu.setObjectName("HeldMenu");
         menu.addAction("Item");
         QTimer::singleShot(0, &menu, [&menu] { menu.exec(QPoint(20, 20)); });
         return testsupport::ProcessEventsUntil([] { return false; }, 300);
       },
       false, "the popup \"\" (HeldMenu) held the wait at "},
      {"a modal window that shows outside any wait goes after the watch's limit",
       [] {
         auto d = ProgramDialog("StrayDialog", "Stray");
         d->exec();
         return !d->isVisible();
       },
       true, "the modal window \"Stray\" (StrayDialog) stayed up "},
      {"a modal window its hand answers ends the wait without a failure",
       [] {
         auto d = ProgramDialog("AnsweredDialog", "Answered");
         road::WhenShown hand(road::Named("AnsweredDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
         OpenSoon(*d);
         return testsupport::ProcessEventsUntil([&] { return hand.Done() && !d->isVisible(); }, 10000);
       },
       true, ""},
      {"a hand whose window never comes fails when it goes",
       [] {
         road::WhenShown hand(road::Named("NeverShown"), [](QWidget*) {});
         return hand.Done();
       },
       false, "the window NeverShown never showed: its hand did not run"},
      {"a hand for a window that may not come fails nothing",
       [] {
         road::WhenShown hand(road::Named("NeverShown"), [](QWidget*) {}, road::WhenShown::Must::MayNotRun);
         return hand.Done();
       },
       false, ""},
      {"waiting for a hand's window names the window",
       [] {
         road::WhenShown hand(road::Named("NeverShown"), [](QWidget*) {}, road::WhenShown::Must::MayNotRun);
         return hand.Wait(200);
       },
       false, "waited 0.2 s in vain for the window NeverShown to show and its hand to run"},
      {"a wait the test cannot go on without names what it waited for",
       [] { return testsupport::WaitFor("the device's answer", [] { return false; }, 200); },
       false, "waited 0.2 s in vain for the device's answer"},
      {"a dialog's own loop ends after its limit, naming what it waited for",
       [] {
         auto d = ProgramDialog("KeyDialog", "Key");
         return testsupport::ExecWithin(*d, "a key", 300) == QDialog::Accepted;
       },
       false, "the modal window \"Key\" (KeyDialog) was still up after 0.3 s waiting for a key"},
  };
}

TEST(WaitLimits, EveryWaitEndsAndNamesWhatItWaitedFor) {
  testsupport::ModalWatch watch(kStrayMs, 100);
  for (const Row& r : Rows()) {
    bool came = !r.came;
    QElapsedTimer t;
    t.start();
    const auto failures = FailuresOf([&] { came = r.step(); });
    EXPECT_EQ(came, r.came) << r.what;
    // Well before the program's own watch (2 minutes) or the run's limit.
    EXPECT_LT(t.elapsed(), kStrayMs + 5000) << r.what;
    if (r.failure.empty()) {
      EXPECT_TRUE(failures.empty()) << r.what << Joined(failures);
    } else {
      EXPECT_EQ(failures.size(), 1u) << r.what << Joined(failures);
      EXPECT_TRUE(!failures.empty() && failures.front().find(r.failure) != std::string::npos)
          << r.what << Joined(failures);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << r.what;
  }
}

// The wait a modal window holds is named by where it stands and its limit,
// and it ends soon after that limit, not at the watch's.
TEST(WaitLimits, AHeldWaitIsNamedByItsPlaceAndLimit) {
  testsupport::ModalWatch watch(kStrayMs, 100);
  auto d = ProgramDialog("HeldDialog", "Held");
  QElapsedTimer t;
  t.start();
  int line = 0;
  bool came = true;
  const auto failures = FailuresOf([&] {
    OpenSoon(*d);
    line = __LINE__ + 1;
    came = testsupport::ProcessEventsUntil([] { return false; }, 500);
  });
  EXPECT_FALSE(came);
  EXPECT_LT(t.elapsed(), kStrayMs);
  ASSERT_EQ(failures.size(), 1u) << Joined(failures);
  EXPECT_NE(failures.front().find(std::string(__FILE__) + ":" + std::to_string(line) + " past its limit of 0.5 s"),
            std::string::npos)
      << failures.front();
  EXPECT_FALSE(d->isVisible());
}

}  // namespace WaitLimitsTestFile
