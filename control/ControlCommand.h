#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/ControlTarget.h"

namespace tonvale::control {

// The remote command language, one command a line, in words a person types:
//   on SIGNAL, off SIGNAL     switch a, b, noise or sweep on or off
//   set KEY VALUE             set a.freq 440, set a.level -20dB, set noise.kind mls
//   get KEY, get SIGNAL       the value, as set takes it back; on or off
//   status                    every signal and setting, one "key value" a line, then ok
//   stop-all                  every signal off
// Every key is named after the command-line option it stands for, reads its
// value as that option does, and is checked against the rate by the same
// rules, only where the signal is on. A line that is refused changes nothing.

// The longest line taken as a command, in bytes.
inline constexpr std::size_t kLongestCommand = 4096;

struct Answer {
  bool refused = false;
  // "ok", a value, status's lines, or one line "error: WHY"; lines end in
  // '\n' but the last.
  std::string text;
};

// Reads `line` (without its newline) and makes it on `target`.
Answer runCommand(std::string_view line, ControlTarget& target);

// Why `line` cannot be a command at all: too long, not UTF-8 text, or a
// control character in it; nothing when it can be read.
std::optional<std::string> refusalOfLine(std::string_view line);

// What status lists, as (key, value): each signal's switch, then its settings.
std::vector<std::pair<std::string, std::string>> statusEntries(const SignalSettings& settings,
                                                               double sampleRate);

}  // namespace tonvale::control
