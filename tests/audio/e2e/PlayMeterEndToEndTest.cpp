// play --meter through the test audio server (scripts/test.sh starts it;
// TONVALE_TEST_PULSE_SERVER names its socket): on a terminal, a line of each
// channel's peak and RMS rewritten in place; elsewhere, nothing more than
// play says anyway. The terminal is script(1)'s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

constexpr double kDeadlineSeconds = 60.0;

class PlayMeterEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("TONVALE_TEST_PULSE_SERVER");
    if (server == nullptr || *server == '\0') {
      GTEST_SKIP() << "no test audio server: scripts/test.sh starts one and sets "
                      "TONVALE_TEST_PULSE_SERVER";
    }
    server_ = server;
    folder_ = fs::path(testing::TempDir()) / ("tonvale-meter-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // What the child wrote to standard output and standard error, and its status.
  std::pair<int, std::string> run(const std::vector<std::string>& argv) {
    const std::string out = (folder_ / "out").string();
    ChildProcess child(argv, {{"PULSE_SERVER", server_}, {"ASAN_OPTIONS", "detect_leaks=0"}}, out,
                       out);
    const std::optional<int> status = child.waitFor(kDeadlineSeconds);
    return {status.value_or(-1), readWholeFile(out)};
  }

  std::string server_;
  fs::path folder_;
};

TEST_F(PlayMeterEndToEnd, OnATerminalTheLineShowsEachChannelsLevels) {
  // A sine at -20 dBFS on channel 1 only, a saw beyond full scale on 2.
  const std::string command = std::string(TONVALE_BINARY) +
                              " play --meter --seconds 1.5 --a sine --a-level 10 --a-pan -100 "
                              "--b saw --b-level 300 --b-pan 100";
  const auto [status, text] = run({"script", "-qec", command, "/dev/null"});
  ASSERT_EQ(status, 0) << text;
  const size_t line = text.find("\rpeak -20.0 | +9.5  RMS -20.0 | +7.8 dBFS  CLIP 2\033[K\r");
  EXPECT_NE(line, std::string::npos) << text;
  // At most four lines a second, erased at the end before the clip count.
  const auto shown = std::count(text.begin(), text.end(), '\033') - 1;
  EXPECT_GE(shown, 3) << text;
  EXPECT_LE(shown, 8) << text;
  EXPECT_NE(text.find("\r\033[Ktonvale: "), std::string::npos) << text;
}

TEST_F(PlayMeterEndToEnd, ElsewhereNoLine) {
  const auto [status, text] =
      run({TONVALE_BINARY, "play", "--meter", "--seconds", "0.5", "--a", "sine"});
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(text.find("peak"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

}  // namespace
}  // namespace tonvale::test
