/*
 * Turns render options into a finished audio file or stream. The constructor settles type, format
 * and length in that order, each resting on the ones before, and makes the signals; run then plays
 * them through an offline device and hands each block to the file's writer. parseRenderArguments
 * gets the same options from a list of words without rendering anything. A job is run once,
 * because its signals start at frame 0 when it is made and run does not rewind them.
 */
#include "cli/RenderJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <CLI/CLI.hpp>
#include "audio/backend/OfflineBackend.h"
#include "base/SaturatingConversion.h"

#include "cli/ArgumentCheck.h"
#include "cli/CommandLineDevice.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

// The most frames in one pull, also given to the backend as its block size. Progress and stops are
// handled at this step: 4096 frames are about 85 ms of sound at 48000 Hz.
constexpr int32_t kBlockFrames = 4096;

// What the target holds, for a message about a length beyond it.
std::string lengthRange(const std::string& target, int64_t maximum, int sampleRate) {
  return "at " + std::to_string(sampleRate) + " Hz " + target + " holds 1 frame (" +
         formatValue(1.0 / sampleRate, 6) + " s) to " + countOf(maximum, "frame") + " (" +
         formatValue(static_cast<double>(maximum) / sampleRate, 6) + " s)";
}

// A frame count wins over seconds; a negative count means it was not given. The result is at least
// 1 on the --seconds path and never above `maximum`.
int64_t framesToRender(const RenderOptions& options, const std::string& target, int64_t maximum) {
  if (options.frames >= 0) {
    if (options.frames > maximum) {
      throw UsageError("--frames: " + std::to_string(options.frames) + " is out of range; " +
                       lengthRange(target, maximum, options.sampleRate));
    }
    return options.frames;
  }
  // At 48000 Hz, 0.00002 s is 0.96 and becomes 1 frame, while 0.00001 s is 0.48, becomes 0 and is
  // refused.
  const double frames = std::round(options.seconds * options.sampleRate);
  // The range is checked while the value is still a double, before it is narrowed to an integer. A
  // length such as 1e308 s overflows to infinity in the product, and the message then has no
  // figure to show.
  if (frames < 1.0 || frames > static_cast<double>(maximum)) {
    throw UsageError("--seconds: " + formatValue(options.seconds) + " s is " +
                     (frames < 1.0            ? "less than 1 frame"
                      : std::isfinite(frames) ? formatValue(frames, 6) + " frames"
                                              : "more frames than a number holds") +
                     "; " + lengthRange(target, maximum, options.sampleRate));
  }
  return truncToInt64(frames);
}

}  // namespace

// Registers the real subcommand on an app of its own, so the words are read by the same rules as
// on the command line.
ParsedRender parseRenderArguments(const std::vector<std::string>& words) {
  CLI::App app("Tonvale: a real-time audio test-signal generator", "tonvale");
  app.require_subcommand(1);
  ParsedRender parsed;
  CLI::App* render = addRenderCommand(app, parsed.options);
  if (checkArguments(*render, words)) {
    throw UsageError("render: --help asks for the help alone; it renders nothing");
  }
  // The parser takes its words last first.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  // Last in the vector means first read: FILE --frames 10 becomes 10, --frames, FILE, render.
  reversed.emplace_back("render");
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& /*error*/) {
    // Callers see a UsageError for bad words, not the parser's own exception type.
    throw UsageError("render: the arguments cannot be read; tonvale render --help");
  }
  if (parsed.options.seconds < 0.0 && parsed.options.frames < 0) {
    throw UsageError("render: no length given; give it with --seconds S or --frames N");
  }
  // Gathered now because the warnings depend on which options were given, and `app`, which knows
  // that, is gone after the return.
  parsed.warnings = signalWarnings(*render, parsed.options.signals);
  return parsed;
}

RenderJob::RenderJob(const RenderOptions& options) {
  if (options.seconds < 0.0 && options.frames < 0) {
    throw UsageError("render: no length given; give it with --seconds S or --frames N");
  }
  const bool standardOutput = options.file == "-";
  // Asked before any file is opened: the first one would take the closed
  // stream's number and receive the samples (a write to it then fails with a
  // reason that says nothing of the stream).
  if (standardOutput && fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    throw RuntimeFailure(
        "cannot write standard output: it is closed; redirect it (> tone.raw), pipe it "
        "(--type wav | aplay), or name a FILE");
  }
  output_.path = options.file;
  output_.type = targetType(options.file, options.type);
  // The type comes first, since the default format depends on it, and the longest permitted length
  // depends on both.
  output_.format = sampleFormatFor(output_.type, options.format);
  output_.sampleRate = options.sampleRate;
  checkSampleRate(output_.type, options.sampleRate);
  const std::string target = targetDescription(output_.type, output_.format, standardOutput);
  output_.frames = framesToRender(options, target, maximumFrames(output_.type, output_.format));
  // Replaces the float placeholder from the declaration, now that the format is known.
  levels_ = FileLevels(output_.format);
  rig_ = std::make_unique<SignalRig>(options.signals, options.sampleRate);
  // The fade is counted back from the end, so it needs the settled frame count and must be set
  // before the first pull.
  rig_->fadeOutAtEnd(output_.frames);
}

RenderJob::~RenderJob() = default;

bool RenderJob::run(const std::function<bool(int64_t framesDone)>& progress) {
  // The file gets what playback hands the sound card: the same device and
  // render callback, pulled block by block from the offline unit.
  OfflineBackend backend(kBlockFrames);
  CommandLineDevice offlineDevice(backend, std::string(), output_.sampleRate);
  ZEKAURemoteIODevice& device = offlineDevice.device();
  // The device gets a bare pointer. The job keeps ownership, and `rig_` outlives the device, which
  // is local to run.
  device.addDataSource(rig_.get());
  device.setIsRunning(true);
  // The frame count and the signals were worked out for this rate; at another one, pitch and
  // length would both be wrong.
  if (!device.isRunning() || device.sampleRate() != output_.sampleRate) {
    throw RuntimeFailure("render: the offline output could not be started");
  }

  // Made only once the device runs, so a failed start never gets as far as the target.
  AudioFileWriter writer(output_);
  std::vector<int32_t> interleaved(std::size_t{2} * kBlockFrames);
  int64_t done = 0;
  bool goOn = progress(done);
  while (done < output_.frames && goOn) {
    // The last block takes what is left: 10000 frames are pulled as 4096, 4096 and 1808.
    const auto frames =
        static_cast<uint32_t>(std::min<int64_t>(kBlockFrames, output_.frames - done));
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    const OSStatus status = backend.pull(frames, channel1, channel2);
    if (status != kNoErr) {
      throw RuntimeFailure("render: the offline output failed (status " + std::to_string(status) +
                           ")");
    }
    // The backend gives one buffer per channel, the writer wants them alternating: frame 3 goes to
    // places 6 and 7.
    for (uint32_t i = 0; i < frames; ++i) {
      interleaved[2 * std::size_t{i}] = channel1[i];
      interleaved[2 * std::size_t{i} + 1] = channel2[i];
    }
    writer.write(interleaved.data(), frames);
    if (measuresLevels_) levels_.add(channel1, channel2, frames);
    done += frames;
    goOn = progress(done);
  }
  // Read before the early return, so a stopped render can still say how many frames went out.
  clipped_ = writer.clippedSamples();
  written_ = writer.framesWritten();
  if (!goOn) return false;
  writer.commit();
  written_ = writer.framesWritten();
  return true;
}

}  // namespace tonvale::cli
