#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/backend/LiveBackend.h"

namespace tonvale {

// Who Tonvale is on a JACK server and where it plays.
struct JackSettings {
  static constexpr const char* kNoPort = "-";
  std::string clientName = "tonvale";
  // The ports out_1 and out_2 connect to, by their full names; kNoPort leaves
  // one unconnected. Empty: the server's first two physical playback ports.
  std::optional<std::array<std::string, 2>> connections;
};

class JackSession;
class JackOutputUnit;

// Playing as a client of a JACK server, over libjack: the client carries the
// settings' name and two ports, out_1 and out_2 (the device's channel 1 and
// 2, or as the routing lays them), connected where the settings say. It runs
// at the server's rate and period; its process callback renders 8.24 blocks
// through the render callback and writes them as JACK's floats.
//
// A server that stops reaches the session's route-change listener on the
// notice loop; the unit made next opens a new client, on the server that is
// there by then, and lookForOutputAgain() tells the listener again while none
// is. Main thread only, except the counters. The backend outlives its units.
class JackBackend : public LiveBackend {
 public:
  static constexpr const char* kHostName = "JACK";

  explicit JackBackend(JackSettings settings);
  ~JackBackend() override;
  JackBackend(const JackBackend&) = delete;
  JackBackend& operator=(const JackBackend&) = delete;

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // Where out_1 and out_2 connect in the units opened from now on.
  void setConnections(std::optional<std::array<std::string, 2>> connections) {
    settings_.connections = std::move(connections);
  }
  std::optional<OutputInUse> outputInUse() const override;
  void lookForOutputAgain() override;

  uint64_t abandonedStreams() const noexcept override { return 0; }

 private:
  friend class JackSession;
  friend class JackOutputUnit;

  JackSettings settings_;
  std::unique_ptr<JackSession> session_;
  JackOutputUnit* currentUnit_ = nullptr;
};

// The JACK ports that take audio (playback ports and other clients'
// inputs), by their full names, physical ones first, and how many of them
// are physical; none with `problem` set when no server answers. main thread
std::vector<std::string> jackPlaybackPorts(std::string& problem, size_t* physical = nullptr);

}  // namespace tonvale
