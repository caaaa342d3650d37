/*
 * Records the size each font starts with and scales from it when the control is resized. The
 * constructor gathers the control's fonts through TPropMan and TFontRegistry, and AddFont stores a
 * record for each. ResizeFonts computes from the stored size, not the current one, so rounding
 * does not build up over many resizes. Fonts are held by plain pointer and must live as long as
 * the controller uses them.
 */
#include "gauges/FontSizeController.h"

#include <algorithm>
#include <cmath>

#include "gauges/GaugeMath.h"

void TFontRegistry::Add(const std::string& name, TGaugeFont& font) {
  Fonts.push_back(&font);
  Names.push_back(name);
}

void TFontRegistry::Descend(TFontSource& source) {
  if (dynamic_cast<TFontSizeController*>(&source)) return;
  source.ListFonts(*this);
}

int TPropMan::GetFonts(TFontSource& aObject, std::vector<TGaugeFont*>& fonts, std::vector<std::string>& names,
                       bool ReInit) {
  // Without ReInit the fonts found are appended, while the return value still counts just this
  // call's.
  if (ReInit) {
    CurObject = &aObject;
    fonts.clear();
    names.clear();
  }
  TFontRegistry registry;
  registry.Descend(aObject);
  fonts.insert(fonts.end(), registry.Fonts.begin(), registry.Fonts.end());
  names.insert(names.end(), registry.Names.begin(), registry.Names.end());
  return static_cast<int>(registry.Fonts.size());
}

TFontSizeController::TFontSizeController(TFontSizeTarget* AOwner) : Parent(AOwner) {
  if (!Parent) return;
  InitWidth = Parent->ControlClientWidth();
  InitHeight = Parent->ControlClientHeight();
  std::vector<TGaugeFont*> fonts;
  std::vector<std::string> names;
  PropMan.GetFonts(*Parent, fonts, names, true);
  for (std::size_t i = 0; i < fonts.size(); ++i) AddFont(fonts[i], names[i]);
}

int TFontSizeController::AddFont(TGaugeFont* AFont, const std::string& propertyName) {
  if (!AFont) return -1;
  auto data = std::make_unique<TFontSizeData>();
  data->InitFontSize = AFont->Size();
  // Copied now, so a later SetCorrFactor does not reach fonts already added. The limits differ:
  // ResizeFonts falls back to the controller's when the copy is 0.
  data->CorrFactor = CorrFactor;
  data->MinFontSize = MinFontSize;
  data->MaxFontSize = MaxFontSize;
  data->FontPropertyName = propertyName;
  data->Font = AFont;
  FontList.push_back(std::move(data));
  return static_cast<int>(FontList.size()) - 1;
}

void TFontSizeController::ResizeFonts() {
  if (!Parent) return;
  // A side that was zero at construction takes its present size as the base, which makes its ratio
  // 1 this time.
  if (InitWidth == 0) InitWidth = Parent->ControlWidth();
  if (InitHeight == 0) InitHeight = Parent->ControlHeight();
  // A control that never had a size gives no factor to scale by.
  if (InitWidth == 0 || InitHeight == 0) return;
  // The smaller ratio wins: 200x100 grown to 400x150 gives min(2, 1.5) = 1.5, so a size of 10
  // becomes 15.
  const double factor = std::min(static_cast<double>(Parent->ControlWidth()) / InitWidth,
                                 static_cast<double>(Parent->ControlHeight()) / InitHeight);
  for (auto& d : FontList) {
    TGaugeFont& font = *d->Font;
    if (!d->Enabled) {
      font.SetSize(d->InitFontSize);
      continue;
    }
    if (d->CorrFactor <= 0) d->CorrFactor = 1.0;
    // The sign is carried separately, so a negative size stays negative.
    const double s = font.Size() < 0 ? -1.0 : 1.0;
    double size = s * std::fabs(d->CorrFactor * factor * d->InitFontSize);
    // A font's own minimum takes precedence, even where the controller's is larger.
    if (d->MinFontSize > 0) {
      if (std::fabs(size) < d->MinFontSize) size = s * d->MinFontSize;
    } else if (MinFontSize > 0 && MinFontSize > std::fabs(size)) {
      size = s * MinFontSize;
    }
    if (d->MaxFontSize >= 1) {
      if (size > d->MaxFontSize) size = s * d->MaxFontSize;
    } else if (MaxFontSize > 0 && size > MaxFontSize) {
      size = s * MaxFontSize;
    }
    // A size that is no number keeps the font as it is.
    font.SetSize(RoundOr(size, font.Size()));
  }
}

int TFontSizeController::InitialSize(const TGaugeFont& font) const {
  for (const auto& d : FontList)
    if (d->Font == &font) return d->InitFontSize;
  return font.Size();
}

void TFontSizeController::ListFonts(TFontRegistry& registry) {
  for (auto& d : FontList) registry.Add(d->FontPropertyName, *d->Font);
}
