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
// file or the whole new one: a temporary file with a unique name in the same
// folder is written, flushed to disk and renamed over the target, then the
// folder is flushed. A failure before the rename removes the temporary file and
// leaves the target untouched. Two processes saving at once never mix their
// files: the last rename wins.
// any thread but the render thread
FileProblem writeFileAtomically(FileSystem& fileSystem, const std::string& path,
                                const std::string& content);

}  // namespace tonvale
