// The instrument factories, offscreen: sizes on the 16-pixel grid, the
// record reaching the gauge (captions, scale, sectors, limits and their
// options), the missing-channel caption, the two- and many-channel
// instruments, and a picture of every type for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "live/BoardFile.h"
#include "live/InstrumentTypes.h"
#include "live/forms/Instruments.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

namespace InstrumentFactoryTestFile {


void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_live";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(argc, argv);
}

struct FixedTexts : TSettingsServices {
  std::string TranslatorText(int Number) override { return Number == 1300001 ? "Missing channel" : "?"; }
};

class InstrumentFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    previous_ = &SettingsServices();
    SetSettingsServices(&texts_);
    panel_ = std::make_unique<QWidget>();
    channels_.SetLength(3);
    const char* names[] = {"Speed", "Oil Temp", "RPM"};
    const int colours[] = {0x0000FF, 0, 0x00FF00};
    for (int i = 0; i < 3; ++i) {
      T_Channel& ch = *channels_.GetObject(i);
      ClearChannel(ch, 100);
      ch.Data.Name.Name = names[i];
      ch.Data.Name.Dimension = i == 0 ? "km/h" : i == 1 ? "degC" : "1/min";
      ch.Data.Diverse.Farbe = colours[i];
    }
    channels_.NumberChannels();
  }
  void TearDown() override {
    panel_.reset();
    SetSettingsServices(previous_);
  }
  T_Channel* Ch(int i) { return channels_.GetObject(i); }

  TInstrumentenParameterOneChannel Entry(T_Channel* ch, const char* name2, double from, double to, double lo,
                                         double hi) {
    TInstrumentenParameterOneChannel e;
    e.Channel = ch;
    e.Name1 = "Car";
    e.Name2 = name2;
    e.Dimension = "km/h";
    e.FormatStr = "##0.0";
    e.ValueFrom = from;
    e.ValueTo = to;
    e.DigitsFrom = 0;
    e.DigitsTo = 4095;
    e.LimitFrom = lo;
    e.LimitTo = hi;
    e.LowAlarmSoundFileName = "/snd/low.wav";
    e.HighAlarmSoundFileName = "/snd/high.wav";
    e.MinAlarmTime = 250;
    return e;
  }
  TInstrumentenParameter One(const TInstrumentenParameterOneChannel& e) {
    TInstrumentenParameter p;
    p.DrawNames = true;
    p.ParamArray = {e};
    return p;
  }

  FixedTexts texts_;
  TSettingsServices* previous_ = nullptr;
  std::unique_ptr<QWidget> panel_;
  T_Channels channels_;
};

TEST_F(InstrumentFactory, SizesOnTheGrid) {
  const TInstrumentenParameter p = One(Entry(Ch(0), "Speed", 0, 200, 20, 180));
  TInstrumentenParameter two = p;
  two.ParamArray.push_back(Entry(Ch(2), "RPM", 0, 8000, 0, 0));
  struct Row {
    int type, w, h;
  } rows[] = {{1, 255, 159}, {15, 399, 95}, {17, 207, 95}, {18, 207, 95}, {19, 255, 95}};
  for (const Row& r : rows) {
    std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, r.type));
    ASSERT_TRUE(g) << r.type;
    EXPECT_EQ(g->width(), r.w) << r.type;
    EXPECT_EQ(g->height(), r.h) << r.type;
  }
  for (int type = 1; type <= kInstrumentTypes; ++type) {
    std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), type == 12 || type == 13 ? two : p, type));
    ASSERT_TRUE(g) << type;
    // Every size is one less than a multiple of 16 (but for the 7-segment
    // displays, which keep sizing themselves, and the operating point, which
    // takes its picture's size), the instrument is the panel's child and
    // hidden until the caller places it.
    if (type != 10 && type != 11 && type != 13 && type != 14 && type != 16) {
      EXPECT_EQ((g->width() + 1) % 16, 0) << type << " " << g->width();
      EXPECT_EQ((g->height() + 1) % 16, 0) << type << " " << g->height();
    }
    EXPECT_EQ(g->parentWidget(), panel_.get()) << type;
    EXPECT_FALSE(g->isVisibleTo(panel_.get())) << type;
    ASSERT_NE(RecordOf(g.get()), nullptr) << type;
    EXPECT_EQ(RecordOf(g.get())->Params.ParamArray.size(), (type == 12 || type == 13) ? 2u : 1u) << type;
  }
  EXPECT_EQ(NewInstrument(panel_.get(), p, 0), nullptr);
  EXPECT_EQ(NewInstrument(panel_.get(), p, 20), nullptr);
}

