/*
 * Turns an instrument type number and a parameter set into a finished widget for the panel.
 * NewInstrument picks a builder by type; each builder creates the widget, copies the parameters
 * into it, keeps it hidden while it is configured and hands it out as a raw pointer, so the caller
 * has to show it. The single-value gauges share FinishSingle and MeterOptions, while the multi bar
 * goes through FillBar, which also serves later edits through ApplyMultiBarParams. The parameters
 * are held in the instrument's own record, which RecordOf finds again from a plain widget pointer.
 */
#include "live/forms/Instruments.h"

#include <QPainter>

#include <memory>

#include "gauges/ColorFunctions.h"
#include "live/InstrumentParams.h"
#include "live/InstrumentTypes.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"

// Gives nullptr for a null pointer and for a widget that carries no instrument record, so callers
// can use it as a test.
TInstrumentRecord* RecordOf(QWidget* instrument) { return dynamic_cast<TInstrumentRecord*>(instrument); }

TDDAbThermometer::TDDAbThermometer(QWidget* parent) : TDDInstrument(parent) {
  BarSettings().Font().SetName("Arial");
  ScaleSettings().Font().SetName("Arial");
  FontValue().SetName("Arial");
}

TDDAbValueInd::TDDAbValueInd(QWidget* parent) : TDDInstrument(parent) { FontValue().SetName("Arial"); }

TDDAbMiniTrend::TDDAbMiniTrend(QWidget* parent) : TDDInstrument(parent) {
  CaptionFont().SetName("Arial");
  Font().SetName("Arial");
  SetTimeScale(1);
}

// Applies to widgets made directly; the factory's OperatingPoint replaces this length with 50.
TDDAbOperatingPoint::TDDAbOperatingPoint(QWidget* parent) : TDDInstrument(parent) { SetTailArraySize(100); }

// A clock reads no logger channel, so it is marked present once here and its builder never decides
// it from the parameters.
TDDDigitalClock::TDDDigitalClock(QWidget* parent) : TDDInstrument(parent) { SetChannelPresent(true); }

// Adds an empty channel slot and creates a bar only when there are fewer bars than slots, so a bar
// that already exists is taken into use first. With one bar and no slots, the first call returns 0
// and adds no bar; the second returns 1 and adds one. An exception becomes -1, on which the
// callers stop filling.
int TDDMultiHBar::AddChannel() {
  try {
    Channels.push_back(nullptr);
    const int index = static_cast<int>(Channels.size()) - 1;
    if (static_cast<int>(Bars().size()) < static_cast<int>(Channels.size())) Add(index);
    return index;
  } catch (...) {
    return -1;
  }
}

// The picture is drawn once, on the first call, and every later call returns the same image.
const QImage& CharacteristicPicture() {
  static const QImage picture = [] {
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(220, 220, 220));
    // Grid lines run from 20 to 180 in both directions; the axes at x = 10 and y = 190 fall
    // between them.
    for (int i = 20; i < 200; i += 20) {
      p.drawLine(i, 0, i, 199);
      p.drawLine(0, i, 199, i);
    }
    p.setPen(Qt::black);
    p.drawLine(10, 190, 199, 190);  // x axis
    p.drawLine(10, 0, 10, 190);     // y axis
    return img;
  }();
  return picture;
}

