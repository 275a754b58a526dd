#include "engine/EndFade.h"

#include <algorithm>
#include <cstddef>

#include "base/SaturatingConversion.h"
#include "engine/RaisedCosine.h"

namespace tonvale {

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
  const double inverse = 1.0 / static_cast<double>(length);
  for (int64_t frame = std::max(first, start); frame < played_; ++frame) {
    const int64_t step = frame - start + 1;  // 1 for the fade's first frame
    const double gain =
        step >= length ? 0.0 : 1.0 - raisedCosineRise(static_cast<double>(step) * inverse);
    const std::size_t index = static_cast<std::size_t>(frame - first) * stride;
    channel1[index] = truncToInt32(static_cast<double>(channel1[index]) * gain);
    channel2[index] = truncToInt32(static_cast<double>(channel2[index]) * gain);
  }
}

}  // namespace tonvale
