/*
 * Turns a deadline into poll timeouts and poll's results into one flag per descriptor, going back
 * to sleep when a signal interrupts the wait.
 */
#include "cli/PlayWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace tonvale::cli {

std::vector<bool> waitForAny(const std::vector<int>& descriptors,
                             std::optional<std::chrono::steady_clock::time_point> until) {
  std::vector<pollfd> waits;
  waits.reserve(descriptors.size());
  for (const int descriptor : descriptors) waits.push_back({descriptor, POLLIN, 0});
  for (;;) {
    int timeout = -1;
    if (until) {
      // Rounded up, so that the moment has come when the wait ends.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now())
              .count();
      // A moment already past gives 0, which only looks. One 90 s away waits 60000 ms and then
      // returns with no flag set, so the caller must check the time itself.
      timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
    }
    if (poll(waits.data(), waits.size(), timeout) >= 0 || errno != EINTR) break;
  }
  std::vector<bool> readable(waits.size());
  for (size_t i = 0; i < waits.size(); ++i) readable[i] = waits[i].revents != 0;
  return readable;
}

}  // namespace tonvale::cli
