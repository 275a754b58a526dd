/*
 * Tests the text commands that change a playing signal's settings. A line goes to runCommand with
 * a target; an accepted change reaches the target through apply as one complete set of settings,
 * and a refused one must not reach it at all. MemoryTarget stands in for a real player, so the
 * tests can read what was held and how often it changed. The keys are also checked against the
 * play command's own options, and status output is fed back as commands. The last test covers
 * LineReader, which cuts incoming text into lines.
 */
#include "control/ControlCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/UsageError.h"
#include "cli/PlaySignalTarget.h"
#include "control/LineReader.h"
#include "tests/control/OptionParse.h"

namespace tonvale::test {
namespace {

using control::Answer;
using control::runCommand;
using control::SignalSettings;

// Settings held in memory, as a target that can hold every value.
class MemoryTarget final : public control::ControlTarget {
 public:
  double sampleRate() const override { return rate; }
  SignalSettings settings() const override { return held; }
  void apply(const control::Change& change) override {
    // The change carries the full next settings, so they replace the held ones outright and
    // nothing is merged.
    held = change.next;
    ++applied;
  }

  double rate = 48000.0;
  SignalSettings held;
  // Counts the calls to apply, which shows a change that was applied even when it left the
  // settings equal to what they were.
  int applied = 0;
};

// Replaces every occurrence of from. The search resumes after the inserted text, so a replacement
// that contains from is not replaced again. from must not be empty: an empty text is found at
// every position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Texts for each kind of value, taken and refused alike by a key and by its
// option.
std::map<std::string, std::vector<std::string>> textsOfEachKind() {
  // Keyed by the value name an option shows in its help. Each list mixes accepted and refused
  // texts, with values at and just past a limit where there is one, such as 180 and 181 degrees. A
  // key with a new value name needs a list here, or the test below stops at its count check.
  return {
      {"HZ", {"440", "2.5k", "1kHz", "1.001k", "0", "abc", "-5", "1e", "0x10", "1k5"}},
      {"LEVEL", {"50", "12.5%", "-20dB", "-6.5dBFS", "0", "+20dB", "+30dB", "2000", "x", "-1"}},
      {"PAN", {"-100", "30", "0.5", "101", "a", "-"}},
      {"PERCENT", {"25", "1", "99", "0", "100", "50%"}},
      {"DEGREES", {"90", "-180", "180", "181", "1e2", "pi"}},
      {"WAVE", {"sine", "rect", "triangle", "saw", "square", "Sine"}},
      {"KIND", {"random", "mls", "psrand", "white"}},
      {"FILTER", {"white", "pink", "red"}},
      {"ORDER", {"5", "12", "20", "4", "21", "1e1", "+7"}},
      {"SAMPLES", {"8000", "4800", "48000", "8001", "2", "1", "96000", "2147483648"}},
      {"SECONDS", {"2", "0.5", "0", "-1", "1e10", "1s"}},
      {"TYPE", {"lin", "log", "exp"}},
      {"DIRECTION", {"up", "down", "up-down", "down-up", "sideways"}},
  };
}

// Every key reads what its option reads, into the same value, and refuses
// what it refuses in the same words with the key's name in the option's
// place: the language cannot drift from the options or their help.
TEST(ControlCommand, EveryKeyReadsItsValueAsItsOptionDoes) {
  CLI::App app("tonvale", "tonvale");
  cli::PlayOptions play;
  CLI::App* command = cli::addPlayCommand(app, play);
  const std::map<std::string, std::vector<std::string>> texts = textsOfEachKind();
  int compared = 0;
  for (const control::KeyInfo& info : control::keyTable()) {
    // The lookup gives null for an unknown name instead of throwing, so a key that points to a
    // missing option is reported by name.
    const CLI::Option* option = command->get_option_no_throw(info.option);
    ASSERT_NE(option, nullptr) << info.key << " names no option " << info.option;
    if (info.setting == control::Setting::sweepOnce) continue;  // a switch; on|off as a key
    EXPECT_EQ(option->get_type_name(), info.valueName) << info.key;
    ASSERT_EQ(texts.count(info.valueName), 1u) << info.valueName;
    for (const std::string& text : texts.at(info.valueName)) {
      // Both sides start from the default options for each text, so a value read earlier cannot
      // hide a difference.
      SignalSettings byKey = cli::signalSettingsOf(cli::SignalOptions{});
      std::string keyRefusal;
      try {
        control::readValue(info.setting, text, byKey);
      } catch (const UsageError& error) {
        keyRefusal = error.what();
      }
      SignalSettings byOption;
      std::string optionRefusal;
      try {
        // The name and the text are joined with = so that a text such as -5 is read as the value
        // and not as another option.
        byOption = cli::signalSettingsOf(parsedSignals({std::string(info.option) + "=" + text}));
      } catch (const UsageError& error) {
        optionRefusal = error.what();
      }
      // An accepted text leaves its refusal empty, so this line also catches a text that one side
      // takes and the other refuses. For abc, the option's message about --a-freq must become the
      // key's message about a.freq, word for word.
      EXPECT_EQ(keyRefusal, replaced(optionRefusal, info.option, info.key))
          << info.key << " " << text;
      // After a refusal there is no value to compare, and byOption still holds bare defaults.
      if (keyRefusal.empty() && optionRefusal.empty()) {
        // --a WAVE and --noise KIND also switch their signal on; the keys
        // leave that to on.
        for (const control::Signal signal : control::allSignals())
          control::setOn(byOption, signal, false);
        EXPECT_TRUE(byKey == byOption) << info.key << " " << text;
      }
      ++compared;
    }
  }
  // Guards against a loop that compares next to nothing, as a short key table would otherwise pass
  // unnoticed.
  EXPECT_GT(compared, 150);
}

struct BadLine {
  std::string name;
  std::string line;
  std::string answer;  // the start of the expected answer
};

// A bad line is answered in one line, in the command line's own form, and
// changes nothing. A is on, as is a logarithmic sweep's wish to start at 0 Hz.
TEST(ControlCommand, ABadLineIsAnsweredInOneLineAndChangesNothing) {
  // Of the byte rows, C0 B1 is a two-byte spelling of the digit 1 (hex 31), which UTF-8 allows
  // only as one byte, and ED A0 80 encodes U+D800. The 30k row depends on A being on: 30000 Hz is
  // above 24000 Hz, half of the target's 48000.
  const std::vector<BadLine> table = {
      {"unknown key", "set a.frq 440", "error: a.frq: no such key; did you mean a.freq?"},
      {"the option's name", "set --b-phase 90",
       "error: --b-phase: no such key; did you mean "
       "b.phase?"},
      {"a signal for a key", "set a sine", "error: a: no such key; on a and off a switch"},
      {"bad value", "set a.freq abc",
       "error: a.freq: 'abc' is not accepted; a frequency is 0 Hz up to half the sample rate"},
      {"above half the rate, on", "set a.freq 30k",
       "error: a.freq: 30000 Hz is out of range at 48000 Hz; a frequency is 0 to 24000 Hz "
       "(half the sample rate)"},
      {"empty line", "", "error: no command given; the commands are on SIGNAL"},
      {"blanks", " \t ", "error: no command given"},
      {"1 MB line", "set a.freq " + std::string(1 << 20, '4'),
       "error: the line is longer than 4096 bytes"},
      {"not UTF-8", "set a.freq 44\xff", "error: the line is not UTF-8 text"},
      {"overlong UTF-8", "set a.freq \xc0\xb1", "error: the line is not UTF-8 text"},
      {"a surrogate", "get \xed\xa0\x80", "error: the line is not UTF-8 text"},
      {"control character", "set a.freq 44\r0", "error: the line holds the control character 0x0D"},
      {"unknown command", "sett a.freq 440", "error: sett: no such command; did you mean set?"},
      {"no value", "set a.level",
       "error: set a.level: no value given; it takes LEVEL, as set "
       "a.level LEVEL"},
      {"extra word", "set a.level 10 20", "error: 20: unexpected word; set takes one KEY and one"},
      {"unknown signal", "on c",
       "error: c: no such signal; the signals are a, b, noise and "
       "sweep"},
      {"no signal", "off", "error: off: no signal given"},
      {"a log sweep from 0 Hz", "on sweep", "error: sweep.from: a logarithmic sweep from 0 Hz"},
      {"status with a word", "status now", "error: now: unexpected word; status takes nothing"},
  };
  for (const BadLine& bad : table) {
    MemoryTarget target;
    target.held.a.on = true;
    target.held.sweep.type = 1;
    // Copied after the setup above, so the comparison at the end sees only what the command did.
    // Each row has its own target, and no row depends on another.
    const SignalSettings before = target.held;
    const Answer answer = runCommand(bad.line, target);
    EXPECT_TRUE(answer.refused) << bad.name;
    EXPECT_TRUE(answer.text.starts_with(bad.answer)) << bad.name << ": " << answer.text;
    EXPECT_EQ(answer.text.find('\n'), std::string::npos) << bad.name;
    // Keeps the answer short whatever came in: the line of over a million digits must not be
    // echoed back.
    EXPECT_LT(answer.text.size(), 600u) << bad.name;
    EXPECT_EQ(target.applied, 0) << bad.name;
    EXPECT_TRUE(target.held == before) << bad.name;
  }
}

// The rate is checked where the signal plays: a frequency an off signal
// cannot play waits, and its switch-on is refused for it.
TEST(ControlCommand, TheRulesHoldWhereTheSignalIsOn) {
  MemoryTarget target;
  target.rate = 44100.0;
  // A is still off, so 30000 Hz is stored although 44100 Hz can carry only 22050. The limit itself
  // is accepted below, and 22051 is refused once A is on.
  EXPECT_EQ(runCommand("set a.freq 30k", target).text, "ok");
  EXPECT_EQ(runCommand("on a", target).text,
            "error: a.freq: 30000 Hz is out of range at 44100 Hz; a frequency is 0 to 22050 Hz "
            "(half the sample rate)");
  EXPECT_FALSE(target.held.a.on);
  EXPECT_EQ(runCommand("set a.freq 22050", target).text, "ok");
  EXPECT_EQ(runCommand("on a", target).text, "ok");
  EXPECT_TRUE(target.held.a.on);
  EXPECT_EQ(runCommand("set a.freq 22051", target).text.substr(0, 14), "error: a.freq:");

  // The same rule for a length: 1e6 s at 44100 Hz is 44100000000 samples, stored while the sweep
  // is off and refused at its switch-on.
  EXPECT_EQ(runCommand("set sweep.seconds 1e6", target).text, "ok");
  EXPECT_TRUE(runCommand("on sweep", target)
                  .text.starts_with("error: sweep.seconds: 1000000 s is 44100000000 samples at "
                                    "44100 Hz; a sweep is 2 to"));
  EXPECT_EQ(runCommand("set sweep.seconds 2", target).text, "ok");
  EXPECT_EQ(runCommand("on sweep", target).text, "ok");
  // The sweep is on by now, so the type is checked at once against its start frequency. The start
  // has to be raised first; then the same command is taken.
  EXPECT_EQ(runCommand("set sweep.type log", target).text.substr(0, 18), "error: sweep.from:");
  EXPECT_EQ(runCommand("set sweep.from 20", target).text, "ok");
  EXPECT_EQ(runCommand("set sweep.type log", target).text, "ok");
  // The length was set in seconds and is read here in samples: 2 s at 44100 Hz is 88200.
  EXPECT_EQ(runCommand("get sweep.samples", target).text, "88200");

  EXPECT_EQ(runCommand("stop-all", target).text, "ok");
  EXPECT_FALSE(target.held.a.on || target.held.sweep.on);
}

// status lists every signal and then its settings, one "key value" a line
// and ok last; each line set back gives the same settings.
TEST(ControlCommand, StatusSetBackGivesTheSameSettings) {
  MemoryTarget target;
  for (const std::string line :
       {"set a.level -6dB", "set a.pan -30", "set b.wave saw", "set b.phase -45",
        "set noise.kind psrand", "set psrand.length 4800", "set sweep.seconds 1.5",
        "set sweep.direction down-up", "set sweep.once on", "on b", "on noise"}) {
    ASSERT_EQ(runCommand(line, target).text, "ok") << line;
  }
  const std::string status = runCommand("status", target).text;
  ASSERT_TRUE(status.ends_with("\nok")) << status;
  EXPECT_NE(status.find("\nb on\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\nsweep.seconds 1.5\n"), std::string::npos) << status;
  // The sweep's length is listed once, in seconds. A second line for samples would set the same
  // length twice when the status is played back.
  EXPECT_EQ(status.find("sweep.samples"), std::string::npos) << status;

  MemoryTarget copy;
  size_t lines = 0;
  for (size_t start = 0; start < status.size();) {
    // Without a further newline find gives npos; min turns that into the end of the text, so the
    // last line is still cut and the loop ends.
    const size_t end = std::min(status.find('\n', start), status.size());
    const std::string line = status.substr(start, end - start);
    start = end + 1;
    if (line == "ok") break;
    const std::string key = line.substr(0, line.find(' '));
    const std::string value = line.substr(line.find(' ') + 1);
    // A signal's line reads "b on" but its command is "on b", so the two words are swapped; a
    // setting's line only needs set in front.
    const bool isSignal = control::findSignal(key).has_value();
    const std::string command =
        isSignal ? std::string(value).append(" ").append(key) : "set " + line;
    EXPECT_EQ(runCommand(command, copy).text, "ok") << command;
    EXPECT_EQ(runCommand("get " + key, copy).text, value) << key;
    ++lines;
  }
  // One line for each signal and each key, less the one for sweep.samples.
  EXPECT_EQ(lines, control::keyTable().size() - 1 + control::allSignals().size());
  // Levels come back to 7 digits, so compare what get shows.
  EXPECT_EQ(runCommand("status", copy).text, status);
}

TEST(LineReader, CutsLinesAndKeepsALongOneShort) {
  control::LineReader reader;
  // The carriage return goes with the newline, and the unfinished "set a.fr" waits for the next
  // piece, which completes it to "set a.freq 440".
  EXPECT_EQ(reader.add("on a\r\nset a.fr"), std::vector<std::string>{"on a"});
  EXPECT_EQ(reader.add("eq 440\n\n"), (std::vector<std::string>{"set a.freq 440", ""}));
  const std::vector<std::string> lines = reader.add(std::string(100000, 'x') + "\nget a\n");
  ASSERT_EQ(lines.size(), 2u);
  // The overlong line is cut, so it cannot grow without bound, yet it stays longer than the limit
  // so that it can still be recognised as too long. The line after it arrives whole.
  EXPECT_GT(lines[0].size(), control::kLongestCommand);
  EXPECT_LE(lines[0].size(), control::kLongestCommand + 2);
  EXPECT_EQ(lines[1], "get a");
  EXPECT_EQ(reader.add("status"), std::vector<std::string>{});
  // Text without a final newline comes out only here, and only once: the second call has nothing
  // left.
  EXPECT_EQ(reader.finish(), std::optional<std::string>("status"));
  EXPECT_EQ(reader.finish(), std::nullopt);
}

}  // namespace
}  // namespace tonvale::test
