/*
 * Turns JSON values into integers, floats and flags, whatever type they were stored as. Each
 * getter picks a conversion by the stored type: texts go through a scan for a leading number, or
 * for flags a look at the first telling character, and numbers are brought into the range of the
 * result. Values that have no such reading give zero or false rather than an error. A separate
 * test groups types into kinds, so that a caller can tell whether a stored value may replace a
 * default.
 */
#include "platform/settings/SettingsValue.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "base/LeadingNumber.h"
#include "base/SaturatingConversion.h"

namespace tonvale {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

int32_t integerFromText(std::string_view text) {
  const LeadingNumber number = scanLeadingNumber(text, false);
  const std::string_view digits = number.integerDigits;
  const bool negative = number.negative;
  // Accumulate in int64 and stop growing once past the int32 range: saturation.
  int64_t magnitude = 0;
  for (char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    // Stopping here keeps the next multiplication far from the int64 limit, and the result is
    // beyond int32 with either sign. "99999999999" stops after ten digits at 9999999999 and is
    // then held to 2147483647.
    if (magnitude > int64_t{1} << 32) break;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double doubleFromText(std::string_view text) {
  const LeadingNumber number = scanLeadingNumber(text, true);
  if (number.text.empty()) return 0.0;
  double value = 0.0;
  const auto result =
      std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
  // "1e999" lies above the range and reads infinity; "1e-999" lies below it and reads 0.
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here; the digits say which way it fell.
    value = isAboveDoubleRange(number) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  return number.negative ? -value : value;
}

// Beyond the float range a plain cast is undefined; the store reads infinity.
float floatFromDouble(double value) {
  // A NaN fails both comparisons and passes through the cast as a NaN.
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Looks at one character after the blanks, one optional sign and the zeros. "-007" stops at the 7
// and reads true; "0.5" stops at the point and reads false; "000" runs out and reads false.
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
  // Unsigned values are compared as unsigned: read as int64, one above the int64 range would turn
  // negative and be held to the wrong end.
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

// Flags count as numbers, so a stored true can stand for a registered 1. Null falls to kNone and
// so matches none of the four real kinds.
Kind kindOf(const SettingsValue& value) {
  if (value.is_number() || value.is_boolean()) return Kind::kNumber;
  if (value.is_string()) return Kind::kText;
  if (value.is_array()) return Kind::kList;
  if (value.is_object()) return Kind::kDictionary;
  return Kind::kNone;
}

}  // namespace

int32_t settingsInteger(const SettingsValue& value) {
  // is_number_integer() is true for signed and unsigned integers alike; integerFromInteger tells
  // them apart.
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
  // Must come before the signed test, which an unsigned value would also pass.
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
