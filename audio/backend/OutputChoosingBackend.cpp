/*
 * Routes one device's calls to whichever of three backends serves the output it names.
 * servedOutput() reads the name, defaultBackend() settles an empty one, and serving_ points at the
 * slot in use. The session records each setting before forwarding it, so that tell() can replay
 * them all to a backend switched to later. A switch is made in openOutputUnit(), or at once in
 * setPreferredOutputDevice() when the serving backend has no output open. Route changes come back
 * through onRouteChange(), which drops those of a backend no longer serving.
 */
#include "audio/backend/OutputChoosingBackend.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "audio/backend/JackBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"

namespace tonvale {

// "pulse:hdmi" gives the sound server and "hdmi", and "pulse:" gives it an empty name. "jack:"
// must match as a whole: "jack:x" falls through to PortAudio with its name uncut.
ServedOutput servedOutput(const std::string& output) {
  const std::string_view prefix(kSoundServerPrefix);
  if (output.starts_with(prefix))
    return {ServingBackend::SoundServer, output.substr(prefix.size())};
  if (output == kJackOutput) return {ServingBackend::Jack, std::string()};
  if (output.empty()) return {std::nullopt, std::string()};
  return {ServingBackend::PortAudio, output};
}

// What the device told the session, kept for every backend it is played on.
class OutputChoosingBackend::Session final : public AudioSession {
 public:
  explicit Session(OutputChoosingBackend& owner, std::string output)
      : owner_(owner), output_(std::move(output)) {}

  OSStatus initialize(NoticeLoop& loop, InterruptionListener listener, void* clientData) override {
    if (initialized_) return kAudioSessionAlreadyInitialized;
    loop_ = &loop;
    interruptionListener_ = listener;
    interruptionData_ = clientData;
    // Set before bringUpToDate(), which does nothing for a session not yet initialised. It stays
    // set if the backend's session fails, so later calls can try that one again.
    initialized_ = true;
    // What the serving backend answers of its sound system.
    return owner_.bringUpToDate(owner_.servingNow());
  }
  OSStatus setActive(bool active) override {
    if (!initialized_) return kAudioSessionNotInitialized;
    // Recorded before forwarding, because servingSession() may first have to initialise the
    // backend's session, and tell() then replays the recorded values.
    active_ = active;
    return servingSession().setActive(active);
  }
  OSStatus setCategory(uint32_t category) override {
    if (!initialized_) return kAudioSessionNotInitialized;
    category_ = category;
    return servingSession().setCategory(category);
  }
  OSStatus addPropertyListener(AudioSessionPropertyID property, PropertyListener listener,
                               void* clientData) override {
    if (!initialized_) return kAudioSessionNotInitialized;
    if (property != kAudioSessionProperty_AudioRouteChange) return kAudioUnitInvalidProperty;
    routeListener_ = listener;
    routeData_ = clientData;
    // The slot's address is the client data by which onRouteChange() knows the backend that spoke.
    // Slots sit in a fixed array of the owner, so the address holds for the owner's lifetime.
    Served& serving = owner_.servingNow();
    return servingSession().addPropertyListener(property, onRouteChange, &serving);
  }
  OSStatus setPreferredOutputDevice(const std::string& name) override {
    if (!initialized_) return kAudioSessionNotInitialized;
    output_ = name;
    const ServingBackend wanted = owner_.backendOf(name);
    if (owner_.serving_ != &owner_.served(wanted)) {
      // Another backend's output waits for the next unit while a unit
      // plays; one that never opened its output holds nothing to wait for,
      // and the session's answers from now on are the new backend's.
      if (owner_.serving_ == nullptr || !owner_.serving_->backend->outputInUse()) {
        owner_.switchTo(wanted);
      }
      return kNoErr;
    }
    // The serving backend gets the name without its prefix: "pulse:hdmi" arrives as "hdmi".
    return servingSession().setPreferredOutputDevice(servedOutput(name).name);
  }
  OSStatus setPreferredHardwareSampleRate(double rate) override {
    if (!initialized_) return kAudioSessionNotInitialized;
    // NaN, infinities, zero and negative rates are turned away before rate_ is stored, so tell()
    // cannot replay one.
    if (!std::isfinite(rate) || rate <= 0.0) return kAudioUnitInvalidProperty;
    rate_ = rate;
    return servingSession().setPreferredHardwareSampleRate(rate);
  }
  OSStatus currentHardwareSampleRate(double& rate) override {
    // Allowed before initialise(): the serving backend is then made if need be, and its session
    // answers without having been initialised from here.
    return servingSession().currentHardwareSampleRate(rate);
  }
  OSStatus currentHardwareInputNumberChannels(uint32_t& channels) override {
    return servingSession().currentHardwareInputNumberChannels(channels);
  }
  OSStatus audioRoute(std::optional<std::string>& route) override {
    return servingSession().audioRoute(route);
  }

