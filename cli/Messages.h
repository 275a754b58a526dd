#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

#include "base/ValueReading.h"

namespace tonvale::cli {

// -q/--quiet: silences the progress line, the summary and the warnings; errors
// still show.
CLI::Option* addQuietOption(CLI::App& command, bool& quiet);

// One line on standard error, "tonvale: LINE", unless quiet.
void printWarnings(const std::vector<std::string>& warnings, bool quiet);

// A word the user gave, as a message shows it (cut short when long), as the
// value readers show it.
using tonvale::echoed;

}  // namespace tonvale::cli
