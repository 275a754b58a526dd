#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tonvale::cli {

// Parsers for the values the signal options share. Each refuses a malformed or
// out-of-range text with a UsageError whose one line names the option and the
// accepted range. Every number is read by one rule, base/ValueText's (which the
// window's fields read too): decimal digits with an optional sign, point and
// exponent ("12", "-0.5", "2.5e3"); nothing else, so no hexadecimal, no "inf",
// no spaces.

// Refuses `text` given to `option`: "OPTION: 'TEXT' is not accepted; ACCEPTED",
// a long text cut short (see echoed). Throws UsageError.
[[noreturn]] void refuseValue(const std::string& option, const std::string& text,
                              const std::string& accepted);

// A level in percent of full scale ("10", "12.5", "50%") or in dBFS with a dB
// or dBFS suffix in any letter case ("-20dB", "-20dbfs"), as the generator's
// linear level (percent x 0.01, or 10^(dB/20)).
double parseLevel(const std::string& option, const std::string& text);
// A pan from -100 (channel 1 only) to 100 (channel 2 only), as -1..+1.
double parsePan(const std::string& option, const std::string& text);
// A frequency in Hz, 0 or more, with an optional k and an optional Hz in any
// letter case ("1000", "1k", "2.5k", "1kHz"). Half the sample rate is checked
// later, against the rate, and only for a signal that is on.
double parseFrequency(const std::string& option, const std::string& text);
// A sample rate: a frequency that is a whole number of Hz from 1000 to 768000.
int parseSampleRate(const std::string& option, const std::string& text);
// A finite number within [minimum, maximum]; `range` describes it in the
// message, which names the limit that a number beyond it passes.
double parseNumber(const std::string& option, const std::string& text, double minimum,
                   double maximum, const std::string& range);
// A whole number within [minimum, maximum], in decimal digits.
int64_t parseInteger(const std::string& option, const std::string& text, int64_t minimum,
                     int64_t maximum);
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
// A frequency of a signal that is on: refused above half the sample rate. A
// frequency the option's default gave (`given` false) is refused as that, and
// the message says what to give instead.
void checkFrequency(const std::string& option, double hertz, double sampleRate, bool given);

// A value as a person writes it: "0.00001", "24000", "0.5"; never "-0" or an
// exponent for an everyday magnitude. `significant` limits the digits (0: as
// many as the value needs to read back exactly).
std::string formatValue(double value, int significant = 0);
// "1 frame", "2 frames".
std::string countOf(int64_t count, const std::string& noun);

// Registers `name` on `command` so that its text goes through `parse` into
// `target`; `valueName` names the value's unit in the help (HZ, LEVEL, ...).
// A UsageError thrown by `parse` leaves the parser as it is.
template <typename T, typename Parse>
CLI::Option* addParsedOption(CLI::App& command, const std::string& name, T& target, Parse parse,
                             const std::string& valueName, const std::string& description) {
  return command
      .add_option_function<std::string>(
          name, [&target, name, parse](const std::string& text) { target = parse(name, text); },
          description)
      ->type_name(valueName);
}
template <typename T, typename Parse>
CLI::Option* addParsedOption(CLI::App& command, const std::string& name, T& target, Parse parse,
                             const std::string& description) {
  return addParsedOption(command, name, target, parse, "VALUE", description);
}

}  // namespace tonvale::cli
