/*
 * Draws a single progress line over itself on standard error and wipes it at the end. update can
 * be called after every block: it draws nothing in the first 500 ms and then at most once every
 * 200 ms.
 */
#include "cli/RenderProgress.h"

#include <unistd.h>

#include <cstdio>

namespace tonvale::cli {
namespace {
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(200);
}  // namespace

// `lastShown_` copies `start_`, so `start_` must stay declared before it.
RenderProgress::RenderProgress(int64_t totalFrames, double sampleRate, bool wanted)
    : totalFrames_(totalFrames),
      sampleRate_(sampleRate),
      enabled_(wanted && isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      lastShown_(start_) {}

RenderProgress::~RenderProgress() {
  finish();
}

void RenderProgress::finish() {
  if (shown_) std::fputs("\r\033[K", stderr);
  shown_ = false;
}

void RenderProgress::update(int64_t framesDone) {
  if (!enabled_ || totalFrames_ <= 0) return;
  const auto now = Clock::now();
  if (now - start_ < kQuietStart || now - lastShown_ < kInterval) return;
  lastShown_ = now;
  shown_ = true;
  // The carriage return goes back over the old line, and the escape erases what a longer one left
  // behind.
  std::fprintf(
      stderr, "\rtonvale: rendering %3d%% (%.1f of %.1f s)\033[K",
      static_cast<int>(100.0 * static_cast<double>(framesDone) / static_cast<double>(totalFrames_)),
      static_cast<double>(framesDone) / sampleRate_,
      static_cast<double>(totalFrames_) / sampleRate_);
  std::fflush(stderr);
}

}  // namespace tonvale::cli
