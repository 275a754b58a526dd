#include "engine/noise/MLSTables.h"

#include <array>
#include <bit>
#include <cstddef>

namespace tonvale {
namespace {

// The feedback taps of each order: s[k] is the exclusive or of s[k - t] over the
// taps t, a maximal recurrence (period 2^N - 1) for every order listed.
// Unused tap slots are 0 and skipped.
struct OrderTaps {
  int32_t order;
  int32_t taps[4];
};

constexpr OrderTaps kTaps[kMLSOrderCount] = {
    {5, {3, 5}},          {6, {5, 6}},          {7, {4, 7}},
    {8, {4, 5, 6, 8}},    {9, {5, 9}},          {10, {7, 10}},
    {11, {9, 11}},        {12, {6, 8, 11, 12}}, {13, {9, 10, 12, 13}},
    {14, {4, 8, 13, 14}}, {15, {14, 15}},       {16, {4, 13, 15, 16}},
    {17, {14, 17}},       {18, {11, 18}},       {19, {13, 14, 18, 19}},
    {20, {17, 20}},
};

// Words of all sixteen tables: 2^0 + 2^1 + ... + 2^15.
constexpr std::size_t kTotalWords = (std::size_t{1} << kMLSOrderCount) - 1;

class MLSTableSet {
 public:
  MLSTableSet() noexcept {
    std::size_t offset = 0;
    for (int32_t index = 0; index < kMLSOrderCount; ++index) {
      const uint32_t wordCount = uint32_t{1} << index;
      uint32_t* words = words_.data() + offset;
      generate(kTaps[index], words);
      tables_[static_cast<std::size_t>(index)] = {words, wordCount, kTaps[index].order};
      offset += wordCount;
    }
  }

  const MLSTable& table(int32_t index) const noexcept {
    return tables_[static_cast<std::size_t>(index)];
  }

 private:
  // N - 1 ones, a zero, then the recurrence up to bit 2^N - 2; the padding bit
  // 2^N - 1 stays 0 (the words start cleared). `history` holds the last N bits,
  // s[k - t] in its bit t - 1, so each new bit is the parity of the tapped ones.
  static void generate(const OrderTaps& rule, uint32_t* words) noexcept {
    const auto order = static_cast<uint32_t>(rule.order);
    const uint32_t period = (uint32_t{1} << order) - 1;
    const uint32_t window = (uint32_t{1} << order) - 1;
    uint32_t tapMask = 0;
    for (int32_t tap : rule.taps) {
      if (tap != 0) tapMask |= uint32_t{1} << (tap - 1);
    }
    for (uint32_t k = 0; k + 1 < order; ++k) words[k >> 5] |= uint32_t{1} << (k & 31u);
    uint32_t history = window - 1;  // s[N-1] = 0 in bit 0, the ones above it
    for (uint32_t k = order; k < period; ++k) {
      const auto value = static_cast<uint32_t>(std::popcount(history & tapMask) & 1);
      words[k >> 5] |= value << (k & 31u);
      history = ((history << 1) | value) & window;
    }
  }

  std::array<uint32_t, kTotalWords> words_{};
  std::array<MLSTable, kMLSOrderCount> tables_{};
};

}  // namespace

const MLSTable* mlsTable(int32_t orderIndex) noexcept {
  if (orderIndex < 0 || orderIndex >= kMLSOrderCount) return nullptr;
  // Built in place in static storage on the first selection (a few milliseconds);
  // the language makes that first construction safe if two threads meet here.
  static const MLSTableSet tables;
  return &tables.table(orderIndex);
}

}  // namespace tonvale
