#pragma once

#include <string>

namespace tonvale {

// What can be seen of where outputs come from, without opening any: whether
// each PulseAudio server (PipeWire's too) that the environment names accepts
// a connection, the sound cards the kernel lists, and the JACK servers'
// sockets. Taking PortAudio's list of outputs afresh opens every ALSA plugin,
// which leaks a little memory each time; while an output is gone, the list is
// taken again only once this has changed. main thread
std::string outputPresence();

// Whether a Unix socket at `path` accepts a connection now.
bool acceptsConnections(const std::string& path);

}  // namespace tonvale
