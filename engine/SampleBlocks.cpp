#include "engine/SampleBlocks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/SampleConversion.h"

namespace tonvale {
namespace {

// What the two channels take: a block of unit values and the gain that
// multiplies them (1 for values already at their channel's level).
struct Source {
  const double* values1;
  double gain1;
  const double* values2;
  double gain2;
};

// One frame of one channel the one-by-one way.
inline void addOne(double value, double gain, int32_t& sample) noexcept {
  sample = saturatingAdd(sample, sampleFromUnit(gain * value));
}

void addPlain(const Source& source, int32_t* channel1, int32_t* channel2, int32_t from,
              int32_t frames, std::size_t stride) noexcept {
  for (int32_t i = from; i < frames; ++i) {
    addOne(source.values1[i], source.gain1, channel1[static_cast<std::size_t>(i) * stride]);
    addOne(source.values2[i], source.gain2, channel2[static_cast<std::size_t>(i) * stride]);
  }
}

// The vector forms below convert and add as follows, lane by lane:
// - the value times the gain, scaled to 8.24: gain * 2^24 is exact, and so is
//   scaling a product by a power of two (short of overflow, where both are
//   infinite, and of the subnormal range, where both truncate to 0);
// - a block whose values all scale to within the int32 range converts by
//   plain truncation, which is sampleFromUnit there; a block with any other
//   value (beyond the range, infinite or NaN) goes the one-by-one way;
// - the saturating add wraps, and where both terms have one sign and the sum
//   the other, takes the end of the range on the addend's side.

#if defined(__x86_64__)

enum class Layout { kPairs, kApart, kOther };

// Vector code takes an interleaved pair, or two buffers of stride 1 that do
// not overlap; anything else (one buffer for both channels, say) goes the
// one-by-one way, in its order.
inline Layout layoutOf(const int32_t* channel1, const int32_t* channel2, int32_t frames,
                       uint32_t stride) noexcept {
  if (stride == 2 && channel2 == channel1 + 1) return Layout::kPairs;
  if (stride != 1) return Layout::kOther;
  const auto start1 = reinterpret_cast<std::uintptr_t>(channel1);
  const auto start2 = reinterpret_cast<std::uintptr_t>(channel2);
  const std::uintptr_t bytes = static_cast<std::uintptr_t>(frames) * sizeof(int32_t);
  return start1 + bytes <= start2 || start2 + bytes <= start1 ? Layout::kApart : Layout::kOther;
}

// The largest magnitude a value may have for its product with `scale` to stay
// below 2^31 - 1: a little under the quotient, so that its rounding cannot
// lift it past. Any value at or above it, or NaN, sends the block the
// one-by-one way; so does every value when the scale is not finite.
inline double rangeLimit(double scale) noexcept {
  const double magnitude = std::fabs(scale);
  if (magnitude == 0.0) return std::numeric_limits<double>::infinity();
  if (!(magnitude < std::numeric_limits<double>::infinity())) return 0.0;
  return 2147483647.0 / magnitude * (1.0 - 0x1p-50);
}

// The vector code is written once, in the compiler's vector extensions, and
// compiled for each path with its width: four frames a step on the baseline,
// eight with AVX2. Every lane does what the one-by-one way does; the helpers
// take their vectors by reference, which keeps the wider ones out of the
// baseline's calling convention.
struct BaselineLanes {
  using Doubles = double __attribute__((vector_size(16)));
  using HalfSamples = int32_t __attribute__((vector_size(8)));
  using Samples = int32_t __attribute__((vector_size(16)));
  using Words = uint32_t __attribute__((vector_size(16)));
};
struct Avx2Lanes {
  using Doubles = double __attribute__((vector_size(32)));
  using HalfSamples = int32_t __attribute__((vector_size(16)));
  using Samples = int32_t __attribute__((vector_size(32)));
  using Words = uint32_t __attribute__((vector_size(32)));
};
// Frames a step: one register of samples, from two registers of doubles.
template <typename L>
inline constexpr int32_t kLanes = static_cast<int32_t>(sizeof(typename L::Samples) /
                                                       sizeof(int32_t));
template <typename L>
inline constexpr int32_t kDoubleLanes = kLanes<L> / 2;

template <typename Vector>
[[gnu::always_inline]] inline void load(Vector& to, const void* from) noexcept {
  std::memcpy(&to, from, sizeof to);
}

template <typename Vector>
[[gnu::always_inline]] inline void store(void* to, const Vector& from) noexcept {
  std::memcpy(to, &from, sizeof from);
}

// Whether every value's magnitude is below `limit`, which no NaN's is.
template <typename L>
[[gnu::always_inline]] inline bool inRange(const double* values, int32_t frames,
                                           double limit) noexcept {
  using Doubles = typename L::Doubles;
  using Masks = decltype(Doubles{} < 0.0);  // a lane of all ones where true
  Masks inside = ~Masks{};
  int32_t i = 0;
  for (; i + kDoubleLanes<L> <= frames; i += kDoubleLanes<L>) {
    Masks bits;
    load(bits, values + i);
    const auto magnitude = reinterpret_cast<Doubles>(bits & INT64_MAX);
    inside &= magnitude < limit;
  }
  for (int32_t lane = 0; lane < kDoubleLanes<L>; ++lane) {
    if (inside[lane] == 0) return false;
  }
  for (; i < frames; ++i) {
    if (!(std::fabs(values[i]) < limit)) return false;
  }
  return true;
}

template <typename L>
[[gnu::always_inline]] inline bool sourceInRange(const Source& source, int32_t frames) noexcept {
  const double limit1 = rangeLimit(source.gain1 * kSampleOne);
  const double limit2 = rangeLimit(source.gain2 * kSampleOne);
  if (source.values1 == source.values2) {
    return inRange<L>(source.values1, frames, limit1 < limit2 ? limit1 : limit2);
  }
  return inRange<L>(source.values1, frames, limit1) && inRange<L>(source.values2, frames, limit2);
}

// kLanes values, known to scale within range, to samples: two registers of
// doubles, truncated, side by side.
template <typename L, std::size_t... kLane>
[[gnu::always_inline]] inline void convert(typename L::Samples& samples, const double* values,
                                           double scale,
                                           std::index_sequence<kLane...> /*lanes*/) noexcept {
  typename L::Doubles low;
  typename L::Doubles high;
  load(low, values);
  load(high, values + kDoubleLanes<L>);
  const typename L::Doubles scaledLow = low * scale;
  const typename L::Doubles scaledHigh = high * scale;
  const auto truncatedLow = __builtin_convertvector(scaledLow, typename L::HalfSamples);
  const auto truncatedHigh = __builtin_convertvector(scaledHigh, typename L::HalfSamples);
  samples = __builtin_shufflevector(truncatedLow, truncatedHigh, kLane...);
}

template <typename L>
[[gnu::always_inline]] inline void addSaturating(int32_t* samples,
                                                 const typename L::Samples& addend) noexcept {
  using Samples = typename L::Samples;
  Samples sample;
  load(sample, samples);
  const auto wrapped = reinterpret_cast<Samples>(reinterpret_cast<typename L::Words>(sample) +
                                                 reinterpret_cast<typename L::Words>(addend));
  const Samples overflow = ((sample ^ wrapped) & (addend ^ wrapped)) >> 31;
  const Samples end = (addend >> 31) ^ 2147483647;
  store(samples, wrapped ^ ((wrapped ^ end) & overflow));
}

// The first (kHigh false) or second half of the frames of two channels'
// samples, interleaved: 1 2 1 2.
template <typename L, bool kHigh, std::size_t... kLane>
[[gnu::always_inline]] inline void interleave(typename L::Samples& pairs,
                                              const typename L::Samples& samples1,
                                              const typename L::Samples& samples2,
                                              std::index_sequence<kLane...> /*lanes*/) noexcept {
  constexpr std::size_t kFirst = kHigh ? kLanes<L> / 2 : 0;
  pairs = __builtin_shufflevector(
      samples1, samples2,
      (kLane % 2 == 0 ? kFirst + kLane / 2 : kLanes<L> + kFirst + kLane / 2)...);
}

template <typename L>
[[gnu::always_inline]] inline void addLanes(const Source& source, int32_t* channel1,
                                            int32_t* channel2, int32_t frames,
                                            uint32_t stride) noexcept {
  const Layout layout = layoutOf(channel1, channel2, frames, stride);
  if (layout == Layout::kOther || !sourceInRange<L>(source, frames)) {
    return addPlain(source, channel1, channel2, 0, frames, stride);
  }
  const bool pairs = layout == Layout::kPairs;
  const double scale1 = source.gain1 * kSampleOne;
  const double scale2 = source.gain2 * kSampleOne;
  constexpr auto kEachLane = std::make_index_sequence<kLanes<L>>{};
  int32_t i = 0;
  for (; i + kLanes<L> <= frames; i += kLanes<L>) {
    typename L::Samples samples1;
    typename L::Samples samples2;
    convert<L>(samples1, source.values1 + i, scale1, kEachLane);
    convert<L>(samples2, source.values2 + i, scale2, kEachLane);
    if (pairs) {
      int32_t* frame = channel1 + 2 * static_cast<std::size_t>(i);
      typename L::Samples interleaved;
      interleave<L, false>(interleaved, samples1, samples2, kEachLane);
      addSaturating<L>(frame, interleaved);
      interleave<L, true>(interleaved, samples1, samples2, kEachLane);
      addSaturating<L>(frame + kLanes<L>, interleaved);
    } else {
      addSaturating<L>(channel1 + i, samples1);
      addSaturating<L>(channel2 + i, samples2);
    }
  }
  addPlain(source, channel1, channel2, i, frames, stride);
}

void addBaseline(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
                 uint32_t stride) noexcept {
  addLanes<BaselineLanes>(source, channel1, channel2, frames, stride);
}

// AVX2 without FMA: the products round as on the baseline.
[[gnu::target("avx2")]] void addAvx2(const Source& source, int32_t* channel1, int32_t* channel2,
                                     int32_t frames, uint32_t stride) noexcept {
  addLanes<Avx2Lanes>(source, channel1, channel2, frames, stride);
}

#else

void addBaseline(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
                 uint32_t stride) noexcept {
  addPlain(source, channel1, channel2, 0, frames, stride);
}

void addAvx2(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
             uint32_t stride) noexcept {
  addPlain(source, channel1, channel2, 0, frames, stride);
}

#endif

void addSource(VectorPath path, const Source& source, int32_t* channel1, int32_t* channel2,
               int32_t frames, uint32_t stride) noexcept {
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    addAvx2(source, channel1, channel2, frames, stride);
  } else {
    addBaseline(source, channel1, channel2, frames, stride);
  }
}

}  // namespace

void addUnitValues(VectorPath path, const double* values1, const double* values2, int32_t* channel1,
                   int32_t* channel2, int32_t frames, uint32_t stride) noexcept {
  // 1 times a value is the value.
  addSource(path, {values1, 1.0, values2, 1.0}, channel1, channel2, frames, stride);
}

void addPannedValues(VectorPath path, const double* values, double gain1, double gain2,
                     int32_t* channel1, int32_t* channel2, int32_t frames,
                     uint32_t stride) noexcept {
  addSource(path, {values, gain1, values, gain2}, channel1, channel2, frames, stride);
}

}  // namespace tonvale
