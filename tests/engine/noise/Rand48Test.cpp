#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/noise/Rand48.h"

namespace tonvale {
namespace {

// The C library's erand48 on the same 48-bit state is the reference: same rule,
// same conversion to [0, 1), and the state drand48 uses when never seeded.
TEST(Rand48, MatchesTheCLibraryFromTheUnseededState) {
  unsigned short xsubi[3] = {0x330E, 0xABCD, 0x1234};  // least significant 16 bits first
  Rand48 draws;
  for (int i = 0; i < 100000; ++i) {
    const double expected = erand48(xsubi);
    ASSERT_EQ(draws.next(), expected) << "draw " << i;
  }
}

// srand48 is the reference for a seed: the same stream from the same seed,
// across the whole 32-bit range; the unseeded state is one of these seeds.
TEST(Rand48, SeededMatchesSrand48) {
  for (const uint32_t seed : {0U, 1U, 42U, 0x1234ABCDU, 4294967295U}) {
    srand48(static_cast<long>(seed));
    Rand48 draws = Rand48::seeded(seed);
    for (int i = 0; i < 1000; ++i) {
      const double expected = drand48();
      ASSERT_EQ(draws.next(), expected) << "seed " << seed << ", draw " << i;
    }
  }
  EXPECT_EQ(Rand48::seeded(0x1234ABCDU).state(), Rand48::kDefaultState);
}

TEST(Rand48, StaysWithinTheHalfOpenUnitInterval) {
  // State 0 steps to 0xB, the smallest value the rule can give after one step;
  // the largest state 2^48 - 1 must still map below 1.
  Rand48 fromZero(0);
  EXPECT_EQ(fromZero.next(), 11.0 * 0x1p-48);
  // The state before 2^48 - 1: solve a * x + c = -1 (mod 2^48) with a's inverse.
  const uint64_t mask = (uint64_t{1} << 48) - 1;
  uint64_t inverse = 1;  // Newton's iteration for the inverse of an odd number
  for (int i = 0; i < 6; ++i) inverse *= 2 - 0x5DEECE66DULL * inverse;
  const uint64_t before = (inverse * (mask - 0xB)) & mask;
  Rand48 toTop(before);
  const double top = toTop.next();
  EXPECT_EQ(toTop.state(), mask);
  EXPECT_LT(top, 1.0);
  EXPECT_EQ(top, 1.0 - 0x1p-48);
}

}  // namespace
}  // namespace tonvale