namespace {
constexpr TColor kAdjustTolerance = 3158064, kAdjustDelta = 6316128;

TColor ColourOf(const T_Channel* ch) { return ch ? static_cast<TColor>(ch->Data.Diverse.Farbe) : 0; }

TColor BarColourAgainst(TColor colour, TColor background) {
  return AdjustColor(colour, background, 1, kAdjustTolerance, kAdjustDelta);
}

void Snap(QWidget& w) { w.resize(SnapToGrid16(w.width()) - 1, SnapToGrid16(w.height()) - 1); }

// Steps shared by the single-channel gauges after their options.
template <class G>
void FinishSingle(G& g, TInstrumentRecord& rec, int type) {
  // The same object arrives twice, as gauge and as record, and the values are read from the
  // record, so Params must be stored before this call.
  const TInstrumentenParameter& p = rec.Params;
  // With an empty list e is null: the channel counts as absent, the alarm fields keep their values
  // and the gauge shows 0.
  const TInstrumentenParameterOneChannel* e = p.ParamArray.empty() ? nullptr : &p.ParamArray[0];
  g.SetChannelPresent(e && EntryHasSource(*e));
  ApplyParamsToSettings(g.SignalSettings(), &g.SectorSettings(), p);
  const TLimitDecision d = LimitDecisionOf(type, p);
  if (d.SetLimits) {
    g.SetLimitLower(static_cast<float>(d.Lower));
    g.SetLimitUpper(static_cast<float>(d.Upper));
  }
  if (e) {
    g.LowAlarmFileName = e->LowAlarmSoundFileName.str();
    g.HighAlarmFileName = e->HighAlarmSoundFileName.str();
    g.MinAlarmDuration = e->MinAlarmTime;
  }
  // The value comes last, when the signal range, sectors and limits it is shown against are
  // already in place.
  g.SetValue(static_cast<float>(e ? GetChannelValue(e->Channel) : 0.0));
}

template <class G>
void MeterOptions(G& g, const TLimitDecision& d, std::uint16_t overflow, std::uint16_t limit) {
  // Clearing runs after setting, so a clear decision wins: with SetOverflowAndLimit and ClearLimit
  // both true, only the overflow bit ends up on. A gauge without such an option passes 0, which
  // leaves its options unchanged.
  auto o = g.Options();
  if (d.SetOverflowAndLimit) o |= overflow | limit;
  if (d.ClearOverflow) o &= ~overflow;
  if (d.ClearLimit) o &= ~limit;
  g.SetOptions(static_cast<decltype(g.Options())>(o));
}

template <class G>
TAbGraphicControl* Single(QWidget* panel, const TInstrumentenParameter& params, int type,
                          std::uint16_t overflow, std::uint16_t limit) {
  // The unique_ptr deletes a half-built gauge if a step throws; release gives it up only once the
  // layout is done.
  auto g = std::make_unique<G>(panel);
  Snap(*g);
  g->Params = params;
  g->setVisible(false);
  g->SetAutoSize(false);
  FinishSingle(*g, *g, type);
  MeterOptions(*g, LimitDecisionOf(type, params), overflow, limit);
  g->CalcLayout();
  return g.release();
}

TAbGraphicControl* SevenSegment(QWidget* panel, const TInstrumentenParameter& params, int type) {
  auto g = std::make_unique<TDDDigital>(panel);
  Snap(*g);
  g->Params = params;
  g->setVisible(false);
  // The caller sends only 10, 11 and 14 here, so the last branch means type 14.
  g->SetMode(type == 10 ? TDigitalMode::dmFloat : type == 11 ? TDigitalMode::dmDigit : TDigitalMode::dmHex);
  FinishSingle(*g, *g, type);
  if (LimitDecisionOf(type, params).UseSectorColours) {
    g->SetOptions(g->Options() | TValueIndOption::opUseSectorCol);
    g->SectorSettings().SetSector1Color(clYellow);
    g->SectorSettings().SetSector2Color(clGreen);
    g->SectorSettings().SetSector3Color(clRed);
  }
  if (!params.ParamArray.empty()) g->SetDimension(params.ParamArray[0].Dimension.str());
  g->CalcLayout();
  return g.release();
}

TAbGraphicControl* MiniTrend(QWidget* panel, const TInstrumentenParameter& params) {
  auto g = std::make_unique<TDDAbMiniTrend>(panel);
  Snap(*g);
  g->Params = params;
  g->SetTimeScale(1);
  g->setVisible(false);
  auto colour = [](const T_Channel* ch) {
    const TColor c = ColourOf(ch);
    // A missing channel and a channel whose colour is 0 look alike here; both get 16777215
    // instead.
    return c == 0 ? TColor(16777215) : c;
  };
  // Only the first two entries give colours; without a channel in its entry, a trace keeps the
  // widget's own colour.
  if (!params.ParamArray.empty() && params.ParamArray[0].Channel)
    g->SetSignalColorCh1(colour(params.ParamArray[0].Channel));
  if (params.ParamArray.size() >= 2 && params.ParamArray[1].Channel)
    g->SetSignalColorCh2(colour(params.ParamArray[1].Channel));
  ApplyParamsToTwoSignals(g->SignalSettingsCh1(), g->SignalSettingsCh2(), params);
  g->CalcLayout();
  return g.release();
}

TAbGraphicControl* OperatingPoint(QWidget* panel, const TInstrumentenParameter& params) {
  auto g = std::make_unique<TDDAbOperatingPoint>(panel);
  Snap(*g);
  g->Params = params;
  g->setVisible(false);
  g->SetCharacteristicBMP(CharacteristicPicture());
  g->SetInterval(50);
  g->SetTailArraySize(50);
  ApplyParamsToTwoSignals(g->SignalSettingsX(), g->SignalSettingsY(), params);
  g->CalcLayout();
  return g.release();
}

TAbGraphicControl* Clock(QWidget* panel, const TInstrumentenParameter& params) {
  auto g = std::make_unique<TDDDigitalClock>(panel);
  Snap(*g);
  g->Params = params;
  g->setVisible(false);
  g->SetClockMode(TClockMode::cmClock);
  g->SetEnabled(true);
  g->CalcLayout();
  return g.release();
}

TAbGraphicControl* LapTime(QWidget* panel, const TInstrumentenParameter& params) {
  auto g = std::make_unique<TDDLapTimeInstrument>(panel);
  g->resize(SnapToGrid16(200) - 1, SnapToGrid16(100) - 1);
  g->Params = params;
  // This instrument has no sector settings to fill, hence the null pointer.
  ApplyParamsToSettings(g->SignalSettings(), nullptr, params);
  const TInstrumentenParameterOneChannel* e = params.ParamArray.empty() ? nullptr : &params.ParamArray[0];
  if (e) g->SetDimension(e->Dimension.str());
  // Only a real channel pointer counts as present here, whereas FinishSingle asks EntryHasSource.
  g->SetChannelPresent(e && e->Channel);
  g->setVisible(false);
  g->SetClockMode(TClockMode::cmLapTime);
  g->SetFormat("n:ss.zzz");
  g->CalcLayout();
  g->SetLapTimeInSeconds(-0.00001);
  return g.release();
}

// Bar i and channel slot i must both exist already. When building (fromFactory), an entry without
// a source becomes a placeholder; when editing, its values are taken over as they are and its name
// comes from Name2.
void FillBar(TDDMultiHBar& g, int i, const TInstrumentenParameterOneChannel& e, bool fromFactory) {
  TBar& bar = *g.Bars()[static_cast<std::size_t>(i)];
  g.Channels[static_cast<std::size_t>(i)] = e.Channel;
  const TColor background = bar.BarSettings.BkColor();
  if (!fromFactory || EntryHasSource(e)) {
    bar.MinVal = static_cast<float>(e.ValueTo);
    bar.MaxVal = static_cast<float>(e.ValueFrom);
    bar.ValueFormat = e.FormatStr.str();
    bar.Dimension = e.Dimension.str();
    bar.ChannelName = fromFactory ? EntryDisplayName(e) : e.Name2.str();
    SetSignalRange(bar.SignalSettings, e.ValueFrom, e.ValueTo);
    // When editing, an entry without a channel leaves the bar's present colour alone; when
    // building, the colour is derived from the background itself.
    if (e.Channel) bar.BarSettings.SetColor(BarColourAgainst(ColourOf(e.Channel), background));
    else if (fromFactory) bar.BarSettings.SetColor(BarColourAgainst(background, background));
  } else {
    // Drops the pointer stored above, so a placeholder bar is tied to no channel.
    g.Channels[static_cast<std::size_t>(i)] = nullptr;
    bar.MinVal = 0;
    bar.MaxVal = 100;
    bar.ValueFormat = "##0";
    bar.Dimension = "??";
    bar.ChannelName = MissingChannelText(e);
    SetSignalRange(bar.SignalSettings, 0, 0);
    bar.BarSettings.SetColor(BarColourAgainst(background, background));
  }
}

TAbGraphicControl* MultiBar(QWidget* panel, const TInstrumentenParameter& params) {
  auto g = std::make_unique<TDDMultiHBar>(panel);
  g->Params = params;
  g->AutoReSize = true;
  g->resize(SnapToGrid16(400) - 1, SnapToGrid16(100) - 1);
  g->setVisible(false);
  // The gauge stays disabled, with value updates bracketed, until all bars are filled; both are
  // undone in reverse order below.
  g->SetEnabled(false);
  g->SignalSettings().SetName1(std::string());
  g->SignalSettings().SetName2(std::string());
  g->BeginValueUpdate();
  for (std::size_t i = 0; i < params.ParamArray.size(); ++i) {
    const int index = g->AddChannel();
    // Bars added before the failure are kept, and the remaining entries are left out.
    if (index < 0) break;
    FillBar(*g, index, params.ParamArray[i], true);
    ApplyParamsToSettings(g->DefaultBar_SignalSettings(), nullptr, params);
  }
  g->EndValueUpdate();
  g->SetEnabled(true);
  return g.release();
}

template <class G>
TAbGraphicControl* Grid(QWidget* panel, const TInstrumentenParameter& params, int width) {
  auto g = std::make_unique<G>(panel);
  g->Params = params;
  g->resize(width, SnapToGrid16(100) - 1);
  g->setVisible(false);
  g->setEnabled(false);
  g->SignalSettings().SetName1(std::string());
  g->SignalSettings().SetName2(std::string());
  // Counts along with the entries, so each value text goes to the row of the entry just added. A
  // channel, a calculated channel and a missing one give rows 0, 1 and 2, the last two with empty
  // values.
  int row = 0;
  for (const TInstrumentenParameterOneChannel& e : params.ParamArray) {
    if (e.Channel) g->AddChannel(e.Channel, e.Channel->Data.Name.Name.str(), e.Channel->Data.Name.Dimension.str(), e);
    else if (e.IsCalcChannel) g->AddChannel(nullptr, EntryDisplayName(e), e.Dimension.str(), e);
    else g->AddChannel(nullptr, MissingChannelText(e), std::string(), e);
    g->SetValueStrings(row++, e.Channel ? GetChannelValueAsString(e.Channel) : std::string());
  }
  g->setEnabled(true);
  return g.release();
}
}  // namespace

