// tonvale play as a JACK client, on a dummy JACK server of the test's own:
// its client and ports named and connected as asked, the samples a capture
// client receives bit for bit the render's, playback resumed once a killed
// server is back, and short periods played without an underflow.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/HeardExactly.h"
#include "tests/audio/e2e/PrivateJackServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a loaded machine runs the sanitizer build slowly. The times
// actually taken are printed.
constexpr double kDeadlineSeconds = 60.0;
constexpr std::size_t kFrames = 48000;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// When the file at `path` held `what` for the `n`th time, within the deadline.
std::optional<Clock::time_point> waitForText(const std::string& path, const std::string& what,
                                             std::size_t n = 1) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    if (occurrences(readWholeFile(path), what) >= n) return Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

// A JACK client of the test's own with two inputs, in_1 and in_2, keeping
// the first `capacity` frames that reach each.
class JackCapture {
 public:
  JackCapture(const std::string& server, const std::string& name, std::size_t capacity)
      : channels_{std::vector<float>(capacity), std::vector<float>(capacity)} {
    jack_status_t status = JackFailure;
    client_ = jack_client_open(name.c_str(),
                               static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                               &status, server.c_str());
    if (client_ == nullptr) return;
    ports_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
  }
  ~JackCapture() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  JackCapture(const JackCapture&) = delete;
  JackCapture& operator=(const JackCapture&) = delete;

  bool open() const { return client_ != nullptr && ports_[0] != nullptr && ports_[1] != nullptr; }
  bool connect(const std::string& source, int input) {
    return jack_connect(client_, source.c_str(), jack_port_name(ports_[input])) == 0;
  }
  std::size_t framesHeld() const { return held_.load(std::memory_order_acquire); }
  // Once the client is closed, or while it is still filling: the frames held.
  std::vector<float> channel(int input) {
    const std::size_t held = framesHeld();
    return {channels_[input].begin(), channels_[input].begin() + static_cast<std::ptrdiff_t>(held)};
  }

 private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* capture = static_cast<JackCapture*>(arg);
    const std::size_t held = capture->held_.load(std::memory_order_relaxed);
    const std::size_t taken = std::min<std::size_t>(frames, capture->channels_[0].size() - held);
    for (int input = 0; input < 2; ++input) {
      const auto* samples =
          static_cast<const float*>(jack_port_get_buffer(capture->ports_[input], frames));
      std::copy_n(samples, taken, capture->channels_[input].data() + held);
    }
    capture->held_.store(held + taken, std::memory_order_release);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {nullptr, nullptr};
  std::array<std::vector<float>, 2> channels_;
  std::atomic<std::size_t> held_{0};
};

// The ports `jack_lsp -c` lists each port of `client` connected to.
std::vector<std::vector<std::string>> connectionsOf(const PrivateJackServer& server,
                                                    const std::string& client) {
  const std::string path = (server.folder() / "lsp.out").string();
  ChildProcess lsp({"jack_lsp", "-c"}, server.environment(), path, "");
  EXPECT_EQ(lsp.waitFor(kDeadlineSeconds), 0);
  std::vector<std::vector<std::string>> connections(2);
  std::istringstream lines(readWholeFile(path));
  int port = -1;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("   ")) {
      port = line == client + ":out_1" ? 0 : line == client + ":out_2" ? 1 : -1;
    } else if (port >= 0) {
      connections[static_cast<std::size_t>(port)].push_back(line.substr(3));
    }
  }
  return connections;
}

class JackEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("tonvale-jack-e2e-" + std::to_string(getpid()));
    server_ = std::make_unique<PrivateJackServer>(folder_ / "jack", 3);
    ASSERT_TRUE(server_->start()) << readWholeFile(server_->log());
  }
  void TearDown() override {
    tonvale_.reset();
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void startPlaying(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TONVALE_BINARY, "play"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Nothing the last play said may pass for what this one says.
    std::error_code ignored;
    fs::remove(errPath(), ignored);
    tonvale_ = std::make_unique<ChildProcess>(argv, server_->tonvaleEnvironment(), "", errPath());
  }
  std::string errPath() const { return (folder_ / "tonvale.err").string(); }
  std::string err() const { return readWholeFile(errPath()); }

  fs::path folder_;
  std::unique_ptr<PrivateJackServer> server_;
  std::unique_ptr<ChildProcess> tonvale_;
};

