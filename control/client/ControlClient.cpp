/*
 * Sends commands to the window and turns the answers into output and an exit status. Given words
 * are joined into one command; without any, standard input is read line by line until it ends or
 * the window cannot be reached. Both paths go through exchange, which yields either a failure
 * status, with the reason already printed, or an answer to print.
 */
#include "control/client/ControlClient.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>

#include "control/ControlBusNames.h"
#include "control/ControlCommand.h"
#include "control/LineReader.h"
#include "control/client/BusClient.h"

namespace tonvale::control {
namespace {

constexpr int kNoWindow = 1;
constexpr int kRefused = 2;

const char* const kErrorPrefix = "error: ";

// Word boundaries are lost: {"a b", "c"} and {"a", "b c"} both give "a b c".
std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// The answer for `line`, or the exit status when there is none to be had. A
// line that cannot be a command is answered here, as the window would answer
// it: the bus carries only UTF-8 text.
struct Exchange {
  std::optional<int> failure;
  bool refused = false;
  std::string text;
};

Exchange exchange(BusClient& client, const std::string& line) {
  if (const std::optional<std::string> refusal = refusalOfLine(line)) {
    return {std::nullopt, true, kErrorPrefix + *refusal};
  }
  const BusClient::Result result = client.command(line);
  switch (result.outcome) {
    case BusClient::Outcome::answered:
      // The prefix alone marks a refusal, and the text keeps it.
      return {std::nullopt, result.text.starts_with(kErrorPrefix), result.text};
    case BusClient::Outcome::noApp:
      std::fprintf(stderr,
                   "tonvale: no Tonvale window runs on the session bus (nothing holds %s); start "
                   "one with tonvale, or drive a play with tonvale play --control\n",
                   kBusName);
      return {kNoWindow, false, {}};
    case BusClient::Outcome::failed:
      std::fprintf(stderr, "tonvale: the window cannot be reached: %s\n", result.text.c_str());
      return {kNoWindow, false, {}};
  }
  return {kNoWindow, false, {}};
}

int runOne(BusClient& client, const std::string& line) {
  const Exchange answer = exchange(client, line);
  if (answer.failure) return *answer.failure;
  if (answer.refused) {
    // substr cannot start past the end: exchange sets refused only on texts that begin with the
    // prefix.
    std::fprintf(stderr, "tonvale: %s\n",
                 answer.text.substr(std::string(kErrorPrefix).size()).c_str());
    return kRefused;
  }
  std::printf("%s\n", answer.text.c_str());
  return 0;
}

int runEach(BusClient& client) {
  LineReader reader;
  int status = 0;
  const auto answer = [&](const std::string& line) -> bool {
    const Exchange reply = exchange(client, line);
    if (reply.failure) {
      status = *reply.failure;
      return false;
    }
    // The status sticks: done, refused, done ends in 2. Only a failure replaces it, with 1, and
    // stops the run.
    if (reply.refused) status = kRefused;
    std::printf("%s\n", reply.text.c_str());
    // Standard output into a pipe is fully buffered, so without the flush a caller that waits for
    // each answer before writing its next line would wait forever.
    std::fflush(stdout);
    return true;
  };
  std::array<char, 65536> bytes{};
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got <= 0) break;
    for (const std::string& line : reader.add({bytes.data(), static_cast<size_t>(got)})) {
      if (!answer(line)) return status;
    }
  }
  // No loop is left to stop, and answer has already set status, so its result is dropped.
  if (const std::optional<std::string> last = reader.finish()) answer(*last);
  return status;
}

}  // namespace

int runControlClient(const std::vector<std::string>& words) {
  BusClient client;
  return words.empty() ? runEach(client) : runOne(client, joined(words));
}

}  // namespace tonvale::control
