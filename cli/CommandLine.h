#pragma once

namespace tonvale::cli {

// Runs a tonvale subcommand (or --help, --version); returns the process exit
// status: 0 done, 1 a file or device failed, 2 a malformed or out-of-range
// argument, 128 plus the signal's number when stopped (130 Ctrl-C, 143
// SIGTERM, 129 SIGHUP).
int runCommandLine(int argc, char** argv);

}  // namespace tonvale::cli
