/*
 * Converts blocks of 32-bit integer samples, in which 2^24 stands for 1.0, to floats or PCM, and
 * returns how many samples lay beyond the target's range. The public functions choose between a
 * baseline and an AVX2 build of the same rules; the overloads without a path ask
 * widestVectorPath() for it. Below them, block functions cut the work into chunks, and chunk
 * functions convert the samples and count the clipped ones. Nothing is allocated or kept between
 * calls, and the caller provides an output large enough for count samples.
 */
#include "base/SampleFormatConversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvale {
namespace {

// Blocks are converted in chunks: a chunk's clip count fits 32 bits, which
// keeps the count in the vector lanes, and its scratch fits on the stack.
constexpr std::size_t kChunk = 512;

// Every loop below is written without a branch per sample, as selects and
// 32-bit lane arithmetic, so that the compiler turns it into vector code.

// kSaturate: held at full scale (a device), else kept beyond it (a file).
template <bool kSaturate = false>
[[gnu::always_inline]] inline uint32_t floatChunk(const int32_t* samples, std::size_t count,
                                                  float* out) noexcept {
  // This is 2^-24, which a float holds exactly: a sample of 8388608 becomes 0.5.
  constexpr float kInverseOne = 1.0F / 16777216.0F;
  uint32_t beyond = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int32_t sample = samples[i];
    // A sample cannot be both above and below, so the two tests add 0 or 1. Exactly plus or minus
    // full scale is not counted, since a float holds 1.0 and -1.0. The test comes before the
    // clamp, so both variants return the same count.
    beyond += static_cast<uint32_t>(sample > kFullScaleSample) |
              static_cast<uint32_t>(sample < -kFullScaleSample);
    if constexpr (kSaturate) sample = std::clamp(sample, -kFullScaleSample, kFullScaleSample);
    // Rounding the integer to float and then scaling by a power of two rounds
    // exactly as scaling first in double and then rounding to float.
    out[i] = static_cast<float>(sample) * kInverseOne;
  }
  return beyond;
}

// The PCM rule of pcmFromSample in 32-bit lanes. Rounding half up is the value
// shifted down plus the highest bit shifted out, which cannot overflow where
// adding the half first would.
template <int kBits>
[[gnu::always_inline]] inline uint32_t pcmChunk(const int32_t* samples, std::size_t count,
                                                int32_t* out) noexcept {
  uint32_t clipped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t sample = samples[i];
    if constexpr (kBits == 32) {
      // 2^31 steps for 2^24: seven bits up, so full scale itself saturates.
      constexpr int32_t kHighest = (1 << 24) - 1;
      constexpr int32_t kLowest = -(1 << 24);
      // Full scale itself, 2^24, counts as clipped, because 2^31 does not fit an int32_t; the
      // negative end, -2^24, becomes -2^31 and fits.
      const bool high = sample > kHighest;
      const bool low = sample < kLowest;
      clipped += static_cast<uint32_t>(high) | static_cast<uint32_t>(low);
      // Clamping first keeps the product in range: the largest value, 2^24 - 1, gives 2147483520.
      // A sample above it is then replaced by the true maximum, 2147483647.
      const int32_t shifted = std::clamp(sample, kLowest, kHighest) * 128;
      out[i] = high ? std::numeric_limits<int32_t>::max() : shifted;
    } else {
      // Full scale 2^24 must become 2^(kBits - 1) steps, so the shift is 9 for 16 bits and 1 for
      // 24. It must be at least 1, because the rounding below shifts by one less.
      constexpr int kShift = 25 - kBits;
      constexpr int32_t kMaximum = (1 << (kBits - 1)) - 1;
      constexpr int32_t kMinimum = -(1 << (kBits - 1));
      // At 16 bits, 768 is 1.5 steps: 768 >> 9 is 1 and the bit shifted out is 1, giving 2. For
      // -768 the shift gives -2 and the bit 1, giving -1, so halves go up on both sides of zero.
      const int32_t value = (sample >> kShift) + ((sample >> (kShift - 1)) & 1);
      // Clipping is judged after rounding. At 16 bits a sample of 16776960 is 32767.5 steps,
      // rounds to 32768 and counts, although it lies below full scale.
      clipped += static_cast<uint32_t>(value > kMaximum) | static_cast<uint32_t>(value < kMinimum);
      // Moves the value to the top of the word and leaves the lower bits zero; one 16-bit step
      // becomes 65536.
      out[i] = std::clamp(value, kMinimum, kMaximum) * (1 << (32 - kBits));
    }
  }
  return clipped;
}

