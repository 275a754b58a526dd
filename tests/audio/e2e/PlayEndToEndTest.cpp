// tonvale play through a real audio server: the private PulseAudio daemon that
// the test command starts (TONVALE_TEST_PULSE_SERVER names its socket,
// TONVALE_TEST_PULSE_SINK its null sink), recorded from the sink's monitor.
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
#include "tests/audio/e2e/TestAudioServerTest.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class PlayEndToEnd : public TestAudioServerTest {
 protected:
  PlayEndToEnd() : TestAudioServerTest("tonvale-play") {}

  struct Run {
    int status = -1;
    std::string out;
    std::string err;
    double seconds = 0.0;
  };
  Run runTonvale(const std::vector<std::string>& arguments, const std::string& server,
                 double stopAfterSeconds = 0.0) {
    std::vector<std::string> argv{TONVALE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = (folder_ / "tonvale.out").string();
    const std::string err = (folder_ / "tonvale.err").string();
    ChildProcess tonvale(argv, tonvaleEnvironment(server), out, err);
    Run run;
    if (stopAfterSeconds > 0.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(stopAfterSeconds));
      tonvale.signal(SIGINT);
    }
    const std::optional<int> status = tonvale.waitFor(kDeadlineSeconds);
    EXPECT_TRUE(status.has_value()) << "tonvale did not end within " << kDeadlineSeconds << " s";
    run.status = status.value_or(-1);
    run.out = readWholeFile(out);
    run.err = readWholeFile(err);
    run.seconds = tonvale.secondsWaited() + stopAfterSeconds;
    return run;
  }

  // Records the sink's monitor as float32 stereo at 48 kHz into `path`; returns
  // once the recording has begun.
  std::unique_ptr<ChildProcess> startRecording(const std::string& path) {
    std::unique_ptr<ChildProcess> recorder = recordSink(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(path, error) || fs::file_size(path, error) < 4096)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(fs::file_size(path, error), 4096u) << "the recorder did not start";
    return recorder;
  }
  static std::vector<float> stopRecording(std::unique_ptr<ChildProcess> recorder,
                                          const std::string& path) {
    // The monitor lags the sink by its latency; let the end arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder->signal(SIGTERM);
    recorder->waitFor(kDeadlineSeconds);
    return samplesOf(path);
  }
};

TEST_F(PlayEndToEnd, ASineIsHeardWholeAtItsLevelWithoutDropout) {
  const std::string recording = (folder_ / "sine.raw").string();
  auto recorder = startRecording(recording);
  const Run run = runTonvale(
      {"play", "--a", "sine", "--a-freq", "1000", "--a-level", "50", "--seconds", "2"}, server_);
  const std::vector<float> samples = stopRecording(std::move(recorder), recording);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("48000 Hz, 1024 frames per buffer"), std::string::npos) << run.err;

  std::vector<float> left;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i]);
  std::size_t first = 0;
  while (first < left.size() && left[first] == 0.0f) ++first;
  std::size_t last = left.size();
  while (last > first && left[last - 1] == 0.0f) --last;
  ASSERT_LT(first, last) << "nothing was heard";
  // Frame 0 of a sine at phase 0 is 0: the tone is heard from frame 1 to 95999,
  // every one of its 96000 frames, none cut at the end.
  EXPECT_EQ(last - first, 95999u);

  // The steady part: 50 % at centre pan is 0.25 on each channel, and one
  // cycle is 48 frames, so the peak of every cycle is within a hair of 0.25
  // and no sample stays near zero for longer than a zero crossing takes.
  float peak = 0.0f;
  int nearZeroRun = 0;
  int longestNearZeroRun = 0;
  int crossings = 0;
  for (std::size_t i = first + 480; i < last - 480; ++i) {
    peak = std::max(peak, std::fabs(left[i]));
    nearZeroRun = std::fabs(left[i]) < 1e-3f ? nearZeroRun + 1 : 0;
    longestNearZeroRun = std::max(longestNearZeroRun, nearZeroRun);
    crossings += (left[i - 1] < 0.0f && left[i] >= 0.0f) ? 1 : 0;
  }
  EXPECT_NEAR(peak, 0.25f, 1e-4f);
  EXPECT_LE(longestNearZeroRun, 1);
  const double seconds = static_cast<double>(last - first - 960) / 48000.0;
  EXPECT_NEAR(crossings / seconds, 1000.0, 2.0);
}

