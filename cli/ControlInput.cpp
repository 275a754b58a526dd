/*
 * Reads control commands from a descriptor, runs them on the target and writes back one answer for
 * each line. takeInput() makes one read per call, and lines_ keeps an unfinished line until the
 * next.
 */
#include "cli/ControlInput.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "control/ControlCommand.h"

namespace tonvale::cli {

ControlInput::ControlInput(control::ControlTarget& target, int input, int output)
    : target_(target), input_(input), output_(output, "standard output") {
  // A reader of the answers that goes away must not end the play: its writes
  // then fail with EPIPE instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void ControlInput::takeInput() {
  if (inputEnded_) return;
  std::array<char, 65536> bytes{};
  const ssize_t got = read(input_, bytes.data(), bytes.size());
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // A read error ends the input just as end of file does. finish() then yields a last line that
  // had no newline, if there is one.
  if (got <= 0) {
    inputEnded_ = true;
    if (const std::optional<std::string> last = lines_.finish()) answer(*last);
    return;
  }
  for (const std::string& line : lines_.add({bytes.data(), static_cast<size_t>(got)})) {
    answer(line);
    // Lines left over from this read are dropped once a stop is requested.
    if (stopRequested()) return;
  }
}

void ControlInput::answer(const std::string& line) {
  const control::Answer answer = control::runCommand(line, target_);
  // Tested after the command has run, so commands still take effect when nobody reads the answers.
  if (outputGone_) return;
  const std::string text = answer.text + "\n";
  try {
    output_.write(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 1);
  } catch (const RuntimeFailure& failure) {
    outputGone_ = true;
    std::fprintf(stderr, "tonvale: %s; the commands are no longer answered\n", failure.what());
  }
}

}  // namespace tonvale::cli
