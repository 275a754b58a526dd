#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/ApplicationWindow.h"
#include "app/ZEKAppDelegate.h"
#include "audio/AudioDataSource.h"
#include "audio/ZEKAURemoteIODevice.h"
#include "engine/ZEBMasterOutput.h"
#include "engine/sweep/QueuedSweepEndNotifier.h"
#include "platform/MainThreadQueue.h"
#include "platform/settings/SettingsStore.h"
#include "ui/ZEKchNoiseGenViewController.h"
#include "ui/ZEKchPerSigGenViewController.h"
#include "ui/ZEKchSweepGenViewController.h"

namespace tonvale {

// The application's controller: it owns the audio device and the master
// output, puts the three generator screens into the tab bar and keeps the
// selected tab, starts the device and is its data source (the output mix),
// follows the device's notices, and flips between the tabs and the
// information screen.
//
// Made before the window (the device comes up in render mode, not started);
// the main interface then connects the window and the screens, and
// applicationDidFinishLaunching starts everything. Main thread, except the
// fill, which the render thread calls.
class Tonvale_TouchAppDelegate final : public ZEKAppDelegate, public AudioDataSource {
 public:
  // What the device runs on; each outlives the controller.
  struct Platform {
    AudioBackend& backend;
    DeviceSettings& deviceSettings;
    NoticeLoop& mainLoop;
    MainThreadQueue& mainQueue;  // where the sweep's end notice is delivered
    SettingsStore& userDefaults;
  };
  // What the main interface connects before launch; none is owned.
  struct Outlets {
    ApplicationWindow* window = nullptr;
    ZEKchPerSigGenViewController* perSigViewController = nullptr;
    ZEKchNoiseGenViewController* noiseViewController = nullptr;
    ZEKchSweepGenViewController* sweepViewController = nullptr;
  };

  static constexpr const char* kSelectedGeneratorKey = "ZEKSelectedGeneratorKey";
  static constexpr double kFlipSeconds = 0.75;
  // The longest address the app takes from the desktop, in characters.
  static constexpr size_t kMaximumURLLength = 50;

  // The device in render mode: session configured, unit made, not started.
  explicit Tonvale_TouchAppDelegate(const Platform& platform);
  // No longer the device's data source; then the device goes.
  ~Tonvale_TouchAppDelegate() override;
  Tonvale_TouchAppDelegate(const Tonvale_TouchAppDelegate&) = delete;
  Tonvale_TouchAppDelegate& operator=(const Tonvale_TouchAppDelegate&) = delete;

  void connectOutlets(const Outlets& outlets);
  // Registers 0 as the selected tab's default; launch does not rely on it.
  void setUserDefaults();

  // The master output, the tabs with the stored one selected, the window, the
  // rate to every screen, then the device started with this as its source.
  void applicationDidFinishLaunching();
  // True exactly when there is an address of at most 50 characters.
  bool applicationHandleOpenURL(const std::optional<std::string>& address) const;
  // Forces the settings to storage.
  void applicationWillTerminate();
  // The user chose a tab: it is kept, and forced to storage.
  void tabBarControllerDidSelectViewController(int32_t index);

  // render thread; the output mix of the three screens' generators.
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept override;

  // ZEKAppDelegate
  void audioDevicePropertiesDidChange() override;
  void audioDeviceParametersDidChange() override {}
  void flipAction(const void* sender) override;

  ZEKAURemoteIODevice& auRemoteIO() const { return *auRemoteIO_; }
  const ZEBMasterOutput* zebMasterOutput() const { return zebMasterOutput_.get(); }
  ApplicationWindow* window() const { return outlets_.window; }

 private:
  void handSampleRateToScreens();

  SettingsStore& userDefaults_;
  Outlets outlets_;
  QueuedSweepEndNotifier<MainThreadQueue> sweepEndNotifier_;
  std::unique_ptr<ZEKAURemoteIODevice> auRemoteIO_;
  std::unique_ptr<ZEBMasterOutput> zebMasterOutput_;
  bool isDataSource_ = false;
};

}  // namespace tonvale
