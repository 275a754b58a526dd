#pragma once

#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "analysis/OutputTap.h"
#include "app/ControlBusService.h"
#include "app/MainInterface.h"
#include "app/OutputMonitor.h"
#include "app/OutputStatus.h"
#include "app/OutputSystem.h"
#include "app/RecentEvents.h"
#include "app/RenderToFileCommand.h"
#include "app/ScreenControlTarget.h"
#include "app/Tonvale_TouchAppDelegate.h"
#include "audio/MainThreadNoticeLoop.h"
#include "audio/OutputRetrySchedule.h"
#include "audio/StoreDeviceSettings.h"
#include "platform/MainThreadQueue.h"
#include "platform/settings/SettingsStore.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/AppAddress.h"
#include "ui/qt/OutputDialog.h"

namespace tonvale {

class AudioBackend;

// The desktop app as one object: the controller (and with it the device), the
// main interface, the main-thread queue drained by the Qt event loop, the
// status line, and the window's commands that reach beyond the screens: the
// output dialog, About, and the settings saved when the window closes. A
// QApplication must exist. main thread
class DesktopApp {
 public:
  // How often the main loop runs the queued calls (the device's notices, the
  // sweep's end) and refreshes the status line.
  static constexpr int kQueueMilliseconds = 20;
  static constexpr int kStatusMilliseconds = 250;
  // The frames per buffer of the output, as play --buffer takes them.
  static constexpr const char* kFramesPerBufferKey = "DesktopFramesPerBufferKey";
  static constexpr uint32_t kDefaultFramesPerBuffer = 1024;
  // The stored buffer size, within what the Output dialog offers: what the
  // sound card's backend is made with.
  static uint32_t storedFramesPerBuffer(const SettingsStore& userDefaults);
  // The output kept from the last choice, as the session takes it (empty:
  // the system default); what the backend is made for.
  static std::string storedOutput(const SettingsStore& userDefaults);
  // The Output menu's fades: their length in ms, kept under this key (0, the
  // default, is off).
  static constexpr const char* kFadeMillisecondsKey = "TonvaleFadeMilliseconds";
  // The output channels (from 1; 0 for none) channel 1 and channel 2 play on;
  // by default the output's first two.
  static constexpr const char* kOutputChannel1Key = "TonvaleOutputChannel1";
  static constexpr const char* kOutputChannel2Key = "TonvaleOutputChannel2";
  // The stored routing; the default one for a stored pair the command line
  // would refuse.
  static ChannelRouting storedChannelRouting(const SettingsStore& userDefaults);
  // The JACK ports the JACK output's out_1 and out_2 connect to ("-" for
  // none); neither kept: the server's first two physical playback ports.
  static constexpr const char* kJackConnect1Key = "TonvaleJackConnect1";
  static constexpr const char* kJackConnect2Key = "TonvaleJackConnect2";
  static std::optional<std::array<std::string, 2>> storedJackConnections(
      const SettingsStore& userDefaults);
  static constexpr int32_t kFadeMilliseconds = 10;

  // `outputs` is the sound system's side of the backend when it is the sound
  // card's, for the status line and the Output dialog; null otherwise. Both
  // outlive the app.
  DesktopApp(AudioBackend& backend, OutputSystem* outputs, SettingsStore& userDefaults,
             const ManualLocation& manual);
  // Terminates, if that has not happened yet.
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // The start-up; an address the desktop opened the app with is handed on.
  void launch(const std::optional<std::string>& openedAddress = std::nullopt);
  // The settings forced to storage, then the device released.
  void terminate();
  // Another start of the app on the same settings: the window comes to the
  // front and takes the address that start was opened with.
  void bringToFront(const std::optional<std::string>& openedAddress);

  Tonvale_TouchAppDelegate& controller() { return *controller_; }
  MainInterface& interface() { return *interface_; }
  MainThreadQueue& mainQueue() { return queue_; }
  OutputTap& outputTap() { return *tap_; }
  OutputMonitor& outputMonitor() { return *monitor_; }

  // The output as it stands; the counters are totals since the start.
  OutputStatus outputStatus() const;
  // The status line refreshed; an output that was lost is looked for again.
  // Clipping and underflows show while they go on and for a moment after.
  void refreshStatus();
  // Opens the output dialog; its choice restarts the output.
  void chooseOutput();
  OutputDialog* outputDialog() const { return dialog_; }
  // Keeps the choice and restarts the device on it, as after a route change;
  // the notice bar then says what the output runs at.
  void applyOutputChoice(const OutputChoice& choice);
  // File > Render to File...
  RenderToFileCommand& renderToFile() { return *renderToFile_; }
  // Help > About.
  void showAbout();
  AboutDialog* aboutDialog() const { return about_; }
  // Every screen's generator fades over `milliseconds` (0: none); kept.
  void setFadeMilliseconds(int32_t milliseconds);
  // Answers the remote commands on `bus` (the session bus, or a test's own)
  // until the app terminates; false, with why, when the bus or its name is
  // not to be had.
  bool offerRemoteControl(const QDBusConnection& bus, std::string& problem);
  ControlBusService* controlService() const { return controlService_.get(); }

 private:
  void applyFade(int32_t milliseconds);

  AudioBackend& backend_;
  OutputSystem* outputs_;
  SettingsStore& userDefaults_;
  MainThreadQueue queue_;
  MainThreadNoticeLoop noticeLoop_{queue_};
  StoreDeviceSettings deviceSettings_;
  // What the render path hands every block to; it outlives the device.
  std::unique_ptr<OutputTap> tap_;
  std::unique_ptr<Tonvale_TouchAppDelegate> controller_;
  std::unique_ptr<MainInterface> interface_;
  std::unique_ptr<OutputMonitor> monitor_;
  std::unique_ptr<RenderToFileCommand> renderToFile_;
  QTimer queueTimer_;
  QTimer statusTimer_;
  OutputDialog* dialog_ = nullptr;  // owned by the window
  AboutDialog* about_ = nullptr;    // owned by the window
  bool terminated_ = false;
  bool outputLost_ = false;  // the device should run and does not
  OutputRetrySchedule retries_;
  // The ports the Output dialog offered out_1 and out_2 by default.
  std::optional<std::array<std::string, 2>> offeredJackDefaults_;
  RecentEvents recentClips_;
  RecentEvents recentUnderflows_;
  std::unique_ptr<ScreenControlTarget> controlTarget_;
  std::unique_ptr<ControlBusService> controlService_;
};

// The process's desktop app on the sound card, each output played on the
// backend that serves it: runs until the window closes and returns the exit
// status.
int runDesktopApp(int argc, char** argv, const std::optional<std::string>& openedAddress);

}  // namespace tonvale
