#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonvale::test {

// Where `expected` starts in `heard`, found by its first 32 samples (an MLS of
// order 12 never repeats them); then the whole of it must be there, bit for
// bit.
inline bool holdsExactly(const std::vector<float>& heard, const std::vector<float>& expected) {
  const auto same = [](float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  };
  const auto start =
      std::search(heard.begin(), heard.end(), expected.begin(), expected.begin() + 32, same);
  if (heard.end() - start < static_cast<std::ptrdiff_t>(expected.size())) return false;
  return std::equal(expected.begin(), expected.end(), start, same);
}

}  // namespace tonvale::test
