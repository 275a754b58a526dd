#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/settings/SettingsLock.h"
#include "platform/settings/SettingsValue.h"

namespace tonvale {

// The key-value store of the desktop app's settings, kept in one JSON file.
//
// Registered defaults answer for keys never written and are never stored. A
// written value reads back at once; the store saves itself about a second after
// the last change (so a slider drag does not write the disk at every step and a
// crash loses at most that moment), at synchronize() and when destroyed. Every
// save replaces the whole file atomically, so the file on disk is always one
// complete save; two processes saving the same file never mix, the last save
// wins. A failed save says so once on standard error and keeps the values for
// the next try.
//
// A file that cannot be used (empty, cut short, not JSON, unreadable, not a
// regular file, larger than kLargestSettingsFile) is never fatal: it is moved
// aside (see setAsideDamagedFile), the defaults apply, one line on standard
// error says so, and loadProblem() keeps that message for the app to show.
// Loading never blocks: a FIFO or a device at the path is not read. A path
// whose folders cannot be reached (one is a file) says which, and nothing is
// saved. A stored value of another kind than its key's registered default
// reads the default; the other keys keep their values.
//
// A settings file that is a symbolic link is read and saved where the link
// points, and keeps its permission bits (see writeFileAtomically); loading
// removes the temporaries that a save stopped half-way in an earlier process
// left beside it.
//
// Every method may be called from any thread but the render thread; the store
// saves from a small thread of its own.
class SettingsStore {
 public:
  struct Options {
    // How long after the last change the store saves itself.
    std::chrono::milliseconds saveDelay{1000};
    // The file operations; the real file system when null.
    std::shared_ptr<FileSystem> fileSystem;
    // The wall clock that names a set-aside damaged file; time() when empty.
    std::function<std::time_t()> wallClock;
    // Saves only while no other exclusive store holds the file's folder (see
    // SettingsLock): the desktop app's, so that a second one cannot overwrite
    // the first one's settings unseen. Its saveProblem() says so.
    bool exclusive = false;
  };

  // Loads `path` at once. An empty path keeps the settings in memory only.
  explicit SettingsStore(std::string path);
  SettingsStore(std::string path, Options options);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  // Saves what has not been saved yet.
  ~SettingsStore();

  // The one shared store of the process, made on first use on
  // defaultSettingsPath(). The command line never uses it.
  static SettingsStore& standard();

  // Later registrations of a key replace earlier ones; nothing is written.
  void registerDefaults(const SettingsDictionary& defaults);

  // The written value, else the registered default, else 0 / false / null; the
  // readings follow settingsInteger, settingsFloat and settingsBool.
  int32_t integerForKey(std::string_view key) const;
  float floatForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  SettingsValue objectForKey(std::string_view key) const;

  void setInteger(int32_t value, std::string_view key);
  // Kept at single precision: the float, widened exactly to a double.
  void setFloat(float value, std::string_view key);
  // A null value removes the key, so it reads its default again.
  void setObject(SettingsValue value, std::string_view key);

  // Saves now if anything changed since the last save; true when the file holds
  // every value written so far.
  bool synchronize();

  const std::string& path() const noexcept { return path_; }
  // The message about a damaged file or an unusable path found at loading,
  // empty when there was none.
  std::string loadProblem() const;
  // Why the last save failed, for as long as no save has worked since; empty
  // otherwise.
  std::string saveProblem() const;

 private:
  const SettingsValue* effectiveValue(std::string_view key) const;  // needs mutex_
  void noteChange();                                                // needs mutex_
  bool saveIfChanged();
  void load();
  void runSaver();

  const std::string path_;
  const Options options_;
  const std::shared_ptr<FileSystem> fileSystem_;

  mutable std::mutex mutex_;  // guards everything below but saveMutex_ and saver_
  SettingsDictionary registered_;
  SettingsDictionary values_;
  uint64_t changes_ = 0;       // counts every write
  uint64_t savedChanges_ = 0;  // the count the file holds
  bool saveScheduled_ = false;
  std::chrono::steady_clock::time_point saveDue_;
  bool stopping_ = false;
  bool reportingSaveFailure_ = false;  // a failure was reported and no save has worked since
  bool mayReplaceFile_ = true;         // false while a damaged file could not be set aside, or no
                                       // file can be reached
  std::string loadProblem_;
  std::string saveProblem_;
  std::unique_ptr<SettingsLock> lock_;
  bool lockedElsewhere_ = false;  // another exclusive store holds the file
  std::condition_variable saverWake_;

  // Held for a whole save, so saves reach the disk in the order of their snapshots.
  std::mutex saveMutex_;
  std::thread saver_;
};

}  // namespace tonvale
