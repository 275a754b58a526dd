/*
 * Drives a real SignalRig through PlaySignalTarget with text commands and looks at what the
 * generators do. The first test renders one rig set up by command-line options and one started
 * idle and switched on by commands, and demands identical samples. The second changes a rig that
 * is already playing and reads the generators directly, then checks that the target's answers
 * follow them when a sweep ends or everything is stopped.
 */
#include "cli/PlaySignalTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ControlCommand.h"
#include "tests/control/OptionParse.h"

namespace tonvale::test {
namespace {

constexpr double kRate = 48000.0;

// Returns all of channel 1 followed by all of channel 2, so one vector comparison covers both. For
// 9000 frames the loop asks for 27 blocks of 333 and a last one of 9.
std::vector<int32_t> renderFrames(cli::SignalRig& rig, int frames) {
  std::vector<int32_t> channel1(static_cast<size_t>(frames));
  std::vector<int32_t> channel2(static_cast<size_t>(frames));
  // Odd blocks, as a device asks for them.
  for (int done = 0; done < frames;) {
    const int block = std::min(frames - done, 333);
    rig.render(channel1.data() + done, channel2.data() + done, block, 1);
    done += block;
  }
  channel1.insert(channel1.end(), channel2.begin(), channel2.end());
  return channel1;
}

// The assertion ends only this function: after a refused line the remaining lines are skipped, but
// the calling test carries on with the failure recorded.
void run(control::ControlTarget& target, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const control::Answer answer = control::runCommand(line, target);
    ASSERT_FALSE(answer.refused) << line << ": " << answer.text;
  }
}

struct RemoteStart {
  std::string name;
  std::vector<std::string> options;  // the command line, switch-ons included
  std::vector<std::string> setUp;    // the same settings without the switch-ons
  std::vector<std::string> commands;
};

// A signal switched on by a command starts exactly as the command line starts
// it: the same samples, to the last bit.
TEST(PlaySignalTarget, ASignalSwitchedOnRemotelyStartsAsTheCommandLineStartsIt) {
  // The wave of A and the random kind are set by no command, so those rows also rely on the
  // defaults being sine and random.
  const std::vector<RemoteStart> table = {
      {"sine A",
       {"--a", "sine", "--a-freq", "997", "--a-level", "-6dB", "--a-pan", "-30"},
       {"--a-freq", "997", "--a-level", "-6dB", "--a-pan", "-30"},
       {"on a"}},
      {"triangle B alone",
       {"--b", "triangle", "--b-freq", "1500", "--b-level", "40"},
       {"--b-freq", "1500", "--b-level", "40"},
       {"set b.wave triangle", "on b"}},
      {"MLS",
       {"--noise", "mls", "--mls-order", "12", "--noise-filter", "pink", "--noise-level", "70"},
       {"--mls-order", "12", "--noise-filter", "pink", "--noise-level", "70"},
       {"set noise.kind mls", "on noise"}},
      {"pseudo-random",
       {"--noise", "psrand", "--psrand-length", "4800"},
       {"--psrand-length", "4800"},
       {"set noise.kind psrand", "on noise"}},
      {"random", {"--noise", "random", "--noise-pan", "50"}, {"--noise-pan", "50"}, {"on noise"}},
      {"log sweep",
       {"--sweep", "--sweep-from", "20", "--sweep-to", "20k", "--sweep-type", "log",
        "--sweep-seconds", "0.05", "--sweep-once", "--sweep-level", "50"},
       {"--sweep-from", "20", "--sweep-to", "20k", "--sweep-type", "log", "--sweep-seconds", "0.05",
        "--sweep-once", "--sweep-level", "50"},
       {"on sweep"}},
  };
  for (const RemoteStart& start : table) {
    cli::SignalRig byOptions(parsedSignals(start.options), kRate);
    const cli::SignalOptions idle = parsedSignals(start.setUp);
    cli::SignalRig byCommands(idle, kRate, true);
    // The target gets the same idle options and rate as its rig, so the settings it reports and
    // the generators start in agreement.
    cli::PlaySignalTarget target(byCommands, idle, kRate);
    run(target, start.commands);
    // 9000 frames run past the repeats and the end: the order 12 MLS has 4095 values, the
    // pseudo-random sequence 4800, and the single sweep lasts 0.05 s, which is 2400 samples.
    EXPECT_EQ(renderFrames(byCommands, 9000), renderFrames(byOptions, 9000)) << start.name;
  }
}

// Changes reach the generators at once, as the options would have set them.
TEST(PlaySignalTarget, ChangesReachTheGenerators) {
  const cli::SignalOptions options = parsedSignals(
      {"--a", "sine", "--noise", "mls", "--sweep", "--sweep-samples", "480", "--sweep-once"});
  cli::SignalRig rig(options, kRate, true);
  cli::PlaySignalTarget target(rig, options, kRate);
  // These refer to the rig's own generators and are read after every batch of commands, so a
  // change has to act on the existing objects, not put new ones in their place.
  const ZEBPeriodicSignal& periodic = *rig.periodicSignal();
  const ZEBNoiseSignal& noise = *rig.noiseSignal();

  run(target, {"set a.freq 440", "set a.level 50%", "set b.phase 90", "set mls.order 10"});
  EXPECT_EQ(periodic.fundamentalFrequency(), 440.0);
  EXPECT_EQ(periodic.signalAmplitude(), 0.5);
  // The generator holds the phase in cycles: 90 of 360 degrees is 0.25.
  EXPECT_EQ(periodic.initialPhaseB(), 0.25);
  // The generator's length setting counts from order 5, the smallest accepted, so order 10 is 5.
  EXPECT_EQ(noise.sequenceLengthMLS(), 10 - 5);
  EXPECT_NE(noise.runningStateMLS(), 0) << "the MLS plays on at its new order";
  EXPECT_EQ(noise.currentLengthMLS(), 1u << 5) << "32 words hold the 1023 values of order 10";

  // The noise is on while its kind changes, so the MLS has to stop and the pseudo-random sequence
  // start without another on command. The level goes to the new kind: -20 dB is 10^(-20/20) = 0.1.
  run(target, {"set noise.kind psrand", "set noise.level -20dB"});
  EXPECT_EQ(noise.runningStateMLS(), 0);
  EXPECT_NE(noise.runningStatePsRand(), 0);
  EXPECT_EQ(noise.signalAmplitudePsRand(), 0.1);

  // The single sweep of 480 samples ends by itself, and get says so.
  EXPECT_EQ(control::runCommand("get sweep", target).text, "on");
  (void)renderFrames(rig, 2000);
  EXPECT_EQ(control::runCommand("get sweep", target).text, "off");

  run(target, {"stop-all"});
  for (const std::string signal : {"a", "b", "noise", "sweep"})
    EXPECT_EQ(control::runCommand("get " + signal, target).text, "off") << signal;
  // Asks the generators themselves as well, since a settings record that says off would not prove
  // that they stopped.
  EXPECT_FALSE(periodic.runningState() != 0 || periodic.runningState2());
  EXPECT_FALSE(noise.runningState() != 0 || noise.runningStateMLS() != 0 ||
               noise.runningStatePsRand() != 0 || rig.sweptSine()->runningState() != 0);
}

}  // namespace
}  // namespace tonvale::test
