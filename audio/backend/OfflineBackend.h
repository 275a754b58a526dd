#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/OutputUnit.h"

namespace tonvale {

class OfflineOutputUnit;

// A backend with no sound card: its unit plays nothing by itself, a renderer
// pulls it block by block (files, benchmarks), through the very render
// callback that live playback runs. Its session takes any preferred rate.
class OfflineBackend : public AudioBackend {
 public:
  static constexpr const char* kRouteName = "Offline";

  explicit OfflineBackend(uint32_t maximumFramesPerSlice = 4096);
  ~OfflineBackend() override;
  OfflineBackend(const OfflineBackend&) = delete;
  OfflineBackend& operator=(const OfflineBackend&) = delete;

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // Renders the next `frames` frames (at most the maximum frames per slice)
  // through the unit last opened, which must be initialised and started. On
  // success the two channels are at `channel1` and `channel2`, valid until the
  // next pull.
  OSStatus pull(uint32_t frames, const int32_t*& channel1, const int32_t*& channel2) noexcept;
  uint32_t maximumFramesPerSlice() const noexcept { return maximumFramesPerSlice_; }

 private:
  friend class OfflineOutputUnit;
  class Session;
  uint32_t maximumFramesPerSlice_;
  std::unique_ptr<Session> session_;
  OfflineOutputUnit* currentUnit_ = nullptr;
};

}  // namespace tonvale
