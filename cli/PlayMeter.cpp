/*
 * Draws a one-line level meter on the terminal from levels gathered by a tap. The constructor
 * decides once whether there is a meter; without one the tap is null and show() returns at once.
 * Otherwise show() takes the new levels into interval_ and, when a line is due, writes it and
 * starts a new interval. A stop request or finish() erases the line.
 */
#include "cli/PlayMeter.h"

#include <unistd.h>

#include <cerrno>

#include "analysis/Decibels.h"
#include "cli/StopRequest.h"

namespace tonvale::cli {

CLI::Option* addMeterOption(CLI::App& command, bool& meter) {
  return command.add_flag(
      "--meter", meter,
      "Show each channel's peak and RMS level in dBFS (channel 1 | channel 2; RMS as AES17 "
      "reads it, a full-scale sine at 0 dBFS) on one line, four times a second, when standard "
      "error is a terminal");
}

// terminal_ is set before tap_, which depends on it. The duplicate still reaches the terminal if
// standard error is redirected later; if dup fails, there is no meter.
PlayMeter::PlayMeter(bool wanted)
    : terminal_(wanted && isatty(STDERR_FILENO) == 1 ? ::dup(STDERR_FILENO) : -1),
      tap_(terminal_ >= 0 ? std::make_unique<OutputTap>() : nullptr),
      lastShown_(Clock::now()) {}

// Erasing the line needs the descriptor, so it comes before the close.
PlayMeter::~PlayMeter() {
  finish();
  if (terminal_ >= 0) ::close(terminal_);
}

void PlayMeter::write(const std::string& text) const {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from what was taken.
    const ssize_t written = ::write(terminal_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal that went away: the meter is lost, play goes on
    done += static_cast<size_t>(written);
  }
}

std::string PlayMeter::line(const LevelTotals& channel1, const LevelTotals& channel2) {
  const auto peak = [](const LevelTotals& t) { return dbfsNumberText(peakDbfs(t.peakValue())); };
  const auto rms = [](const LevelTotals& t) { return dbfsNumberText(rmsDbfs(t.rmsValue())); };
  std::string text = "peak ";
  for (const std::string& part :
       {peak(channel1), std::string(" | "), peak(channel2), std::string("  RMS "), rms(channel1),
        std::string(" | "), rms(channel2), std::string(" dBFS")}) {
    text += part;
  }
  if (channel1.clipped() || channel2.clipped()) {
    text += "  CLIP";
    if (channel1.clipped()) text += " 1";
    if (channel2.clipped()) text += " 2";
  }
  return text;
}

void PlayMeter::show() {
  if (!tap_ || stopped_) return;
  if (stopRequested()) {
    // What the terminal echoed (^C) goes with the line.
    stopped_ = true;
    finish();
    return;
  }
  tap_->takeLevels(interval_[0], interval_[1]);
  const Clock::time_point now = Clock::now();
  // With no frames yet the old line stays and lastShown_ does not move, so the next levels are
  // shown without another full wait.
  if (now - lastShown_ < kInterval || interval_[0].frames == 0) return;
  lastShown_ = now;
  // The cursor goes back to the line's start, so that a message printed
  // meanwhile writes over the line rather than after it.
  std::string shown = "\r";
  shown += line(interval_[0], interval_[1]);
  shown += "\033[K\r";
  write(shown);
  shown_ = true;
  interval_[0] = {};
  interval_[1] = {};
}

void PlayMeter::finish() {
  if (shown_) write("\r\033[K");
  shown_ = false;
}

}  // namespace tonvale::cli
