#pragma once

#include <string>

namespace tonvale {

// Removes what a stopped writer left beside its target: the regular files of
// this user named `prefix` plus kUniqueSuffixLength letters or digits (the
// unique part of createNamedTemporary and linkUnnamedFile) that were last
// changed before this program started. A writer that is still at work changes
// its file as it goes, so the file is newer; a name of another shape, a link,
// a folder or another user's file is never touched. Best effort: a folder that
// cannot be read is left as it is.
void removeStaleTemporaries(const std::string& prefix);

}  // namespace tonvale
