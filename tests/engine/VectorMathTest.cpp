#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/VectorMath.h"

namespace tonvale {
namespace {

// Phases as the generators hand them over: within a few turns, negative after
// a placement, huge late in a long sweep; and the values where a sine turns.
std::vector<double> sineArguments() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1e-300,
                                -1e-300,
                                1e-9,
                                M_PI,
                                -M_PI,
                                M_PI_2,
                                6.28318530717959,
                                1e5,
                                6.5e7,
                                1e15,
                                -1e22,
                                std::numeric_limits<double>::infinity(),
                                std::nan("")};
  std::mt19937_64 random(20240919);
  std::uniform_real_distribution<double> turns(-20.0, 20.0);
  std::uniform_real_distribution<double> far(0.0, 1e8);
  for (int i = 0; i < 20000; ++i) values.push_back(i % 4 == 0 ? far(random) : turns(random));
  return values;
}

// Exponents as the logarithmic sweep forms them: ln r times a fraction of the
// sweep, for ratios up to 2.4e10 either way.
std::vector<double> expArguments() {
  std::vector<double> values = {0.0, -0.0, 1e-300, 1.0, -1.0, 24.0, -24.0, 700.0, -745.0};
  std::mt19937_64 random(20240920);
  std::uniform_real_distribution<double> exponent(-24.0, 24.0);
  for (int i = 0; i < 20000; ++i) values.push_back(exponent(random));
  return values;
}

uint64_t bitsOf(double x) {
  return std::bit_cast<uint64_t>(x);
}

// Ulps between two finite doubles of one sign, by their ordered bit patterns.
double ulpsApart(double a, double b) {
  const auto ordered = [](double x) {
    const auto bits = static_cast<int64_t>(bitsOf(x));
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
  };
  return std::fabs(static_cast<double>(ordered(a) - ordered(b)));
}

using Function = void (*)(VectorPath, double*, int32_t);

struct Case {
  const char* name;
  Function function;
  long double (*exact)(long double);
  std::vector<double> arguments;
};

TEST(VectorMath, EveryPathGivesTheSameBitsWithinOneUlp) {
  const Case cases[] = {
      {"sine", sineInPlace, [](long double x) { return std::sin(x); }, sineArguments()},
      {"exp", expInPlace, [](long double x) { return std::exp(x); }, expArguments()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> baseline = c.arguments;
    c.function(VectorPath::kBaseline, baseline.data(), static_cast<int32_t>(baseline.size()));
    if (isAvailable(VectorPath::kAvx2)) {
      // Odd lengths too: the last values go through the lanes another way.
      for (const std::size_t length : {c.arguments.size(), std::size_t{1}, std::size_t{7}}) {
        std::vector<double> wide(c.arguments.begin(),
                                 c.arguments.begin() + static_cast<std::ptrdiff_t>(length));
        c.function(VectorPath::kAvx2, wide.data(), static_cast<int32_t>(length));
        for (std::size_t i = 0; i < length; ++i) {
          ASSERT_EQ(bitsOf(wide[i]), bitsOf(baseline[i])) << c.arguments[i];
        }
      }
    }
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      const double x = c.arguments[i];
      const auto exact = static_cast<double>(c.exact(x));
      if (!std::isfinite(exact) || std::fabs(exact) < 1e-300) {
        EXPECT_EQ(std::isnan(baseline[i]), std::isnan(exact)) << x;
        continue;
      }
      // One ulp of the library, and half an ulp for rounding the long double.
      EXPECT_LE(ulpsApart(baseline[i], exact), 1.5) << x;
    }
  }
}

}  // namespace
}  // namespace tonvale
