#pragma once

#include <string>

namespace tonvale {

// A lock on the folder that holds a settings file, taken without waiting and
// held for the lock's life. Two desktop apps on one settings file would each
// save every value they hold and lose the other's changes without a word; the
// one that finds the lock taken knows it may not save. Nothing is written:
// the lock is the folder's own (flock), so it goes with the process.
class SettingsLock {
 public:
  explicit SettingsLock(const std::string& settingsPath);
  ~SettingsLock();
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Whether another holder had the lock. A folder that cannot be opened (it
  // is not there yet) is no one's: the first save makes it.
  bool takenElsewhere() const noexcept { return takenElsewhere_; }

 private:
  int folder_ = -1;
  bool takenElsewhere_ = false;
};

}  // namespace tonvale
