#pragma once

#include <chrono>
#include <string>

namespace tonvale::cli {

// A signal that would end the process (SIGINT for Ctrl-C, SIGTERM, SIGHUP,
// SIGPIPE, SIGUSR1 and every other one a process may take, but for those that
// report a fault of its own) asks a long-running command to stop: it cleans up
// (removes its temporary file, stops its stream) and exits 128 plus the
// signal's number. The signals are blocked and wait in a descriptor rather
// than interrupting the process, so a stop can never cut a write or a clean-up
// short, and a command waiting on a stalled pipe can wait on the descriptor
// too.
//
// main thread, before any other thread starts: every thread then inherits the
// block, so no thread takes one of the signals by its default action.
void watchForStopRequest();
// Whether a stop has arrived; never blocks. Once true, stays true.
bool stopRequested();
// For a loop that asks once a block: the descriptor is read at most once every
// few milliseconds, since each read is a system call, which a fast render would
// make thousands of times a second. A stop is still seen within that time.
class StopPolling {
 public:
  bool stopRequested();

 private:
  std::chrono::steady_clock::time_point nextRead_{};
};
// Readable once a stop has arrived (for poll); -1 when not watching.
int stopRequestDescriptor();
// The signal that asked for the stop ("SIGINT"), and the exit status it
// gives (130); empty and 0 before a stop.
std::string stopSignalName();
int stopExitStatus();

}  // namespace tonvale::cli
