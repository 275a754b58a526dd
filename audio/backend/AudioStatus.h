#pragma once

#include <cstdint>

namespace tonvale {

// The status every session and unit call answers: 0 for success, anything else
// a failure. Statuses of our own are four-character codes, as the phone's were;
// PortAudio's own error numbers pass through unchanged (they are negative).
using OSStatus = int32_t;

constexpr OSStatus fourCharCode(const char (&code)[5]) noexcept {
  return static_cast<OSStatus>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

inline constexpr OSStatus kNoErr = 0;
// A unit was started while its session was not active.
inline constexpr OSStatus kAudioSessionNotActiveError = fourCharCode("!act");
// A session call came before the session was initialised.
inline constexpr OSStatus kAudioSessionNotInitialized = fourCharCode("!ini");
// The session was initialised a second time.
inline constexpr OSStatus kAudioSessionAlreadyInitialized = fourCharCode("init");
// No output device, or not the one asked for.
inline constexpr OSStatus kAudioSessionNoOutputDevice = fourCharCode("!dev");
// A call on a unit that is not initialised, or already disposed of.
inline constexpr OSStatus kAudioUnitNotInitialized = fourCharCode("!uni");
inline constexpr OSStatus kAudioUnitDisposed = fourCharCode("!dsp");
// A property, scope or element the unit does not have, or a value it refuses.
inline constexpr OSStatus kAudioUnitInvalidProperty = fourCharCode("!prp");
// The render callback's answer to a call without a device or without buffers.
inline constexpr OSStatus kRenderCallbackInvalidCall = -10861;

}  // namespace tonvale
