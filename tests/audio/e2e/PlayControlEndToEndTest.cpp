// tonvale play --control driven through a pipe, as a measurement script
// drives it, while the private PulseAudio server of the test command records
// the sink's monitor (TONVALE_TEST_PULSE_SERVER, TONVALE_TEST_PULSE_SINK): the
// recording follows every command within one buffer of its answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/PipedProcess.h"
#include "tests/audio/e2e/TestAudioServerTest.h"

namespace tonvale::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
// play's frames per buffer: large, so that the buffer, the granularity at
// which a change can be heard, stands out from the jitter of the callbacks.
constexpr int kBuffer = 2048;

struct Step {
  enum Kind { level, frequency } kind;
  double value;  // percent, or Hz
};

// Channel 1 of a recording: its rising zero crossings, interpolated, and the
// peak of the half second after a point.
struct Heard {
  std::vector<float> left;
  std::vector<double> crossings;

  explicit Heard(const std::vector<float>& samples) {
    for (size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i]);
    for (size_t i = 1; i < left.size(); ++i) {
      if (left[i - 1] < 0.0f && left[i] >= 0.0f) {
        crossings.push_back(static_cast<double>(i - 1) + left[i - 1] / (left[i - 1] - left[i]));
      }
    }
  }
  // The mean frequency between two positions, from the crossings there.
  double frequencyBetween(double from, double to) const {
    const auto first = std::lower_bound(crossings.begin(), crossings.end(), from);
    const auto last = std::lower_bound(crossings.begin(), crossings.end(), to) - 1;
    if (last <= first) return 0.0;
    return static_cast<double>(last - first) * kRate / (*last - *first);
  }
  float peakBetween(size_t from, size_t to) const {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, left.size()); ++i)
      peak = std::max(peak, std::fabs(left[i]));
    return peak;
  }
};

class PlayControlEndToEnd : public TestAudioServerTest {
 protected:
  PlayControlEndToEnd() : TestAudioServerTest("tonvale-control") {}

  std::unique_ptr<PipedProcess> startPlay(const std::vector<std::string>& options) {
    std::vector<std::string> argv{TONVALE_BINARY, "play", "--control", "--buffer",
                                  std::to_string(kBuffer)};
    argv.insert(argv.end(), options.begin(), options.end());
    return std::make_unique<PipedProcess>(argv, tonvaleEnvironment(),
                                          (folder_ / "play.err").string());
  }

  std::string answer(PipedProcess& play, const std::string& line) {
    EXPECT_TRUE(play.writeLine(line)) << line;
    return play.readLine(kDeadlineSeconds).value_or("(no answer)");
  }
};

