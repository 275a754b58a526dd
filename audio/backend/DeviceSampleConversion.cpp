/*
 * Converts 8.24 samples to a device's format by choosing the base conversion that fits it. Float
 * and 32-bit output is written straight to the destination, while 16-bit output passes through a
 * stack buffer, so no path here allocates. Each path returns its count of clipped samples.
 */
#include "audio/backend/DeviceSampleConversion.h"

#include <algorithm>

#include "base/SampleFormatConversion.h"

namespace tonvale {
namespace {

// 16-bit samples are the upper halves of left-justified words, which are
// taken a chunk at a time on the stack.
constexpr std::size_t kInt16Chunk = 256;

uint64_t convertToInt16(VectorPath path, const int32_t* samples, std::size_t count,
                        int16_t* out) noexcept TONVALE_NONBLOCKING {
  int32_t words[kInt16Chunk];
  uint64_t clipped = 0;
  // 600 samples go as 256, 256 and 88; the clipped counts add up across chunks.
  for (std::size_t done = 0; done < count; done += kInt16Chunk) {
    const std::size_t n = std::min(kInt16Chunk, count - done);
    clipped += convertToLeftJustifiedPcm(path, SampleEncoding::kPcm16, samples + done, n, words);
    // The signed shift keeps the sign: 0xFFFF0000 becomes -1.
    for (std::size_t i = 0; i < n; ++i) out[done + i] = static_cast<int16_t>(words[i] >> 16);
  }
  return clipped;
}

}  // namespace

uint64_t convertForDevice(VectorPath path, DeviceFormat format, const int32_t* samples,
                          std::size_t count, void* out) noexcept {
  switch (format) {
    case DeviceFormat::float32:
      return convertToSaturatedFloat(path, samples, count, static_cast<float*>(out));
    case DeviceFormat::int32:
      // A 32-bit device's integers are pcm32, left-justified already.
      return convertToLeftJustifiedPcm(path, SampleEncoding::kPcm32, samples, count,
                                       static_cast<int32_t*>(out));
    case DeviceFormat::int16:
      return convertToInt16(path, samples, count, static_cast<int16_t*>(out));
  }
  // Reached only by a value outside the enumerators; nothing is written to out.
  return 0;
}

uint64_t convertForDevice(DeviceFormat format, const int32_t* samples, std::size_t count,
                          void* out) noexcept {
  // Picks the instruction set here, so callers on the render thread need not name one.
  return convertForDevice(widestVectorPath(), format, samples, count, out);
}

}  // namespace tonvale
