#include <cstdio>
#include <cstring>

#include "cli/CommandLine.h"

// The process entry: a subcommand goes to the command line; no argument (or
// "gui") is the desktop app.
int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "gui") == 0) {
    std::fputs(
        "tonvale: the desktop app is not part of this build yet; use a subcommand:\n"
        "  tonvale render FILE [options]   (tonvale render --help for the options)\n",
        stderr);
    return 2;
  }
  return tonvale::cli::runCommandLine(argc, argv);
}