// Chooses the bit depth once per chunk, so each sample loop is compiled for a constant depth.
// Every encoding other than 16 or 24 bits takes the 32-bit rule, kFloat included, so a caller that
// wants floats must branch off first, as littleEndianBlock does.
[[gnu::always_inline]] inline uint32_t pcmChunk(SampleEncoding encoding, const int32_t* samples,
                                                std::size_t count, int32_t* out) noexcept {
  switch (encoding) {
    case SampleEncoding::kPcm16:
      return pcmChunk<16>(samples, count, out);
    case SampleEncoding::kPcm24:
      return pcmChunk<24>(samples, count, out);
    default:
      return pcmChunk<32>(samples, count, out);
  }
}

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Four bytes of each word, lowest first.
[[gnu::always_inline]] inline void storeWords(const void* words, std::size_t count,
                                              unsigned char* out) noexcept {
  // The words may be floats or integers: their bytes are copied as they are here, or reversed
  // within each word on a big-endian host.
  if constexpr (kLittleEndianHost) {
    std::memcpy(out, words, count * 4);
  } else {
    const auto* bytes = static_cast<const unsigned char*>(words);
    for (std::size_t i = 0; i < count * 4; i += 4) {
      for (std::size_t b = 0; b < 4; ++b) out[i + b] = bytes[i + 3 - b];
    }
  }
}

// The upper 16 bits of left-justified words, lowest byte first.
[[gnu::always_inline]] inline void storePcm16(const int32_t* words, std::size_t count,
                                              unsigned char* out) noexcept {
  // Room for one chunk, so count must not exceed kChunk.
  int16_t halves[kChunk];
  for (std::size_t i = 0; i < count; ++i) halves[i] = static_cast<int16_t>(words[i] >> 16);
  if constexpr (kLittleEndianHost) {
    std::memcpy(out, halves, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = static_cast<uint16_t>(halves[i]);
      out[2 * i] = static_cast<unsigned char>(value);
      out[2 * i + 1] = static_cast<unsigned char>(value >> 8);
    }
  }
}

// The upper 24 bits of left-justified words, lowest byte first: four samples
// make twelve bytes, written as one 64-bit and one 32-bit store.
[[gnu::always_inline]] inline void storePcm24(const int32_t* words, std::size_t count,
                                              unsigned char* out) noexcept {
  std::size_t i = 0;
  if constexpr (kLittleEndianHost) {
    // Leaves up to three samples to the loop below, which takes all of them on a big-endian host.
    for (; i + 4 <= count; i += 4) {
      // The cast to unsigned makes the shift bring in zeros; copies of the sign bit would spoil
      // the neighbouring samples once the values are joined.
      const uint64_t v0 = static_cast<uint32_t>(words[i]) >> 8;
      const uint64_t v1 = static_cast<uint32_t>(words[i + 1]) >> 8;
      const uint64_t v2 = static_cast<uint32_t>(words[i + 2]) >> 8;
      const uint32_t v3 = static_cast<uint32_t>(words[i + 3]) >> 8;
      // Bytes 0 to 2 are v0, 3 to 5 are v1, and 6 and 7 the lower two of v2, whose top byte falls
      // off the end. The next word starts with that byte and puts v3 above it. The two stores
      // cover exactly twelve bytes, so nothing is written past the group.
      const uint64_t low = v0 | (v1 << 24) | (v2 << 48);
      const uint32_t high = static_cast<uint32_t>(v2 >> 16) | (v3 << 8);
      std::memcpy(out + 3 * i, &low, 8);
      std::memcpy(out + 3 * i + 8, &high, 4);
    }
  }
  for (; i < count; ++i) {
    const uint32_t value = static_cast<uint32_t>(words[i]) >> 8;
    for (std::size_t b = 0; b < 3; ++b) {
      out[3 * i + b] = static_cast<unsigned char>(value >> (8 * b));
    }
  }
}

[[gnu::always_inline]] inline uint64_t floatBlock(const int32_t* samples, std::size_t count,
                                                  float* out, bool saturate) noexcept {
  uint64_t beyond = 0;
  for (std::size_t done = 0; done < count; done += kChunk) {
    // The last chunk takes what is left: 1300 samples go as 512, 512 and 276. A count of zero
    // never enters the loop.
    const std::size_t n = std::min(kChunk, count - done);
    beyond += saturate ? floatChunk<true>(samples + done, n, out + done)
                       : floatChunk<false>(samples + done, n, out + done);
  }
  return beyond;
}

[[gnu::always_inline]] inline uint64_t pcmBlock(SampleEncoding encoding, const int32_t* samples,
                                                std::size_t count, int32_t* out) noexcept {
  uint64_t clipped = 0;
  for (std::size_t done = 0; done < count; done += kChunk) {
    const std::size_t n = std::min(kChunk, count - done);
    clipped += pcmChunk(encoding, samples + done, n, out + done);
  }
  return clipped;
}

