#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "tests/platform/RefuseUnnamedFiles.h"

namespace tonvale::test {

// A child process with both output streams on pipes.
struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
  int err = -1;  // its standard error
};

struct ChildOptions {
  // The child (and what it executes) ignores SIGXFSZ, so that a write past
  // the file size limit fails with EFBIG instead of killing the writer.
  bool ignoreFileSizeSignal = false;
  // The child cannot open files with no name, as on a file system without
  // them: its saves go through named temporaries.
  bool refuseUnnamedFiles = false;
};

// Starts `argv`, found on PATH.
inline Child spawn(std::vector<std::string> argv, const ChildOptions& options = {}) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (options.ignoreFileSizeSignal) std::signal(SIGXFSZ, SIG_IGN);
    if (options.refuseUnnamedFiles && !refuseUnnamedFiles()) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  return {pid, out[0], err[0]};
}

// Everything the stream says until the writer closes it.
inline std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

// The exit status, or 128 plus the signal that ended the child.
inline int waitFor(const Child& child) {
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the child's standard output has something to read (or has closed)
// within the deadline.
inline bool waitForOutput(const Child& child, std::chrono::seconds deadline) {
  pollfd ready{child.out, POLLIN, 0};
  return ::poll(&ready, 1, static_cast<int>(deadline.count() * 1000)) == 1;
}

}  // namespace tonvale::test
