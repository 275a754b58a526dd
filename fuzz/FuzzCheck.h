#pragma once

#include <cstdio>
#include <cstdlib>

namespace tonvale::fuzz {

// A property the fuzzed code must keep: when it does not, the input is a
// finding, and aborting is how libFuzzer learns of it (it saves the input).
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace tonvale::fuzz
