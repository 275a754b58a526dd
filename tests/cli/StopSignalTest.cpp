#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

struct StopSignal {
  int number;
  const char* name;
};
constexpr StopSignal kStopSignals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

RunOptions stopWith(int signal, bool stallOutput = false) {
  RunOptions options;
  options.stopAfterSeconds = 0.5;
  options.stopSignal = signal;
  options.stallOutput = stallOutput;
  return options;
}

// Each stop signal ends a render with 128 plus its number, removes the
// temporary file, and leaves an earlier file under the target name as it was.
// Twelve hours would take minutes; the stop comes well before the end.
TEST(StopSignal, EachStopLeavesNoFileAndKeepsTheOldOne) {
  for (const StopSignal& stop : kStopSignals) {
    SCOPED_TRACE(stop.name);
    ScratchFolder folder;
    const auto path = folder / "long.wav";
    std::ofstream(path) << "the earlier file";
    const CommandResult result = runTonvale(
        {"render", path.string(), "--seconds", "43000", "--a", "sine"}, stopWith(stop.number));
    std::printf("%s: the render ended %.3f s after the stop\n", stop.name, result.secondsToExit);
    EXPECT_EQ(result.status, 128 + stop.number);
    EXPECT_EQ(result.err, std::string("tonvale: render stopped by ") + stop.name + "; " +
                              path.string() + " was not written\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"long.wav"});
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier file");
  }
}

// A stop that arrives while a write to a reader that has stalled is blocked
// still ends the render, and the message counts the frames that went out:
// those the pipe holds, which the test reads once the render has ended.
TEST(StopSignal, AStopEndsAWriteToAStalledPipe) {
  for (const bool wav : {false, true}) {
    for (const StopSignal& stop : kStopSignals) {
      SCOPED_TRACE(std::string(stop.name) + (wav ? " wav" : " raw"));
      std::vector<std::string> arguments{"render", "-", "--seconds", "43000", "--a", "sine"};
      if (wav) arguments.insert(arguments.end(), {"--type", "wav"});
      const CommandResult result = runTonvale(arguments, stopWith(stop.number, true));
      std::printf("%s%s: the render ended %.3f s after the stop\n", stop.name, wav ? " (wav)" : "",
                  result.secondsToExit);
      EXPECT_EQ(result.status, 128 + stop.number) << result.err;
      // Twelve hours of float pass 4 GiB: an RF64 header of 94 bytes.
      const size_t header = wav ? 94 : 0;
      ASSERT_GT(result.out.size(), header);
      const size_t frames = (result.out.size() - header) / 8;
      EXPECT_EQ(result.out.size(), header + frames * 8);  // whole frames only
      EXPECT_EQ(result.err, std::string("tonvale: render stopped by ") + stop.name + "; " +
                                std::to_string(frames) + " frames went to standard output\n");
    }
  }
}

}  // namespace
}  // namespace tonvale::test
