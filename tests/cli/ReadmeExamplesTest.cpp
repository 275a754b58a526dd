#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

// The command lines of the README's shell examples that call tonvale, each
// with its continuation lines joined.
std::vector<std::string> readmeCommands() {
  std::ifstream readme(std::string(TONVALE_SOURCE_DIR) + "/README.md");
  std::vector<std::string> commands;
  bool inShell = false;
  bool continued = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("```")) {
      inShell = line == "```sh";
      continued = false;
      continue;
    }
    if (!inShell) continue;
    if (continued) {
      commands.back() += "\n" + line;
    } else if (line.starts_with("tonvale ")) {
      commands.push_back(line);
    } else {
      continue;
    }
    continued = !line.empty() && line.back() == '\\';
  }
  return commands;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Every example runs exactly as typed, with tonvale installed as the README
// says (here into a scratch prefix rather than ~/.local), and prints no
// warning or error: only what it reports of its work. The play examples play
// into the test audio server that scripts/test.sh starts (without one they
// are left out); one that plays until Ctrl-C gets its Ctrl-C. Those of
// tonvale ctl are left to the tests of the window.
TEST(Readme, EveryExampleRunsAsTyped) {
  ScratchFolder prefix;
  const CommandResult install =
      runProgram({"cmake", "--install", TONVALE_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const auto installed = prefix / "bin" / "tonvale";
  ASSERT_TRUE(std::filesystem::exists(installed));
  EXPECT_EQ(runProgram({installed.string(), "--version"}).out,
            std::string("tonvale ") + TONVALE_VERSION + "\n");

  const std::string server = environmentValue("TONVALE_TEST_PULSE_SERVER");
  const std::vector<std::string> commands = readmeCommands();
  EXPECT_GE(commands.size(), 10u);
  ScratchFolder work;
  for (const std::string& command : commands) {
    // tonvale ctl drives an open window; its own tests start one on a bus of
    // their own, where this would reach the user's session bus.
    if (command.starts_with("tonvale ctl ")) continue;
    const bool plays = command.starts_with("tonvale play");
    if (plays && server.empty()) {
      std::printf("left out, no test audio server: %s\n", command.c_str());
      continue;
    }
    RunOptions options;
    const bool untilStopped = plays && command.find("--seconds") == std::string::npos;
    if (untilStopped) options.stopAfterSeconds = 2.0;
    // The ALSA plugins that PortAudio loads leak, as the play tests explain.
    const std::string environment =
        plays ? "export PULSE_SERVER='" + server + "' ASAN_OPTIONS=detect_leaks=0; " : "";
    // exec: the stop goes to tonvale itself, as a Ctrl-C would.
    std::string script = environment;
    script += "export PATH='" + (prefix / "bin").string() + "':\"$PATH\"; ";
    script += "cd '" + work.path().string() + "' && ";
    script += (untilStopped ? "exec " : "") + command;
    const CommandResult result = runProgram({"bash", "-o", "pipefail", "-c", script}, options);
    EXPECT_EQ(result.status, untilStopped ? 130 : 0) << command << "\n" << result.err;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("tonvale:")) continue;
      // A loaded machine may let the output run dry once: that is the
      // machine's doing, which the underflow test watches, not the example's.
      const bool reports = line.starts_with("tonvale: wrote ") ||
                           line.starts_with("tonvale: levels: ") ||
                           line.starts_with("tonvale: playing on ") ||
                           line == "tonvale: playback stopped by SIGINT" ||
                           line.find(" buffer underflow") != std::string::npos;
      EXPECT_TRUE(reports) << command << "\n" << line;
    }
  }
}

}  // namespace
}  // namespace tonvale::test
