#pragma once
// A bevel: a filled frame of graded 3-D lines with optional outer and inner
// pen lines and a gradient surface.
#include <QImage>

#include "gauges/AbGradSettings.h"
#include "gauges/AbOffset.h"
#include "gauges/AbPersistent.h"
#include "gauges/GaugeCanvas.h"
#include "gauges/GaugeColor.h"

enum class TBevelStyle { bsLowered, bsRaised };
enum class TBevelLine { blNone, blOuter, blInner, blBoth };

// The rectangles a bevel paints, computed without painting.
struct TBevelLayout {
  TRect Outer;
  TRect Surface;  // inside the frames and lines
  TRect Client;   // what PaintFilledBevel returns
};

class TAbSBevel : public TAbPersistent {
 public:
  TAbSBevel();

  TAbOffset& Offset() { return FOffset; }
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle v) { SetProp(FStyle, v); }
  int Spacing() const { return FSpacing; }
  void SetSpacing(int v) { SetProp(FSpacing, v); }
  TBevelLine BevelLine() const { return FBevelLine; }
  void SetBevelLine(TBevelLine v) { SetProp(FBevelLine, v); }
  int Width() const { return FWidth; }
  // Negative widths are ignored.
  void SetWidth(int v) {
    if (v >= 0) SetProp(FWidth, v);
  }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  TColor ColorShadowFrom() const { return FColorShadowFrom; }
  void SetColorShadowFrom(TColor v) { SetProp(FColorShadowFrom, v); }
  TColor ColorShadowTo() const { return FColorShadowTo; }
  void SetColorShadowTo(TColor v) { SetProp(FColorShadowTo, v); }
  TColor ColorHighLightFrom() const { return FColorHighLightFrom; }
  void SetColorHighLightFrom(TColor v) { SetProp(FColorHighLightFrom, v); }
  TColor ColorHighLightTo() const { return FColorHighLightTo; }
  void SetColorHighLightTo(TColor v) { SetProp(FColorHighLightTo, v); }
  TColor PenColor() const { return FPenColor; }
  void SetPenColor(TColor v) { SetProp(FPenColor, v); }
  TAbGradSettings& SurfaceGrad() { return FSurfaceGrad; }

  // TotalWidth from spacing, width and lines; the round bitmap once when
  // round; then OnChange.
  void Change() override;
  void ParamChange(TAbObject*) { Change(); }

  TBevelLayout Layout(const TRect& r) const;
  // Paints the bevel into r and returns in r the inner client rectangle.
  void PaintFilledBevel(TGaugeCanvas& can, TRect& r);
  // The colours of 3-D frame k (from 1) of the bevel's width: top-left and
  // bottom-right edge.
  TColor FrameTopLeft(int k) const;
  TColor FrameBottomRight(int k) const;

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TAbSBevel& s);

  QImage RoundBmp;
  bool RoundBmpCreated = false;
  bool isRound = false;
  int TotalWidth = 0;
  int TotalHeight = 0;

 private:
  void ComputeTotalWidth();

  TAbOffset FOffset;
  TBevelStyle FStyle = TBevelStyle::bsRaised;
  int FSpacing = 5;
  TBevelLine FBevelLine = TBevelLine::blNone;
  int FWidth = 2;
  TColor FColor = clBtnFace;
  TColor FColorShadowFrom = clBtnShadow;
  TColor FColorShadowTo = clBtnShadow;
  TColor FColorHighLightFrom = clBtnHighlight;
  TColor FColorHighLightTo = clBtnHighlight;
  TColor FPenColor = clBlack;
  TAbGradSettings FSurfaceGrad;
};
