/*
 * Pins down how text is read as a number: the longest number at the start counts, the rest is
 * ignored, and text without one gives 0. Values too large for the type stop at its finite limits.
 * The double reading is checked first, then the bounds of a string_view, then the float and int
 * readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "ui/controls/TextNumber.h"

namespace tonvale::test {
namespace {

constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr float kFloatMax = std::numeric_limits<float>::max();

TEST(TextNumber, TheLeadingNumberOrZero) {
  struct Case {
    const char* text;
    double value;
  };
  // An exponent counts only with digits, so "2e+" is 2, and a number needs a digit before its
  // exponent, so "+.e5" is 0.
  const Case cases[] = {
      {"42", 42.0},
      {"  -12.5 %", -12.5},
      {"+7", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.25e1", -2.5},
      {"1e3 Hz", 1000.0},
      {"2e", 2.0},
      {"2e+", 2.0},
      {"1.5E-2", 0.015},
      {"1000,5", 1000.0},  // the point, never the comma, in every locale
      {"", 0.0},
      {"   ", 0.0},
      {"abc", 0.0},
      {"-", 0.0},
      {".", 0.0},
      {"+.e5", 0.0},
      {"nan", 0.0},
      {"-inf", 0.0},
      {"infinity", 0.0},
      {"0x1A", 0.0},  // hexadecimal is a 0 followed by text
      {"1e400", kDoubleMax},
      {"-1e400", -kDoubleMax},
      {"1e-400", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textDoubleValue(c.text), c.value) << '"' << c.text << '"';
  }
  // Out of range without an exponent: 400 digits before or after the point.
  EXPECT_EQ(textDoubleValue("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(textDoubleValue("-" + std::string(400, '9') + ".5"), -kDoubleMax);
}

TEST(TextNumber, NeverReadsPastTheText) {
  const std::string text = "12345";
  // These views end inside a longer string with no terminator, so a reader that looks for one
  // would run on into "345".
  EXPECT_EQ(textDoubleValue(std::string_view(text).substr(0, 2)), 12.0);
  EXPECT_EQ(textIntValue(std::string_view(text).substr(0, 3)), 123);
  // The view holds just "1e"; reading one character further would give 100000.
  EXPECT_EQ(textDoubleValue(std::string_view("1e5", 2)), 1.0);
}

TEST(TextNumber, FloatAndIntReadingsStayFiniteAndInRange) {
  EXPECT_EQ(textFloatValue("0.1"), 0.1f);
  // 1e39 fits a double but not a float, so the limit has to be applied again when narrowing.
  EXPECT_EQ(textFloatValue("1e39"), kFloatMax);
  EXPECT_EQ(textFloatValue("-1e39"), -kFloatMax);
  EXPECT_TRUE(std::isfinite(textFloatValue("1e400")));

  EXPECT_EQ(textIntValue("12.7"), 12);
  EXPECT_EQ(textIntValue("-12.7"), -12);
  EXPECT_EQ(textIntValue("1e5"), 100000);
  // Converting an out-of-range double to an integer is undefined in C++, so the limits must apply
  // before the cast.
  EXPECT_EQ(textIntValue("99999999999"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(textIntValue("-99999999999"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(textIntValue("samples"), 0);
}

}  // namespace
}  // namespace tonvale::test
