/*
 * Works out where the settings file lies from two environment values, falling back to the password
 * database when the home value is not an absolute path. An empty result means that no home was
 * found.
 */
#include "platform/settings/SettingsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tonvale {
namespace {

constexpr char kRelativePath[] = "tonvale/settings.json";

bool isAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string homeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry. The entry's texts lie in
  // buffer, so pw_dir is copied into the returned string before buffer goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || !isAbsolute(found->pw_dir)) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::string settingsPathFrom(const char* xdgConfigHome, const char* home) {
  if (isAbsolute(xdgConfigHome)) {
    const std::string folder = withoutTrailingSlashes(xdgConfigHome);
    // The root folder becomes an empty text, so "/" gives "/tonvale/settings.json" and not a
    // double slash.
    return (folder == "/" ? "" : folder) + "/" + kRelativePath;
  }
  std::string homeFolder = isAbsolute(home) ? std::string(home) : homeFromPasswordDatabase();
  if (homeFolder.empty()) return {};
  homeFolder = withoutTrailingSlashes(homeFolder);
  return (homeFolder == "/" ? "" : homeFolder) + "/.config/" + kRelativePath;
}

std::string defaultSettingsPath() {
  return settingsPathFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace tonvale
