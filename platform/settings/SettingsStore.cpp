/*
 * Holds settings in memory and brings them to disk from a background thread. Construction takes
 * the optional folder lock, loads the file and only then starts the thread. A setter changes the
 * values, raises a change count and sets a due time; the thread waits for that time and saves a
 * snapshot. The thread, synchronize() and the destructor share one save routine, which compares
 * the change count with the saved one to see whether there is work. mutex_ guards the values and
 * counters, while saveMutex_ keeps whole saves in order.
 */
#include "platform/settings/SettingsStore.h"

#include <cstring>
#include <utility>

#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/SettingsPath.h"

namespace tonvale {

SettingsStore::SettingsStore(std::string path) : SettingsStore(std::move(path), Options{}) {}

// fileSystem_ is chosen from options_, not from the moved-from parameter, so options_ must stay
// declared before it in the class.
SettingsStore::SettingsStore(std::string path, Options options)
    : path_(std::move(path)),
      options_(std::move(options)),
      fileSystem_(options_.fileSystem ? options_.fileSystem : std::make_shared<PosixFileSystem>()) {
  // Locked before load(), which leaves another app's temporaries alone when lockedElsewhere_ is
  // set. This problem text stays for the store's life: only a successful write clears
  // saveProblem_, and saveIfChanged() returns before writing.
  if (options_.exclusive && !path_.empty()) {
    lock_ = std::make_unique<SettingsLock>(path_);
    if (lock_->takenElsewhere()) {
      lockedElsewhere_ = true;
      saveProblem_ = "another Tonvale window keeps its settings in " + path_ +
                     "; changes made here are not saved";
      logLine("%s", saveProblem_.c_str());
    }
  }
  load();
  // Started last, since load() and the lines above touch the guarded members without mutex_.
  if (!path_.empty()) saver_ = std::thread([this] { runSaver(); });
}

SettingsStore::~SettingsStore() {
  {
    // Setting the flag under mutex_ keeps the saver from missing it between its test of stopping_
    // and its wait.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  saverWake_.notify_all();
  if (saver_.joinable()) saver_.join();
  // The saver leaves its loop without writing a save that is still waiting for its due time, so
  // that save is made here, after the join.
  saveIfChanged();
}

SettingsStore& SettingsStore::standard() {
  static SettingsStore store([] {
    std::string path = defaultSettingsPath();
    if (path.empty()) logLine("no home folder found; the settings are kept in memory only");
    return path;
  }());
  return store;
}

void SettingsStore::load() {
  if (path_.empty()) return;
  SettingsFileContents contents = readSettingsFile(*fileSystem_, path_);
  // What a save cut short by a stop left, where the file system gave it a
  // name; not while another app saves there.
  if (!lockedElsewhere_) fileSystem_->removeStaleTemporaries(contents.location + ".tmp-");
  if (!contents.pathProblem.empty()) {
    // Every save would fail the same way.
    mayReplaceFile_ = false;
    loadProblem_ = "the settings cannot be kept in " + path_ + ": " + contents.pathProblem +
                   "; the default settings apply, and changes are not saved";
    logLine("%s", loadProblem_.c_str());
    return;
  }
  // A file that does not exist yet also comes this way, with no values. changes_ and savedChanges_
  // both stay 0, so loading by itself causes no save.
  if (contents.damage.empty()) {
    values_ = std::move(contents.values);
    return;
  }
  const std::time_t now = options_.wallClock ? options_.wallClock() : std::time(nullptr);
  const SetAsideResult aside = setAsideDamagedFile(*fileSystem_, contents.location, now);
  // The wording follows the outcome: "was damaged" once the file has been moved away, "is damaged"
  // while it still lies at its place.
  const char* state = contents.notASettingsFile ? " cannot be used ("
                      : aside.problem           ? " is damaged ("
                                                : " was damaged (";
  const std::string what = "the settings file " + path_ + state + contents.damage + ")";
  if (!aside.problem) {
    loadProblem_ = what + "; the default settings apply, and the " +
                   (contents.notASettingsFile ? "file" : "damaged file") + " was kept as " +
                   aside.path;
  } else {
    // Saving over a file that could not be kept would lose it for good.
    mayReplaceFile_ = false;
    loadProblem_ = what + " and could not be set aside (" + std::strerror(aside.problem.error) +
                   "); the default settings apply and changes are not saved, so the file stays "
                   "as it is";
  }
  logLine("%s", loadProblem_.c_str());
}

// Waits until a save is scheduled, then until it is due, testing the state again after every wake,
// so a spurious wake does no harm. With a delay of 1000 ms and changes at 0 and 600 ms, the wake
// at 1000 ms finds the due time at 1600 ms and waits on.
void SettingsStore::runSaver() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!saveScheduled_) {
      saverWake_.wait(lock);
    } else if (std::chrono::steady_clock::now() < saveDue_) {
      // A change while waiting moves saveDue_ later; the loop then waits again.
      saverWake_.wait_until(lock, saveDue_);
    } else {
      // Cleared before the write, so a change that arrives during it schedules a save of its own.
      saveScheduled_ = false;
      // saveIfChanged() locks mutex_ itself; calling it with the lock held would deadlock.
      lock.unlock();
      saveIfChanged();
      lock.lock();
    }
  }
}

