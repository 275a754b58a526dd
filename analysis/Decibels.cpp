#include "analysis/Decibels.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tonvale {

std::string dbfsNumberText(double dbfs, int decimals) {
  if (std::isnan(dbfs)) return "?";
  if (std::isinf(dbfs)) return dbfs < 0.0 ? "-inf" : "+inf";
  // A level that rounds to zero is shown without a sign.
  const double unit = std::pow(10.0, -decimals);
  if (std::fabs(dbfs) < unit / 2.0) dbfs = 0.0;
  std::array<char, 32> text{'+'};
  char* const first = dbfs > 0.0 ? text.data() + 1 : text.data();
  const auto result =
      std::to_chars(first, text.data() + text.size(), dbfs, std::chars_format::fixed, decimals);
  return {text.data(), result.ptr};
}

}  // namespace tonvale
