#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tonvale::test {

// A program whose standard input and output are pipes of the test's: a line
// written in, a line read back, as a script drives tonvale play --control.
// Its standard error goes to a file. Stopped by its process id.
class PipedProcess {
 public:
  PipedProcess(const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::string& errPath);
  ~PipedProcess();
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  // Writes `line` and a newline; false when the program no longer reads.
  bool writeLine(const std::string& line);
  // The next line of its output, without the newline; none when nothing came
  // within `seconds` or the output ended.
  std::optional<std::string> readLine(double seconds);
  // The end of its input, as at the end of a script.
  void closeInput();

  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // Whether it has not ended yet.
  bool running();
  // The exit status (128 + signal when killed) once it has ended within
  // `seconds`; none when it was still running, in which case it is killed.
  std::optional<int> waitFor(double seconds);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

}  // namespace tonvale::test
