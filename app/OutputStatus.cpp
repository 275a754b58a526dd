/*
 * Turns an OutputStatus into the texts a user reads: a one-line summary, notices on lines of their
 * own and a message after a change of output, with a label for a single output besides. The
 * functions keep no state, and parts with nothing to tell are left out. statusNotices() and
 * outputChangeMessage() return an empty string when there is nothing to report.
 */
#include "app/OutputStatus.h"

#include <cmath>
#include <cstdio>

namespace tonvale {

namespace {
const char* const kSeparator = " \u00b7 ";

std::string count(uint64_t value, const char* one, const char* many) {
  return std::to_string(value) + " " + (value == 1 ? one : many);
}

// Rounds halves away from zero before printing, where %.0f alone would usually take them to the
// even number: 44100.5 gives "44101 Hz". outputChangeMessage() compares rates rounded the same
// way.
std::string hertz(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f Hz", std::round(rate));
  return text;
}
}  // namespace

std::string statusLine(const OutputStatus& status) {
  std::string line;
  if (status.output) {
    line = status.output->name;
    if (!status.output->hostApi.empty()) line += " (" + status.output->hostApi + ")";
    line += kSeparator + hertz(status.output->sampleRate);
    line += kSeparator + count(status.output->framesPerBuffer, "frame", "frames");
    // A latency of 0 is left out; 0.0116 s reads as "12 ms latency".
    if (status.output->latencySeconds > 0.0) {
      line += kSeparator + std::to_string(std::lround(status.output->latencySeconds * 1000.0)) +
              " ms latency";
    }
    const ChannelRouting& routing = status.output->routing;
    // A single channel is tested first, so the routing is then not described even when it differs
    // from the default.
    if (status.output->channels == 1) {
      line += kSeparator + std::string("channel 1 only");
    } else if (!routing.isDefault()) {
      const auto place = [](int channel) {
        return channel == ChannelRouting::kNoChannel ? std::string("not played")
                                                     : "on output " + std::to_string(channel);
      };
      line += std::string(kSeparator) + "channel 1 " + place(routing.channel1) + ", channel 2 " +
              place(routing.channel2);
    }
  } else {
    line = "No output";
  }
  line += kSeparator;
  line += status.running ? "running" : "audio stopped";
  return line;
}

std::string statusNotices(const OutputStatus& status) {
  std::string notices;
  const auto add = [&notices](const std::string& notice) {
    if (!notices.empty()) notices += "\n";
    notices += notice;
  };
  // The problem text is expected without a full stop, since one is added after it.
  if (!status.running) {
    add(status.problem.empty()
            ? std::string("Audio is stopped; choose an output in the Output menu.")
            : "Audio is stopped: " + status.problem + ". Choose an output in the Output menu.");
  }
  if (status.running && status.paused) {
    add("The output takes no samples now (its sound server suspended it or is busy); playback "
        "goes on when it does.");
  }
  if (status.underflows > 0) {
    add(count(status.underflows, "underflow", "underflows") +
        ": the output ran out of samples (a click or a gap).");
  }
  if (status.clippedSamples > 0) {
    add(count(status.clippedSamples, "sample", "samples") +
        " clipped: the signals add up beyond full scale; lower their levels.");
  }
  for (const std::string* problem : {&status.settingsProblem, &status.saveProblem}) {
    if (problem->empty()) continue;
    // Empty problems were skipped above, so there is a first character. Only a to z is raised, so
    // the bytes of a UTF-8 letter stay as they are.
    std::string sentence = *problem;
    if (sentence[0] >= 'a' && sentence[0] <= 'z')
      sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    add(sentence + ".");
  }
  return notices;
}

std::string outputLabel(const std::string& name, const std::string& hostApi, int channels) {
  std::string label = name;
  if (!hostApi.empty()) label += kSeparator + hostApi;
  // A count of 0 or less is left out; 2 gives "2 ch" at the end.
  if (channels > 0) label += kSeparator + std::to_string(channels) + " ch";
  return label;
}

std::string outputChangeMessage(const OutputStatus& status, double askedRate) {
  if (!status.output || !status.running) return {};
  const OutputStatus::InUse& output = *status.output;
  std::string message = "The output is now " + output.name;
  if (!output.hostApi.empty()) message += " (" + output.hostApi + ")";
  message += ", at " + hertz(output.sampleRate) + " with " +
             count(output.framesPerBuffer, "frame", "frames") + " per buffer.";
  // Compared in whole hertz: 44099.8 against 44100 adds no sentence, 48000 against 44100 does.
  if (std::round(output.sampleRate) != std::round(askedRate)) {
    message += " It cannot run at the " + hertz(askedRate) + " asked for, so it runs at its own " +
               hertz(output.sampleRate) + ", and the signals follow that rate.";
  }
  return message;
}

}  // namespace tonvale
