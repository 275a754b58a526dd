/*
 * Drives PlayWatch through scripted moments, with no audio device and no real waiting. Each moment
 * becomes a sighting, which is handed to step together with a made-up time; the decision that
 * comes back carries the messages, the ending, the exit status and the time to wake. One watch
 * must see its moments in time order, because it remembers an earlier loss or pause and measures
 * from it. The table test checks whole plays by their messages and status, and the last two tests
 * check when the loop is told to wake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/PlayWatch.h"

namespace tonvale::test {
namespace {

using cli::PlayDecision;
using cli::PlaySighting;
using cli::PlayWatch;
using End = PlayDecision::End;

// Both the rate each watch is set up for and the default rate of a moment's output, so a moment
// has to name another rate to cause a mismatch.
constexpr double kRate = 48000.0;

OutputInUse outputAt(double rate) {
  OutputInUse output;
  output.name = "pulse";
  output.hostApi = "ALSA";
  output.sampleRate = rate;
  output.framesPerBuffer = 1024;
  // 42.7 ms, which the expected messages show rounded as 43 ms.
  output.latencySeconds = 0.0427;
  return output;
}

// What play's loop sees at a moment, as changes to a playing output's
// sighting.
enum class Event { playing, paused, changed, lostNow, abandoned, finished, stop };
struct Moment {
  double at;  // seconds since the start
  Event event;
  double rate = kRate;  // of the output a change brings
};

// Turns one event into the full sighting. The moment's time is not used here; the caller passes it
// to step separately.
PlaySighting sightingOf(const Moment& moment) {
  PlaySighting seen;
  const Event event = moment.event;
  // Both kinds of loss count as a change of output with nothing running, and leave the output's
  // description at its defaults. Only the abandoned flag tells them apart.
  const bool gone = event == Event::lostNow || event == Event::abandoned;
  seen.paused = event == Event::paused;
  seen.outputChanged = gone || event == Event::changed;
  seen.running = !gone;
  if (!gone) seen.output = outputAt(moment.rate);
  seen.abandoned = event == Event::abandoned;
  // Set for every event, but the expected messages quote it only when the output is lost.
  seen.problem = "the sound server went away";
  seen.finished = event == Event::finished;
  if (event == Event::stop) {
    seen.stopRequested = true;
    seen.stopSignal = "SIGINT";
    // 128 plus 2, the number of SIGINT, as shells report a process ended by that signal.
    seen.stopStatus = 130;
  }
  return seen;
}

struct Outcome {
  std::vector<std::string> lines;  // said, and said at the end
  End end = End::no;
  int status = 0;
  int looks = 0;  // looks for a lost output asked for
};

// Feeds the moments to a fresh watch and gathers what it says across all steps, while the ending
// and status are those of the last step taken. Negative seconds mean a play without a length,
// passed on as -1 frames; 2 seconds become 96000 frames.
Outcome run(double seconds, const std::vector<Moment>& moments) {
  const int64_t frames = seconds < 0 ? -1 : static_cast<int64_t>(seconds * kRate);
  PlayWatch watch(frames, kRate, seconds);
  // The clock's zero point serves as the start. Only differences between moments matter, so the
  // real time is never read.
  const PlayWatch::Clock::time_point start{};
  Outcome outcome;
  for (const Moment& moment : moments) {
    const auto at = start + std::chrono::duration_cast<PlayWatch::Clock::duration>(
                                std::chrono::duration<double>(moment.at));
    const PlayDecision decision = watch.step(at, sightingOf(moment));
    outcome.lines.insert(outcome.lines.end(), decision.said.begin(), decision.said.end());
    outcome.lines.insert(outcome.lines.end(), decision.saidAtEnd.begin(), decision.saidAtEnd.end());
    outcome.looks += decision.lookForOutput ? 1 : 0;
    outcome.end = decision.end;
    outcome.status = decision.status;
    // Moments after an ending are not fed in, so a case may list more of them than the watch
    // needs.
    if (decision.end != End::no) break;
  }
  return outcome;
}

// Compares the complete list of messages, so an extra, missing or reordered line fails a case as
// surely as a wrong status.
TEST(PlayWatch, EachWayAPlayEndsSaysWhatItSaysAndGivesItsStatus) {
  const std::string playingOn = "pulse (ALSA) at 48000 Hz, 1024 frames per buffer, latency 43 ms";
  const std::string lostLine =
      "tonvale: the audio output was lost (the sound server went away); waiting for it to come "
      "back";
  const std::string pausedLine =
      "tonvale: the audio output stopped taking samples (a suspended or busy sound server); "
      "waiting for it";
  const std::string interruptedLine =
      "tonvale: the audio output was interrupted during playback, so some of what it held may not "
      "have been heard";
  struct Case {
    const char* name;
    double seconds;  // -1: until stopped
    std::vector<Moment> moments;
    std::vector<std::string> lines;
    End end;
    int status;
  };
  // Durations in the messages run from the moment the trouble began: lost at 1 and changed at 3.5
  // gives 2.5 s. After a loss, a plain playing event does not count as a return; the 8 second play
  // lost at 1 is still given up at 9. A timed play that was interrupted ends with status 1 even
  // though it reaches its last frame.
  const std::vector<Case> cases = {
      {"timed end", 2, {{0, Event::playing}, {2, Event::finished}}, {}, End::afterStopping, 0},
      {"stop request",
       -1,
       {{0, Event::playing}, {3, Event::stop}},
       {"tonvale: playback stopped by SIGINT"},
       End::afterStopping,
       130},
      {"output lost and back, then stopped",
       -1,
       {{1, Event::lostNow}, {3.5, Event::changed}, {4, Event::stop}},
       {lostLine, "tonvale: the audio output is back after 2.5 s; playing on " + playingOn,
        "tonvale: playback stopped by SIGINT"},
       End::afterStopping,
       130},
      {"interrupted timed play",
       10,
       {{1, Event::lostNow}, {2, Event::changed}, {10, Event::finished}},
       {lostLine, "tonvale: the audio output is back after 1.0 s; playing on " + playingOn,
        interruptedLine},
       End::afterStopping,
       1},
      {"timed play paused and resumed",
       3,
       {{1, Event::paused}, {2.5, Event::finished}, {2.5, Event::playing}, {2.6, Event::finished}},
       {pausedLine, "tonvale: the audio output took samples again after 1.5 s", interruptedLine},
       End::afterStopping,
       1},
      {"a pause does not end a play that has no length",
       -1,
       {{1, Event::paused}, {100, Event::paused}, {101, Event::stop}},
       {pausedLine, "tonvale: the audio output took samples again after 100.0 s",
        "tonvale: playback stopped by SIGINT"},
       End::afterStopping,
       130},
      {"paused longer than the play was to last",
       3,
       {{1, Event::paused}, {6, Event::paused}, {6.1, Event::paused}},
       {pausedLine, "tonvale: the audio output took no samples for 5 s; playback ended"},
       End::now,
       1},
      {"lost longer than the play was to last",
       8,
       {{1, Event::lostNow}, {9, Event::playing}, {9.1, Event::playing}},
       {lostLine, "tonvale: the audio output did not come back within 8 s; playback ended"},
       End::now,
       1},
      {"lost with the stream abandoned",
       -1,
       {{1, Event::abandoned}},
       {"tonvale: the audio output was lost (the sound server went away); playback ended"},
       End::now,
       1},
      {"back at another rate",
       -1,
       {{1, Event::lostNow}, {2, Event::changed, 44100}},
       {lostLine,
        "tonvale: the audio output changed to pulse (ALSA) at 44100 Hz, 1024 frames per buffer, "
        "latency 43 ms, but the signals were set up for 48000 Hz; playback ended"},
       End::now,
       1},
      {"changed while playing",
       -1,
       {{1, Event::changed}, {2, Event::stop}},
       {"tonvale: the audio output changed; now playing on " + playingOn,
        "tonvale: playback stopped by SIGINT"},
       End::afterStopping,
       130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.seconds, c.moments);
    EXPECT_EQ(outcome.lines, c.lines);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.status, c.status);
  }
}

// A loop that sleeps until each step's wakeBy, with no notice arriving,
// still looks for a lost output on every turn of the retry schedule: every
// quarter second for ten seconds, then every second.
TEST(PlayWatch, ALoopThatSleepsUntilItsWakeStillLooksOnEveryTurn) {
  // No length, so no last frame can end the play while the output stays lost.
  PlayWatch watch(-1, kRate, -1);
  const PlayWatch::Clock::time_point start{};
  PlayDecision decision = watch.step(start, sightingOf({0, Event::lostNow}));
  std::vector<long> looks;  // milliseconds since the loss
  // Stops only because each wake time lies later than the one before. The bound is strict, so a
  // look due at exactly 13 s is not taken.
  while (decision.wakeBy < start + std::chrono::seconds(13)) {
    const PlayWatch::Clock::time_point now = decision.wakeBy;
    // The event is playing, without a change of output, so the watch must go on treating the
    // output as lost from what it remembers.
    decision = watch.step(now, sightingOf({0, Event::playing}));
    ASSERT_EQ(decision.end, End::no);
    // A wake may come without a look being asked for; only the looks are recorded.
    if (decision.lookForOutput) {
      looks.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    }
  }
  std::vector<long> expected;
  // Forty looks from 250 ms to 10 s, then two more at 11 s and 12 s.
  for (long ms = 250; ms <= 10'000; ms += 250) expected.push_back(ms);
  for (long ms = 11'000; ms <= 12'000; ms += 1000) expected.push_back(ms);
  EXPECT_EQ(looks, expected);
}

// Playing on, the loop sleeps until the play's last frame is due, or the
// next look at the pause flag, whichever comes first.
TEST(PlayWatch, TheWaitEndsWhenTheLastFrameIsDueOrThePauseIsLookedAt) {
  PlayWatch watch(static_cast<int64_t>(kRate), kRate, 1.0);
  const PlayWatch::Clock::time_point start{};
  PlaySighting seen = sightingOf({0, Event::playing});
  // 36000 of 48000 frames are played, so the remaining 12000 are due in 250 ms.
  seen.framesPlayed = static_cast<int64_t>(kRate * 0.75);
  EXPECT_EQ(watch.step(start, seen).wakeBy, start + std::chrono::milliseconds(250));
  // Same watch and same moment, but now a full second remains, so the pause look comes first. Both
  // expectations hold only if that interval is between 250 ms and 1 s.
  seen.framesPlayed = 0;
  EXPECT_EQ(watch.step(start, seen).wakeBy, start + PlayWatch::kPauseLookInterval);

  // Without a length there is no last frame to wait for, which leaves the pause look as the only
  // limit.
  PlayWatch endless(-1, kRate, -1);
  EXPECT_EQ(endless.step(start, seen).wakeBy, start + PlayWatch::kPauseLookInterval);
}

}  // namespace
}  // namespace tonvale::test
