#pragma once

#include <string>

struct sd_bus;

namespace tonvale::control {

// The client side of the desktop app's remote control: one connection to the
// session bus, and the app's method called with a command line.
class BusClient {
 public:
  enum class Outcome {
    answered,  // the app answered (which may be an error answer)
    noApp,     // nothing holds the app's name: no window runs
    failed,    // no session bus, or the call failed on the way
  };
  struct Result {
    Outcome outcome = Outcome::failed;
    std::string text;  // the answer, or why there is none
  };

  BusClient();
  ~BusClient();
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

  // Sends `line` (UTF-8 text) and waits for the answer.
  Result command(const std::string& line);

 private:
  sd_bus* bus_ = nullptr;
  std::string connectProblem_;
};

}  // namespace tonvale::control
