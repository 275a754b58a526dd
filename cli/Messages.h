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

// A word the user gave, as a message shows it: whole up to 64 characters,
// else its first 40 and its length ("xxxx... (100000 characters)"), so that a
// refusal stays a line a person can read.
std::string echoed(const std::string& text);

}  // namespace tonvale::cli