  // Tells `served`'s session everything this one was told; the status of
  // initialising it.
  OSStatus tell(Served& served) {
    AudioSession& session = served.backend->session();
    if (!served.sessionInitialized) {
      const OSStatus status = session.initialize(*loop_, interruptionListener_, interruptionData_);
      // sessionInitialized stays false and nothing more is told, so the next attempt starts over
      // with the full replay.
      if (status != kNoErr) return status;
      served.sessionInitialized = true;
    }
    session.setActive(active_);
    if (category_) session.setCategory(*category_);
    if (routeListener_ != nullptr) {
      session.addPropertyListener(kAudioSessionProperty_AudioRouteChange, onRouteChange, &served);
    }
    // While a switch waits for the next unit, output_ may name another backend's output, such as
    // "jack:" while the sound server still serves. Only the backend that serves the name is given
    // it.
    if (&owner_.served(owner_.backendOf(output_)) == &served) {
      session.setPreferredOutputDevice(servedOutput(output_).name);
    }
    if (rate_) session.setPreferredHardwareSampleRate(*rate_);
    return kNoErr;
  }

  bool initialized() const noexcept { return initialized_; }
  const std::string& output() const noexcept { return output_; }
  void hearRouteChange(AudioSessionPropertyID property, uint32_t valueSize, const void* value) {
    if (routeListener_ != nullptr) routeListener_(routeData_, property, valueSize, value);
  }

 private:
  // The serving backend's session, brought up to date if its sound system
  // could not be reached before.
  AudioSession& servingSession() {
    Served& serving = owner_.servingNow();
    if (initialized_ && !serving.sessionInitialized) owner_.bringUpToDate(serving);
    return serving.backend->session();
  }

  OutputChoosingBackend& owner_;
  std::string output_;
  bool initialized_ = false;
  NoticeLoop* loop_ = nullptr;
  InterruptionListener interruptionListener_ = nullptr;
  void* interruptionData_ = nullptr;
  bool active_ = false;
  // Empty until the device sets one; tell() then leaves the backend's session at its own category.
  // rate_ works the same way.
  std::optional<uint32_t> category_;
  PropertyListener routeListener_ = nullptr;
  void* routeData_ = nullptr;
  std::optional<double> rate_;
};

OutputChoosingBackend::OutputChoosingBackend(BackendAsked defaultAsked, uint32_t framesPerBuffer,
                                             std::string firstOutput)
    : defaultAsked_(defaultAsked),
      framesPerBuffer_(framesPerBuffer),
      session_(std::make_unique<Session>(*this, std::move(firstOutput))) {
  // onRouteChange() is static and receives only a slot, so each slot needs a way back to this
  // object.
  for (Served& served : served_) served.owner = this;
}

// The units are gone by now; the backends go after the session that forwards
// to them.
OutputChoosingBackend::~OutputChoosingBackend() = default;

AudioSession& OutputChoosingBackend::session() {
  return *session_;
}

OSStatus OutputChoosingBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  const ServingBackend wanted = backendOf(session_->output());
  // A switch put off by setPreferredOutputDevice() happens here. Before anything serves, serving_
  // is null and matches no slot, so a first unit also goes through switchTo(), which makes the
  // backend used below.
  if (serving_ != &served(wanted)) switchTo(wanted);
  return serving_->backend->openOutputUnit(unit);
}

OutputChoosingBackend::Served& OutputChoosingBackend::servingNow() {
  if (serving_ == nullptr) {
    const ServingBackend which = backendOf(session_->output());
    // The backend is made before serving_ points at its slot, here and in switchTo(). Code that
    // finds serving_ set therefore uses its backend without a null check.
    backendFor(which);
    serving_ = &served(which);
  }
  return *serving_;
}

std::optional<ServingBackend> OutputChoosingBackend::serving() const {
  if (serving_ == nullptr) return std::nullopt;
  // serving_ points into served_, whose indexes are the enum's values: an offset of 2 is Jack.
  return static_cast<ServingBackend>(serving_ - served_.data());
}

ServingBackend OutputChoosingBackend::defaultBackend() {
  // Decided once: a sound server that appears or goes away later does not change the answer.
  if (default_) return *default_;
  Served& pulse = served(ServingBackend::SoundServer);
  if (pulse.backend) {
    // Made for a sink already: asked as soundServerForDefaultOutput asks.
    const bool answers = defaultAsked_ == BackendAsked::SoundServer ||
                         (defaultAsked_ == BackendAsked::Either && soundServer().serverAnswers());
    default_ = answers ? ServingBackend::SoundServer : ServingBackend::PortAudio;
  } else if (std::unique_ptr<PulseBackend> answered =
                 soundServerForDefaultOutput(defaultAsked_, framesPerBuffer_)) {
    // This backend does not come from backendFor(), so the routing set so far has to be handed
    // over here.
    answered->setChannelRouting(routing_);
    pulse.backend = std::move(answered);
    default_ = ServingBackend::SoundServer;
  } else {
    default_ = ServingBackend::PortAudio;
  }
  return *default_;
}

ServingBackend OutputChoosingBackend::backendOf(const std::string& output) {
  const ServedOutput served = servedOutput(output);
  return served.backend ? *served.backend : defaultBackend();
}

