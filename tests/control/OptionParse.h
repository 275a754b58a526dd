#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

#include "cli/PlayCommand.h"

namespace tonvale::test {

// The signal options of `tonvale play WORDS...`, parsed in process as the
// command line parses them; a refused value throws its UsageError.
inline cli::SignalOptions parsedSignals(const std::vector<std::string>& words) {
  CLI::App app("tonvale", "tonvale");
  cli::PlayOptions play;
  cli::addPlayCommand(app, play);
  std::vector<std::string> arguments{"tonvale", "play"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  app.parse(static_cast<int>(argv.size()), argv.data());
  return play.signals;
}

}  // namespace tonvale::test
