#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "analysis/OutputTap.h"
#include "audio/AudioDataSource.h"
#include "audio/backend/OfflineBackend.h"
#include "base/RealtimeSafety.h"
#include "cli/CommandLineDevice.h"
#include "engine/OutputMix.h"
#include "engine/ZEBMasterOutput.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/QueuedSweepEndNotifier.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "platform/MainThreadQueue.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kLargestBlock = 4096;
// The build that checks real-time safety drives the full count; the others
// (AddressSanitizer, ThreadSanitizer) run the same test shorter, for what they
// check: memory and the threads' sharing of the parameters.
#ifdef TONVALE_HAVE_RTSAN
constexpr int kCallbacks = 100000;
#else
constexpr int kCallbacks = 3000;
#endif

uint32_t testSeed() {
  if (const char* text = std::getenv("TONVALE_TEST_SEED")) {
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  }
  return std::random_device{}();
}

// The sweep screen's part, on the main thread: a single sweep that ended is
// switched on again.
class Restarter final : public ZEKSweptSineDelegate {
 public:
  void sweepDidEnd(ZEBSweptSine* sweep) override {
    ++ends;
    sweep->setRunningState(1);
  }
  int ends = 0;
};

// Every generator of the engine with every signal on: A and B, the three
// noises, the sweep with its cosine, the master level.
struct EveryGenerator {
  std::unique_ptr<ZEBPeriodicSignal> periodic = makeGenerator<ZEBPeriodicSignal>();
  std::unique_ptr<ZEBNoiseSignal> noise = makeGenerator<ZEBNoiseSignal>();
  std::unique_ptr<ZEBSweptSine> sweep = makeGenerator<ZEBSweptSine>();
  std::unique_ptr<ZEBMasterOutput> master = makeGenerator<ZEBMasterOutput>();

  EveryGenerator() {
    periodic->setSamplePeriod(1.0 / kRate);
    periodic->setSignalType2(ZEBPeriodicSignal::kTriangle);
    periodic->resetGenerator();
    periodic->switchSignalOn(0, true);
    periodic->switchSignalOn(1, true);
    noise->setSamplePeriod(1.0 / kRate);
    noise->setFilterTypeMLS(kNoiseFilterPink);
    noise->resetGenerator();
    noise->setRunningState(1);
    noise->setRunningStateMLS(1);
    noise->setRunningStatePsRand(1);
    sweep->setSampleRate(kRate);
    sweep->setRunningStateCosine(true);
    sweep->setRunningState(1);
  }

  MixSources sources() const { return {noise.get(), sweep.get(), periodic.get(), master.get()}; }
};

// The device's data source, as the desktop app's controller is one: the
// output mix of every generator.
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

// One random change of one parameter, as a user's touch on a screen makes it,
// with the follow-up call the screen makes after it.
void changeSomething(EveryGenerator& g, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> choice(0, 18);
  ZEBPeriodicSignal& p = *g.periodic;
  ZEBNoiseSignal& n = *g.noise;
  ZEBSweptSine& s = *g.sweep;
  const int signal = static_cast<int>(random() % 2);
  switch (choice(random)) {
    case 0:
      p.setFundamentalFrequency(unit(random) * kRate / 2, signal);
      break;
    case 1:
      p.setSignalAmplitude(unit(random));
      p.setSignalAmplitude2(unit(random));
      break;
    case 2:
      p.setPanValue(2 * unit(random) - 1);
      p.setRectangularDutyCycle2(unit(random));
      break;
    case 3:
      p.switchWaveform(signal, static_cast<int32_t>(random() % 4));
      break;
    case 4:
      p.setInitialPhaseB(unit(random));
      p.startGeneratorForSignal(1);
      break;
    case 5:
      p.switchSignalOn(signal, signal == 0 ? p.runningState() == 0 : !p.runningState2());
      break;
    case 6:
      n.setFilterType(static_cast<int32_t>(random() % 2));
      n.setFilterTypePsRand(static_cast<int32_t>(random() % 2));
      break;
    case 7:
      n.setSignalAmplitude(unit(random));
      n.setPanValueMLS(2 * unit(random) - 1);
      n.setSignalAmplitudePsRand(unit(random));
      break;
    case 8:
      n.setSequenceLengthMLS(static_cast<int32_t>(random() % 16));
      n.setAppendZeroToMLS(random() % 2 == 0);
      n.setCurrentSequenceMLS();
      break;
    case 9:
      // A new length rebuilds the sequence under dataLock, which the render
      // thread then waits for: the one wait the design allows.
      n.setSequenceLengthPsRand(kPsRandLengths[random() % kPsRandLengths.size()]);
      n.setCurrentSequencePsRand();
      break;
    case 10:
      s.setBottomFrequency(unit(random) * 1000);
      s.setTopFrequency(unit(random) * kRate / 2);
      break;
    case 11:
      s.setSweepDuration(static_cast<int32_t>(1 + random() % 96000));
      break;
    case 12:
      s.setSweepType(static_cast<int32_t>(random() % 2));
      s.setSweepDirection(static_cast<int32_t>(random() % 4));
      break;
    case 13:
      s.setSweepRepeat(static_cast<int32_t>(random() % 2));
      s.setRunningStateCosine(random() % 2 == 0);
      break;
    case 14:
      s.setSignalAmplitude(unit(random));
      s.setPanValueCosine(2 * unit(random) - 1);
      break;
    case 15:
      n.setRunningState(n.runningState() != 0 ? 0 : 1);
      n.setRunningStatePsRand(n.runningStatePsRand() != 0 ? 0 : 1);
      break;
    case 16:
      s.setRunningState(s.runningState() != 0 ? 0 : 1);
      break;
    case 17:
      s.setTaperSeconds(unit(random) * 0.05);
      s.setGapSeconds(random() % 4 == 0 ? unit(random) * 0.05 : 0.0);
      s.setStartsAtZeroPhase(random() % 2 == 0);
      break;
    default:
      g.master->setSignalAmplitude(unit(random) * 2);
      break;
  }
}

