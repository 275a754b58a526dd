#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace tonvale::cli {

// Sleeps play's main loop until one of `descriptors` is readable (those below
// 0 are passed over) or `until` comes (none: no time to keep); returns the
// readable ones' flags, in the order given. main thread
std::vector<bool> waitForAny(const std::vector<int>& descriptors,
                             std::optional<std::chrono::steady_clock::time_point> until);

}  // namespace tonvale::cli
