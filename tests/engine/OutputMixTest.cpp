/*
 * Drives mixOutput with three recording generators and a real master output, and checks who is
 * asked to fill, in what order and pieces, and what reaches the channels. render() zeroes the
 * channels, binds the recorders to channel 1 and then mixes, so recorded offsets count from the
 * start of that block. The recorders add 1, 10 and 100 to channel 1 and twice that to channel 2,
 * so the digits of a sum tell which of them took part. Their call lists outlive a render; a test
 * that renders repeatedly and reads them clears them first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/ZEBMasterOutput.h"

namespace tonvale {
namespace {

// Records every fill it is asked for and adds a constant, so a test sees both
// how the mix split the work and what reached the buffers.
class RecordingGenerator : public ZEBGenerator {
 public:
  struct Call {
    std::ptrdiff_t offset;  // samples from the start of channel 1
    int32_t frames;
  };

  RecordingGenerator(std::string name, std::vector<std::string>& order, int32_t value,
                     uint32_t limit)
      : name_(std::move(name)), order_(order), value_(value), limit_(limit) {}

  // Must come before a fill, since the recorded offset is the distance from this pointer.
  void bind(const int32_t* channel1Start) { channel1Start_ = channel1Start; }
  uint32_t maximumBufferSize() const noexcept override { return limit_; }
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t frames,
                          uint32_t stride) noexcept override {
    order_.push_back(name_);
    calls.push_back({channel1 - channel1Start_, frames});
    for (int32_t i = 0; i < frames; ++i) {
      // Adds instead of storing, so that contributions from several generators sum up in the same
      // buffer.
      channel1[static_cast<size_t>(i) * stride] += value_;
      channel2[static_cast<size_t>(i) * stride] += 2 * value_;
    }
  }

  std::vector<Call> calls;

 private:
  std::string name_;
  std::vector<std::string>& order_;
  int32_t value_;
  uint32_t limit_;
  const int32_t* channel1Start_ = nullptr;
};

class OutputMixTest : public testing::Test {
 protected:
  OutputMixTest()
      : noise_("noise", order_, 1, UINT32_MAX),
        sweep_("sweep", order_, 10, UINT32_MAX),
        periodic_("periodic", order_, 100, 1024) {
    master_.initData();
  }

  void render(int32_t frames, uint32_t stride) {
    // A negative count is taken as 0. The one extra sample shows a write past the block and keeps
    // the buffer from being empty.
    left_.assign(static_cast<size_t>(frames > 0 ? frames : 0) * stride + 1, 0);
    right_ = left_;
    // assign() may move the storage, so the start is bound anew for each render.
    for (auto* g : {&noise_, &sweep_, &periodic_}) g->bind(left_.data());
    mixOutput({&noise_, &sweep_, &periodic_, &master_}, left_.data(), right_.data(), frames,
              stride);
  }

  // Declared before the recorders, which hold a reference to it.
  std::vector<std::string> order_;
  RecordingGenerator noise_, sweep_, periodic_;
  ZEBMasterOutput master_;
  std::vector<int32_t> left_, right_;
};

TEST_F(OutputMixTest, NothingOnLeavesZeros) {
  render(64, 1);
  EXPECT_TRUE(order_.empty());
  EXPECT_EQ(left_, std::vector<int32_t>(65, 0));
}

TEST_F(OutputMixTest, SumsInOrderNoiseSweepPeriodic) {
  for (auto* g : {&noise_, &sweep_, &periodic_}) g->setRunningState(1);
  render(8, 1);
  EXPECT_EQ(order_, (std::vector<std::string>{"noise", "sweep", "periodic"}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(left_[i], 111);
    EXPECT_EQ(right_[i], 222);
  }
  EXPECT_EQ(left_[8], 0);  // nothing beyond the block
}

TEST_F(OutputMixTest, SplitsThePeriodicGeneratorAtItsLimit) {
  periodic_.setRunningState(1);
  noise_.setRunningState(1);
  struct SplitCase {
    int32_t frames;
    uint32_t stride;
    std::vector<std::ptrdiff_t> offsets;
    std::vector<int32_t> pieces;
  };
  // 2500 frames split into 1024 + 1024 + 452. Offsets count samples, not frames, so with stride 2
  // the second piece starts at 2048. A block of 0 frames still makes one empty call. The stride 2
  // case has to stay last: the check after the loop reads the 6000 samples its render left behind,
  // where noise and periodic together give 101.
  const SplitCase cases[] = {
      {0, 1, {0}, {0}},
      {1024, 1, {0}, {1024}},
      {1025, 1, {0, 1024}, {1024, 1}},
      {2048, 1, {0, 1024}, {1024, 1024}},
      {2500, 1, {0, 1024, 2048}, {1024, 1024, 452}},
      {3000, 2, {0, 2048, 4096}, {1024, 1024, 952}},
  };
  for (const auto& c : cases) {
    periodic_.calls.clear();
    noise_.calls.clear();
    render(c.frames, c.stride);
    std::vector<std::ptrdiff_t> offsets;
    std::vector<int32_t> pieces;
    for (const auto& call : periodic_.calls) {
      offsets.push_back(call.offset);
      pieces.push_back(call.frames);
    }
    EXPECT_EQ(offsets, c.offsets) << c.frames << " frames";
    EXPECT_EQ(pieces, c.pieces) << c.frames << " frames";
    ASSERT_EQ(noise_.calls.size(), 1u);  // the noise always gets the whole block
    EXPECT_EQ(noise_.calls[0].frames, c.frames);
  }
  // Stride 2: every frame written once, the samples in between untouched.
  for (size_t i = 0; i < 6000; ++i) EXPECT_EQ(left_[i], i % 2 == 0 ? 101 : 0) << i;
}

TEST_F(OutputMixTest, NegativeFrameCountChangesNothing) {
  periodic_.setRunningState(1);
  render(-5, 1);
  // Unlike 0 frames, a negative count makes no call at all.
  EXPECT_TRUE(periodic_.calls.empty());
}

TEST_F(OutputMixTest, MasterFactorScalesEverySampleTruncating) {
  periodic_.setRunningState(1);
  // The master is not switched on here, and its factor applies all the same: 100 and 200 become 50
  // and 100.
  master_.setSignalAmplitude(0.5);
  render(4, 1);
  EXPECT_EQ(left_[0], 50);
  EXPECT_EQ(right_[0], 100);
  master_.setSignalAmplitude(-0.333);
  // The channels start from zero again, so the new factor meets 100 and not the halved 50.
  render(4, 1);
  EXPECT_EQ(left_[0], -33);  // -33.3 truncates toward zero
}

}  // namespace
}  // namespace tonvale
