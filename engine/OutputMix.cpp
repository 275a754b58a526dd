#include "engine/OutputMix.h"

#include <cstddef>

#include "engine/SampleConversion.h"

namespace tonvale {
namespace {

bool isOn(const ZEBGenerator* generator) noexcept {
  return generator != nullptr && generator->isOn();
}

void fillInPieces(ZEBGenerator& generator, int32_t* channel1, int32_t* channel2,
                  int32_t numberOfFrames, uint32_t stride) noexcept {
  const uint32_t limit = generator.maximumBufferSize();
  auto remaining = static_cast<uint32_t>(numberOfFrames);
  if (limit == 0) return;  // a generator that accepts nothing gets nothing
  while (remaining > limit) {
    generator.fillBufferChannel1(channel1, channel2, static_cast<int32_t>(limit), stride);
    const std::size_t advance = static_cast<std::size_t>(limit) * stride;
    channel1 += advance;
    channel2 += advance;
    remaining -= limit;
  }
  generator.fillBufferChannel1(channel1, channel2, static_cast<int32_t>(remaining), stride);
}

void applyMasterFactor(const ZEBGenerator* master, int32_t* channel, int32_t numberOfFrames,
                       uint32_t stride) noexcept {
  // Read once per channel pass: the factor is set before playback starts, and a
  // change reaches the output within one block.
  const double factor = master != nullptr ? master->signalScaleFactor() : 1.0;
  if (factor == 1.0) return;  // every int32 times 1.0 is itself
  for (int32_t i = 0; i < numberOfFrames; ++i) {
    int32_t& sample = channel[static_cast<std::size_t>(i) * stride];
    sample = truncToInt32(static_cast<double>(sample) * factor);
  }
}

}  // namespace

void mixOutput(const MixSources& sources, int32_t* channel1, int32_t* channel2,
               int32_t numberOfFrames, uint32_t bufferIndexOffset) noexcept {
  // A negative count would read as billions of frames once taken as unsigned.
  if (numberOfFrames < 0) return;
  if (isOn(sources.noise)) {
    sources.noise->fillBufferChannel1(channel1, channel2, numberOfFrames, bufferIndexOffset);
  }
  if (isOn(sources.sweep)) {
    sources.sweep->fillBufferChannel1(channel1, channel2, numberOfFrames, bufferIndexOffset);
  }
  if (isOn(sources.periodic)) {
    fillInPieces(*sources.periodic, channel1, channel2, numberOfFrames, bufferIndexOffset);
  }
  applyMasterFactor(sources.master, channel1, numberOfFrames, bufferIndexOffset);
  applyMasterFactor(sources.master, channel2, numberOfFrames, bufferIndexOffset);
  if (sources.endFade != nullptr) {
    sources.endFade->apply(channel1, channel2, numberOfFrames, bufferIndexOffset);
  }
}

}  // namespace tonvale
