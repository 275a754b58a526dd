#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/SettingsStore.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/settings/SaveLoopValues.h"

namespace tonvale {
namespace {

using test::TempFolder;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
  int err = -1;  // its standard error
};

// Starts `argv` with both output streams on pipes. `ignoreFileSizeSignal`
// makes the child (and what it executes) ignore SIGXFSZ, so that a write past
// the file size limit fails with EFBIG instead of killing the writer.
Child spawn(std::vector<std::string> argv, bool ignoreFileSizeSignal = false) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (ignoreFileSizeSignal) std::signal(SIGXFSZ, SIG_IGN);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  return {pid, out[0], err[0]};
}

// Everything the stream says until the writer closes it.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

// The exit status, or 128 plus the signal that ended the child.
int waitFor(const Child& child) {
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the child printed "ready" within the deadline.
bool waitForReady(const Child& child, std::chrono::seconds deadline) {
  pollfd ready{child.out, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(deadline.count() * 1000)) != 1) return false;
  char line[6];
  return ::read(child.out, line, sizeof line) == sizeof line;
}

uint32_t testSeed() {
  if (const char* given = std::getenv("TONVALE_TEST_SEED")) {
    return static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
  }
  return std::random_device{}();
}

TEST(SettingsProcessStress, KilledAtRandomMomentsTheFileIsAlwaysOneWholeSave) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("TONVALE_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to twice the time one save takes here, so the kills land in every
  // step of a save: writing, flushing, renaming, and between saves.
  std::uniform_int_distribution<int> killAfterMicroseconds(0, 8000);

  TempFolder folder;
  const std::string path = folder.file("settings.json");
  PosixFileSystem fileSystem;
  constexpr int kKills = 200;
  int32_t lastSave = 0;
  int killsAfterANewSave = 0;
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill + 1));
    const Child child = spawn({TONVALE_SETTINGS_SAVER, "loop", path});
    ASSERT_TRUE(waitForReady(child, std::chrono::seconds(60))) << "the saver did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicroseconds(random)));
    ::kill(child.pid, SIGKILL);
    EXPECT_EQ(waitFor(child), 128 + SIGKILL)
        << "the saver stopped by itself: " << readAll(child.err);
    ::close(child.out);
    ::close(child.err);

    if (!test::exists(path)) {
      ASSERT_EQ(lastSave, 0) << "the file vanished";
      continue;
    }
    const SettingsFileContents contents = readSettingsFile(fileSystem, path);
    ASSERT_EQ(contents.damage, "") << "the file does not parse";
    const auto number = contents.values.find("SaveNumber");
    ASSERT_NE(number, contents.values.end());
    const auto save = number->second.get<int32_t>();
    ASSERT_GE(save, lastSave) << "an older save came back";
    ASSERT_EQ(test::readBytes(path), settingsFileText(test::saveLoopValues(save)))
        << "the file is not save " << save << " as it was written";
    killsAfterANewSave += save > lastSave ? 1 : 0;
    lastSave = save;
  }
  const auto names = folder.names();
  const auto leftovers = std::count_if(names.begin(), names.end(), [](const std::string& name) {
    return name.starts_with("settings.json.tmp-");
  });
  EXPECT_EQ(names.size() - static_cast<size_t>(leftovers), 1u) << "a file was set aside as damaged";
  // The figures for the closing note: how far the saves went, and how many
  // kills interrupted a child that had completed a save of its own.
  std::printf("%d kills, %d after a new save, %d saves in all, %ld temporary files left\n", kKills,
              killsAfterANewSave, lastSave, static_cast<long>(leftovers));
  EXPECT_GT(killsAfterANewSave, kKills / 4) << "the kills hardly ever let a save finish";
}

TEST(SettingsProcessStress, SaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  {
    SettingsStore store(path);
    store.setFloat(440.0f, "PeriodicFrequencyAKey");
    ASSERT_TRUE(store.synchronize());
  }
  const std::string previous = test::readBytes(path);
  // No byte may be written; a limit inside the first block; one past the old
  // file's size; one that lets many writes through first.
  for (const size_t limit : {size_t{0}, size_t{1}, previous.size() + 1, size_t{65536}}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const Child child = spawn({"prlimit", "--fsize=" + std::to_string(limit), "--",
                               TONVALE_SETTINGS_SAVER, "grow", path, "100000"},
                              /*ignoreFileSizeSignal=*/true);
    ::close(child.out);
    const std::string logged = readAll(child.err);
    EXPECT_EQ(waitFor(child), 3) << "the save did not report its failure: " << logged;
    EXPECT_NE(logged.find("could not save the settings to " + path + " (write: File too large)"),
              std::string::npos)
        << logged;
    EXPECT_EQ(test::readBytes(path), previous) << "the old file changed";
    EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.json"})
        << "a temporary file was left behind";
  }
  // Without the limit the same save goes through: the limit was the cause.
  const Child child = spawn({TONVALE_SETTINGS_SAVER, "grow", path, "100000"});
  ::close(child.out);
  const std::string logged = readAll(child.err);
  EXPECT_EQ(waitFor(child), 0) << logged;
  EXPECT_EQ(SettingsStore(path).objectForKey("Payload"), std::string(100000, 'g'));
}

}  // namespace
}  // namespace tonvale
