// tonvale's own PulseAudio backend against a server of the test's own: the
// sinks it lists, the one it opens, and what it says when it cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/PulseBackend.h"
#include "cli/CommandLineDevice.h"
#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/PrivateAudioServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh server with three sinks: "first" in stereo, made as the server starts,
// then "second" with six channels and "mono" with one. PULSE_SERVER is set in the test's own
// process because the backend is called there directly, not through the tonvale binary.
class PulseBackendEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("tonvale-pulse-backend-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    server_ = std::make_unique<PrivateAudioServer>((folder_ / "server").string(), "first");
    // A fatal failure in SetUp keeps the test body from running, while TearDown still runs.
    ASSERT_TRUE(server_->start());
    ::setenv("PULSE_SERVER", server_->address().c_str(), 1);
    // A sink of six channels and one of one, loaded after the first: not the
    // default.
    ChildProcess load({"pactl", "load-module", "module-null-sink", "sink_name=second", "channels=6",
                       "channel_map=front-left,front-right,rear-left,rear-right,front-center,lfe"},
                      {}, "", "");
    ASSERT_EQ(load.waitFor(30.0), 0);
    ChildProcess loadMono({"pactl", "load-module", "module-null-sink", "sink_name=mono",
                           "channels=1", "channel_map=mono"},
                          {}, "", "");
    ASSERT_EQ(loadMono.waitFor(30.0), 0);
  }
  void TearDown() override {
    // The server goes first: its destructor ends the daemon, whose socket and log lie inside the
    // folder removed next.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // What a device on `backend` asked for `sink` opens.
  static std::optional<OutputInUse> opened(PulseBackend& backend, const std::string& sink) {
    cli::CommandLineDevice output(backend, sink, 44100.0);
    // The result is built before `output` is destroyed, so it tells what is in use while the
    // device still exists.
    return backend.outputInUse();
  }
  static OutputInUse openedOrFail(PulseBackend& backend, const std::string& sink) {
    const std::optional<OutputInUse> inUse = opened(backend, sink);
    // ADD_FAILURE does not end the test: the caller goes on with a default OutputInUse, and its
    // own expectations then run against that.
    if (!inUse) ADD_FAILURE() << "nothing opened: " << backend.lastProblem();
    return inUse.value_or(OutputInUse{});
  }

  fs::path folder_;
  std::unique_ptr<PrivateAudioServer> server_;
};

TEST_F(PulseBackendEndToEnd, ListsTheSinksByTheirNamesWithTheDefaultMarked) {
  PulseBackend backend;
  std::vector<OutputDeviceInfo> sinks;
  std::string problem;
  ASSERT_TRUE(backend.listOutputDevices(sinks, problem)) << problem;
  // Fatal, since the lines below index up to sinks[2]. The order expected is the one in which the
  // sinks were loaded.
  ASSERT_EQ(sinks.size(), 3u);
  EXPECT_EQ(sinks[0].name, "first");
  EXPECT_EQ(sinks[0].channels, 2);
  EXPECT_TRUE(sinks[0].isDefault);
  EXPECT_EQ(sinks[1].name, "second");
  EXPECT_EQ(sinks[1].channels, 6);
  EXPECT_FALSE(sinks[1].isDefault);
  EXPECT_EQ(sinks[1].hostApi, "PulseAudio");
  EXPECT_EQ(sinks[2].channels, 1);
}

TEST_F(PulseBackendEndToEnd, OpensTheSinkNamedOrElseTheDefault) {
  struct Case {
    const char* asked;
    const char* opened;
  };
  // A sink that exists is opened by name; an empty name and one that no sink bears both end at the
  // default, "first".
  for (const Case& c : {Case{"second", "second"}, Case{"", "first"}, Case{"gone", "first"}}) {
    SCOPED_TRACE(c.asked);
    PulseBackend backend(256);
    const OutputInUse inUse = openedOrFail(backend, c.asked);
    EXPECT_EQ(inUse.name, c.opened);
    EXPECT_EQ(inUse.hostApi, "PulseAudio");
    EXPECT_EQ(inUse.sampleRate, 44100.0);  // the server resamples
    EXPECT_EQ(inUse.framesPerBuffer, 256u);
    // 2 * 256 = 512 frames, and 512 / 44100 is about 0.01161 s.
    EXPECT_NEAR(inUse.latencySeconds, 2 * 256 / 44100.0, 1e-6);  // two buffers
    // Two channels even on the six-channel "second", as no routing was set here.
    EXPECT_EQ(inUse.channels, 2);
  }
}

TEST_F(PulseBackendEndToEnd, ARoutingReachesAsManyChannelsAsItNeedsAndNoMore) {
  // Only one side is routed, to channel 5; the other has no channel. The routing is set before the
  // device is opened.
  const ChannelRouting fifthAlone{5, ChannelRouting::kNoChannel};
  PulseBackend onSix;
  onSix.setChannelRouting(fifthAlone);
  const OutputInUse six = openedOrFail(onSix, "second");
  EXPECT_EQ(six.channels, 6);
  EXPECT_EQ(six.routing, fifthAlone);

  // One channel: channel 1 alone, as on any output with one.
  PulseBackend onOne;
  const OutputInUse one = openedOrFail(onOne, "mono");
  EXPECT_EQ(one.channels, 1);
  EXPECT_EQ(one.routing, (ChannelRouting{1, ChannelRouting::kNoChannel}));

  PulseBackend onTwo;
  onTwo.setChannelRouting(fifthAlone);
  // "first" has two channels, so channel 5 is out of reach. The open is expected to fail with a
  // reason, unlike an unknown sink name, which falls back to the default.
  EXPECT_FALSE(opened(onTwo, "first"));
  EXPECT_NE(onTwo.lastProblem().find("cannot play the channels asked for"), std::string::npos)
      << onTwo.lastProblem();
}

TEST_F(PulseBackendEndToEnd, AServerThatIsNotThereIsSaidSo) {
  // PULSE_SERVER still names the stopped server's socket. TearDown copes, as a second stop() finds
  // no process.
  server_->stop();
  PulseBackend backend;
  EXPECT_FALSE(opened(backend, ""));
  EXPECT_NE(backend.lastProblem().find("the sound server could not be reached"), std::string::npos)
      << backend.lastProblem();
  std::vector<OutputDeviceInfo> sinks;
  std::string problem;
  // Opening reports its reason through lastProblem(), listing through the `problem` argument, so
  // both are checked.
  EXPECT_FALSE(backend.listOutputDevices(sinks, problem));
  EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace tonvale::test
