#include "cli/DescriptorOutput.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/StopRequest.h"
#include "cli/UsageError.h"

namespace tonvale::cli {

DescriptorOutput::DescriptorOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  struct stat status {};
  mayStall_ = fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

bool DescriptorOutput::write(const unsigned char* bytes, size_t count, size_t unit) {
  // A pipe with room for one page takes PIPE_BUF bytes without blocking.
  const size_t largest = mayStall_ ? std::max(unit, PIPE_BUF / unit * unit) : count;
  while (count > 0) {
    if (mayStall_) {
      pollfd waits[2] = {{fd_, POLLOUT, 0}, {stopRequestDescriptor(), POLLIN, 0}};
      if (poll(waits, waits[1].fd >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      if ((waits[1].revents & POLLIN) != 0 && stopRequested()) return false;
      if (waits[0].revents == 0) continue;
    }
    const ssize_t done = ::write(fd_, bytes, std::min(count, largest));
    if (done < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A reader that went away sends SIGPIPE with the error, a stop like any
    // other (unless the process ignores it, when the error is the news).
    if (done < 0 && errno == EPIPE && stopRequested()) return false;
    if (done <= 0) fail(done < 0 ? errno : EIO);
    bytes += done;
    count -= static_cast<size_t>(done);
    written_ += static_cast<uint64_t>(done);
  }
  return true;
}

void DescriptorOutput::fail(int error) const {
  throw RuntimeFailure("cannot write " + name_ + ": " + std::strerror(error));
}

}  // namespace tonvale::cli