TEST_F(InstrumentFactory, EntriesAtCreation) {
  EXPECT_EQ(TDDAb120Meter().Params.ParamArray.size(), 1u);
  EXPECT_EQ(TDDAbMiniTrend().Params.ParamArray.size(), 2u);
  EXPECT_EQ(TDDAbOperatingPoint().Params.ParamArray.size(), 2u);
  EXPECT_EQ(TDDMultiHBar().Params.ParamArray.size(), 0u);
  EXPECT_EQ(TDDValueGrid().Params.ParamArray.size(), 0u);
  EXPECT_EQ(TDDAbOperatingPoint().TailArraySize(), 100);
  EXPECT_EQ(TDDAbMiniTrend().TimeScale(), 1);
  EXPECT_TRUE(TDDDigitalClock().ChannelPresent);
  EXPECT_EQ(TDDAbThermometer().FontValue().Name(), "Arial");
}

TEST_F(InstrumentFactory, RecordReachesTheGauge) {
  std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), One(Entry(Ch(0), "Speed", 50, 150, 75, 125)), 1));
  auto& m = dynamic_cast<TDDAb120Meter&>(*g);
  EXPECT_TRUE(m.ChannelPresent);
  EXPECT_EQ(m.SignalSettings().Name1(), "Car");
  EXPECT_EQ(m.SignalSettings().Name2(), "Speed");
  EXPECT_EQ(m.SignalSettings().ValueUnit(), "km/h");
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueFrom(), 50);
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueTo(), 150);
  EXPECT_EQ(m.SectorSettings().Sector1To(), 250);
  EXPECT_EQ(m.SectorSettings().Sector2From(), 251);
  EXPECT_EQ(m.SectorSettings().Sector2To(), 749);
  EXPECT_EQ(m.SectorSettings().Sector3From(), 750);
  EXPECT_FLOAT_EQ(m.LimitLower(), 75);
  EXPECT_FLOAT_EQ(m.LimitUpper(), 125);
  EXPECT_EQ(m.LowAlarmFileName, "/snd/low.wav");
  EXPECT_EQ(m.HighAlarmFileName, "/snd/high.wav");
  EXPECT_EQ(m.MinAlarmDuration, 250);
  EXPECT_FALSE(m.AutoSize());
}

TEST_F(InstrumentFactory, LimitOptionsOnTheWidgets) {
  const TInstrumentenParameter with = One(Entry(Ch(0), "Speed", 0, 100, 20, 80));
  const TInstrumentenParameter without = One(Entry(Ch(0), "Speed", 0, 100, 0, 0));
  auto options = [&](int type, const TInstrumentenParameter& p) -> int {
    std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, type));
    if (auto* r = dynamic_cast<TAbRMeter*>(g.get())) return r->Options();
    if (auto* l = dynamic_cast<TAbLinearGauge*>(g.get())) return l->Options();
    if (auto* d = dynamic_cast<TDigital*>(g.get())) return d->Options();
    return -1;
  };
  const int rAll = kAllRMeterOptions;
  EXPECT_EQ(options(1, with), rAll);
  EXPECT_EQ(options(1, without), rAll & ~(TRMeterOption::opOverflow | TRMeterOption::opLimit));
  EXPECT_EQ(options(3, without), rAll & ~(TRMeterOption::opOverflow | TRMeterOption::opLimit));
  EXPECT_EQ(options(4, without), kAllHBarOptions & ~THBarOption::opOverflow);
  EXPECT_EQ(options(5, with), kAllHBarOptions);
  EXPECT_EQ(options(6, without), kAllHMeterOptions & ~(THMeterOption::opOverflow | THMeterOption::opLimit));
  EXPECT_EQ(options(7, without), kAllVMeterOptions & ~(TAbVMeterOption::opOverflow | TAbVMeterOption::opLimit));
  EXPECT_EQ(options(8, without), kAllThMetOptions);
  EXPECT_EQ(options(9, without), kAllValueIndOptions);
  const int digitalDefault = TDigital().Options();
  EXPECT_EQ(options(10, with), digitalDefault | TValueIndOption::opUseSectorCol);
  EXPECT_EQ(options(10, without), digitalDefault);
  EXPECT_EQ(options(11, with), digitalDefault);
  EXPECT_EQ(options(14, with), digitalDefault);
  // The 7-segment displays get their mode and the entry's unit.
  std::unique_ptr<TAbGraphicControl> hex(NewInstrument(panel_.get(), with, 14));
  EXPECT_EQ(dynamic_cast<TDigital&>(*hex).Mode(), TDigitalMode::dmHex);
  EXPECT_EQ(dynamic_cast<TDigital&>(*hex).Dimension(), "km/h");
}

