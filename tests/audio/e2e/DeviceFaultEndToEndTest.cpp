// The sound server dying under tonvale play and coming back, through a
// PulseAudio server of the test's own: the loss is noticed, playback resumes
// once the server is back, and fifty such cycles under AddressSanitizer leak
// nothing of tonvale's own and leave its open files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/PrivateAudioServer.h"
#include "tests/audio/e2e/PrivateJackServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a loaded machine runs the sanitizer build slowly. The times
// actually taken are printed.
constexpr double kDeadlineSeconds = 60.0;
constexpr int kCycles = 50;

// PortAudio's own ways with a JACK server beside the sound server, which the
// sound server's own backend never looks at.
std::map<std::string, std::string> onPortAudio(std::map<std::string, std::string> environment) {
  environment["TONVALE_AUDIO_BACKEND"] = "portaudio";
  return environment;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

size_t openFileCount(pid_t pid) {
  const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// When the file at `path` held `what` for the `n`th time, within the deadline;
// none when it did not.
std::optional<Clock::time_point> waitForText(const std::string& path, const std::string& what,
                                             size_t n) {
  const Clock::time_point deadline =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kDeadlineSeconds));
  while (Clock::now() < deadline) {
    if (occurrences(readWholeFile(path), what) >= n) return Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

struct Figures {
  double largest = 0.0;
  double sum = 0.0;
  int count = 0;
  void add(double seconds) {
    largest = std::max(largest, seconds);
    sum += seconds;
    ++count;
  }
  double mean() const { return count > 0 ? sum / count : 0.0; }
};

class DeviceFaultEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("tonvale-faults-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    server_ = std::make_unique<PrivateAudioServer>((folder_ / "server").string(), "faulty");
    ASSERT_TRUE(server_->start());
  }
  void TearDown() override {
    tonvale_.reset();
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // tonvale play on the test's server, with the leak checker on: full stacks
  // (the audio libraries have no frame pointers), and the libraries' own
  // leaks suppressed, each with its reason in the file.
  void startPlaying(const std::vector<std::string>& options,
                    std::map<std::string, std::string> environment = {}) {
    std::vector<std::string> argv{TONVALE_BINARY, "play"};
    argv.insert(argv.end(), options.begin(), options.end());
    errPath_ = (folder_ / "tonvale.err").string();
    environment.insert(
        {{"PULSE_SERVER", server_->address()},
         {"ASAN_OPTIONS", "detect_leaks=1:fast_unwind_on_malloc=0"},
         {"LSAN_OPTIONS", std::string("suppressions=") + TONVALE_LSAN_SUPPRESSIONS}});
    tonvale_ = std::make_unique<ChildProcess>(argv, environment, "", errPath_);
  }
  std::string err() const { return readWholeFile(errPath_); }

  std::optional<Clock::time_point> waitForLine(const std::string& what, size_t n) const {
    return waitForText(errPath_, what, n);
  }

  // The peak of channel 1 in half a second recorded from the sink's monitor.
  float heardPeak() const {
    const std::string path = (folder_ / "heard.raw").string();
    ChildProcess recorder({"parec", "--latency-msec=20", "-d", server_->sink() + ".monitor",
                           "--format=float32le", "--rate=48000", "--channels=2", "--raw"},
                          {{"PULSE_SERVER", server_->address()}}, path, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    recorder.signal(SIGTERM);
    recorder.waitFor(kDeadlineSeconds);
    const std::string bytes = readWholeFile(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    float peak = 0.0f;
    for (size_t i = 0; i < samples.size(); i += 2) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
  }

  fs::path folder_;
  std::unique_ptr<PrivateAudioServer> server_;
  std::unique_ptr<ChildProcess> tonvale_;
  std::string errPath_;
};

TEST_F(DeviceFaultEndToEnd, FiftyServerStopsAreNoticedAndPlaybackResumesEachTime) {
  startPlaying({"--a", "sine"});
  ASSERT_TRUE(waitForLine("tonvale: playing on", 1)) << err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const size_t openAtStart = openFileCount(tonvale_->pid());

  Figures detection;
  Figures resumption;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const Clock::time_point stopped = Clock::now();
    server_->stop();
    const auto lost = waitForLine("the audio output was lost", static_cast<size_t>(cycle));
    if (!lost) FAIL() << "the loss was not noticed:\n" << err();
    detection.add(std::chrono::duration<double>(*lost - stopped).count());

    ASSERT_TRUE(server_->start());
    const Clock::time_point restarted = Clock::now();
    const auto back = waitForLine("the audio output is back", static_cast<size_t>(cycle));
    if (!back) FAIL() << "playback did not resume:\n" << err();
    resumption.add(std::chrono::duration<double>(*back - restarted).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it plays a while
  }
  // The sine at its default level, 10 % at centre pan: 0.05 on each channel.
  EXPECT_NEAR(heardPeak(), 0.05f, 1e-3f) << "nothing is heard after the last return";
  const size_t openAtEnd = openFileCount(tonvale_->pid());
  EXPECT_EQ(openAtEnd, openAtStart) << "open files changed over the cycles";

  tonvale_->signal(SIGINT);
  const std::optional<int> status = tonvale_->waitFor(kDeadlineSeconds);
  const std::string logged = err();
  EXPECT_EQ(status, 130) << logged;
  EXPECT_EQ(logged.find("LeakSanitizer"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("AddressSanitizer"), std::string::npos) << logged;
  std::printf(
      "%d cycles: loss noticed within %.3f s (mean %.3f s) of the server's stop, playback back "
      "within %.3f s (mean %.3f s) of its return; %zu open files at the start, %zu at the end\n",
      detection.count, detection.largest, detection.mean(), resumption.largest, resumption.mean(),
      openAtStart, openAtEnd);
}

// A sink the server suspends for a while takes no samples and then goes on:
// the stream is kept (the output is not "changed" or "lost", nothing is torn
// down), and a timed play still plays its frames but, since the server may
// have dropped what it held, does not claim that every frame was heard.
TEST_F(DeviceFaultEndToEnd, ASuspendedSinkIsWaitedForNotTakenForALostOutput) {
  const auto suspend = [this](const char* on) {
    ChildProcess pactl({"pactl", "suspend-sink", server_->sink(), on},
                       {{"PULSE_SERVER", server_->address()}}, "", "");
    EXPECT_EQ(pactl.waitFor(kDeadlineSeconds), 0) << "pactl suspend-sink " << on;
  };
  startPlaying({"--a", "sine", "--seconds", "3"});
  ASSERT_TRUE(waitForLine("tonvale: playing on", 1)) << err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  suspend("1");
  const auto paused = waitForLine("stopped taking samples", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  suspend("0");
  const Clock::time_point resumed = Clock::now();
  const std::optional<int> status = tonvale_->waitFor(kDeadlineSeconds);
  const std::string logged = err();
  EXPECT_TRUE(paused) << logged;
  EXPECT_EQ(status, 1) << logged;
  EXPECT_NE(logged.find("took samples again"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("changed"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("lost"), std::string::npos) << logged;
  EXPECT_NE(logged.find("was interrupted during playback"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("AddressSanitizer"), std::string::npos) << logged;
  std::printf("ended %.2f s after the sink was resumed\n", secondsSince(resumed));
}

// The sound server stops and the only output left runs at another rate (a
// JACK server at 44.1 kHz): play ends, since its signals were made for 48 kHz,
// and it closes the stream before the signals it renders from are gone, which
// AddressSanitizer watches.
TEST_F(DeviceFaultEndToEnd, AnOutputAtAnotherRateEndsPlayWithTheStreamClosedFirst) {
  PrivateJackServer jack(folder_ / "jack", 2, 44100);
  ASSERT_TRUE(jack.start()) << readWholeFile(jack.log());
  startPlaying({"--a", "sine"}, onPortAudio(jack.environment()));
  ASSERT_TRUE(waitForLine("tonvale: playing on default (ALSA) at 48000 Hz", 1)) << err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server_->stop();
  const std::optional<int> status = tonvale_->waitFor(kDeadlineSeconds);
  const std::string logged = err();
  EXPECT_EQ(status, 1) << logged;
  EXPECT_NE(logged.find("but the signals were set up for 48000 Hz; playback ended"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("AddressSanitizer"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("LeakSanitizer"), std::string::npos) << logged;
}

// A JACK server that runs beside the sound server, and stops while tonvale
// plays through PulseAudio, is none of tonvale's business: play ends as it
// would have, rather than aborting in PortAudio's JACK teardown at its exit;
// and a sound server that stops and comes back after that is still played on.
TEST_F(DeviceFaultEndToEnd, AJackServerThatStopsBesidePlayDoesNotAbortIt) {
  PrivateJackServer jack(folder_ / "jack", 2);
  ASSERT_TRUE(jack.start()) << readWholeFile(jack.log());
  startPlaying({"--a", "sine"}, onPortAudio(jack.environment()));
  ASSERT_TRUE(waitForLine("tonvale: playing on default (ALSA)", 1)) << err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  jack.stop(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server_->stop();
  ASSERT_TRUE(waitForLine("the audio output was lost", 1)) << err();
  ASSERT_TRUE(server_->start());
  ASSERT_TRUE(waitForLine("the audio output is back", 1)) << err();
  tonvale_->signal(SIGINT);
  const std::optional<int> status = tonvale_->waitFor(kDeadlineSeconds);
  const std::string logged = err();
  EXPECT_EQ(status, 130) << logged;
  EXPECT_EQ(logged.find("Assertion"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("Sanitizer"), std::string::npos) << logged;
}

TEST_F(DeviceFaultEndToEnd, ATimedPlayWhoseServerNeverReturnsEndsWithAMessage) {
  startPlaying({"--a", "sine", "--seconds", "1"});
  ASSERT_TRUE(waitForLine("tonvale: playing on", 1)) << err();
  server_->stop();
  const Clock::time_point stopped = Clock::now();
  const std::optional<int> status = tonvale_->waitFor(kDeadlineSeconds);
  const double seconds = secondsSince(stopped);
  const std::string logged = err();
  EXPECT_EQ(status, 1) << logged;
  EXPECT_NE(logged.find("the audio output was lost"), std::string::npos) << logged;
  EXPECT_NE(logged.find("did not come back within 5 s; playback ended"), std::string::npos)
      << logged;
  std::printf("ended %.2f s after the server was stopped\n", seconds);
}

// A JACK server (its dummy backend) killed under tonvale play: the client's
// teardown must not hang in JACK's client library. The main thread notices
// the loss and waits for the server, taking Ctrl-C (or, were a stream ever
// abandoned, ends) within the deadline either way: it is never held.
TEST(JackFaultEndToEnd, AServerThatDiesNeverHoldsTheMainThread) {
  PrivateJackServer server(
      fs::path(testing::TempDir()) / ("tonvale-jack-" + std::to_string(getpid())), 2);
  ASSERT_TRUE(server.start()) << readWholeFile(server.log());

  const std::string err = (server.folder() / "tonvale.err").string();
  ChildProcess tonvale({TONVALE_BINARY, "play", "--device", "system", "--a", "sine"},
                       server.tonvaleEnvironment(), "", err);
  ASSERT_TRUE(waitForText(err, "(JACK) at", 1)) << readWholeFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  server.stop(SIGKILL);
  const Clock::time_point killed = Clock::now();
  const auto lost = waitForText(err, "the audio output was lost", 1);
  if (!lost) FAIL() << "the loss was not noticed: " << readWholeFile(err);
  const double noticed = std::chrono::duration<double>(*lost - killed).count();
  const bool abandoned = readWholeFile(err).find("was abandoned") != std::string::npos;
  if (!abandoned) tonvale.signal(SIGINT);  // it waits for the server: Ctrl-C must end it
  const std::optional<int> status = tonvale.waitFor(kDeadlineSeconds);
  const std::string logged = readWholeFile(err);
  EXPECT_EQ(status, abandoned ? 1 : 130) << logged;
  if (abandoned) {
    EXPECT_NE(logged.find("was abandoned; start tonvale again to play"), std::string::npos)
        << logged;
  }
  std::printf(
      "loss noticed %.2f s after the JACK server was killed; the stream %s; tonvale "
      "ended %.2f s after the kill\n",
      noticed, abandoned ? "hung and was abandoned" : "closed", secondsSince(killed));
}

// An output with one channel (a JACK server with one playback port) plays
// channel 1 on it, and says so, instead of refusing it.
TEST(JackFaultEndToEnd, AnOutputWithOneChannelPlaysChannelOne) {
  PrivateJackServer server(
      fs::path(testing::TempDir()) / ("tonvale-jack-mono-" + std::to_string(getpid())), 1);
  ASSERT_TRUE(server.start()) << readWholeFile(server.log());
  const std::string err = (server.folder() / "tonvale.err").string();
  ChildProcess tonvale(
      {TONVALE_BINARY, "play", "--device", "system", "--a", "sine", "--seconds", "0.5"},
      server.tonvaleEnvironment(), "", err);
  const std::optional<int> status = tonvale.waitFor(kDeadlineSeconds);
  const std::string logged = readWholeFile(err);
  EXPECT_EQ(status, 0) << logged;
  EXPECT_NE(logged.find("playing on tonvale:out_1 to system:playback_1, tonvale:out_2 unconnected "
                        "(JACK) at 48000 Hz, 1024 frames per buffer"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("channel 1 only (the output has one channel)"), std::string::npos)
      << logged;
}

}  // namespace
}  // namespace tonvale::test
