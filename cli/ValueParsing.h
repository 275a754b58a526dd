#pragma once

#include <CLI/App.hpp>
#include <initializer_list>
#include <string>
#include <vector>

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
// One name of a menu and the code it stands for. Every menu spells its codes
// out, so reordering its names can never change a signal.
template <typename Code>
struct Choice {
  const char* name;
  Code code;
};
[[noreturn]] void refuseChoice(const std::string& option, const std::string& text,
                               const std::vector<const char*>& names);
// The code of the choice named `text` (exact match).
template <typename Code>
Code parseChoice(const std::string& option, const std::string& text,
                 std::initializer_list<Choice<Code>> choices) {
  std::vector<const char*> names;
  for (const Choice<Code>& choice : choices) {
    if (text == choice.name) return choice.code;
    names.push_back(choice.name);
  }
  refuseChoice(option, text, names);
}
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
