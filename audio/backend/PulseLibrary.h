#pragma once

#include <pulse/pulseaudio.h>

namespace tonvale {

// The PulseAudio client library, opened on first use rather than linked, so
// that a command that never plays (a render) never loads it. Each member is
// the library's own function of that name.
struct PulseLibrary {
#define TONVALE_PULSE_CALL(name) decltype(::name)* name;  // NOLINT(bugprone-macro-parentheses)
#include "audio/backend/PulseLibraryCalls.inc"
#undef TONVALE_PULSE_CALL
};

// The library, loaded once; none when libpulse.so.0 is not installed. A
// library that lacks one of the calls ends the process with a message.
const PulseLibrary* loadedPulseLibrary();
// The library, once loadedPulseLibrary() has found it.
const PulseLibrary& pulseLibrary();

}  // namespace tonvale
