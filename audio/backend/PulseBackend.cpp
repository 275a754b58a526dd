#include "audio/backend/PulseBackend.h"
#include "audio/backend/DeviceChannels.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "audio/backend/DeviceSampleConversion.h"
#include "audio/backend/PlaybackOnlyOutputUnit.h"
#include "audio/backend/PulseLibrary.h"
#include "audio/backend/ResolvingSession.h"
#include "base/RealtimeSafety.h"

namespace tonvale {
namespace {

// Waiting for the sink to play what it holds never takes longer than this
// (a suspended sink plays nothing).
constexpr std::chrono::seconds kLongestDrain{2};

// libpulse's thread lock, held for a scope of the main thread.
class LoopLock {
 public:
  LoopLock(const PulseLibrary& pulse, pa_threaded_mainloop* loop) : pulse_(pulse), loop_(loop) {
    pulse_.pa_threaded_mainloop_lock(loop_);
  }
  ~LoopLock() { pulse_.pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  const PulseLibrary& pulse_;
  pa_threaded_mainloop* loop_;
};

// What a sink query hands back.
struct SinkAnswer {
  pa_threaded_mainloop* loop = nullptr;
  bool found = false;
  std::string name;
  int channels = 0;
  uint32_t rate = 0;
  std::vector<OutputDeviceInfo> all;
  std::vector<std::string> descriptions;  // of `all`
};

void onSinkInfo(pa_context* /*context*/, const pa_sink_info* info, int last, void* data) {
  auto* answer = static_cast<SinkAnswer*>(data);
  if (last == 0 && info != nullptr) {
    answer->found = true;
    answer->name = info->name;
    answer->channels = info->sample_spec.channels;
    answer->rate = info->sample_spec.rate;
    answer->all.push_back({static_cast<int>(info->index), PulseBackend::kHostApi, info->name,
                           info->sample_spec.channels, static_cast<double>(info->sample_spec.rate),
                           false});
    answer->descriptions.emplace_back(info->description != nullptr ? info->description : "");
  }
  pulseLibrary().pa_threaded_mainloop_signal(answer->loop, 0);
}

struct ServerAnswer {
  pa_threaded_mainloop* loop = nullptr;
  std::string defaultSink;
};

void onServerInfo(pa_context* /*context*/, const pa_server_info* info, void* data) {
  auto* answer = static_cast<ServerAnswer*>(data);
  if (info != nullptr && info->default_sink_name != nullptr) {
    answer->defaultSink = info->default_sink_name;
  }
  pulseLibrary().pa_threaded_mainloop_signal(answer->loop, 0);
}

void onOperationDone(pa_stream* /*stream*/, int /*success*/, void* loop) {
  pulseLibrary().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// A wait on libpulse's loop that gives up at its deadline.
struct Deadline {
  pa_threaded_mainloop* loop = nullptr;
  bool passed = false;
};

void onDeadline(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const timeval* /*when*/,
                void* data) {
  auto* deadline = static_cast<Deadline*>(data);
  deadline->passed = true;
  pulseLibrary().pa_threaded_mainloop_signal(deadline->loop, 0);
}

// With the loop locked: waits until the operation has finished or was
// cancelled (its context failed), and lets go of it.
void finish(const PulseLibrary& pulse, pa_threaded_mainloop* loop, pa_operation* operation) {
  if (operation == nullptr) return;
  while (pulse.pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    pulse.pa_threaded_mainloop_wait(loop);
  }
  pulse.pa_operation_unref(operation);
}

}  // namespace

// What a stream opened now would play on, and how.
struct PulseSessionResolution {
  std::string name;  // the sink's
  uint32_t rate = 48000;
  ChannelRouting routing;
  int channels = 2;  // the stream's
};

// The session: which sink, at which rate.
class PulseSession : public ResolvingSession<PulseSessionResolution> {
 public:
  using Resolution = PulseSessionResolution;

  explicit PulseSession(PulseBackend& backend) : ResolvingSession(backend), backend_(backend) {}

