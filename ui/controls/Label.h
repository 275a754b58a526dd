/*
 * Declares a caption's text interface and an in-memory version that hands back the last text set,
 * which is empty until the first setText.
 */
#pragma once

#include <string>
#include <utility>

#include "ui/controls/View.h"

namespace tonvale {

// A caption. main thread
class Label : public View {
 public:
  virtual std::string text() const = 0;
  virtual void setText(std::string text) = 0;
};

class MemoryLabel final : public MemoryView<Label> {
 public:
  std::string text() const override { return text_; }
  void setText(std::string text) override { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace tonvale
