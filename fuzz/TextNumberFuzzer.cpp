// The leading-number reading of a typed text (a text field's "440 Hz", the
// screens' doubleValue, floatValue and intValue) against the C library's
// strtod: the same number for every text, except that it reads no "inf",
// "nan" or hexadecimal, gives the largest finite value for one too large and
// may give 0 for one too small to be a normal double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/SaturatingConversion.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/StrtodReference.h"
#include "ui/controls/TextNumber.h"

using tonvale::fuzz::require;

namespace {

double clampToFinite(double value) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  return value > kLargest ? kLargest : value < -kLargest ? -kLargest : value;
}

float floatOf(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::max();
  if (value < -kLargest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // strtod stops at a NUL as the reader stops at any other character, so the
  // C string is the same text for it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double read = tonvale::textDoubleValue(text);
  require(std::isfinite(read), "a reading is not finite");

  double expected = 0.0;
  if (!tonvale::fuzz::startsWithWhatTheReadersRefuse(text)) {
    expected = clampToFinite(std::strtod(text.c_str(), nullptr));
  }
  const bool tooSmallForANormal = std::fpclassify(expected) == FP_SUBNORMAL;
  require(read == expected || (tooSmallForANormal && read == 0.0),
          "the double reading differs from strtod");
  require(tonvale::textFloatValue(text) == floatOf(read),
          "the float reading is not the double reading, held at the float range");
  require(tonvale::textIntValue(text) == tonvale::truncToInt32(read),
          "the integer reading is not the double reading truncated");
  return 0;
}
