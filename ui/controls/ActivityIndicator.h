/*
 * Declares the interface a screen uses to start, stop and style a busy wheel, with an in-memory
 * version that draws nothing and only remembers what it was told.
 */
#pragma once

#include <cstdint>

#include "ui/controls/View.h"

namespace tonvale {

// The spinning wheel that says work is going on.
enum ActivityIndicatorViewStyle : int32_t {
  kActivityIndicatorViewStyleWhiteLarge = 0,
  kActivityIndicatorViewStyleWhite = 1,
  kActivityIndicatorViewStyleGray = 2,
};

// main thread
class ActivityIndicator : public View {
 public:
  virtual void startAnimating() = 0;
  virtual void stopAnimating() = 0;
  virtual bool isAnimating() const = 0;
  virtual int32_t activityIndicatorViewStyle() const = 0;
  virtual void setActivityIndicatorViewStyle(int32_t style) = 0;
};

class MemoryActivityIndicator final : public MemoryView<ActivityIndicator> {
 public:
  void startAnimating() override { animating_ = true; }
  // Starts are not counted: after two calls to startAnimating, one stop is enough to make
  // isAnimating false.
  void stopAnimating() override { animating_ = false; }
  bool isAnimating() const override { return animating_; }
  int32_t activityIndicatorViewStyle() const override { return style_; }
  // Stored as given, with no check against the enum's values.
  void setActivityIndicatorViewStyle(int32_t style) override { style_ = style; }

 private:
  bool animating_ = false;
  int32_t style_ = kActivityIndicatorViewStyleWhite;
};

}  // namespace tonvale
