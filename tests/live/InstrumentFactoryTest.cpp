// The instrument factories, offscreen: sizes on the 16-pixel grid, the
// record reaching the gauge (captions, scale, sectors, limits and their
// options), the missing-channel caption, the two- and many-channel
// instruments; and every type on the shown board, in pictures for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "live/BoardFile.h"
#include "live/InstrumentTypes.h"
#include "live/LoggerBoard.h"
#include "live/ValueCache.h"
#include "live/forms/InstrumentBoard.h"
#include "gauges/GaugeColor.h"
#include "live/forms/Instruments.h"
#include "platform/AtomicFile.h"
#include "platform/UiService.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/live/StateGuards.h"
#include "tests/live/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/live/LiveApp.h"

namespace InstrumentFactoryTestFile {


using liveapp::EnsureApp;

// Where an instrument draws its value, on the board; `colours`, when
// given, are the only colours a change counts in (the trend's chart
// scrolls on its own, only its curves follow the value).
struct TValueArea {
  QRect Area;
  std::vector<QRgb> Colours;
};

// Pixels that differ between two pictures of the board inside the area.
int DifferingPixels(const QImage& a, const QImage& b, const TValueArea& v) {
  const auto counts = [&](QRgb p) {
    return v.Colours.empty() || std::find(v.Colours.begin(), v.Colours.end(), p | 0xFF000000u) != v.Colours.end();
  };
  int n = 0;
  for (int y = v.Area.top(); y <= v.Area.bottom(); ++y)
    for (int x = v.Area.left(); x <= v.Area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && (counts(a.pixel(x, y)) || counts(b.pixel(x, y)))) ++n;
  return n;
}
// A value drawn anew covers more than a few stray pixels, also as text.
constexpr int kMovedPixels = 20;

// Blank: one colour covers all but a sliver of the area (a frame of a few
// pixels, nothing inside).
bool IsBlank(const QImage& picture, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y)];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return area.isEmpty() || most > area.width() * area.height() * 99 / 100;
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

// A seven-segment display placed on the shown board at its factory size
// (100 x 40 snapped to 95 x 47) grows at most once, to the minimum its
// factory fonts need, and stays there through later paints and refreshes;
// its fonts stay at their factory sizes (the placed size is the size they
// were made for); the first picture the board shows of it is not blank.
TEST(InstrumentGallery, SevenSegmentPlacedAtItsFactorySizeGrowsOnceAndDraws) {
  EnsureApp();
  testsupport::TempHome home;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
  logger.Setting.ChannelSetting->UpdateRaPositions();
  const std::string file = home.Path("Digits.BRD");
  ASSERT_TRUE(platform::WriteFileAtomic(
      file, "[0]\r\nInstrumentType=10\r\nPosition=32,95,32,47\r\nChannel1=" +
                logger.Setting.ChannelSetting->GetObject(2)->Data.Name.Name.str() +
                ",3\r\nNames1=Car,Speed\r\nUnit1=km/h\r\nValueFormat1=##0.0\r\nValueRange1=0,200\r\n\r\n"));

  TfInstrumentBoard board(&logger);
  board.resize(800, 600);
  board.show();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return board.isVisible(); }));
  board.LoadFile(file);
  ASSERT_EQ(board.Instruments().size(), 1u);
  auto* d = dynamic_cast<TDigital*>(board.Instruments()[0].Instrument);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return d->StaticPaintCount() > 0; }));

  const auto place = [&] { return QRect(d->mapTo(&board, QPoint(0, 0)), d->size()) & board.rect(); };
  // Drawn: in its value area more than a few stray pixels differ from the
  // area's background (the digits' segments and the unit).
  const auto digitPixels = [&](const QImage& picture) {
    const QRgb background = ToQColor(d->BevelValue().Color()).rgb() | 0xFF000000u;
    const TGaugeLayout layout = d->Layout();
    const auto value = layout.Rects.find("Value");
    if (value == layout.Rects.end()) return 0;
    const QRect area = value->second.ToQRect().translated(place().topLeft()) & place();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((picture.pixel(x, y) | 0xFF000000u) != background) ++n;
    return n;
  };
  const QImage first = board.grab().toImage();
  const QSize grown = d->size();
  EXPECT_FALSE(IsBlank(first, place()));
  EXPECT_GE(digitPixels(first), kMovedPixels) << "the first picture of the display shows no digits";
  // Grown once, to at least the placed size and far less than twice it.
  EXPECT_GE(grown.width(), 95);
  EXPECT_GE(grown.height(), 47);
  EXPECT_LT(grown.width(), 2 * 95);
  EXPECT_LT(grown.height(), 2 * 47);
  // The factory fonts: the caption font 8 (the control's font), the value
  // font 10 and the unit font 10 (drawn at a height of its own).
  EXPECT_EQ(d->Font().Size(), 8);
  EXPECT_EQ(d->FontValue().Size(), 10);
  EXPECT_EQ(d->Dimension_Font().Size(), 10);

  // More paints and refreshes change nothing.
  for (int value : {0, 150, 42, 200}) {
    for (int slot = 0; slot < 8; ++slot) board.Link().Values().Write(slot, static_cast<float>(value));
    board.Refresh();
    d->update();
    testsupport::ProcessEventsUntil([] { return false; }, 60);
    EXPECT_EQ(d->size(), grown) << value;
    EXPECT_EQ(d->Font().Size(), 8) << value;
    EXPECT_EQ(d->FontValue().Size(), 10) << value;
  }
  EXPECT_GE(digitPixels(board.grab().toImage()), kMovedPixels);
  EXPECT_TRUE(first.copy(place()).save(TestPicturesFolder("instrument-gallery") + "/seven-segment-first-picture.png"));

  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  board.close();
}

