/*
 * Runs a pulseaudio daemon as a child process whose socket, log, HOME and runtime directory sit in
 * one folder. start() launches it and polls for the socket; stop() signals it, waits and drops the
 * handle, so the pair can be repeated on the same address. The destructor goes through stop() too,
 * which returns at once when no process is held.
 */
#include "tests/audio/e2e/PrivateAudioServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <utility>

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
constexpr double kDeadlineSeconds = 60.0;

}  // namespace

PrivateAudioServer::PrivateAudioServer(std::string folder, std::string sink, std::string channelMap)
    : folder_(std::move(folder)),
      sink_(std::move(sink)),
      channelMap_(std::move(channelMap)),
      socket_(folder_ + "/native") {
  fs::create_directories(folder_);
  fs::permissions(folder_, fs::perms::owner_all);
}

PrivateAudioServer::~PrivateAudioServer() {
  stop();
}

bool PrivateAudioServer::start() {
  std::error_code ignored;
  // A socket file left from an earlier run would end the wait below at once, before the new daemon
  // had made its own.
  fs::remove(socket_, ignored);
  const std::string log = folder_ + "/log";
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--disable-shm=yes",
          "--use-pid-file=no", "-L",
          "module-null-sink sink_name=" + sink_ + " format=float32le rate=48000 channels=" +
              std::to_string(channels()) + " channel_map=" + channelMap_ + " norewinds=1",
          "-L", "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"},
      std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", folder_}, {"HOME", folder_}}, "", log);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(socket_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fs::exists(socket_)) return true;
  ADD_FAILURE() << "the audio server did not start: " << readWholeFile(log);
  return false;
}

// Commas plus one: "front-left,front-right" holds one comma and gives 2.
int PrivateAudioServer::channels() const {
  return static_cast<int>(std::count(channelMap_.begin(), channelMap_.end(), ',')) + 1;
}

void PrivateAudioServer::stop() {
  if (!process_) return;
  process_->signal(SIGTERM);
  process_->waitFor(kDeadlineSeconds);
  process_.reset();
}

}  // namespace tonvale::test
