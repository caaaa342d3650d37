// The widget-free half of the dashboard instruments: the type table and grid
// snapping, a record into signal and sector settings, the limit options by
// type, the value cache, entry values and calculation lines.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gauges/SectorSettings.h"
#include "gauges/SignalSettings.h"
#include "live/EntryValues.h"
#include "live/InstrumentParams.h"
#include "live/InstrumentTypes.h"
#include "live/ValueCache.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

namespace InstrumentLogicTestFile {


// Supplies the one text the captions under test need, so the expected "Missing channel Temp!" does
// not depend on a language file. A request for a different number yields "?", which would show up
// in a caption that used the wrong text.
struct FixedTexts : TSettingsServices {
  std::string TranslatorText(int Number) override { return Number == 1300001 ? "Missing channel" : "?"; }
};

// Swaps the global settings services for the lifetime of one test. The old pointer is taken by the
// member initialiser, before the constructor body installs the fixed texts. The destructor body
// puts it back before the member texts is destroyed, so the global does not point at a dead
// object, even when an assertion leaves the test early.
struct WithTexts {
  FixedTexts texts;
  TSettingsServices* previous = &SettingsServices();
  WithTexts() { SetSettingsServices(&texts); }
  ~WithTexts() { SetSettingsServices(previous); }
};

// Builds an entry with a scale and limits but no channel. It is marked as a calculation line
// because an entry with neither would count as a missing channel and lose its captions.
TInstrumentenParameterOneChannel Scale(double from, double to, double limFrom, double limTo) {
  TInstrumentenParameterOneChannel e;
  e.IsCalcChannel = true;
  e.ValueFrom = from;
  e.ValueTo = to;
  e.LimitFrom = limFrom;
  e.LimitTo = limTo;
  return e;
}

// The rows pin the halfway cases and the negative side. They agree with adding 8 and then dividing
// by 16 with truncation towards zero: 24 gives 32/16 = 2 and so 32, while -9 gives -1/16 = 0 and
// -25 gives -17/16 = -1, so -16.
TEST(InstrumentTypes, SnapToGrid16RoundsToTheNearestSixteenHalvesUp) {
  struct Row {
    int a, snapped;
  } rows[] = {{0, 0}, {7, 0}, {8, 16}, {23, 16}, {24, 32}, {100, 96}, {120, 128}, {150, 144}, {152, 160},
              {200, 208}, {250, 256}, {400, 400}, {-8, 0}, {-9, 0}, {-24, -16}, {-25, -16}};
  for (const Row& r : rows) EXPECT_EQ(SnapToGrid16(r.a), r.snapped) << r.a;
}

TEST(InstrumentTypes, TableOfTheNineteenTypes) {
  struct Row {
    int type;
    const char* cls;
    int entries;
    TEntriesShown shows;
    int w, h;
    TLimitKind limits;
  } rows[] = {
      {1, "TDDAb120Meter", 1, TEntriesShown::One, 0, 0, TLimitKind::MeterOptions},
      {3, "TDDAb270Meter", 1, TEntriesShown::One, 0, 0, TLimitKind::MeterOptions},
      {4, "TDDAbHBar", 1, TEntriesShown::One, 0, 0, TLimitKind::BarOverflow},
      {5, "TDDAbVBar", 1, TEntriesShown::One, 0, 0, TLimitKind::BarOverflow},
      {7, "TDDAbVMeter", 1, TEntriesShown::One, 0, 0, TLimitKind::MeterOptions},
      {8, "TDDAbThermometer", 1, TEntriesShown::One, 0, 0, TLimitKind::LimitsOnly},
      {9, "TDDAbValueInd", 1, TEntriesShown::One, 0, 0, TLimitKind::LimitsOnly},
      {10, "TDDDigital", 1, TEntriesShown::One, 0, 0, TLimitKind::SectorColours},
      {11, "TDDDigital", 1, TEntriesShown::One, 0, 0, TLimitKind::None},
      {12, "TDDAbMiniTrend", 2, TEntriesShown::Two, 0, 0, TLimitKind::None},
      {13, "TDDAbOperatingPoint", 2, TEntriesShown::Two, 0, 0, TLimitKind::None},
      {14, "TDDDigital", 1, TEntriesShown::One, 0, 0, TLimitKind::None},
      {15, "TDDMultiHBar", 0, TEntriesShown::List, 399, 95, TLimitKind::None},
      {16, "TDDDigitalClock", 0, TEntriesShown::None, 0, 0, TLimitKind::None},
      {17, "TDDValueGrid", 0, TEntriesShown::List, 207, 95, TLimitKind::None},
      {18, "TDDLapTimeInstrument", 0, TEntriesShown::One, 207, 95, TLimitKind::None},
      {19, "TDDTrendValueGrid", 0, TEntriesShown::List, 255, 95, TLimitKind::None},
  };
  for (const Row& r : rows) {
    const TInstrumentTypeInfo* info = InstrumentTypeInfo(r.type);
    // Stops the test here on a missing table entry, since the checks below dereference the
    // pointer.
    ASSERT_NE(info, nullptr) << r.type;
    EXPECT_EQ(info->Type, r.type);
    EXPECT_STREQ(info->ClassName, r.cls) << r.type;
    EXPECT_EQ(info->EntriesAtCreation, r.entries) << r.type;
    EXPECT_EQ(info->Shows, r.shows) << r.type;
    EXPECT_EQ(info->Width, r.w) << r.type;
    EXPECT_EQ(info->Height, r.h) << r.type;
    EXPECT_EQ(info->Limits, r.limits) << r.type;
    // The refresh evaluates calculation lines for types 1 to 10 and the grids.
    const bool lines = (r.type >= 1 && r.type <= 10) || r.type == 17 || r.type == 19;
    // The flag is the inverse of the list above: it must be set for types 11 to 16 and for 18, and
    // clear for the others in the rows.
    EXPECT_EQ(info->ChannelsOnly, !lines) << r.type;
  }
  // The valid numbers start at 1 and end at 19, so the neighbours on both sides must give a null
  // pointer rather than a table row.
  EXPECT_EQ(InstrumentTypeInfo(0), nullptr);
  EXPECT_EQ(InstrumentTypeInfo(20), nullptr);
  // The fixed sizes are the snapped sizes less one.
  EXPECT_EQ(SnapToGrid16(400) - 1, 399);
  // 200 lies exactly between 192 and 208 and goes up, which is why this width is 207 and not 191.
  EXPECT_EQ(SnapToGrid16(200) - 1, 207);
  EXPECT_EQ(SnapToGrid16(250) - 1, 255);
  EXPECT_EQ(SnapToGrid16(100) - 1, 95);
}

// Sector bounds are per mille of the scale, in the order from and to for sectors 1, 2 and 3. On
// 0..200 the limits 20 and 150 lie at 100 and 750, so sector 1 ends at 100, sector 2 runs from 101
// to 749 and sector 3 starts at 750. Equal limits give the whole scale to sector 2 and shrink the
// outer two to its ends. On the falling scale 100..0 the limit 75 is (75 - 100) / (0 - 100), again
// 250.
TEST(InstrumentParams, SectorsOfTheLimits) {
  struct Row {
    double from, to, lo, hi;
    TSectorBounds s;
  } rows[] = {
      {50, 150, 75, 125, {0, 250, 251, 749, 750, 1000}},
      {-50, 50, -25, 25, {0, 250, 251, 749, 750, 1000}},
      {0, 200, 20, 150, {0, 100, 101, 749, 750, 1000}},
      // equal limits
      {0, 100, 40, 40, {0, 0, 0, 1000, 1000, 1000}},
      {0, 100, 0, 0, {0, 0, 0, 1000, 1000, 1000}},
      // a scale of zero width with different limits: as equal limits
      {100, 100, 50, 150, {0, 0, 0, 1000, 1000, 1000}},
      // ties to even: 0.5 per mille → 0, 1.5 → 2
      {0, 2000, 1, 3, {0, 0, 1, 1, 2, 1000}},
      // a falling scale
      {100, 0, 75, 25, {0, 250, 251, 749, 750, 1000}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SectorsOfEntry(Scale(r.from, r.to, r.lo, r.hi)), r.s) << r.from << ".." << r.to << " " << r.lo << "/" << r.hi;
  }
}

TEST(InstrumentParams, EntryZeroIntoSignalAndSectors) {
  WithTexts texts;
  TInstrumentenParameter p;
  p.DrawNames = true;
  TInstrumentenParameterOneChannel e = Scale(50, 150, 75, 125);
  e.FormatStr = "##0.00";
  e.Name1 = "Oil";
  e.Name2 = "Temp";
  e.DigitsFrom = 10;
  e.DigitsTo = 4000;
  e.Dimension = "degC";
  p.ParamArray.push_back(e);
  TSignalSettings s;
  TSectorSettings sec;
  // The limits 75 and 125 on the scale 50..150 lie a quarter and three quarters of the way along,
  // which gives the bounds 250 and 750 checked below.
  ApplyParamsToSettings(s, &sec, p);
  EXPECT_EQ(s.ValueFormat(), "##0.00");
  EXPECT_EQ(s.Name1(), "Oil");
  EXPECT_EQ(s.Name2(), "Temp");
  EXPECT_FLOAT_EQ(s.ValueFrom(), 50);
  EXPECT_FLOAT_EQ(s.ValueTo(), 150);
  EXPECT_EQ(s.DigitalFrom(), 10);
  EXPECT_EQ(s.DigitalTo(), 4000);
  EXPECT_EQ(s.ValueUnit(), "degC");
  EXPECT_EQ(sec.Sector1To(), 250);
  EXPECT_EQ(sec.Sector2From(), 251);
  EXPECT_EQ(sec.Sector2To(), 749);
  EXPECT_EQ(sec.Sector3From(), 750);
  EXPECT_EQ(sec.Sector3To(), 1000);
  // The colours stay the gauges' defaults.
  EXPECT_EQ(sec.Sector1Color(), clYellow);
  EXPECT_EQ(sec.Sector2Color(), clGreen);
  EXPECT_EQ(sec.Sector3Color(), clRed);

  // Without DrawNames both captions are empty.
  p.DrawNames = false;
  // The sector settings are optional: a null pointer leaves them out and the signal settings are
  // still filled.
  ApplyParamsToSettings(s, nullptr, p);
  EXPECT_EQ(s.Name1(), "");
  EXPECT_EQ(s.Name2(), "");

  // An entry with neither channel nor calculation line names the missing channel.
  p.DrawNames = true;
  // The entry has had no channel from the start, so clearing this flag is enough to make it a
  // missing one. Its second name then moves into the message and the first caption is emptied,
  // although names are to be drawn.
  p.ParamArray[0].IsCalcChannel = false;
  ApplyParamsToSettings(s, nullptr, p);
  EXPECT_EQ(s.Name1(), "");
  EXPECT_EQ(s.Name2(), "Missing channel Temp!");

  // An empty record changes nothing.
  TSignalSettings untouched;
  ApplyParamsToSettings(untouched, nullptr, TInstrumentenParameter{});
  // These are the values a new signal settings object starts with. An empty caption here would
  // mean that the empty record had been applied after all.
  EXPECT_EQ(untouched.Name1(), "SignalName1");
  EXPECT_EQ(untouched.ValueFormat(), "##0.0");
}

// Each row but the fourth has a new end that meets an old one. From 0..100 to 100..200 the upper
// end has to go first, since a lower end of 100 would equal the old upper end. From 10..100 to
// -50..10 the lower end has to go first. Reversing 10..100 collides in either order, so two plain
// writes are not enough there.
TEST(InstrumentParams, ScaleIsSetWhateverTheOldScaleWas) {
  // The signal setting refuses an end equal to the other end as it stands,
  // so the order of the two writes must not lose either.
  struct Row {
    float oldFrom, oldTo;
    double from, to;
  } rows[] = {{0, 100, 100, 200}, {10, 100, 100, 10}, {10, 100, -50, 10}, {50, 150, 50, 150}, {-5, 5, 5, -5}};
  for (const Row& r : rows) {
    TSignalSettings s;
    // Sets up the old scale in one call, so that the starting state does not itself depend on the
    // order of writes being tested.
    s.StoreValueRange(r.oldFrom, r.oldTo);
    SetSignalRange(s, r.from, r.to);
    EXPECT_FLOAT_EQ(s.ValueFrom(), static_cast<float>(r.from)) << r.oldFrom << ".." << r.oldTo << " -> " << r.from;
    EXPECT_FLOAT_EQ(s.ValueTo(), static_cast<float>(r.to)) << r.oldFrom << ".." << r.oldTo << " -> " << r.to;
  }
}

TEST(InstrumentParams, TwoSignalsTakeTheirNamesWhateverDrawNamesSays) {
  TInstrumentenParameter p;
  // With this flag off the single-signal path empties both captions. The two-signal path has to
  // ignore it, which the names below confirm.
  p.DrawNames = false;
  TInstrumentenParameterOneChannel a = Scale(0, 10, 0, 0), b = Scale(-1, 1, 0, 0);
  a.Name2 = "Rpm";
  b.Name2 = "Load";
  b.Dimension = "%";
  // The first pass has one entry and the second pass two, on the same settings objects, so the
  // second signal is seen both left alone and filled.
  p.ParamArray = {a};
  TSignalSettings s1, s2;
  ApplyParamsToTwoSignals(s1, s2, p);
  EXPECT_EQ(s1.Name2(), "Rpm");
  EXPECT_EQ(s2.Name2(), "SignalName2");  // only one entry: the second stays
  p.ParamArray = {a, b};
  ApplyParamsToTwoSignals(s1, s2, p);
  EXPECT_EQ(s2.Name2(), "Load");
  EXPECT_EQ(s2.ValueUnit(), "%");
  EXPECT_FLOAT_EQ(s2.ValueFrom(), -1);
  EXPECT_FLOAT_EQ(s2.ValueTo(), 1);
}

// Three records cover the cases: limits that differ, equal limits (which count as none given), and
// differing limits on a scale of zero width. With limits, type 3 also sets the overflow and limit
// options together, and type 10 only turns on the sector colours. Without them, the meters 1, 2,
// 3, 6 clear both options and the bars 4 and 5 only the overflow, while 8, 9 and 10 clear nothing.
TEST(InstrumentTypes, LimitOptionsByType) {
  TInstrumentenParameter with, without, flat;
  with.ParamArray = {Scale(0, 100, 20, 80)};
  without.ParamArray = {Scale(0, 100, 50, 50)};
  flat.ParamArray = {Scale(7, 7, 20, 80)};
  struct Row {
    int type;
    bool limitsGiven;
    bool set, overflowAndLimit, clearOverflow, clearLimit, sectorColours;
  } rows[] = {
      {1, true, true, false, false, false, false},   {1, false, false, false, true, true, false},
      {2, false, false, false, true, true, false},   {3, true, true, true, false, false, false},
      {3, false, false, false, true, true, false},   {4, true, true, false, false, false, false},
      {4, false, false, false, true, false, false},  {5, false, false, false, true, false, false},
      {6, false, false, false, true, true, false},   {7, true, true, false, false, false, false},
      {8, true, true, false, false, false, false},   {8, false, false, false, false, false, false},
      {9, false, false, false, false, false, false}, {10, true, false, false, false, false, true},
      {10, false, false, false, false, false, false}, {11, true, false, false, false, false, false},
      {14, true, false, false, false, false, false}, {18, true, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    const TLimitDecision d = LimitDecisionOf(r.type, r.limitsGiven ? with : without);
    EXPECT_EQ(d.SetLimits, r.set) << r.type << " " << r.limitsGiven;
    EXPECT_EQ(d.SetOverflowAndLimit, r.overflowAndLimit) << r.type;
    EXPECT_EQ(d.ClearOverflow, r.clearOverflow) << r.type << " " << r.limitsGiven;
    EXPECT_EQ(d.ClearLimit, r.clearLimit) << r.type << " " << r.limitsGiven;
    EXPECT_EQ(d.UseSectorColours, r.sectorColours) << r.type;
    // The two limits are compared only where they are to be set. They are in the units of the
    // scale, 20 and 80, not in per mille as the sector bounds are.
    if (d.SetLimits) {
      EXPECT_EQ(d.Lower, 20);
      EXPECT_EQ(d.Upper, 80);
    }
  }
  // A scale of zero width shows no limit markers.
  EXPECT_FALSE(LimitDecisionOf(1, flat).SetLimits);
  EXPECT_TRUE(LimitDecisionOf(1, flat).ClearLimit);
  // A record without entries must be answered with no limits, not by reading an entry zero that
  // does not exist.
  EXPECT_FALSE(LimitDecisionOf(1, TInstrumentenParameter{}).SetLimits);
}

TEST(ValueCache, SlotsInsideAndOutside) {
  TValueCache c(3);
  // Starts at a value no slot holds, so that the 0 read next is known to come from the cache: a
  // new slot is readable and holds 0.
  float v = -1;
  EXPECT_TRUE(c.Read(2, v));
  EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(c.Write(1, 12.5f));
  EXPECT_TRUE(c.Read(1, v));
  EXPECT_EQ(v, 12.5f);
  // Set again so that the check after the two failed reads proves they left the caller's variable
  // alone.
  v = -1;
  EXPECT_FALSE(c.Read(3, v));
  EXPECT_FALSE(c.Read(-1, v));
  EXPECT_EQ(v, -1.0f);
  EXPECT_FALSE(c.Write(3, 1));
  // A cache made without a size has no slots, so even slot 0 is refused for reading and writing.
  TValueCache empty;
  EXPECT_FALSE(empty.Read(0, v));
  EXPECT_FALSE(empty.Write(0, 1));
}

TEST(ValueCache, AWriterThreadAndAReaderSeeWholeValues) {
  // Each value the writer stores is one of two bit patterns; the reader never
  // sees anything else (run under ThreadSanitizer in CI).
  TValueCache c(64);
  // The two values differ in sign, exponent and fraction, so a read mixing parts of both would
  // generally match neither.
  const float a = 1.0f, b = -3.75e10f;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // The sum of pass and slot changes parity with each pass, so every slot flips between the two
    // values throughout the run.
    for (int i = 0; i < 20000; ++i)
      for (int s = 0; s < 64; ++s) c.Write(s, (i + s) % 2 ? a : b);
    done = true;
  });
  int bad = 0;
  long reads = 0;
  // The second condition keeps the reader going for at least 1000 reads even if the writer has
  // finished before the loop starts.
  while (!done.load() || reads < 1000) {
    for (int s = 0; s < 64; ++s) {
      float v = 0;
      c.Read(s, v);
      // Zero is accepted too, because a slot may be read before the writer first reaches it. The
      // counters belong to this thread alone and need no protection.
      if (v != a && v != b && v != 0.0f) ++bad;
      ++reads;
    }
  }
  writer.join();
  EXPECT_EQ(bad, 0);
}

