#include "cli/PlayWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "audio/backend/PortAudioBackend.h"
#include "cli/StopRequest.h"

namespace tonvale::cli {
namespace {

constexpr auto kFallbackInterval = std::chrono::milliseconds(10);

}  // namespace

void waitForPlayActivity(PortAudioBackend& backend,
                         std::optional<std::chrono::steady_clock::time_point> until) {
  using Clock = std::chrono::steady_clock;
  const int stop = stopRequestDescriptor();
  const int activity = backend.activityDescriptor();
  if (stop < 0 || activity < 0) {
    std::this_thread::sleep_for(kFallbackInterval);
    return;
  }
  int timeout = -1;
  if (until) {
    // Rounded up, so that the deadline has passed when the wait ends.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
  }
  pollfd descriptors[] = {{stop, POLLIN, 0}, {activity, POLLIN, 0}};
  while (poll(descriptors, 2, timeout) < 0 && errno == EINTR) {
  }
  backend.clearActivity();
}

}  // namespace tonvale::cli
