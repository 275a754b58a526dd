// The leading-number reading of a stored text (a hand-edited "440 Hz" read as
// a number) against the C library's strtoll and strtod: the same number for
// every text, except that it reads no "inf", "nan" or hexadecimal.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/StrtodReference.h"
#include "platform/settings/SettingsValue.h"

using tonvale::fuzz::require;

namespace {

int32_t clampToInt32(long long value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float floatOf(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // strtoll and strtod stop at a NUL as the reader stops at any non-digit, so
  // the C string is the same text for them.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tonvale::SettingsValue value(text);

  errno = 0;
  const long long integer = std::strtoll(text.c_str(), nullptr, 10);
  require(tonvale::settingsInteger(value) == clampToInt32(integer),
          "the integer reading differs from strtoll");

  const float expected = tonvale::fuzz::startsWithWhatTheReadersRefuse(text)
                             ? 0.0f
                             : floatOf(std::strtod(text.c_str(), nullptr));
  require(tonvale::settingsFloat(value) == expected, "the float reading differs from strtod");

  (void)tonvale::settingsBool(value);
  return 0;
}
