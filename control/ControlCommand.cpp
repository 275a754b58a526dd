/*
 * Turns one line of text into a change on a ControlTarget, or into an answer about its settings.
 * runCommand screens the line, splits it into words and hands them to run, which picks a handler
 * by the first word. Handlers that change something work on a copy of the target's settings, check
 * that copy and only then call apply, so a refusal on the way leaves the target as it was.
 * Refusals travel up as UsageError and become an error answer in runCommand.
 */
#include "control/ControlCommand.h"

#include "base/NearestName.h"
#include "base/UsageError.h"
#include "base/ValueReading.h"
#include "control/SignalValues.h"

namespace tonvale::control {
namespace {

// This text, verbs() and the comparisons in run each spell out the commands, so a new command has
// to be added to all three.
const char* const kCommands =
    "the commands are on SIGNAL, off SIGNAL, set KEY VALUE, get KEY, status and stop-all";
std::vector<std::string> verbs() {
  return {"on", "off", "set", "get", "status", "stop-all"};
}

// A run of spaces and tabs counts as one separator and there is no quoting, so no word is empty or
// holds a blank. A blank line gives no words, which run refuses.
std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> signalNames() {
  std::vector<std::string> names;
  for (const Signal signal : allSignals()) names.emplace_back(signalName(signal));
  return names;
}

std::vector<std::string> keyNames() {
  std::vector<std::string> names;
  for (const KeyInfo& info : keyTable()) names.emplace_back(info.key);
  return names;
}

// "a.freq, a.level and a.pan".
std::string listOf(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// `taken` is the number of words the command uses, and so the index of the first one too many,
// which the caller has made sure exists: "get a.freq now" is refused by naming "now".
[[noreturn]] void refuseExtra(const std::vector<std::string>& words, size_t taken,
                              const std::string& takes) {
  throw UsageError(words[taken] + ": unexpected word; " + words[0] + " takes " + takes);
}

Signal signalNamed(const std::vector<std::string>& words) {
  const std::string& verb = words[0];
  if (words.size() < 2) {
    throw UsageError(verb + ": no signal given; " + verb + " SIGNAL, the signals being " +
                     listOf(signalNames()));
  }
  if (words.size() > 2) refuseExtra(words, 2, "one SIGNAL");
  const std::string& name = words[1];
  if (const std::optional<Signal> signal = findSignal(name)) return *signal;
  const std::string nearest = nearestName(name, signalNames());
  throw UsageError(name + ": no such signal; " +
                   (nearest.empty() ? "the signals are " + listOf(signalNames())
                                    : "did you mean " + nearest + "?"));
}

// Once the exact key has failed, the remaining steps only choose the most helpful refusal: "a" is
// told of on, off and its own keys, "--a-freq" is pointed to a.freq, and other words get the
// nearest key or a hint to use status. The reference returned points into the static key table.
const KeyInfo& keyNamed(const std::string& name) {
  if (const KeyInfo* info = findKey(name)) return *info;
  if (const std::optional<Signal> signal = findSignal(name)) {
    std::vector<std::string> own;
    for (const KeyInfo& info : keyTable()) {
      if (info.signal == *signal) own.emplace_back(info.key);
    }
    throw UsageError(name + ": no such key; on " + name + " and off " + name +
                     " switch the signal, and its settings are " + listOf(own));
  }
  // The option's own name, as the command line spells it.
  for (const KeyInfo& info : keyTable()) {
    if (name == info.option) {
      throw UsageError(name + ": no such key; did you mean " + info.key + "?");
    }
  }
  const std::string nearest = nearestName(name, keyNames());
  throw UsageError(name + ": no such key; " +
                   (nearest.empty() ? std::string("status lists every key and its value")
                                    : "did you mean " + nearest + "?"));
}

// The rules a sweep that is on keeps, in the order the command line checks
// them. Every frequency is one the settings hold, so none is refused as an
// option's default would be.
void checkSweepEnds(const SweepSettings& sweep) {
  checkLogarithmicSweepEnds(sweep.type, sweep.bottomFrequency, sweep.topFrequency, "sweep.from",
                            "sweep.to");
}
// Negative seconds mark a length given in samples, which is not converted at the rate and so is
// passed over. The count is discarded, as the call is made for its check.
void checkSweepLength(const SweepSettings& sweep, double rate) {
  if (sweep.seconds >= 0.0) (void)sweepSamplesAt("sweep.seconds", sweep.seconds, rate);
}

// Catches up on what checkSetting passes over while a signal is off: a b.freq set then is stored
// as read and meets the rate only here, when B is switched on.
void checkSwitchOn(Signal signal, const SignalSettings& next, double rate) {
  switch (signal) {
    case Signal::a:
      checkFrequency("a.freq", next.a.frequency, rate, true);
      break;
    case Signal::b:
      checkFrequency("b.freq", next.b.frequency, rate, true);
      break;
    case Signal::noise:
      break;
    case Signal::sweep:
      checkSweepEnds(next.sweep);
      checkFrequency("sweep.from", next.sweep.bottomFrequency, rate, true);
      checkFrequency("sweep.to", next.sweep.topFrequency, rate, true);
      checkSweepLength(next.sweep, rate);
      break;
  }
}

// Only the rules the setting takes part in, so that a sweep set up oddly in
// the window can still have its level changed.
void checkSetting(const KeyInfo& info, const SignalSettings& next, double rate) {
  if (!isOn(next, info.signal)) return;
  switch (info.setting) {
    case Setting::aFreq:
      checkFrequency(info.key, next.a.frequency, rate, true);
      break;
    case Setting::bFreq:
      checkFrequency(info.key, next.b.frequency, rate, true);
      break;
    case Setting::sweepFrom:
      // Both ends are judged together, the new one against the other as it stands. Moving both
      // ends of a running sweep therefore takes an order in which each step is valid by itself.
      checkSweepEnds(next.sweep);
      checkFrequency(info.key, next.sweep.bottomFrequency, rate, true);
      break;
    case Setting::sweepTo:
      checkSweepEnds(next.sweep);
      checkFrequency(info.key, next.sweep.topFrequency, rate, true);
      break;
    case Setting::sweepType:
      checkSweepEnds(next.sweep);
      break;
    case Setting::sweepSeconds:
      checkSweepLength(next.sweep, rate);
      break;
    default:
      break;
  }
}

std::string switchSignal(const std::vector<std::string>& words, bool on, ControlTarget& target) {
  const Signal signal = signalNamed(words);
  Change change{on ? Change::Kind::switchOn : Change::Kind::switchOff, signal, Setting::aWave,
                target.settings()};
  // A signal already in the wanted state is left alone: a repeated "on a" answers ok without a new
  // check or a call to apply.
  if (isOn(change.next, signal) == on) return "ok";
  setOn(change.next, signal, on);
  if (on) checkSwitchOn(signal, change.next, target.sampleRate());
  target.apply(change);
  return "ok";
}

std::string setValue(const std::vector<std::string>& words, ControlTarget& target) {
  if (words.size() < 2) throw UsageError("set: no key given; set KEY VALUE, as set a.freq 440");
  const KeyInfo& info = keyNamed(words[1]);
  // The key is resolved before a missing value is refused, so that the message can show the form:
  // "set a.freq: no value given; it takes HZ, as set a.freq HZ".
  const std::string written = std::string("set ") + info.key;
  if (words.size() < 3) {
    throw UsageError(written + ": no value given; it takes " + info.valueName + ", as " + written +
                     " " + info.valueName);
  }
  if (words.size() > 3) refuseExtra(words, 3, "one KEY and one VALUE");
  // Reading and checking both work on this copy, so a throw from either comes before the target is
  // touched. Unlike a switch, a set reaches apply even when the value is the one already held.
  Change change{Change::Kind::set, info.signal, info.setting, target.settings()};
  readValue(info.setting, words[2], change.next);
  checkSetting(info, change.next, target.sampleRate());
  target.apply(change);
  return "ok";
}

std::string getValue(const std::vector<std::string>& words, const ControlTarget& target) {
  if (words.size() < 2) throw UsageError("get: no key given; get KEY, as get a.freq");
  if (words.size() > 2) refuseExtra(words, 2, "one KEY");
  const SignalSettings settings = target.settings();
  // Signal names cannot clash with keys, which all contain a dot. As they are answered here,
  // keyNamed's own branch for signal names is met only through set.
  if (const std::optional<Signal> signal = findSignal(words[1])) {
    return isOn(settings, *signal) ? "on" : "off";
  }
  return valueText(keyNamed(words[1]).setting, settings, target.sampleRate());
}

std::string status(const std::vector<std::string>& words, const ControlTarget& target) {
  if (words.size() > 1) refuseExtra(words, 1, "nothing");
  std::string text;
  for (const auto& [key, value] : statusEntries(target.settings(), target.sampleRate())) {
    text.append(key).append(" ").append(value).append("\n");
  }
  return text + "ok";
}

std::string stopAll(const std::vector<std::string>& words, ControlTarget& target) {
  if (words.size() > 1) refuseExtra(words, 1, "nothing");
  Change change{Change::Kind::stopAll, Signal::a, Setting::aWave, target.settings()};
  bool anyOn = false;
  for (const Signal signal : allSignals()) {
    // The switch has to be read before the next line clears it. With everything off already, anyOn
    // stays false and apply is skipped.
    anyOn = anyOn || isOn(change.next, signal);
    setOn(change.next, signal, false);
  }
  if (anyOn) target.apply(change);
  return "ok";
}

std::string run(const std::vector<std::string>& words, ControlTarget& target) {
  if (words.empty()) throw UsageError(std::string("no command given; ") + kCommands);
  const std::string& verb = words[0];
  if (verb == "on" || verb == "off") return switchSignal(words, verb == "on", target);
  if (verb == "set") return setValue(words, target);
  if (verb == "get") return getValue(words, target);
  if (verb == "status") return status(words, target);
  if (verb == "stop-all") return stopAll(words, target);
  const std::string nearest = nearestName(verb, verbs());
  throw UsageError(verb + ": no such command; " +
                   (nearest.empty() ? std::string(kCommands) : "did you mean " + nearest + "?"));
}

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte no
// sequence starts with.
size_t sequenceLength(unsigned char lead) {
  // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms,
  // and 0xF5 upwards would pass U+10FFFF, so all of these fall through to 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF.
bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = sequenceLength(lead);
    // A length of 0 must be refused here, since adding it to i would loop for ever. The second
    // test catches a sequence cut off by the end of the text before its missing bytes are read.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (length > 1) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      // Four lead bytes narrow the range of the second byte. E0 80 would encode something below
      // U+0800 and F0 80 something below U+10000, which have shorter forms; ED A0 80 is the
      // surrogate U+D800; F4 90 would start past U+10FFFF.
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> refusalOfLine(std::string_view line) {
  if (line.size() > kLongestCommand) {
    return "the line is longer than " + std::to_string(kLongestCommand) +
           " bytes; a command is one short line, as set a.freq 440";
  }
  if (!isUtf8(line)) return "the line is not UTF-8 text; a command is words, as set a.freq 440";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte is compared unsigned because a plain char may be negative, which would make the
    // bytes of a non-ASCII letter look like control characters. Tab passes, as splitWords takes it
    // for a separator.
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      static const char* const kHex = "0123456789ABCDEF";
      return std::string("the line holds the control character 0x") + kHex[byte >> 4] +
             kHex[byte & 0xF] + "; a command is words separated by spaces";
    }
  }
  return std::nullopt;
}

Answer runCommand(std::string_view line, ControlTarget& target) {
  try {
    // Newlines are refused before the line is split, so a word quoted in a later refusal cannot
    // break the answer into two lines.
    if (const std::optional<std::string> refusal = refusalOfLine(line)) throw UsageError(*refusal);
    return {false, run(splitWords(line), target)};
  } catch (const UsageError& error) {
    return {true, std::string("error: ") + error.what()};
  }
}

std::vector<std::pair<std::string, std::string>> statusEntries(const SignalSettings& settings,
                                                               double sampleRate) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const Signal signal : allSignals()) {
    entries.emplace_back(signalName(signal), isOn(settings, signal) ? "on" : "off");
    for (const KeyInfo& info : keyTable()) {
      if (info.signal != signal) continue;
      // The sweep's length in the unit it was given in.
      const bool inSeconds = settings.sweep.seconds >= 0.0;
      // Exactly one of the two lengths is listed, so the table's 26 keys and the four switches
      // make 29 entries. The other length can still be asked for with get, which converts it at
      // the rate.
      if ((info.setting == Setting::sweepSeconds && !inSeconds) ||
          (info.setting == Setting::sweepSamples && inSeconds)) {
        continue;
      }
      entries.emplace_back(info.key, valueText(info.setting, settings, sampleRate));
    }
  }
  return entries;
}

}  // namespace tonvale::control