TEST_F(InstrumentFactory, MissingChannelCaption) {
  TInstrumentenParameterOneChannel e = Entry(nullptr, "Oil", 0, 100, 0, 0);
  for (int type : {1, 4, 9, 10}) {
    std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), One(e), type));
    auto& a = dynamic_cast<TAbAnalogGControl&>(*g);
    EXPECT_FALSE(a.ChannelPresent) << type;
    EXPECT_EQ(a.SignalSettings().Name1(), "") << type;
    EXPECT_EQ(a.SignalSettings().Name2(), "Missing channel Oil!") << type;
  }
  // A calculation line is present without a channel.
  e.IsCalcChannel = true;
  std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), One(e), 1));
  EXPECT_TRUE(g->ChannelPresent);
}

TEST_F(InstrumentFactory, MiniTrendDrawsChannelsOfColourZeroInWhite) {
  TInstrumentenParameter p = One(Entry(Ch(1), "Oil", 0, 150, 0, 0));  // colour 0
  p.ParamArray.push_back(Entry(Ch(0), "Speed", 0, 200, 0, 0));      // blue
  std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, 12));
  auto& t = dynamic_cast<TDDAbMiniTrend&>(*g);
  EXPECT_EQ(t.SignalColorCh1(), 16777215u);
  EXPECT_EQ(t.SignalColorCh2(), 0x0000FFu);
  EXPECT_EQ(t.SignalSettingsCh2().Name2(), "Speed");
  // Entries without channels leave the colours alone.
  TInstrumentenParameter none = p;
  none.ParamArray[0].Channel = none.ParamArray[1].Channel = nullptr;
  std::unique_ptr<TAbGraphicControl> g2(NewInstrument(panel_.get(), none, 12));
  EXPECT_EQ(dynamic_cast<TDDAbMiniTrend&>(*g2).SignalColorCh1(), TDDAbMiniTrend().SignalColorCh1());
}

TEST_F(InstrumentFactory, MultiBarFromRecords) {
  std::unique_ptr<TAbGraphicControl> empty(NewInstrument(panel_.get(), TInstrumentenParameter{}, 15));
  auto& e = dynamic_cast<TDDMultiHBar&>(*empty);
  EXPECT_TRUE(e.Bars().empty());
  EXPECT_EQ(e.width(), 399);
  EXPECT_EQ(e.height(), 95);
  EXPECT_TRUE(e.Enabled());

  TInstrumentenParameter p = One(Entry(Ch(0), "Speed", 0, 200, 0, 0));
  p.ParamArray.push_back(Entry(nullptr, "Gone", 0, 50, 0, 0));
  std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, 15));
  auto& m = dynamic_cast<TDDMultiHBar&>(*g);
  ASSERT_EQ(m.Bars().size(), 2u);
  EXPECT_EQ(m.Channels, (std::vector<T_Channel*>{Ch(0), nullptr}));
  EXPECT_EQ(m.Bars()[0]->MinVal, 200);  // inverted, so the first value replaces both
  EXPECT_EQ(m.Bars()[0]->MaxVal, 0);
  EXPECT_EQ(m.Bars()[0]->ChannelName, "Speed");
  EXPECT_EQ(m.Bars()[0]->ValueFormat, "##0.0");
  EXPECT_EQ(m.Bars()[1]->ChannelName, "Missing channel Gone!");
  EXPECT_EQ(m.Bars()[1]->Dimension, "??");
  EXPECT_EQ(m.Bars()[1]->ValueFormat, "##0");
  EXPECT_EQ(m.Bars()[1]->MaxVal, 100);

  // Fewer entries drop bars from the end; more add them.
  TInstrumentenParameter shorter = p;
  shorter.ParamArray.resize(1);
  ApplyMultiBarParams(m, shorter);
  EXPECT_EQ(m.Bars().size(), 1u);
  EXPECT_EQ(m.Channels.size(), 1u);
  TInstrumentenParameter longer = p;
  longer.ParamArray.push_back(Entry(Ch(2), "RPM", 0, 8000, 0, 0));
  ApplyMultiBarParams(m, longer);
  EXPECT_EQ(m.Bars().size(), 3u);
  EXPECT_EQ(m.Channels[2], Ch(2));
  EXPECT_EQ(m.Bars()[2]->ChannelName, "RPM");  // Name2 here

  // Completed as the board does: bar 0 takes the instrument's signal
  // settings, then the record again.
  m.SignalSettings().SetValueUnit("bar0");
  CompleteMultiBar(m, shorter);
  ASSERT_EQ(m.Bars().size(), 1u);
  EXPECT_EQ(m.Bars()[0]->SignalSettings.ValueUnit(), "bar0");
  EXPECT_EQ(m.Bars()[0]->ChannelName, "Speed");
}

