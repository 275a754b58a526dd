#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

namespace tonvale {

// While it lives, standard error goes through a pipe to a thread of its own,
// which passes on every line that `isChatter` does not claim. PortAudio prints
// its own failed expressions ("Expression '…' failed in '…'") straight to
// standard error, from the main thread and from its stream's threads, with no
// way to turn that off; the user hears about failures from us. Made and ended
// on the main thread; lines keep their order.
class StderrFilter {
 public:
  explicit StderrFilter(std::function<bool(std::string_view line)> isChatter);
  // Standard error is put back once every line written so far is passed on.
  ~StderrFilter();
  StderrFilter(const StderrFilter&) = delete;
  StderrFilter& operator=(const StderrFilter&) = delete;

 private:
  void forward(int from) const;

  std::function<bool(std::string_view)> isChatter_;
  int saved_ = -1;  // the standard error before; -1 when nothing is filtered
  std::atomic<bool> ending_{false};
  std::thread forwarder_;
};

// PortAudio's own report of an expression that failed inside it.
bool isPortAudioChatter(std::string_view line);

}  // namespace tonvale
