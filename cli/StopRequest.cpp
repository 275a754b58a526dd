#include "cli/StopRequest.h"

#include <atomic>
#include <csignal>

namespace tonvale::cli {
namespace {

// A signal handler can reach only static storage; this flag is the one global
// of the command line.
std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int /*signal*/) {
  stopFlag.store(true);
}

}  // namespace

void watchForStopRequest() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() {
  return stopFlag.load();
}

}  // namespace tonvale::cli
