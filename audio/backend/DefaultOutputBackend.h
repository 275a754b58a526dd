#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/backend/PulseBackend.h"

namespace tonvale {

// What TONVALE_AUDIO_BACKEND asks the system's default output to be played
// through: unset, whichever serves it ("pulse" where a sound server answers,
// else "portaudio"); "pulse", the sound server's own backend even while no
// server answers; "portaudio", PortAudio and ALSA's default device.
enum class BackendAsked { Either, SoundServer, PortAudio };

// The environment's answer; none for a value other than those three.
std::optional<BackendAsked> backendAskedByEnvironment();

// The message for a TONVALE_AUDIO_BACKEND that backendAskedByEnvironment
// does not know.
std::string unknownBackendMessage();

// The sound server's own backend for the default output, its connection made
// when it was only asked whether a server answers; none where PortAudio plays
// the default output instead. main thread
std::unique_ptr<PulseBackend> soundServerForDefaultOutput(BackendAsked asked,
                                                          uint32_t framesPerBuffer);

}  // namespace tonvale
