#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

namespace tonvale::cli {

// -q/--quiet: silences the progress line, the summary and the warnings; errors
// still show.
CLI::Option* addQuietOption(CLI::App& command, bool& quiet);

// One line on standard error, "tonvale: LINE", unless quiet.
void printWarnings(const std::vector<std::string>& warnings, bool quiet);

}  // namespace tonvale::cli
