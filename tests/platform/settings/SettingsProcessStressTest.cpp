#include <gtest/gtest.h>
#include <unistd.h>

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
#include "tests/platform/settings/ChildProcess.h"
#include "tests/platform/settings/SaveLoopValues.h"

namespace tonvale {
namespace {

using test::Child;
using test::ChildOptions;
using test::readAll;
using test::spawn;
using test::TempFolder;
using test::waitFor;
using test::waitForOutput;

// Whether the child printed "ready" within the deadline.
bool waitForReady(const Child& child, std::chrono::seconds deadline) {
  if (!waitForOutput(child, deadline)) return false;
  char line[6];
  return ::read(child.out, line, sizeof line) == sizeof line;
}

uint32_t testSeed() {
  if (const char* given = std::getenv("TONVALE_TEST_SEED")) {
    return static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
  }
  return std::random_device{}();
}

// The temporaries of a save in the folder.
std::vector<std::string> temporariesIn(const TempFolder& folder) {
  std::vector<std::string> found;
  for (const std::string& name : folder.names()) {
    if (name.starts_with("settings.json.tmp-")) found.push_back(name);
  }
  return found;
}

// However the saves are written, with no name until they are whole or under a
// named temporary (a file system without unnamed files), a kill at any moment
// leaves the file one whole save; a temporary a kill left (only a named one,
// or a whole save caught between its name and the rename) is gone once the
// next saver has started, so at most the last kill's stays.
TEST(SettingsProcessStress, KilledAtRandomMomentsTheFileIsAlwaysOneWholeSave) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("TONVALE_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to twice the time one save takes here, so the kills land in every
  // step of a save: writing, flushing, renaming, and between saves.
  std::uniform_int_distribution<int> killAfterMicroseconds(0, 8000);

  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
    ChildOptions options;
    options.refuseUnnamedFiles = named;
    TempFolder folder;
    const std::string path = folder.file("settings.json");
    PosixFileSystem fileSystem;
    constexpr int kKills = 200;
    int32_t lastSave = 0;
    int killsAfterANewSave = 0;
    int killsThatLeftATemporary = 0;
    std::vector<std::string> leftByTheLastKill;
    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
      SCOPED_TRACE("kill " + std::to_string(kill + 1));
      const Child child = spawn({TONVALE_SETTINGS_SAVER, "loop", path}, options);
      ASSERT_TRUE(waitForReady(child, std::chrono::seconds(60))) << "the saver did not start";
      // The new saver may have begun a save of its own by now; those of the
      // one before must be gone.
      for (const std::string& name : leftByTheLastKill) {
        EXPECT_FALSE(test::exists(folder.file(name))) << name << " outlived the next start";
      }
      std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicroseconds(random)));
      ::kill(child.pid, SIGKILL);
      EXPECT_EQ(waitFor(child), 128 + SIGKILL)
          << "the saver stopped by itself: " << readAll(child.err);
      ::close(child.out);
      ::close(child.err);
      leftByTheLastKill = temporariesIn(folder);
      EXPECT_LE(leftByTheLastKill.size(), 1u) << "more than the one save the kill cut short";
      killsThatLeftATemporary += leftByTheLastKill.empty() ? 0 : 1;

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
    // One more start clears what the last kill left.
    const Child last = spawn({TONVALE_SETTINGS_SAVER, "load", path}, options);
    EXPECT_EQ(waitFor(last), 0) << readAll(last.err);
    ::close(last.out);
    ::close(last.err);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.json"});
    // The figures for the closing note: how far the saves went, how many
    // kills interrupted a child that had completed a save of its own, and how
    // many left a temporary for the next start to remove.
    std::printf("%s: %d kills, %d after a new save, %d saves in all, %d left a temporary\n",
                named ? "named temporaries" : "unnamed files", kKills, killsAfterANewSave, lastSave,
                killsThatLeftATemporary);
    EXPECT_GT(killsAfterANewSave, kKills / 4) << "the kills hardly ever let a save finish";
  }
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
    ChildOptions options;
    options.ignoreFileSizeSignal = true;
    const Child child = spawn({"prlimit", "--fsize=" + std::to_string(limit), "--",
                               TONVALE_SETTINGS_SAVER, "grow", path, "100000"},
                              options);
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
