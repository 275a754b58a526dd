#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysis/OutputTap.h"
#include "audio/AudioDataSource.h"
#include "audio/CaptureBufferList.h"
#include "audio/DeviceFailure.h"
#include "audio/DeviceSettings.h"
#include "audio/ZEKIODevice.h"
#include "audio/backend/OutputUnit.h"
#include "base/RealtimeSafety.h"

namespace tonvale {

class CAXException;

// The settings the device keeps.
inline constexpr const char* kAvailableChannelsKey = "AURemoteIODeviceAvailableChannelsKey";
inline constexpr const char* kAudioPlayThroughKey = "ZEKAudioPlayThroughKey";
inline constexpr const char* kFFTSpectralLinesSelectionKey = "ZEKFFTSpectralLinesSelectionKey";
// The output to play on, by the name the backend lists it under; empty for the
// system default.
inline constexpr const char* kAudioOutputDeviceKey = "ZEKAudioOutputDeviceKey";
// The rate asked of the output; a device that cannot run at it runs at its own.
inline constexpr const char* kPreferredSampleRateKey = "ZEKPreferredSampleRateKey";
inline constexpr double kDefaultPreferredSampleRate = 48000.0;

// The concrete device: it brings up the audio session and an output unit from
// a backend, follows route changes and interruptions, and runs the render and
// capture callbacks. In render mode it clears two 8.24 buffers per block and
// asks its first data source to fill them; in capture mode it pulls the input
// and hands each channel to a data destination.
//
// Every session and unit call is checked; a failure ends the operation it
// happened in, leaving later steps undone (the caller sees the outcome: a
// device that is not running, a rate left as it was), and the first one is
// kept with its step so that whoever says why there is no sound can say
// which step failed.
class ZEKAURemoteIODevice : public ZEKIODevice {
 public:
  // What the device runs on; each outlives the device. The notice loop is the
  // main thread's, where both session listeners run.
  struct Environment {
    AudioBackend& backend;
    DeviceSettings& settings;
    NoticeLoop& mainLoop;
    AudioDeviceNotices* appDelegate = nullptr;
  };

  // main thread; a device in capture mode (handleInput true) or render mode,
  // its session configured and its unit initialised, not started.
  static std::unique_ptr<ZEKAURemoteIODevice> create(const Environment& environment,
                                                     bool handleInput);
  ~ZEKAURemoteIODevice() override;

  void setUserDefaults() override;
  void cleanup() override;

  void configureAudioSession();
  void establishAudioSessionType();

  void createUnit();
  void resetUnit();
  void startUnit();
  void stopUnit();
  void destroyUnit();
  void pause() override;
  void resume() override;

  void setSampleRate(double rate) override;
  void setNumberOfInputChannels(uint32_t channels) noexcept override;
  bool isRunning() noexcept override;
  void setIsRunning(bool running) override;
  std::optional<std::string> labelForChannelAtIndex(uint32_t channel) const override;
  void setChannelAvailable(bool available, uint32_t channel) override;
  void setSpectralLinesSelection(int32_t selection) override;

  // render thread; render mode's work for one block.
  void fillOutputBuffers(AudioBufferList* ioData) noexcept TONVALE_NONBLOCKING;
  // main thread; where every block the data source filled goes next, as it
  // goes to the output (none: nowhere). The tap outlives the device, or is
  // taken away while the unit is stopped: the render thread may be writing.
  void setOutputTap(OutputTap* tap) noexcept { outputTap_.store(tap, std::memory_order_release); }

