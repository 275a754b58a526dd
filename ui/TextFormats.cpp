#include "ui/TextFormats.h"

#include <charconv>
#include <system_error>

namespace tonvale {

std::string fixedText(double value, int decimals) {
  // Room for the largest double in fixed notation (309 digits) with its sign,
  // point and decimals.
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  return {buffer, end};
}

std::string frequencyText(double hertz) {
  int decimals = 1;
  if (hertz < 1000.0) {
    decimals = 3;
  } else if (hertz < 10000.0) {
    decimals = 2;
  }
  return fixedText(hertz, decimals) + " Hz";
}

std::string percentText(double percent, int decimals) {
  return fixedText(percent, decimals) + " %";
}

std::string relativePhaseText(double degrees) {
  return fixedText(degrees, 2) + "\u00BA";
}

}  // namespace tonvale
