#pragma once

namespace tonvale {

class ZEBSweptSine;

// Told when a single (non-repeating) sweep has ended; the sweep screen turns its
// switch off. The generator has already switched itself off by then.
class ZEKSweptSineDelegate {
 public:
  virtual ~ZEKSweptSineDelegate() = default;

  // main thread
  virtual void sweepDidEnd(ZEBSweptSine* sweep) = 0;
};

}  // namespace tonvale
