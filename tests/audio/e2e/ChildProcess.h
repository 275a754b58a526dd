#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tonvale::test {

// What a child is started with: its arguments, and the test's environment
// with `environment`'s entries in place of the test's own ones of that name.
class ProgramStart {
 public:
  ProgramStart(const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment);
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  // In the forked child: runs the program (looked up on PATH); exits 127
  // when it cannot.
  [[noreturn]] void exec();

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// A status from waitpid as a shell gives it: the exit status, or 128 plus the
// signal that ended the process.
int exitStatusOf(int waitStatus);

// A program run by the end-to-end tests beside tonvale (a recorder, an audio
// server), or tonvale itself, with its own environment additions and its
// output in files. Stopped by its process id, never by name.
class ChildProcess {
 public:
  // Starts `arguments` (the first is the program, looked up on PATH), with
  // standard output to `outPath` and standard error to `errPath` ("" for
  // /dev/null); fails the test when it cannot start.
  ChildProcess(const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::string& outPath,
               const std::string& errPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // The exit status (128 + signal when killed) once it has ended within
  // `seconds`; none when it was still running, in which case it is killed.
  std::optional<int> waitFor(double seconds);
  // The exit status once it has ended, without waiting; none while it runs.
  std::optional<int> exitStatusIfEnded();
  double secondsWaited() const { return secondsWaited_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<int> endStatus_;
  double secondsWaited_ = 0.0;
};

std::string readWholeFile(const std::string& path);

}  // namespace tonvale::test
