#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/NearestName.h"
#include "base/UsageError.h"
#include "base/ValueReading.h"

namespace tonvale::test {
namespace {

// One rule for every number: decimal digits, an optional sign, point and
// exponent; nothing the C library would also take (hexadecimal, inf, nan,
// leading spaces). What it takes, it reads as strtod does in the C locale, to
// the last bit, a number too small for a double included.
TEST(ValueReading, OneRuleForEveryNumber) {
  for (const std::string text :
       {"0", "12", "-0.5", "+3", ".5", "5.", "2.5e3", "1E-3", "-0", "0.1", "1e-400", "-1e-400",
        "4.9e-324", "2.4703282292062328e-324", "1.7976931348623157e308", "123456789012345678901",
        "0.30000000000000004441", "9007199254740993"}) {
    double value = 7.0;
    EXPECT_TRUE(readDecimal(text, value)) << text;
    const double reference = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(value, reference) << text;
    EXPECT_EQ(std::signbit(value), std::signbit(reference)) << text;
  }
  for (const std::string text :
       {"", "0x10", "0X1p4", "inf", "nan", "-", ".", "e3", "1e", "1e+", " 1", "\t1", "1 ", "1,5",
        "++1", "+-1", "1e400", "1.7976931348623159e308", "٣"}) {
    double value = 0;
    EXPECT_FALSE(readDecimal(text, value)) << text;
  }
  EXPECT_EQ(parseInteger("--x", "+5", 0, 9), 5);
  EXPECT_EQ(parseInteger("--x", "-5", -9, 9), -5);
  for (const std::string text : {"0x10", "+-5", "5.0", "1e3", " 5", "5 ", "", "-", "10"}) {
    EXPECT_THROW(parseInteger("--x", text, -9, 9), UsageError) << text;
  }
}

// The window reads in the desktop's own locale, where strtod would stop at a
// point that a decimal-comma locale does not know.
TEST(ValueReading, ThePointInEveryLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no decimal-comma locale on this machine";
  }
  double value = 0.0;
  const bool read = readDecimal("2.5", value);
  const double level = parseLevel("--l", "-20.5dB");
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_TRUE(read);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(level, std::pow(10.0, -20.5 / 20.0));
}

// The forms alone, before any range, as the window's fields take them.
TEST(ValueReading, TheFormsOfALevelAndAFrequency) {
  const struct {
    const char* text;
    double number;
    bool decibels;
  } levels[] = {{"50", 50.0, false},      {"50%", 50.0, false},   {"-20dB", -20.0, true},
                {"-20dbfs", -20.0, true}, {"+6dB", 6.0, true},    {"-1", -1.0, false},
                {"1e3%", 1000.0, false},  {"2000", 2000.0, false}};
  for (const auto& c : levels) {
    LevelText level;
    EXPECT_TRUE(readLevel(c.text, level)) << c.text;
    EXPECT_EQ(level.number, c.number) << c.text;
    EXPECT_EQ(level.decibels, c.decibels) << c.text;
  }
  for (const char* text : {"50 %", "-20 dB", "dB", ""}) {
    LevelText level;
    EXPECT_FALSE(readLevel(text, level)) << text;
  }
  double hertz = 0.0;
  EXPECT_TRUE(readHertz("-1k", hertz));
  EXPECT_EQ(hertz, -1000.0);
  EXPECT_FALSE(readHertz("kHz", hertz));
}

TEST(ValueReading, FrequenciesWithKiloAndHertz) {
  EXPECT_EQ(parseFrequency("--f", "1k"), 1000.0);
  EXPECT_EQ(parseFrequency("--f", "2.5kHz"), 2500.0);
  EXPECT_EQ(parseFrequency("--f", "440HZ"), 440.0);
  // k shifts the decimal exponent: exactly the double nearest 1001, which
  // 1.001 * 1000 is not.
  EXPECT_EQ(parseFrequency("--f", "1.001k"), 1001.0);
  EXPECT_EQ(parseSampleRate("--rate", "44.1k"), 44100);
  for (const std::string text : {"1 k", "1kk", "k", "Hz", "1e3k", "1Hzk", "-1", "1kHz ", "0x1k"}) {
    EXPECT_THROW(parseFrequency("--f", text), UsageError) << text;
  }
  for (const std::string text : {"44.1005k", "999", "768001", "48000.5"}) {
    EXPECT_THROW(parseSampleRate("--rate", text), UsageError) << text;
  }
}

TEST(ValueReading, LevelsInPercentAndDecibels) {
  EXPECT_EQ(parseLevel("--l", "50"), 0.5);
  EXPECT_EQ(parseLevel("--l", "50%"), 0.5);
  EXPECT_EQ(parseLevel("--l", "-20dB"), std::pow(10.0, -1.0));
  for (const std::string text : {"-20db", "-20DB", "-20dBFS", "-20dbfs", "-20DbFs"}) {
    EXPECT_EQ(parseLevel("--l", text), std::pow(10.0, -1.0)) << text;
  }
  EXPECT_EQ(parseLevel("--l", "20dB"), 10.0);
  for (const std::string text :
       {"20.1dB", "1000.1", "-1", "50%%", "%50", "dB", "-20 dB", "-20dBF", "-20fs", "50%dB"}) {
    EXPECT_THROW(parseLevel("--l", text), UsageError) << text;
  }
}

// Values print as a person writes them.
TEST(ValueReading, ValuesPrintAsPeopleWriteThem) {
  const std::vector<std::pair<double, std::string>> exact = {
      {0.00001, "0.00001"}, {-0.0, "0"},        {24000.0, "24000"}, {0.5, "0.5"},
      {1e300, "1e300"},     {1e-300, "1e-300"}, {22050.0, "22050"}, {-3.25, "-3.25"}};
  for (const auto& [value, text] : exact) EXPECT_EQ(formatValue(value), text);
  EXPECT_EQ(formatValue(1.0 / 48000.0, 6), "0.0000208333");
  EXPECT_EQ(formatValue(1431655.765625, 6), "1431660");
  EXPECT_EQ(countOf(1, "frame"), "1 frame");
  EXPECT_EQ(countOf(0, "frame"), "0 frames");
  EXPECT_EQ(countOf(2, "sample"), "2 samples");
}

TEST(NearestName, OffersOnlyWhatIsClose) {
  const std::vector<std::string> names = {"--a-freq",          "--b-freq",    "--frames",
                                          "--format",          "-q",          "-h",
                                          "--sweep-direction", "--sweep-from"};
  EXPECT_EQ(nearestName("--a-frq", names), "--a-freq");
  EXPECT_EQ(nearestName("--sweep-form", names), "--sweep-from");
  EXPECT_EQ(nearestName("-a-freq", names), "--a-freq");
  EXPECT_EQ(nearestName("--sweep-dir", names), "--sweep-direction");
  EXPECT_EQ(nearestName("--sweep", names), "");  // starts two names: no guess
  EXPECT_EQ(nearestName("-x", names), "");       // one letter from -q and -h alike
  EXPECT_EQ(nearestName("--colour", names), "");
}

}  // namespace
}  // namespace tonvale::test
