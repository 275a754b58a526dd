#pragma once

#include <stdexcept>
#include <string>

namespace tonvale::cli {

// A malformed or out-of-range argument: reported as one line, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file or device that fails: reported as one line, exit status 1.
class RuntimeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tonvale::cli
