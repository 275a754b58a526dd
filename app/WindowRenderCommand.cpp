/*
 * Turns the signals as the window holds them into the words of a render command, and such words
 * into one line for a shell. windowRenderArguments writes the file, length, rate, format and fade,
 * then has one helper per kind of signal append its options; a signal that is off adds none.
 * Values at which an option is not needed, such as a pan of 0, are left out. The words carry no
 * quoting, which is left to shellCommandLine.
 */
#include "app/WindowRenderCommand.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/noise/MLSTables.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale {

namespace {

// Index = the waveform's code, as the command line names it.
constexpr std::array<const char*, 4> kWaveforms = {"sine", "rect", "triangle", "saw"};
// Index = the sweep's direction code.
constexpr std::array<const char*, 4> kDirections = {"up", "down", "up-down", "down-up"};
// What the sweep's duration type is when it counts seconds.
constexpr int32_t kDurationInSeconds = 0;

// to_chars without a format writes the shortest text that reads back as the same value of that
// type, so the type matters: the float 0.1 gives "0.1", but widened to double it would give
// "0.10000000149011612". It writes no terminating zero, hence the string built from the end
// pointer.
template <typename Number>
std::string shortest(Number value) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

// A setting as the settings file keeps it: at single precision (0 for -0).
std::string setting(double value) {
  // Going back to float also drops what the scaling by callers brings in: a level held as the
  // float 0.7 is 0.699999988 as a double, times 100 is 69.9999988, and the nearest float is 70.
  return shortest(static_cast<float>(value) + 0.0f);
}

// A value the window holds in full, the length asked for.
std::string exact(double value) {
  // Adding 0.0 turns -0 into 0, which would otherwise be written as "-0".
  return shortest(value + 0.0);
}

void addLevelAndPan(std::vector<std::string>& words, const std::string& prefix, double level,
                    double pan) {
  // Level and pan are held as fractions and written in percent: 0.5 becomes "50", a pan of -0.25
  // becomes "-25".
  words.insert(words.end(), {prefix + "-level", setting(level * 100.0)});
  if (pan != 0.0) words.insert(words.end(), {prefix + "-pan", setting(pan * 100.0)});
}

// Gives signals A and B one shape, so addPeriodic serves both. windowRenderArguments fills it by
// position, so a change in the order of the fields must be made there too.
struct PeriodicSignal {
  bool on;
  int32_t waveform;
  double frequency;
  double level;
  double pan;
  double duty;
};

void addPeriodic(std::vector<std::string>& words, const std::string& letter,
                 const PeriodicSignal& signal) {
  // The range test also guards the index into kWaveforms; an unknown code leaves the whole signal
  // out.
  if (!signal.on || signal.waveform < 0 || signal.waveform >= 4) return;
  const std::string prefix = "--" + letter;
  words.insert(words.end(), {prefix, kWaveforms[static_cast<size_t>(signal.waveform)],
                             prefix + "-freq", setting(signal.frequency)});
  addLevelAndPan(words, prefix, signal.level, signal.pan);
  // The duty cycle shapes only the rectangle, so the other waveforms do not name it.
  if (signal.waveform == ZEBPeriodicSignal::kRectangle) {
    words.insert(words.end(), {prefix + "-duty", setting(signal.duty * 100.0)});
  }
}

void addNoise(std::vector<std::string>& words, const ZEBNoiseSignal& noise) {
  const char* kind = nullptr;
  int32_t filter = 0;
  double level = 0.0;
  double pan = 0.0;
  // Each kind has its own filter, level and pan, and the first one found running supplies them
  // all. With none running nothing is written.
  if (noise.runningState() != 0) {
    kind = "random";
    filter = noise.filterType();
    level = noise.signalAmplitude();
    pan = noise.panValue();
  } else if (noise.runningStateMLS() != 0) {
    kind = "mls";
    filter = noise.filterTypeMLS();
    level = noise.signalAmplitudeMLS();
    pan = noise.panValueMLS();
  } else if (noise.runningStatePsRand() != 0) {
    kind = "psrand";
    filter = noise.filterTypePsRand();
    level = noise.signalAmplitudePsRand();
    pan = noise.panValuePsRand();
  } else {
    return;
  }
  words.insert(words.end(), {"--noise", kind});
  if (filter == kNoiseFilterPink) words.insert(words.end(), {"--noise-filter", "pink"});
  addLevelAndPan(words, "--noise", level, pan);
  if (noise.runningStateMLS() != 0) {
    // The length is held as a step above the smallest order, so 0 is written as kMLSMinimumOrder
    // itself.
    words.insert(words.end(),
                 {"--mls-order", std::to_string(noise.sequenceLengthMLS() + kMLSMinimumOrder)});
  }
  if (noise.runningStatePsRand() != 0) {
    words.insert(words.end(), {"--psrand-length", std::to_string(noise.sequenceLengthPsRand())});
  }
}

// The sweep's length in seconds where that text gives back its count of
// samples exactly (the command line truncates seconds times the rate), else
// in samples.
void addSweepLength(std::vector<std::string>& words, const ZEBSweptSine& sweep, int sampleRate) {
  const int32_t samples = sweep.sweepDuration();
  if (sweep.sweepDurationType() == kDurationInSeconds) {
    const std::string seconds = exact(static_cast<double>(samples) / sampleRate);
    // Reads the text back as the command line will. At a rate of 100, 29 samples give "0.29", but
    // 0.29 * 100 is 28.999999999999996 and truncates to 28, so that sweep is written in samples.
    // At 44100, 44100 samples give "1" and come back whole.
    if (std::trunc(std::strtod(seconds.c_str(), nullptr) * sampleRate) == samples) {
      words.insert(words.end(), {"--sweep-seconds", seconds});
      return;
    }
  }
  words.insert(words.end(), {"--sweep-samples", std::to_string(samples)});
}

void addSweep(std::vector<std::string>& words, const ZEBSweptSine& sweep, int sampleRate) {
  if (sweep.runningState() == 0) return;
  words.insert(words.end(), {"--sweep", "--sweep-from", setting(sweep.bottomFrequency()),
                             "--sweep-to", setting(sweep.topFrequency())});
  addSweepLength(words, sweep, sampleRate);
  if (sweep.sweepType() == kSweepLogarithmic) words.insert(words.end(), {"--sweep-type", "log"});
  const int32_t direction = sweep.sweepDirection();
  // Up is left out as the direction that needs no option. The range test keeps an unknown code
  // from indexing past kDirections.
  if (direction != kSweepUp && direction >= 0 && direction < 4) {
    words.insert(words.end(), {"--sweep-direction", kDirections[static_cast<size_t>(direction)]});
  }
  if (sweep.sweepRepeat() == 0) words.emplace_back("--sweep-once");
  // The screen keeps the taper to a tenth of a millisecond and the gap to a
  // millisecond, so these texts are the decimals it plays.
  if (sweep.taperSeconds() > 0.0) {
    // The taper is written in milliseconds, the gap below in seconds. A taper of 0.0025 s becomes
    // 25 tenths, then "2.5"; rounding first removes the tail a stored binary fraction would show.
    words.insert(words.end(),
                 {"--sweep-taper", exact(std::round(sweep.taperSeconds() * 10000.0) / 10.0)});
  }
  if (sweep.startsAtZeroPhase()) words.insert(words.end(), {"--sweep-phase", "zero"});
  if (sweep.gapSeconds() > 0.0) {
    // A gap of 0.25 s is rounded to 250 ms and written as "0.25".
    words.insert(words.end(),
                 {"--sweep-gap", exact(std::round(sweep.gapSeconds() * 1000.0) / 1000.0)});
  }
  addLevelAndPan(words, "--sweep", sweep.signalAmplitude(), sweep.panValue());
}

bool plainWord(const std::string& word) {
  // An empty word must be quoted, or the shell would drop it and shift the arguments after it.
  if (word.empty()) return false;
  for (const char c : word) {
    // Lists what may stand bare instead of what must be quoted, so a space, a $ or a byte of
    // non-ASCII text gets its word quoted without being named here.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("_./:=+,%@-").find(c) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> windowRenderArguments(const ZEBPeriodicSignal& periodic,
                                               const ZEBNoiseSignal& noise,
                                               const ZEBSweptSine& sweep,
                                               const FileRenderRequest& request) {
  // Each element is one whole argument, so a file name with spaces stays a single word here.
  std::vector<std::string> words{request.file, "--seconds", exact(request.seconds), "--rate",
                                 std::to_string(request.sampleRate)};
  if (!request.format.empty()) words.insert(words.end(), {"--format", request.format});
  // The Output menu's fades: every generator has the same.
  if (periodic.fadeSeconds() > 0.0) {
    words.insert(words.end(), {"--fade", setting(periodic.fadeSeconds() * 1000.0)});
  }
  const ZEBPeriodicSignal& g = periodic;
  addPeriodic(words, "a",
              {g.runningState() != 0, g.signalType(), g.fundamentalFrequency(), g.signalAmplitude(),
               g.panValue(), g.rectangularDutyCycle()});
  addPeriodic(words, "b",
              {g.runningState2(), g.signalType2(), g.fundamentalFrequency2(), g.signalAmplitude2(),
               g.panValue2(), g.rectangularDutyCycle2()});
  // Only B has a starting phase, held as a fraction of a turn and written in degrees: 0.25 becomes
  // "90".
  if (g.runningState2() && g.initialPhaseB() != 0.0) {
    words.insert(words.end(), {"--b-phase", setting(g.initialPhaseB() * 360.0)});
  }
  addNoise(words, noise);
  addSweep(words, sweep, request.sampleRate);
  return words;
}

std::string shellCommandLine(const std::vector<std::string>& renderWords) {
  std::string line = "tonvale render";
  for (const std::string& word : renderWords) {
    line += ' ';
    if (plainWord(word)) {
      line += word;
      continue;
    }
    line += '\'';
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
    // escaped one and opens them again: it's becomes 'it'\''s'.
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

}  // namespace tonvale
