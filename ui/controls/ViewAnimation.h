#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// Groups view changes into one animation: frame changes made between
// beginAnimations and commitAnimations move together over the duration.
// main thread
class ViewAnimation {
 public:
  virtual ~ViewAnimation() = default;

  virtual void beginAnimations(std::string_view name) = 0;
  virtual void setAnimationDuration(double seconds) = 0;
  virtual void commitAnimations() = 0;
};

// Applies every change at once and keeps a record of the committed animations.
class MemoryViewAnimation final : public ViewAnimation {
 public:
  struct Committed {
    std::string name;
    double seconds = 0.0;
  };

  void beginAnimations(std::string_view name) override {
    open_ = Committed{std::string(name), 0.0};
    isOpen_ = true;
  }
  void setAnimationDuration(double seconds) override { open_.seconds = seconds; }
  void commitAnimations() override {
    if (isOpen_) committed_.push_back(open_);
    isOpen_ = false;
  }

  bool isOpen() const { return isOpen_; }
  const std::vector<Committed>& committed() const { return committed_; }

 private:
  Committed open_;
  bool isOpen_ = false;
  std::vector<Committed> committed_;
};

}  // namespace tonvale
