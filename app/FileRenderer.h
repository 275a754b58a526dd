#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tonvale {

namespace cli {
class RenderJob;
}

// A render to a file on a worker thread of its own, through tonvale render's
// own path (its parser and its job), with the frames done for a progress bar
// and a cancel that leaves nothing written. A new worker for each render, so
// each starts where tonvale render starts. main thread, but the worker.
class FileRenderer {
 public:
  enum class State { idle, running, written, cancelled, failed };

  FileRenderer();
  // Cancels a render that runs and waits for its worker.
  ~FileRenderer();
  FileRenderer(const FileRenderer&) = delete;
  FileRenderer& operator=(const FileRenderer&) = delete;

  // Reads the words after "tonvale render" as the command does and starts;
  // returns the warnings the command would print. Throws cli::UsageError with
  // the command's own message for words it refuses, as the command does.
  std::vector<std::string> start(const std::vector<std::string>& renderWords);
  void cancel();

  // The state now; a render whose worker has ended is collected here, with
  // its message ("wrote FILE: ...", the failure's words), which message()
  // then holds.
  State poll();
  const std::string& message() const { return message_; }
  int64_t framesDone() const { return done_.load(std::memory_order_relaxed); }
  int64_t totalFrames() const { return total_; }

 private:
  void finish();

  std::thread worker_;
  std::unique_ptr<cli::RenderJob> job_;
  std::atomic<int64_t> done_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> ended_{false};
  int64_t total_ = 0;
  State state_ = State::idle;
  // Written by the worker before ended_, read by the main thread after it.
  State outcome_ = State::idle;
  std::string outcomeMessage_;
  std::string message_;
};

}  // namespace tonvale
