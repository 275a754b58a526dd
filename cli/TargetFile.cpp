#include "cli/TargetFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/UsageError.h"
#include "platform/FileLinks.h"
#include "platform/ReplacedFileMode.h"
#include "platform/StaleTemporaries.h"
#include "platform/UnnamedFile.h"

namespace tonvale::cli {
namespace {

// Linux's limit on a name.
constexpr size_t kLongestName = 255;

// A hidden name beside the target, so the rename stays within one file system;
// it carries the target's name while that fits the limit.
std::string temporaryPrefix(const std::string& resolved) {
  const std::filesystem::path target(resolved);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string suffix = ".tonvale-";
  const std::string name = target.filename().string();
  const std::string hidden = 1 + name.size() + suffix.size() + kUniqueSuffixLength <= kLongestName
                                 ? "." + name + suffix
                                 : suffix;
  return (folder / hidden).string();
}

}  // namespace

TargetFile::TargetFile(const std::string& path) : path_(path) {
  if (!followLinks(path, resolved_)) fail(std::strerror(errno));
  struct stat existing {};
  const bool replacing = stat(resolved_.c_str(), &existing) == 0;
  // Refused here, before the render, what the rename would refuse after it;
  // and a file the user may not write stays as it is, as it would for sox.
  if (replacing && S_ISDIR(existing.st_mode)) fail(std::strerror(EISDIR));
  // A rename would put a regular file in place of a FIFO or a device node.
  if (replacing && !S_ISREG(existing.st_mode)) {
    fail("not a regular file; for a FIFO or a device, write to - and redirect it there");
  }
  if (replacing && access(resolved_.c_str(), W_OK) != 0) fail(std::strerror(errno));

  // What earlier renders that were killed, or ran where files cannot be
  // unnamed, left under this target's temporary names.
  prefix_ = temporaryPrefix(resolved_);
  removeStaleTemporaries(prefix_);
  if (openUnnamedFile(folderOf(resolved_), fd_) != 0) {
    // Any failure falls back to a named temporary, whose own failure (a
    // folder that cannot be written) tells the reason that matters.
    if (const int error = createNamedTemporary(prefix_, fd_, temporary_))
      fail(std::strerror(error));
  }
  if (replacing) {
    takeOverModeAndOwner(fd_, existing);
  } else {
    // A temporary is made private; a new file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
}

TargetFile::~TargetFile() {
  discard();
}

void TargetFile::commit() {
  if (fsync(fd_) != 0) fail(std::strerror(errno));
  // A file with no name gets one only now that it is whole: the target's own
  // when nothing is there, else a temporary one that the rename puts in place.
  if (temporary_.empty()) {
    if (const int error = linkUnnamedFile(fd_, resolved_, prefix_, temporary_)) {
      fail(std::strerror(error));
    }
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    fail(std::strerror(errno));
  }
  fd_ = -1;
  if (temporary_ != resolved_ && std::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    fail(std::strerror(errno));
  }
  temporary_.clear();
}

void TargetFile::fail(const std::string& reason) const {
  throw RuntimeFailure("cannot write " + path_ + ": " + reason);
}

void TargetFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Also a file linked under the target's own name whose close failed: it is
  // not known to be whole, and nothing was there before it.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace tonvale::cli
