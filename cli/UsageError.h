#pragma once

#include <stdexcept>
#include <string>

#include "base/UsageError.h"

namespace tonvale::cli {

// A malformed or out-of-range argument: reported as one line, exit status 2.
using tonvale::UsageError;

// A file or device that fails: reported as one line, exit status 1.
class RuntimeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit statuses, as every help text lists them.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 1 a file or device failed; 2 a malformed or out-of-range\n"
    "argument; 128 plus the signal's number when stopped: 130 by SIGINT (Ctrl-C),\n"
    "143 by SIGTERM, 129 by SIGHUP.";

}  // namespace tonvale::cli
