/*
 * Carries a termination signal from its handler through a pipe to a notifier in the Qt event loop,
 * which quits the application. The pipe and the notifier exist before the handlers are installed,
 * since a signal may come at once.
 */
#include "app/QuitOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace tonvale {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int /*number*/) {
  const char byte = 1;
  // Nothing to do when the pipe is full: a quit is already on its way.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

void quitOnTerminationSignals() {
  // A second call finds the pipe open and changes nothing; if no pipe can be made, the signals
  // keep their former actions.
  if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte = 0;
    // Empties the pipe so the notifier does not fire again; being non-blocking, read fails on an
    // empty pipe instead of waiting.
    while (read(signalPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace tonvale
