/*
 * Turns typed text into a double, a float or an int32. The float and integer readings both start
 * from the double one, so all three agree on where the number ends.
 */
#include "ui/controls/TextNumber.h"

#include <limits>
#include <optional>

#include "base/LeadingNumber.h"
#include "base/SaturatingConversion.h"

namespace tonvale {

double textDoubleValue(std::string_view text) noexcept {
  const LeadingNumber number = scanLeadingNumber(text, true);
  if (number.text.empty()) return 0.0;
  if (const std::optional<double> value = finiteValue(number)) return *value;
  // Beyond the range: the largest double of the number's sign.
  return number.negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

float textFloatValue(std::string_view text) noexcept {
  const double value = textDoubleValue(text);
  // Compared as doubles, because converting a value outside float's range to float is undefined:
  // 1e39 is caught here and gives the largest float.
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::max();
  if (value < -kLargest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

int32_t textIntValue(std::string_view text) noexcept {
  return truncToInt32(textDoubleValue(text));
}

}  // namespace tonvale