TEST_F(InstrumentFactory, ValueGridsAndClocks) {
  // Without names the grid shows the name the factory gives each row.
  TInstrumentenParameter p = One(Entry(Ch(0), "", 0, 200, 0, 0));
  TInstrumentenParameterOneChannel calc = Entry(nullptr, "Sum", 0, 100, 0, 0);
  calc.IsCalcChannel = true;
  calc.Dimension = "x";
  p.ParamArray.push_back(calc);
  p.ParamArray.push_back(Entry(nullptr, "Gone", 0, 100, 0, 0));
  for (auto& e : p.ParamArray) e.Name1 = "";
  std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, 17));
  auto& grid = dynamic_cast<TDDValueGrid&>(*g);
  ASSERT_EQ(grid.DataRowCount(), 3);
  EXPECT_EQ(grid.CellText(1, 0), "Speed");
  EXPECT_EQ(grid.CellText(2, 0), "Sum");
  EXPECT_EQ(grid.CellText(3, 0), "Gone");  // the grid prefers the entry's own name
  EXPECT_EQ(grid.CellText(1, 2), "km/h");  // the channel's unit
  EXPECT_TRUE(grid.isEnabled());

  std::unique_ptr<TAbGraphicControl> lap(NewInstrument(panel_.get(), p, 18));
  auto& l = dynamic_cast<TDDLapTimeInstrument&>(*lap);
  EXPECT_DOUBLE_EQ(l.LapTimeInSeconds(), -0.00001);
  EXPECT_EQ(l.ClockMode(), TClockMode::cmLapTime);
  EXPECT_TRUE(l.ChannelPresent);
  std::unique_ptr<TAbGraphicControl> clock(NewInstrument(panel_.get(), TInstrumentenParameter{}, 16));
  EXPECT_EQ(dynamic_cast<TDDDigitalClock&>(*clock).ClockMode(), TClockMode::cmClock);
  EXPECT_TRUE(clock->ChannelPresent);
}

TEST_F(InstrumentFactory, PictureOfEveryTypeForReview) {
  TInstrumentenParameter p = One(Entry(Ch(0), "Speed", 0, 200, 40, 160));
  p.ParamArray.push_back(Entry(Ch(2), "RPM", 0, 8000, 1000, 7000));
  p.ParamArray.push_back(Entry(nullptr, "Gone", 0, 100, 0, 0));
  const QString dir = QString(TELVANO_BIN_DIR) + "/../instrument-gallery";
  QDir().mkpath(dir);
  for (int type = 1; type <= kInstrumentTypes; ++type) {
    std::unique_ptr<TAbGraphicControl> g(NewInstrument(panel_.get(), p, type));
    ASSERT_TRUE(g);
    if (auto* a = dynamic_cast<TAbAnalogGControl*>(g.get())) a->SetValue(120);
    const QImage picture = g->grab().toImage();
    EXPECT_FALSE(picture.isNull()) << type;
    EXPECT_TRUE(picture.save(dir + QString("/type-%1-%2.png").arg(type, 2, 10, QChar('0')).arg(
                                      InstrumentTypeInfo(type)->ClassName)))
        << type;
  }
}


}  // namespace InstrumentFactoryTestFile
