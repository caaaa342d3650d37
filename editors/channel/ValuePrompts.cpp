#include "editors/channel/ValuePrompts.h"

#include <cmath>
#include <utility>

#include "frame/NumEditFormat.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"

namespace {
TAddValueWindow& AddWindow() {
  static TAddValueWindow w;
  return w;
}
TRealValueWindow& RealWindow() {
  static TRealValueWindow w;
  return w;
}
}  // namespace

void SetAddValueWindow(TAddValueWindow window) { AddWindow() = std::move(window); }
TAddValueWindow CurrentAddValueWindow() {
  return AddWindow();
}
void SetRealValueWindow(TRealValueWindow window) { RealWindow() = std::move(window); }
TRealValueWindow CurrentRealValueWindow() {
  return RealWindow();
}

bool EditSingleAddValue(int Index, std::int32_t& Value, T_Channel* aChannel) {
  TAddValuePrompt p;
  p.Caption = "Change additional value " + std::to_string(Index);
  p.Rule.Mask = ChannelValueMask(aChannel);
  p.Rule.MaxLength = static_cast<int>(p.Rule.Mask.size());
  p.Rule.ValueType = TPictureValueType::Single;
  // The entry offers the value as the number its own mask writes: the
  // channel's display text follows its display format, which may have no
  // places at all (an empty text) where the mask is widened to the range.
  std::string shown = p.Rule.Text(GetChannelValueOfDigits(aChannel, Value));
  // The shown text must be one the field takes; an entry it refuses starts
  // empty rather than unreadable.
  p.Text = p.Rule.CheckText(shown) == TPictureCheck::None ? shown : std::string();
  const std::string offered = p.Text;
  if (!AddWindow() || !AddWindow()(p)) return false;
  // The text offered stands for the raw value itself, not for the digits of
  // its rounded physical value.
  if (p.Text == offered) return true;
  const float entered = static_cast<float>(p.Rule.Value(p.Text).value_or(0.0));
  Value = GetDigitsOfChannelValue(aChannel, entered);
  return true;
}

std::string TRealValuePrompt::Offer() {
  Offered = NumEditWriteDouble(Value, 2);
  return Offered;
}

void TRealValuePrompt::Take(const std::string& text) { NumEditTakeText(Offered, text, Value); }

bool TRealValuePrompt::HoldsNumber(const std::string& text) {
  // A decimal comma reads as the point, as the entry's number does.
  std::string work = text;
  if (const auto comma = work.find(','); comma != std::string::npos) work[comma] = '.';
  double d = 0;
  return NumEditReadWhole(work, d) && std::isfinite(d);
}

bool AskRealValue(const std::string& Caption, const std::string& Prompt, double& Value, bool Preset) {
  TRealValuePrompt p;
  p.Caption = Caption;
  p.Prompt = Prompt;
  p.Preset = Preset;
  p.Value = Preset ? Value : 0;
  const bool ok = RealWindow() ? RealWindow()(p) : false;
  Value = p.Value;
  return ok;
}
