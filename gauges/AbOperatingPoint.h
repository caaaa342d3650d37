#pragma once
// The operating point of two signals as a cross on a characteristic-map
// picture, with a tail through its recent positions and reference ellipses
// around the axes' origin. The cross is redrawn on flash-timer ticks at the
// chosen interval; values are only stored when set.
#include <cstdint>

#include <QImage>

#include "gauges/AbGraphicControl.h"
#include "gauges/AbPersistent.h"
#include "gauges/OperatingPointLogic.h"
#include "gauges/SignalSettings.h"

// The plot rectangle inside the map picture.
class TIndRect : public TAbPersistent {
 public:
  std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  void SetxyRect(const TRect& r);
  TRect GetxyRect() const { return TRect{Left, Top, Right, Bottom}; }
};

class TAbOperatingPoint : public TAbGraphicControl {
 public:
  explicit TAbOperatingPoint(QWidget* parent = nullptr);
  ~TAbOperatingPoint() override;

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  TGaugeLayout Layout() const override;

  const QImage& CharacteristicBMP() const { return FCharacteristicBMP; }
  void SetCharacteristicBMP(const QImage& picture);
  TIndRect& IndRect() { return FIndRect; }
  TSignalSettings& SignalSettingsX() { return FSignalSettingsX; }
  TSignalSettings& SignalSettingsY() { return FSignalSettingsY; }
  float ValueX() const { return FValueX; }
  void SetValueX(float x);
  float ValueY() const { return FValueY; }
  void SetValueY(float y);
  std::int16_t DigitX() const { return FDigitX; }
  void SetDigitX(std::int16_t d);
  std::int16_t DigitY() const { return FDigitY; }
  void SetDigitY(std::int16_t d);
  bool Tail() const { return FTail; }
  void SetTail(bool v) { FTail = v; }
  int TailArraySize() const { return FTailBuffer.Size(); }
  void SetTailArraySize(int n) { FTailBuffer.SetSize(n); }
  TColor TailColor() const { return FTailColor; }
  void SetTailColor(TColor v) { FTailColor = v; }
  std::int16_t Interval() const { return FInterval; }
  // Below 50 ignored.
  void SetInterval(std::int16_t v);
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }

  const TOperatingPointTail& TailBuffer() const { return FTailBuffer; }
  int PointAnz() const { return FTailBuffer.PointAnz(); }
  std::int16_t PPTx() const { return FPPTx; }
  std::int16_t PPTy() const { return FPPTy; }
  // The cross in the working picture of the last redraw.
  TPoint CrossPosition() const { return FCross; }
  TRect xyRect() const { return FxyRect; }

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;

 private:
  // Draws the point on the working picture; empty without a map picture.
  QImage RedrawPoint();

  QImage FCharacteristicBMP;
  TIndRect FIndRect;
  TSignalSettings FSignalSettingsX;
  TSignalSettings FSignalSettingsY;
  float FValueX = 0, FValueY = 0;
  std::int16_t FDigitX = 0, FDigitY = 0;
  bool FTail = true;
  TOperatingPointTail FTailBuffer;
  TColor FTailColor = clFuchsia;
  std::int16_t FInterval = 1000;
  TColor FColor = clYellow;
  TRect FxyRect;
  std::int16_t FPPTx = 0, FPPTy = 0;
  TPoint FCross;
  bool Painting = false;
};
