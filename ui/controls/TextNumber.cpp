#include "ui/controls/TextNumber.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

#include "base/LeadingNumber.h"
#include "base/SaturatingConversion.h"

namespace tonvale {

double textDoubleValue(std::string_view text) noexcept {
  const LeadingNumber number = scanLeadingNumber(text, true);
  if (number.text.empty()) return 0.0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = isAboveDoubleRange(number) ? std::numeric_limits<double>::max() : 0.0;
  } else if (error != std::errc()) {
    return 0.0;
  }
  return number.negative ? -value : value;
}

float textFloatValue(std::string_view text) noexcept {
  const double value = textDoubleValue(text);
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::max();
  if (value < -kLargest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

int32_t textIntValue(std::string_view text) noexcept {
  return truncToInt32(textDoubleValue(text));
}

}  // namespace tonvale
