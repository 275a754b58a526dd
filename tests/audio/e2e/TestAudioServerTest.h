#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {

// An end-to-end test against the test command's private PulseAudio server
// (TONVALE_TEST_PULSE_SERVER names its socket, TONVALE_TEST_PULSE_SINK its
// null sink), with a folder of the test's own. Skipped without the server.
class TestAudioServerTest : public testing::Test {
 public:
  // Generous deadlines: a loaded machine runs the sanitizer build slowly.
  static constexpr double kDeadlineSeconds = 60.0;

  static std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }

  // A program's sink-monitor recording into `path`, as raw stereo floats at
  // 48 kHz.
  static std::unique_ptr<ChildProcess> recordSink(const std::string& server,
                                                  const std::string& sink,
                                                  const std::string& path) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--latency-msec=20", "-d", sink + ".monitor",
                                 "--format=float32le", "--rate=48000", "--channels=2", "--raw"},
        std::map<std::string, std::string>{{"PULSE_SERVER", server}}, path, "");
  }
  // A recording's samples, both channels interleaved.
  static std::vector<float> samplesOf(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }
  static std::vector<float> leftChannel(const std::string& path) {
    const std::vector<float> samples = samplesOf(path);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i]);
    return left;
  }

 protected:
  // `folderName` names the test's folder, with the process id and the test's
  // name added; with `needsDisplay` the test also wants an X server.
  explicit TestAudioServerTest(std::string folderName, bool needsDisplay = false)
      : folderName_(std::move(folderName)), needsDisplay_(needsDisplay) {}

  void SetUp() override {
    server_ = environmentValue("TONVALE_TEST_PULSE_SERVER");
    sink_ = environmentValue("TONVALE_TEST_PULSE_SINK");
    if (needsDisplay_ &&
        (server_.empty() || sink_.empty() || environmentValue("DISPLAY").empty())) {
      GTEST_SKIP() << "needs the test audio server (scripts/test.sh starts it) and a display "
                      "(ctest runs this test under xvfb-run)";
    }
    if (server_.empty() || sink_.empty()) {
      GTEST_SKIP() << "no test audio server: scripts/test.sh starts one and sets "
                      "TONVALE_TEST_PULSE_SERVER and TONVALE_TEST_PULSE_SINK";
    }
    folder_ = std::filesystem::path(testing::TempDir()) /
              (folderName_ + "-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  std::unique_ptr<ChildProcess> recordSink(const std::string& path) const {
    return recordSink(server_, sink_, path);
  }
  // tonvale's environment: the sound server, and no leak report (the ALSA
  // plugins that PortAudio loads to probe each device leak memory and are
  // unloaded again, so the leak checker cannot even name them).
  static std::map<std::string, std::string> tonvaleEnvironment(const std::string& server) {
    return {{"PULSE_SERVER", server}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  std::map<std::string, std::string> tonvaleEnvironment() const {
    return tonvaleEnvironment(server_);
  }

  std::string server_;
  std::string sink_;
  std::filesystem::path folder_;

 private:
  std::string folderName_;
  bool needsDisplay_;
};

}  // namespace tonvale::test
