#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale::control {

// Cuts a stream of bytes (a pipe, a terminal) into command lines. A line keeps
// at most one byte more than the longest command, so a line of any length
// costs little memory and is still refused as too long; a carriage return
// before the newline is dropped, so a file written with CRLF reads the same.
class LineReader {
 public:
  // The lines that `bytes` completes, without their newlines.
  std::vector<std::string> add(std::string_view bytes);
  // At the end of the input: the last line, when it had no newline.
  std::optional<std::string> finish();

 private:
  std::string line_;
};

}  // namespace tonvale::control