// Fits an existing multi bar to a new entry list, reusing bars where it can. From four bars to two
// entries, two bars and their slots go; from two bars to three entries, one is added.
void ApplyMultiBarParams(TDDMultiHBar& g, const TInstrumentenParameter& params) {
  g.Params = params;
  g.BeginValueUpdate();
  // The loop ends only because Delete shrinks Bars(); the slot list is shortened alongside so that
  // indexes keep matching.
  while (params.ParamArray.size() < g.Bars().size()) {
    g.Delete(-1);
    if (!g.Channels.empty()) g.Channels.pop_back();
  }
  for (std::size_t i = 0; i < params.ParamArray.size(); ++i) {
    // Also catches a bar that has no channel slot yet: AddChannel then supplies just the slot,
    // because the bar count already suffices.
    if (i >= g.Bars().size() || i >= g.Channels.size()) {
      if (g.AddChannel() < 0) break;
    }
    FillBar(g, static_cast<int>(i), params.ParamArray[i], false);
    ApplyParamsToSettings(g.DefaultBar_SignalSettings(), nullptr, params);
  }
  g.EndValueUpdate();
}

void CompleteMultiBar(TDDMultiHBar& g, const TInstrumentenParameter& params) {
  // The copy must come first, since FillBar then writes the entry's range over these settings.
  if (!g.Bars().empty()) g.Bars()[0]->SignalSettings.AssignFrom(g.SignalSettings());
  ApplyMultiBarParams(g, params);
}

