#include "cli/StopRequest.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace tonvale::cli {
namespace {

// The signals are process-wide, so their descriptor is too: the command
// line's one piece of global state. Only the main thread touches it.
int stopDescriptor = -1;
int stopSignal = 0;

// Every signal whose default action ends the process and that a process may
// take itself, but for those that report a fault of its own (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS) or an abort: those stay fatal, with their
// core dump.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT}) {
    sigaddset(&signals, number);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&signals, number);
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
  if (stopSignal == 0) return {};
  if (stopSignal >= SIGRTMIN && stopSignal <= SIGRTMAX) {
    return stopSignal == SIGRTMIN ? "SIGRTMIN"
                                  : "SIGRTMIN+" + std::to_string(stopSignal - SIGRTMIN);
  }
  const char* name = sigabbrev_np(stopSignal);
  return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(stopSignal);
}

int stopExitStatus() {
  return stopSignal == 0 ? 0 : 128 + stopSignal;
}

}  // namespace tonvale::cli
