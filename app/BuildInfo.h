#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tonvale {

// What Help > About says the app is and what it is built from: the project's
// version, the compiler, and the versions of Qt, PortAudio and libsndfile in
// use, as (name, value) rows.
std::vector<std::pair<std::string, std::string>> buildInfo();

}  // namespace tonvale
