#pragma once

#include <memory>
#include <string>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {

// A session bus of a test's own: dbus-daemon on a socket in `folder`,
// started and stopped by its process id, so that a test never reaches the
// user's own session bus or a Tonvale window running on it.
class PrivateSessionBus {
 public:
  explicit PrivateSessionBus(const std::string& folder);
  // SIGTERM, then waits for it to end.
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // Whether it came up, its socket there (a failure with its log otherwise).
  bool running() const { return running_; }
  // "unix:path=<folder>/bus", for DBUS_SESSION_BUS_ADDRESS.
  std::string address() const { return "unix:path=" + socket_; }

 private:
  std::string socket_;
  std::unique_ptr<ChildProcess> process_;
  bool running_ = false;
};

}  // namespace tonvale::test
