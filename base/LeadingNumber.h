#pragma once

#include <optional>
#include <string_view>

namespace tonvale {

// The decimal number a text starts with, as both typed values and stored
// settings are read: after blanks, an optional sign, digits, and (when a
// fraction is allowed) an optional fraction (".5" and "5." are numbers) and an
// optional exponent ("2e" is the number 2 followed by other text). Whatever
// follows is left alone. The point is always ".", in every locale.
struct LeadingNumber {
  std::string_view text;  // digits, fraction and exponent, no sign; empty when none
  bool negative = false;
  std::string_view integerDigits;
  std::string_view fractionDigits;
  std::string_view exponent;  // with its sign, without the 'e'
};

LeadingNumber scanLeadingNumber(std::string_view text, bool allowFraction) noexcept;

// Whether a number too far from 1 for a double lies above the range rather
// than below it: the power of ten of its first significant digit decides, and
// the ends of the range lie so far apart that a rough count is enough.
bool isAboveDoubleRange(const LeadingNumber& number) noexcept;

// The number as a double, sign and all, correctly rounded: one too small for a
// double reads 0 of its sign, one too large (or no number at all) reads none.
std::optional<double> finiteValue(const LeadingNumber& number) noexcept;

}  // namespace tonvale
