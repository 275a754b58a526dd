#include "cli/RenderCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "audio/backend/OfflineBackend.h"
#include "base/SaturatingConversion.h"
#include "cli/AudioFileWriter.h"
#include "cli/CommandLineDevice.h"
#include "cli/FileLevels.h"
#include "cli/Messages.h"
#include "cli/RenderProgress.h"
#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

constexpr int32_t kBlockFrames = 4096;

// What the target holds, for a message about a length beyond it.
std::string lengthRange(const std::string& target, int64_t maximum, int sampleRate) {
  return "at " + std::to_string(sampleRate) + " Hz " + target + " holds 1 frame (" +
         formatValue(1.0 / sampleRate, 6) + " s) to " + countOf(maximum, "frame") + " (" +
         formatValue(static_cast<double>(maximum) / sampleRate, 6) + " s)";
}

int64_t framesToRender(const RenderOptions& options, const std::string& target, int64_t maximum) {
  if (options.frames >= 0) {
    if (options.frames > maximum) {
      throw UsageError("--frames: " + std::to_string(options.frames) + " is out of range; " +
                       lengthRange(target, maximum, options.sampleRate));
    }
    return options.frames;
  }
  const double frames = std::round(options.seconds * options.sampleRate);
  if (frames < 1.0 || frames > static_cast<double>(maximum)) {
    throw UsageError("--seconds: " + formatValue(options.seconds) + " s is " +
                     (frames < 1.0            ? "less than 1 frame"
                      : std::isfinite(frames) ? formatValue(frames, 6) + " frames"
                                              : "more frames than a number holds") +
                     "; " + lengthRange(target, maximum, options.sampleRate));
  }
  return truncToInt64(frames);
}

const char* const kRenderFooter =
    "A render needs its length: --seconds or --frames.\n"
    "\n"
    "FILE - writes to standard output, never to a terminal. With --type raw (the\n"
    "default) it carries the samples alone: interleaved stereo (channel 1, then\n"
    "channel 2, frame by frame), little-endian, in the --format chosen: float is\n"
    "32-bit IEEE float with full scale at 1.0; pcm16, pcm24 and pcm32 are signed\n"
    "integers of 2, 3 and 4 bytes. With --type wav it carries a WAV stream whose\n"
    "header holds the length, for a reader such as aplay.\n"
    "\n"
    "A FILE that exists is replaced once the render is complete; the new file keeps\n"
    "its permission bits, and a symbolic link is written where it points.\n"
    "\n"
    "At the end, render gives each channel's peak and RMS level in dBFS, of the\n"
    "samples the file holds (its RMS as AES17 reads it: a sine that reaches full\n"
    "scale is 0 dBFS RMS); -q leaves them out.\n"
    "\n";

}  // namespace

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
  CLI::App* render = app.add_subcommand("render", "Write the signals to an audio file");
  render
      ->add_option("FILE", options.file,
                   "The target: a .wav, .flac or .aiff file by its extension, or - for "
                   "standard output")
      ->required()
      ->type_name("");
  addParsedOption(*render, "--rate", options.sampleRate, parseSampleRate, "HZ",
                  "Sample rate in Hz, 1000 to 768000, as 48000, 44.1k or 96kHz (default 48000)");
  auto* seconds = addParsedOption(
      *render, "--seconds", options.seconds,
      [](const std::string& name, const std::string& text) {
        return parseNumber(name, text, 0.0, std::numeric_limits<double>::max(),
                           "a length is a number of seconds above 0, as 10, 0.5 or 3.6e3; it is "
                           "rounded to the nearest frame");
      },
      "SECONDS", "Length in seconds, rounded to the nearest frame (this or --frames is required)");
  auto* frames = addParsedOption(
      *render, "--frames", options.frames,
      [](const std::string& name, const std::string& text) {
        return parseInteger(name, text, 1, std::numeric_limits<int64_t>::max());
      },
      "FRAMES", "Length in frames (this or --seconds is required)");
  seconds->excludes(frames);
  frames->excludes(seconds);
  render
      ->add_option("--format", options.format,
                   "Sample format: float, pcm16, pcm24 or pcm32 (default float; pcm24 for FLAC, "
                   "which holds pcm16 and pcm24)")
      ->type_name("FORMAT");
  render
      ->add_option("--type", options.type,
                   "On -: raw (default) or wav; with a FILE, the type of its extension")
      ->type_name("TYPE");
  addQuietOption(*render, options.quiet);
  addAllSignalOptions(*render, options.signals);
  render->footer(std::string(kRenderFooter) + kExitStatusHelp);
  return render;
}

