// The real tonvale binary as a desktop app in a real window (the test runs
// under Xvfb), on a session bus of the test's own, playing into the private
// PulseAudio server of the test command, driven by the real tonvale ctl: what
// the commands set is heard, read back and kept in the settings file, a bad
// command changes nothing, and once the window has closed ctl says so.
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
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "tests/app/PrivateSessionBus.h"
#include "tests/app/e2e/DesktopEndToEndFixture.h"
#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

class DesktopControlEndToEnd : public DesktopEndToEndFixture {
 protected:
  DesktopControlEndToEnd() : DesktopEndToEndFixture("tonvale-desktop-ctl") {}
  void SetUp() override {
    DesktopEndToEndFixture::SetUp();
    if (IsSkipped()) return;
    bus_ = std::make_unique<PrivateSessionBus>((folder_ / "bus").string());
    ASSERT_TRUE(bus_->running());
  }
  void TearDown() override {
    bus_.reset();
    DesktopEndToEndFixture::TearDown();
  }

  CtlRun ctl(const std::vector<std::string>& words) {
    const std::string out = (folder_ / "ctl.out").string();
    const std::string err = (folder_ / "ctl.err").string();
    std::vector<std::string> argv{TONVALE_BINARY, "ctl"};
    argv.insert(argv.end(), words.begin(), words.end());
    ChildProcess client(argv, {{"DBUS_SESSION_BUS_ADDRESS", bus_->address()}}, out, err);
    CtlRun run;
    run.status = client.waitFor(kDeadlineSeconds).value_or(-1);
    run.out = readWholeFile(out);
    run.err = readWholeFile(err);
    return run;
  }

  std::unique_ptr<PrivateSessionBus> bus_;
};

TEST_F(DesktopControlEndToEnd, CtlSetsWhatIsHeardReadBackAndKept) {
  const std::string recording = (folder_ / "heard.raw").string();
  const std::unique_ptr<ChildProcess> recorder = recordSink(recording);
  ChildProcess tonvale({TONVALE_BINARY},
                       windowEnvironment({{"DBUS_SESSION_BUS_ADDRESS", bus_->address()}}),
                       (folder_ / "tonvale.out").string(), (folder_ / "tonvale.err").string());
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  CtlRun ready;
  while ((ready = ctl({"get", "a"})).status != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(ready.out, "off\n") << ready.err << readWholeFile((folder_ / "tonvale.err").string());

  CtlRun run = ctl({"set", "a.freq", "440"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(ctl({"on", "a"}).out, "ok\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  run = ctl({"get", "a.freq"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "440\n");

  // Each refused in one line, with exit status 2, and nothing changed.
  const std::string before = ctl({"status"}).out;
  const std::vector<std::vector<std::string>> bad = {
      {"set", "a.freq", "3e4"},       {"set", "a.fr", "1k"},     {"set", "a.level", "loud"},
      {"set", "noise.kind", "brown"}, {"set", "a.freq", "\xc3"}, {""},
  };
  for (const std::vector<std::string>& words : bad) {
    run = ctl(words);
    EXPECT_EQ(run.status, 2) << words[0] << " " << run.out;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ctl({"status"}).out, before);
  EXPECT_FALSE(tonvale.exitStatusIfEnded().has_value()) << "the app ended";

  tonvale.signal(SIGTERM);
  EXPECT_EQ(tonvale.waitFor(kDeadlineSeconds).value_or(-1), 0);
  recorder->signal(SIGTERM);
  recorder->waitFor(kDeadlineSeconds);
  run = ctl({"get", "a.freq"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no Tonvale window runs"), std::string::npos) << run.err;

  std::ifstream file(folder_ / "config" / "tonvale" / "settings.json");
  const nlohmann::json stored = nlohmann::json::parse(file, nullptr, false);
  EXPECT_EQ(stored.value("PeriodicFrequencyAKey", 0.0), 440.0) << stored.dump();

  const std::vector<float> left = leftChannel(recording);
  size_t first = 0;
  while (first < left.size() && std::fabs(left[first]) < 1e-4f) ++first;
  ASSERT_LT(first + 30000, left.size()) << "no tone was heard";
  // Half a second from 0.1 s after the tone began. The median interval names
  // the tone even if a loaded machine lets the stream drop out once.
  const size_t begin = first + 4800;
  std::vector<double> crossings;
  float peak = 0.0f;
  for (size_t i = begin; i < begin + 24000; ++i) {
    peak = std::max(peak, std::fabs(left[i]));
    if (left[i - 1] < 0.0f && left[i] >= 0.0f) {
      crossings.push_back(static_cast<double>(i - 1) + left[i - 1] / (left[i - 1] - left[i]));
    }
  }
  ASSERT_GT(crossings.size(), 200u);
  std::vector<double> intervals;
  for (size_t k = 1; k < crossings.size(); ++k)
    intervals.push_back(crossings[k] - crossings[k - 1]);
  const auto middle = static_cast<std::ptrdiff_t>(intervals.size() / 2);
  std::nth_element(intervals.begin(), intervals.begin() + middle, intervals.end());
  EXPECT_NEAR(48000.0 / intervals[intervals.size() / 2], 440.0, 1.0);
  // Level 10 % at centre pan: 0.05 on each channel.
  EXPECT_NEAR(peak, 0.05f, 0.0005f);
}

}  // namespace
}  // namespace tonvale::test
