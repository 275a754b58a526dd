/*
 * Checks how command-line texts become numbers and how numbers become text again. The parsers take
 * an option's name and its text, return the value in plain units (hertz, or a factor where 1 is
 * 100%) and throw UsageError for a text they refuse; the refusal loops print the text that slipped
 * through. Number comparisons are exact, so a result one rounding off fails. The last test covers
 * the suggestion offered for a misspelt option name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/NearestName.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::test {
namespace {

// Whole numbers: one optional sign, then digits only.
TEST(ValueParsing, WholeNumbers) {
  EXPECT_EQ(cli::parseInteger("--x", "+5", 0, 9), 5);
  EXPECT_EQ(cli::parseInteger("--x", "-5", -9, 9), -5);
  // 10 is well formed and is refused only because the range ends at 9; the other texts break the
  // form.
  for (const std::string text : {"0x10", "+-5", "5.0", "1e3", " 5", "5 ", "", "-", "10"}) {
    EXPECT_THROW(cli::parseInteger("--x", text, -9, 9), cli::UsageError) << text;
  }
}

TEST(ValueParsing, FrequenciesWithKiloAndHertz) {
  EXPECT_EQ(cli::parseFrequency("--f", "1k"), 1000.0);
  EXPECT_EQ(cli::parseFrequency("--f", "2.5kHz"), 2500.0);
  EXPECT_EQ(cli::parseFrequency("--f", "440HZ"), 440.0);
  // k shifts the decimal exponent: exactly the double nearest 1001, which
  // 1.001 * 1000 is not.
  EXPECT_EQ(cli::parseFrequency("--f", "1.001k"), 1001.0);
  EXPECT_EQ(cli::parseSampleRate("--rate", "44.1k"), 44100);
  for (const std::string text : {"1 k", "1kk", "k", "Hz", "1e3k", "1Hzk", "-1", "1kHz ", "0x1k"}) {
    EXPECT_THROW(cli::parseFrequency("--f", text), cli::UsageError) << text;
  }
  // 44.1005k is 44100.5 Hz, so it fails as 48000.5 does, for not being whole; 999 and 768001 are
  // whole but out of range.
  for (const std::string text : {"44.1005k", "999", "768001", "48000.5"}) {
    EXPECT_THROW(cli::parseSampleRate("--rate", text), cli::UsageError) << text;
  }
}

TEST(ValueParsing, LevelsInPercentAndDecibels) {
  EXPECT_EQ(cli::parseLevel("--l", "50"), 0.5);
  EXPECT_EQ(cli::parseLevel("--l", "50%"), 0.5);
  EXPECT_EQ(cli::parseLevel("--l", "-20dB"), std::pow(10.0, -1.0));
  for (const std::string text : {"-20db", "-20DB", "-20dBFS", "-20dbfs", "-20DbFs"}) {
    EXPECT_EQ(cli::parseLevel("--l", text), std::pow(10.0, -1.0)) << text;
  }
  // 20 dB is 10^(20/20) = 10, the same level as 1000%. The loop below refuses 20.1dB and 1000.1,
  // just above it in either unit.
  EXPECT_EQ(cli::parseLevel("--l", "20dB"), 10.0);
  for (const std::string text :
       {"20.1dB", "1000.1", "-1", "50%%", "%50", "dB", "-20 dB", "-20dBF", "-20fs", "50%dB"}) {
    EXPECT_THROW(cli::parseLevel("--l", text), cli::UsageError) << text;
  }
}

// Values print as a person writes them.
TEST(ValueParsing, ValuesPrintAsPeopleWriteThem) {
  const std::vector<std::pair<double, std::string>> exact = {
      {0.00001, "0.00001"}, {-0.0, "0"},        {24000.0, "24000"}, {0.5, "0.5"},
      {1e300, "1e300"},     {1e-300, "1e-300"}, {22050.0, "22050"}, {-3.25, "-3.25"}};
  for (const auto& [value, text] : exact) EXPECT_EQ(cli::formatValue(value), text);
  // The 6 counts significant digits, not decimals: 1431655.765625 rounds to 1431660, a zero
  // filling the last place.
  EXPECT_EQ(cli::formatValue(1.0 / 48000.0, 6), "0.0000208333");
  EXPECT_EQ(cli::formatValue(1431655.765625, 6), "1431660");
  EXPECT_EQ(cli::countOf(1, "frame"), "1 frame");
  EXPECT_EQ(cli::countOf(0, "frame"), "0 frames");
  EXPECT_EQ(cli::countOf(2, "sample"), "2 samples");
}

TEST(NearestName, OffersOnlyWhatIsClose) {
  const std::vector<std::string> names = {"--a-freq",          "--b-freq",    "--frames",
                                          "--format",          "-q",          "-h",
                                          "--sweep-direction", "--sweep-from"};
  EXPECT_EQ(cli::nearestName("--a-frq", names), "--a-freq");
  EXPECT_EQ(cli::nearestName("--sweep-form", names), "--sweep-from");
  EXPECT_EQ(cli::nearestName("-a-freq", names), "--a-freq");
  // Many letters short of the full name, but it starts that name and no other.
  EXPECT_EQ(cli::nearestName("--sweep-dir", names), "--sweep-direction");
  EXPECT_EQ(cli::nearestName("--sweep", names), "");  // starts two names: no guess
  EXPECT_EQ(cli::nearestName("-x", names), "");       // one letter from -q and -h alike
  EXPECT_EQ(cli::nearestName("--colour", names), "");
}

}  // namespace
}  // namespace tonvale::test
