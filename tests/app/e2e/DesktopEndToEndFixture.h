#pragma once

#include <map>
#include <string>

#include "tests/audio/e2e/TestAudioServerTest.h"

namespace tonvale::test {

// The window's end-to-end tests: the real binary under an X server, playing
// into the test audio server, with its settings in the test's folder.
class DesktopEndToEndFixture : public TestAudioServerTest {
 protected:
  explicit DesktopEndToEndFixture(std::string folderName)
      : TestAudioServerTest(std::move(folderName), true) {}

  void SetUp() override {
    TestAudioServerTest::SetUp();
    if (!IsSkipped()) std::filesystem::create_directories(folder_ / "config");
  }

  // The window's environment: tonvale's, the test's settings folder, and
  // `more`.
  std::map<std::string, std::string> windowEnvironment(
      const std::map<std::string, std::string>& more = {}) const {
    std::map<std::string, std::string> environment = tonvaleEnvironment();
    environment.emplace("XDG_CONFIG_HOME", (folder_ / "config").string());
    environment.insert(more.begin(), more.end());
    return environment;
  }
};

}  // namespace tonvale::test