// Takes saveMutex_ first and mutex_ inside it; taking them the other way round elsewhere could
// deadlock. Must be called without mutex_ held.
bool SettingsStore::saveIfChanged() {
  std::lock_guard saveLock(saveMutex_);
  SettingsDictionary snapshot;
  uint64_t snapshotChanges = 0;
  {
    std::lock_guard lock(mutex_);
    // Tested before the reasons not to save, so a store that may not write still answers true
    // while nothing has changed.
    if (changes_ == savedChanges_) return true;
    if (path_.empty() || !mayReplaceFile_ || lockedElsewhere_) return false;
    snapshot = values_;
    snapshotChanges = changes_;
  }
  // The disk is written without holding mutex_, so readers and writers of
  // values never wait for it.
  const FileProblem problem = writeFileAtomically(*fileSystem_, path_, settingsFileText(snapshot));
  bool report = false;
  {
    std::lock_guard lock(mutex_);
    if (!problem) {
      // The count taken with the snapshot, not the current one. If the snapshot was taken at
      // change 5 and change 6 came during the write, 5 is recorded, the result is false and change
      // 6 still counts as unsaved.
      savedChanges_ = snapshotChanges;
      reportingSaveFailure_ = false;
      saveProblem_.clear();
      return savedChanges_ == changes_;
    }
    // Only the first failure in a row is logged, but saveProblem_ is renewed at each, as the
    // reason may differ. The line is written after mutex_ is released.
    report = !reportingSaveFailure_;
    reportingSaveFailure_ = true;
    saveProblem_ = "the settings cannot be saved to " + path_ + " (" + problem.describe() +
                   "); changes are kept and saved once that works again";
  }
  if (report) {
    logLine("could not save the settings to %s (%s); they are kept and saved at the next change",
            path_.c_str(), problem.describe().c_str());
  }
  return false;
}

void SettingsStore::noteChange() {
  ++changes_;
  saveDue_ = std::chrono::steady_clock::now() + options_.saveDelay;
  // When a save is already scheduled the saver needs no wake: it reads the later saveDue_ when its
  // present wait ends.
  if (!saveScheduled_) {
    saveScheduled_ = true;
    saverWake_.notify_one();
  }
}

// The pointer leads into one of the two maps, so it holds only while the caller keeps mutex_. With
// 5 registered, a stored text "abc" is passed over and 5 is returned; with nothing registered, the
// text itself is.
const SettingsValue* SettingsStore::effectiveValue(std::string_view key) const {
  const auto registered = registered_.find(key);
  const auto stored = values_.find(key);
  if (stored != values_.end() &&
      (registered == registered_.end() || sameSettingsKind(stored->second, registered->second))) {
    return &stored->second;
  }
  return registered != registered_.end() ? &registered->second : nullptr;
}

// Leaves changes_ alone, so registering defaults does not lead to a save.
void SettingsStore::registerDefaults(const SettingsDictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

int32_t SettingsStore::integerForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const SettingsValue* value = effectiveValue(key);
  return value != nullptr ? settingsInteger(*value) : 0;
}

float SettingsStore::floatForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const SettingsValue* value = effectiveValue(key);
  return value != nullptr ? settingsFloat(*value) : 0.0f;
}

bool SettingsStore::boolForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const SettingsValue* value = effectiveValue(key);
  return value != nullptr && settingsBool(*value);
}

// Returns a copy, because another thread may replace the stored value once mutex_ is released.
SettingsValue SettingsStore::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const SettingsValue* value = effectiveValue(key);
  return value != nullptr ? *value : SettingsValue();
}

void SettingsStore::setInteger(int32_t value, std::string_view key) {
  setObject(SettingsValue(value), key);
}

void SettingsStore::setFloat(float value, std::string_view key) {
  setObject(SettingsValue(static_cast<double>(value)), key);
}

void SettingsStore::setObject(SettingsValue value, std::string_view key) {
  std::lock_guard lock(mutex_);
  if (value.is_null()) {
    const auto stored = values_.find(key);
    if (stored != values_.end()) values_.erase(stored);
  } else {
    values_.insert_or_assign(std::string(key), std::move(value));
  }
  // Counts even when the value is the same as before or the removed key was absent, so such a call
  // also leads to a save.
  noteChange();
}

bool SettingsStore::synchronize() {
  return saveIfChanged();
}

std::string SettingsStore::loadProblem() const {
  std::lock_guard lock(mutex_);
  return loadProblem_;
}

std::string SettingsStore::saveProblem() const {
  std::lock_guard lock(mutex_);
  return saveProblem_;
}

}  // namespace tonvale
