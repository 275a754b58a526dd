#pragma once

namespace tonvale::cli {

// Ctrl-C (SIGINT) and SIGTERM set a flag that long-running commands poll, so
// they can clean up (remove a temporary file, stop a stream) and exit 130.
void watchForStopRequest();
bool stopRequested();

}  // namespace tonvale::cli