  // The sink to open now: the preferred one when the server has it, else the
  // default; the preferred rate unless the server could not run a stream at
  // it, then the sink's own.
  OSStatus resolve(Resolution& resolution) override {
    if (const OSStatus status = checkInitialized(); status != kNoErr) return status;
    const PulseLibrary& pulse = *backend_.pulse_;
    const LoopLock lock(pulse, backend_.loop_);
    if (!backend_.ensureConnected()) return kAudioSessionNoOutputDevice;
    SinkAnswer sink;
    sink.loop = backend_.loop_;
    if (!preferredOutput().empty()) {
      finish(pulse, backend_.loop_,
             pulse.pa_context_get_sink_info_by_name(backend_.context_, preferredOutput().c_str(),
                                                    onSinkInfo, &sink));
    }
    if (!sink.found) {
      finish(pulse, backend_.loop_,
             pulse.pa_context_get_sink_info_by_name(backend_.context_, "@DEFAULT_SINK@", onSinkInfo,
                                                    &sink));
    }
    if (!sink.found) {
      backend_.setProblem("the sound server has no output");
      return kAudioSessionNoOutputDevice;
    }
    resolution.name = sink.name;
    std::string lacking;
    if (!routingForOutput(backend_.channelRouting(), sink.channels, resolution.routing, lacking)) {
      backend_.setProblem("the output '" + sink.name +
                          "' cannot play the channels asked for: " + lacking);
      return kAudioSessionNoOutputDevice;
    }
    resolution.channels = streamChannelCounts(resolution.routing, sink.channels).front();
    const double preferred = preferredRate();
    const double rounded = std::round(preferred);
    resolution.rate = rounded >= 1.0 && rounded <= PA_RATE_MAX && rounded == preferred
                          ? static_cast<uint32_t>(rounded)
                          : sink.rate;
    return kNoErr;
  }

 private:
  // The server is reached when a unit is opened; libpulse's thread now.
  OSStatus reachSoundSystem() override {
    return backend_.ensureLoop() ? kNoErr : kAudioSessionNoOutputDevice;
  }

  PulseBackend& backend_;
};

// The unit: one playback stream, connected corked when initialised and
// uncorked by start().
class PulseOutputUnit : public PlaybackOnlyOutputUnit {
 public:
  PulseOutputUnit(PulseBackend& backend, PulseSession& session)
      : backend_(backend), session_(session), pulse_(*backend.pulse_) {}
  ~PulseOutputUnit() override {
    if (!disposed()) dispose();
    if (backend_.currentUnit_ == this) backend_.currentUnit_ = nullptr;
  }
  PulseOutputUnit(const PulseOutputUnit&) = delete;
  PulseOutputUnit& operator=(const PulseOutputUnit&) = delete;

  OSStatus getStreamFormat(AudioUnitScope scope, uint32_t element,
                           CAStreamBasicDescription& format) override {
    return playedStreamFormat(scope, element, session_, format);
  }
  OSStatus getMaximumFramesPerSlice(uint32_t& frames) override {
    if (disposed()) return kAudioUnitDisposed;
    frames = backend_.framesPerBuffer_;
    return kNoErr;
  }

  OSStatus initialize() override {
    if (disposed()) return kAudioUnitDisposed;
    if (stream_ != nullptr) return kNoErr;
    PulseSession::Resolution resolution;
    const OSStatus status = session_.resolve(resolution);
    if (status != kNoErr) return status;
    const uint32_t frames = backend_.framesPerBuffer_;
    channels_ = static_cast<uint32_t>(resolution.channels);
    rate_ = resolution.rate;
    deviceChannels_.allocate(frames);
    sources_ = channelSources(resolution.routing, resolution.channels, deviceChannels_.channel1(),
                              deviceChannels_.channel2());
    planar_.assign(static_cast<size_t>(frames) * channels_, 0.0F);
    planarChannels_.resize(channels_);
    for (uint32_t c = 0; c < channels_; ++c)
      planarChannels_[c] = planar_.data() + static_cast<size_t>(c) * frames;

    const LoopLock lock(pulse_, backend_.loop_);
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, rate_, static_cast<uint8_t>(channels_)};
    pa_channel_map map;
    pulse_.pa_channel_map_init_extend(&map, channels_, PA_CHANNEL_MAP_ALSA);
    stream_ = pulse_.pa_stream_new(backend_.context_, "Tonvale", &sampleFormat, &map);
    if (stream_ == nullptr) {
      backend_.setProblem("could not open the output '" + resolution.name +
                          "': " + backend_.contextError());
      return kAudioSessionNoOutputDevice;
    }
    pulse_.pa_stream_set_state_callback(stream_, onStreamState, this);
    pulse_.pa_stream_set_write_callback(stream_, onWrite, this);
    pulse_.pa_stream_set_underflow_callback(stream_, onUnderflow, this);
    pulse_.pa_stream_set_suspended_callback(stream_, onSuspended, this);
    // The buffer the ALSA plugin asks for on PortAudio's behalf, so that the
    // server runs the stream as it did there: two buffers held for the
    // stream, asked for a buffer at a time as soon as there is room, playback
    // starting once one is there; the sink holds about a buffer more.
    const uint32_t bufferBytes = frames * channels_ * 4;
    pa_buffer_attr attributes;
    attributes.maxlength = UINT32_MAX;
    attributes.tlength = 2 * bufferBytes;
    attributes.prebuf = bufferBytes;
    attributes.minreq = bufferBytes;
    attributes.fragsize = UINT32_MAX;
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS);
    if (pulse_.pa_stream_connect_playback(stream_, resolution.name.c_str(), &attributes, flags,
                                          nullptr, nullptr) < 0) {
      return failOpen(resolution.name);
    }
    pa_stream_state_t state = PA_STREAM_CREATING;
    while ((state = pulse_.pa_stream_get_state(stream_)) == PA_STREAM_CREATING) {
      pulse_.pa_threaded_mainloop_wait(backend_.loop_);
    }
    if (state != PA_STREAM_READY) return failOpen(resolution.name);
    // What the server holds for the stream, as it reports it (its buffer
    // latency); the sink's own comes on top, as it does through the plugin.
    const double bytesPerSecond = static_cast<double>(rate_) * channels_ * 4;
    inUse_ = {resolution.name,
              PulseBackend::kHostApi,
              static_cast<double>(rate_),
              frames,
              attributes.tlength / bytesPerSecond,
              resolution.channels,
              resolution.routing};
    return kNoErr;
  }

