#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {

// A JACK server of the test's own (its dummy backend, under a name no other
// server has), with `playbackPorts` physical outputs, at `rate` with periods
// of `period` frames.
class PrivateJackServer {
 public:
  PrivateJackServer(std::filesystem::path folder, int playbackPorts, int rate = 48000,
                    int period = 1024);
  ~PrivateJackServer();
  PrivateJackServer(const PrivateJackServer&) = delete;
  PrivateJackServer& operator=(const PrivateJackServer&) = delete;

  // Starts it and waits until clients may connect.
  bool start();
  void stop(int signal);
  // tonvale's environment: this server, and the leak checker off (an
  // abandoned stream is left on purpose).
  std::map<std::string, std::string> tonvaleEnvironment() const;
  const std::map<std::string, std::string>& environment() const { return environment_; }
  const std::string& name() const { return name_; }
  std::string log() const { return (folder_ / "jackd.log").string(); }
  std::filesystem::path folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string name_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> command_;
  std::unique_ptr<ChildProcess> process_;
  bool killed_ = false;
};

}  // namespace tonvale::test
