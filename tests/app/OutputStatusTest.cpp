#include "app/OutputStatus.h"

#include <gtest/gtest.h>

namespace tonvale {
namespace {

TEST(OutputStatusTest, TheLineNamesTheDeviceRateBufferAndWhetherAudioRuns) {
  OutputStatus status;
  status.output = OutputStatus::InUse{"pulse", "ALSA", 48000.0, 1024};
  status.running = true;
  EXPECT_EQ(statusLine(status), "pulse (ALSA) \u00b7 48000 Hz \u00b7 1024 frames \u00b7 running");
  EXPECT_EQ(statusNotices(status), "");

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
  EXPECT_EQ(statusNotices(status),
            "Audio is stopped: no audio output device was found. Choose an output in the Output "
            "menu.\n"
            "1 underflow: the output ran out of samples (a click or a gap).\n"
            "20 samples clipped: the signals add up beyond full scale; lower their levels.\n"
            "The settings file /x/settings.json was damaged (not JSON).");
}

}  // namespace
}  // namespace tonvale
