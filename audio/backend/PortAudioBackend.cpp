#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/DeviceChannels.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/backend/DeviceSampleConversion.h"
#include "audio/backend/FilteredStderr.h"
#include "audio/backend/OutputPresence.h"
#include "audio/backend/PlaybackOnlyOutputUnit.h"
#include "audio/backend/ResolvingSession.h"
#include "base/RealtimeSafety.h"

namespace tonvale {
namespace {

// The libraries print their own errors (ALSA while PortAudio probes every
// device, JACK when no server runs); the user hears about failures from us.
extern "C" void quietAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/,
                               int /*err*/, const char* /*fmt*/, ...) {}
extern "C" void quietJackMessage(const char* /*message*/) {}

void silenceLibraryChatter() {
  static std::once_flag once;
  std::call_once(once, [] {
    snd_lib_error_set_handler(quietAlsaError);
    jack_set_error_function(quietJackMessage);
    jack_set_info_function(quietJackMessage);
  });
}

// A PortAudio call from the main thread, with PortAudio's own chatter kept off
// standard error.
template <class Call>
auto quietly(Call call) {
  const StderrFilter filter(isPortAudioChatter);
  return call();
}

std::string describeError(PaError error) {
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    if (info != nullptr && info->errorText != nullptr && info->errorText[0] != '\0') {
      return info->errorText;
    }
  }
  return Pa_GetErrorText(error);
}

// How long a started stream may go without calling back before it counts as
// paused (a JACK stream: lost): far beyond any buffer a device asks for, short
// enough for a user. A sound server that suspends its output (PulseAudio's
// suspend-sink, a busy server) stops taking samples and later goes on; the
// stream is kept so that nothing it holds is lost. One that takes nothing for
// kPauseLimit counts as lost after all, so that an output that vanished
// without an error is replaced.
constexpr std::chrono::milliseconds kStallLimit{2000};
constexpr std::chrono::milliseconds kPauseLimit{60000};
constexpr std::chrono::milliseconds kWatchInterval{100};
// Waiting for the output to play what it holds never takes longer than this.
constexpr double kLongestDrainSeconds = 2.0;
// The longest the main thread waits for a dead JACK server's stream to close.
constexpr std::chrono::milliseconds kTeardownLimit{500};

// Two buffers' worth, so that the frames per buffer set the latency, and
// never below what the device calls a low latency.
double suggestedLatency(const PaDeviceInfo& info, double rate, uint32_t framesPerBuffer) {
  return std::max(2.0 * framesPerBuffer / rate, info.defaultLowOutputLatency);
}

PaSampleFormat paFormat(DeviceFormat format) {
  switch (format) {
    case DeviceFormat::float32:
      return paFloat32;
    case DeviceFormat::int32:
      return paInt32;
    case DeviceFormat::int16:
      return paInt16;
  }
  return paFloat32;
}

}  // namespace

// What a PortAudio unit opened now would play on, and how.
struct PortAudioSessionResolution {
  PaDeviceIndex device = paNoDevice;
  double rate = 0.0;
  DeviceFormat format = DeviceFormat::float32;
  double latency = 0.0;
  std::string name;
  std::string hostApi;
  bool jack = false;
  ChannelRouting routing;
  int channels = 2;  // the stream's
};

// The session: which output, at which rate.
class PortAudioSession : public ResolvingSession<PortAudioSessionResolution> {
 public:
  using Resolution = PortAudioSessionResolution;

  explicit PortAudioSession(PortAudioBackend& backend)
      : ResolvingSession(backend), backend_(backend) {}

