#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

namespace tonvale::cli {

// tonvale ctl COMMAND...: sends a remote command to the running desktop app
// and prints its answer. The command line only names it (for the help and the
// list of subcommands): its words are the command, handed as they are to the
// bus client, a binary of its own, so that no other subcommand loads the bus
// library.
struct CtlOptions {
  std::vector<std::string> command;  // for the help only
};

CLI::App* addCtlCommand(CLI::App& app, CtlOptions& options);

// The help when `words` asks for it; otherwise the client takes over the
// process with `words`, and this returns only when it cannot start (exit
// status 1).
int runCtl(const CLI::App& command, const std::vector<std::string>& words);

}  // namespace tonvale::cli
