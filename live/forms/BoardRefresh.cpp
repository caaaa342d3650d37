/*
 * Carries the current channel values into the board's instruments and resets their minimum and
 * maximum marks. RefreshInstruments chooses by the stored type number which parameter entries an
 * instrument needs and which setter takes them, with Entry and Value covering missing entries. The
 * type number must fit the widget's class: each cast is checked, and on a mismatch that instrument
 * is simply not updated.
 */
#include "live/forms/BoardRefresh.h"

#include "live/EntryValues.h"
#include "live/forms/Instruments.h"

namespace {

// Gives null past the end, which Value turns into 0: a mini trend with a single entry gets 0 for
// its second channel.
const TInstrumentenParameterOneChannel* Entry(const TInstrumentRecord& r, std::size_t i) {
  return i < r.Params.ParamArray.size() ? &r.Params.ParamArray[i] : nullptr;
}

// The missing flag is dropped, so the instrument shows whatever number GetEntryValue returned. The
// calculation line is applied only on request; otherwise an empty one is passed.
float Value(TEntryValues& values, const TInstrumentenParameterOneChannel* e, bool withCalcLine) {
  if (!e) return 0;
  bool missing = false;
  return static_cast<float>(values.GetEntryValue(e->Channel, missing, withCalcLine ? e->CalcLine.str() : std::string()));
}

}  // namespace

void RefreshInstruments(const TInstrumentArray& instruments, TEntryValues& values) {
  for (const TInstItem& item : instruments) {
    TAbGraphicControl* g = item.Instrument;
    TInstrumentRecord* rec = g ? RecordOf(g) : nullptr;
    if (!rec) continue;
    switch (item.InstrumentType) {
      case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        if (auto* a = dynamic_cast<TAbAnalogGControl*>(g)) a->SetValue(Value(values, Entry(*rec, 0), true));
        break;
      case 11:
      case 14: {
        const auto* e = Entry(*rec, 0);
        auto* a = dynamic_cast<TAbAnalogGControl*>(g);
        // These types take the channel's digits instead of the converted value. Without a bound
        // channel nothing is set, and the gauge keeps what it showed.
        if (a && e && e->Channel) a->SetDigit(values.GetEntryDigits(e->Channel));
        break;
      }
      case 12:
        if (auto* t = dynamic_cast<TAbMiniTrend*>(g)) {
          t->SetValueCh1(Value(values, Entry(*rec, 0), false));
          t->SetValueCh2(Value(values, Entry(*rec, 1), false));
        }
        break;
      case 13:
        if (auto* op = dynamic_cast<TAbOperatingPoint*>(g)) {
          op->SetValueX(Value(values, Entry(*rec, 0), false));
          op->SetValueY(Value(values, Entry(*rec, 1), false));
        }
        break;
      case 15:
        if (auto* m = dynamic_cast<TDDMultiHBar*>(g); m && m->Enabled()) {
          // The bars are set between the begin and end calls as one update; both must stay on the
          // same path, inside the Enabled test.
          m->BeginValueUpdate();
          const int bars = static_cast<int>(m->Bars().size());
          // Stops at the shorter list: five channels and four bars set indexes 0 to 3.
          for (int i = 0; i < static_cast<int>(m->Channels.size()) && i < bars; ++i) {
            bool missing = false;
            m->SetValues(i, static_cast<float>(values.GetEntryValue(m->Channels[static_cast<std::size_t>(i)], missing, {})));
          }
          m->EndValueUpdate();
        }
        break;
      case 17:
      case 19:
        if (auto* grid = dynamic_cast<TValueGrid*>(g)) {
          for (std::size_t i = 0; i < rec->Params.ParamArray.size(); ++i) {
            const auto& e = rec->Params.ParamArray[i];
            bool missing = false;
            // The entry's position is also the index in the grid, so the order of ParamArray
            // decides where a text appears. Each entry brings its own format and calculation line.
            grid->SetValueStrings(static_cast<int>(i),
                                  values.FormatEntryValue(e.Channel, missing, e.FormatStr.str(), e.CalcLine.str()));
          }
        }
        break;
      case 18:
        if (auto* c = dynamic_cast<TDigitalClock*>(g)) c->SetLapTimeInSeconds(Value(values, Entry(*rec, 0), false));
        break;
      default:  // 16: the clock runs on its own timer
        break;
    }
  }
}

// A gauge keeps its minimum and maximum marks in its drawn picture: each
// is redrawn whole, or it would go on showing the old ones.
void ResetAllMinMax(const TInstrumentArray& instruments) {
  for (const TInstItem& item : instruments) {
    // Casting a null instrument gives null, so an empty item falls through both branches without a
    // separate test.
    if (auto* m = dynamic_cast<TDDMultiHBar*>(item.Instrument)) {
      for (auto& bar : m->Bars()) {
        // Both marks restart at the bar's present value. Starting at 0 would leave a false minimum
        // for a bar that stays above it.
        bar->MinVal = bar->Value();
        bar->MaxVal = bar->Value();
      }
      m->Invalidate();
    } else if (auto* a = dynamic_cast<TAbAnalogGControl*>(item.Instrument)) {
      a->ResetMinMax();
      a->Invalidate();
    }
  }
}
