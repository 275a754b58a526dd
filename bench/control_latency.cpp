// The time from a remote command to its answer, as a script sees it: 1000
// commands, each sent once the previous answer is back, through a pipe into a
// running tonvale play --control, or over the session bus to the running
// desktop app. Prints the median and the worst. Not a Google Benchmark: the
// other side is another process, whose own pace is what is measured.
//   control_latency pipe TONVALE [PLAY OPTION...]   (needs an audio output)
//   control_latency bus                             (needs the window running)
#include <poll.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/client/BusClient.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCommands = 1000;

// The frequencies the commands step through, as a measurement loop does.
std::string command(int index) {
  return "set a.freq " + std::to_string(200 + (index % 100) * 10);
}

void report(const char* way, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("%s: %zu commands, median %.1f us, 99th percentile %.1f us, worst %.1f us\n", way,
              seconds.size(), seconds[seconds.size() / 2] * 1e6,
              seconds[seconds.size() * 99 / 100] * 1e6, seconds.back() * 1e6);
}

// tonvale play --control with its standard input and output on pipes.
class Play {
 public:
  explicit Play(std::vector<std::string> arguments) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Play() {
    close(input_);
    if (pid_ > 0) {
      kill(pid_, SIGINT);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  bool started() const { return pid_ > 0; }
  // The answer to `line`, once it has come back whole.
  std::optional<std::string> ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    for (;;) {
      const size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        std::string answer = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return answer;
      }
      char bytes[4096];
      const ssize_t got = read(output_, bytes, sizeof bytes);
      if (got <= 0) return {};
      pending_.append(bytes, static_cast<size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

std::vector<double> timed(const std::function<bool(int)>& send) {
  std::vector<double> seconds;
  for (int k = 0; k < kCommands; ++k) {
    const Clock::time_point start = Clock::now();
    if (!send(k)) break;
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string way = argc > 1 ? argv[1] : "";
  if (way == "pipe" && argc > 2) {
    std::vector<std::string> arguments{argv[2], "play", "--control", "-q", "--a", "sine"};
    arguments.insert(arguments.end(), argv + 3, argv + argc);
    Play play(arguments);
    // The first answer waits for the output to open.
    if (!play.started() || play.ask("get a.freq") == std::nullopt) {
      std::fprintf(stderr, "control_latency: tonvale play did not answer\n");
      return 1;
    }
    const std::vector<double> seconds =
        timed([&play](int k) { return play.ask(command(k)) == std::optional<std::string>("ok"); });
    if (seconds.size() != kCommands) {
      std::fprintf(stderr, "control_latency: play stopped answering\n");
      return 1;
    }
    report("pipe into tonvale play --control", seconds);
    return 0;
  }
  if (way == "bus") {
    tonvale::control::BusClient client;
    const std::vector<double> seconds = timed([&client](int k) {
      const tonvale::control::BusClient::Result result = client.command(command(k));
      return result.outcome == tonvale::control::BusClient::Outcome::answered &&
             result.text == "ok";
    });
    if (seconds.size() != kCommands) {
      std::fprintf(stderr, "control_latency: the window did not answer every command\n");
      return 1;
    }
    report("session bus to the desktop app", seconds);
    return 0;
  }
  std::fprintf(stderr,
               "usage: control_latency pipe TONVALE [PLAY OPTION...] | control_latency bus\n");
  return 2;
}