// An unknown type gives nullptr, so the result needs a check before use.
TAbGraphicControl* NewInstrument(QWidget* panel, const TInstrumentenParameter& params, int type) {
  switch (type) {
    case 1: return Single<TDDAb120Meter>(panel, params, type, TRMeterOption::opOverflow, TRMeterOption::opLimit);
    case 2: return Single<TDDAb180Meter>(panel, params, type, TRMeterOption::opOverflow, TRMeterOption::opLimit);
    case 3: return Single<TDDAb270Meter>(panel, params, type, TRMeterOption::opOverflow, TRMeterOption::opLimit);
    case 4: return Single<TDDAbHBar>(panel, params, type, THBarOption::opOverflow, 0);
    case 5: return Single<TDDAbVBar>(panel, params, type, TVBarOption::opOverflow, 0);
    case 6: return Single<TDDAbHMeter>(panel, params, type, THMeterOption::opOverflow, THMeterOption::opLimit);
    case 7: return Single<TDDAbVMeter>(panel, params, type, TAbVMeterOption::opOverflow, TAbVMeterOption::opLimit);
    case 8: return Single<TDDAbThermometer>(panel, params, type, 0, 0);
    case 9: return Single<TDDAbValueInd>(panel, params, type, 0, 0);
    case 10:
    case 11:
    case 14: return SevenSegment(panel, params, type);
    case 12: return MiniTrend(panel, params);
    case 13: return OperatingPoint(panel, params);
    case 15: return MultiBar(panel, params);
    case 16: return Clock(panel, params);
    case 17: return Grid<TDDValueGrid>(panel, params, SnapToGrid16(200) - 1);
    case 18: return LapTime(panel, params);
    case 19: return Grid<TDDTrendValueGrid>(panel, params, SnapToGrid16(250) - 1);
    default: return nullptr;
  }
}
