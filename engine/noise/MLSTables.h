#pragma once

#include <cstdint>

namespace tonvale {

// One maximum-length sequence of order N (5 .. 20): 2^N bits packed into 2^(N-5)
// words, bit k in bit (k mod 32) of word k / 32 (bit 0 the least significant).
// Bits 0 .. 2^N - 2 are one period; the last bit of the last word is a 0 that
// pads the table to whole words and only ever plays as the appended zero.
struct MLSTable {
  const uint32_t* words;
  uint32_t wordCount;  // 2^(N-5)
  int32_t order;       // N
};

inline constexpr int32_t kMLSMinimumOrder = 5;
inline constexpr int32_t kMLSMaximumOrder = 20;
inline constexpr int32_t kMLSOrderCount = kMLSMaximumOrder - kMLSMinimumOrder + 1;

// main thread; the table of order index + 5 (index 0 is order 5, 15 is order 20),
// or none for an index outside 0 .. 15. The sixteen tables (MLSint5 .. MLSint20,
// 262140 bytes) are generated from their shift-register rule once, by the first
// call, and stay constant for the rest of the run; a reader on another thread
// may use a table once it has been handed over through an atomic.
const MLSTable* mlsTable(int32_t orderIndex) noexcept;

}  // namespace tonvale
