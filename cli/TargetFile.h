#pragma once

#include <string>

namespace tonvale::cli {

// The file a render writes, prepared so that nothing under the target's name
// changes until the render is complete: the samples go to a hidden temporary
// file beside the target, which commit() puts in place with one rename. A
// render that fails or stops removes the temporary and leaves an earlier file
// under the name as it was.
//
// Replacing a file keeps what the user set up: a target that is a symbolic
// link is written where the link points (the link stays), and a file that was
// there passes its permission bits, and its owner and group where the process
// may set them, to the new one. The new file is a new file, so hard links to
// the old one keep the old contents. Throws RuntimeFailure.
class TargetFile {
 public:
  explicit TargetFile(const std::string& path);
  ~TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // The temporary file, open for writing.
  int descriptor() const { return fd_; }
  // Flushes the temporary to storage and renames it over the target.
  void commit();
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  void discard() noexcept;

  std::string path_;       // as the user named it, for messages
  std::string resolved_;   // where the links lead
  std::string temporary_;  // empty once renamed or removed
  int fd_ = -1;
};

}  // namespace tonvale::cli
