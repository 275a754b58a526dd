/*
 * Keeps the main thread's lists of sources, destinations and selected input channels, and mirrors
 * the first two into atomics for the render thread. Each add or remove edits its vector, then
 * republishes, so the render side reads the atomics and not a vector that may reallocate. The
 * channel selection stays ascending and free of duplicates when changed one channel at a time.
 */
#include "audio/ZEKIODevice.h"

#include <algorithm>

namespace tonvale {

void ZEKIODevice::init() {
  dataDestinations_.reserve(3);
  availableChannels_.reserve(3);
  // Virtual, so it must run after construction; called from the base constructor it would not
  // reach a subclass's override.
  setUserDefaults();
}

void ZEKIODevice::setDeviceName(const std::string& name) {
  if (deviceName_) *deviceName_ = name;
}

std::optional<std::string> ZEKIODevice::labelForAvailableChannelAtIndex(uint32_t position) const {
  // The position counts within the selection: with channels {0, 2} selected, position 1 gives
  // channel 2's label.
  if (position >= availableChannels_.size()) return std::nullopt;
  return labelForChannelAtIndex(availableChannels_[position]);
}

bool ZEKIODevice::isChannelAvailable(uint32_t channel) const {
  return std::find(availableChannels_.begin(), availableChannels_.end(), channel) !=
         availableChannels_.end();
}

void ZEKIODevice::setChannelAvailable(bool available, uint32_t channel) {
  const bool selected = isChannelAvailable(channel);
  if (!available) {
    if (!selected) return;
    availableChannels_.erase(
        std::find(availableChannels_.begin(), availableChannels_.end(), channel));
    return;
  }
  // With four input channels and {0, 3} selected, adding 2 gives {0, 2, 3}, while adding 4 is
  // ignored.
  if (selected || channel >= numberOfInputChannels()) return;
  // The first entry greater than the channel is where it goes, which keeps the
  // list ascending.
  availableChannels_.insert(std::find_if(availableChannels_.begin(), availableChannels_.end(),
                                         [channel](uint32_t entry) { return entry > channel; }),
                            channel);
}

void ZEKIODevice::removeDataDestination(AudioDataDestination* destination) {
  std::erase(dataDestinations_, destination);
  publishDestinations();
}

void ZEKIODevice::addDataDestination(AudioDataDestination* destination) {
  dataDestinations_.push_back(destination);
  publishDestinations();
}

void ZEKIODevice::removeDataSource(AudioDataSource* source) {
  // Drops every equal entry, so a source added twice goes in one call.
  std::erase(dataSources_, source);
  publishSources();
}

void ZEKIODevice::addDataSource(AudioDataSource* source) {
  dataSources_.push_back(source);
  publishSources();
}

void ZEKIODevice::publishSources() noexcept {
  firstDataSource_.store(dataSources_.empty() ? nullptr : dataSources_.front(),
                         std::memory_order_release);
}

void ZEKIODevice::publishDestinations() noexcept {
  const std::size_t count = std::min(dataDestinations_.size(), kMaximumRoutedDestinations);
  // Shrink the count first so the render thread never reads a slot being rewritten
  // beyond what it may use; the slots are then rewritten and the count grown.
  routedDestinationCount_.store(std::min(count, routedDestinationCount_.load()),
                                std::memory_order_release);
  for (std::size_t k = 0; k < count; ++k) {
    routedDestinations_[k].store(dataDestinations_[k], std::memory_order_relaxed);
  }
  // This release store pairs with the acquire load in dataDestinationAt, making the relaxed slot
  // writes visible to a reader that sees the new count.
  routedDestinationCount_.store(count, std::memory_order_release);
}

}  // namespace tonvale
