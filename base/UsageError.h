#pragma once

#include <stdexcept>

namespace tonvale {

// A malformed or out-of-range value, refused in one line that names what it
// was given for and what is accepted: an argument of the command line (exit
// status 2) or a remote command (an error answer).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tonvale
