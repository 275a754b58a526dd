/*
 * Runs a program as a child process and captures its output, exit status and stopping time, and
 * reads audio files and keeps scratch folders for the tests. The run functions all end in
 * runChild, which forks, redirects the child's streams, drains the pipes until both close, and
 * only then reaps the child. Setup failures are recorded as test failures and give back a default
 * result, so callers carry on.
 */
#include "tests/cli/CliRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>

#include "tests/platform/RefuseUnnamedFiles.h"

namespace tonvale::test {

namespace {

CommandResult runChild(const std::vector<std::string>& argvStrings, const RunOptions& options,
                       bool searchPath) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  int terminal = -1;
  std::string terminalName;
  if (options.outputToTerminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return {};
    }
    // Copied into a string because ptsname returns a buffer that a later call may overwrite.
    terminalName = ptsname(terminal);
  }
  // exec wants mutable, null-terminated pointers. They point into these copies, which must stay
  // unchanged until exec, and building them before fork spares the child the allocation.
  std::vector<std::string> copies = argvStrings;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    if (options.outputToTerminal) {
      const int screen = open(terminalName.c_str(), O_RDWR | O_NOCTTY);
      dup2(screen, STDOUT_FILENO);
    } else {
      dup2(outPipe[1], STDOUT_FILENO);
    }
    dup2(errPipe[1], STDERR_FILENO);
    // The duplicates on standard output and error stay open; a leftover write end here would
    // outlive them and delay end of file for the parent.
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // Every signal as a freshly started program finds it, whatever the test
    // runner blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // SIGKILL and SIGSTOP cannot be changed, so signal just fails for them.
    for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
    if (options.refuseUnnamedFiles && !refuseUnnamedFiles()) _exit(126);
    if (searchPath) {
      execvp(argv[0], argv.data());
    } else {
      execv(argv[0], argv.data());
    }
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  CommandResult result;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  Clock::time_point stopSent{};
  bool stopped = false;
  bool killed = false;
  // A stalled reader leaves standard output unread (and open) until the end.
  pollfd fds[2] = {{options.stallOutput ? -1 : outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Counts the pipes still being read. poll skips a negative descriptor, which is how a stalled or
  // finished pipe drops out.
  int open = options.stallOutput ? 1 : 2;
  char buffer[65536];
  while (open > 0) {
    // The 50 ms limit lets the stop time be checked even while the child prints nothing.
    poll(fds, 2, 50);
    for (int i = 0; i < 2; ++i) {
      // A hang-up may come without POLLIN; it must still reach read, whose 0 closes the pipe.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (options.stopAfterSeconds > 0 && !stopped && elapsed >= options.stopAfterSeconds) {
      kill(child, options.stopSignal);
      stopSent = now;
      stopped = true;
    }
    // A child that has not closed its streams 60 seconds after the stop signal is killed, and its
    // status becomes 128 + 9 = 137.
    if (stopped && !killed && now - stopSent > std::chrono::seconds(60)) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (stopped) {
    result.secondsToExit = std::chrono::duration<double>(Clock::now() - stopSent).count();
  }
  // Read only after waitpid, so that the pipe stayed full for the child's whole life.
  if (options.stallOutput) {
    // What the stalled reader never took is still in the pipe: what went out.
    for (ssize_t n = 0; (n = read(outPipe[0], buffer, sizeof buffer)) > 0;) {
      result.out.append(buffer, static_cast<size_t>(n));
    }
    close(outPipe[0]);
  }
  if (terminal >= 0) close(terminal);
  // Death by a signal maps to 128 plus its number, as shells do. 126 and 127 can also come from
  // the child branch above, when refuseUnnamedFiles or exec fails.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

CommandResult runTonvale(const std::vector<std::string>& arguments, double stopAfterSeconds) {
  RunOptions options;
  options.stopAfterSeconds = stopAfterSeconds;
  return runTonvale(arguments, options);
}

CommandResult runTonvale(const std::vector<std::string>& arguments, const RunOptions& options) {
  std::vector<std::string> argv{TONVALE_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runChild(argv, options, false);
}

CommandResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  return runChild(argv, options, true);
}

AudioFile readAudioFile(const std::filesystem::path& path) {
  AudioFile file;
  SF_INFO info{};
  SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
  if (handle == nullptr) {
    ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
    return file;
  }
  file.sampleRate = info.samplerate;
  file.channels = info.channels;
  file.format = info.format;
  const auto count = static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels);
  file.samples.resize(count);
  // Concerns only the integer read below: floating-point data is not rescaled on its way to int.
  sf_command(handle, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_FALSE);
  sf_readf_double(handle, file.samples.data(), info.frames);
  // The first read left the position at the end; rewinding makes both vectors hold the same
  // frames.
  sf_seek(handle, 0, SEEK_SET);
  file.ints.resize(count);
  sf_readf_int(handle, file.ints.data(), info.frames);
  sf_close(handle);
  return file;
}

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // The process id and a random number keep tests running at the same time out of each other's
  // folders.
  path_ = std::filesystem::temp_directory_path() /
          ("tonvale-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tonvale::test
