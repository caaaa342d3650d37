#pragma once
// A font of an instrument: family name as given ("Arial", "System"; the
// font matcher substitutes), size in points when positive and a pixel height
// when negative, colour and style. Pixel sizes are taken at 96 DPI, so a
// picture does not change with the screen.
#include <cstdint>
#include <string>

#include <QFont>

#include "gauges/AbPersistent.h"
#include "gauges/GaugeColor.h"

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TGaugeFont : public TAbPersistent {
 public:
  TGaugeFont() = default;
  TGaugeFont(std::string name, int size, TColor color = clWindowText) : FName(std::move(name)), FSize(size), FColor(color) {}
  TGaugeFont(const TGaugeFont& other) : TAbPersistent() { AssignFrom(other); }
  TGaugeFont& operator=(const TGaugeFont&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { SetProp(FName, v); }
  int Size() const { return FSize; }
  void SetSize(int v) { SetProp(FSize, v); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  std::uint8_t Style() const { return FStyle; }
  void SetStyle(std::uint8_t v) { SetProp(FStyle, v); }

  // Copies name, size, colour and style, then one Change.
  void Assign(const TGaugeFont& source) {
    AssignFrom(source);
    Change();
  }
  void AssignFrom(const TGaugeFont& s) {
    FName = s.FName;
    FSize = s.FSize;
    FColor = s.FColor;
    FStyle = s.FStyle;
  }

  // The pixel height of the em square at 96 DPI.
  int PixelSize() const;
  QFont ToQFont() const;

 private:
  std::string FName = "MS Sans Serif";
  int FSize = 8;
  TColor FColor = clWindowText;
  std::uint8_t FStyle = 0;
};
