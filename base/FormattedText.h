#pragma once

#include <cstdio>
#include <string>

namespace tonvale {

// printf's formatting into a string, for the messages made of figures; a
// text beyond 1023 bytes is cut there.
template <typename... Values>
std::string formattedText(const char* format, Values... values) {
  char text[1024];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace tonvale
