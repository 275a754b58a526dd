#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/ValueText.h"

namespace tonvale {
namespace {

// One rule for every number: decimal digits, an optional sign, point and
// exponent; nothing the C library would also take (hexadecimal, inf, nan,
// leading spaces). What it takes, it reads as strtod does in the C locale,
// to the last bit: the command line's values stay what they were.
TEST(ValueText, OneRuleForEveryNumber) {
  for (const std::string text :
       {"0", "12", "-0.5", "+3", ".5", "5.", "2.5e3", "1E-3", "-0", "0.1", "1e-400", "-1e-400",
        "4.9e-324", "2.4703282292062328e-324", "1.7976931348623157e308", "123456789012345678901",
        "0.30000000000000004441", "9007199254740993"}) {
    const std::optional<double> value = readDecimal(text);
    ASSERT_TRUE(value.has_value()) << text;
    const double reference = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(value, reference) << text;
    EXPECT_EQ(std::signbit(value.value_or(NAN)), std::signbit(reference)) << text;
  }
  for (const std::string text :
       {"", "0x10", "0X1p4", "inf", "nan", "-", ".", "e3", "1e", "1e+", " 1", "\t1", "1 ", "1,5",
        "++1", "+-1", "1e400", "1.7976931348623159e308", "٣"}) {
    EXPECT_FALSE(readDecimal(text).has_value()) << text;
  }
}

// The window reads under the desktop's own locale, where strtod would stop at a
// point a decimal-comma locale does not know.
TEST(ValueText, ThePointInEveryLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no decimal-comma locale on this machine";
  }
  const std::optional<double> value = readDecimal("2.5");
  const std::optional<LevelText> level = readLevel("-20.5dB");
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(level.value_or(LevelText{}).number, -20.5);
}

TEST(ValueText, LevelsInPercentAndDecibels) {
  const struct {
    const char* text;
    double number;
    bool decibels;
  } cases[] = {{"50", 50.0, false},      {"50%", 50.0, false},     {"12.5", 12.5, false},
               {"-20dB", -20.0, true},   {"-20db", -20.0, true},   {"-20DB", -20.0, true},
               {"-20dBFS", -20.0, true}, {"-20dbfs", -20.0, true}, {"-20DbFs", -20.0, true},
               {"+6dB", 6.0, true},      {"-1", -1.0, false},      {"1e3%", 1000.0, false}};
  for (const auto& c : cases) {
    const std::optional<LevelText> level = readLevel(c.text);
    ASSERT_TRUE(level.has_value()) << c.text;
    EXPECT_EQ(level.value_or(LevelText{}).number, c.number) << c.text;
    EXPECT_EQ(level.value_or(LevelText{}).decibels, c.decibels) << c.text;
  }
  for (const char* text : {"50%%", "%50", "dB", "-20 dB", "-20dBF", "-20fs", "50%dB", "50 %", ""}) {
    EXPECT_FALSE(readLevel(text).has_value()) << text;
  }
  EXPECT_EQ((LevelText{-20.0, true}).linearLevel(), std::pow(10.0, -1.0));
  EXPECT_EQ((LevelText{50.0, false}).linearLevel(), 50.0 * 0.01);
}

TEST(ValueText, FrequenciesWithKiloAndHertz) {
  const struct {
    const char* text;
    double hertz;
  } cases[] = {{"1000", 1000.0}, {"1k", 1000.0},     {"2.5k", 2500.0},   {"2.5kHz", 2500.0},
               {"1KHZ", 1000.0}, {"440HZ", 440.0},   {"440hz", 440.0},   {"44.1k", 44100.0},
               {"-1k", -1000.0}, {"1.001k", 1001.0}, {"2.5e3Hz", 2500.0}};
  for (const auto& c : cases) EXPECT_EQ(readHertz(c.text), c.hertz) << c.text;
  for (const char* text : {"1 k", "1kk", "k", "Hz", "1e3k", "1Hzk", "1kHz ", "0x1k", "kHz", ""}) {
    EXPECT_FALSE(readHertz(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace tonvale
