/*
 * Reads from the environment which backend should play the default output, and makes the sound
 * server's backend if it is to be used. A null backend leaves the output to PortAudio, while an
 * empty optional marks an unknown value.
 */
#include "audio/backend/DefaultOutputBackend.h"

#include <cstdlib>
#include <string_view>

#include "base/ValueReading.h"

namespace tonvale {
namespace {

constexpr const char* kVariable = "TONVALE_AUDIO_BACKEND";

}  // namespace

std::optional<BackendAsked> backendAskedByEnvironment() {
  const char* const value = std::getenv(kVariable);
  if (value == nullptr || *value == '\0') return BackendAsked::Either;
  const std::string_view asked(value);
  if (asked == "pulse") return BackendAsked::SoundServer;
  if (asked == "portaudio") return BackendAsked::PortAudio;
  return std::nullopt;
}

std::string unknownBackendMessage() {
  // Read anew, so the null case is handled again.
  const char* const value = std::getenv(kVariable);
  return std::string(kVariable) + " is '" + echoed(value != nullptr ? value : "") +
         "'; it may be pulse or portaudio";
}

std::unique_ptr<PulseBackend> soundServerForDefaultOutput(BackendAsked asked,
                                                          uint32_t framesPerBuffer) {
  if (asked == BackendAsked::PortAudio) return nullptr;
  auto soundServer = std::make_unique<PulseBackend>(framesPerBuffer);
  // Only Either depends on the server answering; SoundServer gets its backend unasked.
  if (asked == BackendAsked::Either && !soundServer->serverAnswers()) return nullptr;
  return soundServer;
}

}  // namespace tonvale
