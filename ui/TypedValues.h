#pragma once

#include <optional>
#include <string_view>

namespace tonvale {

// What a typed level or frequency asks for. The forms the command line takes
// come first (base/ValueReading.h), so "-20dB" and "2k" mean in a field what they
// mean in an option (blanks around the value aside); any other text keeps the
// leading-number reading every field has ("12 Hz" is 12, "abc" is 0).

struct TypedLevel {
  // In percent of full scale within [0, 100], as the field and slider show it.
  double percent = 0.0;
  // The level a dBFS text asks for, 10^(dB/20) at most 1, exactly as the
  // command line sets it; none for a percentage, which each screen turns into
  // its generator's level as it always has.
  std::optional<double> linear;
};
TypedLevel typedLevel(std::string_view text);

// In Hz, unclamped: the screen brings it under half the rate.
double typedHertz(std::string_view text);

}  // namespace tonvale
