#include "platform/StaleTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/FileLinks.h"
#include "platform/UnnamedFile.h"

namespace tonvale {
namespace {

// The wall-clock time this program began, taken as it loads, before main. A
// file last changed before it cannot belong to a writer of this process, and
// one whose writer is still at work elsewhere changes as the writer goes.
const timespec kProgramStart = []() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool isTemporaryName(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + kUniqueSuffixLength || !name.starts_with(stem)) return false;
  for (size_t i = stem.size(); i < name.size(); ++i) {
    const char c = name[i];
    const bool letterOrDigit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

}  // namespace

void removeStaleTemporaries(const std::string& prefix) {
  const size_t slash = prefix.rfind('/');
  const std::string stem = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  DIR* folder = ::opendir(folderOf(prefix).c_str());
  if (folder == nullptr) return;
  const int folderDescriptor = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (!isTemporaryName(name, stem)) continue;
    struct stat status {};
    if (::fstatat(folderDescriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        before(status.st_mtim, kProgramStart)) {
      ::unlinkat(folderDescriptor, name.c_str(), 0);
    }
  }
  ::closedir(folder);
}

}  // namespace tonvale
