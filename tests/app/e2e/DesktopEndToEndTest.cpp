// The real tonvale binary as a desktop app, in a real window (the test runs
// under Xvfb) and playing into the private PulseAudio server of the test
// command: signal A is switched on with its key, as a user at the keyboard
// would, and the sink's monitor must then carry its 1 kHz sine at the level
// the Periodic tab shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

// Generous: the sanitizer build starts slowly on a loaded machine.
constexpr double kDeadlineSeconds = 60.0;

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Runs a short helper (xdotool) to its end; its standard output.
std::string run(const std::vector<std::string>& arguments, const fs::path& folder) {
  const std::string out = (folder / "helper.out").string();
  ChildProcess helper(arguments, {}, out, "");
  const std::optional<int> status = helper.waitFor(kDeadlineSeconds);
  EXPECT_EQ(status.value_or(-1), 0) << arguments[0] << " " << arguments[1] << " failed";
  return readWholeFile(out);
}

class DesktopEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    server_ = environmentValue("TONVALE_TEST_PULSE_SERVER");
    sink_ = environmentValue("TONVALE_TEST_PULSE_SINK");
    if (server_.empty() || sink_.empty() || environmentValue("DISPLAY").empty()) {
      GTEST_SKIP() << "needs the test audio server (scripts/test.sh starts it) and a display "
                      "(ctest runs this test under xvfb-run)";
    }
    folder_ = fs::path(testing::TempDir()) / ("tonvale-desktop-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  std::string server_;
  std::string sink_;
  fs::path folder_;
};

TEST_F(DesktopEndToEnd, SignalASwitchedOnInTheWindowIsHeard) {
  const std::string recording = (folder_ / "heard.raw").string();
  ChildProcess recorder({"parec", "--latency-msec=20", "-d", sink_ + ".monitor",
                         "--format=float32le", "--rate=48000", "--channels=2", "--raw"},
                        {{"PULSE_SERVER", server_}}, recording, "");
  // The leak checker stays off: the ALSA plugins PortAudio probes leak and are
  // unloaded again, so it cannot even name them.
  ChildProcess tonvale({TONVALE_BINARY},
                       {{"PULSE_SERVER", server_},
                        {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                        {"ASAN_OPTIONS", "detect_leaks=0"}},
                       (folder_ / "tonvale.out").string(), (folder_ / "tonvale.err").string());
  const auto started = std::chrono::steady_clock::now();
  std::string window =
      run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tonvale$"}, folder_);
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << readWholeFile((folder_ / "tonvale.err").string());
  const double toWindow =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("window shown after %.2f s\n", toWindow);

  run({"xdotool", "windowfocus", "--sync", window}, folder_);
  run({"xdotool", "key", "alt+n"}, folder_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  tonvale.signal(SIGTERM);
  tonvale.waitFor(kDeadlineSeconds);
  recorder.signal(SIGTERM);
  recorder.waitFor(kDeadlineSeconds);

  const std::string bytes = readWholeFile(recording);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  std::vector<float> left;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i]);
  std::size_t first = 0;
  while (first < left.size() && left[first] == 0.0f) ++first;
  ASSERT_LT(first + 24000, left.size()) << "no half second of signal was heard";

  // Half a second from 0.1 s after the start: a steady tone by then.
  const std::size_t begin = first + 4800;
  const std::size_t end = begin + 24000;
  float peak = 0.0f;
  std::vector<std::size_t> crossings;
  for (std::size_t i = begin; i < end; ++i) {
    peak = std::max(peak, std::fabs(left[i]));
    if (left[i - 1] < 0.0f && left[i] >= 0.0f) crossings.push_back(i);
  }
  // 1000 Hz: a rising zero crossing every 48 samples. The median interval
  // names the tone even if a loaded machine (a sanitizer build beside a real
  // window) lets the stream drop out once; `tonvale play`'s own end-to-end
  // test is the one that holds the stream free of dropouts.
  ASSERT_GT(crossings.size(), 400u) << "no steady tone in the recording";
  std::vector<std::size_t> intervals;
  for (std::size_t k = 1; k < crossings.size(); ++k) {
    intervals.push_back(crossings[k] - crossings[k - 1]);
  }
  const auto middle = static_cast<std::ptrdiff_t>(intervals.size() / 2);
  std::nth_element(intervals.begin(), intervals.begin() + middle, intervals.end());
  EXPECT_EQ(intervals[intervals.size() / 2], 48u);
  std::printf("%zu rising crossings in the half second (500 without a dropout)\n",
              crossings.size());
  // Level 10 % at centre pan: 0.05 of full scale on each channel; the sine's
  // sampled peak falls short of it by at most cos(pi * 1000 / 48000) - 1.
  EXPECT_NEAR(peak, 0.05f, 0.0005f);
}

// Desktop apps of this kind run once per user: a second start on the same
// settings brings the running window to the front and ends at once, so two
// windows never overwrite each other's settings.
TEST_F(DesktopEndToEnd, ASecondStartBringsTheRunningWindowToTheFront) {
  const std::map<std::string, std::string> environment{
      {"PULSE_SERVER", server_},
      {"XDG_CONFIG_HOME", (folder_ / "config").string()},
      {"ASAN_OPTIONS", "detect_leaks=0"}};
  ChildProcess first({TONVALE_BINARY}, environment, (folder_ / "first.out").string(),
                     (folder_ / "first.err").string());
  std::string window =
      run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tonvale$"}, folder_);
  ASSERT_FALSE(window.empty()) << readWholeFile((folder_ / "first.err").string());

  ChildProcess second({TONVALE_BINARY, "gui", "tonvale:second"}, environment,
                      (folder_ / "second.out").string(), (folder_ / "second.err").string());
  const std::optional<int> status = second.waitFor(kDeadlineSeconds);
  const std::string said = readWholeFile((folder_ / "second.err").string());
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find("brought to the front"), std::string::npos) << said;
  const std::string windows =
      run({"xdotool", "search", "--onlyvisible", "--name", "^Tonvale$"}, folder_);
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 1) << windows;

  first.signal(SIGTERM);
  EXPECT_TRUE(first.waitFor(kDeadlineSeconds).has_value());
}

}  // namespace
}  // namespace tonvale::test
