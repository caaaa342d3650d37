#pragma once
// A scale: its look, the size calculation of a vertical, horizontal or round
// scale from its label list, and the layouts (ticks, base line, label boxes)
// that drawing and tests share.
#include <optional>
#include <string>
#include <vector>

#include "gauges/AbPersistent.h"
#include "gauges/FontSizeController.h"
#include "gauges/GaugeCanvas.h"
#include "gauges/GaugeFont.h"

struct TScaleLine {
  TPoint A, B;
  int Pen = 1;
  bool Main = false;
};

struct TScaleLabel {
  std::string Text;
  TPoint Anchor;
  int Align = 0;
  TRect Box;  // measured with the scale's font
};

struct TScaleLayout {
  std::vector<TScaleLine> Ticks;
  std::optional<TScaleLine> BaseLine;
  std::vector<TScaleLabel> Labels;
  // Round scales: the arc's rectangle and end points, centre and radius.
  TRect ArcRect;
  TPoint ArcEnd, ArcStart;
  TPoint Centre;
  int Radius = 0;
};

class TScaleSettings : public TAbPersistent, public TFontSource {
 public:
  TScaleSettings();

  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  TColor PointerColor() const { return FPointerColor; }
  void SetPointerColor(TColor v) { SetProp(FPointerColor, v); }
  bool DrawLine() const { return FDrawLine; }
  void SetDrawLine(bool v) { SetProp(FDrawLine, v); }
  TGaugeFont& Font() { return FFont; }
  bool PosLeftTop() const { return FPosLeftTop; }
  void SetPosLeftTop(bool v) { SetProp(FPosLeftTop, v); }
  int Steps() const { return FSteps; }
  // Accepted 1 to 20.
  void SetSteps(int v) {
    if (v >= 1 && v <= 20) SetProp(FSteps, v);
  }
  int SubSteps() const { return FSubSteps; }
  // Accepted 1 to 10.
  void SetSubSteps(int v) {
    if (v >= 1 && v <= 10) SetProp(FSubSteps, v);
  }
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& v) { SetProp(FValueFormat, v); }
  const std::string& ValueFormatLog() const { return FValueFormatLog; }
  void SetValueFormatLog(const std::string& v) { SetProp(FValueFormatLog, v); }

  // The label list (Text, TextW, TextH, LogSteps, exp1, exp2) for a range;
  // descending for a vertical scale.
  void BuildLabels(float ValueFrom, float ValueTo, bool descending);
  // Layout of a vertical, horizontal and round scale.
  void CalcSize(float ValueFrom, float ValueTo);
  void CalcHSize(float ValueFrom, float ValueTo);
  void CalcRSize(float ValueFrom, float ValueTo);

  // Where ticks, base line and labels go in r (sets pos0 and pos100; the
  // round one also sl1, sl2, cp and LinePos, and replaces r by the square
  // of the scale circle).
  TScaleLayout HorizLayout(const TRect& r);
  TScaleLayout VertiLayout(const TRect& r);
  TScaleLayout RoundLayout(TRect& r, double AlphaFrom, double Alpha);

  void HorizScala(TGaugeCanvas& can, const TRect& r);
  void VertiScala(TGaugeCanvas& can, const TRect& r);
  void RoundScala(TGaugeCanvas& can, TRect& r, double AlphaFrom, double Alpha);
  void DrawLayout(TGaugeCanvas& can, const TScaleLayout& layout);

  void ListFonts(TFontRegistry& registry) override;

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TScaleSettings& s);

  bool LogScale = false;
  int LogSteps = 1;
  int sl1 = 14;
  int sl2 = 7;
  TPoint cp;
  int PenW1 = 2;
  int PenW2 = 1;
  int Spacing = 4;
  std::string Text;
  int TextW = 0;
  int TextH = 0;
  int TotalWidth = 0;
  int minHeight = 0;
  int BarSpace = 0;
  int pos0 = 0;
  int pos100 = 0;
  struct {
    TRect Arc;
    TPoint End, Start;
  } LinePos;
  int exp1 = 0;
  int exp2 = 0;

 private:
  int StepCount() const { return LogScale ? LogSteps : FSteps; }
  void CommonSizes();

  TColor FColor = clBlack;
  TColor FPointerColor = clLime;
  bool FDrawLine = true;
  TGaugeFont FFont{"Arial", 10};
  bool FPosLeftTop = false;
  int FSteps = 5;
  int FSubSteps = 2;
  std::string FValueFormat = "##0";
  std::string FValueFormatLog = "0e-0";
};
