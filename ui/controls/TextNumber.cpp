#include "ui/controls/TextNumber.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

#include "base/SaturatingConversion.h"

namespace tonvale {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The leading number without its sign, split so that a number out of range can
// be told too large from too small.
struct ScannedNumber {
  std::string_view text;  // digits, fraction and exponent; empty when none
  bool negative = false;
  std::string_view integerDigits;
  std::string_view fractionDigits;
  std::string_view exponent;  // with its sign, without the 'e'
};

ScannedNumber scanNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  ScannedNumber number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  const size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  number.integerDigits = text.substr(start, i - start);
  if (i < text.size() && text[i] == '.') {
    size_t end = i + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    number.fractionDigits = text.substr(i + 1, end - i - 1);
    if (!number.integerDigits.empty() || !number.fractionDigits.empty()) i = end;
  }
  if (number.integerDigits.empty() && number.fractionDigits.empty()) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t end = i + 1;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const size_t exponentDigits = end;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end > exponentDigits) {
      number.exponent = text.substr(i + 1, end - i - 1);
      i = end;
    }
  }
  number.text = text.substr(start, i - start);
  return number;
}

// Whether a number that overflowed the double range was too large (rather than
// too small): the power of ten of its first significant digit decides, and the
// range ends lie so far apart that a rough count is enough.
bool isTooLarge(const ScannedNumber& number) {
  int64_t magnitude = 0;
  size_t leading = 0;
  while (leading < number.integerDigits.size() && number.integerDigits[leading] == '0') ++leading;
  if (leading < number.integerDigits.size()) {
    magnitude = static_cast<int64_t>(number.integerDigits.size() - leading);
  } else {
    size_t zeros = 0;
    while (zeros < number.fractionDigits.size() && number.fractionDigits[zeros] == '0') ++zeros;
    magnitude = -static_cast<int64_t>(zeros);
  }
  int64_t exponent = 0;
  bool exponentNegative = false;
  for (char c : number.exponent) {
    if (c == '-') exponentNegative = true;
    if (!isDigit(c)) continue;
    if (exponent < 1000000) exponent = exponent * 10 + (c - '0');  // far past either end
  }
  return magnitude + (exponentNegative ? -exponent : exponent) > 0;
}

}  // namespace

double textDoubleValue(std::string_view text) noexcept {
  const ScannedNumber number = scanNumber(text);
  if (number.text.empty()) return 0.0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = isTooLarge(number) ? std::numeric_limits<double>::max() : 0.0;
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
