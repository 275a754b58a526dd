/*
 * Reads option texts into numbers, taking the whole text or nothing: a leading space, stray
 * characters at the end or a value out of range ends in a UsageError that names the option.
 * readDouble does the strict reading for real numbers, and refuse words the message about a text.
 * Levels and pans come back as factors rather than percent.
 */
#include "cli/ValueParsing.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

[[noreturn]] void refuse(const std::string& option, const std::string& text,
                         const std::string& accepted) {
  throw UsageError(option + ": '" + text + "' is not accepted; " + accepted);
}

// The whole text as a finite double, or false.
bool readDouble(const std::string& text, double& value) {
  // strtod would skip leading white space by itself, so it is refused beforehand.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // errno catches an overflow such as 1e999, the end pointer a rest as in 5x, and isfinite the
  // words inf and nan, which strtod reads without error. A NaN would pass the callers' range
  // checks, since its comparisons are false.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// A stream drops trailing zeros, where std::to_string would give 22050.000000.
std::string formatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

double parseLevel(const std::string& option, const std::string& text) {
  static const char* const kAccepted =
      "a level is 0 to 1000 (percent of full scale) or at most +20dB (dBFS, e.g. -20dB)";
  std::string number = text;
  bool decibels = false;
  // Longer than the suffix itself, so that a bare dB stays whole and is refused as no number.
  if (number.size() > 2) {
    const std::string suffix = number.substr(number.size() - 2);
    if (suffix == "dB" || suffix == "db" || suffix == "DB") {
      decibels = true;
      number.resize(number.size() - 2);
    }
  }
  double value = 0.0;
  if (!readDouble(number, value)) refuse(option, text, kAccepted);
  if (decibels) {
    // +20 dB is a factor of 10, the same ceiling as 1000 percent. There is no lower bound, since a
    // very negative level only nears 0.
    if (value > 20.0) refuse(option, text, kAccepted);
    return std::pow(10.0, value / 20.0);
  }
  if (value < 0.0 || value > 1000.0) refuse(option, text, kAccepted);
  return value * 0.01;
}

double parsePan(const std::string& option, const std::string& text) {
  return parseNumber(option, text, -100.0, 100.0,
                     "a pan is -100 (channel 1 only) to 100 (channel 2 only)") *
         0.01;
}

double parseNumber(const std::string& option, const std::string& text, double minimum,
                   double maximum, const std::string& range) {
  double value = 0.0;
  if (!readDouble(text, value) || value < minimum || value > maximum) {
    refuse(option, text, range);
  }
  return value;
}

long long parseInteger(const std::string& option, const std::string& text, long long minimum,
                       long long maximum) {
  const std::string accepted =
      "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
  if (text.empty()) refuse(option, text, accepted);
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // strtoll stops at the first character that is not a digit, so 1.5 and 1e3 leave a rest and are
  // refused. front() relies on the empty text having been refused above.
  if (errno != 0 || end != text.c_str() + text.size() ||
      std::isspace(static_cast<unsigned char>(text.front())) || value < minimum ||
      value > maximum) {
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

// Both ends are allowed: at a rate of 44100, 0 and 22050 pass.
void checkFrequency(const std::string& option, double hertz, double sampleRate) {
  if (hertz < 0.0 || hertz > sampleRate / 2.0) {
    throw UsageError(option + ": " + formatNumber(hertz) +
                     " Hz is out of range; a frequency is 0 to " + formatNumber(sampleRate / 2.0) +
                     " Hz (half the sample rate)");
  }
}

}  // namespace tonvale::cli
