#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/OutputUnit.h"

namespace tonvale {

class ScriptedOutputUnit;

// A backend for tests. It records every session and unit call, as a line such
// as "session.setActive 1" or "unit2.setEnableIO input 1 0", answers each call
// with the status a test asks for (0 unless told), and delivers route-change
// and interruption notices when the test says so, on the test's thread.
class ScriptedBackend : public AudioBackend {
 public:
  ScriptedBackend();
  ~ScriptedBackend() override;
  ScriptedBackend(const ScriptedBackend&) = delete;
  ScriptedBackend& operator=(const ScriptedBackend&) = delete;

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // Every call so far, oldest first.
  const std::vector<std::string>& calls() const noexcept { return calls_; }
  void clearCalls() { calls_.clear(); }
  // How many recorded calls are the call `name` ("session.setActive", "unit.start";
  // "unit." matches a call of any unit).
  std::size_t countOf(const std::string& name) const;

  // Answers every later call `name` ("session.setCategory", "unit.initialize",
  // "openOutputUnit") with `status`; 0 restores success.
  void answer(const std::string& name, OSStatus status);
  // Answers only the next call `name` with `status`, ahead of answer()'s.
  void answerOnce(const std::string& name, OSStatus status);

  // What the session reports.
  double hardwareSampleRate = 48000.0;
  uint32_t hardwareInputChannels = 0;
  std::optional<std::string> route = std::string("Speaker");
  // When set, the rate the output runs at, as a sound card chooses it from the
  // output and rate the session was last asked for; the session reports it in
  // place of hardwareSampleRate, and each unit is initialised at it.
  std::function<double(const std::string& device, double preferredRate)> outputRate;
  // The rate of the output at each unit's initialisation, oldest first.
  const std::vector<double>& initializedRates() const noexcept { return initializedRates_; }
  // What every unit reports.
  CAStreamBasicDescription streamFormat = canonicalOutputFormat(48000.0);
  uint32_t maximumFramesPerSlice = 1024;
  // Fills a buffer list the capture side renders into; by default each buffer's
  // bytes hold its index plus one.
  std::function<void(AudioBufferList*)> captureFill;

  // The notices, delivered to the listeners the device registered.
  void deliverRouteChange();
  void deliverProperty(uint32_t property);
  void deliverInterruption(uint32_t state);

  // The unit opened last (none before the first); units opened so far.
  ScriptedOutputUnit* unit() const noexcept { return current_; }
  int unitsOpened() const noexcept { return unitsOpened_; }

 private:
  friend class ScriptedOutputUnit;
  class Session;
  OSStatus record(const std::string& name, const std::string& arguments = std::string());

  double currentRate() const;

  std::unique_ptr<Session> session_;
  std::vector<double> initializedRates_;
  std::vector<std::string> calls_;
  std::map<std::string, OSStatus> answers_;
  std::map<std::string, std::deque<OSStatus>> onceAnswers_;
  ScriptedOutputUnit* current_ = nullptr;
  int unitsOpened_ = 0;
};

class ScriptedOutputUnit : public OutputUnit {
 public:
  ScriptedOutputUnit(ScriptedBackend& backend, int number);
  ~ScriptedOutputUnit() override;
  ScriptedOutputUnit(const ScriptedOutputUnit&) = delete;
  ScriptedOutputUnit& operator=(const ScriptedOutputUnit&) = delete;

  OSStatus setEnableIO(AudioUnitScope scope, uint32_t element, uint32_t enable) override;
  OSStatus setRenderCallback(AudioUnitScope scope, uint32_t element,
                             const AURenderCallbackStruct& callback) override;
  OSStatus getStreamFormat(AudioUnitScope scope, uint32_t element,
                           CAStreamBasicDescription& format) override;
  OSStatus setStreamFormat(AudioUnitScope scope, uint32_t element,
                           const CAStreamBasicDescription& format) override;
  OSStatus getMaximumFramesPerSlice(uint32_t& frames) override;
  OSStatus initialize() override;
  OSStatus start() override;
  OSStatus stop() override;
  OSStatus dispose() override;
  OSStatus render(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timeStamp,
                  uint32_t bus, uint32_t frames, AudioBufferList* data) noexcept override;

  // Calls the installed render callback as the unit would for one block.
  OSStatus renderBlock(uint32_t frames, AudioBufferList* data);

  const AURenderCallbackStruct& renderCallback() const noexcept { return callback_; }
  bool inputEnabled() const noexcept { return inputEnabled_; }
  bool initialized() const noexcept { return initialized_; }
  bool started() const noexcept { return started_; }
  bool disposed() const noexcept { return disposed_; }

 private:
  OSStatus record(const std::string& name, const std::string& arguments = std::string());
  ScriptedBackend& backend_;
  std::string prefix_;
  AURenderCallbackStruct callback_;
  bool inputEnabled_ = false;
  bool initialized_ = false;
  bool started_ = false;
  bool disposed_ = false;
};

}  // namespace tonvale
