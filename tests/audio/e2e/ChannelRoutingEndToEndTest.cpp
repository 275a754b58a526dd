// tonvale play --channels on a 5.1 sink of a PulseAudio server of the test's
// own: each of the two channels on the output channel asked for, bit for bit
// as render makes it, and silence on every other channel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/HeardExactly.h"
#include "tests/audio/e2e/PrivateAudioServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

constexpr double kDeadlineSeconds = 60.0;
// ALSA's order of a 5.1 layout, which the pulse plugin gives a 6-channel stream.
constexpr const char* kSurround51 = "front-left,front-right,rear-left,rear-right,front-center,lfe";
// The one second that the test's signal lasts, at 48000 frames a second.
constexpr std::size_t kFrames = 48000;

// Gives each test a server and a folder of its own. runTonvale makes one run and leaves its
// standard error in err_; recordPlay wraps such a run in a recording of the sink's monitor, so
// after it err_ still holds what play said.
class ChannelRoutingEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::path(testing::TempDir()) / ("tonvale-channels-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    server_ =
        std::make_unique<PrivateAudioServer>((folder_ / "server").string(), "six", kSurround51);
    ASSERT_TRUE(server_->start());
  }
  void TearDown() override {
    // The server goes first, since its own folder lies inside the one removed below.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // tonvale's exit status, its standard output in `out`.
  int runTonvale(const std::vector<std::string>& arguments, std::string& out) {
    std::vector<std::string> argv{TONVALE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string outPath = (folder_ / "tonvale.out").string();
    const std::string errPath = (folder_ / "tonvale.err").string();
    // Leak detection is off here, so that in an AddressSanitizer build a leak report cannot change
    // the exit status being checked.
    ChildProcess tonvale(argv,
                         {{"PULSE_SERVER", server_->address()}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                         outPath, errPath);
    const std::optional<int> status = tonvale.waitFor(kDeadlineSeconds);
    // Both files are read only after waitFor, when the program has ended or been killed and writes
    // no more.
    out = readWholeFile(outPath);
    err_ = readWholeFile(errPath);
    // -1 stands for a run that gave no status, such as one killed at the deadline. It cannot be
    // mistaken for a real status, which is never negative.
    return status.value_or(-1);
  }

  // Every channel of the sink's monitor while `play` runs, one vector each.
  std::vector<std::vector<float>> recordPlay(const std::vector<std::string>& play) {
    const std::string path = (folder_ / "heard.raw").string();
    // The recording asks for the server's own channel count and map, so that heard[0] is output
    // channel 1 and no other layout is mixed in between.
    auto recorder = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--latency-msec=20", "-d", server_->sink() + ".monitor",
                                 "--format=float32le", "--rate=48000",
                                 "--channels=" + std::to_string(server_->channels()),
                                 "--channel-map=" + server_->channelMap(), "--raw"},
        std::map<std::string, std::string>{{"PULSE_SERVER", server_->address()}}, path, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(path, error) || fs::file_size(path, error) < 4096)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string ignored;
    EXPECT_EQ(runTonvale(play, ignored), 0) << err_;
    // The monitor lags the sink by its latency; let the end arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder->signal(SIGTERM);
    // The recorder must have ended before its file is read, or the last samples could still be
    // missing.
    recorder->waitFor(kDeadlineSeconds);
    const std::string bytes = readWholeFile(path);
    const auto channels = static_cast<std::size_t>(server_->channels());
    std::vector<std::vector<float>> heard(channels);
    // Only whole frames are taken: with 6 channels a frame is 24 bytes, and a shorter rest, left
    // where the recorder was stopped, is ignored. The inner loop moves `at` on by one sample per
    // channel.
    for (std::size_t at = 0; at + channels * sizeof(float) <= bytes.size();) {
      for (std::vector<float>& channel : heard) {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + at, sizeof sample);
        channel.push_back(sample);
        at += sizeof sample;
      }
    }
    return heard;
  }

  fs::path folder_;
  std::unique_ptr<PrivateAudioServer> server_;
  std::string err_;
};

TEST_F(ChannelRoutingEndToEnd, EachChannelPlaysOnTheOutputChannelAskedForAndTheOthersAreSilent) {
  // The same options go to render and to play, so that what render writes can be looked for in
  // what is heard.
  const std::vector<std::string> signal{"--noise",       "mls", "--mls-order", "12",
                                        "--noise-level", "70",  "--noise-pan", "-30",
                                        "--seconds",     "1"};
  std::vector<std::string> render{"render", "-"};
  render.insert(render.end(), signal.begin(), signal.end());
  std::string rendered;
  ASSERT_EQ(runTonvale(render, rendered), 0) << err_;
  // 48000 frames of two 4-byte floats are 384000 bytes. Stopping here on any other size also keeps
  // the copies below within the string.
  ASSERT_EQ(rendered.size(), kFrames * 2 * sizeof(float));
  std::vector<float> channel1(kFrames);
  std::vector<float> channel2(kFrames);
  for (std::size_t frame = 0; frame < kFrames; ++frame) {
    // A frame is 8 bytes, channel 1 first: frame 3 has channel 1 at byte 24 and channel 2 at byte
    // 28. memcpy is used because the bytes of a string cannot portably be read as floats in place.
    std::memcpy(&channel1[frame], rendered.data() + frame * 8, sizeof(float));
    std::memcpy(&channel2[frame], rendered.data() + frame * 8 + 4, sizeof(float));
  }

  struct Case {
    const char* channels;
    int channel1;  // 1-based; 0 for none
    int channel2;
    const char* said;
  };
  // The cases cover each channel left out in turn, and both played with the first on the higher
  // output, which a routing that kept them in ascending order would fail.
  for (const Case& routing :
       {Case{"5,-", 5, 0, "channel 1 on output channel 5, channel 2 not played"},
        Case{"-,3", 0, 3, "channel 1 not played, channel 2 on output channel 3"},
        Case{"6,2", 6, 2, "channel 1 on output channel 6, channel 2 on output channel 2"}}) {
    SCOPED_TRACE(routing.channels);
    std::vector<std::string> play{"play", "--channels", routing.channels};
    play.insert(play.end(), signal.begin(), signal.end());
    const std::vector<std::vector<float>> heard = recordPlay(play);
    EXPECT_NE(err_.find(routing.said), std::string::npos) << err_;
    // Counted from 1 like the options, so that a 0 in a case matches no output. For "5,-", output
    // 5 must hold channel 1, and outputs 1 to 4 and 6 must be silent.
    for (int channel = 1; channel <= server_->channels(); ++channel) {
      const std::vector<float>& samples = heard[static_cast<std::size_t>(channel - 1)];
      // The recording starts before play and ends after it, so it must be longer than the signal.
      // This also keeps an empty recording from passing as silence below.
      ASSERT_GT(samples.size(), kFrames);
      if (channel == routing.channel1) {
        EXPECT_TRUE(holdsExactly(samples, channel1)) << "channel 1 is not whole on " << channel;
      } else if (channel == routing.channel2) {
        EXPECT_TRUE(holdsExactly(samples, channel2)) << "channel 2 is not whole on " << channel;
      } else {
        // Silence is exact: a single sample other than zero, however small, makes the count fall
        // short of the size.
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(samples.size()))
            << "output channel " << channel << " is not silent";
      }
    }
  }
}

}  // namespace
}  // namespace tonvale::test
