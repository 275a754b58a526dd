#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioDataSource.h"
#include "audio/DeviceSettings.h"
#include "audio/MainThreadNoticeLoop.h"
#include "audio/ZEKAURemoteIODevice.h"
#include "platform/MainThreadQueue.h"

namespace tonvale::cli {

// The audio device as the command line runs it: in render mode, its settings
// held in memory (never the desktop app's file), its notices queued for the
// command's own loop to run, and the command as its controller.
class CommandLineDevice : public AudioDeviceNotices {
 public:
  // main thread; the device on `backend`, asked for `outputDevice` (empty for
  // the default) at `preferredRate`.
  CommandLineDevice(AudioBackend& backend, const std::string& outputDevice, double preferredRate);
  ~CommandLineDevice() override;
  CommandLineDevice(const CommandLineDevice&) = delete;
  CommandLineDevice& operator=(const CommandLineDevice&) = delete;

  ZEKAURemoteIODevice& device() noexcept { return *device_; }
  // Why there is no sound, for the command to say: the device's first failed
  // step ("couldn't set the output device: …") with `backendProblem`, what the
  // backend says of it; `backendProblem` alone when no step failed.
  std::string problem(const std::string& backendProblem) const {
    return outputProblem(device_->firstFailure(), backendProblem);
  }
  // Runs the notices that arrived; true when the output changed since the
  // last call.
  bool runNotices();

  // As the desktop app's controller does: a device that stopped with the change
  // is started again.
  void audioDevicePropertiesDidChange() override;
  void audioDeviceParametersDidChange() override {}

 private:
  MainThreadQueue queue_;
  MainThreadNoticeLoop loop_{queue_};
  std::unique_ptr<DeviceSettings> settings_;
  std::unique_ptr<ZEKAURemoteIODevice> device_;
  uint64_t changes_ = 0;
  uint64_t changesSeen_ = 0;
};

}  // namespace tonvale::cli
