#include <gtest/gtest.h>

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
    if (line.rfind("```", 0) == 0) {
      inShell = line == "```sh";
      continued = false;
      continue;
    }
    if (!inShell) continue;
    if (continued) {
      commands.back() += "\n" + line;
    } else if (line.rfind("tonvale ", 0) == 0) {
      commands.push_back(line);
    } else {
      continue;
    }
    continued = !line.empty() && line.back() == '\\';
  }
  return commands;
}

// Every example runs exactly as typed, with tonvale installed as the README
// says (here into a scratch prefix rather than ~/.local), and prints no
// warning or error: only the summary of what it wrote.
TEST(Readme, EveryExampleRunsAsTyped) {
  ScratchFolder prefix;
  const CommandResult install =
      runProgram({"cmake", "--install", TONVALE_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const auto installed = prefix / "bin" / "tonvale";
  ASSERT_TRUE(std::filesystem::exists(installed));
  EXPECT_EQ(runProgram({installed.string(), "--version"}).out,
            std::string("tonvale ") + TONVALE_VERSION + "\n");

  const std::vector<std::string> commands = readmeCommands();
  EXPECT_GE(commands.size(), 8u);
  ScratchFolder work;
  for (const std::string& command : commands) {
    const CommandResult result =
        runProgram({"bash", "-o", "pipefail", "-c",
                    "export PATH='" + (prefix / "bin").string() + "':\"$PATH\"; cd '" +
                        work.path().string() + "' && " + command});
    EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("tonvale:", 0) == 0) {
        EXPECT_EQ(line.rfind("tonvale: wrote ", 0), 0u) << command << "\n" << line;
      }
    }
  }
}

}  // namespace
}  // namespace tonvale::test
