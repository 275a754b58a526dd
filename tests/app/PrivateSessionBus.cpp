/*
 * Starts dbus-daemon on a socket inside the given folder, takes the socket file's appearance as
 * the sign that it is up, and ends the process on destruction.
 */
#include "tests/app/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace tonvale::test {

PrivateSessionBus::PrivateSessionBus(const std::string& folder) : socket_(folder + "/bus") {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::error_code ignored;
  // A socket file left by an earlier run would end the wait below at once, before the new daemon
  // has made its own.
  fs::remove(socket_, ignored);
  const std::string log = folder + "/bus.log";
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=" + address()},
      std::map<std::string, std::string>{}, "", log);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(socket_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Looked up again because the loop also ends when the 20 seconds run out.
  running_ = fs::exists(socket_);
  if (!running_) ADD_FAILURE() << "the session bus did not start: " << readWholeFile(log);
}

PrivateSessionBus::~PrivateSessionBus() {
  process_->signal(SIGTERM);
  process_->waitFor(60.0);
}

}  // namespace tonvale::test
