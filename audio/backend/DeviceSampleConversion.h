#pragma once

#include <cstddef>
#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale {

// The sample formats a sound card's stream is opened in, the most exact first.
enum class DeviceFormat { float32, int32, int16 };

constexpr std::size_t bytesPerDeviceSample(DeviceFormat format) noexcept {
  return format == DeviceFormat::int16 ? 2 : 4;
}

// Converts `count` 8.24 samples into `out`, `count` samples of `format` in the
// processor's byte order, as the sound card takes them: floats held at full
// scale, integers rounded to nearest (halves up) and saturated, as the PCM
// files are written. Returns how many samples were held. Any thread, the
// render thread included: it allocates nothing and never blocks.
uint64_t convertForDevice(DeviceFormat format, const int32_t* samples, std::size_t count,
                          void* out) noexcept TONVALE_NONBLOCKING;

// The same on a named instruction set (tests).
uint64_t convertForDevice(VectorPath path, DeviceFormat format, const int32_t* samples,
                          std::size_t count, void* out) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
