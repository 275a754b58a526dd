// Where the device's two channels go on an output of any number of channels:
// which routings an output can play, the stream's channel count, and the
// callback's writing of the routed channels and silence on the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/backend/ChannelRouting.h"

namespace tonvale {
namespace {

constexpr int kNone = ChannelRouting::kNoChannel;

TEST(ChannelRouting, AnOutputPlaysTheRoutingItHasTheChannelsFor) {
  struct Case {
    ChannelRouting asked;
    int outputChannels;
    bool playable;
    ChannelRouting played;
  };
  for (const Case& c : {
           Case{{1, 2}, 2, true, {1, 2}},
           Case{{1, 2}, 1, true, {1, kNone}},  // a one-channel output plays channel 1
           Case{{2, 1}, 1, false, {}},
           Case{{kNone, 1}, 1, true, {kNone, 1}},
           Case{{5, kNone}, 6, true, {5, kNone}},
           Case{{5, kNone}, 4, false, {}},
           Case{{8, 7}, 8, true, {8, 7}},
       }) {
    SCOPED_TRACE(std::to_string(c.asked.channel1) + "," + std::to_string(c.asked.channel2) +
                 " on " + std::to_string(c.outputChannels));
    ChannelRouting played;
    std::string problem;
    ASSERT_EQ(routingForOutput(c.asked, c.outputChannels, played, problem), c.playable);
    if (c.playable) {
      EXPECT_EQ(played, c.played);
    } else {
      EXPECT_NE(problem.find("channel " + std::to_string(c.asked.highestChannel())),
                std::string::npos)
          << problem;
    }
  }
}

// Never fewer than two channels where the output has them (a sound server
// would spread one channel over both), then a layout a sink has, then all.
TEST(ChannelRouting, TheStreamOpensWithALayoutThatReachesTheRouting) {
  struct Case {
    ChannelRouting routing;
    int outputChannels;
    std::vector<int> counts;
  };
  for (const Case& c : {
           Case{{1, 2}, 2, {2}},
           Case{{1, kNone}, 1, {1}},
           Case{{1, kNone}, 32, {2, 32}},
           Case{{5, kNone}, 32, {6, 5, 32}},
           Case{{kNone, 3}, 4, {3, 4}},
           Case{{6, 2}, 6, {6}},
           Case{{7, 1}, 8, {8, 7}},
           Case{{12, 1}, 16, {12, 16}},
       }) {
    SCOPED_TRACE(std::to_string(c.routing.channel1) + "," + std::to_string(c.routing.channel2) +
                 " on " + std::to_string(c.outputChannels));
    EXPECT_EQ(streamChannelCounts(c.routing, c.outputChannels), c.counts);
  }
}

TEST(ChannelRouting, TheRoutedChannelsCarryTheSignalsAndEveryOtherSilence) {
  constexpr std::size_t kFrames = 5;
  constexpr std::size_t kOffset = 3;
  const std::vector<int32_t> one{1 << 23, -(1 << 23), 1 << 24, 2 << 24, 0};  // one sample held
  const std::vector<int32_t> two{1 << 22, 1 << 22, 1 << 22, 1 << 22, 1 << 22};
  const ChannelRouting routing{5, 2};
  const std::vector<const int32_t*> sources = channelSources(routing, 6, one.data(), two.data());
  ASSERT_EQ(sources.size(), 6u);
  // What the sound card left in its buffers: anything at all.
  std::vector<std::vector<float>> device(6, std::vector<float>(kOffset + kFrames, 7.0f));
  std::vector<void*> output(device.size());
  for (std::size_t channel = 0; channel < device.size(); ++channel) {
    output[channel] = device[channel].data();
  }

  EXPECT_EQ(writeRoutedChannels(DeviceFormat::float32, sources.data(), sources.size(),
                                output.data(), kOffset, kFrames),
            1u);
  for (std::size_t channel = 0; channel < 6; ++channel) {
    SCOPED_TRACE(channel + 1);
    for (std::size_t frame = 0; frame < kOffset; ++frame) {
      EXPECT_EQ(device[channel][frame], 7.0f) << "written before its offset";
    }
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
      const float expected = channel == 4
                                 ? std::min(static_cast<float>(one[frame]) / 16777216.0f, 1.0f)
                             : channel == 1 ? static_cast<float>(two[frame]) / 16777216.0f
                                            : 0.0f;
      EXPECT_EQ(device[channel][kOffset + frame], expected) << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace tonvale
