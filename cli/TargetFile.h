#pragma once

#include <string>

namespace tonvale::cli {

// The file a render writes, prepared so that nothing under the target's name
// changes until the render is complete. The samples go to a file with no name
// in the target's folder, which commit() names once it is whole: so a render
// stopped in any way, even by SIGKILL, leaves nothing behind. Where the file
// system has no unnamed files, they go to a hidden temporary file beside the
// target (".NAME.tonvale-" and six letters or digits), which commit() renames
// into place and a failed or stopped render removes; one that a killed render
// left is removed by the next render of the same target. An earlier file
// under the name stays as it was until the rename.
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

  // The new file, open for writing.
  int descriptor() const { return fd_; }
  // Flushes the new file to storage and puts it in place under the target.
  void commit();
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  void discard() noexcept;

  std::string path_;       // as the user named it, for messages
  std::string resolved_;   // where the links lead
  std::string prefix_;     // of the temporary names beside the target
  std::string temporary_;  // the new file's name until the rename; empty while it has none
  int fd_ = -1;
};

}  // namespace tonvale::cli
