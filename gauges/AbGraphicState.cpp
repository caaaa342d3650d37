/*
 * Keeps the widget-free state of a control and funnels its changes into ParamChange, which
 * descendants override. BeginUpdate and EndUpdate hold that call back, and the ratio fixed by the
 * first CalcLayout later feeds RatioWidth.
 */
#include "gauges/AbGraphicState.h"

#include "gauges/GaugeMath.h"

TAbGraphicState::TAbGraphicState() : FChannels(std::make_unique<TChannelList>()) {}

TAbGraphicState::~TAbGraphicState() = default;

void TAbGraphicState::EndUpdate() {
  // The count stops at 0, so an EndUpdate without a bracket still runs DoChange; in nested
  // brackets only the outermost one does.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) DoChange();
}

void TAbGraphicState::DoChange() {
  if (FUpdateCount == 0) ParamChange(this);
}

void TAbGraphicState::ParamChange(TAbObject*) {}

void TAbGraphicState::CalcLayout() {
  if (!FFontSizeController) {
    FFontSizeController = std::make_unique<TFontSizeController>(this);
    const TControlBounds b = Bounds();
    WidthHeightRatio = b.Height != 0 ? static_cast<float>(b.Width) / static_cast<float>(b.Height) : 0.0f;
  } else {
    FFontSizeController->ResizeFonts();
  }
}

void TAbGraphicState::SetChannelPresent(bool Present) {
  ChannelPresent = Present;
  Invalidate();
}

void TAbGraphicState::WMCopyData(TWMCopyData& Message) {
  if (OnBeforeWMCopyData) OnBeforeWMCopyData(this, Message);
  if (OnWMCopyData) OnWMCopyData(this, Message);
  if (OnAfterWMCopyData) OnAfterWMCopyData(this, Message);
}

void TAbGraphicState::DoBeforeWMCopyData(TAbObject*, TWMCopyData&) {}
void TAbGraphicState::DoWMCopyData(TAbObject*, TWMCopyData&) {}
void TAbGraphicState::DoAfterWMCopyData(TAbObject*, TWMCopyData&) {}

int TAbGraphicState::RatioWidth(int width, int height) const {
  // A ratio of 0, left by a zero height, keeps the width. With a ratio of 2.0, height 60 gives
  // width 120.
  if (!FixWidthHeightRatio || !(WidthHeightRatio > 0)) return width;
  return RoundOr(static_cast<double>(WidthHeightRatio) * height, width);
}

void TAbGraphicState::ListFonts(TFontRegistry& registry) { registry.Add("Font", FFont); }
