#include "ui/qt/FrequencySteps.h"

#include <cmath>
#include <cstdint>

namespace tonvale {

namespace {

constexpr double kLowestStep = 1.0;
constexpr double kOnSeries = 1.015;
// A decade's preferred thirds, in hundredths of its first.
constexpr int64_t kThirds[10] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800};

// The k-th preferred frequency, k = 0 being 1 Hz: the double nearest the
// decimal value, from whole numbers alone.
double preferred(int64_t k) {
  const int64_t decade = k >= 0 ? k / 10 : -((-k + 9) / 10);
  const int64_t hundredths = kThirds[k - decade * 10];
  const int64_t exponent = decade - 2;
  return exponent >= 0 ? static_cast<double>(hundredths) * std::pow(10.0, exponent)
                       : static_cast<double>(hundredths) / std::pow(10.0, -exponent);
}

}  // namespace

double octaveStep(double hertz, bool up) {
  if (up && !(hertz >= kLowestStep)) return kLowestStep;
  return up ? hertz * 2.0 : hertz * 0.5;
}

double thirdOctaveStep(double hertz, bool up) {
  if (up && !(hertz >= kLowestStep)) return kLowestStep;
  if (!(hertz > 0.0) || !std::isfinite(hertz)) return hertz;
  const auto near = static_cast<int64_t>(std::floor(10.0 * std::log10(hertz)));
  if (up) {
    int64_t k = near - 2;
    while (preferred(k) <= hertz * kOnSeries) ++k;
    return preferred(k);
  }
  int64_t k = near + 2;
  while (preferred(k) >= hertz / kOnSeries) --k;
  return preferred(k);
}

}  // namespace tonvale
