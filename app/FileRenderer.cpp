/*
 * Runs one render at a time on a worker thread and hands its result to the main thread. start()
 * parses the words, makes the job and launches the worker, which reports frames through done_ and
 * reads cancel_ at each progress call. The main thread must go on calling poll() until the state
 * is no longer running, since only there does the outcome reach state_ and message_.
 */
#include "app/FileRenderer.h"

#include <exception>

#include "base/ValueReading.h"
#include "cli/RenderJob.h"
#include "cli/UsageError.h"

namespace tonvale {

// Defined here because the header only declares RenderJob, and unique_ptr needs the whole type to
// delete it.
FileRenderer::FileRenderer() = default;

FileRenderer::~FileRenderer() {
  cancel();
  if (worker_.joinable()) worker_.join();
}

std::vector<std::string> FileRenderer::start(const std::vector<std::string>& renderWords) {
  if (state_ == State::running) return {};
  if (worker_.joinable()) worker_.join();
  // Refused words throw here, before job_ or state_ changes, so the last render's state and
  // message stay.
  cli::ParsedRender parsed = cli::parseRenderArguments(renderWords);
  if (parsed.options.file == "-") {
    throw cli::UsageError("-: a render from the window goes to a file; name one");
  }
  job_ = std::make_unique<cli::RenderJob>(parsed.options);
  total_ = job_->output().frames;
  done_.store(0, std::memory_order_relaxed);
  cancel_.store(false);
  ended_.store(false);
  message_.clear();
  state_ = State::running;
  worker_ = std::thread([this] {
    State outcome = State::failed;
    std::string message;
    try {
      const bool complete = job_->run([this](int64_t done) {
        done_.store(done, std::memory_order_relaxed);
        return !cancel_.load(std::memory_order_relaxed);
      });
      const cli::AudioFileOutput& output = job_->output();
      if (complete) {
        outcome = State::written;
        message = "wrote " + output.path + ": " + countOf(output.frames, "frame") + " at " +
                  std::to_string(output.sampleRate) + " Hz, " +
                  cli::sampleFormatName(output.format);
        if (job_->clippedSamples() > 0) {
          message += "; " + countOf(static_cast<int64_t>(job_->clippedSamples()), "sample") +
                     (output.format == cli::SampleFormat::Float
                          ? " went beyond full scale (kept in the float file)"
                          : " went beyond full scale (clipped)");
        }
      } else {
        outcome = State::cancelled;
        message = "cancelled; " + output.path + " was not written";
      }
    } catch (const std::exception& error) {
      message = error.what();
    }
    // These plain fields are written before ended_ is stored with release; poll() loads it with
    // acquire, so finish() reads them whole.
    outcome_ = outcome;
    outcomeMessage_ = std::move(message);
    ended_.store(true, std::memory_order_release);
  });
  return parsed.warnings;
}

void FileRenderer::cancel() {
  cancel_.store(true, std::memory_order_relaxed);
}

FileRenderer::State FileRenderer::poll() {
  if (state_ == State::running && ended_.load(std::memory_order_acquire)) finish();
  return state_;
}

void FileRenderer::finish() {
  worker_.join();
  job_.reset();
  state_ = outcome_;
  message_ = outcomeMessage_;
}

}  // namespace tonvale
