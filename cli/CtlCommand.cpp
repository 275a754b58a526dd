#include "cli/CtlCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/SiblingBinary.h"

namespace tonvale::cli {

CLI::App* addCtlCommand(CLI::App& app, CtlOptions& options) {
  CLI::App* ctl =
      app.add_subcommand("ctl", "Send a command to the running desktop app and print the answer");
  ctl->add_option("COMMAND", options.command,
                  "One command, in words: on SIGNAL, off SIGNAL, set KEY VALUE, get KEY, status "
                  "or stop-all (the signals a, b, noise, sweep; the keys as the signal options: "
                  "a.freq for --a-freq, noise.kind for --noise). Without one, each line of "
                  "standard input is a command, answered in turn");
  ctl->footer(
      "Examples: tonvale ctl set a.freq 440; tonvale ctl on a; tonvale ctl get a.level\n"
      "Exit status: 0 done; 1 no window runs (or no session bus to reach it on); 2 a\n"
      "command the window refused, said in one line.");
  return ctl;
}

int runCtl(const CLI::App& command, const std::vector<std::string>& words) {
  if (words.size() == 1 && (words.front() == "--help" || words.front() == "-h")) {
    std::fputs(command.help("tonvale").c_str(), stdout);
    return 0;
  }
  const std::string client = siblingBinary("tonvale-ctl");
  std::vector<std::string> arguments{client};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(client.c_str(), argv.data());
  std::fprintf(stderr, "tonvale: cannot start tonvale ctl's client %s: %s\n", client.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace tonvale::cli
