/*
 * Runs the app from construction to quit around one audio device. The constructor makes the
 * device, connectOutlets stores the window and the screens, and applicationDidFinishLaunching,
 * which uses them without a null check, has to come after that. From then on the device asks for
 * samples through fillBufferChannel1, which mixes the screens' generators with the master output.
 * A change of the device comes back through audioDevicePropertiesDidChange, which hands the new
 * rate to the screens.
 */
#include "app/Tonvale_TouchAppDelegate.h"

#include <cmath>
#include <vector>

#include "engine/OutputMix.h"

namespace tonvale {

namespace {

// Characters of UTF-8 text: every byte but the continuation bytes starts one.
size_t characterCount(const std::string& text) {
  size_t count = 0;
  for (const char byte : text) {
    // Continuation bytes have the top bits 10, so masking them gives 0x80. The two bytes of é, C3
    // A9, mask to C0 and 80 and count as one.
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

}  // namespace

Tonvale_TouchAppDelegate::Tonvale_TouchAppDelegate(const Platform& platform)
    : userDefaults_(platform.userDefaults),
      sweepEndNotifier_(platform.mainQueue),
      auRemoteIO_(ZEKAURemoteIODevice::create(
          ZEKAURemoteIODevice::Environment{platform.backend, platform.deviceSettings,
                                           platform.mainLoop, this},
          /*handleInput=*/false)) {}

Tonvale_TouchAppDelegate::~Tonvale_TouchAppDelegate() {
  // Set only at the end of launch: a controller that never launched has nothing to remove.
  if (isDataSource_) auRemoteIO_->removeDataSource(this);
  // Reset by hand because members go in reverse order of declaration: the master output, which the
  // fill reads, would otherwise go before the device.
  auRemoteIO_.reset();
  if (outlets_.sweepViewController != nullptr) {
    // The notifier is a member here while the sweep is not owned, so the sweep must not keep a
    // pointer to it.
    outlets_.sweepViewController->zebSweptSine().setSweepEndNotifier(nullptr);
  }
}

void Tonvale_TouchAppDelegate::connectOutlets(const Outlets& outlets) {
  outlets_ = outlets;
  // The end of a single sweep reaches its screen on the main thread.
  if (outlets_.sweepViewController != nullptr) {
    outlets_.sweepViewController->zebSweptSine().setSweepEndNotifier(&sweepEndNotifier_);
  }
}

void Tonvale_TouchAppDelegate::setUserDefaults() {
  userDefaults_.registerDefaults({{kSelectedGeneratorKey, SettingsValue(0)}});
}

void Tonvale_TouchAppDelegate::applicationDidFinishLaunching() {
  // Made before this becomes the data source, as the fill reads it.
  zebMasterOutput_ = makeGenerator<ZEBMasterOutput>();
  zebMasterOutput_->setRunningState(1);

  ApplicationWindow& window = *outlets_.window;
  window.setTabBarDelegate(
      [this](int32_t index) { tabBarControllerDidSelectViewController(index); });
  window.setTabBarViewControllers(std::vector<ZEKchGenViewController*>{
      outlets_.perSigViewController, outlets_.noiseViewController, outlets_.sweepViewController});
  window.setSelectedIndex(userDefaults_.integerForKey(kSelectedGeneratorKey));
  window.addTabBarViewToWindow();
  window.makeKeyAndVisible();

  // The screens have their rate and the source is added before the device starts and asks for its
  // first buffer.
  handSampleRateToScreens();
  auRemoteIO_->addDataSource(this);
  isDataSource_ = true;
  auRemoteIO_->setIsRunning(true);
}

bool Tonvale_TouchAppDelegate::applicationHandleOpenURL(
    const std::optional<std::string>& address) const {
  // An empty address passes, a missing one does not. The limit counts characters, so 50 two-byte
  // letters (100 bytes) pass and 51 plain ones fail.
  return address.has_value() && characterCount(*address) <= kMaximumURLLength;
}

void Tonvale_TouchAppDelegate::applicationWillTerminate() {
  userDefaults_.synchronize();
}

void Tonvale_TouchAppDelegate::tabBarControllerDidSelectViewController(int32_t index) {
  userDefaults_.setInteger(index, kSelectedGeneratorKey);
  userDefaults_.synchronize();
}

void Tonvale_TouchAppDelegate::fillBufferChannel1(int32_t* channel1, int32_t* channel2,
                                                  int32_t numberOfFrames,
                                                  uint32_t bufferIndexOffset) noexcept {
  // Read without a lock on the render thread: the outlets and the master output must stay as they
  // are while the device runs.
  const MixSources sources{outlets_.noiseViewController->generator(),
                           outlets_.sweepViewController->generator(),
                           outlets_.perSigViewController->generator(), zebMasterOutput_.get()};
  mixOutput(sources, channel1, channel2, numberOfFrames, bufferIndexOffset);
}

void Tonvale_TouchAppDelegate::audioDevicePropertiesDidChange() {
  handSampleRateToScreens();
  if (!auRemoteIO_->isRunning()) auRemoteIO_->setIsRunning(true);
}

void Tonvale_TouchAppDelegate::flipAction(const void* /*sender*/) {
  ApplicationWindow& window = *outlets_.window;
  window.beginAnimations(kFlipSeconds);
  // The direction is chosen before the views are swapped below, while the hierarchy still tells
  // which side is showing.
  window.setAnimationTransition(window.isInfoViewInHierarchy()
                                    ? ApplicationWindow::kTransitionFlipFromLeft
                                    : ApplicationWindow::kTransitionFlipFromRight,
                                /*cache=*/true);
  if (window.isTabBarViewInHierarchy()) {
    window.addInfoViewToWindow();
  } else {
    window.addTabBarViewToWindow();
  }
  window.commitAnimations();
}

void Tonvale_TouchAppDelegate::handSampleRateToScreens() {
  const double rate = auRemoteIO_->sampleRate();
  // A device whose session never came up has no rate; handing the screens 0
  // would clamp every stored frequency to 0 Hz and save that. They keep the
  // rate they have until the device knows one.
  if (!std::isfinite(rate) || rate <= 0.0) return;
  outlets_.perSigViewController->setSampleRate(rate);
  outlets_.noiseViewController->setSampleRate(rate);
  outlets_.sweepViewController->setSampleRate(rate);
}

}  // namespace tonvale
