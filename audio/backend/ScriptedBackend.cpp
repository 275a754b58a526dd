/*
 * Plays the part of a sound system without touching one: session and unit calls are written down
 * as text and answered with statuses set beforehand. They all pass through
 * ScriptedBackend::record, which logs the call first and then picks its status, kNoErr unless told
 * otherwise; state and output arguments change only on kNoErr. The deliver calls and renderBlock
 * go the other way, calling the listeners and the render callback that the client registered.
 * Units log under their own number, but their answers are looked up under a shared "unit." name.
 */
#include "audio/backend/ScriptedBackend.h"

#include <cstring>

namespace tonvale {
namespace {

// Spells a four-character code from its highest byte down, so 0x61626364 becomes "abcd".
std::string codeText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

const char* scopeText(AudioUnitScope scope) {
  switch (scope) {
    case AudioUnitScope::global:
      return "global";
    case AudioUnitScope::input:
      return "input";
    case AudioUnitScope::output:
      return "output";
  }
  return "?";
}

}  // namespace

// Holds what the client last set successfully. The fields are public because the backend reads
// them: the preferences feed currentRate(), and the listeners are called by the deliver functions.
class ScriptedBackend::Session : public AudioSession {
 public:
  explicit Session(ScriptedBackend& backend) : backend_(backend) {}

  OSStatus initialize(NoticeLoop& /*loop*/, InterruptionListener listener,
                      void* clientData) override {
    // The notice loop is ignored, so interruptions reach the listener directly, on the thread that
    // calls deliverInterruption.
    const OSStatus status = backend_.record("session.initialize");
    if (status == kNoErr) {
      interruptionListener = listener;
      interruptionClientData = clientData;
    }
    return status;
  }
  OSStatus setActive(bool active) override {
    return backend_.record("session.setActive", active ? "1" : "0");
  }
  OSStatus setCategory(uint32_t category) override {
    return backend_.record("session.setCategory", codeText(category));
  }
  OSStatus addPropertyListener(AudioSessionPropertyID property, PropertyListener listener,
                               void* clientData) override {
    const OSStatus status = backend_.record("session.addPropertyListener", codeText(property));
    // There is one slot: a later registration replaces the earlier one. The property itself is
    // only logged, so deliverProperty calls this listener whichever property it is given.
    if (status == kNoErr) {
      propertyListener = listener;
      propertyClientData = clientData;
    }
    return status;
  }
  OSStatus setPreferredOutputDevice(const std::string& name) override {
    const OSStatus status = backend_.record("session.setPreferredOutputDevice", "'" + name + "'");
    if (status == kNoErr) preferredDevice = name;
    return status;
  }
  OSStatus setPreferredHardwareSampleRate(double rate) override {
    // std::to_string writes six decimals, so a rate of 44100 is logged as "44100.000000".
    const OSStatus status =
        backend_.record("session.setPreferredHardwareSampleRate", std::to_string(rate));
    if (status == kNoErr) preferredRate = rate;
    return status;
  }
  OSStatus currentHardwareSampleRate(double& rate) override {
    const OSStatus status = backend_.record("session.currentHardwareSampleRate");
    if (status == kNoErr) rate = backend_.currentRate();
    return status;
  }
  OSStatus currentHardwareInputNumberChannels(uint32_t& channels) override {
    const OSStatus status = backend_.record("session.currentHardwareInputNumberChannels");
    if (status == kNoErr) channels = backend_.hardwareInputChannels;
    return status;
  }
  OSStatus audioRoute(std::optional<std::string>& route) override {
    const OSStatus status = backend_.record("session.audioRoute");
    if (status == kNoErr) route = backend_.route;
    return status;
  }

  std::string preferredDevice;
  double preferredRate = 0.0;
  InterruptionListener interruptionListener = nullptr;
  void* interruptionClientData = nullptr;
  PropertyListener propertyListener = nullptr;
  void* propertyClientData = nullptr;