  const CAStreamBasicDescription& deviceDataFormat() const noexcept { return deviceDataFormat_; }
  bool handleInput() const noexcept { return handleInput_; }
  void setHandleInput(bool handleInput) noexcept { handleInput_ = handleInput; }
  OutputUnit* aurioUnit() const noexcept { return aurioUnit_.get(); }
  bool aurioRunning() const noexcept { return aurioRunning_.load(std::memory_order_relaxed) != 0; }
  void setAurioRunning(bool running) noexcept {
    aurioRunning_.store(running ? 1 : 0, std::memory_order_relaxed);
  }
  bool isAudioSessionInterrupted() const noexcept { return isAudioSessionInterrupted_; }
  void setIsAudioSessionInterrupted(bool interrupted) noexcept {
    isAudioSessionInterrupted_ = interrupted;
  }
  void setAppDelegate(AudioDeviceNotices* delegate) noexcept { appDelegate_ = delegate; }
  // main thread; the first step that failed since the device was made or last
  // started its unit, none when none has.
  const std::optional<DeviceFailure>& firstFailure() const noexcept { return firstFailure_; }

  // The capture side (RemoteIOCapturePath.cpp). No part of the app records;
  // the device keeps this part of its contract for a caller that does.
  // Sizes the capture buffers to the unit's maximum frames per slice.
  void configureBufferList();
  // render thread; hands each captured channel to its data destination.
  void routeDataInBufferList() noexcept;
  const CaptureBufferList* mInputBuffer() const noexcept { return mInputBuffer_.get(); }
  // Whether the input is heard on the output; kept in the settings.
  bool playThrough() const noexcept { return playThrough_.load(std::memory_order_relaxed) != 0; }
  void setPlayThrough(bool on) noexcept {
    playThrough_.store(on ? 1 : 0, std::memory_order_relaxed);
  }
  friend OSStatus HandleRemoteIOInput(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                                      uint32_t inNumberFrames, AudioBufferList* ioData);

  // The session's listeners; the client data is the device. Main thread.
  static void propListener(void* inClientData, AudioSessionPropertyID inID, uint32_t inDataSize,
                           const void* inData);
  static void aurioInterruptionListener(void* inClientData, uint32_t inInterruption);

  friend OSStatus HandleRemoteIOOutput(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                       const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                                       uint32_t inNumberFrames,
                                       AudioBufferList* ioData) TONVALE_NONBLOCKING;

 private:
  explicit ZEKAURemoteIODevice(const Environment& environment);
  void initWithInputHandling(bool handleInput);
  void applyRoute(const std::optional<std::string>& route);
  void handleRouteChange();
  void noteFailure(const CAXException& failure);
  OSStatus renderCapture(AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, uint32_t inNumberFrames,
                         AudioBufferList* ioData) noexcept;

  AudioBackend& backend_;
  DeviceSettings& settings_;
  NoticeLoop& mainLoop_;
  AudioDeviceNotices* appDelegate_;

  AURenderCallbackStruct renderInputCallbackStruct_;
  AURenderCallbackStruct renderOutputCallbackStruct_;
  CAStreamBasicDescription deviceDataFormat_;
  std::atomic<uint8_t> aurioRunning_{0};
  bool handleInput_ = false;
  std::atomic<uint8_t> playThrough_{0};
  std::atomic<OutputTap*> outputTap_{nullptr};
  std::unique_ptr<OutputUnit> aurioUnit_;
  uint32_t bufferSizeFrames_ = 0;
  std::unique_ptr<CaptureBufferList> mInputBuffer_;
  bool isAudioSessionInterrupted_ = false;
  std::optional<DeviceFailure> firstFailure_;
};

// The render entry of render mode: clears both buffers and lets the first data
// source fill them. Nonblocking, down to every generator.
OSStatus HandleRemoteIOOutput(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                              const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                              uint32_t inNumberFrames, AudioBufferList* ioData) TONVALE_NONBLOCKING;
// The capture mode's callback, which no part of the app selects. It may size
// its capture buffers on the render thread when a unit asks for more frames
// than it announced, as the device's capture contract has it, so it is not
// marked nonblocking.
OSStatus HandleRemoteIOInput(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                             const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                             uint32_t inNumberFrames, AudioBufferList* ioData);

}  // namespace tonvale