// Every type as a user sees it: loaded from a board file onto the shown
// board (the instruments made visible there as the program makes them),
// fed by the board's refresh at the bottom and then at the top of its
// range, and grabbed from the board. Each picture goes to the gallery for
// review; the value area of each instrument must differ between the two.
// The clock (type 16) shows the time of day, not a value: it is only
// checked for not being blank.
TEST(InstrumentGallery, EveryTypeOnTheShownBoardMovesFromTheBottomToTheTopOfItsRange) {
  EnsureApp();
  testsupport::TempHome home;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
  logger.Setting.ChannelSetting->UpdateRaPositions();
  constexpr int kBottom = 0, kTop = 200;
  std::string text;
  for (int type = 1; type <= kInstrumentTypes; ++type) {
    const int left = ((type - 1) % 5) * 272, top = ((type - 1) / 5) * 176;
    text += "[" + std::to_string(type - 1) + "]\r\nInstrumentType=" + std::to_string(type) + "\r\nPosition=" +
            std::to_string(left) + ",256," + std::to_string(top) + ",160\r\n";
    const int entries = type == 12 || type == 13 ? 2 : type == 15 || type == 17 || type == 19 ? 3 : type == 16 ? 0 : 1;
    for (int e = 1; e <= entries; ++e) {
      const int nr = (type + e) % 8 + 1;
      const std::string k = std::to_string(e);
      text += "Channel" + k + "=" + logger.Setting.ChannelSetting->GetObject(nr - 1)->Data.Name.Name.str() + "," +
              std::to_string(nr) + "\r\nNames" + k + "=Car,Channel " + std::to_string(nr) + "\r\nUnit" + k +
              "=km/h\r\nValueFormat" + k + "=##0.0\r\nValueRange" + k + "=" + std::to_string(kBottom) + "," +
              std::to_string(kTop) + "\r\n";
    }
    text += "\r\n";
  }
  const std::string file = home.Path("Gallery.BRD");
  ASSERT_TRUE(platform::WriteFileAtomic(file, text));

  TfInstrumentBoard board(&logger);
  board.resize(1400, 1000);
  board.show();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return board.isVisible(); }));
  board.LoadFile(file);  // what the board's load timer does once the window is open
  ASSERT_EQ(board.Instruments().size(), static_cast<std::size_t>(kInstrumentTypes));
  const auto feed = [&](int value) {
    for (int slot = 0; slot < 8; ++slot) board.Link().Values().Write(slot, static_cast<float>(value));
    board.Refresh();
  };
  // The instrument's place on the board, and where on it its value is drawn.
  const auto place = [&](const TAbGraphicControl& g) {
    return QRect(g.mapTo(&board, QPoint(0, 0)), g.size()) & board.rect();
  };
  const auto valueArea = [&](TAbGraphicControl& g, int type) -> TValueArea {
    const QRect onBoard = place(g);
    if (auto* grid = dynamic_cast<TValueGrid*>(&g)) {
      QRect values;
      for (int row = 1; row <= grid->DataRowCount(); ++row) values |= grid->CellRect(row, 1).ToQRect();
      return {values.translated(onBoard.topLeft()) & onBoard, {}};
    }
    if (auto* trend = dynamic_cast<TAbMiniTrend*>(&g)) {
      // The curves in the upper half of the chart: at the bottom of their
      // range they run along its lowest row.
      QRect curves = trend->Layout().Rects["Curves"].ToQRect();
      curves.setHeight(curves.height() / 2);
      return {curves.translated(onBoard.topLeft()) & onBoard,
              {ToQColor(trend->SignalColorCh1()).rgb(), ToQColor(trend->SignalColorCh2()).rgb()}};
    }
    const std::map<int, std::string> rects = {{1, "PointerArea"}, {2, "PointerArea"}, {3, "PointerArea"},
                                              {4, "Bar"},         {5, "Bar"},         {6, "Strip"},
                                              {7, "Strip"},       {8, "Column"},      {9, "Value"},
                                              {10, "Value"},      {11, "Value"},      {13, "Plot"},
                                              {14, "Value"},      {15, "BarRect"},    {18, "Value"}};
    const TGaugeLayout layout = g.Layout();
    const auto name = rects.find(type);
    const auto rect = name == rects.end() ? layout.Rects.end() : layout.Rects.find(name->second);
    // A control never painted has no layout: an empty area, which fails.
    if (rect == layout.Rects.end()) return {};
    return {rect->second.ToQRect().translated(onBoard.topLeft()) & onBoard, {}};
  };
  const auto isClock = [](int type) { return type == 16; };

  // The board runs until every instrument has painted itself once (a shown
  // control's size arrives with its first paint) and the load's silent half
  // second is over, which resets the minimum and maximum markers: both are
  // behind a user before the values move.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
    return !board.Sounds().Disabled() &&
           std::all_of(board.Instruments().begin(), board.Instruments().end(),
                       [](const TInstItem& i) { return i.Instrument->StaticPaintCount() > 0; });
  }));
  feed(kBottom);
  QCoreApplication::processEvents();
  const QImage bottom = board.grab().toImage();
  std::map<int, TValueArea> areas;
  for (const TInstItem& item : board.Instruments()) {
    ASSERT_TRUE(item.Instrument->isVisible()) << item.InstrumentType;
    if (!isClock(item.InstrumentType)) areas[item.InstrumentType] = valueArea(*item.Instrument, item.InstrumentType);
  }
  feed(kTop);
  // The trend and the operating point draw on their own timers: the board
  // runs until every value area has moved, or a generous limit passes.
  QImage top;
  const auto moved = [&](int type) { return DifferingPixels(bottom, top, areas[type]) >= kMovedPixels; };
  const auto drawn = [&](const TInstItem& i) { return !IsBlank(top, place(*i.Instrument)); };
  testsupport::ProcessEventsUntil([&] {
    top = board.grab().toImage();
    return std::all_of(areas.begin(), areas.end(), [&](const auto& a) { return moved(a.first); }) &&
           std::all_of(board.Instruments().begin(), board.Instruments().end(), drawn);
  }, 5000);

  const QString dir = TestPicturesFolder("instrument-gallery");
  for (const TInstItem& item : board.Instruments()) {
    const int type = item.InstrumentType;
    const QRect onBoard = place(*item.Instrument);
    const QString name =
        dir + QString("/type-%1-%2").arg(type, 2, 10, QChar('0')).arg(InstrumentTypeInfo(type)->ClassName);
    EXPECT_TRUE(bottom.copy(onBoard).save(name + "-bottom.png")) << type;
    EXPECT_TRUE(top.copy(onBoard).save(name + "-top.png")) << type;
    EXPECT_TRUE(drawn(item)) << "type " << type << " draws nothing on the board";
    if (isClock(type)) continue;
    EXPECT_FALSE(areas[type].Area.isEmpty()) << "type " << type << " has not drawn its value";
    EXPECT_TRUE(moved(type)) << "type " << type << ": the value area looks the same at " << kBottom << " and at "
                             << kTop << " (" << DifferingPixels(bottom, top, areas[type]) << " pixels differ)";
  }
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  board.close();
  EXPECT_TRUE(board.Closed());
}

}  // namespace InstrumentFactoryTestFile
