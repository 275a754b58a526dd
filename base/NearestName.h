#pragma once

#include <string>
#include <vector>

namespace tonvale {

// The name among `names` that `typed` most likely misspells: the same with one
// more leading dash, at most two letters apart (a swapped pair counts once; one
// letter in a name of up to five), or a unique start of it; empty when none is
// that close. Ties go to the earlier name.
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);

}  // namespace tonvale
