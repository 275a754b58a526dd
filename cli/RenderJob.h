#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/AudioFileWriter.h"
#include "cli/FileLevels.h"
#include "cli/RenderCommand.h"

namespace tonvale::cli {

// A render's options read from its words as tonvale render reads them (the
// words after "render": FILE and the options), with the warnings the command
// would print. Throws UsageError as the command refuses them.
struct ParsedRender {
  RenderOptions options;
  std::vector<std::string> warnings;
};
ParsedRender parseRenderArguments(const std::vector<std::string>& words);

// One render of the signals to a target, the very path of tonvale render: the
// options checked and the signals made ready at frame 0 when it is made, then
// the same device and render callback as play, pulled block by block from the
// offline unit, into the file's writer. Every run of the same options writes
// the same bytes, on whichever thread it runs.
class RenderJob {
 public:
  // Throws UsageError for options tonvale render refuses.
  explicit RenderJob(const RenderOptions& options);
  ~RenderJob();
  RenderJob(const RenderJob&) = delete;
  RenderJob& operator=(const RenderJob&) = delete;

  const AudioFileOutput& output() const { return output_; }
  bool toStandardOutput() const { return output_.path == "-"; }

  // Renders the whole length, telling `progress` the frames done after every
  // block; once it answers false the render stops, nothing is left under the
  // target's name (a file that was there stays as it was) and run returns
  // false. True: the file is complete and in place. Throws RuntimeFailure
  // when the file or the offline output fails. Once only.
  bool run(const std::function<bool(int64_t framesDone)>& progress);

  // After run: samples beyond full scale, and the whole frames that went out.
  uint64_t clippedSamples() const { return clipped_; }
  int64_t framesWritten() const { return written_; }
  // Whether run measures each channel's peak and RMS of the file as it goes
  // (tonvale render's closing line); off at first, for what the file takes
  // costs nothing more. After run: those levels.
  void setMeasuresLevels(bool measures) { measuresLevels_ = measures; }
  const FileLevels& levels() const { return levels_; }

 private:
  AudioFileOutput output_;
  std::unique_ptr<SignalRig> rig_;
  uint64_t clipped_ = 0;
  int64_t written_ = 0;
  bool measuresLevels_ = false;
  FileLevels levels_{SampleFormat::Float};  // of the output's format once it is known
};

}  // namespace tonvale::cli
