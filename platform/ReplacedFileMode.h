#pragma once

#include <sys/stat.h>

namespace tonvale {

// Gives a new file, open at `descriptor` and about to replace the file whose
// status is `replaced`, what the user set up on the old one: its permission
// bits, and its owner and group where the process may set them. Answers 0 or
// the errno value of the permission change.
int takeOverModeAndOwner(int descriptor, const struct stat& replaced);

}  // namespace tonvale
