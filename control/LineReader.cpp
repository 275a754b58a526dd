#include "control/LineReader.h"

#include "control/ControlCommand.h"

namespace tonvale::control {
namespace {

void dropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

std::vector<std::string> LineReader::add(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c == '\n') {
      dropCarriageReturn(line_);
      lines.push_back(std::move(line_));
      line_.clear();
    } else if (line_.size() <= kLongestCommand + 1) {
      // Past the longest command plus the carriage return a CRLF line may
      // carry, a line is too long whatever follows.
      line_.push_back(c);
    }
  }
  return lines;
}

std::optional<std::string> LineReader::finish() {
  if (line_.empty()) return std::nullopt;
  std::string last = std::move(line_);
  line_.clear();
  dropCarriageReturn(last);
  return last;
}

}  // namespace tonvale::control
