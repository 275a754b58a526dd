#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tonvale::test {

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
