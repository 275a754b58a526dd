#include "cli/TargetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

// Linux's limits: a name of up to 255 bytes, and the hops the kernel itself
// follows before it reports a loop.
constexpr size_t kLongestName = 255;
constexpr int kMostLinks = 40;

// Where a chain of symbolic links ends, as sox and every open() follow it; the
// end need not exist yet. Returns false with errno set on a loop or a failure.
bool followLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat status {};
    if (lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::array<char, 4096> target{};
    const ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) == target.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::filesystem::path next(std::string(target.data(), static_cast<size_t>(length)));
    resolved = next.is_absolute() ? next.string()
                                  : (std::filesystem::path(resolved).parent_path() / next).string();
  }
  errno = ELOOP;
  return false;
}

// A hidden name beside the target, so the rename stays within one file system;
// it carries the target's name while that fits the limit.
std::string temporaryPattern(const std::string& resolved) {
  const std::filesystem::path target(resolved);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string suffix = ".tonvale-XXXXXX";
  const std::string name = target.filename().string();
  const std::string hidden =
      1 + name.size() + suffix.size() <= kLongestName ? "." + name + suffix : suffix;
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

  temporary_ = temporaryPattern(resolved_);
  fd_ = mkstemp(temporary_.data());
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    fail(std::strerror(error));
  }
  if (replacing) {
    // The owner first: a change of owner clears the set-id bits. Where the
    // owner cannot be kept, neither are they, as cp -p does.
    mode_t mode = existing.st_mode & 07777;
    if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) mode &= ~mode_t{S_ISUID | S_ISGID};
    fchmod(fd_, mode);
  } else {
    // mkstemp makes the file private; a new file gets the usual permissions.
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
  if (::close(fd_) != 0) {
    fd_ = -1;
    fail(std::strerror(errno));
  }
  fd_ = -1;
  if (std::rename(temporary_.c_str(), resolved_.c_str()) != 0) fail(std::strerror(errno));
  temporary_.clear();
}

void TargetFile::fail(const std::string& reason) const {
  throw RuntimeFailure("cannot write " + path_ + ": " + reason);
}

void TargetFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace tonvale::cli
