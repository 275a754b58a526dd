#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tonvale {

// Readers for the values the signal settings share, used alike by the command
// line's options and the remote commands. Each refuses a malformed or
// out-of-range text with a UsageError whose one line names the setting (the
// option or the key it was given for) and the accepted range. Every number is
// read by one rule: decimal digits with an optional sign, point and exponent
// ("12", "-0.5", "2.5e3"); nothing else, so no hexadecimal, no "inf", no
// spaces. The point is "." in every locale: the window reads in the user's.

// A word the user gave, as a message shows it: whole up to 64 characters,
// else its first 40 and its length ("xxxx... (100000 characters)"), so that a
// refusal stays a line a person can read.
std::string echoed(const std::string& text);

// Refuses `text` given to `option`: "OPTION: 'TEXT' is not accepted; ACCEPTED",
// a long text cut short (see echoed). Throws UsageError.
[[noreturn]] void refuseValue(const std::string& option, const std::string& text,
                              const std::string& accepted);

// The whole text as a finite decimal number, or false. One too small for a
// double reads 0 of its sign.
bool readDecimal(const std::string& text, double& value);

// The forms of a level and a frequency, read but not yet ranged; the window's
// fields read them too, falling back on a leading number.
// A level as written: in percent of full scale ("10", "12.5", "50%") or in
// dBFS with a dB or dBFS suffix in any letter case ("-20dB", "-20dbfs").
struct LevelText {
  double number = 0.0;  // as written: percent, or dB
  bool decibels = false;

  // The generator's linear level: percent x 0.01, or 10^(dB/20).
  double linearLevel() const;
};
bool readLevel(const std::string& text, LevelText& level);
// A frequency in Hz with an optional k and an optional Hz in any letter case,
// sign and all. The k shifts the decimal exponent rather than multiplying, so
// "1.001k" is exactly the double nearest 1001.
bool readHertz(const std::string& text, double& hertz);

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
// The code of the choice named `text` (exact match) among `choices`, any
// range of Choice<Code>.
template <typename Code, typename Choices>
Code parseChoiceOf(const std::string& option, const std::string& text, const Choices& choices) {
  std::vector<const char*> names;
  for (const Choice<Code>& choice : choices) {
    if (text == choice.name) return choice.code;
    names.push_back(choice.name);
  }
  refuseChoice(option, text, names);
}
template <typename Code>
Code parseChoice(const std::string& option, const std::string& text,
                 std::initializer_list<Choice<Code>> choices) {
  return parseChoiceOf<Code>(option, text, choices);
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

}  // namespace tonvale