[[gnu::always_inline]] inline uint64_t littleEndianBlock(SampleEncoding encoding,
                                                         const int32_t* samples, std::size_t count,
                                                         unsigned char* out) noexcept {
  // Output positions advance by the encoding's width while samples advance by one, hence done *
  // width below.
  const std::size_t width = bytesPerSample(encoding);
  uint64_t clipped = 0;
  float floats[kChunk];
  int32_t words[kChunk];
  for (std::size_t done = 0; done < count; done += kChunk) {
    const std::size_t n = std::min(kChunk, count - done);
    unsigned char* bytes = out + done * width;
    if (encoding == SampleEncoding::kFloat) {
      // Uses the variant that does not clamp, so a sample of 1.5 times full scale is stored as 1.5
      // and still counted.
      clipped += floatChunk(samples + done, n, floats);
      storeWords(floats, n, bytes);
      continue;
    }
    clipped += pcmChunk(encoding, samples + done, n, words);
    if (encoding == SampleEncoding::kPcm16) {
      storePcm16(words, n, bytes);
    } else if (encoding == SampleEncoding::kPcm24) {
      storePcm24(words, n, bytes);
    } else {
      storeWords(words, n, bytes);
    }
  }
  return clipped;
}

// The same loops compiled once for the baseline and once for AVX2.
uint64_t floatBaseline(const int32_t* samples, std::size_t count, float* out,
                       bool saturate) noexcept {
  return floatBlock(samples, count, out, saturate);
}
uint64_t pcmBaseline(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                     int32_t* out) noexcept {
  return pcmBlock(encoding, samples, count, out);
}
uint64_t littleEndianBaseline(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                              unsigned char* out) noexcept {
  return littleEndianBlock(encoding, samples, count, out);
}

#if defined(__x86_64__)
// The two encodings a raw stream and a 32-bit device take most, written out in
// AVX2 for fewer instructions than the compiler finds; the same rules as
// floatChunk and pcmChunk<32>, which take the last samples of a block. `out`
// takes four bytes per sample, lowest first (the processor's order).
constexpr std::size_t kLaneRun = std::size_t{1} << 24;  // lane counts stay below 2^31

// Adds the eight lane counts in 64 bits, so the total cannot wrap. The aligned store needs the
// 32-byte alignment of the array.
[[gnu::target("avx2")]] inline uint64_t laneTotal(__m256i counts) noexcept {
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), counts);
  uint64_t total = 0;
  for (const uint32_t lane : lanes) total += lane;
  return total;
}

template <bool kFloat>
[[gnu::target("avx2")]] uint64_t wordsAvx2(const int32_t* samples, std::size_t count,
                                           unsigned char* out) noexcept {
  // As in the chunk functions, a float can hold full scale itself, while for PCM the highest value
  // that fits is one below it.
  const __m256i highest = _mm256_set1_epi32(kFloat ? kFullScaleSample : kFullScaleSample - 1);
  const __m256i lowest = _mm256_set1_epi32(-kFullScaleSample);
  uint64_t clipped = 0;
  std::size_t i = 0;
  while (i + 8 <= count) {
    // Ends the run at the last whole group of eight, or after kLaneRun samples if that comes
    // first. Both are multiples of eight, so i stays one too, and the lane counts are added to the
    // total before they can grow too large.
    const std::size_t end = std::min(count & ~std::size_t{7}, i + kLaneRun);
    __m256i counts = _mm256_setzero_si256();
    for (; i < end; i += 8) {
      const __m256i sample = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
      const __m256i high = _mm256_cmpgt_epi32(sample, highest);
      // A comparison sets a matching lane to -1, so subtracting the mask adds one to that lane's
      // count.
      counts = _mm256_sub_epi32(counts, _mm256_or_si256(high, _mm256_cmpgt_epi32(lowest, sample)));
      __m256i word;
      if constexpr (kFloat) {
        word = _mm256_castps_si256(
            _mm256_mul_ps(_mm256_cvtepi32_ps(sample), _mm256_set1_ps(1.0F / 16777216.0F)));
      } else {
        // Seven bits up, and at the top the seven below filled: 2^31 - 1.
        const __m256i held = _mm256_min_epi32(_mm256_max_epi32(sample, lowest), highest);
        word = _mm256_or_si256(_mm256_slli_epi32(held, 7),
                               _mm256_and_si256(high, _mm256_set1_epi32(0x7F)));
      }
      // The unaligned store lets out be any byte address, such as a position inside a file buffer.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), word);
    }
    clipped += laneTotal(counts);
  }
  // The last one to seven samples go through the scalar functions into a small array and are
  // copied out as bytes, so neither samples nor out is touched beyond count.
  if (i < count) {
    const auto rest = count - i;
    if constexpr (kFloat) {
      float floats[8];
      clipped += floatChunk(samples + i, rest, floats);
      std::memcpy(out + 4 * i, floats, rest * 4);
    } else {
      int32_t words[8];
      clipped += pcmChunk<32>(samples + i, rest, words);
      std::memcpy(out + 4 * i, words, rest * 4);
    }
  }
  return clipped;
}

