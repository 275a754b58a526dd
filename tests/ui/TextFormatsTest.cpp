#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ui/TextFormats.h"

namespace tonvale::test {
namespace {

TEST(TextFormats, FrequenciesTakeTheirDecimalsFromTheUnroundedValue) {
  struct Case {
    double hertz;
    const char* shown;
  };
  const Case cases[] = {
      {0.0, "0.000 Hz"},       {999.9994, "999.999 Hz"}, {999.9996, "1000.000 Hz"},
      {1000.0, "1000.00 Hz"},  {9999.994, "9999.99 Hz"}, {9999.996, "10000.00 Hz"},
      {10000.0, "10000.0 Hz"}, {22050.0, "22050.0 Hz"},  {0.0005, "0.001 Hz"},
  };
  for (const Case& c : cases) EXPECT_EQ(frequencyText(c.hertz), c.shown) << c.hertz;
}

TEST(TextFormats, PercentAndDegrees) {
  EXPECT_EQ(percentText(10.0), "10.000 %");
  EXPECT_EQ(percentText(-100.0), "-100.000 %");
  EXPECT_EQ(percentText(50.0, 2), "50.00 %");
  // U+00BA in UTF-8, not the degree sign U+00B0.
  EXPECT_EQ(relativePhaseText(-90.0), "-90.00\xC2\xBA");
  EXPECT_EQ(fixedText(1.5, 3), "1.500");
}

// A desktop app runs in the user's locale; a comma there would make a shown
// number read back as another.
TEST(TextFormats, ThePointIsTheSameInEveryLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(frequencyText(1234.5), "1234.50 Hz");
  std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace tonvale::test
