#include "engine/EndFade.h"

#include <algorithm>
#include <cstddef>

#include "base/VectorPath.h"

namespace tonvale {
namespace {

// Frame i of both channels times one minus its rise. A gain of at most 1
// keeps every product within the int32 range, where the cast truncates toward
// zero as truncToInt32 does. Inlined, so that a stride of 1 takes vector code.
[[gnu::always_inline]] inline void scale(int32_t* channel1, int32_t* channel2, const double* rises,
                                         int64_t count, std::size_t stride) noexcept {
  for (int64_t i = 0; i < count; ++i) {
    const double fall = 1.0 - rises[i];
    const double gain = fall < 1.0 ? fall : 1.0;
    const std::size_t index = static_cast<std::size_t>(i) * stride;
    channel1[index] = static_cast<int32_t>(static_cast<double>(channel1[index]) * gain);
    channel2[index] = static_cast<int32_t>(static_cast<double>(channel2[index]) * gain);
  }
}

void scaleApart(int32_t* channel1, int32_t* channel2, const double* rises, int64_t count) noexcept {
  scale(channel1, channel2, rises, count, 1);
}

// AVX2 without FMA: the same products and truncations as on the baseline.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void scaleApartAvx2(int32_t* channel1, int32_t* channel2,
                                            const double* rises, int64_t count) noexcept {
  scale(channel1, channel2, rises, count, 1);
}
#endif

}  // namespace

void EndFade::schedule(int64_t totalFrames, int32_t fadeFrames) noexcept {
  const int64_t length = std::clamp<int64_t>(fadeFrames, 0, std::max<int64_t>(totalFrames, 0));
  start_.set(totalFrames - length);
  length_.set(length);
}

void EndFade::apply(int32_t* channel1, int32_t* channel2, int32_t frames,
                    uint32_t stride) noexcept {
  const int64_t length = length_.get();
  if (frames <= 0) return;
  const int64_t first = played_;
  played_ += frames;
  if (length == 0) return;
  const int64_t start = start_.get();
  for (int64_t frame = std::max(first, start); frame < played_;) {
    const int64_t step = frame - start + 1;  // 1 for the fade's first frame
    const std::size_t at = static_cast<std::size_t>(frame - first) * stride;
    if (step >= length) {
      // The fade's last frame, and every one after it: silence.
      for (std::size_t i = at; i < static_cast<std::size_t>(frames) * stride; i += stride) {
        channel1[i] = 0;
        channel2[i] = 0;
      }
      return;
    }
    const double* rises = rises_.from(step, length);
    const int64_t count =
        std::min({played_ - frame, kRiseRunSteps - step % kRiseRunSteps, length - step});
    if (stride == 1) {
#if defined(__x86_64__)
      if (widestVectorPath() == VectorPath::kAvx2) {
        scaleApartAvx2(channel1 + at, channel2 + at, rises, count);
      } else {
        scaleApart(channel1 + at, channel2 + at, rises, count);
      }
#else
      scaleApart(channel1 + at, channel2 + at, rises, count);
#endif
    } else {
      scale(channel1 + at, channel2 + at, rises, count, stride);
    }
    frame += count;
  }
}

}  // namespace tonvale