  OSStatus start() override {
    if (disposed()) return kAudioUnitDisposed;
    if (stream_ == nullptr) return kAudioUnitNotInitialized;
    if (!session_.active()) return kAudioSessionNotActiveError;
    if (started_) return kNoErr;
    const LoopLock lock(pulse_, backend_.loop_);
    if (lost_.load()) {
      backend_.setProblem("the output '" + inUse_.name + "' was lost");
      return kAudioSessionNoOutputDevice;
    }
    started_.store(true, std::memory_order_relaxed);
    // What the server asked for while corked is written now, so that it
    // starts with a full buffer.
    const size_t writable = pulse_.pa_stream_writable_size(stream_);
    if (writable != SIZE_MAX && writable > 0) onWrite(stream_, writable, this);
    finish(pulse_, backend_.loop_,
           pulse_.pa_stream_cork(stream_, 0, onOperationDone, backend_.loop_));
    return kNoErr;
  }

  OSStatus stop() override {
    if (disposed()) return kAudioUnitDisposed;
    if (stream_ == nullptr || !started_) return kNoErr;
    const LoopLock lock(pulse_, backend_.loop_);
    started_.store(false, std::memory_order_relaxed);
    if (lost_.load()) return kNoErr;
    // What was written plays to its end; nothing more is written meanwhile.
    // The loop wakes this thread when the drain ends, or the server goes
    // away, or at the latest at the deadline.
    pa_operation* drain = pulse_.pa_stream_drain(stream_, onOperationDone, backend_.loop_);
    if (drain != nullptr) {
      Deadline deadline{backend_.loop_};
      timeval due{};
      gettimeofday(&due, nullptr);
      due.tv_sec += kLongestDrain.count();
      pa_mainloop_api* api = pulse_.pa_threaded_mainloop_get_api(backend_.loop_);
      pa_time_event* timer = api->time_new(api, &due, onDeadline, &deadline);
      while (pulse_.pa_operation_get_state(drain) == PA_OPERATION_RUNNING && !deadline.passed) {
        pulse_.pa_threaded_mainloop_wait(backend_.loop_);
      }
      if (timer != nullptr) api->time_free(timer);
      pulse_.pa_operation_cancel(drain);
      pulse_.pa_operation_unref(drain);
    }
    finish(pulse_, backend_.loop_,
           pulse_.pa_stream_cork(stream_, 1, onOperationDone, backend_.loop_));
    return kNoErr;
  }

  std::optional<OutputInUse> outputInUse() const {
    if (stream_ == nullptr) return std::nullopt;
    return inUse_;
  }

 private:
  // With the loop locked.
  OSStatus failOpen(const std::string& sink) {
    backend_.setProblem("could not open the output '" + sink + "': " + backend_.contextError());
    closeStream();
    return kAudioSessionNoOutputDevice;
  }

  OSStatus release() override {
    const LoopLock lock(pulse_, backend_.loop_);
    closeStream();
    backend_.setPaused(false);
    return kNoErr;
  }