 private:
  ScriptedBackend& backend_;
};

ScriptedBackend::ScriptedBackend() : session_(std::make_unique<Session>(*this)) {}

ScriptedBackend::~ScriptedBackend() = default;

AudioSession& ScriptedBackend::session() {
  return *session_;
}

OSStatus ScriptedBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  const OSStatus status = record("openOutputUnit");
  if (status != kNoErr) return status;
  // The number is taken only once the open has succeeded, so a refused open leaves no gap in the
  // numbering. The caller owns the unit; current_ merely points at the newest one.
  auto opened = std::make_unique<ScriptedOutputUnit>(*this, ++unitsOpened_);
  current_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

// Worked out at each call, so with outputRate set a new preferred device or rate shows in the next
// answer. Without it the preferences have no effect on the rate.
double ScriptedBackend::currentRate() const {
  return outputRate ? outputRate(session_->preferredDevice, session_->preferredRate)
                    : hardwareSampleRate;
}

// Compares only the part before the first space, so arguments don't matter. "unit.start" counts
// the starts of all units, since "unit2.start" is folded to "unit.start"; asking for "unit2.start"
// skips the folding and counts that unit alone. Calls answered with an error count too.
std::size_t ScriptedBackend::countOf(const std::string& name) const {
  std::size_t count = 0;
  for (const std::string& call : calls_) {
    std::string head = call.substr(0, call.find(' '));
    if (name.starts_with("unit.") && head.starts_with("unit")) {
      head = "unit" + head.substr(head.find('.'));
    }
    count += head == name ? 1 : 0;
  }
  return count;
}

// Holds for every later call of that name until it is set again; kNoErr makes the call succeed
// once more.
void ScriptedBackend::answer(const std::string& name, OSStatus status) {
  answers_[name] = status;
}

// Queued answers are used up one per call, in the order given, before the lasting answer applies
// again.
void ScriptedBackend::answerOnce(const std::string& name, OSStatus status) {
  onceAnswers_[name].push_back(status);
}

OSStatus ScriptedBackend::record(const std::string& name, const std::string& arguments) {
  calls_.push_back(arguments.empty() ? name : name + " " + arguments);
  std::string key = name;
  // Drops the unit's number, so "unit2.start" looks up "unit.start". Answers for units must
  // therefore be set under the "unit." form; one set under "unit2.start" would never be found.
  // With one queued error and no lasting answer, the first start by any unit fails and the next
  // succeeds.
  if (key.starts_with("unit")) key = "unit" + key.substr(key.find('.'));
  auto once = onceAnswers_.find(key);
  if (once != onceAnswers_.end() && !once->second.empty()) {
    const OSStatus status = once->second.front();
    once->second.pop_front();
    return status;
  }
  auto persistent = answers_.find(key);
  return persistent == answers_.end() ? kNoErr : persistent->second;
}

void ScriptedBackend::deliverRouteChange() {
  deliverProperty(kAudioSessionProperty_AudioRouteChange);
}

void ScriptedBackend::deliverProperty(uint32_t property) {
  // Nothing happens before a listener is registered. The listener gets size 0 and null data, so it
  // has to ask the session for the new state.
  if (session_->propertyListener != nullptr) {
    session_->propertyListener(session_->propertyClientData, property, 0, nullptr);
  }
}

void ScriptedBackend::deliverInterruption(uint32_t state) {
  if (session_->interruptionListener != nullptr) {
    session_->interruptionListener(session_->interruptionClientData, state);
  }
}

ScriptedOutputUnit::ScriptedOutputUnit(ScriptedBackend& backend, int number)
    : backend_(backend), prefix_("unit" + std::to_string(number) + ".") {}

ScriptedOutputUnit::~ScriptedOutputUnit() {
  // A newer unit may have taken current_ already, and destroying an older one must not clear it.
  if (backend_.current_ == this) backend_.current_ = nullptr;
}

OSStatus ScriptedOutputUnit::record(const std::string& name, const std::string& arguments) {
  return backend_.record(prefix_ + name, arguments);
}

OSStatus ScriptedOutputUnit::setEnableIO(AudioUnitScope scope, uint32_t element, uint32_t enable) {
  const OSStatus status =
      record("setEnableIO", std::string(scopeText(scope)) + " " + std::to_string(element) + " " +
                                std::to_string(enable));
  if (status == kNoErr) inputEnabled_ = enable != 0;
  return status;
}

OSStatus ScriptedOutputUnit::setRenderCallback(AudioUnitScope scope, uint32_t element,
                                               const AURenderCallbackStruct& callback) {
  const OSStatus status =
      record("setRenderCallback", std::string(scopeText(scope)) + " " + std::to_string(element));
  if (status == kNoErr) callback_ = callback;
  return status;
}

OSStatus ScriptedOutputUnit::getStreamFormat(AudioUnitScope scope, uint32_t element,
                                             CAStreamBasicDescription& format) {
  const OSStatus status =
      record("getStreamFormat", std::string(scopeText(scope)) + " " + std::to_string(element));
  if (status == kNoErr) format = backend_.streamFormat;
  return status;
}

OSStatus ScriptedOutputUnit::setStreamFormat(AudioUnitScope scope, uint32_t element,
                                             const CAStreamBasicDescription& /*format*/) {
  // The format is neither logged nor kept: getStreamFormat goes on answering with the backend's
  // streamFormat.
  return record("setStreamFormat", std::string(scopeText(scope)) + " " + std::to_string(element));
}

OSStatus ScriptedOutputUnit::getMaximumFramesPerSlice(uint32_t& frames) {
  const OSStatus status = record("getMaximumFramesPerSlice");
  if (status == kNoErr) frames = backend_.maximumFramesPerSlice;
  return status;
}

OSStatus ScriptedOutputUnit::initialize() {
  const OSStatus status = record("initialize");
  if (status == kNoErr) {
    initialized_ = true;
    // Notes the rate in force at this moment, one entry per successful initialize, so later
    // preference changes leave it as it was.
    backend_.initializedRates_.push_back(backend_.currentRate());
  }
  return status;
}

OSStatus ScriptedOutputUnit::start() {
  OSStatus status = record("start");
  // As a sound card's unit: one that was never initialised cannot start.
  if (status == kNoErr && !initialized_) status = kAudioUnitNotInitialized;
  if (status == kNoErr) started_ = true;
  return status;
}

OSStatus ScriptedOutputUnit::stop() {
  const OSStatus status = record("stop");
  if (status == kNoErr) started_ = false;
  return status;
}

OSStatus ScriptedOutputUnit::dispose() {
  const OSStatus status = record("dispose");
  if (status == kNoErr) {
    disposed_ = true;
    started_ = false;
  }
  return status;
}

OSStatus ScriptedOutputUnit::render(AudioUnitRenderActionFlags* /*actionFlags*/,
                                    const AudioTimeStamp* /*timeStamp*/, uint32_t bus,
                                    uint32_t frames, AudioBufferList* data) noexcept {
  const OSStatus status = record("render", std::to_string(bus) + " " + std::to_string(frames));
  if (status != kNoErr) return status;
  if (backend_.captureFill) {
    backend_.captureFill(data);
  } else {
    // Without a captureFill, every byte of a buffer is set to its index plus one, which lets
    // channels be told apart: a 32-bit sample reads 0x01010101 in buffer 0 and 0x02020202 in
    // buffer 1. Buffers without memory are skipped.
    for (uint32_t i = 0; i < data->numberBuffers; ++i) {
      AudioBuffer& buffer = data->buffers[i];
      if (buffer.data != nullptr)
        std::memset(buffer.data, static_cast<int>(i + 1), buffer.dataByteSize);
    }
  }
  return kNoErr;
}

// Pulls one block from the client as the sound system would, on the calling thread, always for bus
// 0 and with fresh flags and time stamp. It is not logged and does not require a started unit,
// only a render callback that was accepted; the callback's own status is returned.
OSStatus ScriptedOutputUnit::renderBlock(uint32_t frames, AudioBufferList* data) {
  if (callback_.inputProc == nullptr) return kAudioUnitNotInitialized;
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp timeStamp;
  return callback_.inputProc(callback_.inputProcRefCon, &flags, &timeStamp, 0, frames, data);
}

}  // namespace tonvale
