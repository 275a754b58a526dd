#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/FileLinks.h"
#include "platform/FileSystem.h"
#include "platform/ReplacedFileMode.h"
#include "platform/StaleTemporaries.h"
#include "platform/UnnamedFile.h"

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

FileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

}  // namespace

FileReading PosixFileSystem::readFile(const std::string& path, size_t limit, std::string& content) {
  content.clear();
  // Judged before opening, since opening a device can already do something
  // (a tape rewinds), and again on the descriptor, in case the path changed.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {errno};
  if (!S_ISREG(status.st_mode)) return {0, kindOfMode(status.st_mode)};
  // Without O_NONBLOCK, opening a FIFO put there in the meantime would wait
  // for a writer for ever.
  const int descriptor = retryOnInterrupt(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (descriptor < 0) return {errno};
  FileReading reading;
  if (::fstat(descriptor, &status) != 0) {
    reading.error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    reading.kind = kindOfMode(status.st_mode);
  } else {
    reading.size = static_cast<uint64_t>(status.st_size);
    if (reading.size > limit) reading.error = EFBIG;
  }
  // One byte past the limit tells a file that grew while it was read.
  char buffer[65536];
  while (reading.error == 0 && reading.kind == FileKind::kRegular && content.size() <= limit) {
    const size_t wanted = std::min(sizeof buffer, limit + 1 - content.size());
    const ssize_t got = retryOnInterrupt([&] { return ::read(descriptor, buffer, wanted); });
    if (got < 0) {
      reading.error = errno;
    } else if (got == 0) {
      break;
    } else {
      content.append(buffer, static_cast<size_t>(got));
    }
  }
  if (reading.error == 0 && content.size() > limit) {
    reading.error = EFBIG;
    reading.size = std::max<uint64_t>(reading.size, content.size());
  }
  if (reading.error != 0) content.clear();
  ::close(descriptor);
  return reading;
}

int PosixFileSystem::kindOf(const std::string& path, FileKind& kind) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  kind = kindOfMode(status.st_mode);
  return 0;
}

int PosixFileSystem::followLinks(const std::string& path, std::string& resolved) {
  return tonvale::followLinks(path, resolved) ? 0 : errno;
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

int PosixFileSystem::createUnnamedFile(const std::string& folder, int& descriptor) {
  return openUnnamedFile(folder, descriptor);
}

int PosixFileSystem::createUniqueFile(const std::string& prefix, int& descriptor,
                                      std::string& path) {
  return createNamedTemporary(prefix, descriptor, path);
}

int PosixFileSystem::takeOverMode(const std::string& replaced, int descriptor) {
  struct stat status {};
  if (::stat(replaced.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  return takeOverModeAndOwner(descriptor, status);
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

int PosixFileSystem::linkUnnamedFile(int descriptor, const std::string& target,
                                     const std::string& prefix, std::string& linkedAs) {
  return tonvale::linkUnnamedFile(descriptor, target, prefix, linkedAs);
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

void PosixFileSystem::removeStaleTemporaries(const std::string& prefix) {
  tonvale::removeStaleTemporaries(prefix);
}

}  // namespace tonvale
