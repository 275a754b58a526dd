#include "app/OutputStatus.h"

#include <gtest/gtest.h>

#include "app/RecentEvents.h"

namespace tonvale {
namespace {

TEST(OutputStatusTest, TheLineNamesTheDeviceRateBufferAndWhetherAudioRuns) {
  OutputStatus status;
  status.output = OutputStatus::InUse{"pulse", "ALSA", 48000.0, 1024, 2, 0.0, {}};
  status.running = true;
  EXPECT_EQ(statusLine(status), "pulse (ALSA) \u00b7 48000 Hz \u00b7 1024 frames \u00b7 running");
  EXPECT_EQ(statusNotices(status), "");

  status.output->channels = 1;
  EXPECT_EQ(statusLine(status),
            "pulse (ALSA) \u00b7 48000 Hz \u00b7 1024 frames \u00b7 channel 1 only \u00b7 running");

  // The latency the sound system reports, to the millisecond.
  status.output->channels = 2;
  status.output->latencySeconds = 0.04266;
  EXPECT_EQ(statusLine(status),
            "pulse (ALSA) \u00b7 48000 Hz \u00b7 1024 frames \u00b7 43 ms latency \u00b7 running");

  // Channels routed elsewhere than the output's first two.
  status.output->latencySeconds = 0.0;
  status.output->routing = ChannelRouting{ChannelRouting::kNoChannel, 6};
  EXPECT_EQ(
      statusLine(status),
      "pulse (ALSA) \u00b7 48000 Hz \u00b7 1024 frames \u00b7 channel 1 not played, channel 2 "
      "on output 6 \u00b7 running");

  status.output.reset();
  status.running = false;
  EXPECT_EQ(statusLine(status), "No output \u00b7 audio stopped");
}

TEST(OutputStatusTest, NoticesSayWhatWentWrongOneLineEach) {
  OutputStatus status;
  status.running = false;
  status.problem = "no audio output device was found";
  status.underflows = 1;
  status.clippedSamples = 20;
  status.settingsProblem = "the settings file /x/settings.json was damaged (not JSON)";
  status.paused = true;  // only news while audio runs
  EXPECT_EQ(statusNotices(status),
            "Audio is stopped: no audio output device was found. Choose an output in the Output "
            "menu.\n"
            "1 underflow: the output ran out of samples (a click or a gap).\n"
            "20 samples clipped: the signals add up beyond full scale; lower their levels.\n"
            "The settings file /x/settings.json was damaged (not JSON).");

  status = OutputStatus{};
  status.running = true;
  status.paused = true;
  EXPECT_EQ(statusNotices(status),
            "The output takes no samples now (its sound server suspended it or is busy); "
            "playback goes on when it does.");
}

// Clipping that stopped is no longer news: the notice shows the episode's
// count while it grows and clears once it has been still for the quiet time;
// a dismissed notice comes back only with new events.
TEST(OutputStatusTest, AnEpisodeOfEventsShowsUntilItHasBeenQuietOrIsDismissed) {
  using std::chrono::milliseconds;
  RecentEvents recent(milliseconds(2000));
  const RecentEvents::Clock::time_point t0{};
  EXPECT_EQ(recent.update(0, t0), 0U);
  EXPECT_EQ(recent.update(24200, t0 + milliseconds(250)), 24200U);
  EXPECT_EQ(recent.update(24300, t0 + milliseconds(500)), 24300U);
  EXPECT_EQ(recent.update(24300, t0 + milliseconds(2400)), 24300U);  // still within the quiet time
  EXPECT_EQ(recent.update(24300, t0 + milliseconds(2500)), 0U);
  // A new episode counts from where the last ended.
  EXPECT_EQ(recent.update(24310, t0 + milliseconds(3000)), 10U);
  recent.dismiss();
  EXPECT_EQ(recent.update(24310, t0 + milliseconds(3250)), 0U);
  EXPECT_EQ(recent.update(24311, t0 + milliseconds(3500)), 1U);
  // A counter that starts again from zero (a new output) is a new one.
  EXPECT_EQ(recent.update(5, t0 + milliseconds(3750)), 5U);
}

}  // namespace
}  // namespace tonvale