// Channels of a logger: names and ChannelNr, calibration y = M1·x.
struct Logger {
  T_Channels channels;
  TValueCache cache;
  // The channel list gets its length first, because the loop fills objects that must already
  // exist. The numbers count from 1 while cache slots count from 0, so channel number n reads slot
  // n - 1. The cache gets one slot for each name, in the same order.
  explicit Logger(std::initializer_list<const char*> names) {
    channels.SetLength(static_cast<int>(names.size()));
    int i = 0;
    for (const char* n : names) {
      T_Channel& ch = *channels.GetObject(i++);
      ClearChannel(ch, 100);
      ch.Data.Name.Name = n;
      ch.Data.Calc.Calibration = TCalibration{0.1f, 0, 0, 1};
      ch.Data.Format.Format = TFrmtRec{2, 6};  // "###.##"
    }
    channels.NumberChannels();
    for (int k = 0; k < channels.Count(); ++k) channels.GetObject(k)->Data.User.ChannelNr = k + 1;
    cache.Resize(names.size());
  }
  // The index counts from 0, like the cache slots, and the channel comes back modifiable so that a
  // test can change its calibration.
  T_Channel* operator[](int i) const { return channels.GetObject(i); }
};

// A name starts after the # and ends at an operator, a closing bracket or a separator, or at the
// end of the line. Blanks inside it stay. A # with nothing behind it still counts as a reference,
// with an empty name, whereas a line without # yields none.
TEST(CalcLine, NamesOfTheReferences) {
  struct Row {
    const char* line;
    std::vector<std::string> names;
  } rows[] = {
      {"#Speed*2", {"Speed"}},
      {"#Oil Temp-20", {"Oil Temp"}},               // inner blank kept, minus ends it
      {"#\"Oil-Temp\"+1", {"Oil-Temp"}},           // a minus inside double quotes
      {"#\"Oil\"x+1", {"\"Oil\"x"}},               // quotes not around the whole name stay
      {"(#A+#B)/#C", {"A", "B", "C"}},
      {"#A!#B&#C<#D=#E>#F^#G|#H~#I;#J,#K", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}},
      {"#\"unclosed-x", {"\"unclosed-x"}},         // a quote left open runs to the end
      {"2*#", {""}},
      {"1+2", {}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> got;
    for (const TCalcLineRef& ref : CalcLineRefs(r.line)) got.push_back(ref.Name);
    EXPECT_EQ(got, r.names) << r.line;
  }
}

