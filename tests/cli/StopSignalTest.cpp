#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

struct StopSignal {
  int number;
  std::string name;
};
// The signals of a terminal, a desktop and a shell's kill.
const std::vector<StopSignal>& commonStopSignals() {
  static const std::vector<StopSignal> signals = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  return signals;
}
// Every signal whose default action ends a process and that a process may
// take: besides those three, the stops of a pipe, a timer, a limit or a user.
const std::vector<StopSignal>& everyStopSignal() {
  static const std::vector<StopSignal> signals = [] {
    std::vector<StopSignal> all = commonStopSignals();
    all.insert(all.end(), {{SIGQUIT, "SIGQUIT"},
                           {SIGPIPE, "SIGPIPE"},
                           {SIGALRM, "SIGALRM"},
                           {SIGUSR1, "SIGUSR1"},
                           {SIGUSR2, "SIGUSR2"},
                           {SIGXCPU, "SIGXCPU"},
                           {SIGXFSZ, "SIGXFSZ"},
                           {SIGVTALRM, "SIGVTALRM"},
                           {SIGPROF, "SIGPROF"},
                           {SIGPOLL, "SIGPOLL"},
                           {SIGPWR, "SIGPWR"},
                           {SIGSTKFLT, "SIGSTKFLT"},
                           {SIGRTMIN, "SIGRTMIN"},
                           {SIGRTMAX, "SIGRTMIN+" + std::to_string(SIGRTMAX - SIGRTMIN)}});
    return all;
  }();
  return signals;
}

RunOptions stopWith(int signal, bool stallOutput = false) {
  RunOptions options;
  options.stopAfterSeconds = 0.5;
  options.stopSignal = signal;
  options.stallOutput = stallOutput;
  return options;
}

// How the render's file is written: with no name until it is whole, or
// under a named temporary, as where the file system has no unnamed files.
struct Writing {
  bool refuseUnnamedFiles;
  const char* name;
};
constexpr Writing kWritings[] = {{false, "unnamed file"}, {true, "named temporary"}};

// Each stop signal ends a render with 128 plus its number, removes the
// temporary file, and leaves an earlier file under the target name as it was,
// however the file is written. Twelve hours would take minutes; the stop
// comes well before the end.
TEST(StopSignal, EachStopLeavesNoFileAndKeepsTheOldOne) {
  for (const Writing& writing : kWritings) {
    for (const StopSignal& stop : everyStopSignal()) {
      SCOPED_TRACE(stop.name + ", " + writing.name);
      ScratchFolder folder;
      const auto path = folder / "long.wav";
      std::ofstream(path) << "the earlier file";
      RunOptions options = stopWith(stop.number);
      options.stopAfterSeconds = 0.3;
      options.refuseUnnamedFiles = writing.refuseUnnamedFiles;
      const CommandResult result =
          runTonvale({"render", path.string(), "--seconds", "43000", "--a", "sine"}, options);
      std::printf("%s, %s: the render ended %.3f s after the stop\n", stop.name.c_str(),
                  writing.name, result.secondsToExit);
      EXPECT_EQ(result.status, 128 + stop.number);
      EXPECT_EQ(result.err, "tonvale: render stopped by " + stop.name + "; " + path.string() +
                                " was not written\n");
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"long.wav"});
      std::ifstream kept(path);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier file");
    }
  }
}

// SIGKILL cannot be handled: a file with no name leaves nothing all the
// same. A named temporary does stay, and the next render of the target
// removes it.
TEST(StopSignal, SigkillLeavesNothingOrWhatTheNextRenderRemoves) {
  for (const Writing& writing : kWritings) {
    SCOPED_TRACE(writing.name);
    ScratchFolder folder;
    const auto path = folder / "long.wav";
    std::ofstream(path) << "the earlier file";
    RunOptions options = stopWith(SIGKILL);
    options.refuseUnnamedFiles = writing.refuseUnnamedFiles;
    const CommandResult killed =
        runTonvale({"render", path.string(), "--seconds", "43000", "--a", "sine"}, options);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    const std::vector<std::string> left = folder.entries();
    if (writing.refuseUnnamedFiles) {
      ASSERT_EQ(left.size(), 2u) << "no named temporary was written";
      EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(\.long\.wav\.tonvale-[A-Za-z0-9]{6})")))
          << left[0];
    } else {
      EXPECT_EQ(left, std::vector<std::string>{"long.wav"});
    }
    const CommandResult next =
        runTonvale({"render", path.string(), "--frames", "10", "--a", "sine", "-q"}, options);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"long.wav"});
    EXPECT_EQ(readAudioFile(path).samples.size(), 20u);
  }
}

// A reader that goes away (head, a closed player) sends SIGPIPE: a stop like
// the others, with what went out counted.
TEST(StopSignal, AReaderThatGoesAwayStopsTheRender) {
  const CommandResult result =
      runProgram({"bash", "-c",
                  "\"$0\" render - --seconds 43000 --a sine | head -c 80000 > /dev/null; "
                  "echo \"status ${PIPESTATUS[0]}\" >&2",
                  TONVALE_BINARY});
  const std::regex stopped(
      "tonvale: render stopped by SIGPIPE; [0-9]+ frames went to standard output\nstatus 141\n");
  EXPECT_TRUE(std::regex_match(result.err, stopped)) << result.err;
}

// A stop that arrives while a write to a reader that has stalled is blocked
// still ends the render, and the message counts the frames that went out:
// those the pipe holds, which the test reads once the render has ended.
TEST(StopSignal, AStopEndsAWriteToAStalledPipe) {
  for (const bool wav : {false, true}) {
    for (const StopSignal& stop : commonStopSignals()) {
      SCOPED_TRACE(stop.name + (wav ? " wav" : " raw"));
      std::vector<std::string> arguments{"render", "-", "--seconds", "43000", "--a", "sine"};
      if (wav) arguments.insert(arguments.end(), {"--type", "wav"});
      const CommandResult result = runTonvale(arguments, stopWith(stop.number, true));
      std::printf("%s%s: the render ended %.3f s after the stop\n", stop.name.c_str(),
                  wav ? " (wav)" : "", result.secondsToExit);
      EXPECT_EQ(result.status, 128 + stop.number) << result.err;
      // Twelve hours of float pass 4 GiB: an RF64 header of 94 bytes.
      const size_t header = wav ? 94 : 0;
      ASSERT_GT(result.out.size(), header);
      const size_t frames = (result.out.size() - header) / 8;
      EXPECT_EQ(result.out.size(), header + frames * 8);  // whole frames only
      EXPECT_EQ(result.err, "tonvale: render stopped by " + stop.name + "; " +
                                std::to_string(frames) + " frames went to standard output\n");
    }
  }
}

}  // namespace
}  // namespace tonvale::test
