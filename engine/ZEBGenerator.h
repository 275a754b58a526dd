#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "base/RealtimeSafety.h"
#include "engine/RelaxedAtomic.h"

namespace tonvale {

// The base of every signal source. The main thread configures it; the render
// thread asks isOn() and then fills. Two-channel fills add into the buffers (the
// device clears them); frames of one channel lie bufferIndexOffset samples apart.
class ZEBGenerator {
 public:
  ZEBGenerator() = default;
  ZEBGenerator(const ZEBGenerator&) = delete;
  ZEBGenerator& operator=(const ZEBGenerator&) = delete;
  virtual ~ZEBGenerator() = default;

  // main thread; sets the defaults. Every override runs its parent's first.
  virtual void initData();
  // main thread; restarts the generator's signals from their beginning.
  virtual void resetGenerator() {}

  // render thread; wait-free
  double signalScaleFactor() const noexcept { return signalAmplitude_.get(); }
  virtual bool isOn() const noexcept TONVALE_NONBLOCKING { return runningState_.get() != 0; }
  // Channel gains of the main signal: out[0] channel 1, out[1] channel 2.
  void getPanScale(double out[2]) const noexcept TONVALE_NONBLOCKING;

  // render thread; adds numberOfFrames frames into both buffers.
  virtual void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                                  uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING;
  // render thread; single-buffer form: stores (not adds) each sample at the
  // signal's level without the pan law.
  virtual void fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING;
  // The largest frame count one fill accepts; only the periodic generator has a
  // limit, every other generator takes any count.
  virtual uint32_t maximumBufferSize() const noexcept TONVALE_NONBLOCKING {
    return std::numeric_limits<uint32_t>::max();
  }

  // main thread (writers); any thread (readers). The sweep switches itself off
  // from the render thread at the end of a single sweep.
  int8_t runningState() const noexcept { return runningState_.get(); }
  virtual void setRunningState(int8_t state) noexcept TONVALE_NONBLOCKING {
    runningState_.set(state);
  }
  double signalAmplitude() const noexcept { return signalAmplitude_.get(); }
  void setSignalAmplitude(double amplitude) noexcept { signalAmplitude_.set(amplitude); }
  double panValue() const noexcept { return panValue_.get(); }
  void setPanValue(double pan) noexcept { panValue_.set(pan); }
  double samplePeriod() const noexcept { return samplePeriod_.get(); }
  virtual void setSamplePeriod(double seconds) noexcept { samplePeriod_.set(seconds); }
  int32_t panType() const noexcept { return panType_.get(); }
  // The length of the fades that follow a switch on or off, a level or a pan
  // (and, where the generator has them, a waveform, a phase or a restart), in
  // seconds; 0, the default, changes everything at once.
  double fadeSeconds() const noexcept { return fadeSeconds_.get(); }
  void setFadeSeconds(double seconds) noexcept { fadeSeconds_.set(seconds); }
  // render thread; wait-free. The fade length in frames at the sample period,
  // rounded to the nearest; 0 without a period.
  int32_t fadeFrames() const noexcept TONVALE_NONBLOCKING;
  // Only the linear split (0) and the balance (1) have gains; any other type is
  // refused (false) and the previous type stays.
  bool setPanType(int32_t panType) noexcept;

 private:
  RelaxedAtomic<int8_t> runningState_;
  RelaxedAtomic<double> signalAmplitude_;
  RelaxedAtomic<double> panValue_;
  RelaxedAtomic<double> samplePeriod_;
  RelaxedAtomic<int32_t> panType_;
  RelaxedAtomic<double> fadeSeconds_;
};

// Creates a generator and runs its most-derived initData() once: a virtual call
// from a constructor would stop at the class being constructed.
template <typename Generator, typename... Args>
std::unique_ptr<Generator> makeGenerator(Args&&... args) {
  auto generator = std::make_unique<Generator>(std::forward<Args>(args)...);
  generator->initData();
  return generator;
}

}  // namespace tonvale
