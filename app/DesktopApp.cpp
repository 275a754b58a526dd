/*
 * Builds the desktop app, keeps it running and takes it down in order. runDesktopApp() makes the
 * settings store, then the backend from the stored settings, then DesktopApp on both, and runs the
 * Qt event loop. From there two timers drive the work: one drains the main-thread queue, the other
 * refreshes the status line and looks for a lost output. A choice in the output dialog is written
 * to the settings first, and the device is then restarted from them. terminate() undoes the wiring
 * once, before the objects that the callbacks use are destroyed. outputs_ may be null, so its uses
 * are guarded.
 */
#include "app/DesktopApp.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <cstdio>

#include <algorithm>
#include <cmath>

#include "app/BuildInfo.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"
#include "app/WindowOutputSystem.h"
#include "audio/DeviceFailure.h"
#include "audio/backend/DefaultOutputBackend.h"
#include "audio/backend/OutputChoosingBackend.h"
#include "platform/settings/SettingsPath.h"

namespace tonvale {

uint32_t DesktopApp::storedFramesPerBuffer(const SettingsStore& userDefaults) {
  // Read before the app registers anything: a key never written is the default.
  const SettingsValue stored = userDefaults.objectForKey(kFramesPerBufferKey);
  // Clamped as a 64-bit number before it is narrowed: a stored -1 becomes the fewest frames
  // offered, where a plain cast to unsigned would make it huge.
  const int64_t frames = stored.is_number() ? settingsInteger(stored) : kDefaultFramesPerBuffer;
  return static_cast<uint32_t>(
      std::clamp<int64_t>(frames, OutputDialog::kFewestFrames, OutputDialog::kMostFrames));
}

std::string DesktopApp::storedOutput(const SettingsStore& userDefaults) {
  const SettingsValue stored = userDefaults.objectForKey(kAudioOutputDeviceKey);
  return stored.is_string() ? stored.get<std::string>() : std::string();
}

ChannelRouting DesktopApp::storedChannelRouting(const SettingsStore& userDefaults) {
  // A key that is missing or holds no number gives the natural channel; a number out of range is
  // pulled to the nearest limit, so -3 becomes 0.
  const auto channel = [&userDefaults](const char* key, int natural) {
    const SettingsValue stored = userDefaults.objectForKey(key);
    return stored.is_number() ? static_cast<int>(std::clamp<int64_t>(settingsInteger(stored), 0,
                                                                     ChannelRouting::kMostChannels))
                              : natural;
  };
  const ChannelRouting routing{channel(kOutputChannel1Key, 1), channel(kOutputChannel2Key, 2)};
  const bool playsNothing = routing.channel1 == ChannelRouting::kNoChannel &&
                            routing.channel2 == ChannelRouting::kNoChannel;
  // A pair is refused as a whole. With only the second key stored, as 1, the pair is 1 and 1, and
  // the default routing is returned; 3 and 0 is kept, since one channel still plays.
  return playsNothing || routing.channel1 == routing.channel2 ? ChannelRouting{} : routing;
}

std::optional<std::array<std::string, 2>> DesktopApp::storedJackConnections(
    const SettingsStore& userDefaults) {
  std::array<std::string, 2> ports;
  const char* const keys[2] = {kJackConnect1Key, kJackConnect2Key};
  for (size_t k = 0; k < ports.size(); ++k) {
    const SettingsValue stored = userDefaults.objectForKey(keys[k]);
    // One missing or empty key drops both, so a caller gets two kept ports or none. A port kept as
    // "-" is a string like any other and passes.
    if (!stored.is_string() || stored.get<std::string>().empty()) return std::nullopt;
    ports[k] = stored.get<std::string>();
  }
  return ports;
}

DesktopApp::DesktopApp(AudioBackend& backend, OutputSystem* outputs, SettingsStore& userDefaults,
                       const ManualLocation& manual)
    : backend_(backend),
      outputs_(outputs),
      userDefaults_(userDefaults),
      deviceSettings_(userDefaults),
      tap_(std::make_unique<OutputTap>()) {
  // Before the controller opens the first stream.
  if (outputs_ != nullptr) {
    outputs_->setChannelRouting(storedChannelRouting(userDefaults));
    outputs_->setJackConnections(storedJackConnections(userDefaults));
  }
  controller_ = std::make_unique<Tonvale_TouchAppDelegate>(Tonvale_TouchAppDelegate::Platform{
      backend, deviceSettings_, noticeLoop_, queue_, userDefaults});
  controller_->auRemoteIO().setOutputTap(tap_.get());
  controller_->setUserDefaults();
  interface_ = std::make_unique<MainInterface>(userDefaults, manual);
  controller_->connectOutlets(Tonvale_TouchAppDelegate::Outlets{
      &interface_->applicationWindow(), &interface_->perSigViewController(),
      &interface_->noiseViewController(), &interface_->sweepViewController()});
  MainWindow& window = interface_->window();
  // The callbacks set from here on capture this and reach into the controller or the interface, so
  // one added here needs clearing in terminate() as well.
  window.setOnFlip([this] { controller_->flipAction(&interface_->window()); });
  window.menus().setHandler(WindowMenus::Command::chooseOutput, [this] { chooseOutput(); });
  window.menus().setHandler(WindowMenus::Command::about, [this] { showAbout(); });
  // A file is rendered at the rate the screens' signals are set for.
  renderToFile_ = std::make_unique<RenderToFileCommand>(*interface_, [this] {
    // Rounded, not cut off: a rate held as 44099.9999 gives 44100, where a cast would give 44099.
    return static_cast<int>(
        std::lround(interface_->perSigViewController().zebPeriodicSignal().sampleRate()));
  });
  window.menus().setHandler(WindowMenus::Command::renderToFile, [this] { renderToFile_->open(); });
  // Closing the window saves the settings at once, as the app's end does; the
  // end itself follows once the last window has gone.
  window.setOnClose([this] { controller_->applicationWillTerminate(); });
  window.setOnFadeToggled([this](bool on) { setFadeMilliseconds(on ? kFadeMilliseconds : 0); });
  // Any positive stored length is used as it is, so 25 fades over 25 ms, although the menu itself
  // writes just kFadeMilliseconds or 0. A negative one counts as off. applyFade() is called
  // directly because there is nothing new to save.
  const int32_t fade = userDefaults_.integerForKey(kFadeMillisecondsKey);
  window.setFadeChecked(fade > 0);
  applyFade(fade > 0 ? fade : 0);
  window.setOnDismissNotices([this] {
    recentClips_.dismiss();
    recentUnderflows_.dismiss();
    refreshStatus();
  });
  // The rate is asked for through the controller, not copied, because a newly chosen output can
  // run at another one.
  monitor_ = std::make_unique<OutputMonitor>(*tap_, *interface_, [this] {
    return controller_ ? controller_->auRemoteIO().sampleRate() : 0.0;
  });

  // The timers are only set up here; launch() starts them, so no tick comes before the start-up is
  // done.
  queueTimer_.setInterval(kQueueMilliseconds);
  QObject::connect(&queueTimer_, &QTimer::timeout, [this] { queue_.drain(); });
  statusTimer_.setInterval(kStatusMilliseconds);
  // The output's name is learnt from the sound system once the window shows.
  QObject::connect(&statusTimer_, &QTimer::timeout, [this] {
    if (outputs_ != nullptr) outputs_->learnOutputName();
    refreshStatus();
  });
}

void DesktopApp::applyFade(int32_t milliseconds) {
  // The casts give the three screens their common base type, which the braced list needs to be
  // looped over.
  for (ZEKchGenViewController* screen :
       {static_cast<ZEKchGenViewController*>(&interface_->perSigViewController()),
        static_cast<ZEKchGenViewController*>(&interface_->noiseViewController()),
        static_cast<ZEKchGenViewController*>(&interface_->sweepViewController())}) {
    // The generator takes seconds: 10 ms becomes 0.01.
    screen->generator()->setFadeSeconds(milliseconds * 0.001);
  }
}

void DesktopApp::setFadeMilliseconds(int32_t milliseconds) {
  applyFade(milliseconds);
  userDefaults_.setInteger(milliseconds, kFadeMillisecondsKey);
  userDefaults_.synchronize();
}

DesktopApp::~DesktopApp() {
  terminate();
}

void DesktopApp::launch(const std::optional<std::string>& openedAddress) {
  controller_->applicationDidFinishLaunching();
  if (openedAddress) controller_->applicationHandleOpenURL(openedAddress);
  // Shows the status at once; the timer's first tick comes kStatusMilliseconds later.
  refreshStatus();
  queueTimer_.start();
  statusTimer_.start();
  monitor_->start();
}

void DesktopApp::terminate() {
  // Runs both when Qt is about to quit and from the destructor. The second call must stop here,
  // since controller_ and interface_ are null by then. Setting the flag first also makes
  // refreshStatus() and bringToFront() do nothing if they are reached during the teardown.
  if (terminated_) return;
  terminated_ = true;
  // No remote command may reach the screens from here on.
  controlService_.reset();
  // Goes after the service, which holds a reference to it.
  controlTarget_.reset();
  queueTimer_.stop();
  statusTimer_.stop();
  // Its views and readouts belong to the window and the screens.
  monitor_.reset();
  // Called while the screens still exist, and before their callbacks are taken away.
  controller_->applicationWillTerminate();
  // The window outlives the controller by a moment, so its callbacks are cleared first; a close or
  // a menu command arriving in between would otherwise use a controller that is gone.
  interface_->window().setOnFlip(nullptr);
  interface_->window().menus().setHandler(WindowMenus::Command::chooseOutput, nullptr);
  interface_->window().menus().setHandler(WindowMenus::Command::about, nullptr);
  interface_->window().menus().setHandler(WindowMenus::Command::renderToFile, nullptr);
  // A render that runs ends first: it reads nothing of the screens, but its
  // dialog is the window's.
  renderToFile_.reset();
  interface_->window().setOnClose(nullptr);
  interface_->window().setOnFadeToggled(nullptr);
  interface_->window().setOnDismissNotices(nullptr);
  // The render thread reads the screens' generators until the device is gone.
  controller_.reset();
  interface_.reset();
}

// Uses controller_ unchecked, so it must not be called once terminate() has run; refreshStatus()
// tests terminated_ before it gets here.
OutputStatus DesktopApp::outputStatus() const {
  OutputStatus status;
  status.running = controller_->auRemoteIO().isRunning();
  status.settingsProblem = userDefaults_.loadProblem();
  status.saveProblem = userDefaults_.saveProblem();
  if (outputs_ != nullptr) {
    status.output = outputs_->outputInUse();
    status.paused = outputs_->paused();
    status.underflows = outputs_->underflows();
    status.clippedSamples = outputs_->clippedSamples();
  }
  // The step that failed first, with what the sound system says of it.
  status.problem = outputProblem(controller_->auRemoteIO().firstFailure(),
                                 outputs_ != nullptr ? outputs_->lastProblem() : std::string());
  return status;
}

void DesktopApp::bringToFront(const std::optional<std::string>& openedAddress) {
  if (terminated_) return;
  QWidget& window = interface_->window();
  window.show();
  // Clears just the minimized bit and keeps the others, so a window that was maximized comes back
  // maximized.
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.raise();
  window.activateWindow();
  if (openedAddress) controller_->applicationHandleOpenURL(openedAddress);
}

void DesktopApp::refreshStatus() {
  if (terminated_) return;
  // The app plays for as long as it runs: a device that stopped because its
  // output went away (the sound server stopped) resumes once it is back.
  if (outputs_ != nullptr) {
    const OutputRetrySchedule::Clock::time_point now = OutputRetrySchedule::Clock::now();
    // The first tick that finds the device stopped only notes the loss and starts the retry
    // schedule; later ticks look for the output when the schedule says one is due. A tick that
    // finds it running clears the flag, so the next loss starts the schedule afresh.
    if (controller_->auRemoteIO().isRunning()) {
      outputLost_ = false;
    } else if (!outputLost_) {
      outputLost_ = true;
      retries_.lost(now);
    } else if (retries_.due(now)) {
      outputs_->lookForOutputAgain();
    }
  }
  OutputStatus status = outputStatus();
  const RecentEvents::Clock::time_point now = RecentEvents::Clock::now();
  // From here the two counters no longer hold the totals since the start but what update() makes
  // of them; the notices and the flag passed to the window go by these.
  status.clippedSamples = recentClips_.update(status.clippedSamples, now);
  status.underflows = recentUnderflows_.update(status.underflows, now);
  interface_->window().setStatus(QString::fromStdString(statusLine(status)),
                                 QString::fromStdString(statusNotices(status)),
                                 status.clippedSamples > 0 || status.underflows > 0);
}

void DesktopApp::chooseOutput() {
  std::vector<OutputEntry> entries;
  QString problem;
  std::vector<OutputListing> listed;
  std::string listProblem;
  // A failed listing does not stop the dialog: it opens with the reason and still has the system
  // default to choose.
  if (outputs_ != nullptr && !outputs_->listOutputs(listed, listProblem)) {
    problem = QString::fromStdString(listProblem);
  }
  // The system default first, as what it is now; the output it is now is not
  // listed again under its own name.
  const auto isDefault = [](const OutputListing& output) { return output.isDefault; };
  const auto defaultOutput = std::find_if(listed.begin(), listed.end(), isDefault);
  // The empty device name is how the system default is stored and handed to the session. If no
  // listed output is marked as the default, the entry has a plain label and 0 channels.
  entries.push_back(
      {std::string(),
       defaultOutput == listed.end()
           ? QStringLiteral("System default")
           : QString::fromStdString(
                 outputLabel(defaultOutput->name, defaultOutput->hostApi, defaultOutput->channels) +
                 " (system default)"),
       defaultOutput == listed.end() ? 0 : defaultOutput->channels,
       defaultOutput != listed.end() && defaultOutput->device == kJackOutput});
  // Two ways to one sink on one host (ALSA's pulse device and the default,
  // say) are told apart by the sound system's name of the device.
  const auto sameName = [&listed](const OutputListing& output) {
    // The count includes the output itself, so more than 1 means that another one shares its name
    // and host. The default output is counted too, although the loop below skips it.
    return std::count_if(listed.begin(), listed.end(), [&output](const OutputListing& other) {
             return other.name == output.name && other.hostApi == output.hostApi;
           }) > 1;
  };
  for (const OutputListing& output : listed) {
    if (output.isDefault) continue;
    // Two outputs named Speakers on one host, with devices pulse and front, become "Speakers
    // (pulse)" and "Speakers (front)". A device named just like the output adds nothing and is
    // left out.
    const std::string name = sameName(output) && output.name != output.device
                                 ? output.name + " (" + output.device + ")"
                                 : output.name;
    entries.push_back({output.device,
                       QString::fromStdString(outputLabel(name, output.hostApi, output.channels)),
                       output.channels, output.device == kJackOutput});
  }
  // The JACK output's ports: as kept, else the first two physical ones.
  std::vector<std::string> jackPorts;
  size_t physical = 0;
  if (outputs_ == nullptr || !outputs_->listJackPorts(jackPorts, physical)) jackPorts.clear();
  std::array<std::string, 2> firstPhysical{OutputDialog::kNoPort, OutputDialog::kNoPort};
  // Bounded by both counts, as the list is emptied on failure whatever physical says. With one
  // physical port the first entry gets it and the second stays at kNoPort.
  for (size_t k = 0; k < firstPhysical.size() && k < physical && k < jackPorts.size(); ++k) {
    firstPhysical[k] = jackPorts[k];
  }
  // Remembered until the dialog is accepted, when applyOutputChoice() has to tell ports left as
  // offered from ports picked by the user.
  offeredJackDefaults_ = firstPhysical;
  const ChannelRouting routing = storedChannelRouting(userDefaults_);
  const OutputChoice current{deviceSettings_.stringForKey(kAudioOutputDeviceKey),
                             deviceSettings_.doubleForKey(kPreferredSampleRateKey),
                             storedFramesPerBuffer(userDefaults_),
                             routing.channel1,
                             routing.channel2,
                             storedJackConnections(userDefaults_).value_or(firstPhysical)};
  // Stays empty without an output system, so the dialog is then given no way to ask for a device's
  // rates.
  OutputDialog::RateProbe probe;
  if (outputs_ != nullptr) {
    probe = [this](const std::string& device) {
      return outputs_->supportedRates(device, OutputDialog::offeredRates());
    };
  }
  // The dialog of the last opening is kept after it closes, so it is deleted here; otherwise each
  // opening would leave one more child on the window.
  delete dialog_;
  dialog_ = new OutputDialog(&interface_->window(), entries, current, problem, probe, jackPorts);
  QPointer<OutputDialog> dialog = dialog_;
  QObject::connect(dialog_, &QDialog::finished, dialog_, [this, dialog](int result) {
    // The choice is applied on acceptance alone, but the listing is released after a cancel as
    // well.
    if (dialog != nullptr && result == QDialog::Accepted) applyOutputChoice(dialog->choice());
    // What was scanned for the list alone is let go of once the choice plays.
    if (outputs_ != nullptr) outputs_->listingDone();
  });
  // open() returns at once; the result comes later through the finished handler, which therefore
  // captures no locals by reference.
  dialog_->open();
}

void DesktopApp::applyOutputChoice(const OutputChoice& choice) {
  // The settings are written before the device is touched, because the routing and ports passed to
  // the output below are read back from them.
  deviceSettings_.setValue(choice.device, kAudioOutputDeviceKey);
  deviceSettings_.setValue(choice.rate, kPreferredSampleRateKey);
  userDefaults_.setInteger(static_cast<int32_t>(choice.framesPerBuffer), kFramesPerBufferKey);
  userDefaults_.setInteger(choice.channel1, kOutputChannel1Key);
  userDefaults_.setInteger(choice.channel2, kOutputChannel2Key);
  // For any other output the kept JACK ports are left alone, so they are there again when JACK is
  // next chosen.
  if (choice.device == kJackOutput) {
    // The ports offered by default are kept as the default, which follows
    // the server's physical ports.
    const bool asOffered = offeredJackDefaults_ && choice.jackPorts == *offeredJackDefaults_;
    // An unset value makes storedJackConnections() return nothing, and the next dialog then offers
    // the physical ports of that moment. Both keys are unset together, since one alone would be
    // ignored.
    userDefaults_.setObject(asOffered ? SettingsValue() : SettingsValue(choice.jackPorts[0]),
                            kJackConnect1Key);
    userDefaults_.setObject(asOffered ? SettingsValue() : SettingsValue(choice.jackPorts[1]),
                            kJackConnect2Key);
  }
  userDefaults_.synchronize();
  ZEKAURemoteIODevice& device = controller_->auRemoteIO();
  // Stopped first, so that the buffer size, routing, ports and preferred device are all in place
  // before the route change below starts it again.
  device.setIsRunning(false);
  if (outputs_ != nullptr) {
    outputs_->setFramesPerBuffer(choice.framesPerBuffer);
    // Read back, not taken from the choice, so the checks in storedChannelRouting() apply: a
    // choice of 2 and 2 plays on the default routing.
    outputs_->setChannelRouting(storedChannelRouting(userDefaults_));
    outputs_->setJackConnections(storedJackConnections(userDefaults_));
  }
  backend_.session().setPreferredOutputDevice(choice.device);
  // The path of a route change: a new unit on the chosen output at the chosen
  // rate, then the controller passes the rate on and starts the device.
  ZEKAURemoteIODevice::propListener(&device, kAudioSessionProperty_AudioRouteChange, 0, nullptr);
  // Learnt now instead of at the next status tick, because the message that follows is made from
  // the output's status.
  if (outputs_ != nullptr) outputs_->learnOutputName();
  interface_->window().showMessage(
      QString::fromStdString(outputChangeMessage(outputStatus(), choice.rate)));
  refreshStatus();
}

void DesktopApp::showAbout() {
  AboutDialog::Rows rows;
  for (const auto& [name, value] : buildInfo()) {
    rows.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
  }
  delete about_;
  about_ = new AboutDialog(&interface_->window(), rows);
  about_->open();
}

bool DesktopApp::offerRemoteControl(const QDBusConnection& bus, std::string& problem) {
  // The target is made first because the service keeps a reference to it; on failure below they go
  // in the opposite order. Resetting the service also gives up an object that start() had
  // registered before it failed to get the name, and leaves controlService() null.
  controlTarget_ = std::make_unique<ScreenControlTarget>(*interface_);
  controlService_ = std::make_unique<ControlBusService>(*controlTarget_, bus);
  if (controlService_->start(problem)) return true;
  controlService_.reset();
  controlTarget_.reset();
  return false;
}

int runDesktopApp(int argc, char** argv, const std::optional<std::string>& openedAddress) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tonvale"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tonvale"));
  QApplication::setDesktopFileName(QStringLiteral("tonvale"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/tonvale-256.png")));
  quitOnTerminationSignals();

  const std::string settingsPath = defaultSettingsPath();
  SingleInstance instance(settingsPath);
  // Asked before the settings are opened: a second start passes its address to the window that is
  // open and ends with status 0.
  if (instance.handOver(openedAddress)) {
    std::fputs("tonvale: the window is open already and was brought to the front\n", stderr);
    return 0;
  }
  SettingsStore::Options exclusive;
  exclusive.exclusive = true;
  SettingsStore userDefaults(settingsPath, exclusive);
  // No value means the environment names a backend that is not known; that is reported and the
  // window starts anyway.
  std::optional<BackendAsked> asked = backendAskedByEnvironment();
  if (!asked) {
    std::fprintf(stderr, "tonvale: %s; the window plays as if it were unset\n",
                 unknownBackendMessage().c_str());
    asked = BackendAsked::Either;
  }
  // The backend is made from stored settings, so the store has to exist first. Being declared
  // later, the backend and outputs are also destroyed before it.
  OutputChoosingBackend backend(*asked, DesktopApp::storedFramesPerBuffer(userDefaults),
                                DesktopApp::storedOutput(userDefaults));
  WindowOutputSystem outputs(backend);
  int status = 0;
  {
    // The inner block ends the app before outputs, the backend and the settings, which it holds by
    // pointer or reference.
    DesktopApp app(backend, &outputs, userDefaults,
                   ManualLocation::besideBinary(QApplication::applicationDirPath()));
    // Takes the app down while the QApplication still exists; the destructor then finds it done.
    QObject::connect(&application, &QApplication::aboutToQuit, [&app] { app.terminate(); });
    // Another start may have taken the place since handOver() found no window. This app is then
    // dropped without having been launched.
    if (!instance.listen(
            [&app](const std::optional<std::string>& address) { app.bringToFront(address); })) {
      std::fputs("tonvale: the window is open already and was brought to the front\n", stderr);
      return 0;
    }
    app.launch(openedAddress);
    std::string problem;
    // Having no remote control is not fatal: the reason goes to stderr and the window runs on.
    if (!app.offerRemoteControl(QDBusConnection::sessionBus(), problem)) {
      std::fprintf(stderr, "tonvale: %s\n", problem.c_str());
    }
    status = QApplication::exec();
  }
  return status;
}

}  // namespace tonvale