// wordsAvx2 keeps values beyond full scale, so the clamped form uses the general loop instead,
// inlined here and compiled for AVX2.
[[gnu::target("avx2")]] uint64_t floatAvx2(const int32_t* samples, std::size_t count, float* out,
                                           bool saturate) noexcept {
  if (!saturate) return wordsAvx2<true>(samples, count, reinterpret_cast<unsigned char*>(out));
  return floatBlock(samples, count, out, saturate);
}
// On x86 an int32_t is stored lowest byte first, so the byte writer also serves an array of words.
[[gnu::target("avx2")]] uint64_t pcmAvx2(SampleEncoding encoding, const int32_t* samples,
                                         std::size_t count, int32_t* out) noexcept {
  if (encoding == SampleEncoding::kPcm32) {
    return wordsAvx2<false>(samples, count, reinterpret_cast<unsigned char*>(out));
  }
  return pcmBlock(encoding, samples, count, out);
}
[[gnu::target("avx2")]] uint64_t littleEndianAvx2(SampleEncoding encoding, const int32_t* samples,
                                                  std::size_t count, unsigned char* out) noexcept {
  if (encoding == SampleEncoding::kFloat) return wordsAvx2<true>(samples, count, out);
  if (encoding == SampleEncoding::kPcm32) return wordsAvx2<false>(samples, count, out);
  return littleEndianBlock(encoding, samples, count, out);
}
#else
// On other processors these forward to the baseline, so the public functions need no conditional
// code.
uint64_t floatAvx2(const int32_t* samples, std::size_t count, float* out, bool saturate) noexcept {
  return floatBaseline(samples, count, out, saturate);
}
uint64_t pcmAvx2(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                 int32_t* out) noexcept {
  return pcmBaseline(encoding, samples, count, out);
}
uint64_t littleEndianAvx2(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                          unsigned char* out) noexcept {
  return littleEndianBaseline(encoding, samples, count, out);
}
#endif

// Asking for AVX2 is not enough: if isAvailable refuses it, the caller runs the baseline and not
// instructions the processor lacks.
bool runsAvx2(VectorPath path) noexcept {
  return path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2);
}

}  // namespace

// Values beyond full scale stay beyond plus or minus 1.0; the result tells how many there were.
uint64_t convertToFloat(VectorPath path, const int32_t* samples, std::size_t count,
                        float* out) noexcept {
  return runsAvx2(path) ? floatAvx2(samples, count, out, false)
                        : floatBaseline(samples, count, out, false);
}

// Like convertToFloat, with the same count, but the output is held within -1.0 to 1.0.
uint64_t convertToSaturatedFloat(VectorPath path, const int32_t* samples, std::size_t count,
                                 float* out) noexcept {
  return runsAvx2(path) ? floatAvx2(samples, count, out, true)
                        : floatBaseline(samples, count, out, true);
}

// Each sample fills one 32-bit word whatever the encoding, with 16 and 24-bit values in the upper
// bits.
uint64_t convertToLeftJustifiedPcm(VectorPath path, SampleEncoding encoding, const int32_t* samples,
                                   std::size_t count, int32_t* out) noexcept {
  return runsAvx2(path) ? pcmAvx2(encoding, samples, count, out)
                        : pcmBaseline(encoding, samples, count, out);
}

// Writes packed samples, so out needs count times bytesPerSample(encoding) bytes: 3 for each
// 24-bit sample, with no padding.
uint64_t convertToLittleEndian(VectorPath path, SampleEncoding encoding, const int32_t* samples,
                               std::size_t count, unsigned char* out) noexcept {
  return runsAvx2(path) ? littleEndianAvx2(encoding, samples, count, out)
                        : littleEndianBaseline(encoding, samples, count, out);
}

uint64_t convertToFloat(const int32_t* samples, std::size_t count, float* out) noexcept {
  return convertToFloat(widestVectorPath(), samples, count, out);
}

uint64_t convertToSaturatedFloat(const int32_t* samples, std::size_t count, float* out) noexcept {
  return convertToSaturatedFloat(widestVectorPath(), samples, count, out);
}

uint64_t convertToLeftJustifiedPcm(SampleEncoding encoding, const int32_t* samples,
                                   std::size_t count, int32_t* out) noexcept {
  return convertToLeftJustifiedPcm(widestVectorPath(), encoding, samples, count, out);
}

uint64_t convertToLittleEndian(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                               unsigned char* out) noexcept {
  return convertToLittleEndian(widestVectorPath(), encoding, samples, count, out);
}

}  // namespace tonvale
