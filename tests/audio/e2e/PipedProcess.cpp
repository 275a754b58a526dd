/*
 * Runs a program as a child with pipes on its standard input and output. What it writes collects
 * in pending_ until readLine can hand over a whole line. The methods share status_: while it is
 * empty a started child has not been reaped and may be signalled; once it is set, none of them
 * signals or waits for pid_ again, as the system may reuse that number.
 */
#include "tests/audio/e2e/PipedProcess.h"

#include "tests/audio/e2e/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace tonvale::test {

PipedProcess::PipedProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           const std::string& errPath) {
  ProgramStart start(arguments, environment);
  // A program that has ended must fail a write, not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // The copies dup2 makes lack the close-on-exec flag, so the program keeps just those. If it
  // inherited in[1] too, closeInput() would never give it an end of input.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes for " << arguments.front();
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    start.exec();
  }
  close(in[0]);
  // While this process held a write end of its own, read() could not report the end of the output.
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  if (pid_ < 0) ADD_FAILURE() << "fork failed for " << arguments.front();
}

PipedProcess::~PipedProcess() {
  closeInput();
  if (output_ >= 0) close(output_);
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool PipedProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  // A pipe may take a long line in parts, so each write resumes where the last one stopped.
  while (done < text.size()) {
    const ssize_t wrote = write(input_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::optional<std::string> PipedProcess::readLine(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // One read may bring several lines: after "a on\nok\n" the first call returns "a on" and the
    // next finds "ok" here without polling.
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Whole milliseconds: 0.9 ms left counts as none.
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{output_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[4096];
    const ssize_t got = read(output_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    pending_.append(bytes, static_cast<size_t>(got));
  }
}

void PipedProcess::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void PipedProcess::signal(int number) const {
  if (pid_ > 0 && !status_) kill(pid_, number);
}

bool PipedProcess::running() {
  if (status_) return false;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs.
  if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = exitStatusOf(status);
  return !status_;
}

std::optional<int> PipedProcess::waitFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = 128 + SIGKILL;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

}  // namespace tonvale::test