TEST_F(JackEndToEnd, TheClientAndItsPortsAreNamedAndConnectedAsAsked) {
  struct Case {
    std::vector<std::string> options;
    std::string client;
    std::vector<std::string> out1;
    std::vector<std::string> out2;
  };
  const std::vector<Case> cases{
      {{}, "tonvale", {"system:playback_1"}, {"system:playback_2"}},
      {{"--jack-name", "bench"}, "bench", {"system:playback_1"}, {"system:playback_2"}},
      {{"--jack-connect", "system:playback_3,-"}, "tonvale", {"system:playback_3"}, {}},
      {{"--jack-connect", "-,system:playback_1"}, "tonvale", {}, {"system:playback_1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    // No JACK option: the --device that names JACK's output.
    if (arguments.empty()) arguments = {"--device", "system"};
    SCOPED_TRACE(arguments.back());
    arguments.insert(arguments.end(), {"--a", "sine"});
    startPlaying(arguments);
    ASSERT_TRUE(waitForText(errPath(), "(JACK) at")) << err();
    const std::vector<std::vector<std::string>> connections = connectionsOf(*server_, c.client);
    EXPECT_EQ(connections[0], c.out1);
    EXPECT_EQ(connections[1], c.out2);
    tonvale_->signal(SIGINT);
    EXPECT_EQ(tonvale_->waitFor(kDeadlineSeconds), 130) << err();
  }
}

TEST_F(JackEndToEnd, APortThatIsNotThereIsRefusedWithThoseThatAre) {
  startPlaying({"--jack-connect", "system:playback_1,system:playback_9", "--seconds", "1"});
  EXPECT_EQ(tonvale_->waitFor(kDeadlineSeconds), 1) << err();
  EXPECT_NE(err().find("there is no JACK port 'system:playback_9' for out_2; the ports that take "
                       "audio: system:playback_1, system:playback_2, system:playback_3\n"),
            std::string::npos)
      << err();
}

// The same signal rendered to a file and played into a capture client, both
// channels, on out_1 and out_2 as routed.
TEST_F(JackEndToEnd, ACaptureClientReceivesTheRenderBitForBit) {
  const std::vector<std::string> signal{"--noise",       "mls", "--mls-order", "12",
                                        "--noise-level", "70",  "--noise-pan", "-30",
                                        "--seconds",     "1"};
  std::vector<std::string> render{TONVALE_BINARY, "render", "-"};
  render.insert(render.end(), signal.begin(), signal.end());
  const std::string renderedPath = (folder_ / "rendered.raw").string();
  ChildProcess renderer(render, {{"ASAN_OPTIONS", "detect_leaks=0"}}, renderedPath, "");
  ASSERT_EQ(renderer.waitFor(kDeadlineSeconds), 0);
  const std::string rendered = readWholeFile(renderedPath);
  ASSERT_EQ(rendered.size(), kFrames * 2 * sizeof(float));
  std::array<std::vector<float>, 2> channels{std::vector<float>(kFrames),
                                             std::vector<float>(kFrames)};
  for (std::size_t frame = 0; frame < kFrames; ++frame) {
    std::memcpy(&channels[0][frame], rendered.data() + frame * 8, sizeof(float));
    std::memcpy(&channels[1][frame], rendered.data() + frame * 8 + 4, sizeof(float));
  }

  for (const char* routing : {"1,2", "2,1"}) {
    SCOPED_TRACE(routing);
    JackCapture capture(server_->name(), "capture", 4 * kFrames);
    ASSERT_TRUE(capture.open());
    std::vector<std::string> play{"--jack-connect", "capture:in_1,capture:in_2", "--channels",
                                  routing};
    play.insert(play.end(), signal.begin(), signal.end());
    startPlaying(play);
    EXPECT_EQ(tonvale_->waitFor(kDeadlineSeconds), 0) << err();
    const bool swapped = routing[0] == '2';
    EXPECT_TRUE(holdsExactly(capture.channel(0), channels[swapped ? 1 : 0]));
    EXPECT_TRUE(holdsExactly(capture.channel(1), channels[swapped ? 0 : 1]));
  }
}

TEST_F(JackEndToEnd, PlaybackResumesWhenAKilledServerIsBack) {
  startPlaying({"--a", "sine", "--jack-name", "tonvale"});
  ASSERT_TRUE(waitForText(errPath(), "(JACK) at")) << err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server_->stop(SIGKILL);
  const Clock::time_point killed = Clock::now();
  ASSERT_TRUE(waitForText(errPath(), "the audio output was lost")) << err();
  const double noticed = secondsSince(killed);
  const Clock::time_point restarting = Clock::now();
  ASSERT_TRUE(server_->start()) << readWholeFile(server_->log());
  const Clock::time_point up = Clock::now();
  const std::optional<Clock::time_point> back = waitForText(errPath(), "the audio output is back");
  if (!back) FAIL() << err();
  EXPECT_EQ(connectionsOf(*server_, "tonvale"),
            (std::vector<std::vector<std::string>>{{"system:playback_1"}, {"system:playback_2"}}));
  // And it plays: what reaches a new listener is the sine, not silence.
  JackCapture capture(server_->name(), "capture", kFrames / 4);
  ASSERT_TRUE(capture.open());
  ASSERT_TRUE(capture.connect("tonvale:out_1", 0));
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (capture.framesHeld() < kFrames / 4 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::vector<float> heard = capture.channel(0);
  EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.04f);  // 10 %, panned centre
  tonvale_->signal(SIGINT);
  EXPECT_EQ(tonvale_->waitFor(kDeadlineSeconds), 130) << err();
  std::printf(
      "loss noticed %.2f s after the kill; playback resumed %.2f s after the server was started "
      "again (%.2f s after it answered)\n",
      noticed, std::chrono::duration<double>(*back - restarting).count(),
      std::chrono::duration<double>(*back - up).count());
}

// 64-frame periods (1.3 ms at 48 kHz) with every signal on. A dummy server
// on a busy machine misses cycles of its own, with no client at all; play
// reports the server's xruns, as a JACK user's tools count them, so it may
// report no more underflows than the server logged meanwhile, and none where
// the server kept time. The figures are printed.
TEST(JackPeriodsEndToEnd, SixtyFourFramePeriodsReportNoUnderflowTheServerDidNotHave) {
  PrivateJackServer server(
      fs::path(testing::TempDir()) / ("tonvale-jack-64-" + std::to_string(getpid())), 2, 48000, 64);
  ASSERT_TRUE(server.start()) << readWholeFile(server.log());
  const std::string err = (server.folder() / "tonvale.err").string();
  const std::size_t before = occurrences(readWholeFile(server.log()), "XRun");
  ChildProcess tonvale(
      {TONVALE_BINARY, "play", "--jack-name", "tonvale", "--a", "sine", "--b", "rect", "--noise",
       "random", "--noise-filter", "pink", "--sweep", "--seconds", "5"},
      server.tonvaleEnvironment(), "", err);
  EXPECT_EQ(tonvale.waitFor(kDeadlineSeconds), 0) << readWholeFile(err);
  const std::string serverLog = readWholeFile(server.log());
  const std::size_t serverXruns = occurrences(serverLog, "XRun") - before;
  const std::string logged = readWholeFile(err);
  EXPECT_NE(logged.find("64 frames per buffer"), std::string::npos) << logged;
  std::size_t underflows = 0;
  if (const std::size_t end = logged.find(" buffer underflow"); end != std::string::npos) {
    const std::size_t start = logged.rfind("tonvale: ", end) + 9;
    underflows = std::stoul(logged.substr(start, end - start));
  }
  EXPECT_LE(underflows, serverXruns) << logged;
  std::printf(
      "5 s at 64-frame periods: %zu underflows reported, %zu xruns in the server's log, %zu of "
      "them with tonvale still rendering\n",
      underflows, serverXruns,
      occurrences(serverLog, "client = tonvale was not finished, state = Running"));
}

}  // namespace
}  // namespace tonvale::test