  // The output to open now: the preferred device when it is there, else the
  // default; the preferred rate when the device takes it in one of the sample
  // formats we convert to, else its own rate.
  OSStatus resolve(Resolution& resolution) override {
    if (!initialized()) return kAudioSessionNotInitialized;
    if (!backend_.initialized_) {
      backend_.setProblem("the sound system could not be reached");
      return kAudioSessionNoOutputDevice;
    }
    PaDeviceIndex device = paNoDevice;
    if (!preferredOutput().empty()) {
      for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->maxOutputChannels > 0 && preferredOutput() == info->name) {
          device = i;
          break;
        }
      }
    }
    if (device == paNoDevice) device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
      backend_.setProblem("no audio output device was found");
      return kAudioSessionNoOutputDevice;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
    resolution.device = device;
    resolution.name = info->name;
    resolution.hostApi = host != nullptr ? host->name : "";
    resolution.jack = host != nullptr && host->type == paJACK;
    std::string lacking;
    if (!routingForOutput(backend_.channelRouting(), info->maxOutputChannels, resolution.routing,
                          lacking)) {
      backend_.setProblem("the output '" + resolution.name +
                          "' cannot play the channels asked for: " + lacking);
      return kAudioSessionNoOutputDevice;
    }
    const std::vector<int> counts =
        streamChannelCounts(resolution.routing, info->maxOutputChannels);
    PaError lastError = paInvalidSampleRate;
    for (const double rate : {preferredRate(), info->defaultSampleRate}) {
      for (const int channels : counts) {
        for (const DeviceFormat format :
             {DeviceFormat::float32, DeviceFormat::int32, DeviceFormat::int16}) {
          PaStreamParameters parameters{};
          parameters.device = device;
          parameters.channelCount = channels;
          parameters.sampleFormat = paFormat(format) | paNonInterleaved;
          parameters.suggestedLatency = suggestedLatency(*info, rate, backend_.framesPerBuffer_);
          lastError = quietly([&] { return Pa_IsFormatSupported(nullptr, &parameters, rate); });
          if (lastError == paFormatIsSupported) {
            resolution.rate = rate;
            resolution.format = format;
            resolution.channels = channels;
            resolution.latency = parameters.suggestedLatency;
            return kNoErr;
          }
        }
      }
    }
    backend_.setProblem("the output '" + resolution.name + "' cannot play " +
                        (counts.front() == 1   ? std::string("its channel")
                         : counts.front() == 2 ? std::string("stereo")
                                               : std::to_string(counts.front()) + " channels") +
                        " (" + describeError(lastError) + ")");
    return lastError;
  }

 private:
  OSStatus reachSoundSystem() override {
    std::string problem;
    if (!backend_.ensureInitialized(problem)) {
      backend_.setProblem(problem);
      return kAudioSessionNoOutputDevice;
    }
    return kNoErr;
  }
  // A stream that stopped by itself may have gone with its device.
  void outputWasLost() override { backend_.refreshDeviceList(); }

  PortAudioBackend& backend_;
};

