/*
 * Reads the decimal number at the front of a text in two steps. A scan cuts the text into views of
 * its parts without computing anything; a conversion then gives the digits to std::from_chars and
 * settles what an out-of-range result means. The views point into the caller's text, which must
 * outlive them.
 */
#include "base/LeadingNumber.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace tonvale {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// For "-12.5e3x" the sign sets negative, the parts are "12", "5" and "3", and text is "12.5e3".
LeadingNumber scanLeadingNumber(std::string_view text, bool allowFraction) noexcept {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  LeadingNumber number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  const size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  number.integerDigits = text.substr(start, i - start);
  if (allowFraction && i < text.size() && text[i] == '.') {
    size_t end = i + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    number.fractionDigits = text.substr(i + 1, end - i - 1);
    if (!number.integerDigits.empty() || !number.fractionDigits.empty()) i = end;
  }
  // A lone sign or point ends here, and the sign is dropped too.
  if (number.integerDigits.empty() && number.fractionDigits.empty()) return {};
  if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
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

bool isAboveDoubleRange(const LeadingNumber& number) noexcept {
  // Digits before the point from the first significant one, or minus the
  // zeros after the point before it.
  int64_t magnitude = 0;
  size_t leading = 0;
  while (leading < number.integerDigits.size() && number.integerDigits[leading] == '0') ++leading;
  if (leading < number.integerDigits.size()) {
    // "123.4" gives 3; in the other branch "0.001" gives -2.
    magnitude = static_cast<int64_t>(number.integerDigits.size() - leading);
  } else {
    size_t zeros = 0;
    while (zeros < number.fractionDigits.size() && number.fractionDigits[zeros] == '0') ++zeros;
    if (zeros == number.fractionDigits.size()) return false;  // zero itself
    magnitude = -static_cast<int64_t>(zeros);
  }
  int64_t exponent = 0;
  bool exponentNegative = false;
  for (const char c : number.exponent) {
    if (c == '-') exponentNegative = true;
    if (!isDigit(c)) continue;
    // Stops growing at seven digits, so a long exponent cannot overflow.
    if (exponent < 1000000) exponent = exponent * 10 + (c - '0');  // far past either end
  }
  // "1e400" gives 1 + 400, above the range; "0.001e-400" gives -2 - 400, below it.
  return magnitude + (exponentNegative ? -exponent : exponent) > 0;
}

std::optional<double> finiteValue(const LeadingNumber& number) noexcept {
  if (number.text.empty()) return std::nullopt;
  double value = 0.0;
  // from_chars refuses a leading '+', so text excludes the sign, which is applied at the end.
  const auto [end, error] =
      std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (isAboveDoubleRange(number)) return std::nullopt;
    value = 0.0;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return number.negative ? -value : value;
}

}  // namespace tonvale