// Level and frequency steps, each sent alone through the pipe: where each one
// is heard, against when it was answered, moves by no more than a buffer, and
// between the steps the tone holds the frequency and level asked for.
TEST_F(PlayControlEndToEnd, TheRecordingFollowsEachCommandWithinOneBuffer) {
  const std::string recording = (folder_ / "heard.raw").string();
  const std::unique_ptr<ChildProcess> recorder = recordSink(recording);
  std::unique_ptr<PipedProcess> play =
      startPlay({"--a", "sine", "--a-freq", "1000", "--a-level", "20"});
  ASSERT_EQ(answer(*play, "get a.freq"), "1000") << readWholeFile((folder_ / "play.err").string());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));

  const std::vector<Step> steps = {
      {Step::level, 40}, {Step::frequency, 500},  {Step::level, 10}, {Step::frequency, 1500},
      {Step::level, 30}, {Step::frequency, 2500}, {Step::level, 50}, {Step::frequency, 800},
  };
  std::vector<Clock::time_point> answered;
  for (const Step& step : steps) {
    const std::string value = std::to_string(static_cast<int>(step.value));
    const std::string line =
        step.kind == Step::level ? "set a.level " + value + "%" : "set a.freq " + value;
    ASSERT_EQ(answer(*play, line), "ok") << line;
    answered.push_back(Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  play->closeInput();
  // The end of the commands is not the end of the play.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(play->running()) << readWholeFile((folder_ / "play.err").string());
  play->signal(SIGINT);
  EXPECT_EQ(play->waitFor(kDeadlineSeconds).value_or(-1), 130);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  recorder->signal(SIGTERM);
  recorder->waitFor(kDeadlineSeconds);
  const Heard heard(samplesOf(recording));

  // Where each step is heard: a level step where the peaks cross halfway
  // between the old and the new level, a frequency step where the period
  // first strays 3 % from the old one (the sine glides, with a time constant
  // of 1000 samples, so that is some 60 samples after the step began).
  double level = 20.0;
  double frequency = 1000.0;
  size_t searchFrom = 0;
  while (searchFrom < heard.left.size() && std::fabs(heard.left[searchFrom]) < 0.05f) ++searchFrom;
  ASSERT_LT(searchFrom + 48000, heard.left.size()) << "the tone was not heard";
  searchFrom += 4800;
  std::vector<double> heardAt;
  for (const Step& step : steps) {
    double at = -1.0;
    if (step.kind == Step::level) {
      const auto middle = static_cast<float>((level + step.value) / 2.0 / 200.0);
      const auto period = static_cast<size_t>(kRate / frequency) + 1;
      for (size_t i = searchFrom; i + period < heard.left.size(); i += 4) {
        const float peak = heard.peakBetween(i, i + period);
        if ((step.value > level) == (peak > middle)) {
          at = static_cast<double>(i);
          break;
        }
      }
      level = step.value;
    } else {
      const auto first = std::lower_bound(heard.crossings.begin(), heard.crossings.end(),
                                          static_cast<double>(searchFrom));
      for (auto c = first + 1; c < heard.crossings.end(); ++c) {
        const double heardFrequency = kRate / (*c - *(c - 1));
        if (std::fabs(heardFrequency - frequency) > 0.03 * frequency) {
          at = *(c - 1);
          break;
        }
      }
      frequency = step.value;
    }
    ASSERT_GE(at, 0.0) << "a step was not heard";
    heardAt.push_back(at);
    // Steady again 150 ms on (7 glide time constants), for 200 ms.
    const double steadyFrom = at + 0.15 * kRate;
    const double steadyTo = at + 0.35 * kRate;
    EXPECT_NEAR(heard.frequencyBetween(steadyFrom, steadyTo), frequency, frequency * 0.002);
    // Half the level at centre pan; a sampled peak falls short by at most
    // 1 - cos(pi f / rate).
    EXPECT_NEAR(heard.peakBetween(static_cast<size_t>(steadyFrom), static_cast<size_t>(steadyTo)),
                level / 200.0, level / 200.0 * 0.03);
    searchFrom = static_cast<size_t>(at + 0.3 * kRate);
  }

  // Heard minus answered: the latency, constant but for where in its buffer
  // each command fell.
  std::vector<double> delays;
  for (size_t k = 0; k < steps.size(); ++k) {
    const double answeredSeconds = std::chrono::duration<double>(answered[k] - answered[0]).count();
    delays.push_back((heardAt[k] - heardAt[0]) / kRate - answeredSeconds);
  }
  const auto [least, most] = std::minmax_element(delays.begin(), delays.end());
  const double spread = *most - *least;
  std::printf("heard within %.1f ms of each other's answers (a buffer is %.1f ms)\n",
              spread * 1000.0, kBuffer / kRate * 1000.0);
  // A buffer; and, generously, another half buffer for the rest: the
  // callbacks through ALSA's pulse plugin come early or late (more so on a
  // loaded machine under the sanitizers), the answer takes its way through
  // the pipe, and where a step begins is read to a millisecond or two. A
  // command applied a buffer late or more is still caught.
  EXPECT_LE(spread, 1.5 * kBuffer / kRate);
}

// Every bad line gets one error line, changes nothing, and play goes on
// answering.
TEST_F(PlayControlEndToEnd, BadCommandsAreAnsweredAndPlayGoesOn) {
  std::unique_ptr<PipedProcess> play = startPlay({"--a", "sine", "--a-freq", "440"});
  const std::string status = answer(*play, "status");
  ASSERT_EQ(status, "a on") << readWholeFile((folder_ / "play.err").string());
  std::string before = status + "\n";
  for (std::string line; (line = play->readLine(kDeadlineSeconds).value_or("ok")) != "ok";)
    before += line + "\n";

  const std::vector<std::string> bad = {
      "set a.frq 1000",
      "set a.freq much",
      "set a.freq 30k",
      "",
      "set a.freq " + std::string(1 << 20, '1'),
      "set a.freq \xfe\xff",
      "turn a on",
  };
  for (const std::string& line : bad) {
    const std::string reply = answer(*play, line);
    EXPECT_TRUE(reply.starts_with("error: ")) << line.substr(0, 40) << ": " << reply;
  }
  EXPECT_EQ(answer(*play, "get a.freq"), "440");
  std::string after;
  ASSERT_TRUE(play->writeLine("status"));
  for (std::string line; (line = play->readLine(kDeadlineSeconds).value_or("ok")) != "ok";)
    after += line + "\n";
  EXPECT_EQ(after, before);
  EXPECT_TRUE(play->running());
  play->signal(SIGTERM);
  EXPECT_EQ(play->waitFor(kDeadlineSeconds).value_or(-1), 143);
}

}  // namespace
}  // namespace tonvale::test