// The form is fixed: one digit, six decimals, a signed exponent of four digits. That keeps seven
// significant digits, so 123.4567 comes through whole as 1.234567E+0002.
TEST(CalcLine, NumbersInScientificNotationReadBackExactly) {
  struct Row {
    double v;
    const char* text;
  } rows[] = {{0, "0.000000E+0000"}, {1, "1.000000E+0000"}, {-2.5, "-2.500000E+0000"},
              {123.4567, "1.234567E+0002"}, {0.001, "1.000000E-0003"}, {1e20, "1.000000E+0020"}};
  for (const Row& r : rows) EXPECT_EQ(CalcLineNumber(r.v), r.text) << r.v;
}

// References are replaced by their cached values as text and the result is then evaluated. For
// "#Speed*2" the value 88.5 goes in as 8.850000E+0001, which gives 177. In the last row -4 follows
// two minus signs, so 10 - (-(-4)) leaves 6. The flag reports unknown names only: a syntax error
// gives 0 with the flag clear.
TEST(CalcLine, EvaluationWithTheCachedValues) {
  Logger lg({"Speed", "Oil Temp", "Oil-Temp", "RPM"});
  lg.cache.Write(0, 88.5f);
  lg.cache.Write(1, 91.25f);
  lg.cache.Write(2, -4.0f);
  lg.cache.Write(3, 1234.567f);
  TEntryValues ev(lg.cache, &lg.channels);
  struct Row {
    const char* line;
    double value;
    bool missing;
  } rows[] = {
      {"#Speed*2", 177, false},
      {"#speed*2", 177, false},           // case-insensitive
      {"# Speed *2", 177, false},         // trimmed
      {"#Oil Temp-20", 71.25, false},
      {"#\"Oil-Temp\"+1", -3, false},
      {"#Speed+#Oil Temp", 179.75, false},
      {"#Sped*2+1", 1, true},            // unknown name: 0 in its place
      {"#Speed*(", 0, false},             // syntax error: 0
      {"10--#\"Oil-Temp\"", 6, false},    // a negative value after a minus
  };
  for (const Row& r : rows) {
    // Starts as the opposite of the expected answer, so a call that did not write the flag would
    // fail the row.
    bool missing = !r.missing;
    EXPECT_NEAR(ev.EvaluateCalcLine(r.line, missing), r.value, 1e-9) << r.line << " -> " << ev.LastExpression();
    EXPECT_EQ(missing, r.missing) << r.line;
  }
  // The substituted text is exactly what the evaluator read.
  bool missing = true;
  const double rpm = ev.EvaluateCalcLine("#RPM", missing);
  EXPECT_EQ(ev.LastExpression(), "1.234567E+0003");
  // Read as the C locale does, whatever the user's locale.
  const std::string_view text = "1.234567E+0003";
  double read = 0;
  std::from_chars(text.data(), text.data() + text.size(), read);
  // The comparison is exact, and it is with the number read from the text. The cached float
  // 1234.567f widened to double differs slightly from it, because the text keeps only seven
  // significant digits.
  EXPECT_EQ(rpm, read);
  EXPECT_FALSE(missing);
}

