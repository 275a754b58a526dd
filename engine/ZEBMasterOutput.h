#pragma once

#include "engine/ZEBGenerator.h"

namespace tonvale {

// Carries the master gain of the output mix; produces no samples.
class ZEBMasterOutput : public ZEBGenerator {
 public:
  void initData() override {
    ZEBGenerator::initData();
    setSignalAmplitude(1.0);
  }
};

}  // namespace tonvale
