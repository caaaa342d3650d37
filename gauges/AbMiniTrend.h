#pragma once
// The two-channel mini trend: a small strip chart that keeps no samples. On
// every tick of the flash timer it scrolls its picture left and draws the
// newest step of both curves at the right edge, so the picture is the
// history. Grid, time lines with clock labels, two scales and two legends
// surround the curves.
#include <cstdint>
#include <string>

#include <QImage>

#include "gauges/AbGraphicControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/MiniTrendLogic.h"
#include "gauges/SignalSettings.h"

struct TMiniTrendOption {
  enum : std::uint16_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opCaption = 1 << 2,
    opScaleCh1 = 1 << 3,
    opScaleCh2 = 1 << 4,
    opSignDescCh1 = 1 << 5,
    opSignDescCh2 = 1 << 6,
    opGrid = 1 << 7,
    opTimeLine = 1 << 8,
  };
};
using TMiniTrendOptions = std::uint16_t;
constexpr TMiniTrendOptions kAllMiniTrendOptions = 511;

class TAbMiniTrend : public TAbGraphicControl {
 public:
  explicit TAbMiniTrend(QWidget* parent = nullptr);
  ~TAbMiniTrend() override;

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  TGaugeLayout Layout() const override;

  TGaugeFont& CaptionFont() { return FCaptionFont; }
  void SetCaptionFont(const TGaugeFont& f);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TSignalSettings& SignalSettingsCh1() { return FSignalSettingsCh1; }
  TSignalSettings& SignalSettingsCh2() { return FSignalSettingsCh2; }

  std::int16_t DigitCh1() const { return FDigitCh1; }
  void SetDigitCh1(std::int16_t d);
  std::int16_t DigitCh2() const { return FDigitCh2; }
  void SetDigitCh2(std::int16_t d);
  float ValueCh1() const { return FValueCh1; }
  void SetValueCh1(float x);
  float ValueCh2() const { return FValueCh2; }
  void SetValueCh2(float x);

  std::int16_t TimeScale() const { return FTimeScale; }
  // Values of 0 or less are ignored.
  void SetTimeScale(std::int16_t v);
  TMiniTrendOptions Options() const { return FOptions; }
  void SetOptions(TMiniTrendOptions v);
  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor v);
  TColor TimeLineColor() const { return FTimeLineColor; }
  void SetTimeLineColor(TColor v);
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor v);
  TColor SignalColorCh1() const { return FSignalColorCh1; }
  void SetSignalColorCh1(TColor v);
  TColor SignalColorCh2() const { return FSignalColorCh2; }
  void SetSignalColorCh2(TColor v);
  bool Flow() const { return FFlow; }
  void SetFlow(bool v);

  // The curve area's picture and where it stands on the control.
  const QImage& TrendBmp() const { return FTrendBmp; }
  TPoint Origin() const { return TPoint{xOrg, yOrg}; }
  int PixelNo() const { return FGrid.PixelNo; }
  int GridX_Pixel() const { return FGrid.GridX_Pixel; }
  std::int32_t Interval() const { return FInterval; }
  bool FirstPuls() const { return FFirstPuls; }
  const std::string& TimeDiv() const { return FTimeDiv; }
  int yLastPosCh1() const { return FyLastPosCh1; }
  int yLastPosCh2() const { return FyLastPosCh2; }
  int GridRow(int i) const { return Gridy[i]; }

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ApplyInterval(std::int32_t t);
  // Clears the picture and starts the grid phase anew.
  void RebuildCurveArea();
  void ShowPicture();
  void SetColorProp(TColor& field, TColor v, bool alsoChange);

  TGaugeFont FCaptionFont{"Arial", 14, clWindowText};
  std::string FCaption;
  TAbSBevel FBevelInner;
  TAbSBevel FBevelOuter;
  TSignalSettings FSignalSettingsCh1;
  TSignalSettings FSignalSettingsCh2;
  std::int16_t FDigitCh1 = 0;
  std::int16_t FDigitCh2 = 0;
  float FValueCh1 = 0;
  float FValueCh2 = 0;
  std::int16_t FTimeScale = 5;
  TMiniTrendOptions FOptions = kAllMiniTrendOptions;
  TColor FGridColor = clBtnShadow;
  TColor FTimeLineColor = clFuchsia;
  TColor FBkColor = clBlack;
  TColor FSignalColorCh1 = 0x00FF00;
  TColor FSignalColorCh2 = 0x00FFFF;
  bool FFlow = false;

  QImage FTrendBmp;
  int xOrg = 0, yOrg = 0;
  TMiniTrendGrid FGrid;
  std::int32_t FInterval = 0;
  bool FFirstPuls = false;
  int Count = 0;
  int TimeStamp = 5;
  std::string FTimeDiv;
  int Gridy[10] = {};
  int FyLastPosCh1 = 0, FyLastPosCh2 = 0;
  bool FirstDraw = true;
  bool Painting = false;
  TRect FScaleRect;  // the rectangle the scales stand beside
};
