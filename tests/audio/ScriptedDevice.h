#pragma once

#include <memory>

#include "audio/DeviceSettings.h"
#include "audio/MainThreadNoticeLoop.h"
#include "audio/ZEKAURemoteIODevice.h"
#include "audio/backend/ScriptedBackend.h"
#include "platform/MainThreadQueue.h"

namespace tonvale::test {

// Stands in for the app's controller: counts the notices and, when told to as
// the app's controller does, starts a device that a route change left
// stopped. By default it does not, so that a test sees the device's own
// restart.
class CountingController : public AudioDeviceNotices {
 public:
  void audioDevicePropertiesDidChange() override {
    ++propertiesChanges;
    if (restartsTheDevice && device != nullptr && !device->isRunning()) device->setIsRunning(true);
  }
  void audioDeviceParametersDidChange() override { ++parametersChanges; }

  bool restartsTheDevice = false;
  ZEKIODevice* device = nullptr;
  int propertiesChanges = 0;
  int parametersChanges = 0;
};

// A device on the scripted backend, with settings in memory.
struct ScriptedDevice {
  ScriptedBackend backend;
  std::unique_ptr<DeviceSettings> settings = makeInMemoryDeviceSettings();
  MainThreadQueue queue;
  MainThreadNoticeLoop loop{queue};
  CountingController controller;
  std::unique_ptr<ZEKAURemoteIODevice> device;

  ZEKAURemoteIODevice& create(bool handleInput = false) {
    device = ZEKAURemoteIODevice::create({backend, *settings, loop, &controller}, handleInput);
    controller.device = device.get();
    return *device;
  }
  ~ScriptedDevice() { device.reset(); }
};

}  // namespace tonvale::test
