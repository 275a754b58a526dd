// Underflows through a real audio server: a render callback that stalls for
// longer than the output holds is counted as an underflow, and a clean minute
// of tonvale play reports none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/AudioDataSource.h"
#include "audio/backend/DefaultOutputBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "base/RealtimeSafety.h"
#include "cli/CommandLineDevice.h"
#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
constexpr double kDeadlineSeconds = 120.0;

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Silence, but one callback of the run sleeps for a third of a second: the
// output runs dry, as it would behind a render thread that was held up. A
// test double: sleeping is what no real data source may do, so the
// compile-time check is off for it.
TONVALE_ALLOW_BLOCKING_BEGIN
class StallingSource final : public AudioDataSource {
 public:
  void fillBufferChannel1(int32_t* /*channel1*/, int32_t* /*channel2*/, int32_t /*numberOfFrames*/,
                          uint32_t /*bufferIndexOffset*/) noexcept TONVALE_NONBLOCKING override {
    if (callbacks_.fetch_add(1) == kStallingCallback) {
      std::this_thread::sleep_for(std::chrono::milliseconds(330));
    }
  }
  int callbacks() const { return callbacks_.load(); }
  static constexpr int kStallingCallback = 40;

 private:
  std::atomic<int> callbacks_{0};
};
TONVALE_ALLOW_BLOCKING_END

class UnderflowEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    server_ = environmentValue("TONVALE_TEST_PULSE_SERVER");
    if (server_.empty()) {
      GTEST_SKIP() << "no test audio server: scripts/test.sh starts one and sets "
                      "TONVALE_TEST_PULSE_SERVER";
    }
  }
  std::string server_;
};

TEST_F(UnderflowEndToEnd, ARenderThreadHeldUpIsCountedAsAnUnderflow) {
  ::setenv("PULSE_SERVER", server_.c_str(), 1);
  // The backend play would choose for the default output.
  const BackendAsked asked = backendAskedByEnvironment().value_or(BackendAsked::Either);
  std::unique_ptr<LiveBackend> chosen = soundServerForDefaultOutput(asked, 1024);
  if (!chosen) chosen = std::make_unique<PortAudioBackend>();
  LiveBackend& backend = *chosen;
  cli::CommandLineDevice output(backend, std::string(), 48000.0);
  StallingSource source;
  output.device().addDataSource(&source);
  output.device().setIsRunning(true);
  ASSERT_TRUE(output.device().isRunning()) << backend.lastProblem();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (source.callbacks() < StallingSource::kStallingCallback + 80 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output.device().setIsRunning(false);
  output.device().removeDataSource(&source);
  EXPECT_GE(backend.underflows(), 1u) << "the stall went uncounted";
  std::printf("%llu underflows counted after one stall of 330 ms\n",
              static_cast<unsigned long long>(backend.underflows()));
}

TEST_F(UnderflowEndToEnd, ACleanMinuteOfPlayReportsNone) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("tonvale-underflows-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string err = (folder / "tonvale.err").string();
  ChildProcess tonvale({TONVALE_BINARY, "play", "--a", "sine", "--seconds", "60"},
                       {{"PULSE_SERVER", server_}, {"ASAN_OPTIONS", "detect_leaks=0"}}, "", err);
  const std::optional<int> status = tonvale.waitFor(kDeadlineSeconds);
  const std::string logged = readWholeFile(err);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  EXPECT_EQ(status, 0) << logged;
  EXPECT_EQ(logged.find("underflow"), std::string::npos) << logged;
  std::printf("a minute played in %.1f s, no underflow reported\n", tonvale.secondsWaited());
}

}  // namespace
}  // namespace tonvale::test
