// One refresh pass of a dashboard: each type takes the value its row of the
// instrument table names, from the value cache; and the min-max reset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

#include "live/EntryValues.h"
#include "live/ValueCache.h"
#include "live/forms/BoardRefresh.h"
#include "live/forms/Instruments.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/live/LiveApp.h"

namespace BoardRefreshTestFile {


using liveapp::EnsureApp;

class BoardRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    panel_ = std::make_unique<QWidget>();
    setting_ = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
    setting_.ChannelSetting->UpdateRaPositions();
    cache_.Resize(8);
    for (int i = 0; i < 8; ++i) cache_.Write(i, 10.5f * static_cast<float>(i + 1));  // channel n: 10.5 n
  }
  // Takes the channel number, which starts at 1, while the settings and the cache count from 0.
  // Channel 3 is object 2 and has the value 31.5.
  T_Channel* Ch(int nr) { return setting_.ChannelSetting->GetObject(nr - 1); }
  // A 0 in the list makes an entry without a channel, for instruments fed by the calculation line.
  // The same line goes into each entry of the record.
  TInstrumentenParameter Record(std::vector<int> channels, const std::string& calcLine = {}) {
    TInstrumentenParameter p;
    for (int nr : channels) {
      TInstrumentenParameterOneChannel e;
      e.Channel = nr ? Ch(nr) : nullptr;
      e.ValueTo = 1000;
      e.CalcLine = calcLine;
      e.FormatStr = "0.0";
      p.ParamArray.push_back(e);
    }
    return p;
  }
  // A multi-bar needs CompleteMultiBar with the same record as a second step. The check is an
  // EXPECT because the ASSERT macros of gtest need a function that returns void.
  TInstItem Make(int type, const TInstrumentenParameter& p) {
    TAbGraphicControl* g = NewInstrument(panel_.get(), p, type);
    EXPECT_TRUE(g) << type;
    if (auto* m = dynamic_cast<TDDMultiHBar*>(g)) CompleteMultiBar(*m, p);
    return TInstItem{g, type};
  }

  TSetting setting_;
  TValueCache cache_;
  // Declared last and so destroyed first, together with the instruments that are its children.
  // Their records point to channels of setting_, which has to outlive them.
  std::unique_ptr<QWidget> panel_;
};

// Channel n has the value 10.5 n, so each expected number tells which channel was read: 52.5 is
// channel 5 and 84 is channel 8. The clock takes its channel's value as seconds, 73.5 for channel
// 7. The second instrument has no channel and calculates its value from the name of channel 2.
TEST_F(BoardRefresh, EachTypeTakesItsValue) {
  TInstrumentArray board{Make(1, Record({3})), Make(9, Record({0}, "#" + Ch(2)->Data.Name.Name.str() + "*2")),
                         Make(12, Record({3, 5})), Make(13, Record({4, 6})), Make(18, Record({7})),
                         Make(15, Record({1, 2, 8})), Make(17, Record({5}))};
  TEntryValues values(cache_, setting_.ChannelSetting.get());
  RefreshInstruments(board, values);
  EXPECT_FLOAT_EQ(dynamic_cast<TAbAnalogGControl*>(board[0].Instrument)->Value(), 31.5f);
  EXPECT_FLOAT_EQ(dynamic_cast<TAbAnalogGControl*>(board[1].Instrument)->Value(), 42.0f);  // 21 × 2
  auto* trend = dynamic_cast<TAbMiniTrend*>(board[2].Instrument);
  EXPECT_FLOAT_EQ(trend->ValueCh1(), 31.5f);
  EXPECT_FLOAT_EQ(trend->ValueCh2(), 52.5f);
  auto* op = dynamic_cast<TAbOperatingPoint*>(board[3].Instrument);
  EXPECT_FLOAT_EQ(op->ValueX(), 42.0f);
  EXPECT_FLOAT_EQ(op->ValueY(), 63.0f);
  EXPECT_NEAR(dynamic_cast<TDigitalClock*>(board[4].Instrument)->LapTimeInSeconds(), 73.5, 1e-4);
  auto* multi = dynamic_cast<TDDMultiHBar*>(board[5].Instrument);
  ASSERT_EQ(multi->Bars().size(), 3u);
  EXPECT_FLOAT_EQ(multi->Values(0), 10.5f);
  EXPECT_FLOAT_EQ(multi->Values(1), 21.0f);
  EXPECT_FLOAT_EQ(multi->Values(2), 84.0f);
  // Min-max reset: a multi-bar takes each bar's value as both.
  ResetAllMinMax(board);
  EXPECT_FLOAT_EQ(multi->Bars()[2]->MinVal, 84.0f);
  EXPECT_FLOAT_EQ(multi->Bars()[2]->MaxVal, 84.0f);
  // A calculation line is not read where the type shows channels only.
  TInstrumentArray trendOnly{Make(12, Record({3, 5}, "#" + Ch(2)->Data.Name.Name.str()))};
  RefreshInstruments(trendOnly, values);
  EXPECT_FLOAT_EQ(dynamic_cast<TAbMiniTrend*>(trendOnly[0].Instrument)->ValueCh1(), 31.5f);
}


}  // namespace BoardRefreshTestFile
