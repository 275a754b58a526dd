#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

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

// An unnamed file is linked through its entry in /proc: linkat with
// AT_EMPTY_PATH would need a privilege that users do not have.
std::string procEntry(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

std::string uniqueSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, kUniqueSuffixLength> random{};
  if (getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(random.size())) {
    // Only the name's uniqueness rests on it, and a taken name is tried again
    // with the clock moved on.
    auto mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                       ::getpid());
    for (unsigned char& byte : random) {
      mixed = mixed * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<unsigned char>(mixed >> 56);
    }
  }
  std::string suffix;
  for (const unsigned char byte : random) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

}  // namespace

int openUnnamedFile(const std::string& folder, int& descriptor) {
  descriptor = retryOnInterrupt(
      [&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR); });
  if (descriptor < 0) return errno;
  if (::faccessat(AT_FDCWD, procEntry(descriptor).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    ::close(descriptor);
    descriptor = -1;
    return EOPNOTSUPP;
  }
  return 0;
}

int linkUnnamedFile(int descriptor, const std::string& target, const std::string& prefix,
                    std::string& linkedAs) {
  const std::string entry = procEntry(descriptor);
  if (::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    linkedAs = target;
    return 0;
  }
  if (errno != EEXIST) return errno;
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string candidate = prefix + uniqueSuffix();
    if (::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      linkedAs = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int createNamedTemporary(const std::string& prefix, int& descriptor, std::string& path) {
  std::vector<char> name(prefix.begin(), prefix.end());
  name.insert(name.end(), kUniqueSuffixLength, 'X');
  name.push_back('\0');
  descriptor = retryOnInterrupt([&] { return ::mkostemp(name.data(), O_CLOEXEC); });
  if (descriptor < 0) return errno;
  path = name.data();
  return 0;
}

}  // namespace tonvale
