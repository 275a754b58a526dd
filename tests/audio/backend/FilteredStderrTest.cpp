#include "audio/backend/FilteredStderr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace tonvale {
namespace {

// PortAudio's failed expressions are dropped; everything else written to
// standard error meanwhile, by stdio or straight to the descriptor, and a last
// line without its newline, still reaches it, in order.
// PortAudio's failed expressions are dropped; everything else written to
// standard error meanwhile, by stdio or straight to the descriptor, from this
// thread or another, and a last line without its newline, still reaches it,
// in order.
TEST(FilteredStderrTest, PortAudiosChatterIsDroppedAndEverythingElsePassesOn) {
  testing::internal::CaptureStderr();
  {
    const StderrFilter filter(isPortAudioChatter);
    std::fprintf(stderr,
                 "Expression 'alsa_snd_pcm_hw_params_set_period_size_near( pcm, hwParams, "
                 "&alsaPeriodFrames, NULL )' failed in 'src/hostapi/alsa/pa_linux_alsa.c', "
                 "line: 924\n");
    std::fprintf(stderr, "a message of someone else's\n");
    std::thread([] {
      constexpr char direct[] =
          "Expression 'ret' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1736\n"
          "Expression 'x' was fine\n";
      EXPECT_GT(::write(STDERR_FILENO, direct, sizeof direct - 1), 0);
    }).join();
    std::fprintf(stderr, "no newline");
  }
  std::fprintf(stderr, "|after\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a message of someone else's\nExpression 'x' was fine\nno newline|after\n");
}

}  // namespace
}  // namespace tonvale
