#include "audio/backend/FilteredStderr.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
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

StderrFilter::StderrFilter(std::function<bool(std::string_view line)> isChatter)
    : isChatter_(std::move(isChatter)) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  std::fflush(stderr);
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || ::dup2(pipeEnds[1], STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return;
  }
  ::close(pipeEnds[1]);
  forwarder_ = std::thread([this, from = pipeEnds[0]] { forward(from); });
}

StderrFilter::~StderrFilter() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  // Putting standard error back closes the pipe's writing end; the forwarder
  // passes on what is in the pipe and ends (a child that inherited the end
  // does not hold it up).
  ::dup2(saved_, STDERR_FILENO);
  ending_.store(true);
  forwarder_.join();
  ::close(saved_);
}

void StderrFilter::forward(int from) const {
  std::string pending;
  char chunk[4096];
  for (;;) {
    const bool ending = ending_.load();
    pollfd readable{from, POLLIN, 0};
    if (::poll(&readable, 1, ending ? 0 : 50) < 0 && errno != EINTR) break;
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got > 0) {
      pending.append(chunk, static_cast<size_t>(got));
      for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        if (!isChatter_(std::string_view(pending.data(), end))) {
          writeAll(saved_, std::string_view(pending.data(), end + 1));
        }
        pending.erase(0, end + 1);
      }
      continue;
    }
    // End of the pipe, or nothing more in it once the filter ends.
    if (got == 0 || ending) break;
  }
  if (!pending.empty() && !isChatter_(pending)) writeAll(saved_, pending);
  ::close(from);
}

}  // namespace tonvale
