#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace tonvale::test {

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  double secondsToExit = 0;  // from the stop signal to the exit, when one was sent
};

struct RunOptions {
  double stopAfterSeconds = 0;  // > 0: send stopSignal after that long
  int stopSignal = SIGINT;
  bool stallOutput = false;       // read standard output only once the child is gone
  bool outputToTerminal = false;  // standard output is a pseudo-terminal
  // The child cannot open files with no name, as on a file system without
  // them: its files go through named temporaries.
  bool refuseUnnamedFiles = false;
};

// Runs the built tonvale binary with `arguments` (no shell), capturing both
// streams. `stopAfterSeconds` > 0 sends SIGINT after that long. A child that
// outlives its stop by a minute is killed (status 137) so a test cannot hang.
CommandResult runTonvale(const std::vector<std::string>& arguments, double stopAfterSeconds = 0);
CommandResult runTonvale(const std::vector<std::string>& arguments, const RunOptions& options);

// Runs any program found on PATH (or a shell command line with "sh", "-c"),
// capturing both streams.
CommandResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// How many lines a command printed: a refusal is exactly one.
inline size_t lineCount(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

struct AudioFile {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;               // libsndfile's SF_FORMAT_* code
  std::vector<double> samples;  // interleaved, 1.0 = full scale
  std::vector<int32_t> ints;    // interleaved, as libsndfile's left-justified int32
};

// Reads a whole audio file with libsndfile; fails the test when it cannot.
AudioFile readAudioFile(const std::filesystem::path& path);

// A fresh empty folder under the test temp dir, removed at destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::vector<std::string> entries() const;  // file names, sorted

 private:
  std::filesystem::path path_;
};

}  // namespace tonvale::test
