#pragma once

#include <optional>
#include <string>

#include "audio/backend/LiveBackend.h"
#include "audio/backend/RouteChangingSession.h"

namespace tonvale {

// The session of a backend that works out afresh, each time it is asked,
// which output a unit would open and how (resolve): the output a person
// prefers by name, the rate of the stream open or else of the one it would
// open, and the route by the output's name. `Resolution` holds at least the
// output's `name` and its `rate`.
template <typename Resolution>
class ResolvingSession : public RouteChangingSession {
 public:
  OSStatus setPreferredOutputDevice(const std::string& name) final {
    if (const OSStatus status = checkInitialized(); status != kNoErr) return status;
    preferredOutput_ = name;
    return kNoErr;
  }
  OSStatus currentHardwareSampleRate(double& rate) final {
    // The open stream's rate is the one the signals must be made for, whatever
    // the sound system's list of outputs says by now.
    if (const std::optional<OutputInUse> inUse = backend_.outputInUse()) {
      rate = inUse->sampleRate;
      return kNoErr;
    }
    Resolution resolution;
    const OSStatus status = resolve(resolution);
    if (status == kNoErr) rate = resolution.rate;
    return status;
  }
  OSStatus audioRoute(std::optional<std::string>& route) final {
    Resolution resolution;
    const OSStatus status = resolve(resolution);
    if (status == kNoErr) route = resolution.name;
    return status;
  }

  // The output a unit opened now would play on; a failure leaves the reason
  // with the backend.
  virtual OSStatus resolve(Resolution& resolution) = 0;

 protected:
  explicit ResolvingSession(const LiveBackend& backend) : backend_(backend) {}
  // Empty for the sound system's default.
  const std::string& preferredOutput() const noexcept { return preferredOutput_; }

 private:
  const LiveBackend& backend_;
  std::string preferredOutput_;
};

}  // namespace tonvale
