#include "engine/RaisedCosine.h"

#include <cstddef>

namespace tonvale {

void raisedCosineRises(double* rises, int32_t count, int64_t first, int64_t length) noexcept {
  const double inverse = 1.0 / static_cast<double>(length);
  const auto start = static_cast<double>(first);
  for (int32_t i = 0; i < count; ++i) {
    rises[static_cast<std::size_t>(i)] = raisedCosineRise((start + i) * inverse);
  }
}

}  // namespace tonvale
