#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonvale::cli {

// Writes bytes to a file descriptor and counts them. On a pipe or a socket,
// whose reader may stall, it waits for room together with the stop request and
// writes at most what a pipe takes without blocking (PIPE_BUF bytes), so a stop
// ends a render promptly even while the reader takes nothing. Throws
// RuntimeFailure naming `name`.
class DescriptorOutput {
 public:
  DescriptorOutput(int fd, std::string name);

  // Writes all of `bytes`, in pieces of whole `unit`s (a frame; at most
  // PIPE_BUF); false when a stop request came first, with what went out counted.
  bool write(const unsigned char* bytes, size_t count, size_t unit);
  uint64_t written() const { return written_; }

 private:
  [[noreturn]] void fail(int error) const;

  int fd_;
  std::string name_;
  bool mayStall_;
  uint64_t written_ = 0;
};

}  // namespace tonvale::cli