LiveBackend& OutputChoosingBackend::backendFor(ServingBackend which) {
  Served& chosen = served(which);
  if (!chosen.backend) {
    switch (which) {
      case ServingBackend::SoundServer:
        chosen.backend = std::make_unique<PulseBackend>(framesPerBuffer_);
        break;
      case ServingBackend::PortAudio:
        chosen.backend = std::make_unique<PortAudioBackend>(framesPerBuffer_);
        break;
      case ServingBackend::Jack: {
        JackSettings settings;
        settings.connections = jackConnections_;
        chosen.backend = std::make_unique<JackBackend>(std::move(settings));
        break;
      }
    }
    // Hands over a routing set before the backend existed. The buffer size and the JACK
    // connections went in through the constructors above.
    chosen.backend->setChannelRouting(routing_);
  }
  return *chosen.backend;
}

void OutputChoosingBackend::switchTo(ServingBackend which) {
  backendFor(which);
  // Moved before the replay, so that a route change the new backend reports during it passes
  // onRouteChange(), while the old backend's are already dropped.
  serving_ = &served(which);
  bringUpToDate(*serving_);
}

OSStatus OutputChoosingBackend::bringUpToDate(Served& served) {
  // Until the device initialises its session there is no loop or listener to pass on; initialize()
  // calls here again once there is.
  return session_->initialized() ? session_->tell(served) : kNoErr;
}

void OutputChoosingBackend::onRouteChange(void* clientData, AudioSessionPropertyID property,
                                          uint32_t valueSize, const void* value) {
  auto* served = static_cast<Served*>(clientData);
  OutputChoosingBackend& owner = *served->owner;
  // A backend no longer played on has nothing the device must open again.
  if (owner.serving_ != served) return;
  owner.session_->hearRouteChange(property, valueSize, value);
}

void OutputChoosingBackend::setFramesPerBuffer(uint32_t framesPerBuffer) {
  framesPerBuffer_ = framesPerBuffer;
  // The cast holds because backendFor() and defaultBackend() put nothing but a PulseBackend in
  // this slot; a backend not yet made stays null and is skipped.
  if (auto* pulse = static_cast<PulseBackend*>(served(ServingBackend::SoundServer).backend.get())) {
    pulse->setFramesPerBuffer(framesPerBuffer);
  }
  if (auto* portAudio =
          static_cast<PortAudioBackend*>(served(ServingBackend::PortAudio).backend.get())) {
    portAudio->setFramesPerBuffer(framesPerBuffer);
  }
  // A JACK server runs at its own period.
}

void OutputChoosingBackend::setChannelRouting(const ChannelRouting& routing) {
  routing_ = routing;
  for (Served& served : served_) {
    if (served.backend) served.backend->setChannelRouting(routing);
  }
}

void OutputChoosingBackend::setJackConnections(
    const std::optional<std::array<std::string, 2>>& connections) {
  jackConnections_ = connections;
  if (auto* jack = static_cast<JackBackend*>(served(ServingBackend::Jack).backend.get())) {
    jack->setConnections(connections);
  }
}

std::optional<OutputInUse> OutputChoosingBackend::outputInUse() const {
  if (serving_ == nullptr) return std::nullopt;
  return serving_->backend->outputInUse();
}

std::string OutputChoosingBackend::lastProblem() const {
  return serving_ != nullptr ? serving_->backend->lastProblem() : std::string();
}

void OutputChoosingBackend::lookForOutputAgain() {
  if (serving_ == nullptr) return;
  // A sound system that could not be reached at all is reached for again.
  if (!serving_->sessionInitialized) bringUpToDate(*serving_);
  serving_->backend->lookForOutputAgain();
}

bool OutputChoosingBackend::outputPaused() const noexcept {
  return serving_ != nullptr && serving_->backend->outputPaused();
}

uint64_t OutputChoosingBackend::underflows() const noexcept {
  uint64_t total = 0;
  // Summed over all slots, so a switch does not restart the count: 3 on the sound server and 2 on
  // JACK give 5.
  for (const Served& served : served_) {
    if (served.backend) total += served.backend->underflows();
  }
  return total;
}

uint64_t OutputChoosingBackend::clippedSamples() const noexcept {
  uint64_t total = 0;
  for (const Served& served : served_) {
    if (served.backend) total += served.backend->clippedSamples();
  }
  return total;
}

PulseBackend& OutputChoosingBackend::soundServer() {
  return static_cast<PulseBackend&>(backendFor(ServingBackend::SoundServer));
}

PortAudioBackend& OutputChoosingBackend::portAudio() {
  return static_cast<PortAudioBackend&>(backendFor(ServingBackend::PortAudio));
}

bool OutputChoosingBackend::releaseListingOnly() {
  // A PortAudio that was ever played on may still have a loss notice of its
  // session's on the loop: it stays.
  Served& portAudio = served(ServingBackend::PortAudio);
  if (!portAudio.backend || serving_ == &portAudio || portAudio.sessionInitialized) return false;
  // Ends the life of the object portAudio() returned, so a reference kept from it must not be used
  // after this returns true.
  portAudio.backend.reset();
  return true;
}

}  // namespace tonvale
