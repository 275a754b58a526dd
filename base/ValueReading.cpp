/*
 * Turns the text of a setting into a number, or throws a UsageError that quotes the text and says
 * what is accepted. readLevel and readHertz strip a unit suffix and pass the rest to readDecimal,
 * which reports failure as false; the parse functions on top of them check the range and turn
 * either failure into an exception. parseInteger goes to from_chars directly, so whole numbers
 * never pass through a double. No state is kept between calls, but a parsed frequency still needs
 * checkFrequency once the sample rate is known.
 */
#include "base/ValueReading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/LeadingNumber.h"
#include "base/UsageError.h"

namespace tonvale {
namespace {

[[noreturn]] void refuse(const std::string& option, const std::string& text,
                         const std::string& accepted) {
  refuseValue(option, text, accepted);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes `suffix` (lower case) from the end of `text` in any letter case.
bool stripSuffix(std::string& text, const std::string& suffix) {
  // The text is cut only after the whole suffix has matched, so a false return leaves it intact
  // and a caller can go on to try another suffix.
  if (text.size() < suffix.size()) return false;
  const size_t start = text.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (lower(text[start + i]) != suffix[i]) return false;
  }
  text.resize(start);
  return true;
}

// The shortest text that reads back as `value`, in plain decimal notation
// wherever a person would write it so.
std::string shortestText(double value) {
  std::array<char, 64> buffer{};
  const double magnitude = std::fabs(value);
  // Fixed notation is kept to this range so that the result fits the buffer: 1e300 written out
  // would need 301 digits, while the general form stays short.
  const auto format =
      magnitude >= 1e-9 && magnitude < 1e16 ? std::chars_format::fixed : std::chars_format::general;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
  std::string text(buffer.data(), result.ptr);
  // "1e+300" as a person writes it: "1e300".
  const size_t exponent = text.find("e+");
  if (exponent != std::string::npos) text.erase(exponent + 1, 1);
  return text;
}

}  // namespace

std::string echoed(const std::string& text) {
  constexpr size_t kLongestWhole = 64;
  constexpr size_t kShownStart = 40;
  // Characters, not bytes: a UTF-8 continuation byte starts none.
  auto startsCharacter = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  size_t characters = 0;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (!startsCharacter(text[i])) continue;
    // The cut falls on the first byte of the 41st character, so a multi-byte character is never
    // split. A text of 41 to 64 characters sets it too, but is returned whole below.
    if (characters == kShownStart) cut = i;
    ++characters;
  }
  if (characters <= kLongestWhole) return text;
  return text.substr(0, cut) + "... (" + std::to_string(characters) + " characters)";
}

void refuseValue(const std::string& option, const std::string& text, const std::string& accepted) {
  throw UsageError(option + ": '" + echoed(text) + "' is not accepted; " + accepted);
}

bool readDecimal(const std::string& text, double& value) {
  // The leading number, when it is the whole text: no blank before it (which
  // the leading reading skips), nothing after it. Read as from_chars reads,
  // never as the locale's strtod would.
  if (text.empty() || (text.front() != '+' && text.front() != '-' && text.front() != '.' &&
                       !isDigit(text.front()))) {
    return false;
  }
  const LeadingNumber number = scanLeadingNumber(text, true);
  // The number has to end exactly where the text ends, which refuses "12x" and "12 ".
  if (number.text.empty() || number.text.data() + number.text.size() != text.data() + text.size()) {
    return false;
  }
  const std::optional<double> finite = finiteValue(number);
  if (!finite) return false;
  // Written only once every check has passed, so on false the caller's value is unchanged.
  value = *finite;
  return true;
}

double LevelText::linearLevel() const {
  // For example, -20 dB gives 10^-1 = 0.1, and 50 percent gives 0.5.
  return decibels ? std::pow(10.0, number / 20.0) : number * 0.01;
}

bool readLevel(const std::string& text, LevelText& level) {
  std::string number = text;
  // At most one unit is removed: "%" is tried only when no dB suffix was found, so "50%dB" leaves
  // "50%" and is refused. The flag is set even when the number then fails to read.
  level.decibels = stripSuffix(number, "dbfs") || stripSuffix(number, "db");
  if (!level.decibels) stripSuffix(number, "%");
  return readDecimal(number, level.number);
}

bool readHertz(const std::string& text, double& hertz) {
  std::string number = text;
  // Hz goes first because the k stands before it: "2.5kHz" becomes "2.5k", then "2.5", then
  // "2.5e3", which reads as 2500. A lone "k" becomes "e3", which readDecimal refuses for its first
  // character.
  stripSuffix(number, "hz");
  if (stripSuffix(number, "k")) {
    // An exponent of its own and a k would be two exponents.
    if (number.find_first_of("eE") != std::string::npos) return false;
    number += "e3";
  }
  return readDecimal(number, hertz);
}

