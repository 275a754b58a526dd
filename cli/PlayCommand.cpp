#include "cli/PlayCommand.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "audio/backend/FilteredStderr.h"
#include "audio/backend/LiveBackend.h"
#include "base/RealtimeSafety.h"
#include "base/SaturatingConversion.h"
#include "cli/ChannelsOption.h"
#include "cli/CommandLineDevice.h"
#include "cli/JackOptions.h"
#include "cli/Messages.h"
#include "cli/PlayControl.h"
#include "cli/PlayMeter.h"
#include "cli/PlayOutput.h"
#include "cli/PlayWait.h"
#include "cli/PlayWatch.h"
#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

// How often the loop looks for notices when it cannot wait on them.
constexpr auto kFallbackInterval = std::chrono::milliseconds(10);

// The signals as the device's data source, ending after a given number of
// frames: after them the device's cleared buffers play silence.
class TimedSource : public AudioDataSource {
 public:
  TimedSource(SignalRig& rig, int64_t frames) : rig_(rig), remaining_(frames) {}

  // render thread
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override {
    if (remaining_ < 0) {
      rig_.render(channel1, channel2, numberOfFrames, bufferIndexOffset);
      return;
    }
    const auto frames = static_cast<int32_t>(std::min<int64_t>(numberOfFrames, remaining_));
    if (frames > 0) rig_.render(channel1, channel2, frames, bufferIndexOffset);
    remaining_ -= frames;
    if (remaining_ == 0) finished_.store(true, std::memory_order_release);
  }

  // main thread
  bool finished() const noexcept { return finished_.load(std::memory_order_acquire); }

 private:
  SignalRig& rig_;
  int64_t remaining_;  // render thread's own; -1 for no end
  std::atomic<bool> finished_{false};
};

void reportCounters(const LiveBackend& backend) {
  if (backend.underflows() > 0) {
    std::fprintf(stderr, "tonvale: %s (the output ran dry)\n",
                 countOf(static_cast<int64_t>(backend.underflows()), "buffer underflow").c_str());
  }
  if (backend.clippedSamples() > 0) {
    std::fprintf(stderr, "tonvale: %s went beyond full scale (clipped)\n",
                 countOf(static_cast<int64_t>(backend.clippedSamples()), "sample").c_str());
  }
}

}  // namespace

CLI::App* addPlayCommand(CLI::App& app, PlayOptions& options) {
  CLI::App* play = app.add_subcommand("play", "Play the signals on the audio output");
  play->add_option("--device", options.device,
                   "Output device by index or name, or pulse:SINK (tonvale devices lists them; "
                   "default: the sound server's default sink, else ALSA's default device)")
      ->type_name("DEVICE");
  addParsedOption(
      *play, "--buffer", options.framesPerBuffer,
      [](const std::string& name, const std::string& text) {
        return static_cast<uint32_t>(parseInteger(name, text, 16, 16384));
      },
      "FRAMES", "Frames per buffer, 16 to 16384 (default 1024; on JACK the server's period)");
  addParsedOption(*play, "--rate", options.sampleRate, parseSampleRate, "HZ",
                  "Sample rate in Hz asked of the output, as 48000 or 44.1k; one it cannot run at "
                  "gives its own, as a JACK server does (default 48000)");
  addParsedOption(
      *play, "--seconds", options.seconds,
      [](const std::string& name, const std::string& text) {
        return parseNumber(name, text, 0.0, 1e9,
                           "a length is a number of seconds above 0, as 10, 0.5 or 3.6e3");
      },
      "SECONDS",
      "Play this long (rounded to the nearest frame), then return once it has been heard");
  addChannelsOption(*play, options.channels);
  addJackOptions(*play, options.jack);
  addQuietOption(*play, options.quiet);
  addControlOption(*play, options.control);
  addMeterOption(*play, options.meter);
  addAllSignalOptions(*play, options.signals);
  play->footer(kExitStatusHelp);
  return play;
}

