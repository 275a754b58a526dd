/*
 * Follows the symbolic links a path ends in, one hop at a time on disk, and finds a path's folder
 * purely from its text.
 */
#include "platform/FileLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

namespace tonvale {
namespace {

// The hops the kernel itself follows before it reports a loop.
constexpr int kMostLinks = 40;

}  // namespace

bool followLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat status {};
    // A failed lstat ends the chain too, so a link to a file not yet there still resolves.
    if (lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::array<char, 4096> target{};
    const ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) return false;
    // readlink cuts a long target silently, so a full buffer may hold only part of it.
    if (static_cast<size_t>(length) == target.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::filesystem::path next(std::string(target.data(), static_cast<size_t>(length)));
    // A link /a/x holding ../b gives /a/../b, with the dots kept.
    resolved = next.is_absolute() ? next.string()
                                  : (std::filesystem::path(resolved).parent_path() / next).string();
  }
  errno = ELOOP;
  return false;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Cutting /name at its slash would leave an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace tonvale
