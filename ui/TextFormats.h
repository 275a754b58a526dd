#pragma once

#include <string>

namespace tonvale {

// The texts the screens show their numbers in. Each is the printf format the
// screens have always used ("%1.3f Hz", "%1.3f %%"), but written with the point
// in every locale, so a shown number reads back as the same number.

// "%1.<decimals>f".
std::string fixedText(double value, int decimals);
// Below 1000 Hz "%1.3f Hz", below 10000 Hz "%1.2f Hz", else "%1.1f Hz"; the
// range is chosen by the unrounded value, so 999.9996 shows "1000.000 Hz".
std::string frequencyText(double hertz);
// "%1.<decimals>f %%" of a value in percent.
std::string percentText(double percent, int decimals = 3);
// "%1.2fº": the character after the number is U+00BA, the masculine ordinal
// indicator, which the screens have always shown for degrees.
std::string relativePhaseText(double degrees);

}  // namespace tonvale
