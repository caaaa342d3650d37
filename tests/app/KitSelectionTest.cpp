// Acting as kit system, the main window hands a selected device node to the
// kit frame: its system, the page of its address, the transmit list for the
// addresses that send one, and the events the kit frame reports back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DeviceCommands.h"
#include "comm/LoggerSearchThread.h"
#include "comm/ObjectIds.h"
#include "frame/ParamHandler.h"
#include "tests/app/CommandFixture.h"

namespace KitSelectionTestFile {

// Writes each call as a line of text into the inherited list, so one comparison checks the calls,
// their arguments and their order. A changed wording here must be changed in the expected lists
// too.
class KitView : public cmdtest::ApplyView {
 public:
  void ShowPage(const std::string& page) override { calls.push_back("page " + page); }
  void KitShowSystem(TLoggerSystem* system, int address, bool updated) override {
    // Addresses are written as two hex digits: 17 appears as "11" and 33 as "21".
    calls.push_back("kit system " + IntToHexText(address, 2) + (updated ? " updated" : "") +
                    (system ? "" : " without system"));
  }
  void KitRefresh() override { calls.push_back("kit refresh"); }
  void RefreshKitValues() override { calls.push_back("kit shows values"); }
  bool KitSendTransmitList(TBasicLogger& logger) override {
    calls.push_back("kit transmit " + IntToHexText(logger.LoggerAdresse(), 2));
    return true;
  }
  void KitSetPageByAdress(int address) override { calls.push_back("kit page " + IntToHexText(address, 2)); }
  int KitDisplayAddress() override { return display; }
  void KitCopyCalibratedFormulas(const TObjectId& channel) override { formulas.push_back(channel); }
  void SetDownloadCaptions(const std::string& caption, bool dump) override {
    calls.push_back("caption " + caption + (dump ? " dump" : ""));
  }
  // -1 equals no device address, so unless a test sets it, this view gives no reason to send the
  // transmit list.
  int display = -1;
  std::vector<TObjectId> formulas;
};

class KitSelection : public cmdtest::CommandFixture {
 protected:
  // The address and the search text must name the same device; the search text is decimal, so 0x11
  // goes with "17,". The kit view is set after Start, which keeps the calls made during Start out
  // of kit.calls.
  void Kit(int address = 0x11, const std::string& search = "17,") {
    Start({}, address, search);
    start.SetView(&kit);
    start.Tree.ActAsKitSystem = true;
  }
  // Runs even when an ASSERT ends a test early, so tests need not reset these switches. The
  // fixture's own view goes back in before the base tears down, because kit is destroyed before
  // the base's members and start must not keep a pointer to it.
  void TearDown() override {
    start.Tree.ActAsKitSystem = false;
    AutoDownloadMode = false;
    start.SetView(&view);
    cmdtest::CommandFixture::TearDown();
  }
  KitView kit;
};

using Calls = std::vector<std::string>;

TEST_F(KitSelection, ADeviceNodeShowsItsSystemOnTheKitPage) {
  Kit();
  start.SystemWasUpdated = true;
  start.LoggerTreeChange();
  // The update flag is handed on once and then cleared: this call says "updated", the next one
  // does not.
  EXPECT_EQ(kit.calls, (Calls{"kit system 11 updated", "kit refresh", "page KitSeite", "kit page 11"}));
  EXPECT_EQ(start.ActivePage, "KitSeite");
  EXPECT_FALSE(start.SystemWasUpdated);
  // Shown already: its values are taken first, and it is not refreshed.
  kit.calls.clear();
  start.LoggerTreeChange();
  EXPECT_EQ(kit.calls, (Calls{"kit values", "kit system 11", "page KitSeite", "kit page 11"}));
  // Any suspension of the search made during the two changes must have been ended again.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

TEST_F(KitSelection, OnlyDeviceNodesReachTheKitFrame) {
  Kit();
  start.Tree.Selected = TLoggerTree::FindChildByKind(LoggerNode(), nodekind::Channels);
  ASSERT_NE(start.Tree.Selected, nullptr);
  start.LoggerTreeChange();
  EXPECT_TRUE(kit.calls.empty());
}

TEST_F(KitSelection, TheAutomaticDownloadModeShowsTheEmptyPage) {
  Kit();
  AutoDownloadMode = true;
  start.LoggerTreeChange();
  // In this mode no system is shown or refreshed, but the page still gets the device's address.
  EXPECT_EQ(kit.calls, (Calls{"page LeerSeite", "kit page 11"}));
}

TEST_F(KitSelection, AddressThirtyThreeAndTheDisplaySendTheTransmitList) {
  Kit(0x21, "33,");
  start.LoggerTreeChange();
  // 0x21 is 33. The transmit list goes out after the page shows and before the page is set by
  // address.
  EXPECT_EQ(kit.calls, (Calls{"kit system 21", "kit refresh", "page KitSeite", "kit transmit 21", "kit page 21"}));
}

TEST_F(KitSelection, TheKitFrameDisplaysAddressSendsToo) {
  Kit();
  // The same device as in the first test, which sends no list; only the matching display address
  // makes the difference.
  kit.display = 0x11;
  start.LoggerTreeChange();
  EXPECT_EQ(kit.calls, (Calls{"kit system 11", "kit refresh", "page KitSeite", "kit transmit 11", "kit page 11"}));
}

TEST_F(KitSelection, EventsOfTheKitFrame) {
  Kit();
  TObjectId channel;
  {
    // The block releases the lock once the id is built, so the event below is not handled under
    // the test's lock.
    auto lock = start.Comm.Systems()->Lock();
    channel = ChannelObjectId(*start.Comm.Systems(), *Logger(), 0);
  }
  // The channel's id travels packed in the message argument and must arrive at the view equal to
  // the one sent.
  start.HandleMainEvent(10000, channel.ToMessageArgument());
  ASSERT_EQ(kit.formulas.size(), 1u);
  EXPECT_EQ(kit.formulas[0], channel);
  // The page's device is selected already: nothing is shown again.
  TObjectId logger;
  {
    auto lock = start.Comm.Systems()->Lock();
    logger = LoggerObjectId(*start.Comm.Systems(), *Logger());
  }
  start.HandleMainEvent(11000, logger.ToMessageArgument());
  EXPECT_TRUE(kit.calls.empty());
  // Another node is: 11000 selects the device node.
  start.Tree.Selected = TLoggerTree::FindChildByKind(LoggerNode(), nodekind::Channels);
  start.HandleMainEvent(11000, logger.ToMessageArgument());
  EXPECT_EQ(start.Tree.Selected, LoggerNode());
  // "kit refresh" without "kit values" marks a first showing: the earlier 11000 left the view
  // untouched.
  EXPECT_EQ(kit.calls, (Calls{"kit system 11", "kit refresh", "page KitSeite", "kit page 11"}));
}

TEST_F(KitSelection, LiveValuesReachTheKitPageWhenItShows) {
  Kit();
  // Set apart from the tree's flag that Kit sets, and not reset by TearDown. The checks up to the
  // switching off are EXPECTs, so a failure still lets the test reach it.
  SetActAsKitSystem(true);
  start.ActivePage = "LoggerSeite";
  start.HandleWindowMessage(1047, 0, 0);
  EXPECT_TRUE(kit.calls.empty());  // neither the kit page nor the grid
  start.ActivePage = "KitSeite";
  start.HandleWindowMessage(1047, 0, 0);
  start.HandleMainEvent(1002, 0);
  // One entry from message 1047 and one from event 1002; the 1047 sent on the other page added
  // none.
  EXPECT_EQ(kit.calls, (Calls{"kit shows values", "kit shows values"}));
  SetActAsKitSystem(false);
  kit.calls.clear();
  start.HandleWindowMessage(1047, 0, 0);
  // The page is still "KitSeite", so it is the switch alone that now sends the same message to the
  // grid.
  EXPECT_EQ(kit.calls, Calls{"refresh grid"});
}

TEST_F(KitSelection, TheMemoryDumpSwitchCaptionsTheDownloadButtons) {
  Kit();
  // Each call flips the mode although the argument stays the same: the first captions for the
  // dump, the second returns to the plain download.
  device.SwitchMemoryDump(false);
  device.SwitchMemoryDump(false);
  EXPECT_EQ(kit.calls, (Calls{"caption Memory&dump dump", "caption &Download"}));
}

}  // namespace KitSelectionTestFile