// The render path from the unit's callback, HandleRemoteIOOutput, through the
// device and the mix to every generator, pulled block after block of any size
// from 1 to 4096 frames, while another thread changes every parameter at random
// and takes the sweep's end notices and the meter's levels and samples. Built with
// RealtimeSanitizer, any allocation, lock (but dataLock's) or blocking call on the way stops the
// process.
// With fades of `fadeSeconds` on every generator.
void renderWhileParametersChange(double fadeSeconds) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed << " (TONVALE_TEST_SEED to repeat)");
  EveryGenerator generators;
  for (ZEBGenerator* g : {static_cast<ZEBGenerator*>(generators.periodic.get()),
                          static_cast<ZEBGenerator*>(generators.noise.get()),
                          static_cast<ZEBGenerator*>(generators.sweep.get())}) {
    g->setFadeSeconds(fadeSeconds);
  }
  MainThreadQueue queue;
  Restarter restarter;
  QueuedSweepEndNotifier<MainThreadQueue> notifier(queue);
  generators.sweep->setDelegate(&restarter);
  generators.sweep->setSweepEndNotifier(&notifier);

  MixSource source(generators.sources());
  // The meter's tap on the device, read meanwhile as the window reads it.
  OutputTap tap;
  tap.setSamplesWanted(true);
  OfflineBackend backend(kLargestBlock);
  cli::CommandLineDevice output(backend, std::string(), kRate);
  output.device().addDataSource(&source);
  output.device().setOutputTap(&tap);
  output.device().setIsRunning(true);
  ASSERT_TRUE(output.device().isRunning());

  std::atomic<bool> rendering{true};
  std::atomic<int> changes{0};
  std::thread mainThread([&] {
    std::mt19937 random(seed + 1);
    std::vector<int32_t> copied(size_t{2} * 4096);
    LevelTotals levels[2];
    while (rendering.load()) {
      changeSomething(generators, random);
      changes.fetch_add(1);
      queue.drain();
      tap.takeLevels(levels[0], levels[1]);
      tap.copyLatest(copied.data(), copied.data() + 4096, 4096);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    queue.drain();
  });

  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> blockSize(1, kLargestBlock);
  int64_t frames = 0;
  int failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int callback = 0; callback < kCallbacks; ++callback) {
    const uint32_t count = blockSize(random);
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    failures += backend.pull(count, channel1, channel2) != kNoErr ? 1 : 0;
    frames += count;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rendering.store(false);
  mainThread.join();
  output.device().setIsRunning(false);

  std::printf("%d callbacks, %lld frames in %.1f s, %d parameter changes, %d sweep ends\n",
              kCallbacks, static_cast<long long>(frames), seconds, changes.load(), restarter.ends);
  EXPECT_EQ(failures, 0);
  EXPECT_GT(changes.load(), 100) << "the parameters hardly changed during the run";
}

TEST(RealtimeRender, EveryGeneratorWhileParametersChangeFromAnotherThread) {
  renderWhileParametersChange(0.0);
}

// Fades of 10 ms: the ramps, the changes held while a signal fades out, the
// sweep's restarts from silence, its taper and silences.
TEST(RealtimeRender, EveryGeneratorWithFadesWhileParametersChangeFromAnotherThread) {
  renderWhileParametersChange(0.01);
}

#ifdef TONVALE_HAVE_RTSAN
// The checks are live: what the render path must never do stops the process
// when done inside a function marked nonblocking. (The compile-time check is
// silenced for these two on purpose.)
TONVALE_ALLOW_BLOCKING_BEGIN
void allocateInRenderPath(std::vector<int>& grown) noexcept TONVALE_NONBLOCKING {
  grown.resize(grown.size() + 1000);
}
void lockInRenderPath(std::mutex& lock) noexcept TONVALE_NONBLOCKING {
  const std::lock_guard<std::mutex> held(lock);
}
TONVALE_ALLOW_BLOCKING_END

TEST(RealtimeRenderDeathTest, AllocationAndLockingStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<int> grown;
  EXPECT_DEATH(allocateInRenderPath(grown), "RealtimeSanitizer");
  std::mutex lock;
  EXPECT_DEATH(lockInRenderPath(lock), "RealtimeSanitizer");
}
#endif

}  // namespace
}  // namespace tonvale
