#include "cli/StopRequest.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace tonvale::cli {
namespace {

// The signals are process-wide, so their descriptor is too: the command
// line's one piece of global state. Only the main thread touches it.
int stopDescriptor = -1;
int stopSignal = 0;

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

void watchForStopRequest() {
  if (stopDescriptor >= 0) return;
  const sigset_t signals = stopSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &signals, &before);
  stopDescriptor = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  // Without the descriptor a blocked signal would go unseen: leave the
  // signals to their default action, which at least stops the process.
  if (stopDescriptor < 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool stopRequested() {
  if (stopSignal != 0) return true;
  if (stopDescriptor < 0) return false;
  signalfd_siginfo info{};
  if (read(stopDescriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    stopSignal = static_cast<int>(info.ssi_signo);
  }
  return stopSignal != 0;
}

bool StopPolling::stopRequested() {
  constexpr auto kInterval = std::chrono::milliseconds(5);
  if (stopSignal != 0) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextRead_) return false;
  nextRead_ = now + kInterval;
  return cli::stopRequested();
}

int stopRequestDescriptor() {
  return stopDescriptor;
}

std::string stopSignalName() {
  switch (stopSignal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return {};
  }
}

int stopExitStatus() {
  return stopSignal == 0 ? 0 : 128 + stopSignal;
}

}  // namespace tonvale::cli
