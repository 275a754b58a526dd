/*
 * Runs a program by fork and exec with its output in files, and follows it by process id until it
 * has been reaped. ProgramStart builds the argument and environment arrays before the fork,
 * leaving the child only to redirect its streams and exec. The waits set reaped_, after which the
 * id is neither signalled nor waited for again, since the system may give it to another process.
 */
#include "tests/audio/e2e/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tonvale::test {

ProgramStart::ProgramStart(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment)
    : arguments_(arguments) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Skipping replaced names leaves one entry for each: given PULSE_SERVER, the inherited
    // "PULSE_SERVER=..." is dropped and the new one added below.
    if (environment.count(text.substr(0, text.find('='))) == 0) environment_.push_back(text);
  }
  for (const auto& [name, value] : environment) {
    environment_.push_back(name);
    environment_.back().append("=").append(value);
  }
  // The pointers lead into the strings of arguments_ and environment_, so they are taken only once
  // both are complete: a vector that grew later could move its strings and leave them dangling.
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ProgramStart::exec() {
  execvpe(argv_[0], argv_.data(), envp_.data());
  // Reached only when execvpe failed. _exit skips the exit handlers and stdio buffers copied from
  // the test process, which would otherwise run or be written twice.
  _exit(127);
}

int exitStatusOf(int waitStatus) {
  // A process ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           const std::string& outPath, const std::string& errPath) {
  ProgramStart start(arguments, environment);
  pid_ = fork();
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out =
        open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err =
        open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    start.exec();
  }
  if (pid_ < 0) ADD_FAILURE() << "fork failed for " << arguments.front();
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    // SIGKILL cannot be caught or ignored, so the wait that follows ends, and no zombie is left
    // behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::signal(int number) const {
  if (pid_ > 0 && !reaped_) kill(pid_, number);
}

std::optional<int> ChildProcess::waitFor(double seconds) {
  if (pid_ <= 0 || reaped_) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs, so this polls every 10 ms. It comes
    // before the deadline check, so even a wait of 0 seconds looks once.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      secondsWaited_ =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return exitStatusOf(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      secondsWaited_ = seconds;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<int> ChildProcess::exitStatusIfEnded() {
  if (pid_ <= 0) return std::nullopt;
  if (!reaped_) {
    int status = 0;
    // While the child runs nothing is recorded, so the question can be asked again later.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    reaped_ = true;
    endStatus_ = exitStatusOf(status);
  }
  return endStatus_;
}

std::string readWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace tonvale::test
