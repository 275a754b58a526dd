#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace tonvale {

// What a failed file operation was doing, and why it failed.
struct FileProblem {
  int error = 0;               // errno value; 0 means success
  const char* step = nullptr;  // "write", "flush to disk", ...
  explicit operator bool() const noexcept { return error != 0; }
  std::string describe() const;  // "write: No space left on device"
};

// Replaces the file at `path` with `content` so that every reader, and the file
// left after a crash or a full disk at any moment, sees either the whole old
// file or the whole new one: a new file in the same folder is written, flushed
// to disk and put in place with one rename, then the folder is flushed. The
// new file has no name while it is written, where the file system allows it,
// so that a process stopped at any moment, even by SIGKILL, leaves nothing
// behind; elsewhere it is a temporary named after the target, ".tmp-" and six
// letters or digits, which removeStaleTemporaries recognises. A failure before
// the rename removes what was written and leaves the target untouched. Two
// processes saving at once never mix their files: the last rename wins.
//
// A `path` that is a symbolic link is written where the link points (the
// link stays), and a file that was there passes its permission bits (and its
// owner and group, where the process may set them) to the new one.
// any thread but the render thread
FileProblem writeFileAtomically(FileSystem& fileSystem, const std::string& path,
                                const std::string& content);

}  // namespace tonvale
