#include "cli/RenderCommand.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/backend/OfflineBackend.h"
#include "base/SaturatingConversion.h"
#include "cli/AudioFileWriter.h"
#include "cli/CommandLineDevice.h"
#include "cli/RenderProgress.h"
#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

constexpr int32_t kBlockFrames = 4096;
constexpr int64_t kMaximumFrames = 2147483647;  // a little over 12 hours at 48 kHz

int64_t framesToRender(const RenderOptions& options) {
  if (options.frames >= 0) return options.frames;
  const double frames = std::round(options.seconds * options.sampleRate);
  if (frames < 1.0 || frames > static_cast<double>(kMaximumFrames)) {
    throw UsageError("--seconds: " + std::to_string(options.seconds) +
                     " s is out of range; a render is 1 to " + std::to_string(kMaximumFrames) +
                     " frames long");
  }
  return truncToInt64(frames);
}

}  // namespace

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
  CLI::App* render = app.add_subcommand("render", "Write the signals to an audio file");
  render
      ->add_option("FILE", options.file,
                   "Target file: .wav, .flac or .aiff; - writes raw interleaved samples to "
                   "standard output")
      ->required();
  addParsedOption(
      *render, "--rate", options.sampleRate,
      [](const std::string& name, const std::string& text) {
        return static_cast<int>(parseInteger(name, text, 1000, 768000));
      },
      "Sample rate in Hz (default 48000)");
  auto* seconds = addParsedOption(
      *render, "--seconds", options.seconds,
      [](const std::string& name, const std::string& text) {
        return parseNumber(name, text, 0.0, 1e9, "a length is a positive number of seconds");
      },
      "Length in seconds (rounded to the nearest frame)");
  auto* frames = addParsedOption(
      *render, "--frames", options.frames,
      [](const std::string& name, const std::string& text) {
        return parseInteger(name, text, 1, kMaximumFrames);
      },
      "Length in frames");
  seconds->excludes(frames);
  frames->excludes(seconds);
  render->add_option("--format", options.format,
                     "Sample format: float, pcm16, pcm24 or pcm32 (default float; pcm24 for FLAC)");
  addAllSignalOptions(*render, options.signals);
  return render;
}

int runRender(const RenderOptions& options) {
  if (options.seconds < 0.0 && options.frames < 0) {
    throw UsageError("render: give the length with --seconds S or --frames N");
  }
  const int64_t total = framesToRender(options);
  AudioFileOutput output;
  output.path = options.file;
  output.type = fileTypeForPath(options.file);
  output.format = sampleFormatFor(output.type, options.format);
  output.sampleRate = options.sampleRate;
  SignalRig rig(options.signals, options.sampleRate);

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

  watchForStopRequest();
  AudioFileWriter writer(output);
  RenderProgress progress(total, options.sampleRate);
  std::vector<int32_t> interleaved(std::size_t{2} * kBlockFrames);
  for (int64_t done = 0; done < total;) {
    if (stopRequested()) {
      progress.finish();
      std::fprintf(stderr, "tonvale: render stopped; %s was not written\n",
                   options.file == "-" ? "standard output" : options.file.c_str());
      return 130;
    }
    const auto frames = static_cast<uint32_t>(std::min<int64_t>(kBlockFrames, total - done));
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
    done += frames;
    progress.update(done);
  }
  writer.commit();
  progress.finish();
  if (writer.clippedSamples() > 0) {
    std::fprintf(stderr, "tonvale: %llu samples went beyond full scale%s\n",
                 static_cast<unsigned long long>(writer.clippedSamples()),
                 output.format == SampleFormat::Float ? " (kept in the float file)" : " (clipped)");
  }
  if (output.type != FileType::Raw) {
    std::fprintf(stderr, "tonvale: wrote %s: %lld frames at %d Hz, %s\n", options.file.c_str(),
                 static_cast<long long>(total), options.sampleRate,
                 sampleFormatName(output.format));
  }
  return 0;
}

}  // namespace tonvale::cli
