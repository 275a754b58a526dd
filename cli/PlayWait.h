#pragma once

#include <chrono>
#include <optional>

namespace tonvale {
class PortAudioBackend;
}

namespace tonvale::cli {

// Sleeps play's main loop until there is something to do: the stream's
// threads told it something (the backend's activity), a stop was asked for, or
// `until` came (none: no time to keep). Without the descriptors to wait on, it
// wakes every few milliseconds instead. main thread
void waitForPlayActivity(PortAudioBackend& backend,
                         std::optional<std::chrono::steady_clock::time_point> until);

}  // namespace tonvale::cli
