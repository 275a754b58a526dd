#pragma once

namespace tonvale::cli {

// Runs a tonvale subcommand; returns the process exit status (0 done, 1 a file or
// device failed, 2 a malformed or out-of-range argument, 130 stopped by Ctrl-C).
int runCommandLine(int argc, char** argv);

}  // namespace tonvale::cli
