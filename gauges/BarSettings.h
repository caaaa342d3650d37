#pragma once
// A bar for a scale position in per mille: a plain bar, an LED bar of 3-pixel
// segments or a point, with the value text combined by XOR so that it shows
// in the inverse of the colour beneath it.
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "gauges/AbPersistent.h"
#include "gauges/AbSBevel.h"
#include "gauges/FontSizeController.h"
#include "gauges/GaugeCanvas.h"
#include "gauges/GaugeFont.h"

enum class TBarStyle { bsBar, bsLED_Bar, bsPoint };
enum TBarOption : std::uint8_t { opValue = 1, opUnit = 2, opUseSectorCol = 4, opBidir = 8 };
using TBarOptions = std::uint8_t;

// Where a bar of W × H pixels lights, in the bar's own coordinates.
struct TBarLayout {
  bool Horizontal = true;
  TRect Lit;                  // the bar, the point, or the LED area
  int Slots = 0;              // LED bar
  int Margin = 0;
  int LitCount = 0;
  std::vector<TRect> Segments;  // lit LED segments, from the scale's start
  std::vector<TRect> SlotRects; // every LED slot, from the scale's start
};

class TBarSettings : public TAbPersistent, public TFontSource {
 public:
  TBarSettings();

  TBarStyle Style() const { return FStyle; }
  void SetStyle(TBarStyle v) { SetProp(FStyle, v); }
  TGaugeFont& Font() { return FFont; }
  TBarOptions Options() const { return FOptions; }
  void SetOptions(TBarOptions v) { SetProp(FOptions, v); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor v) { SetProp(FBkColor, v); }
  TAbSBevel& Bevel() { return FBevel; }
  int minHeight() const { return FMinHeight; }
  void SetminHeight(int v) {
    if (v > 0) SetProp(FMinHeight, v);
  }
  int minWidth() const { return FMinWidth; }
  void SetminWidth(int v) {
    if (v > 0) SetProp(FMinWidth, v);
  }

  // The layout of a bar of W × H at PPT (horizontal when H < W).
  TBarLayout Layout(int W, int H, std::int32_t PPT) const;
  // The value text as the black-and-white picture combined onto the bar.
  QImage ValueTextImage(int W, int H) const;
  // The colour the bar is drawn in.
  TColor BarColor() const { return (FOptions & opUseSectorCol) ? SectorCol : FColor; }
  // The bar picture of W × H at PPT, text included.
  QImage BarImage(int W, int H, std::int32_t PPT) const;

  void PaintBar(TGaugeCanvas& can, std::int32_t PPT);
  void PaintHBar(TGaugeCanvas& can, std::int32_t PPT);
  void PaintVBar(TGaugeCanvas& can, std::int32_t PPT);

  void ListFonts(TFontRegistry& registry) override;

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TBarSettings& s);

  int w = 0;
  int h = 0;
  TRect ClientRect;
  TRect BarRect;
  std::string ValueUnit;
  std::string Value;
  TColor SectorCol = clLime;
  std::int32_t ppt0 = 0;

 private:
  TBarStyle FStyle = TBarStyle::bsBar;
  TGaugeFont FFont;
  TBarOptions FOptions = 0;
  TColor FColor = clLime;
  TColor FBkColor = clBlack;
  TAbSBevel FBevel;
  int FMinHeight = 5;
  int FMinWidth = 5;
};
