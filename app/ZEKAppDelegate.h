#pragma once

#include "audio/AudioDataSource.h"

namespace tonvale {

// What the app's controller answers besides the application's own events: the
// device's two notices, and the flip between the generator tabs and the
// information screen that the window's info control sends. main thread
class ZEKAppDelegate : public AudioDeviceNotices {
 public:
  // The sender is the control that asked; it is not looked at.
  virtual void flipAction(const void* sender) = 0;
};

}  // namespace tonvale
