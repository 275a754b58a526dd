#pragma once

#include <optional>
#include <string_view>

namespace tonvale {

// The value forms a person writes a level or a frequency in, read the same way
// by the command line's options and the window's fields. Every number in them
// is plain decimal, digits with an optional sign, point and exponent ("12",
// "-0.5", "2.5e3"); nothing else, so no hexadecimal, no "inf", no spaces. The
// point is "." in every locale.

// The whole text as a finite decimal number. One too small for a double reads
// 0 of its sign; one too large is no number.
std::optional<double> readDecimal(std::string_view text) noexcept;

// A level as written: in percent of full scale ("10", "12.5", "50%") or in
// dBFS with a dB or dBFS suffix in any letter case ("-20dB", "-20dbfs").
struct LevelText {
  double number = 0.0;  // as written: percent, or dB
  bool decibels = false;

  // The generator's linear level: percent x 0.01, or 10^(dB/20).
  double linearLevel() const noexcept;
};
std::optional<LevelText> readLevel(std::string_view text) noexcept;

// A frequency in Hz with an optional k and an optional Hz in any letter case
// ("1000", "1k", "2.5k", "1kHz"), sign and all. The k shifts the decimal
// exponent rather than multiplying, so "1.001k" is exactly the double nearest
// 1001.
std::optional<double> readHertz(std::string_view text);

}  // namespace tonvale
