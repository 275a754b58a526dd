#include "cli/PlayCommand.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "audio/OutputRetrySchedule.h"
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
#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
// A timed play waits for a lost output as long as it was to last, and at
// least this long.
constexpr double kShortestWaitSeconds = 5.0;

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

// Where the two channels play, unless on the output's first two.
std::string describeRouting(const OutputInUse& output) {
  const ChannelRouting& routing = output.routing;
  if (routing.isDefault()) return "";
  if (output.channels == 1 && routing.channel2 == ChannelRouting::kNoChannel &&
      routing.channel1 == 1) {
    return ", channel 1 only (the output has one channel)";
  }
  const auto place = [](int channel) {
    return channel == ChannelRouting::kNoChannel ? std::string("not played")
                                                 : "on output channel " + std::to_string(channel);
  };
  return ", channel 1 " + place(routing.channel1) + ", channel 2 " + place(routing.channel2);
}

std::string describe(const OutputInUse& output) {
  char text[512];
  std::snprintf(text, sizeof text, "%s (%s) at %.0f Hz, %u frames per buffer, latency %.0f ms%s",
                output.name.c_str(), output.hostApi.c_str(), output.sampleRate,
                output.framesPerBuffer, output.latencySeconds * 1000.0,
                describeRouting(output).c_str());
  return text;
}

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
                   "Output device by index or name (tonvale devices lists them; default: the "
                   "system default)")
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
  if (!opened) throw RuntimeFailure("could not open the audio output: " + backend.lastProblem());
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
    throw RuntimeFailure("could not start the audio output: " + backend.lastProblem());
  }
  if (!options.quiet) {
    std::fprintf(stderr, "tonvale: playing on %s%s\n", describe(*opened).c_str(),
                 frames < 0 ? "; Ctrl-C stops" : "");
  }

  std::optional<PlayControl> control;
  if (options.control) control.emplace(*rig, options.signals, rate);

  using Clock = std::chrono::steady_clock;
  const double longestWait = std::max(options.seconds, kShortestWaitSeconds);
  bool lost = false;  // the output is gone, and looked for again now and then
  OutputRetrySchedule retries;
  bool paused = false;  // the stream is kept while the server takes no samples
  Clock::time_point pausedAt;
  // A loss or a pause may drop what the output held, so a timed play cannot
  // say that every frame was heard.
  bool interrupted = false;
  int status = 0;
  for (;;) {
    if (backend.outputPaused() != paused) {
      paused = !paused;
      if (paused) {
        pausedAt = Clock::now();
        interrupted = true;
        std::fprintf(stderr,
                     "tonvale: the audio output stopped taking samples (a suspended or busy sound "
                     "server); waiting for it\n");
      } else {
        std::fprintf(stderr, "tonvale: the audio output took samples again after %.1f s\n",
                     std::chrono::duration<double>(Clock::now() - pausedAt).count());
      }
    }
    if (paused && frames >= 0 &&
        std::chrono::duration<double>(Clock::now() - pausedAt).count() > longestWait) {
      std::fprintf(stderr, "tonvale: the audio output took no samples for %g s; playback ended\n",
                   longestWait);
      status = 1;
      break;
    }
    if (output.runNotices()) {
      interrupted = true;  // the stream was made again
      const std::optional<OutputInUse> now = backend.outputInUse();
      if (device.isRunning() && now) {
        if (now->sampleRate != rate) {
          std::fprintf(stderr,
                       "tonvale: the audio output changed to %s, but the signals were set up for "
                       "%.0f Hz; playback ended\n",
                       describe(*now).c_str(), rate);
          status = 1;
          break;
        }
        if (lost) {
          const double gone =
              std::chrono::duration<double>(Clock::now() - retries.lostAt()).count();
          std::fprintf(stderr, "tonvale: the audio output is back after %.1f s; playing on %s\n",
                       gone, describe(*now).c_str());
          lost = false;
        } else {
          std::fprintf(stderr, "tonvale: the audio output changed; now playing on %s\n",
                       describe(*now).c_str());
        }
      } else if (backend.abandonedStreams() > 0) {
        // Nothing can come back: PortAudio is stuck with the dead server's stream.
        std::fprintf(stderr, "tonvale: the audio output was lost (%s); playback ended\n",
                     backend.lastProblem().c_str());
        status = 1;
        break;
      } else if (!lost) {
        std::fprintf(stderr,
                     "tonvale: the audio output was lost (%s); waiting for it to come back\n",
                     backend.lastProblem().c_str());
        lost = true;
        retries.lost(Clock::now());
      }
    }
    if (lost) {
      const Clock::time_point now = Clock::now();
      if (frames >= 0 &&
          std::chrono::duration<double>(now - retries.lostAt()).count() > longestWait) {
        std::fprintf(stderr,
                     "tonvale: the audio output did not come back within %g s; playback ended\n",
                     longestWait);
        status = 1;
        break;
      }
      if (retries.due(now)) backend.lookForOutputAgain();
    }
    meter.show();
    if (stopRequested()) {
      device.stopUnit();
      std::fprintf(stderr, "tonvale: playback stopped by %s\n", stopSignalName().c_str());
      status = stopExitStatus();
      break;
    }
    if (source.finished() && !paused) {
      // Returns once the last frame has been heard.
      device.stopUnit();
      if (interrupted) {
        std::fprintf(stderr,
                     "tonvale: the audio output was interrupted during playback, so some of "
                     "what it held may not have been heard\n");
        status = 1;
      }
      break;
    }
    if (control) {
      control->serve(kPollInterval);
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  device.removeDataSource(&source);
  meter.finish();
  reportCounters(backend);
  return status;
}

}  // namespace tonvale::cli
