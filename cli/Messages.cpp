#include "cli/Messages.h"

#include <cstdio>

namespace tonvale::cli {

CLI::Option* addQuietOption(CLI::App& command, bool& quiet) {
  return command.add_flag("-q,--quiet", quiet,
                          "Show no progress line, no summary and no warnings; errors still show");
}

void printWarnings(const std::vector<std::string>& warnings, bool quiet) {
  if (quiet) return;
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "tonvale: %s\n", warning.c_str());
}

}  // namespace tonvale::cli