int runPlay(const PlayOptions& options, const CLI::App& command) {
  // Before PortAudio starts its threads, so that they inherit the block.
  watchForStopRequest();
  // On standard error's terminal itself, and made before the device it taps.
  PlayMeter meter(options.meter);
  // PortAudio's stream threads print their own failures too (a server that
  // goes away); what the user needs to know, play says.
  const StderrFilter quietPortAudio(isPortAudioChatter);
  const PlayOutput playOutput = choosePlayOutput(options);
  LiveBackend& backend = *playOutput.backend;
  const std::string& chosen = playOutput.device;
  // What the callbacks render from is made before the device and so outlives
  // it: however play ends, the stream is closed before the signals go.
  std::optional<SignalRig> rig;
  std::optional<TimedSource> timed;
  CommandLineDevice output(backend, chosen, options.sampleRate);
  ZEKAURemoteIODevice& device = output.device();
  const std::optional<OutputInUse> opened = backend.outputInUse();
  if (!opened)
    throw RuntimeFailure("could not open the audio output: " +
                         output.problem(backend.lastProblem()));
  const double rate = device.sampleRate();

  rig.emplace(options.signals, rate, options.control);
  int64_t frames = -1;
  if (options.seconds >= 0.0) {
    const double rounded = std::round(options.seconds * rate);
    if (rounded < 1.0) throw UsageError("--seconds: too short to play a single frame");
    frames = truncToInt64(rounded);
    rig->fadeOutAtEnd(frames);
  }
  TimedSource& source = timed.emplace(*rig, frames);
  // Under remote control no signal on is a start, and an option for one
  // that is off sets it up for its switch-on.
  if (!options.control) printWarnings(signalWarnings(command, options.signals), options.quiet);
  device.addDataSource(&source);
  device.setOutputTap(meter.tap());
  device.setIsRunning(true);
  if (!device.isRunning()) {
    throw RuntimeFailure("could not start the audio output: " +
                         output.problem(backend.lastProblem()));
  }
  if (!options.quiet) {
    std::fprintf(stderr, "tonvale: playing on %s%s\n", describeOutput(*opened).c_str(),
                 frames < 0 ? "; Ctrl-C stops" : "");
  }

  std::optional<PlayControl> control;
  if (options.control) control.emplace(*rig, options.signals, rate);

  PlayWatch watch(frames, rate, options.seconds);
  int status = 0;
  for (;;) {
    PlaySighting seen;
    seen.paused = backend.outputPaused();
    seen.outputChanged = output.runNotices();
    seen.running = device.isRunning();
    seen.output = backend.outputInUse();
    seen.abandoned = backend.abandonedStreams() > 0;
    seen.problem = output.problem(backend.lastProblem());
    seen.finished = source.finished();
    seen.framesPlayed = static_cast<int64_t>(backend.framesPlayed());
    meter.show();
    seen.stopRequested = stopRequested();
    seen.stopSignal = stopSignalName();
    seen.stopStatus = stopExitStatus();
    const PlayDecision decision = watch.step(PlayWatch::Clock::now(), seen);
    for (const std::string& line : decision.said) std::fprintf(stderr, "%s\n", line.c_str());
    if (decision.end != PlayDecision::End::no) {
      // Returns once the last frame has been heard.
      if (decision.end == PlayDecision::End::afterStopping) device.stopUnit();
      for (const std::string& line : decision.saidAtEnd) std::fprintf(stderr, "%s\n", line.c_str());
      status = decision.status;
      break;
    }
    // A look that finds the output opens it there and then, with no notice:
    // the next step sees it at once.
    if (decision.lookForOutput) {
      backend.lookForOutputAgain();
      continue;
    }
    PlayWatch::Clock::time_point until = decision.wakeBy;
    if (meter.tap() != nullptr)
      until = std::min(until, PlayWatch::Clock::now() + PlayMeter::kInterval);
    // Without a descriptor for the notices, the loop looks by itself.
    if (output.noticeDescriptor() < 0)
      until = std::min(until, PlayWatch::Clock::now() + kFallbackInterval);
    const int commands = control ? control->inputDescriptor() : -1;
    const std::vector<bool> readable =
        waitForAny({output.noticeDescriptor(), stopRequestDescriptor(), commands}, until);
    if (control && readable[2]) control->answerInput();
  }
  device.removeDataSource(&source);
  meter.finish();
  reportCounters(backend);
  return status;
}

}  // namespace tonvale::cli
