#pragma once

#include <CLI/App.hpp>
#include <string>

namespace tonvale::cli {

// Parsers for the values the signal options share. Each refuses a malformed or
// out-of-range text with a UsageError whose one line names the option and the
// accepted range.

// A level in percent of full scale ("10", "12.5") or in dBFS with a dB suffix
// ("-20dB"), as the generator's linear level (percent x 0.01, or 10^(dB/20)).
double parseLevel(const std::string& option, const std::string& text);
// A pan from -100 (channel 1 only) to 100 (channel 2 only), as -1..+1.
double parsePan(const std::string& option, const std::string& text);
// A finite number within [minimum, maximum]; `range` describes it in the message.
double parseNumber(const std::string& option, const std::string& text, double minimum,
                   double maximum, const std::string& range);
// A whole number within [minimum, maximum].
long long parseInteger(const std::string& option, const std::string& text, long long minimum,
                       long long maximum);
// One of `choices` (exact match); returns its index.
int parseChoice(const std::string& option, const std::string& text,
                std::initializer_list<const char*> choices);
// A frequency: 0 Hz up to half the sample rate, refused above it.
void checkFrequency(const std::string& option, double hertz, double sampleRate);

// Registers `name` on `command` so that its text goes through `parse` into
// `target` (CLI11 reports a UsageError thrown there as a validation failure).
template <typename T, typename Parse>
CLI::Option* addParsedOption(CLI::App& command, const std::string& name, T& target, Parse parse,
                             const std::string& description) {
  return command.add_option_function<std::string>(
      name, [&target, name, parse](const std::string& text) { target = parse(name, text); },
      description);
}

}  // namespace tonvale::cli