// The unit: one PortAudio stream.
class PortAudioOutputUnit : public PlaybackOnlyOutputUnit {
 public:
  PortAudioOutputUnit(PortAudioBackend& backend, PortAudioSession& session)
      : backend_(backend), session_(session) {}
  ~PortAudioOutputUnit() override {
    if (!disposed()) dispose();
    if (backend_.currentUnit_ == this) backend_.currentUnit_ = nullptr;
  }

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
    PortAudioSession::Resolution resolution;
    const OSStatus status = session_.resolve(resolution);
    if (status != kNoErr) return status;
    const uint32_t frames = backend_.framesPerBuffer_;
    channels_.allocate(frames);
    format_ = resolution.format;
    rate_ = resolution.rate;
    jack_ = resolution.jack;
    routing_ = resolution.routing;
    sources_ =
        channelSources(routing_, resolution.channels, channels_.channel1(), channels_.channel2());
    PaStreamParameters parameters{};
    parameters.device = resolution.device;
    parameters.channelCount = resolution.channels;
    parameters.sampleFormat = paFormat(format_) | paNonInterleaved;
    parameters.suggestedLatency = resolution.latency;
    // We saturate ourselves (and count it); dither would change the samples.
    const PaError error = quietly([&] {
      return Pa_OpenStream(&stream_, nullptr, &parameters, rate_, frames, paClipOff | paDitherOff,
                           streamCallback, this);
    });
    if (error != paNoError) {
      stream_ = nullptr;
      backend_.setProblem("could not open the output '" + resolution.name +
                          "': " + describeError(error));
      return error;
    }
    Pa_SetStreamFinishedCallback(stream_, streamFinished);
    const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
    inUse_ = {resolution.name,
              resolution.hostApi,
              rate_,
              frames,
              info != nullptr ? info->outputLatency : 0.0,
              resolution.channels,
              routing_};
    return kNoErr;
  }

  OSStatus start() override {
    if (disposed()) return kAudioUnitDisposed;
    if (stream_ == nullptr) return kAudioUnitNotInitialized;
    if (!session_.active()) return kAudioSessionNotActiveError;
    if (started_) return kNoErr;
    stopping_.store(false);
    const PaError error = quietly([&] { return Pa_StartStream(stream_); });
    if (error != paNoError) {
      backend_.setProblem("could not start the output '" + inUse_.name +
                          "': " + describeError(error));
      return error;
    }
    started_ = true;
    startWatch();
    return kNoErr;
  }

  OSStatus stop() override {
    if (disposed()) return kAudioUnitDisposed;
    if (stream_ == nullptr || !started_) return kNoErr;
    stopping_.store(true);
    stopWatch();
    started_ = false;
    // A stream that is gone cannot be stopped (on JACK the call would never
    // return); there is nothing left to hear either.
    if (lost_.load()) return kNoErr;
    waitUntilPlayed();
    const PaError error = quietly([this] { return Pa_StopStream(stream_); });
    return error == paNoError ? kNoErr : error;
  }

  std::optional<OutputInUse> outputInUse() const {
    if (stream_ == nullptr) return std::nullopt;
    return inUse_;
  }

  // Closes the stream before PortAudio's device list is taken afresh; false
  // when it cannot be closed (a JACK server that died).
  bool abandonStream() {
    shutDownStream();
    return !(lost_.load() && jack_);
  }

 private:
  OSStatus release() override {
    const PaError error = shutDownStream();
    return error == paNoError ? kNoErr : error;
  }

  // Stops watching and closes the stream, telling the finished callback that
  // the end is asked for rather than a loss.
  PaError shutDownStream() {
    stopping_.store(true);
    stopWatch();
    started_ = false;
    return closeStream();
  }

  // The render thread's entry from PortAudio.
  static int streamCallback(const void* /*input*/, void* output, unsigned long frameCount,
                            const PaStreamCallbackTimeInfo* timeInfo,
                            PaStreamCallbackFlags statusFlags,
                            void* userData) noexcept TONVALE_NONBLOCKING {
    return static_cast<PortAudioOutputUnit*>(userData)->renderStream(
        static_cast<void**>(output), static_cast<uint32_t>(frameCount), timeInfo, statusFlags);
  }
  static void streamFinished(void* userData) {
    auto* unit = static_cast<PortAudioOutputUnit*>(userData);
    if (!unit->stopping_.load()) unit->reportLost();
  }

  // render thread; allocates nothing, takes no lock.
  int renderStream(void** output, uint32_t frameCount, const PaStreamCallbackTimeInfo* timeInfo,
                   PaStreamCallbackFlags statusFlags) noexcept TONVALE_NONBLOCKING {
    if ((statusFlags & paOutputUnderflow) != 0) {
      backend_.underflows_.fetch_add(1, std::memory_order_relaxed);
    }
    const double dacTime = timeInfo != nullptr ? timeInfo->outputBufferDacTime : 0.0;
    const uint32_t capacity = channels_.capacity();
    const AURenderCallbackStruct& callback = renderCallback();
    uint64_t clipped = 0;
    for (uint32_t done = 0; done < frameCount;) {
      const uint32_t frames = std::min(frameCount - done, capacity);
      channels_.renderLive(callback, frames, dacTime + done / rate_);
      clipped +=
          writeRoutedChannels(format_, sources_.data(), sources_.size(), output, done, frames);
      done += frames;
    }
    if (clipped != 0) backend_.clipped_.fetch_add(clipped, std::memory_order_relaxed);
    backend_.framesPlayed_.fetch_add(frameCount, std::memory_order_relaxed);
    if (dacTime > 0.0)
      lastBufferEnd_.store(dacTime + frameCount / rate_, std::memory_order_relaxed);
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    return paContinue;
  }

  // Any thread; tells the main thread once that the output is gone.
  void reportLost() noexcept {
    if (!lost_.exchange(true)) session_.postOutputLost();
  }

  // Stopping a stream drops what the device still holds (PulseAudio keeps
  // tens of milliseconds past the last buffer); the callbacks go on supplying
  // whatever the source gives until the last rendered block has been heard.
  void waitUntilPlayed() {
    const double end = lastBufferEnd_.load(std::memory_order_relaxed);
    double wait = end > 0.0 ? end - Pa_GetStreamTime(stream_) : inUse_.latencySeconds;
    wait = std::clamp(wait, 0.0, kLongestDrainSeconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait + 0.02));
  }

  PaError closeStream() {
    if (stream_ == nullptr) return paNoError;
    PaStream* const stream = std::exchange(stream_, nullptr);
    if (!(lost_.load() && jack_)) return quietly([stream] { return Pa_CloseStream(stream); });
    // PortAudio's teardown of a JACK stream can hang in JACK's client library
    // once the server has died, so it runs on a worker for at most
    // kTeardownLimit. A worker still inside it by then is left to it and the
    // stream abandoned; PortAudio then stays up, since terminating it would
    // hang the same way.
    struct Teardown {
      std::mutex mutex;
      std::condition_variable finished;
      bool done = false;
      PaError error = paNoError;
    };
    auto teardown = std::make_shared<Teardown>();
    std::thread([teardown, stream] {
      const PaError error = Pa_CloseStream(stream);
      const std::lock_guard lock(teardown->mutex);
      teardown->done = true;
      teardown->error = error;
      teardown->finished.notify_all();
    }).detach();
    std::unique_lock lock(teardown->mutex);
    if (teardown->finished.wait_for(lock, kTeardownLimit, [&] { return teardown->done; })) {
      return teardown->error;
    }
    backend_.leakedStream_ = true;
    backend_.abandonedStreams_.fetch_add(1, std::memory_order_relaxed);
    return paTimedOut;
  }

  void startWatch() {
    {
      std::lock_guard lock(watchMutex_);
      watchStop_ = false;
    }
    watch_ = std::thread([this] { runWatch(); });
  }
  void stopWatch() {
    if (!watch_.joinable()) return;
    {
      std::lock_guard lock(watchMutex_);
      watchStop_ = true;
    }
    watchWake_.notify_all();
    watch_.join();
  }
  // Its own thread while started: a stream that stops calling back is paused
  // while the server keeps it (PortAudio's ALSA stream stays active) and lost
  // when it is a JACK stream, when PortAudio gave it up, or after kPauseLimit.
  void runWatch() {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = callbacks_.load(std::memory_order_relaxed);
    Clock::time_point progress = Clock::now();
    std::unique_lock lock(watchMutex_);
    while (!watchWake_.wait_for(lock, kWatchInterval, [this] { return watchStop_; })) {
      const uint64_t now = callbacks_.load(std::memory_order_relaxed);
      const Clock::duration still = Clock::now() - progress;
      if (now != seen) {
        seen = now;
        progress = Clock::now();
        backend_.setPaused(false);
      } else if (still > kStallLimit) {
        // A dead JACK server leaves its stream active, and its calls may hang.
        const bool kept = !jack_ && still <= kPauseLimit && Pa_IsStreamActive(stream_) == 1;
        if (!kept) {
          backend_.setPaused(false);
          reportLost();
          return;
        }
        backend_.setPaused(true);
      }
    }
    backend_.setPaused(false);
  }

  PortAudioBackend& backend_;
  PortAudioSession& session_;
  PaStream* stream_ = nullptr;
  DeviceFormat format_ = DeviceFormat::float32;
  double rate_ = 48000.0;
  bool jack_ = false;
  ChannelRouting routing_;
  bool started_ = false;
  OutputInUse inUse_;

  // render thread's own
  DeviceChannels channels_;
  // per stream channel: one of channels_' two or null for silence
  std::vector<const int32_t*> sources_;

  std::atomic<bool> stopping_{false};
  std::atomic<bool> lost_{false};
  std::atomic<uint64_t> callbacks_{0};
  std::atomic<double> lastBufferEnd_{0.0};
  static_assert(std::atomic<double>::is_always_lock_free);

  std::mutex watchMutex_;
  std::condition_variable watchWake_;
  bool watchStop_ = false;  // guarded by watchMutex_
  std::thread watch_;
};

