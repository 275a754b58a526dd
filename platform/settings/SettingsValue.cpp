#include "platform/settings/SettingsValue.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "base/SaturatingConversion.h"

namespace tonvale {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

// The number a text starts with, after blanks: its digits, with a fraction and
// an exponent when `allowFraction`, without the sign, which goes to `negative`.
// Empty when the text does not start with a number.
std::string_view leadingNumber(std::string_view text, bool allowFraction, bool& negative) {
  text = skipBlanks(text);
  size_t i = 0;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  size_t digits = i - start;
  if (allowFraction && i < text.size() && text[i] == '.') {
    size_t end = i + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    digits += end - i - 1;
    if (digits > 0) i = end;
  }
  if (digits == 0) return {};
  if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t end = i + 1;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const size_t exponentStart = end;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end > exponentStart) i = end;  // "2e" is the number 2 followed by text
  }
  return text.substr(start, i - start);
}

int32_t integerFromText(std::string_view text) {
  bool negative = false;
  const std::string_view digits = leadingNumber(text, false, negative);
  // Accumulate in int64 and stop growing once past the int32 range: saturation.
  int64_t magnitude = 0;
  for (char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{1} << 32) break;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Whether a number (digits, a fraction, an exponent) is below 1 in magnitude:
// the place of its first significant digit plus its exponent is negative. Only
// asked of a number beyond the range of a double, which is either far below 1
// ("0.000...1", "1e-400") or far above it, so the exponent may saturate.
bool isBelowOne(std::string_view number) {
  const size_t exponentMark = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, exponentMark);
  int64_t exponent = 0;
  if (exponentMark != std::string_view::npos) {
    std::string_view digits = number.substr(exponentMark + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t{1} << 40);
    if (negative) exponent = -exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return true;  // all zeros
  // The place of the first significant digit: 0 for units, -1 for tenths.
  const int64_t place = first < point ? static_cast<int64_t>(point - first) - 1
                                      : -static_cast<int64_t>(first - point);
  return place + exponent < 0;
}

double doubleFromText(std::string_view text) {
  bool negative = false;
  const std::string_view number = leadingNumber(text, true, negative);
  if (number.empty()) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here; the digits say which way it fell.
    value = isBelowOne(number) ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -value : value;
}

// Beyond the float range a plain cast is undefined; the store reads infinity.
float floatFromDouble(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

bool boolFromText(std::string_view text) {
  text = skipBlanks(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int32_t integerFromInteger(const SettingsValue& value) {
  if (value.is_number_unsigned()) {
    const uint64_t unsignedValue = value.get<uint64_t>();
    return unsignedValue > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(unsignedValue);
  }
  const int64_t signedValue = value.get<int64_t>();
  if (signedValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (signedValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(signedValue);
}

enum class Kind { kNumber, kText, kList, kDictionary, kNone };

Kind kindOf(const SettingsValue& value) {
  if (value.is_number() || value.is_boolean()) return Kind::kNumber;
  if (value.is_string()) return Kind::kText;
  if (value.is_array()) return Kind::kList;
  if (value.is_object()) return Kind::kDictionary;
  return Kind::kNone;
}

}  // namespace

int32_t settingsInteger(const SettingsValue& value) {
  if (value.is_number_integer()) return integerFromInteger(value);
  if (value.is_number_float()) return truncToInt32(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return integerFromText(value.get_ref<const std::string&>());
  return 0;
}

float settingsFloat(const SettingsValue& value) {
  if (value.is_number()) return floatFromDouble(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
  if (value.is_string()) {
    return floatFromDouble(doubleFromText(value.get_ref<const std::string&>()));
  }
  return 0.0f;
}

bool settingsBool(const SettingsValue& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_unsigned()) return value.get<uint64_t>() != 0;
  if (value.is_number_integer()) return value.get<int64_t>() != 0;
  if (value.is_number_float()) return value.get<double>() != 0.0;
  if (value.is_string()) return boolFromText(value.get_ref<const std::string&>());
  return false;
}

bool sameSettingsKind(const SettingsValue& stored, const SettingsValue& registered) {
  return kindOf(stored) == kindOf(registered);
}

}  // namespace tonvale
