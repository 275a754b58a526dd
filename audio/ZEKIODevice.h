#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioDataSource.h"

namespace tonvale {

// The abstract audio device: its published state (name, rate, running flag,
// input channels), the sources that supply its output, the destinations that
// receive its captured input, and the sorted selection of input channels. It
// touches no hardware; ZEKAURemoteIODevice does.
//
// Sources and destinations are not owned: whoever registers one keeps it alive
// until it is removed (the controller removes itself when it goes). Everything
// is changed on the main thread; the render thread reads the first source, the
// destinations, the input channel count and the running flags, which are
// published to it through atomics.
class ZEKIODevice {
 public:
  // Destinations that can receive a captured channel; channels past this many
  // are not routed.
  static constexpr std::size_t kMaximumRoutedDestinations = 32;

  virtual ~ZEKIODevice() = default;
  ZEKIODevice(const ZEKIODevice&) = delete;
  ZEKIODevice& operator=(const ZEKIODevice&) = delete;

  // main thread; the two-step creation's second step: registers the settings'
  // defaults (setUserDefaults) before anything reads them.
  virtual void init();
  // main thread; registers setting defaults. Nothing here.
  virtual void setUserDefaults() {}
  // main thread; releases hardware resources. Nothing here.
  virtual void cleanup() {}

  // The owned name text; none until a subclass creates it. A holder of the
  // pointer sees every later name.
  const std::string* deviceName() const noexcept { return deviceName_.get(); }
  // Rewrites the owned text in place; nothing when there is none.
  void setDeviceName(const std::string& name);

  uint32_t availableInputChannels() const noexcept {
    return static_cast<uint32_t>(availableChannels_.size());
  }
  std::optional<std::string> labelForAvailableChannelAtIndex(uint32_t position) const;
  bool isChannelAvailable(uint32_t channel) const;
  virtual void setChannelAvailable(bool available, uint32_t channel);
  virtual std::optional<std::string> labelForChannelAtIndex(uint32_t /*channel*/) const {
    return std::nullopt;
  }
  const std::vector<uint32_t>& availableChannels() const noexcept { return availableChannels_; }

  void removeDataDestination(AudioDataDestination* destination);
  void addDataDestination(AudioDataDestination* destination);
  void removeDataSource(AudioDataSource* source);
  void addDataSource(AudioDataSource* source);
  const std::vector<AudioDataDestination*>& dataDestinations() const noexcept {
    return dataDestinations_;
  }
  const std::vector<AudioDataSource*>& dataSources() const noexcept { return dataSources_; }

  virtual void pause() {}
  virtual void resume() {}

  int32_t spectralLinesSelection() const noexcept { return spectralLinesSelection_; }
  virtual void setSpectralLinesSelection(int32_t selection) { spectralLinesSelection_ = selection; }
  const std::string& unitLabel() const noexcept { return unitLabel_; }
  // any thread
  virtual uint32_t numberOfInputChannels() const noexcept {
    return numberOfInputChannels_.load(std::memory_order_relaxed);
  }
  virtual void setNumberOfInputChannels(uint32_t channels) noexcept {
    numberOfInputChannels_.store(channels, std::memory_order_relaxed);
  }
  uint32_t ioBufferLength() const noexcept {
    return ioBufferLength_.load(std::memory_order_relaxed);
  }
  void setIoBufferLength(uint32_t frames) noexcept {
    ioBufferLength_.store(frames, std::memory_order_relaxed);
  }
  double sampleRate() const noexcept { return sampleRate_; }
  virtual void setSampleRate(double rate) { sampleRate_ = rate; }
  // any thread (the capture path asks on the render thread)
  virtual bool isRunning() noexcept { return isRunning_.load(std::memory_order_relaxed) != 0; }
  virtual void setIsRunning(bool running) {
    isRunning_.store(running ? 1 : 0, std::memory_order_relaxed);
  }

 protected:
  ZEKIODevice() = default;

  void createDeviceName(const std::string& name) {
    deviceName_ = std::make_unique<std::string>(name);
  }
  void setUnitLabel(std::string label) { unitLabel_ = std::move(label); }
  void replaceAvailableChannels(std::vector<uint32_t> channels) {
    availableChannels_ = std::move(channels);
  }
  // render thread; wait-free
  AudioDataSource* firstDataSource() const noexcept {
    return firstDataSource_.load(std::memory_order_acquire);
  }
  AudioDataDestination* dataDestinationAt(std::size_t k) const noexcept {
    return k < routedDestinationCount_.load(std::memory_order_acquire)
               ? routedDestinations_[k].load(std::memory_order_relaxed)
               : nullptr;
  }
  std::atomic<uint8_t> isRunning_{0};

 private:
  void publishSources() noexcept;
  void publishDestinations() noexcept;

  std::unique_ptr<std::string> deviceName_;
  double sampleRate_ = 0.0;
  std::atomic<uint32_t> ioBufferLength_{0};
  std::string unitLabel_;
  std::vector<AudioDataDestination*> dataDestinations_;
  std::vector<AudioDataSource*> dataSources_;
  std::atomic<uint32_t> numberOfInputChannels_{0};
  std::vector<uint32_t> availableChannels_;
  int32_t spectralLinesSelection_ = 0;

  std::atomic<AudioDataSource*> firstDataSource_{nullptr};
  std::array<std::atomic<AudioDataDestination*>, kMaximumRoutedDestinations> routedDestinations_{};
  std::atomic<std::size_t> routedDestinationCount_{0};
  static_assert(std::atomic<AudioDataSource*>::is_always_lock_free);
  static_assert(std::atomic<uint32_t>::is_always_lock_free);
};

}  // namespace tonvale