PortAudioBackend::PortAudioBackend(uint32_t framesPerBuffer)
    : framesPerBuffer_(framesPerBuffer == 0 ? kDefaultFramesPerBuffer : framesPerBuffer),
      session_(std::make_unique<PortAudioSession>(*this)) {}

PortAudioBackend::~PortAudioBackend() {
  if (initialized_ && canTerminate()) quietly(Pa_Terminate);
}

bool PortAudioBackend::canTerminate() const {
  if (leakedStream_) return false;
  // PortAudio's JACK host exists only if a JACK server ran when PortAudio
  // started, whether or not anything plays on it. Its teardown asserts that
  // the server is still there, and a server that stopped since would abort
  // the process: then PortAudio is left as it is.
  if (Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0) return true;
  jack_status_t status = JackFailure;
  jack_client_t* probe = jack_client_open("tonvale-probe", JackNoStartServer, &status);
  if (probe == nullptr) return false;
  jack_client_close(probe);
  return true;
}

std::string PortAudioBackend::versionText() {
  return Pa_GetVersionText();
}

AudioSession& PortAudioBackend::session() {
  return *session_;
}

OSStatus PortAudioBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  auto opened = std::make_unique<PortAudioOutputUnit>(*this, *session_);
  currentUnit_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

bool PortAudioBackend::ensureInitialized(std::string& problem) {
  if (initialized_) return true;
  silenceLibraryChatter();
  const PaError error = quietly(Pa_Initialize);
  if (error != paNoError) {
    problem = std::string("the sound system could not be reached: ") + describeError(error);
    return false;
  }
  initialized_ = true;
  return true;
}

