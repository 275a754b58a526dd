#pragma once

#include <memory>
#include <string>

#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {

// A PulseAudio server of a test's own, with a float null sink at 48 kHz, in
// the foreground, on a socket in `folder`: started, stopped by its process id,
// and started again on the same socket, as a user's sound server that dies and
// comes back.
class PrivateAudioServer {
 public:
  // The sink's channels, as PulseAudio names their positions.
  static constexpr const char* kStereo = "front-left,front-right";

  PrivateAudioServer(std::string folder, std::string sink, std::string channelMap = kStereo);
  ~PrivateAudioServer();
  PrivateAudioServer(const PrivateAudioServer&) = delete;
  PrivateAudioServer& operator=(const PrivateAudioServer&) = delete;

  // Starts it and waits until its socket is there; false (with a failure
  // holding its log) when it did not come up within the deadline.
  bool start();
  // SIGTERM, then waits for it to end.
  void stop();

  // "unix:<folder>/native", for PULSE_SERVER.
  std::string address() const { return "unix:" + socket_; }
  const std::string& sink() const { return sink_; }
  const std::string& channelMap() const { return channelMap_; }
  int channels() const;

 private:
  std::string folder_;
  std::string sink_;
  std::string channelMap_;
  std::string socket_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace tonvale::test
