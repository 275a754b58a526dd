#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/backend/DeviceSampleConversion.h"
#include "base/RealtimeSafety.h"

namespace tonvale {

// Which of an output's channels (1-based; kNoChannel for none) carry the
// device's channel 1 and channel 2. The output's other channels carry silence.
struct ChannelRouting {
  static constexpr int kNoChannel = 0;
  // The most output channels a stream is opened with.
  static constexpr int kMostChannels = 256;

  int channel1 = 1;
  int channel2 = 2;

  bool isDefault() const noexcept { return channel1 == 1 && channel2 == 2; }
  // The highest output channel the routing reaches.
  int highestChannel() const noexcept { return std::max(channel1, channel2); }
  bool operator==(const ChannelRouting&) const = default;
};

// The routing a unit plays with on an output of `outputChannels` channels:
// the one asked for, or on an output with one channel the default routing
// turned into channel 1 alone. False, with `problem` set, when the output
// lacks a channel asked for.
bool routingForOutput(const ChannelRouting& asked, int outputChannels, ChannelRouting& routing,
                      std::string& problem);

// The channel counts to try opening a stream with, best first, on an output
// of `outputChannels` channels: at least two where the output has them, so a
// silent channel is played as silence rather than left to the sound server to
// fill; then the smallest of ALSA's standard layouts (2, 4, 5, 6, 8 channels)
// that reaches the routing, which a sound server maps channel for channel
// onto a sink of that layout; then every channel of the output.
std::vector<int> streamChannelCounts(const ChannelRouting& routing, int outputChannels);

// The device's two channels laid onto the stream's `streamChannels` channels:
// for each, the 8.24 block that plays on it, or null for silence. Made on the
// main thread before the stream starts.
std::vector<const int32_t*> channelSources(const ChannelRouting& routing, int streamChannels,
                                           const int32_t* channel1, const int32_t* channel2);

// Writes `frames` frames at frame `offset` of each of the stream's
// non-interleaved `channels` buffers of `format`: the source's samples
// converted, or zeros where the channel has no source. One decision per
// channel and block, none per sample. Returns the samples held at full scale.
// render thread
uint64_t writeRoutedChannels(DeviceFormat format, const int32_t* const* sources,
                             std::size_t channels, void* const* output, std::size_t offset,
                             std::size_t frames) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