void PortAudioBackend::refreshDeviceList() {
  lastRefresh_ = std::chrono::steady_clock::now();
  // A loss is a change too: the output may come back before the next look.
  if (!retrying_) presenceChangedAt_ = lastRefresh_;
  if (currentUnit_ != nullptr && !currentUnit_->abandonStream()) return;
  if (!initialized_ || !canTerminate()) return;
  quietly(Pa_Terminate);
  initialized_ = false;
  std::string problem;
  if (!ensureInitialized(problem)) setProblem(problem);
}

bool PortAudioBackend::listOutputDevices(std::vector<OutputDeviceInfo>& devices,
                                         std::string& problem) {
  devices.clear();
  if (!ensureInitialized(problem)) return false;
  const PaDeviceIndex count = Pa_GetDeviceCount();
  if (count < 0) {
    problem = describeError(count);
    return false;
  }
  const PaDeviceIndex defaultOutput = Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxOutputChannels <= 0) continue;
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
    devices.push_back({i, host != nullptr ? host->name : "", info->name, info->maxOutputChannels,
                       info->defaultSampleRate, i == defaultOutput});
  }
  return true;
}

std::vector<bool> PortAudioBackend::supportedSampleRates(const std::string& name,
                                                         const std::vector<double>& rates) {
  std::vector<bool> supported(rates.size(), true);
  std::string problem;
  if (!ensureInitialized(problem)) return supported;
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; !name.empty() && i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxOutputChannels > 0 && name == info->name) device = i;
  }
  const PaDeviceInfo* info = device != paNoDevice ? Pa_GetDeviceInfo(device) : nullptr;
  if (info == nullptr) return supported;
  for (size_t r = 0; r < rates.size(); ++r) {
    bool taken = false;
    bool rateRefused = false;
    for (const DeviceFormat format :
         {DeviceFormat::float32, DeviceFormat::int32, DeviceFormat::int16}) {
      PaStreamParameters parameters{};
      parameters.device = device;
      parameters.channelCount = info->maxOutputChannels == 1 ? 1 : 2;
      parameters.sampleFormat = paFormat(format) | paNonInterleaved;
      parameters.suggestedLatency = info->defaultHighOutputLatency;
      const PaError answer =
          quietly([&] { return Pa_IsFormatSupported(nullptr, &parameters, rates[r]); });
      taken = answer == paFormatIsSupported;
      if (taken) break;
      rateRefused = rateRefused || answer == paInvalidSampleRate;
    }
    supported[r] = taken || !rateRefused;
  }
  return supported;
}

void PortAudioBackend::setFramesPerBuffer(uint32_t framesPerBuffer) {
  framesPerBuffer_ = framesPerBuffer == 0 ? kDefaultFramesPerBuffer : framesPerBuffer;
}

std::optional<OutputInUse> PortAudioBackend::outputInUse() const {
  if (currentUnit_ == nullptr) return std::nullopt;
  return currentUnit_->outputInUse();
}

std::string PortAudioBackend::lastProblem() const {
  // Whatever failed after it failed for that reason.
  if (leakedStream_) {
    return "the JACK output did not close after its server stopped and was abandoned; start "
           "tonvale again to play";
  }
  return LiveBackend::lastProblem();
}

void PortAudioBackend::lookForOutputAgain() {
  // With a stream abandoned PortAudio cannot take its list afresh, and every
  // output it knows is the old one: there is nothing to look for.
  if (leakedStream_) return;
  // Nothing has changed where outputs come from for a while: taking the list
  // again would only cost memory. After a change the list is taken on every
  // retry for kSettleTime, since a server that has just come back may accept
  // connections before it plays; and now and then it is taken anyway, for an
  // output that the presence cannot see (a server over TCP).
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  std::string presence = outputPresence();
  if (presence != presenceAtRefresh_) {
    presenceAtRefresh_ = std::move(presence);
    presenceChangedAt_ = now;
  }
  if (now - presenceChangedAt_ > kSettleTime && now - lastRefresh_ < kLookAnywayInterval) return;
  retrying_ = true;
  session_->tellOfOutputLost();
  retrying_ = false;
}

}  // namespace tonvale
