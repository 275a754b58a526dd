/*
 * Fits a wanted channel pair to an output and lays rendered blocks onto its buffers.
 * routingForOutput settles the routing, and streamChannelCounts proposes stream widths that reach
 * it. channelSources turns it into one pointer per stream channel, which writeRoutedChannels
 * follows for each block.
 */
#include "audio/backend/ChannelRouting.h"

#include <cstring>

namespace tonvale {

bool routingForOutput(const ChannelRouting& asked, int outputChannels, ChannelRouting& routing,
                      std::string& problem) {
  // Tested before the range check, which would refuse the default pair here because its channel 2
  // exceeds 1.
  if (asked.isDefault() && outputChannels == 1) {
    routing = {1, ChannelRouting::kNoChannel};
    return true;
  }
  if (asked.highestChannel() > outputChannels) {
    problem = "it has " + std::to_string(outputChannels) +
              (outputChannels == 1 ? " channel" : " channels") + ", and channel " +
              std::to_string(asked.highestChannel()) + " was asked for";
    return false;
  }
  routing = asked;
  return true;
}

std::vector<int> streamChannelCounts(const ChannelRouting& routing, int outputChannels) {
  const int needed = std::max(routing.highestChannel(), std::min(outputChannels, 2));
  int layout = needed;
  for (const int standard : {2, 6, 8}) {
    if (standard >= needed) {
      layout = standard;
      break;
    }
  }
  std::vector<int> counts;
  // Channels 3 and 4 of eight need 4, so the layout is 6 and the counts are 6, 4, 8; of five, 6 is
  // dropped, leaving 4, 5.
  for (const int count : {layout, needed, outputChannels}) {
    if (count >= needed && count <= outputChannels &&
        std::find(counts.begin(), counts.end(), count) == counts.end()) {
      counts.push_back(count);
    }
  }
  return counts;
}

std::vector<const int32_t*> channelSources(const ChannelRouting& routing, int streamChannels,
                                           const int32_t* channel1, const int32_t* channel2) {
  std::vector<const int32_t*> sources(static_cast<std::size_t>(streamChannels), nullptr);
  // Channels count from 1, indexes from 0; streamChannels must reach the routing's highest
  // channel, or this writes past the end.
  if (routing.channel1 != ChannelRouting::kNoChannel) sources[routing.channel1 - 1] = channel1;
  if (routing.channel2 != ChannelRouting::kNoChannel) sources[routing.channel2 - 1] = channel2;
  return sources;
}

uint64_t writeRoutedChannels(DeviceFormat format, const int32_t* const* sources,
                             std::size_t channels, void* const* output, std::size_t offset,
                             std::size_t frames) noexcept TONVALE_NONBLOCKING {
  const std::size_t bytes = bytesPerDeviceSample(format);
  uint64_t clipped = 0;
  for (std::size_t channel = 0; channel < channels; ++channel) {
    // The offset moves only the output: sources are read from their start, as each block is
    // rendered there afresh.
    auto* const at = static_cast<unsigned char*>(output[channel]) + offset * bytes;
    if (sources[channel] != nullptr) {
      clipped += convertForDevice(format, sources[channel], frames, at);
    } else {
      std::memset(at, 0, frames * bytes);
    }
  }
  return clipped;
}

}  // namespace tonvale
