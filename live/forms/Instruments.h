#pragma once
// The dashboard instruments: each gauge control extended by its parameter
// record, and the factories that build a ready instrument of a type from a
// record. The decisions (sizes, limits, sectors, captions) come from the
// widget-free half in live/.
#include <QImage>

#include <vector>

#include "gauges/AbHBar.h"
#include "gauges/AbHMeter.h"
#include "gauges/AbMiniTrend.h"
#include "gauges/AbOperatingPoint.h"
#include "gauges/AbRMeter.h"
#include "gauges/AbThermometer.h"
#include "gauges/AbVBar.h"
#include "gauges/AbVMeter.h"
#include "gauges/AbValueInd.h"
#include "gauges/Digital.h"
#include "gauges/DigitalClock.h"
#include "gauges/InstrumentParameter.h"
#include "gauges/MultiHBar.h"
#include "gauges/ValueGrid.h"

// The record every instrument carries.
class TInstrumentRecord {
 public:
  virtual ~TInstrumentRecord() = default;
  TInstrumentenParameter Params;

 protected:
  explicit TInstrumentRecord(int entries) { Params.ParamArray.resize(static_cast<std::size_t>(entries)); }
};

// The record of an instrument, or nullptr for another widget.
TInstrumentRecord* RecordOf(QWidget* instrument);

template <class Gauge, int Entries>
class TDDInstrument : public Gauge, public TInstrumentRecord {
 public:
  explicit TDDInstrument(QWidget* parent = nullptr) : Gauge(parent), TInstrumentRecord(Entries) {}
};

using TDDAb120Meter = TDDInstrument<TAb120Meter, 1>;
using TDDAb180Meter = TDDInstrument<TAb180Meter, 1>;
using TDDAb270Meter = TDDInstrument<TAb270Meter, 1>;
using TDDAbHBar = TDDInstrument<TAbHBar, 1>;
using TDDAbVBar = TDDInstrument<TAbVBar, 1>;
using TDDAbHMeter = TDDInstrument<TAbHMeter, 1>;
using TDDAbVMeter = TDDInstrument<TAbVMeter, 1>;
using TDDDigital = TDDInstrument<TDigital, 1>;
using TDDLapTimeInstrument = TDDInstrument<TDigitalClock, 0>;

class TDDAbThermometer : public TDDInstrument<TAbThermometer, 1> {
 public:
  explicit TDDAbThermometer(QWidget* parent = nullptr);
};

class TDDAbValueInd : public TDDInstrument<TAbValueInd, 1> {
 public:
  explicit TDDAbValueInd(QWidget* parent = nullptr);
};

class TDDAbMiniTrend : public TDDInstrument<TAbMiniTrend, 2> {
 public:
  explicit TDDAbMiniTrend(QWidget* parent = nullptr);
};

class TDDAbOperatingPoint : public TDDInstrument<TAbOperatingPoint, 2> {
 public:
  explicit TDDAbOperatingPoint(QWidget* parent = nullptr);
};

class TDDDigitalClock : public TDDInstrument<TDigitalClock, 0> {
 public:
  explicit TDDDigitalClock(QWidget* parent = nullptr);
};

class TDDMultiHBar : public TDDInstrument<TMultiHBar, 0> {
 public:
  explicit TDDMultiHBar(QWidget* parent = nullptr) : TDDInstrument(parent) {}
  // Appends a channel place (none until set) and a bar when there are fewer
  // bars than places; returns the new index.
  int AddChannel();
  // The channel of each bar; not owned.
  std::vector<T_Channel*> Channels;
};

class TDDValueGrid : public TDDInstrument<TValueGrid, 0> {
 public:
  explicit TDDValueGrid(QWidget* parent = nullptr) : TDDInstrument(parent) {}
  int AddChannel(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
                 const TInstrumentenParameterOneChannel& InstParam) {
    return Add(Channel, ChName, ChDim, InstParam);
  }
  void RemoveChannel(T_Channel* Channel) { Remove(Channel); }
};

class TDDTrendValueGrid : public TDDInstrument<TTrendValueGrid, 0> {
 public:
  explicit TDDTrendValueGrid(QWidget* parent = nullptr) : TDDInstrument(parent) {}
  int AddChannel(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
                 const TInstrumentenParameterOneChannel& InstParam) {
    return Add(Channel, ChName, ChDim, InstParam);
  }
  void RemoveChannel(T_Channel* Channel) { Remove(Channel); }
};

// A ready instrument of the type (1 … 19) on the panel (its owner and
// parent), invisible and at its default place; nullptr for an unknown type.
TAbGraphicControl* NewInstrument(QWidget* panel, const TInstrumentenParameter& params, int type);

// Rebuilds the bars of a multi-bar from a record.
void ApplyMultiBarParams(TDDMultiHBar& instrument, const TInstrumentenParameter& params);
// What the board-file reader and the insert command do after the factory:
// the instrument's signal settings into bar 0 (when there is one), then
// ApplyMultiBarParams.
void CompleteMultiBar(TDDMultiHBar& instrument, const TInstrumentenParameter& params);

// The operating point's characteristic picture: 200 × 200, axes and a grid,
// drawn once.
const QImage& CharacteristicPicture();
