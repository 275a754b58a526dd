#pragma once

#include <functional>
#include <utility>

namespace tonvale {

// The action a control sends to its screen when the user works it, with the
// control itself as the argument, so one screen method can serve several
// controls and tell them apart by identity. The layout connects it; a control
// without one sends nothing.
template <typename Sender>
class ActionSender {
 public:
  using Action = std::function<void(Sender* sender)>;

  // main thread
  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }

 protected:
  // main thread; what a toolkit adapter calls when the user has worked the control.
  void sendAction() {
    if (action_) action_(static_cast<Sender*>(this));
  }

 private:
  Action action_;
};

}  // namespace tonvale
