#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tonvale {

// Hears the on-screen keyboard of its window come and go. main thread
class KeyboardObserver {
 public:
  virtual ~KeyboardObserver() = default;

  virtual void keyboardWillShow() = 0;
  virtual void keyboardDidHide() = 0;
};

// The keyboard notices of one window. A desktop with a physical keyboard never
// sends any, so whatever observes them stays inert there; a toolkit that
// reports an on-screen keyboard sends them as it appears and after it has gone.
// main thread
class KeyboardNotices {
 public:
  virtual ~KeyboardNotices() = default;

  // An observer is told each notice once, however often it was added.
  virtual void addObserver(KeyboardObserver& observer) = 0;
  virtual void removeObserver(KeyboardObserver& observer) = 0;
};

class MemoryKeyboardNotices final : public KeyboardNotices {
 public:
  void addObserver(KeyboardObserver& observer) override {
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) {
      observers_.push_back(&observer);
    }
  }
  void removeObserver(KeyboardObserver& observer) override {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
  }
  size_t observerCount() const { return observers_.size(); }

  // The keyboard is about to show; then it has hidden.
  void postKeyboardWillShow() {
    const std::vector<KeyboardObserver*> told = observers_;
    for (KeyboardObserver* observer : told) observer->keyboardWillShow();
  }
  void postKeyboardDidHide() {
    const std::vector<KeyboardObserver*> told = observers_;
    for (KeyboardObserver* observer : told) observer->keyboardDidHide();
  }

 private:
  std::vector<KeyboardObserver*> observers_;
};

}  // namespace tonvale
