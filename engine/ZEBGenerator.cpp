/*
 * Holds the settings a signal source starts from and derives its channel gains and fade length
 * from them. Both fills here write nothing, so a source that only carries a level needs no fill of
 * its own. Settings are read one at a time, so gains computed during a change can pair a new level
 * with the old pan.
 */
#include "engine/ZEBGenerator.h"

#include <cmath>

#include "base/SaturatingConversion.h"
#include "engine/PanLaw.h"

namespace tonvale {

// Sample period, pan type and fade length are left as they are.
void ZEBGenerator::initData() {
  runningState_.set(0);
  signalAmplitude_.set(0.1);
  panValue_.set(0.0);
}

void ZEBGenerator::getPanScale(double out[2]) const noexcept {
  panScale(signalAmplitude_.get(), panValue_.get(), panType_.get(), out);
}

void ZEBGenerator::fillBufferChannel1(int32_t* /*channel1*/, int32_t* /*channel2*/,
                                      int32_t /*numberOfFrames*/,
                                      uint32_t /*bufferIndexOffset*/) noexcept {}

void ZEBGenerator::fillBuffer(int32_t* /*buffer*/, int32_t /*numberOfFrames*/,
                              uint32_t /*bufferIndexOffset*/) noexcept {}

int32_t ZEBGenerator::fadeFrames() const noexcept {
  const double seconds = fadeSeconds_.get();
  const double period = samplePeriod_.get();
  // Negated comparisons, so that a NaN also gives 0.
  if (!(seconds > 0.0) || !(period > 0.0)) return 0;
  // 0.01 s at a period of 1/48000 s gives 480 frames; without the rounding, a quotient just below
  // 480 would be cut to 479.
  return truncToInt32(std::round(seconds / period));  // saturates; non-finite gives 0
}

bool ZEBGenerator::setPanType(int32_t panType) noexcept {
  if (!isValidPanType(panType)) return false;
  panType_.set(panType);
  return true;
}

}  // namespace tonvale
