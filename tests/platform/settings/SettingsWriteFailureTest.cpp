#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/SettingsStore.h"
#include "tests/platform/FaultyFileSystem.h"
#include "tests/platform/TempFolder.h"

namespace tonvale {
namespace {

using test::FaultyFileSystem;
using test::TempFolder;
using Step = FaultyFileSystem::Step;

class SettingsWriteFailure : public testing::Test {
 protected:
  SettingsWriteFailure() : fileSystem_(std::make_shared<FaultyFileSystem>()) {
    SettingsStore::Options options;
    options.saveDelay = std::chrono::hours(1);
    options.fileSystem = fileSystem_;
    store_ = std::make_unique<SettingsStore>(path(), options);
    // The previous save, which every failure below must leave readable.
    store_->setFloat(440.0f, "PeriodicFrequencyAKey");
    store_->setInteger(1, "SweepTypeKey");
    EXPECT_TRUE(store_->synchronize());
    previous_ = test::readBytes(path());
  }

  std::string path() const { return folder_.file("settings.json"); }

  // The file as a fresh store finds it.
  void expectPreviousFileReadable() {
    EXPECT_EQ(test::readBytes(path()), previous_);
    SettingsStore reader(path());
    EXPECT_EQ(reader.floatForKey("PeriodicFrequencyAKey"), 440.0f);
    EXPECT_EQ(reader.integerForKey("SweepTypeKey"), 1);
    EXPECT_TRUE(reader.loadProblem().empty()) << reader.loadProblem();
  }

  TempFolder folder_;
  std::shared_ptr<FaultyFileSystem> fileSystem_;
  std::unique_ptr<SettingsStore> store_;
  std::string previous_;
};

struct FailureCase {
  Step step;
  const char* reported;  // the step's name in the message
};

TEST_F(SettingsWriteFailure, FailureAtAnyStepKeepsThePreviousFileAndTheValues) {
  const FailureCase cases[] = {
      {Step::kMakeDirectories, "create folder"},
      {Step::kCreate, "create temporary file"},
      {Step::kWrite, "write"},
      {Step::kSync, "flush to disk"},
      {Step::kClose, "close"},
      {Step::kRename, "replace"},
  };
  int value = 2;
  // With no name until the save is whole, and through a named temporary where
  // the file system has no unnamed files.
  for (const bool named : {false, true}) {
    fileSystem_->refuseUnnamedFiles = named;
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(c.reported) + (named ? ", named temporary" : ", unnamed file"));
      fileSystem_->failing = c.step;
      testing::internal::CaptureStderr();
      // Two failed saves in a row: the second is not reported again.
      store_->setInteger(value, "SweepTypeKey");
      EXPECT_FALSE(store_->synchronize());
      store_->setInteger(value + 1, "SweepTypeKey");
      EXPECT_FALSE(store_->synchronize());
      const std::string logged = testing::internal::GetCapturedStderr();
      EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
      EXPECT_NE(logged.find(std::string("(") + c.reported + ":"), std::string::npos) << logged;
      EXPECT_NE(logged.find(path()), std::string::npos) << logged;

      expectPreviousFileReadable();
      EXPECT_EQ(folder_.names(), std::vector<std::string>{"settings.json"})
          << "a temporary file was left behind";
      EXPECT_EQ(store_->integerForKey("SweepTypeKey"), value + 1) << "the value was not kept";

      // The next try, once the disk works again, saves what was kept; the
      // previous file then stands for the next case.
      fileSystem_->failing = Step::kNone;
      store_->setInteger(1, "SweepTypeKey");
      EXPECT_TRUE(store_->synchronize());
      EXPECT_EQ(SettingsStore(path()).integerForKey("SweepTypeKey"), 1);
      value += 2;
    }
  }
}

TEST_F(SettingsWriteFailure, DiskFullAfterAnyNumberOfBytesKeepsThePreviousFile) {
  store_->setObject("a longer value, so the new file has more bytes than the old", "Text");
  fileSystem_->failing = Step::kWrite;
  testing::internal::CaptureStderr();
  // Room for 0, 1, 2 ... bytes, until the whole new file fits.
  long written = 0;
  for (;; ++written) {
    SCOPED_TRACE("disk full after " + std::to_string(written) + " bytes");
    fileSystem_->bytesBeforeWriteFailure = written;
    store_->setInteger(static_cast<int32_t>(written), "SweepDurationKey");
    if (store_->synchronize()) break;
    expectPreviousFileReadable();
    if (HasFailure() || written > 100000) break;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GT(written, static_cast<long>(previous_.size()));
  EXPECT_EQ(SettingsStore(path()).integerForKey("SweepDurationKey"), written);
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsWriteFailure, CrashMidWriteLeavesThePreviousFileReadable) {
  // A crash is a failure with no clean-up: a named temporary file stays. A
  // file with no name leaves nothing, but for the moment between its naming
  // and the rename (a crash at the close), which the next start clears.
  fileSystem_->keepTemporaryFiles = true;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "unnamed file");
    fileSystem_->refuseUnnamedFiles = named;
    for (Step step : {Step::kWrite, Step::kSync, Step::kRename, Step::kClose}) {
      fileSystem_->failing = step;
      fileSystem_->bytesBeforeWriteFailure = 10;
      store_->setInteger(7, "SweepTypeKey");
      testing::internal::CaptureStderr();
      store_->synchronize();
      testing::internal::GetCapturedStderr();
      expectPreviousFileReadable();
      if (!named && step != Step::kClose) {
        EXPECT_EQ(folder_.names(), std::vector<std::string>{"settings.json"});
      }
    }
    EXPECT_GT(folder_.names().size(), 1u) << "the crash was not simulated";
    for (const std::string& name : folder_.names()) {
      if (name != "settings.json") std::filesystem::remove(folder_.file(name));
    }
  }
}

TEST_F(SettingsWriteFailure, FolderFlushFailureReportsButTheNewFileIsWhole) {
  fileSystem_->failing = Step::kSyncDirectory;
  store_->setInteger(3, "SweepTypeKey");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store_->synchronize()) << "durability not confirmed";
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("flush folder"), std::string::npos) << logged;
  EXPECT_EQ(SettingsStore(path()).integerForKey("SweepTypeKey"), 3);
  fileSystem_->failing = Step::kNone;
  EXPECT_TRUE(store_->synchronize()) << "the kept values were not saved again";
}

TEST_F(SettingsWriteFailure, DestructionSavesWhatAFailedSaveKept) {
  fileSystem_->failing = Step::kRename;
  store_->setInteger(9, "SweepTypeKey");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store_->synchronize());
  testing::internal::GetCapturedStderr();
  fileSystem_->failing = Step::kNone;
  store_.reset();
  EXPECT_EQ(SettingsStore(path()).integerForKey("SweepTypeKey"), 9);
}

}  // namespace
}  // namespace tonvale
