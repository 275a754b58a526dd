/*
 * Runs jackd on its dummy backend as a child process, under a name holding the test's process id,
 * which clients get through JACK_DEFAULT_SERVER. start() launches it and lets jack_wait tell
 * whether it is ready; stop() ends it and remembers a SIGKILL, on which the destructor bases its
 * clean-up.
 */
#include "tests/audio/e2e/PrivateJackServer.h"

#include <unistd.h>

#include <csignal>
#include <utility>

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

// Generous: a loaded machine starts a server slowly.
constexpr double kDeadlineSeconds = 60.0;

}  // namespace

// environment_ and command_ both copy name_, so it must stay declared before them. Two objects in
// one process would share a name.
PrivateJackServer::PrivateJackServer(fs::path folder, int playbackPorts, int rate, int period)
    : folder_(std::move(folder)),
      name_("tonvale-test-" + std::to_string(getpid())),
      environment_{{"JACK_DEFAULT_SERVER", name_}, {"JACK_NO_AUDIO_RESERVATION", "1"}},
      command_{"jackd", "-n",
               name_,   "-r",
               "-d",    "dummy",
               "-r",    std::to_string(rate),
               "-p",    std::to_string(period),
               "-P",    std::to_string(playbackPorts)} {
  fs::create_directories(folder_);
}

PrivateJackServer::~PrivateJackServer() {
  stop(SIGTERM);
  // A server of the same name, started and stopped cleanly, clears what a
  // killed one left in /dev/shm, but for its clients' semaphores.
  if (killed_ && start()) stop(SIGTERM);
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/dev/shm", ignored)) {
    // The underscores on both sides keep process 12 from matching the entries of process 123.
    if (entry.path().filename().string().find("_" + name_ + "_") != std::string::npos) {
      fs::remove(entry.path(), ignored);
    }
  }
  fs::remove_all(folder_, ignored);
}

bool PrivateJackServer::start() {
  process_ = std::make_unique<ChildProcess>(command_, environment_, "", log());
  ChildProcess ready({"jack_wait", "-w", "-t", "30"}, environment_, "", "");
  // A wait that times out yields an empty optional, which does not equal 0, so it counts as a
  // failed start.
  return ready.waitFor(kDeadlineSeconds) == 0;
}

void PrivateJackServer::stop(int signal) {
  if (!process_) return;
  // Once set it stays set: a restart and a later SIGTERM do not undo the need to clean up.
  killed_ = killed_ || signal == SIGKILL;
  process_->signal(signal);
  process_->waitFor(kDeadlineSeconds);
  process_.reset();
}

std::map<std::string, std::string> PrivateJackServer::tonvaleEnvironment() const {
  std::map<std::string, std::string> environment = environment_;
  environment["ASAN_OPTIONS"] = "detect_leaks=0";
  return environment;
}

}  // namespace tonvale::test
