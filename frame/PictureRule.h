#pragma once
// The rule of a picture entry field: which texts a picture mask takes, how
// long the text may grow, which range its value must lie in, and how the
// value is read and written. Masks: "9" a decimal digit; "i" a decimal digit
// or "-" in the first place; "#" the same, where one "." in the mask allows
// one decimal point with no more places before and after it than the mask
// has there; "K" a hexadecimal digit (a-f taken as A-F); "hh:mm" a time of
// day. Other mask characters stand for themselves. No mask: free text.
#include <cstdint>
#include <optional>
#include <string>

enum class TPictureCheck { None, Mask, Length, Range };
enum class TPictureValueType { Integer, Double, Single, Hex };

class TPictureRule {
 public:
  std::string Mask;
  int MaxLength = 0;  // 0: no limit beyond the mask
  bool HasRange = false;
  double RangeMin = 0, RangeMax = 0;
  // The range is what the value can hold (a 32-bit number): a key that
  // takes the text beyond it is refused, as a key the mask refuses is. Only
  // a text past the end away from zero is refused: more keys never bring it
  // back, while a text short of the other end may still grow into range.
  bool RangeWhileTyping = false;
  TPictureValueType ValueType = TPictureValueType::Double;

  bool operator==(const TPictureRule&) const = default;

  // Whether the whole text may stand in the field (a prefix of a complete
  // entry). With text normalised (hex digits upper case) when taken.
  TPictureCheck CheckText(std::string& text) const;
  // The key typed at the end of text: the refusing check, or None with the
  // key taken (and, in a time, the ":" put in after the hours).
  TPictureCheck TypeKey(std::string& text, char key) const;
  // Leaving the field: Range when the value lies outside the range; the
  // caller then restores the previous content.
  TPictureCheck CheckLeave(const std::string& text) const;

  // The value of a text in the rule's value type, nothing for an
  // unreadable one; and the text of a value.
  std::optional<double> Value(const std::string& text) const;
  std::string Text(double value) const;
  // The value a field holds that was given `offered` as the text of
  // `offeredValue`: that value itself while it shows that text (a value
  // shown rounded is not rebuilt from its rounded text), else the value of
  // what it shows.
  std::optional<double> HeldValue(const std::string& text, const std::string& offered, double offeredValue) const;
};

// A whole number of up to `places` characters ("i" each: digits, a "-" in
// the first place) that takes only what a 32-bit Integer holds.
TPictureRule WholeNumberRule(int places);
