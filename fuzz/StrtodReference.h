#pragma once

#include <string>

namespace tonvale::fuzz {

// The C library's strtod is the reference the number readers are fuzzed
// against, except where it reads more than they do: whether strtod would read
// a name ("inf", "nan") or a hexadecimal number at the start of `text`, which
// the readers take for no number.
inline bool startsWithWhatTheReadersRefuse(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
  return c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

}  // namespace tonvale::fuzz
