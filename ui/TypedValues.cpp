/*
 * Turns what was typed in a level or frequency field into a number: the command line's reader gets
 * the text without outer blanks first, and when it refuses, the leading-number reading gets the
 * text as typed.
 */
#include "ui/TypedValues.h"

#include <string>

#include "base/ValueReading.h"
#include "ui/ValueClamps.h"
#include "ui/controls/TextNumber.h"

namespace tonvale {
namespace {

// A field's text without the blanks a person may type around a value.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TypedLevel typedLevel(std::string_view text) {
  LevelText level;
  const bool read = readLevel(std::string(trimmed(text)), level);
  // "-20dB" gives linear 0.1 and so 10 percent; a level above full scale is held at 1 and 100
  // percent.
  if (read && level.decibels) {
    const double linear = clampToRange(level.linearLevel(), 0.0, 1.0);
    return TypedLevel{linear * 100.0, linear};
  }
  const double percent = read ? level.number : textDoubleValue(text);
  return TypedLevel{clampToRange(percent, 0.0, 100.0), std::nullopt};
}

double typedHertz(std::string_view text) {
  double hertz = 0.0;
  if (readHertz(std::string(trimmed(text)), hertz)) return hertz;
  return textDoubleValue(text);
}

}  // namespace tonvale
