#pragma once
// Several channels as horizontal bars stacked in one control, each with its
// value, unit and name in columns to its right and markers for the smallest
// and largest value seen; one common scale under the last bar. A value
// change redraws only that bar's strip; owners that refresh all bars bracket
// the writes so the strips are drawn once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "gauges/AbAnalogGControl.h"
#include "gauges/MultiBarLogic.h"
#include "gauges/ScaleSettings.h"

struct TMultiHBarOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opBevelBars = 1 << 2,
    opName1 = 1 << 3,
    opName2 = 1 << 4,
    opUnit = 1 << 5,
  };
};
using TMultiHBarOptions = std::uint8_t;

class TMultiHBar;
// The right-button release as the handlers see it; a handler that sets
// Result keeps the context menu from opening.
struct TWMRButtonUp {
  int X = 0;
  int Y = 0;
  bool LeftButton = false, MiddleButton = false, Shift = false, Ctrl = false;
  std::intptr_t Result = 0;
};
using TSelectChannelEvent = std::function<void(TMultiHBar* Sender, int IChannelIndex)>;
using TWMRButtonUpEvent = std::function<void(TMultiHBar* Sender, TWMRButtonUp& Message)>;

class TMultiHBar : public TAbAnalogGControl {
 public:
  explicit TMultiHBar(QWidget* parent = nullptr);
  ~TMultiHBar() override;

  std::vector<std::unique_ptr<TBar>>& Bars() { return FBars; }
  int Add(int IIndex);
  // A negative index removes the last bar.
  void Delete(int IIndex);
  float Values(int index) const { return FBars[static_cast<std::size_t>(index)]->Value(); }
  void SetValues(int index, float Value);
  void BeginValueUpdate() { ++FValueUpdateCnt; }
  void EndValueUpdate();
  int ValueUpdateCount() const { return FValueUpdateCnt; }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  TMultiHBarOptions Options() const { return FOptions; }
  void SetOptions(TMultiHBarOptions v);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelBars() { return FBevelBars; }
  TScaleSettings& ScaleSettings() { return FScaleSettings; }

  // Defaults copied into every new bar; with the matching flag, a change is
  // copied into every bar.
  TAbSBevel& DefaultBar_BevelOuter() { return FDefault.BevelOuter; }
  TAbSBevel& DefaultBar_BevelValue() { return FDefault.BevelValue; }
  TSectorSettings& DefaultBar_SectorSettings() { return FDefault.SectorSettings; }
  TSignalSettings& DefaultBar_SignalSettings() { return FDefault.SignalSettings; }
  TBarSettings& DefaultBar_Settings() { return FDefault.BarSettings; }
  void SetDefaultBar_SignalSettings(const TSignalSettings& s);
  void SetDefaultBar_Settings(const TBarSettings& s);
  void SetUseDefaultSignalSettings(bool v);
  void SetUseDefaultBarSettings(bool v);
  bool UseDefaultBevelOuter = true, UseDefaultBevelValue = true, UseDefaultBarSettings = true,
       UseDefaultSectorSettings = true, UseDefaultSignalSettings = false;

  bool AutoReSize = true;
  int BarDistance = 4;
  int MinBarWidth = 40;
  int MinBarHeight = 16;
  int MaxBarHeight = 64;
  int MinHeight = 0;
  int BarWidth = 0;
  int BarTotalWidth = 0;
  std::vector<std::string> IncludeProperties, ExcludeProperties;
  TSelectChannelEvent OnSelectChannel;
  TWMRButtonUpEvent OnWMRButtonUp;

  void CalcLayout() override;
  void WMFlash(std::int32_t, std::int32_t) override {}
  TGaugeLayout Layout() const override { return layout_; }
  // The bar selection of a right-button release (the default handler).
  virtual void SelectBarOnRButtonUp(TWMRButtonUp& Message);
  // How many strips have been drawn (tests and the benchmark count them).
  int StripDrawCount() const { return stripDraws_; }
  TRect BarRect() const { return FBarRect; }
  int MinW() const { return min_w; }
  int MinH() const { return min_h; }

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Draws bar `only` (or all with −1) into r on the canvas.
  void DrawBars(TGaugeCanvas& can, const TRect& r, int only);
  void DrawStrip(TGaugeCanvas& can, TBar& bar, int index, const TRect& r, const TMultiBarColumns& c, int H);
  // Redraws on the shown picture now (after a first paint), else later.
  void RedrawBars(int only);

  std::vector<std::unique_ptr<TBar>> FBars;
  TBar FDefault;
  TGaugeFont FFontValue{"Arial", 8, clBlack};
  TAbSBevel FBevelInner, FBevelOuter, FBevelBars;
  TMultiHBarOptions FOptions;
  TScaleSettings FScaleSettings;
  bool FAutoSize = false;
  bool FEnabled = true;
  int FValueUpdateCnt = 0;
  TRect FBarRect;
  QImage lBuf2;
  TTextSize sName1, sName2;
  int min_w = 0, min_h = 0;
  int stripDraws_ = 0;
  bool menuFromRelease_ = false;
  TGaugeLayout layout_;
  std::unordered_map<std::string, int> widthCache_;
  std::string widthFont_;
};
