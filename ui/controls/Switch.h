#pragma once

#include "ui/controls/ActionSender.h"
#include "ui/controls/View.h"

namespace tonvale {

// An on/off switch; it sends its action when the user flips it. main thread
class Switch : public View, public ActionSender<Switch> {
 public:
  virtual bool isOn() const = 0;
  virtual void setOn(bool on) = 0;
};

class MemorySwitch final : public MemoryView<Switch> {
 public:
  bool isOn() const override { return on_; }
  void setOn(bool on) override { on_ = on; }

  // The user flips the switch to `on`.
  void userTurns(bool on) {
    on_ = on;
    sendAction();
  }

 private:
  bool on_ = false;
};

}  // namespace tonvale
