#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/FileSystem.h"

namespace tonvale {
namespace {

// EINTR is not a failure: the call is simply made again.
template <typename SystemCall>
auto retryOnInterrupt(SystemCall call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace

int PosixFileSystem::readFile(const std::string& path, std::string& content) {
  const int descriptor =
      retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (descriptor < 0) return errno;
  content.clear();
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t got = retryOnInterrupt([&] { return ::read(descriptor, buffer, sizeof buffer); });
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(descriptor);
  return error;
}

int PosixFileSystem::makeDirectories(const std::string& path) {
  // Each prefix ending before a slash, then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int PosixFileSystem::createUniqueFile(const std::string& prefix, int& descriptor,
                                      std::string& path) {
  std::vector<char> name(prefix.begin(), prefix.end());
  for (char c : std::string("XXXXXX")) name.push_back(c);
  name.push_back('\0');
  descriptor = retryOnInterrupt([&] { return ::mkostemp(name.data(), O_CLOEXEC); });
  if (descriptor < 0) return errno;
  path = name.data();
  return 0;
}

int PosixFileSystem::writeSome(int descriptor, const char* data, size_t size, size_t& written) {
  written = 0;
  const ssize_t result = retryOnInterrupt([&] { return ::write(descriptor, data, size); });
  if (result < 0) return errno;
  written = static_cast<size_t>(result);
  return 0;
}

int PosixFileSystem::syncFile(int descriptor) {
  return retryOnInterrupt([&] { return ::fsync(descriptor); }) == 0 ? 0 : errno;
}

int PosixFileSystem::closeFile(int descriptor) {
  // close is not retried: after EINTR the descriptor is already gone on Linux.
  return ::close(descriptor) == 0 ? 0 : errno;
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a hard link fails just as
  // atomically when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::syncDirectory(const std::string& path) {
  const int descriptor =
      retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return errno;
  const int error = retryOnInterrupt([&] { return ::fsync(descriptor); }) == 0 ? 0 : errno;
  ::close(descriptor);
  return error;
}

int PosixFileSystem::removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace tonvale
