// The desktop app on the sound card, its sound server stopped and started
// again under it (a PulseAudio server of the test's own): the status line
// says the audio stopped, and the app plays again once the server is back,
// without the user doing anything; on the sound server's own backend (the
// default) and through PortAudio (a PortAudio name kept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "app/DesktopApp.h"
#include "app/WindowOutputSystem.h"
#include "audio/backend/OutputChoosingBackend.h"
#include "platform/settings/SettingsStore.h"
#include "tests/app/RunEventsUntil.h"
#include "tests/audio/e2e/PrivateAudioServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kCycles = 5;

struct Kept {
  const char* backend;
  std::string output;  // as the settings keep it
};

void PrintTo(const Kept& kept, std::ostream* out) {
  *out << kept.backend;
}

class DesktopResume : public testing::TestWithParam<Kept> {};

TEST_P(DesktopResume, TheAppPlaysAgainOnceItsSoundServerIsBack) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("tonvale-desktop-resume-" + std::to_string(getpid()));
  fs::create_directories(folder);
  PrivateAudioServer server((folder / "server").string(), "resumed");
  ASSERT_TRUE(server.start());
  ::setenv("PULSE_SERVER", server.address().c_str(), 1);

  int argc = 1;
  char name[] = "desktop_resume_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  SettingsStore store((folder / "settings.json").string());
  store.setObject(GetParam().output, "ZEKAudioOutputDeviceKey");
  OutputChoosingBackend backend(BackendAsked::Either, DesktopApp::kDefaultFramesPerBuffer,
                                GetParam().output);
  WindowOutputSystem outputs(backend);
  double longestStop = 0.0;
  double longestResume = 0.0;
  {
    DesktopApp app(backend, &outputs, store, ManualLocation(QStringLiteral(TONVALE_MANUAL_DIR)));
    app.launch();
    const auto running = [&app] { return app.outputStatus().running; };
    ASSERT_TRUE(runEventsUntil(running)) << backend.lastProblem();
    ASSERT_NE(statusLine(app.outputStatus()).find(GetParam().backend), std::string::npos)
        << statusLine(app.outputStatus());
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      const Clock::time_point stopping = Clock::now();
      server.stop();
      ASSERT_TRUE(runEventsUntil([&] { return !running(); })) << "the loss went unnoticed";
      longestStop =
          std::max(longestStop, std::chrono::duration<double>(Clock::now() - stopping).count());
      ASSERT_TRUE(server.start());
      const Clock::time_point back = Clock::now();
      ASSERT_TRUE(runEventsUntil(running))
          << "the app did not play again: " << backend.lastProblem();
      longestResume =
          std::max(longestResume, std::chrono::duration<double>(Clock::now() - back).count());
      EXPECT_NE(statusLine(app.outputStatus()).find("running"), std::string::npos)
          << statusLine(app.outputStatus());
    }
    app.terminate();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  std::printf(
      "%s: %d cycles: stopped audio shown within %.3f s, playing again within %.3f s of the "
      "server's return\n",
      GetParam().backend, kCycles, longestStop, longestResume);
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopResume,
                         testing::Values(Kept{"(PulseAudio)", ""}, Kept{"(ALSA)", "pulse"}));

}  // namespace
}  // namespace tonvale::test