// Without fades, and with them: the fade in and the fade out at the end of a
// timed play are the render's, sample for sample.
TEST_F(PlayEndToEnd, AnMlsPlaysTheBitsItRenders) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::size_t frames;
  };
  const std::vector<Case> cases = {
      {"without fades", {"--seconds", "1"}, 48000},
      {"with 10 ms fades", {"--seconds", "2", "--fade", "10"}, 96000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> signal{"--noise",       "mls", "--mls-order", "12",
                                    "--noise-level", "70",  "--noise-pan", "-30"};
    signal.insert(signal.end(), c.options.begin(), c.options.end());
    // Raw float samples on standard output, as the sink holds them.
    std::vector<std::string> render{"render", "-"};
    render.insert(render.end(), signal.begin(), signal.end());
    const Run rendered = runTonvale(render, server_);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    ASSERT_EQ(rendered.out.size(), c.frames * 2 * 4);

    const std::string recording = (folder_ / "mls.rec").string();
    auto recorder = startRecording(recording);
    std::vector<std::string> play{"play"};
    play.insert(play.end(), signal.begin(), signal.end());
    const Run played = runTonvale(play, server_);
    const std::vector<float> samples = stopRecording(std::move(recorder), recording);
    ASSERT_EQ(played.status, 0) << played.err;

    const std::string heard(reinterpret_cast<const char*>(samples.data()),
                            samples.size() * sizeof(float));
    // Aligned on the first 32 frames, which an MLS of order 12 never repeats
    // (faded in, they are as distinct).
    const std::size_t start = heard.find(rendered.out.substr(0, 256));
    ASSERT_NE(start, std::string::npos) << "the rendered start was not heard";
    ASSERT_EQ(start % 8, 0u);
    ASSERT_GE(heard.size() - start, rendered.out.size());
    EXPECT_TRUE(heard.compare(start, rendered.out.size(), rendered.out) == 0)
        << "the recording differs from the render";
  }
}

TEST_F(PlayEndToEnd, CtrlCEndsPlaybackCleanly) {
  const Run run = runTonvale({"play", "--a", "sine"}, server_, 1.0);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.err.find("playback stopped"), std::string::npos) << run.err;
  std::printf("stopped %.2f s after Ctrl-C\n", run.seconds - 1.0);
}

// The output marked is the one play plays without --device: the server's
// default sink, or ALSA's default device through PortAudio.
TEST_F(PlayEndToEnd, DevicesListsTheServersOutputAndMarksTheDefault) {
  const Run run = runTonvale({"devices"}, server_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(" pulse "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" pulse:" + environmentValue("TONVALE_TEST_PULSE_SINK") + " "),
            std::string::npos)
      << run.out;
  const std::size_t marked = run.out.find("\n*");
  ASSERT_NE(marked, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\n*", marked + 1), std::string::npos) << "two marked:\n" << run.out;
  const std::string markedLine =
      run.out.substr(marked + 1, run.out.find('\n', marked + 1) - marked);
  const bool onPortAudio = environmentValue("TONVALE_AUDIO_BACKEND") == "portaudio";
  EXPECT_NE(markedLine.find(onPortAudio ? " default " : " pulse:"), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.empty()) << "chatter on standard error: " << run.err;
}

TEST_F(PlayEndToEnd, AChosenDeviceIsPlayedAndAnUnknownOneIsRefused) {
  const Run chosen = runTonvale({"play", "--device", "pulse", "--rate", "44100", "--buffer", "256",
                                 "--seconds", "0.2", "--a", "sine"},
                                server_);
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_NE(chosen.err.find("playing on pulse (ALSA) at 44100 Hz, 256 frames per buffer"),
            std::string::npos)
      << chosen.err;
  const Run unknown = runTonvale({"play", "--device", "no such output", "--a", "sine"}, server_);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("there is no audio output 'no such output'"), std::string::npos)
      << unknown.err;
}

TEST_F(PlayEndToEnd, NoServerGivesAClearMessage) {
  const std::string nowhere = "unix:" + (folder_ / "no-server").string();
  const Run devices = runTonvale({"devices"}, nowhere);
  if (devices.status == 0) GTEST_SKIP() << "this machine has outputs of its own:\n" << devices.out;
  EXPECT_EQ(devices.status, 1);
  EXPECT_NE(devices.err.find("no audio outputs"), std::string::npos) << devices.err;
  const Run play = runTonvale({"play", "--a", "sine", "--seconds", "1"}, nowhere);
  EXPECT_EQ(play.status, 1);
  // With the device's step that failed first, then the sound system's words.
  EXPECT_NE(play.err.find("could not open the audio output: couldn't "), std::string::npos)
      << play.err;
  EXPECT_EQ(lineCount(play.err), 1u) << play.err;
}

}  // namespace
}  // namespace tonvale::test
