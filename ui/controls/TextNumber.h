#pragma once

#include <cstdint>
#include <string_view>

namespace tonvale {

// The number a typed text starts with, as a text field reads it: after blanks,
// an optional sign, digits, an optional fraction (".5" and "5." are numbers)
// and an optional exponent ("2e" is 2 followed by other text). Whatever
// follows is ignored; a text that does not start so reads 0.
//
// The reading is the same in every locale (the point is always "."), and only
// ever finite: "nan", "inf" and hexadecimal read as no number, a number beyond
// the type's range gives its largest finite value of that sign, and one too
// small to hold reads 0. So every reading passes through a clamp to a real
// number. Never throws, never reads past the text.
double textDoubleValue(std::string_view text) noexcept;
float textFloatValue(std::string_view text) noexcept;
// The double reading truncated toward zero and saturated at the int32 range,
// so "12.7" reads 12 and "1e5" reads 100000.
int32_t textIntValue(std::string_view text) noexcept;

}  // namespace tonvale