int runRender(const RenderOptions& options, const CLI::App& command) {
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
  AudioFileOutput output;
  output.path = options.file;
  output.type = targetType(options.file, options.type);
  output.format = sampleFormatFor(output.type, options.format);
  output.sampleRate = options.sampleRate;
  checkSampleRate(output.type, options.sampleRate);
  const std::string target = targetDescription(output.type, output.format, standardOutput);
  output.frames = framesToRender(options, target, maximumFrames(output.type, output.format));
  SignalRig rig(options.signals, options.sampleRate);
  rig.fadeOutAtEnd(output.frames);
  if (standardOutput && isatty(STDOUT_FILENO) == 1) {
    throw UsageError(
        "-: standard output is a terminal, which takes no samples; redirect it (> tone.raw), "
        "pipe it (--type wav | aplay), or name a FILE");
  }
  printWarnings(signalWarnings(command, options.signals), options.quiet);

  // Before the device, in case it starts a thread of its own.
  watchForStopRequest();
  // The file gets what playback hands the sound card: the same device and
  // render callback, pulled block by block from the offline unit.
  OfflineBackend backend(kBlockFrames);
  CommandLineDevice offlineDevice(backend, std::string(), options.sampleRate);
  ZEKAURemoteIODevice& device = offlineDevice.device();
  device.addDataSource(&rig);
  device.setIsRunning(true);
  if (!device.isRunning() || device.sampleRate() != options.sampleRate) {
    throw RuntimeFailure("render: the offline output could not be started");
  }

  AudioFileWriter writer(output);
  FileLevels levels(output.format);
  RenderProgress progress(output.frames, options.sampleRate, !options.quiet);
  std::vector<int32_t> interleaved(std::size_t{2} * kBlockFrames);
  StopPolling stopPolling;
  for (int64_t done = 0; done < output.frames && !stopPolling.stopRequested();) {
    const auto frames =
        static_cast<uint32_t>(std::min<int64_t>(kBlockFrames, output.frames - done));
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    const OSStatus status = backend.pull(frames, channel1, channel2);
    if (status != kNoErr) {
      throw RuntimeFailure("render: the offline output failed (status " + std::to_string(status) +
                           ")");
    }
    for (uint32_t i = 0; i < frames; ++i) {
      interleaved[2 * std::size_t{i}] = channel1[i];
      interleaved[2 * std::size_t{i} + 1] = channel2[i];
    }
    writer.write(interleaved.data(), frames);
    if (!options.quiet) levels.add(channel1, channel2, frames);
    done += frames;
    progress.update(done);
  }
  if (stopRequested()) {
    progress.finish();
    if (standardOutput) {
      std::fprintf(stderr, "tonvale: render stopped by %s; %s went to standard output\n",
                   stopSignalName().c_str(), countOf(writer.framesWritten(), "frame").c_str());
    } else {
      std::fprintf(stderr, "tonvale: render stopped by %s; %s was not written\n",
                   stopSignalName().c_str(), options.file.c_str());
    }
    return stopExitStatus();
  }
  writer.commit();
  progress.finish();
  if (writer.clippedSamples() > 0) {
    std::fprintf(stderr, "tonvale: %s went beyond full scale%s\n",
                 countOf(static_cast<int64_t>(writer.clippedSamples()), "sample").c_str(),
                 output.format == SampleFormat::Float ? " (kept in the float file)" : " (clipped)");
  }
  if (!standardOutput && !options.quiet) {
    std::fprintf(stderr, "tonvale: wrote %s: %s at %d Hz, %s\n", options.file.c_str(),
                 countOf(output.frames, "frame").c_str(), options.sampleRate,
                 sampleFormatName(output.format));
  }
  if (!options.quiet) std::fprintf(stderr, "tonvale: %s\n", levels.summary().c_str());
  return 0;
}

}  // namespace tonvale::cli
