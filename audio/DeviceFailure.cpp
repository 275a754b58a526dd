/*
 * Puts a failed audio step and its status into one phrase for a reader.
 */
#include "audio/DeviceFailure.h"

#include <cstdint>

namespace tonvale {

std::string statusText(OSStatus status) {
  const auto code = static_cast<uint32_t>(status);
  std::string letters;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto letter = static_cast<char>((code >> shift) & 0xFF);
    // One byte outside printable ASCII turns the whole status into a number: -50 is 0xFFFFFFCE,
    // and its first byte, 0xFF, already ends the loop.
    if (letter < ' ' || letter > '~') return "status " + std::to_string(status);
    letters += letter;
  }
  return "status '" + letters + "'";
}

std::string outputProblem(const std::optional<DeviceFailure>& failure,
                          const std::string& backendProblem) {
  if (!failure) return backendProblem;
  std::string step = failure->step;
  // One operation text ends in a line feed.
  while (!step.empty() && step.back() == '\n') step.pop_back();
  return step + ": " + (backendProblem.empty() ? statusText(failure->status) : backendProblem);
}

}  // namespace tonvale
