// Apply refuses a setting whose recording channels have rates that do not
// divide each other (memory the program could not decompress): nothing is
// written, the marks stay; with the rates mended it writes.
#include "settings/OversamplingRule.h"
#include "tests/app/CommandFixture.h"

namespace ApplyRatesTestFile {

using namespace cmdtest;
using ApplyRatesTest = CommandFixture;

TEST_F(ApplyRatesTest, RatesWhoseOversamplingsDoNotDivideAreNotSent) {
  Start();
  // The simulated logger records at 100/s into 16 banks of kind 2; its
  // channels are off. Speed at 25 (oversampling 4) and Rpm at 20 (5).
  const std::string speedDivider = sim.Logger(0).Setting().Field("300", "1", 4);  // of the logger rate
  {
    TBasicLogger* l = Logger();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Setting.LoggerSetting.SamplingRate, 100);
    ASSERT_GT(l->Setting.LoggerSetting.Memory.AnzBank, 0);
    T_Channel& speed = *(*l->Channels())[0];
    T_Channel& rpm = *(*l->Channels())[1];
    ASSERT_EQ(speed.Data.Name.Name, "Speed");
    ASSERT_EQ(rpm.Data.Name.Name, "Rpm");
    speed.Data.Status.Sampling = 25;
    speed.SetSwitchedOn(true);
    rpm.Data.Status.Sampling = 20;
    rpm.SetSwitchedOn(true);
    start.MarkChanged(ChannelObjectId(*start.Comm.Systems(), *l, 0));
    start.MarkChanged(ChannelObjectId(*start.Comm.Systems(), *l, 1));
  }
  ui.ExpectMessage("\"Speed\" (25 Hz) and \"Rpm\" (20 Hz)");
  apply.ApplyButtonClick();
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "1", 4), speedDivider);
  EXPECT_GT(MarkedNodes(), 0);
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);

  // Rpm at 50 (2 divides 4): written.
  (*Logger()->Channels())[1]->Data.Status.Sampling = 50;
  apply.ApplyButtonClick();
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "1", 4), "4");  // 100 / 25
  EXPECT_EQ(MarkedNodes(), 0);
  EXPECT_FALSE(Logger()->Setting.SettingChanged);
}

}  // namespace ApplyRatesTestFile
