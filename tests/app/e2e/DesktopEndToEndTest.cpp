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

#include "tests/app/e2e/DesktopEndToEndFixture.h"
#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

// Runs a short helper (xdotool) to its end; its standard output.
std::string run(const std::vector<std::string>& arguments, const fs::path& folder) {
  const std::string out = (folder / "helper.out").string();
  ChildProcess helper(arguments, {}, out, "");
  const std::optional<int> status = helper.waitFor(DesktopEndToEndFixture::kDeadlineSeconds);
  EXPECT_EQ(status.value_or(-1), 0) << arguments[0] << " " << arguments[1] << " failed";
  return readWholeFile(out);
}

class DesktopEndToEnd : public DesktopEndToEndFixture {
 protected:
  DesktopEndToEnd() : DesktopEndToEndFixture("tonvale-desktop") {}
};

TEST_F(DesktopEndToEnd, SignalASwitchedOnInTheWindowIsHeard) {
  const std::string recording = (folder_ / "heard.raw").string();
  const std::unique_ptr<ChildProcess> recorder = recordSink(recording);
  ChildProcess tonvale({TONVALE_BINARY}, windowEnvironment(), (folder_ / "tonvale.out").string(),
                       (folder_ / "tonvale.err").string());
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
  recorder->signal(SIGTERM);
  recorder->waitFor(kDeadlineSeconds);

  const std::vector<float> left = leftChannel(recording);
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
  const std::map<std::string, std::string> environment = windowEnvironment();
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
