#pragma once

namespace tonvale {

// Ends the Qt event loop cleanly on SIGTERM, SIGINT and SIGHUP (a desktop
// logging out, Ctrl-C in the terminal it was started from), so the settings
// are saved and the device released as when the window closes. The handler
// only writes a byte to a pipe; the main loop reads it and quits. A
// QCoreApplication must exist. main thread
void quitOnTerminationSignals();

}  // namespace tonvale
