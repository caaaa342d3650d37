// The editor frames' events as the main window handles them: the sampling
// combo posts 1050 with its rate, the LED page reads unread channels with
// the search paused, the picture button tells why it comes back up, the
// kit frame's transmit list goes out only outside a search pass and the
// automatic download.
#include "app/start/FrameEvents.h"
#include "app/start/MainCommands.h"
#include "comm/LoggerSearchThread.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/KitFrame.h"
#include "frame/ParamHandler.h"
#include "settings/SettingsServices.h"
#include "tests/app/CommandFixture.h"

#include <gtest/gtest.h>

namespace FrameEventsTestFile {

struct PostRecorder : TSettingsServices {
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> posted;
  void PostMainWindowMessage(std::uint32_t m, std::int64_t w, std::int64_t l) override { posted.emplace_back(m, w, l); }
};

TEST(FrameEvents, TheSamplingComboPostsItsRateAsTheNewMainRate) {
  PostRecorder recorder;
  SetSettingsServices(&recorder);
  TMainWindowStart start{0, {}};
  TMainCommands commands{start};
  const struct {
    const char* text;
    bool posted;
    std::int64_t rate;
  } rows[] = {{"100", true, 100}, {" 250 ", true, 250}, {"0", true, 0}, {"abc", false, 0}, {"", false, 0},
              {"12x", false, 0}, {"-5", false, 0}};
  for (const auto& r : rows) {
    recorder.posted.clear();
    commands.Frames.SamplingComboChange(r.text);
    ASSERT_EQ(recorder.posted.size(), r.posted ? 1u : 0u) << r.text;
    if (r.posted) {
      EXPECT_EQ(recorder.posted[0], std::make_tuple(1050u, std::int64_t{0}, r.rate)) << r.text;
    }
  }
  SetSettingsServices(nullptr);
}

class FrameEventsWithLogger : public cmdtest::CommandFixture {
 protected:
  void SetUp() override { Start(); }
  TMainCommands commands{start};
};

TEST_F(FrameEventsWithLogger, TheDevicePictureButtonComesUpWithItsReason) {
  // No device identification file: the logger's device has no picture. (The
  // picture itself, its areas and clicks are the logger page's own tests.)
  TfDeviceGrafic picture;
  SetDeviceDefIniFile(home.Path("NoSuchDeviceDef.ini"));
  ParamHandler->IniFile->WriteBool("Appearance", "ShowDeviceGraphic", true);
  ui.ExpectMessage("No picture available!");
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(true));
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ShowDeviceGraphic", true));
  // Released: the picture goes and the choice is stored.
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(false));
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ShowDeviceGraphic", true));
  start.Tree.Selected = nullptr;
  ui.ExpectMessage("Select a device in the tree first!");
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(true));
  EXPECT_EQ(ui.Pending(), 0u);
  SetDeviceDefIniFile({});
}

TEST_F(FrameEventsWithLogger, TheLedPageReadsUnreadChannelsOnce) {
  TBasicLogger* l = Logger();
  commands.Frames.LedSheetShow(l);
  EXPECT_FALSE(commands.Frames.LedChannelsReadTimerEnabled);  // read already
  l->Setting.ChannelRead = false;
  commands.Frames.LedSheetShow(l);
  EXPECT_TRUE(commands.Frames.LedChannelsReadTimerEnabled);
  EXPECT_TRUE(Logger()->Setting.ChannelRead);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  commands.Frames.LedSheetShow(nullptr);
}

TEST_F(FrameEventsWithLogger, TheKitTransmitListOnlyOutsideASearchPassAndTheAutomaticDownload) {
  TKitFrame kit;
  const struct {
    bool downloading, inSearch, autoDownload, sent;
  } rows[] = {{false, false, false, true}, {true, false, false, false}, {false, true, false, false},
              {false, false, true, false}};
  for (const auto& r : rows) {
    CommunicationHooks().DownloadRunning = [&] { return r.downloading; };
    InSearch = r.inSearch;
    AutoDownloadMode = r.autoDownload;
    EXPECT_EQ(commands.Frames.SendKitTransmitList(kit, *Logger()), r.sent)
        << r.downloading << r.inSearch << r.autoDownload;
    InSearch = false;
    AutoDownloadMode = false;
  }
  CommunicationHooks().DownloadRunning = {};
  EXPECT_EQ(start.Comm.Systems()->ActiveLogger(), Logger());
}

}  // namespace FrameEventsTestFile
