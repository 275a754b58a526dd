#pragma once

#include <CLI/App.hpp>

namespace tonvale::cli {

// The longest fade --fade takes, in milliseconds.
inline constexpr double kLongestFadeMilliseconds = 10000.0;

// --fade MS: the length of the raised-cosine fades of render and play.
CLI::Option* addFadeOption(CLI::App& command, double& milliseconds);

}  // namespace tonvale::cli
