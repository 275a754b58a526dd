#pragma once

#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale::test {

// Each noise signal switched on pink, at full level, on channel 1 alone.
inline void pinkRandomOnChannel1(ZEBNoiseSignal& n) {
  n.setFilterType(1);
  n.setSignalAmplitude(1.0);
  n.setPanValue(-1.0);
  n.setRunningState(1);
}

inline void pinkMLSOnChannel1(ZEBNoiseSignal& n) {
  n.setFilterTypeMLS(1);
  n.setSignalAmplitudeMLS(1.0);
  n.setPanValueMLS(-1.0);
  n.setRunningStateMLS(1);
}

inline void pinkPsRandOnChannel1(ZEBNoiseSignal& n) {
  n.setFilterTypePsRand(1);
  n.setSignalAmplitudePsRand(1.0);
  n.setPanValuePsRand(-1.0);
  n.setRunningStatePsRand(1);
}

}  // namespace tonvale::test