TEST(CalcLine, OnlyExistingChannelsAreAnnounced) {
  Logger lg({"Speed", "Oil Temp"});
  TEntryValues ev(lg.cache, &lg.channels);
  std::vector<T_Channel*> announced;
  // The callback is expected once for each name found, in the order of the line. The unknown name
  // in the middle is passed over and does not stop the search.
  ev.RegisterCalcLineChannels("#Speed+#Nope*#Oil Temp", [&](T_Channel& c) { announced.push_back(&c); });
  EXPECT_EQ(announced, (std::vector<T_Channel*>{lg[0], lg[1]}));
  announced.clear();
  // A null channel list stands for having no logger: no name can be found, so nothing is
  // announced.
  TEntryValues noLogger(lg.cache, nullptr);
  noLogger.RegisterCalcLineChannels("#Speed", [&](T_Channel& c) { announced.push_back(&c); });
  EXPECT_TRUE(announced.empty());
}

TEST(EntryValues, ValueDigitsAndText) {
  Logger lg({"Speed", "Oil"});
  lg.cache.Write(0, 88.5f);
  lg.cache.Write(1, 3.14159f);
  TEntryValues ev(lg.cache, &lg.channels);
  bool missing = false;
  EXPECT_EQ(ev.GetEntryValue(lg[0], missing, ""), 88.5);
  EXPECT_EQ(ev.GetEntryValue(nullptr, missing, ""), 0);
  // The line reads 3.14159 * 0 + 2, so the result 2 cannot be mistaken for the 88.5 of the channel
  // passed with it.
  EXPECT_EQ(ev.GetEntryValue(lg[0], missing, "#Oil*0+2"), 2);  // a line wins over the channel
  // A channel whose slot lies outside the cache.
  T_Channel stray;
  // Number 9 means slot 8, but the cache has only the two slots of this logger. Both the value and
  // the digits must then be 0.
  stray.Data.User.ChannelNr = 9;
  EXPECT_EQ(ev.GetEntryValue(&stray, missing, ""), 0);
  EXPECT_EQ(ev.GetEntryDigits(&stray), 0);
  EXPECT_EQ(ev.GetEntryDigits(nullptr), 0);
  // Digits through the calibration y = 0.1·x: 88.5 → 885.
  EXPECT_EQ(ev.GetEntryDigits(lg[0]), 885);
  // A calibration that cannot be inverted gives 0 digits, not a fault.
  lg[1]->Data.Calc.Calibration = TCalibration{0, 0, 0, 0};
  EXPECT_EQ(ev.GetEntryDigits(lg[1]), 0);

  // Formatting ranks its sources the other way round from the value call above: a given channel
  // wins, so the fourth row shows 88.5 by its format and not the 314 of the line. The line counts
  // only without a channel, and with neither the text is empty, not a zero. An empty format falls
  // back to the channel's own.
  struct Row {
    T_Channel* ch;
    const char *fmt, *line, *text;
  } rows[] = {
      // Pictures swap "." and "," in their output and pad with blanks.
      {lg[0], "##0.00", "", " 88,50"},
      {lg[0], "000.0", "", " 88,5"},      // "0" read as "#"
      {lg[0], "", "", " 88,50"},          // the channel's own format, six wide with two decimals
      {lg[0], "##0", "#Oil*100", " 88"},  // a channel entry never evaluates its line
      {nullptr, "##0.0", "#Speed*2", "177,0"},
      {nullptr, "##0.0", "", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(ev.FormatEntryValue(r.ch, missing, r.fmt, r.line), r.text) << r.fmt << " " << r.line;
}


}  // namespace InstrumentLogicTestFile
