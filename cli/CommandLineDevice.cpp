/*
 * Runs an output device from a command's own loop: its settings are stored before it is created,
 * and changes are counted as notices run, for runNotices() to report.
 */
#include "cli/CommandLineDevice.h"

namespace tonvale::cli {

CommandLineDevice::CommandLineDevice(AudioBackend& backend, const std::string& outputDevice,
                                     double preferredRate)
    : settings_(makeInMemoryDeviceSettings()) {
  settings_->setValue(outputDevice, kAudioOutputDeviceKey);
  settings_->setValue(preferredRate, kPreferredSampleRateKey);
  device_ = ZEKAURemoteIODevice::create({backend, *settings_, loop_, this}, false);
}

CommandLineDevice::~CommandLineDevice() {
  // The unit goes before anything its callbacks reach.
  device_.reset();
}

bool CommandLineDevice::runNotices() {
  // Cleared before draining, so a notice that arrives meanwhile can wake the loop again.
  loop_.clearWake();
  queue_.drain();
  // Several changes between two calls give a single true.
  const bool changed = changes_ != changesSeen_;
  changesSeen_ = changes_;
  return changed;
}

void CommandLineDevice::audioDevicePropertiesDidChange() {
  ++changes_;
  if (!device_->isRunning()) device_->setIsRunning(true);
}

}  // namespace tonvale::cli
