#pragma once

#include <string>

namespace tonvale::cli {

// The path of the program `name` in the folder the running binary lies in:
// where the window's binary and tonvale ctl's client are installed and built.
std::string siblingBinary(const std::string& name);

}  // namespace tonvale::cli
