#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tonvale::test {

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the built tonvale binary with `arguments` (no shell), capturing both
// streams. `stopAfterSeconds` > 0 sends SIGINT after that long.
CommandResult runTonvale(const std::vector<std::string>& arguments, double stopAfterSeconds = 0);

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
