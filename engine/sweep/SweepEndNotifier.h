#pragma once

#include "base/RealtimeSafety.h"

namespace tonvale {

class ZEBSweptSine;
class ZEKSweptSineDelegate;

// How the end of a single sweep leaves the render thread. The engine knows no
// main-thread queue: the app implements this over its queue so that
// delegate->sweepDidEnd(sweep) runs later on the main thread, in order with the
// other posted calls. Both objects outlive the delivery.
class SweepEndNotifier {
 public:
  virtual ~SweepEndNotifier() = default;

  // render thread; must be wait-free: no allocation, no lock, no system call,
  // and it returns before the delegate has been told.
  virtual void postSweepEnd(ZEKSweptSineDelegate* delegate,
                            ZEBSweptSine* sweep) noexcept TONVALE_NONBLOCKING = 0;
};

}  // namespace tonvale
