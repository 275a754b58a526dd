#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/noise/ReferencePowers.h"

namespace tonvale {
namespace {

using Complex = std::complex<double>;

// The recursive reference must agree with the definition before anything is
// judged by it: lengths with small, mixed, large and prime factors. Double
// precision keeps both within about 1e-12 of the outputs' size (sqrt(n) for
// unit-scale random inputs) at these lengths.
TEST(ReferenceSpectrum, RecursiveTransformMatchesTheDefinition) {
  // A fresh seed each run, or TONVALE_TEST_SEED to repeat a failing one.
  const char* fixed = std::getenv("TONVALE_TEST_SEED");
  const auto seed = fixed != nullptr ? static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10))
                                     : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (std::size_t n : {1, 2, 3, 7, 74, 240, 257, 1000, 1369, 2048}) {
    std::vector<Complex> x(n);
    for (Complex& value : x) value = {uniform(random), uniform(random)};
    const std::vector<Complex> want = test::directDft(x);
    const std::vector<Complex> got = test::referenceDft(x);
    const double scale = std::sqrt(static_cast<double>(n));
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_LE(std::abs(got[k] - want[k]), 1e-12 * scale) << "n " << n << " bin " << k;
    }
  }
}

}  // namespace
}  // namespace tonvale
