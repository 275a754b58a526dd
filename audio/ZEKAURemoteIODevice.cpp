/*
 * Runs the audio device on the main thread: it configures the session, opens a unit with either
 * the output or the capture callback, and answers route changes and interruptions. The session and
 * unit steps throw CAXException on a bad status and are caught in the method that made them, which
 * notes the first failure and ends quietly, so success shows in the running state and not in a
 * return value. aurioRunning_ holds that state, and the capture callback reads it too.
 */
#include "audio/ZEKAURemoteIODevice.h"

#include <cstdio>
#include <vector>

#include "audio/CAXException.h"

namespace tonvale {
namespace {

// The route names the session reports and the names the device shows for them.
// Any other route is shown as a plain audio input.
std::string deviceNameForRoute(const std::string& route) {
  if (route == "HeadsetInOut") return "Headset Mic";
  if (route == "ReceiverAndMicrophone" || route == "HeadphonesAndMicrophone") {
    return "Built-in Mic";
  }
  return "Audio Input";
}

}  // namespace

ZEKAURemoteIODevice::ZEKAURemoteIODevice(const Environment& environment)
    : backend_(environment.backend),
      settings_(environment.settings),
      mainLoop_(environment.mainLoop),
      appDelegate_(environment.appDelegate) {}

// A device comes back even when the session or the unit could not be set up; the failure is then
// noted in firstFailure_.
std::unique_ptr<ZEKAURemoteIODevice> ZEKAURemoteIODevice::create(const Environment& environment,
                                                                 bool handleInput) {
  std::unique_ptr<ZEKAURemoteIODevice> device(new ZEKAURemoteIODevice(environment));
  device->initWithInputHandling(handleInput);
  return device;
}

ZEKAURemoteIODevice::~ZEKAURemoteIODevice() {
  cleanup();
}

void ZEKAURemoteIODevice::initWithInputHandling(bool handleInput) {
  ZEKIODevice::init();
  createDeviceName("Audio Input ");
  setUnitLabel("FS");
  isAudioSessionInterrupted_ = false;
  // Set before the unit and the session are configured, since both choose input or output by it.
  handleInput_ = handleInput;
  createUnit();
  configureAudioSession();
  // The unit made before the session was configured may not have reached the
  // output; it is made again on the configured session.
  resetUnit();
  std::vector<uint32_t> channels;
  for (int32_t channel : settings_.integerListForKey(kAvailableChannelsKey)) {
    channels.push_back(static_cast<uint32_t>(channel));
  }
  replaceAvailableChannels(std::move(channels));
  setPlayThrough(settings_.boolForKey(kAudioPlayThroughKey));
  // The base method is called by name because this class's own override would write the value just
  // read back to the settings.
  ZEKIODevice::setSpectralLinesSelection(settings_.integerForKey(kFFTSpectralLinesSelectionKey));
}

void ZEKAURemoteIODevice::setUserDefaults() {
  ZEKIODevice::setUserDefaults();
  settings_.registerDefault(kAvailableChannelsKey, std::vector<int32_t>{0});
  settings_.registerDefault(kAudioPlayThroughKey, std::string("NO"));
  settings_.registerDefault(kFFTSpectralLinesSelectionKey, int32_t{10});
  settings_.registerDefault(kAudioOutputDeviceKey, std::string());
  settings_.registerDefault(kPreferredSampleRateKey, kDefaultPreferredSampleRate);
}

// The steps share one try block, so the first that fails skips the rest: if the output device is
// refused, the preferred rate is not set and the rate, channels and route are not read.
void ZEKAURemoteIODevice::configureAudioSession() {
  AudioSession& session = backend_.session();
  try {
    throwIfError(session.initialize(mainLoop_, aurioInterruptionListener, this),
                 "couldn't initialize audio session");
    throwIfError(session.setActive(true), "couldn't set audio session active\n");
    const uint32_t category =
        handleInput_ ? kAudioSessionCategory_PlayAndRecord : kAudioSessionCategory_LiveAudio;
    throwIfError(session.setCategory(category), "couldn't set audio category");
    throwIfError(
        session.addPropertyListener(kAudioSessionProperty_AudioRouteChange, propListener, this),
        "couldn't set property listener");
    throwIfError(session.setPreferredOutputDevice(settings_.stringForKey(kAudioOutputDeviceKey)),
                 "couldn't set the output device");
    // The stored rate is only a wish. It is passed to the session, and the rate the hardware
    // reports then replaces it: a wish of 96000 on an output running at 48000 leaves sampleRate()
    // at 48000.
    ZEKIODevice::setSampleRate(settings_.doubleForKey(kPreferredSampleRateKey));
    throwIfError(session.setPreferredHardwareSampleRate(sampleRate()),
                 "couldn't set preferred hw sample rate");
    double rate = 0.0;
    throwIfError(session.currentHardwareSampleRate(rate), "couldn't get hw sample rate");
    ZEKIODevice::setSampleRate(rate);
    uint32_t channels = 0;
    throwIfError(session.currentHardwareInputNumberChannels(channels),
                 "couldn't get hw number of input channels");
    ZEKIODevice::setNumberOfInputChannels(channels);
    std::optional<std::string> route;
    throwIfError(session.audioRoute(route), "couldn't get audio route");
    applyRoute(route);
  } catch (const CAXException& failure) {
    noteFailure(failure);
    // The later session values stay as they were.
  }
}

// Asks for play and record whatever handleInput_ says, unlike configureAudioSession.
void ZEKAURemoteIODevice::establishAudioSessionType() {
  try {
    throwIfError(backend_.session().setCategory(kAudioSessionCategory_PlayAndRecord),
                 "couldn't set audio category");
  } catch (const CAXException& failure) {
    noteFailure(failure);
  }
}

// Without a route the device keeps the name it has.
void ZEKAURemoteIODevice::applyRoute(const std::optional<std::string>& route) {
  if (route) setDeviceName(deviceNameForRoute(*route));
}

// Opens a unit and gives it one callback. The order matters: the stream format is read before the
// capture buffers are sized from it, and the unit is initialized last, once its input, callback
// and formats are set.
void ZEKAURemoteIODevice::createUnit() {
  try {
    throwIfError(backend_.openOutputUnit(aurioUnit_), "couldn't open the remote I/O unit");
    AURenderCallbackStruct* callback = nullptr;
    if (handleInput_) {
      // Capture is not nonblocking (see HandleRemoteIOInput), so the compiler
      // is told that this one callback is given to the unit as it is.
      TONVALE_ALLOW_BLOCKING_BEGIN
      renderInputCallbackStruct_ = {HandleRemoteIOInput, this};
      TONVALE_ALLOW_BLOCKING_END
      callback = &renderInputCallbackStruct_;
    } else {
      renderOutputCallbackStruct_ = {HandleRemoteIOOutput, this};
      callback = &renderOutputCallbackStruct_;
    }
    // Bus 1 is the input side of a remote I/O unit and bus 0 the output side; the callback sits on
    // bus 0 in both modes, and the capture callback pulls bus 1 itself.
    throwIfError(aurioUnit_->setEnableIO(AudioUnitScope::input, 1, handleInput_ ? 1 : 0),
                 "couldn't enable input on the remote I/O unit");
    throwIfError(aurioUnit_->setRenderCallback(AudioUnitScope::input, 0, *callback),
                 "Couldn't set remote i/o render callback");
    throwIfError(aurioUnit_->getStreamFormat(AudioUnitScope::input, 0, deviceDataFormat_),
                 "couldn't get the remote I/O unit's output client format");
    if (handleInput_) {
      // Captured samples get the same format as the output's, which lets play-through copy the
      // bytes across unconverted.
      throwIfError(aurioUnit_->setStreamFormat(AudioUnitScope::output, 1, deviceDataFormat_),
                   "couldn't set the remote I/O unit's input client format");
      configureBufferList();
    }
    throwIfError(aurioUnit_->initialize(), "Couldn't initialize the remote I/O unit");
  } catch (const CAXException& failure) {
    noteFailure(failure);
    // The unit may be only partly configured; starting it will fail.
  }
}

void ZEKAURemoteIODevice::destroyUnit() {
  // Cleared before the unit is disposed of, so the device counts as stopped even if that fails.
  setAurioRunning(false);
  try {
    // No unit was ever opened when the backend refused the first one.
    if (aurioUnit_) throwIfError(aurioUnit_->dispose(), "couldn't dispose remote i/o unit");
  } catch (const CAXException& failure) {
    noteFailure(failure);
  }
}

void ZEKAURemoteIODevice::resetUnit() {
  destroyUnit();
  createUnit();
}

// Tries a second time only when the session was inactive, after making it active again. The
// running flag is set only after a start that answered kNoErr.
void ZEKAURemoteIODevice::startUnit() {
  if (!aurioUnit_) return;
  const OSStatus status = aurioUnit_->start();
  if (status == kAudioSessionNotActiveError) {
    try {
      throwIfError(backend_.session().setActive(true), "couldn't set the audio session active");
      throwIfError(aurioUnit_->start(), "couldn't start the AU");
      setAurioRunning(true);
    } catch (const CAXException& failure) {
      noteFailure(failure);
    }
  } else if (status == kNoErr) {
    setAurioRunning(true);
  } else {
    // Any other status leaves the unit as it was: not running.
    noteFailure(CAXException("couldn't start the AU", status));
  }
  // A running unit makes earlier failures out of date; clearing them lets the next one be recorded
  // as the first.
  if (aurioRunning()) firstFailure_.reset();
}

// If the unit refuses to stop, the throw skips the flag, which goes on saying it runs.
void ZEKAURemoteIODevice::stopUnit() {
  try {
    if (!aurioUnit_) return;
    throwIfError(aurioUnit_->stop(), "couldn't stop the AU");
    setAurioRunning(false);
  } catch (const CAXException& failure) {
    noteFailure(failure);
  }
}

// Keeps the first failure and drops later ones, which often just follow from it, until startUnit
// clears it.
void ZEKAURemoteIODevice::noteFailure(const CAXException& failure) {
  if (!firstFailure_) firstFailure_ = DeviceFailure{failure.operation(), failure.error()};
}

// Changes only the flag; the unit is not stopped here, so its callback may still be called. While
// the flag is off, renderCapture gives silence, or the live input when play-through is on.
void ZEKAURemoteIODevice::pause() {
  setAurioRunning(false);
}

void ZEKAURemoteIODevice::resume() {
  startUnit();
}

void ZEKAURemoteIODevice::cleanup() {
  setPlayThrough(false);
  destroyUnit();
  // The capture callback renders into these buffers, so they go only after the unit has been
  // disposed of.
  mInputBuffer_.reset();
  ZEKIODevice::cleanup();
}

void ZEKAURemoteIODevice::setSampleRate(double rate) {
  if (rate != sampleRate()) ZEKIODevice::setSampleRate(rate);
}

void ZEKAURemoteIODevice::setNumberOfInputChannels(uint32_t channels) noexcept {
  if (channels != numberOfInputChannels()) ZEKIODevice::setNumberOfInputChannels(channels);
}

// Answers from the unit's flag and brings isRunning_ into line with it when the two differ. It
// uses only relaxed atomics, so renderCapture can call it for each block.
bool ZEKAURemoteIODevice::isRunning() noexcept {
  const uint8_t unitRunning = aurioRunning_.load(std::memory_order_relaxed);
  if (isRunning_.load(std::memory_order_relaxed) != unitRunning) {
    isRunning_.store(unitRunning, std::memory_order_relaxed);
  }
  return unitRunning != 0;
}

// Starting goes unit first, stopping goes base first. If the unit fails to start, the base is
// still told true, but isRunning() answers false because it goes by the unit's flag.
void ZEKAURemoteIODevice::setIsRunning(bool running) {
  if (running) {
    startUnit();
    ZEKIODevice::setIsRunning(true);
  } else {
    ZEKIODevice::setIsRunning(false);
    pause();
  }
}

std::optional<std::string> ZEKAURemoteIODevice::labelForChannelAtIndex(uint32_t channel) const {
  if (channel >= numberOfInputChannels()) return std::nullopt;
  char label[16];
  // Channels count from 0 but are labelled from 1, so channel 0 reads Ch1. The longest label, Ch
  // and ten digits, fits the 16 characters.
  std::snprintf(label, sizeof label, "Ch%u", channel + 1);
  return std::string(label);
}

// The base updates the list first; the whole list is then stored, not just the channel that
// changed.
void ZEKAURemoteIODevice::setChannelAvailable(bool available, uint32_t channel) {
  ZEKIODevice::setChannelAvailable(available, channel);
  std::vector<int32_t> stored;
  for (uint32_t entry : availableChannels()) stored.push_back(static_cast<int32_t>(entry));
  settings_.setValue(stored, kAvailableChannelsKey);
}

void ZEKAURemoteIODevice::setSpectralLinesSelection(int32_t selection) {
  ZEKIODevice::setSpectralLinesSelection(selection);
  settings_.setValue(selection, kFFTSpectralLinesSelectionKey);
}

void ZEKAURemoteIODevice::propListener(void* inClientData, AudioSessionPropertyID inID,
                                       uint32_t /*inDataSize*/, const void* /*inData*/) {
  auto* device = static_cast<ZEKAURemoteIODevice*>(inClientData);
  // A route change during an interruption is ignored, so the unit is not rebuilt and restarted
  // while the session is interrupted.
  if (device == nullptr || device->isAudioSessionInterrupted()) return;
  if (inID != kAudioSessionProperty_AudioRouteChange) return;
  device->handleRouteChange();
}

// Notes what was on, stops it, rebuilds the unit on the new route, reads the session's values
// again, and then restores what was on.
void ZEKAURemoteIODevice::handleRouteChange() {
  const bool wasPlayingThrough = playThrough();
  const bool wasRunning = isRunning();
  setPlayThrough(false);
  setIsRunning(false);
  AudioSession& session = backend_.session();
  // The unit opens at the session's preferred rate, so a newly chosen rate
  // reaches the session before the unit is made again; otherwise the output
  // would run at the old rate while the screens are told the new one.
  const OSStatus preferred =
      session.setPreferredHardwareSampleRate(settings_.doubleForKey(kPreferredSampleRateKey));
  resetUnit();
  try {
    std::optional<std::string> route;
    throwIfError(session.audioRoute(route), "couldn't get audio route");
    applyRoute(route);
    // The status of the earlier rate request is checked only here, so a refused rate still gets a
    // new unit and the new route's name, but the rate and channel count stay as they were.
    throwIfError(preferred, "couldn't set preferred hw sample rate");
    double rate = 0.0;
    throwIfError(session.currentHardwareSampleRate(rate), "couldn't get hw sample rate");
    setSampleRate(rate);
    uint32_t channels = 0;
    throwIfError(session.currentHardwareInputNumberChannels(channels),
                 "couldn't get hw number of input channels");
    setNumberOfInputChannels(channels);
  } catch (const CAXException& failure) {
    noteFailure(failure);
  }
  // The controller is told before the restart, even after a failure above, so it can read the new
  // properties while the device is stopped.
  if (appDelegate_ != nullptr) appDelegate_->audioDevicePropertiesDidChange();
  setPlayThrough(wasPlayingThrough);
  if (wasRunning) setIsRunning(true);
}

// The start of an interruption pauses a running device. Its end makes the session active again but
// does not restart the unit: the controller gets the notice, even if that activation failed, and
// playing again is left to it.
void ZEKAURemoteIODevice::aurioInterruptionListener(void* inClientData, uint32_t inInterruption) {
  auto* device = static_cast<ZEKAURemoteIODevice*>(inClientData);
  if (device == nullptr) return;
  if (inInterruption == kAudioSessionBeginInterruption) {
    device->setIsAudioSessionInterrupted(true);
    if (device->isRunning()) device->pause();
  } else if (inInterruption == kAudioSessionEndInterruption) {
    device->setIsAudioSessionInterrupted(false);
    try {
      throwIfError(device->backend_.session().setActive(true),
                   "Audio session couldn't be reactivated");
    } catch (const CAXException& failure) {
      device->noteFailure(failure);
    }
    if (device->appDelegate_ != nullptr) device->appDelegate_->audioDeviceParametersDidChange();
  }
}

}  // namespace tonvale
