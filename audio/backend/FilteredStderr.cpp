#include "audio/backend/FilteredStderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tonvale {
namespace {

// Writes all of `text` to `fd`, as far as it takes it.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

bool isPortAudioChatter(std::string_view line) {
  return line.starts_with("Expression '") && line.find("' failed in '") != std::string_view::npos;
}

void runWithFilteredStderr(const std::function<void()>& call,
                           const std::function<bool(std::string_view line)>& isChatter) noexcept {
  std::fflush(stderr);
  // A file in memory, not a pipe: however much is written, nothing waits.
  const int caught = ::memfd_create("tonvale-stderr", MFD_CLOEXEC);
  const int saved = caught < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0 || ::dup2(caught, STDERR_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    if (caught >= 0) ::close(caught);
    call();
    return;
  }
  call();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);

  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(caught, chunk, sizeof chunk, at);
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
    at += got;
  }
  ::close(caught);
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line =
        rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    std::string_view bare = line;
    if (bare.ends_with('\n')) bare.remove_suffix(1);
    if (!isChatter(bare)) writeAll(STDERR_FILENO, line);
    rest.remove_prefix(line.size());
  }
}

}  // namespace tonvale