double parseLevel(const std::string& option, const std::string& text) {
  static const char* const kAccepted =
      "a level is 0 to 1000 (percent of full scale: 50 or 50%) or at most +20dB (dBFS: -20dB, "
      "-20dBFS)";
  LevelText level;
  if (!readLevel(text, level)) refuse(option, text, kAccepted);
  // Both upper limits are the same linear level, 10: 10^(20/20) and 1000 x 0.01. Decibels need no
  // lower limit, since a negative figure only brings the level nearer to 0.
  if (level.decibels ? level.number > 20.0 : level.number < 0.0 || level.number > 1000.0) {
    refuse(option, text, kAccepted);
  }
  return level.linearLevel();
}

double parsePan(const std::string& option, const std::string& text) {
  // The range is checked in the units the user typed, so a refusal quotes those; only then is it
  // scaled, -50 becoming -0.5.
  return parseNumber(option, text, -100.0, 100.0,
                     "a pan is -100 (channel 1 only) to 100 (channel 2 only)") *
         0.01;
}

double parseFrequency(const std::string& option, const std::string& text) {
  double hertz = 0.0;
  if (!readHertz(text, hertz) || hertz < 0.0) {
    refuse(option, text,
           "a frequency is 0 Hz up to half the sample rate, written as 1000, 1k, 2.5k or 1kHz");
  }
  return hertz;
}

int parseSampleRate(const std::string& option, const std::string& text) {
  double hertz = 0.0;
  // "44.1k" is read as 44.1e3, exactly 44100, so it passes the whole-number test, while "44.1005k"
  // gives 44100.5 and is refused. The upper limit also keeps the cast to int in range.
  if (!readHertz(text, hertz) || hertz != std::floor(hertz) || hertz < 1000.0 || hertz > 768000.0) {
    refuse(option, text,
           "a rate is a whole number of Hz from 1000 to 768000, written as 48000, 44.1k or 96kHz");
  }
  return static_cast<int>(hertz);
}

double parseNumber(const std::string& option, const std::string& text, double minimum,
                   double maximum, const std::string& range) {
  double value = 0.0;
  if (!readDecimal(text, value)) refuse(option, text, range);
  if (value < minimum || value > maximum) {
    const bool above = value > maximum;
    throw UsageError(option + ": " + echoed(text) + " is " + (above ? "more" : "less") + " than " +
                     formatValue(above ? maximum : minimum) + ", the " +
                     (above ? "most" : "least") + " it takes; " + range);
  }
  return value;
}

int64_t parseInteger(const std::string& option, const std::string& text, int64_t minimum,
                     int64_t maximum) {
  const std::string accepted =
      "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
  // One optional sign, then digits only. from_chars takes a minus but no plus.
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const bool plus = first != last && *first == '+';
  if (plus) ++first;
  const char* digits = first;
  if (!plus && digits != last && *digits == '-') ++digits;
  // Refuses an empty text and a lone sign, and also "+-5", which from_chars would otherwise read
  // as -5 once the plus is skipped.
  if (digits == last || !isDigit(*digits)) refuse(option, text, accepted);
  int64_t value = 0;
  const auto result = std::from_chars(first, last, value);
  // from_chars stops at the first character it can't use, so the end pointer catches "12x"; the
  // error code catches a number too large for 64 bits.
  if (result.ec != std::errc() || result.ptr != last || value < minimum || value > maximum) {
    refuse(option, text, accepted);
  }
  return value;
}

void refuseChoice(const std::string& option, const std::string& text,
                  const std::vector<const char*>& names) {
  std::string accepted = "one of";
  for (size_t i = 0; i < names.size(); ++i)
    accepted += (i == 0 ? " " : ", ") + std::string(names[i]);
  refuse(option, text, accepted);
}

void checkFrequency(const std::string& option, double hertz, double sampleRate, bool given) {
  // Both ends are allowed: at 48000 Hz, 24000 passes. NaN fails these comparisons and so goes on
  // to be refused.
  if (hertz >= 0.0 && hertz <= sampleRate / 2.0) return;
  const std::string highest = formatValue(sampleRate / 2.0) + " Hz (half the sample rate)";
  if (!given) {
    throw UsageError(option + ": its default, " + formatValue(hertz) + " Hz, is out of range at " +
                     formatValue(sampleRate) + " Hz; give " + option + " up to " + highest);
  }
  throw UsageError(option + ": " + formatValue(hertz) + " Hz is out of range at " +
                   formatValue(sampleRate) + " Hz; a frequency is 0 to " + highest);
}

std::string formatValue(double value, int significant) {
  // Negative zero equals 0.0, so it prints without its sign.
  if (value == 0.0 || !std::isfinite(value)) return value == 0.0 ? "0" : "?";
  if (significant > 0) {
    std::array<char, 64> rounded{};
    // The exponent form puts one digit before the point, hence the minus one: 1234.5 at 3 digits
    // becomes "1.23e+03", which reads back as 1230. snprintf and strtod follow the same C locale,
    // so the point written is the one read.
    std::snprintf(rounded.data(), rounded.size(), "%.*e", significant - 1, value);
    value = std::strtod(rounded.data(), nullptr);
  }
  return shortestText(value);
}

std::string countOf(int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace tonvale
