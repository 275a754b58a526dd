/*
 * Maps an output name to a new backend: a "pulse:" prefix decides first, the environment variable
 * counts for an empty name alone, and PortAudio takes the rest.
 */
#include "audio/backend/LiveOutputBackend.h"

#include <cstdlib>
#include <string_view>

#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"

namespace tonvale {

std::unique_ptr<LiveOutputBackend> makeLiveOutputBackend(uint32_t framesPerBuffer,
                                                         std::string& device) {
  constexpr std::string_view kPulsePrefix = "pulse:";
  if (device.starts_with(kPulsePrefix)) {
    // Edits the caller's string in place: "pulse:hdmi" becomes "hdmi", "pulse:" becomes empty.
    device.erase(0, kPulsePrefix.size());
    return std::make_unique<PulseBackend>(framesPerBuffer);
  }
  const char* chosen = std::getenv("TONVALE_AUDIO_BACKEND");
  if (device.empty() && chosen != nullptr && std::string_view(chosen) == "pulse") {
    return std::make_unique<PulseBackend>(framesPerBuffer);
  }
  return std::make_unique<PortAudioBackend>(framesPerBuffer);
}

}  // namespace tonvale
