#pragma once

#include <memory>
#include <string>

#include "audio/backend/LiveBackend.h"
#include "cli/PlayCommand.h"

namespace tonvale::cli {

// The backend play runs on and the output it asks the session for.
struct PlayOutput {
  std::unique_ptr<LiveBackend> backend;
  std::string device;  // the session's preferred output; empty for the default
};

// The PulseAudio server's own backend for a --device "pulse:SINK" (its
// default sink for "pulse:"), and for no --device and no JACK option where a
// sound server answers (TONVALE_AUDIO_BACKEND may ask otherwise); else JACK's
// own backend when a JACK output is asked for (--jack-name, --jack-connect, a
// --device that names PortAudio's JACK output, or no --device where JACK's is
// the system's default), else PortAudio with the --device named, by index or
// by name; each set up with the options' buffer and channels. Throws
// UsageError or RuntimeFailure when the output named is not there, or
// TONVALE_AUDIO_BACKEND names no backend. main thread
PlayOutput choosePlayOutput(const PlayOptions& options);

}  // namespace tonvale::cli
