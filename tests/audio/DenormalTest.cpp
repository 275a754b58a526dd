#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioDataSource.h"
#include "audio/backend/OfflineBackend.h"
#include "base/FlushDenormals.h"
#include "cli/CommandLineDevice.h"
#include "engine/OutputMix.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 1024;
// From 1000 Hz the increment, 0.999 times itself per frame, falls below the
// smallest normal double after about 706 000 frames, and without the flush
// stays at the smallest subnormal for good. Twice that, and some.
constexpr int kBlocks = 1600;

bool subnormal(double value) {
  return std::fpclassify(value) == FP_SUBNORMAL;
}

// A sine that glides from 1000 Hz to 0 Hz, and a linear sweep from 0 Hz to
// almost nothing: the state of both decays toward zero.
struct GlidingSignals {
  std::unique_ptr<ZEBPeriodicSignal> periodic = makeGenerator<ZEBPeriodicSignal>();
  std::unique_ptr<ZEBSweptSine> sweep = makeGenerator<ZEBSweptSine>();

  GlidingSignals() {
    periodic->setSamplePeriod(1.0 / kRate);
    periodic->setFundamentalFrequency(1000.0, 0);
    periodic->resetGenerator();
    periodic->switchSignalOn(0, true);
    periodic->setFundamentalFrequency(0.0, 0);  // the glide toward 0 Hz starts here
    sweep->setSampleRate(kRate);
    sweep->setTopFrequency(1e-3);
    sweep->setSweepDuration(static_cast<int32_t>(kRate));
    sweep->setRunningState(1);
  }
  MixSources sources() const { return {nullptr, sweep.get(), periodic.get(), nullptr}; }

  // Every double of the state the fills carry from block to block.
  std::vector<double> state() const {
    return {periodic->freq(0), periodic->phase(0), periodic->sineTime(0), sweep->sweepTime()};
  }
};

class MixSource final : public AudioDataSource {
 public:
  explicit MixSource(const MixSources& sources) : sources_(sources) {}
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override {
    mixOutput(sources_, channel1, channel2, numberOfFrames, bufferIndexOffset);
  }

 private:
  MixSources sources_;
};

// Through the device's render callback, as playback and render run it: no
// value of the state is ever subnormal, and the glide ends at exactly 0.
TEST(Denormals, AGlideToZeroHertzLeavesNoSubnormalInTheState) {
  GlidingSignals signals;
  MixSource source(signals.sources());
  OfflineBackend backend(kBlock);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&source);
  output.device().setIsRunning(true);
  ASSERT_TRUE(output.device().isRunning());
  for (int block = 0; block < kBlocks; ++block) {
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    ASSERT_EQ(backend.pull(kBlock, channel1, channel2), kNoErr);
    const std::vector<double> state = signals.state();
    for (size_t k = 0; k < state.size(); ++k) {
      ASSERT_FALSE(subnormal(state[k])) << "state value " << k << " after block " << block;
    }
  }
  EXPECT_EQ(signals.periodic->freq(0), 0.0);
  output.device().setIsRunning(false);
}

// The same glide mixed straight, without the callback's setting, sinks into
// subnormal numbers: what the test above guards against is real.
TEST(Denormals, WithoutTheFlushTheGlideEndsSubnormal) {
  GlidingSignals signals;
  std::vector<int32_t> channel1(kBlock);
  std::vector<int32_t> channel2(kBlock);
  for (int block = 0; block < kBlocks; ++block) {
    mixOutput(signals.sources(), channel1.data(), channel2.data(), kBlock, 1);
  }
  EXPECT_TRUE(subnormal(signals.periodic->freq(0))) << signals.periodic->freq(0);
}

TEST(Denormals, TheFlushHoldsForItsScopeAndIsUndoneAfter) {
  volatile double smallest = 2.2250738585072014e-308;  // the smallest normal double
  {
    const FlushDenormalsScope flush;
    EXPECT_EQ(smallest / 4.0, 0.0) << "a subnormal result was not flushed";
  }
  EXPECT_TRUE(subnormal(smallest / 4.0)) << "the setting outlived its scope";
}

}  // namespace
}  // namespace tonvale
