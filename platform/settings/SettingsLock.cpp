/*
 * Takes an exclusive flock on a settings file's folder without waiting; the descriptor stays open
 * for the object's life, because closing it gives the lock up.
 */
#include "platform/settings/SettingsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace tonvale {

SettingsLock::SettingsLock(const std::string& settingsPath) {
  const std::filesystem::path folder = std::filesystem::path(settingsPath).parent_path();
  folder_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  if (::flock(folder_, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno.
    takenElsewhere_ = errno == EWOULDBLOCK;
    ::close(folder_);
    folder_ = -1;
  }
}

SettingsLock::~SettingsLock() {
  if (folder_ >= 0) ::close(folder_);
}

}  // namespace tonvale
