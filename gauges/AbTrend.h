#pragma once
// The eight-channel trend recorder: one record per pixel column, drawn as a
// scrolling chart with limit bands, a dotted grid, scales, time labels and
// separator marks where recording was interrupted. A cursor line follows the
// mouse and publishes the values under it. Records come from flash-timer
// ticks while recording, or from the owner calling GetData.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "gauges/AbGraphicControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/ChSettings.h"
#include "gauges/TrendRecorderLogic.h"

struct TTrendOption {
  enum : std::uint16_t {
    opCaption = 1 << 0,
    opGrid = 1 << 1,
    opCursorOnRec = 1 << 2,
    opSeparator = 1 << 3,
    opDate = 1 << 4,
    opTime = 1 << 5,
    opCh7isUL = 1 << 6,
    opCh8isLL = 1 << 7,
    opLeftScale = 1 << 8,
    opRightScale = 1 << 9,
    opShowLast = 1 << 10,
  };
};
using TTrendOptions = std::uint16_t;

class TTrendLimit : public TAbPersistent {
 public:
  float Value() const { return FValue; }
  void SetValue(float v) { SetProp(FValue, v); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  bool Filled() const { return FFilled; }
  void SetFilled(bool v) { SetProp(FFilled, v); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { SetProp(FEnabled, v); }
  TNotifyEvent OnValueChange;
  float PixelPerDigit = 0;

 private:
  float FValue = 0;
  TColor FColor = clMaroon;
  bool FFilled = true;
  bool FEnabled = true;
};

class TAbTrend : public TAbGraphicControl {
 public:
  explicit TAbTrend(QWidget* parent = nullptr);
  ~TAbTrend() override;

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  TGaugeLayout Layout() const override;

  void GetData();
  void ClearRecords();
  void DeleteRecords(int no);
  void AddSeparator(int Pos2);
  void PaintRecords(int RecordFrom, int RecordTo);

  TChSettings& Channel(int n) { return *FChannels[static_cast<std::size_t>(n - 1)]; }
  TTrendLimit& LimitUpper() { return FLimitUpper; }
  TTrendLimit& LimitLower() { return FLimitLower; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TGaugeFont& CaptionFont() { return FCaptionFont; }
  std::string Caption;

  int AbsScaleCh() const { return FAbsScaleCh; }
  void SetAbsScaleCh(int v);
  int LeftScaleCh() const { return FLeftScaleCh; }
  void SetLeftScaleCh(int v);
  int FillChannelNo() const { return FFillChannelNo; }
  void SetFillChannelNo(int v);
  int GridXPixel() const { return FGridXPixel; }
  void SetGridXPixel(int v);
  int GridYSteps() const { return FGridYSteps; }
  void SetGridYSteps(int v);
  std::uint32_t Interval() const { return FInterval; }
  void SetInterval(std::uint32_t v);
  std::uint32_t Interval2() const { return FInterval2; }
  void SetInterval2(std::uint32_t v);
  int MaxRecords() const { return FMaxRecords; }
  void SetMaxRecords(int v);
  bool Flow() const { return FFlow; }
  void SetFlow(bool v);
  bool StartRecording() const { return FStartRecording; }
  void SetStartRecording(bool v);
  TTrendOptions Options() const { return FOptions; }
  void SetOptions(TTrendOptions v);
  const std::string& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const std::string& v);
  TColor ColorTime() const { return FColorTime; }
  void SetColorTime(TColor v);
  TColor ColorGrid() const { return FColorGrid; }
  void SetColorGrid(TColor v);

  TColor ColorCursorLine = clLime;
  bool CursorLine = true;
  TPenMode CursorLinePenMode = TPenMode::pmNotMask;
  TColor ColorSeparator = clBtnHighlight;
  TRecInfo RecordInfo;
  TVAtCursor ValueAtCursor;
  TNotifyEvent OnInterval, OnMaxRecords, OnNewCursorPos, OnRecNoChanged;

  const TTrendRecords& Records() const { return records_; }
  int TrendOffset() const { return FTrendOffset; }
  int PointPos() const { return FPointPos; }
  int DeleteTilRecord() const { return FDeleteTilRecord; }
  int MaxVisRecords() const { return FMaxVisRecords; }
  bool InTrend() const { return inTrend; }
  int CursorLinePos() const { return FCursorLinePos; }
  // The chart's picture and where it stands; the curve row of a channel's
  // stored digit in it.
  const QImage& BmpTrend() const { return FBmpTrend; }
  TRect ChartRect() const { return rTrend; }
  int BaseLine() const;
  int RowOf(int channel, std::int64_t digit) const;
  // How often the chart was redrawn from column 0 (background and records).
  int FullChartDraws() const { return fullChartDraws_; }
  // Moves the cursor to a point of the control (as the mouse does).
  void MoveCursor(int x, int y);

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void CopyAbsDigits();
  // ValueAtCursor from the record under the cursor line (column CursorX),
  // then OnNewCursorPos.
  void TakeCursorRecord();
  void UpdateInfo();
  void DrawBackground();
  void DrawRecords(int F, int L);
  void ShowChart(bool withCursor);
  bool Flowing() const { return FFlow && FStartRecording; }

  std::array<std::unique_ptr<TChSettings>, kTrendChannels> FChannels;
  TTrendLimit FLimitUpper, FLimitLower;
  TAbSBevel FBevelInner, FBevelOuter;
  TGaugeFont FCaptionFont{"Arial", 14, clWindowText};
  int FAbsScaleCh = 1, FLeftScaleCh = 0, FFillChannelNo = 0;
  int FGridXPixel = 60, FGridYSteps = 10;
  std::uint32_t FInterval = 1000, FInterval2 = 250;
  int FMaxRecords = 2000;
  bool FFlow = true, FStartRecording = true;
  TTrendOptions FOptions;
  std::string FTimeFormat;
  TColor FColorTime = clBtnHighlight, FColorGrid = clBtnShadow;

  TTrendRecords records_;
  ChArray AbsolutDigitCh{};
  QImage FBmpTrend;
  TRect rTrend;
  int chartTop_ = 0, chartBottom_ = 0;  // plot rows in the chart picture
  std::vector<int> tickRows_;
  int labelH_ = 0;
  int FTrendOffset = 0, FPointPos = 0, FMaxVisRecords = 0;
  float PixelPerPPT = 0;
  int CursorX = -1, FCursorLinePos = 0;
  bool inTrend = false, GetNewData = false, AbDestroy = false;
  int FDeleteTilRecord = 0;
  int fullChartDraws_ = 0;
};
