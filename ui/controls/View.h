#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/controls/Geometry.h"

namespace tonvale {

// Which edges and sizes of a view follow its parent when the parent is
// resized; the flags add up.
enum AutoresizingMask : uint32_t {
  kAutoresizingNone = 0,
  kAutoresizingFlexibleLeftMargin = 1,
  kAutoresizingFlexibleWidth = 2,
  kAutoresizingFlexibleRightMargin = 4,
  kAutoresizingFlexibleTopMargin = 8,
  kAutoresizingFlexibleHeight = 16,
  kAutoresizingFlexibleBottomMargin = 32,
};

// Something shown on a screen: a place, a visibility, and views inside it. A
// view never owns the views added to it; whoever made a view keeps it.
// All methods: main thread.
class View {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View() = default;

  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;
  virtual bool isHidden() const = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual uint32_t autoresizingMask() const = 0;
  virtual void setAutoresizingMask(uint32_t mask) = 0;
  virtual bool hasSubview(const View& view) const = 0;
  virtual void addSubview(View& view) = 0;
};

// The plain in-memory form of a view's own state, for any view interface.
template <typename Interface>
class MemoryView : public Interface {
 public:
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  uint32_t autoresizingMask() const override { return autoresizingMask_; }
  void setAutoresizingMask(uint32_t mask) override { autoresizingMask_ = mask; }
  bool hasSubview(const View& view) const override {
    return std::find(subviews_.begin(), subviews_.end(), &view) != subviews_.end();
  }
  void addSubview(View& view) override {
    if (!hasSubview(view)) subviews_.push_back(&view);
  }
  const std::vector<View*>& subviews() const { return subviews_; }

 private:
  Rect frame_;
  bool hidden_ = false;
  uint32_t autoresizingMask_ = kAutoresizingNone;
  std::vector<View*> subviews_;
};

// A plain view: a screen's root view or a container.
class MemoryPlainView final : public MemoryView<View> {};

}  // namespace tonvale