  // With the loop locked: no callback of the stream's runs after this.
  void closeStream() {
    if (stream_ == nullptr) return;
    started_.store(false, std::memory_order_relaxed);
    closing_ = true;
    pulse_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_disconnect(stream_);
    pulse_.pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  // libpulse's thread, with the loop locked: the server asks for `bytes`.
  // Writes into the server's own memory, a block at a time.
  static void onWrite(pa_stream* stream, size_t bytes, void* data) {
    auto* unit = static_cast<PulseOutputUnit*>(data);
    if (!unit->started_.load(std::memory_order_relaxed)) return;
    const PulseLibrary& pulse = unit->pulse_;
    const size_t frameBytes = static_cast<size_t>(unit->channels_) * 4;
    while (bytes >= frameBytes) {
      void* buffer = nullptr;
      size_t size = bytes;
      if (pulse.pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) return;
      const size_t frames = std::min(size, bytes) / frameBytes;
      if (frames == 0) return;
      unit->renderInterleaved(static_cast<float*>(buffer), static_cast<uint32_t>(frames));
      pulse.pa_stream_write(stream, buffer, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= frames * frameBytes;
    }
  }

  // render thread; allocates nothing, takes no lock, makes no system call.
  void renderInterleaved(float* out, uint32_t frameCount) noexcept TONVALE_NONBLOCKING {
    const uint32_t capacity = deviceChannels_.capacity();
    const AURenderCallbackStruct& callback = renderCallback();
    uint64_t clipped = 0;
    for (uint32_t done = 0; done < frameCount;) {
      const uint32_t frames = std::min(frameCount - done, capacity);
      deviceChannels_.renderLive(callback, frames,
                                 static_cast<double>(deviceChannels_.framesRendered()) / rate_);
      clipped += writeRoutedChannels(DeviceFormat::float32, sources_.data(), sources_.size(),
                                     planarChannels_.data(), 0, frames);
      interleave(out + static_cast<size_t>(done) * channels_, frames);
      done += frames;
    }
    if (clipped != 0) backend_.clipped_.fetch_add(clipped, std::memory_order_relaxed);
    backend_.framesPlayed_.fetch_add(frameCount, std::memory_order_relaxed);
  }

  // render thread: the converted channels, one after another, laid out frame
  // by frame as the server takes them.
  void interleave(float* out, uint32_t frames) const noexcept TONVALE_NONBLOCKING {
    const uint32_t stride = channels_;
    for (uint32_t c = 0; c < stride; ++c) {
      const auto* channel = static_cast<const float*>(planarChannels_[c]);
      for (uint32_t i = 0; i < frames; ++i) out[static_cast<size_t>(i) * stride + c] = channel[i];
    }
  }

  static void onStreamState(pa_stream* stream, void* data) {
    auto* unit = static_cast<PulseOutputUnit*>(data);
    const pa_stream_state_t state = unit->pulse_.pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !unit->closing_) {
      unit->backend_.setPaused(false);
      if (!unit->lost_.exchange(true)) unit->session_.postOutputLost();
    }
    unit->pulse_.pa_threaded_mainloop_signal(unit->backend_.loop_, 0);
  }
  static void onUnderflow(pa_stream* /*stream*/, void* data) {
    auto* unit = static_cast<PulseOutputUnit*>(data);
    if (unit->started_.load(std::memory_order_relaxed)) {
      unit->backend_.underflows_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  static void onSuspended(pa_stream* stream, void* data) {
    auto* unit = static_cast<PulseOutputUnit*>(data);
    unit->backend_.setPaused(unit->pulse_.pa_stream_is_suspended(stream) == 1);
  }

  PulseBackend& backend_;
  PulseSession& session_;
  const PulseLibrary& pulse_;
  pa_stream* stream_ = nullptr;
  uint32_t channels_ = 2;
  uint32_t rate_ = 48000;
  bool closing_ = false;  // with the loop locked
  std::atomic<bool> started_{false};
  std::atomic<bool> lost_{false};
  OutputInUse inUse_;

  // render thread's own (the write callback runs under the loop's lock)
  DeviceChannels deviceChannels_;
  // per stream channel: one of deviceChannels_' two or null for silence
  std::vector<const int32_t*> sources_;
  std::vector<float> planar_;
  std::vector<void*> planarChannels_;
};

PulseBackend::PulseBackend(uint32_t framesPerBuffer)
    : framesPerBuffer_(framesPerBuffer == 0 ? kDefaultFramesPerBuffer : framesPerBuffer),
      session_(std::make_unique<PulseSession>(*this)) {}

PulseBackend::~PulseBackend() {
  if (loop_ == nullptr) return;
  {
    const LoopLock lock(*pulse_, loop_);
    dropContext();
  }
  pulse_->pa_threaded_mainloop_stop(loop_);
  pulse_->pa_threaded_mainloop_free(loop_);
}

AudioSession& PulseBackend::session() {
  return *session_;
}

OSStatus PulseBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  if (!ensureLoop()) return kAudioSessionNoOutputDevice;
  auto opened = std::make_unique<PulseOutputUnit>(*this, *session_);
  currentUnit_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

bool PulseBackend::ensureLoop() {
  if (loop_ != nullptr) return true;
  pulse_ = loadedPulseLibrary();
  if (pulse_ == nullptr) {
    setProblem("the sound server's client library, libpulse.so.0, is not installed");
    return false;
  }
  loop_ = pulse_->pa_threaded_mainloop_new();
  if (loop_ == nullptr || pulse_->pa_threaded_mainloop_start(loop_) < 0) {
    if (loop_ != nullptr) pulse_->pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    setProblem("the sound server's client could not start");
    return false;
  }
  return true;
}

bool PulseBackend::ensureConnected() {
  if (context_ != nullptr && pulse_->pa_context_get_state(context_) == PA_CONTEXT_READY) {
    return true;
  }
  dropContext();
  context_ = pulse_->pa_context_new(pulse_->pa_threaded_mainloop_get_api(loop_), "Tonvale");
  if (context_ == nullptr) {
    setProblem("the sound server could not be reached");
    return false;
  }
  pulse_->pa_context_set_state_callback(
      context_,
      [](pa_context* /*context*/, void* loop) {
        pulseLibrary().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
  // The server PULSE_SERVER or the user's configuration names; one that is
  // not running is not started for us.
  if (pulse_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    setProblem("the sound server could not be reached: " + contextError());
    dropContext();
    return false;
  }
  for (;;) {
    const pa_context_state_t state = pulse_->pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      setProblem("the sound server could not be reached: " + contextError());
      dropContext();
      return false;
    }
    pulse_->pa_threaded_mainloop_wait(loop_);
  }
}

bool PulseBackend::serverAnswers() {
  if (!ensureLoop()) return false;
  const LoopLock lock(*pulse_, loop_);
  return ensureConnected();
}

void PulseBackend::dropContext() {
  if (context_ == nullptr) return;
  pulse_->pa_context_set_state_callback(context_, nullptr, nullptr);
  pulse_->pa_context_disconnect(context_);
  pulse_->pa_context_unref(context_);
  context_ = nullptr;
}

std::string PulseBackend::contextError() const {
  return context_ != nullptr ? pulse_->pa_strerror(pulse_->pa_context_errno(context_))
                             : "no connection";
}

bool PulseBackend::listOutputDevices(std::vector<OutputDeviceInfo>& devices, std::string& problem,
                                     std::vector<std::string>* descriptions) {
  devices.clear();
  if (!ensureLoop()) {
    problem = lastProblem();
    return false;
  }
  const LoopLock lock(*pulse_, loop_);
  if (!ensureConnected()) {
    problem = lastProblem();
    return false;
  }
  ServerAnswer server;
  server.loop = loop_;
  finish(*pulse_, loop_, pulse_->pa_context_get_server_info(context_, onServerInfo, &server));
  SinkAnswer sinks;
  sinks.loop = loop_;
  finish(*pulse_, loop_, pulse_->pa_context_get_sink_info_list(context_, onSinkInfo, &sinks));
  devices = std::move(sinks.all);
  if (descriptions != nullptr) *descriptions = std::move(sinks.descriptions);
  for (OutputDeviceInfo& device : devices) device.isDefault = device.name == server.defaultSink;
  return true;
}

std::vector<bool> PulseBackend::supportedSampleRates(const std::string& /*name*/,
                                                     const std::vector<double>& rates) {
  return std::vector<bool>(rates.size(), true);
}

void PulseBackend::setFramesPerBuffer(uint32_t framesPerBuffer) {
  framesPerBuffer_ = framesPerBuffer == 0 ? kDefaultFramesPerBuffer : framesPerBuffer;
}

std::optional<OutputInUse> PulseBackend::outputInUse() const {
  if (currentUnit_ == nullptr) return std::nullopt;
  return currentUnit_->outputInUse();
}

void PulseBackend::lookForOutputAgain() {
  // Connecting to a server that is not there costs one refused connection.
  session_->tellOfOutputLost();
}

}  // namespace tonvale
