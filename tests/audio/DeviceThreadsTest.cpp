// The render thread runs the device's callback while the main thread changes
// what the device publishes to it; run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/backend/OfflineBackend.h"
#include "cli/CommandLineDevice.h"

namespace tonvale {
namespace {

// Adds to what the buffers hold, so on a cleared buffer a block reads as the sum of the sources
// that filled it.
struct ConstantSource : AudioDataSource {
  explicit ConstantSource(int32_t value) : value(value) {}
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept override {
    for (int32_t i = 0; i < numberOfFrames; ++i) {
      channel1[static_cast<std::size_t>(i) * bufferIndexOffset] += value;
      channel2[static_cast<std::size_t>(i) * bufferIndexOffset] += value;
    }
  }
  int32_t value;
};

TEST(DeviceThreads, SourcesAndFlagsChangeWhileTheRenderThreadPulls) {
  OfflineBackend backend(256);
  cli::CommandLineDevice output(backend, std::string(), 48000.0);
  ZEKAURemoteIODevice& device = output.device();
  device.setIsRunning(true);
  ConstantSource one(1);
  ConstantSource two(2);
  // The render lambda holds these two by reference, so they must outlive the join.
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  std::thread render([&] {
    while (!done.load()) {
      const int32_t* channel1 = nullptr;
      const int32_t* channel2 = nullptr;
      // A pull that fails is skipped before the pointers are read, since they may still be null.
      if (backend.pull(256, channel1, channel2) != kNoErr) continue;
      // Each block comes whole from one source or none.
      for (int i = 1; i < 256; ++i) unexpected += channel1[i] != channel1[0] ? 1 : 0;
      // Silence gives 0 and the sources 1 or 2; a 3 would mean both were mixed into one block.
      unexpected += (channel1[0] < 0 || channel1[0] > 2) ? 1 : 0;
    }
  });
  for (int round = 0; round < 2000; ++round) {
    device.addDataSource(round % 2 == 0 ? &one : &two);
    (void)device.isRunning();
    // Off on every third round while the sources alternate, so within six rounds each source meets
    // both values.
    device.setIsRunning(round % 3 != 0);
    device.removeDataSource(round % 2 == 0 ? &one : &two);
  }
  // Must come before the join, or the render loop never ends.
  done.store(true);
  render.join();
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace tonvale
