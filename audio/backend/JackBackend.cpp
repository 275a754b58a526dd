#include "audio/backend/JackBackend.h"
#include "audio/backend/DeviceChannels.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/backend/PlaybackOnlyOutputUnit.h"
#include "audio/backend/RouteChangingSession.h"
#include "base/RealtimeSafety.h"

namespace tonvale {
namespace {

// libjack prints its own errors (no server, a port refused); the user hears
// about failures from us.
extern "C" void quietJackLibrary(const char* /*message*/) {}

void silenceJackLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    jack_set_error_function(quietJackLibrary);
    jack_set_info_function(quietJackLibrary);
  });
}

constexpr const char* kPortNames[2] = {"out_1", "out_2"};
// Waiting for the output to play what it holds never takes longer than this.
constexpr double kLongestDrainSeconds = 2.0;

// The server a client reaches, as the user knows it.
std::string serverName() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  return name != nullptr && *name != '\0' ? std::string("the JACK server '") + name + "'"
                                          : std::string("the JACK server");
}

jack_client_t* openClient(const std::string& name, std::string& problem) {
  silenceJackLibrary();
  jack_status_t status = JackFailure;
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (client == nullptr) {
    problem = (status & JackServerFailed) != 0
                  ? serverName() + " is not running"
                  : serverName() + " refused the client '" + name + "'";
  }
  return client;
}

// Full port names from jack_get_ports, which JACK's own allocator made.
std::vector<std::string> portNames(jack_client_t* client, unsigned long flags) {
  std::vector<std::string> names;
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
  if (ports == nullptr) return names;
  for (const char** port = ports; *port != nullptr; ++port) names.emplace_back(*port);
  jack_free(static_cast<void*>(ports));
  return names;
}

std::vector<std::string> playbackPorts(jack_client_t* client) {
  std::vector<std::string> ports = portNames(client, JackPortIsInput | JackPortIsPhysical);
  for (std::string& port : portNames(client, JackPortIsInput)) {
    if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  }
  return ports;
}

std::string listed(const std::vector<std::string>& ports) {
  if (ports.empty()) return "none";
  std::string text;
  for (size_t i = 0; i < ports.size(); ++i) text += (i == 0 ? "" : ", ") + ports[i];
  return text;
}

}  // namespace

std::vector<std::string> jackPlaybackPorts(std::string& problem, size_t* physical) {
  jack_client_t* client = openClient("tonvale-list", problem);
  if (client == nullptr) return {};
  std::vector<std::string> ports = playbackPorts(client);
  if (physical != nullptr)
    *physical = portNames(client, JackPortIsInput | JackPortIsPhysical).size();
  jack_client_close(client);
  return ports;
}

// The session: the server's rate, and the notices.
// A JACK server has no interruptions; only its losses are noticed.
class JackSession : public RouteChangingSession {
 public:
  explicit JackSession(JackBackend& backend) : backend_(backend) {}

  // The server is the output: there is nothing else to choose.
  OSStatus setPreferredOutputDevice(const std::string& /*name*/) override {
    return checkInitialized();
  }
  // The server runs at its own rate, for every client alike: the preferred
  // rate is kept but never asked of it.
  OSStatus currentHardwareSampleRate(double& rate) override;
  OSStatus audioRoute(std::optional<std::string>& route) override {
    if (!initialized()) return kAudioSessionNotInitialized;
    const std::optional<OutputInUse> inUse = backend_.outputInUse();
    route = inUse ? inUse->name : std::string(JackBackend::kHostName);
    return kNoErr;
  }

 private:
  JackBackend& backend_;
};

// The unit: one JACK client with its two ports, active from initialize()
// (silent until started) so that its connections and latency are known
// before it plays.
class JackOutputUnit : public PlaybackOnlyOutputUnit {
 public:
  JackOutputUnit(JackBackend& backend, JackSession& session)
      : backend_(backend), session_(session) {}
  ~JackOutputUnit() override {
    if (!disposed()) dispose();
    if (backend_.currentUnit_ == this) backend_.currentUnit_ = nullptr;
  }
  JackOutputUnit(const JackOutputUnit&) = delete;
  JackOutputUnit& operator=(const JackOutputUnit&) = delete;

  OSStatus getStreamFormat(AudioUnitScope scope, uint32_t element,
                           CAStreamBasicDescription& format) override {
    return playedStreamFormat(scope, element, session_, format);
  }
  OSStatus getMaximumFramesPerSlice(uint32_t& frames) override {
    if (disposed()) return kAudioUnitDisposed;
    if (client_ == nullptr) return kAudioUnitNotInitialized;
    frames = channels_.capacity();
    return kNoErr;
  }

  OSStatus initialize() override;

  OSStatus start() override {
    if (disposed()) return kAudioUnitDisposed;
    if (client_ == nullptr) return kAudioUnitNotInitialized;
    if (!session_.active()) return kAudioSessionNotActiveError;
    if (lost_.load()) {
      backend_.setProblem(serverName() + " stopped");
      return kAudioSessionNoOutputDevice;
    }
    playing_.store(true, std::memory_order_release);
    return kNoErr;
  }

  OSStatus stop() override {
    if (disposed()) return kAudioUnitDisposed;
    if (!playing_.load()) return kNoErr;
    // What was handed to the server is heard before the ports fall silent;
    // a server that is gone has nothing left to play.
    if (!lost_.load()) {
      const double wait = std::min(inUse_.latencySeconds, kLongestDrainSeconds) + 0.02;
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    playing_.store(false, std::memory_order_release);
    return kNoErr;
  }

  std::optional<OutputInUse> outputInUse() const {
    if (client_ == nullptr) return std::nullopt;
    return inUse_;
  }
  double sampleRate() const noexcept { return rate_; }

 private:
  OSStatus release() override {
    playing_.store(false);
    if (client_ == nullptr) return kNoErr;
    jack_client_t* const client = std::exchange(client_, nullptr);
    // A client whose server died is only closed; deactivating would ask it.
    if (!lost_.load()) jack_deactivate(client);
    return jack_client_close(client) == 0 ? kNoErr : kAudioUnitNotInitialized;
  }

  // Where out_1 and out_2 go: the ports named, each checked, or the first
  // physical playback ports. False with the backend's problem set.
  bool chooseConnections(std::array<std::string, 2>& targets, int& outputChannels);
  void describeInUse(const std::array<std::string, 2>& targets, int outputChannels);

  // libjack's real-time thread: renders and converts, nothing else.
  static int process(jack_nframes_t frames, void* arg) noexcept TONVALE_NONBLOCKING {
    static_cast<JackOutputUnit*>(arg)->renderCycle(frames);
    return 0;
  }
  void renderCycle(jack_nframes_t frameCount) noexcept TONVALE_NONBLOCKING {
    void* output[2];
    // JACK documents its port buffers as the process callback's to take;
    // the forwarder was resolved when the ports were registered.
    TONVALE_ALLOW_BLOCKING_BEGIN
    output[0] = jack_port_get_buffer(ports_[0], frameCount);
    output[1] = jack_port_get_buffer(ports_[1], frameCount);
    TONVALE_ALLOW_BLOCKING_END
    if (!playing_.load(std::memory_order_acquire)) {
      std::memset(output[0], 0, frameCount * sizeof(float));
      std::memset(output[1], 0, frameCount * sizeof(float));
      return;
    }
    const uint32_t capacity = channels_.capacity();
    const AURenderCallbackStruct& callback = renderCallback();
    uint64_t clipped = 0;
    for (uint32_t done = 0; done < frameCount;) {
      const uint32_t frames = std::min(frameCount - done, capacity);
      channels_.renderLive(callback, frames,
                           static_cast<double>(channels_.framesRendered()) / rate_);
      clipped += writeRoutedChannels(DeviceFormat::float32, sources_.data(), sources_.size(),
                                     output, done, frames);
      done += frames;
    }
    if (clipped != 0) backend_.clipped_.fetch_add(clipped, std::memory_order_relaxed);
    backend_.framesPlayed_.fetch_add(frameCount, std::memory_order_relaxed);
  }

  // libjack's notification thread
  static int xrun(void* arg) noexcept {
    auto* unit = static_cast<JackOutputUnit*>(arg);
    if (unit->playing_.load(std::memory_order_relaxed)) {
      unit->backend_.underflows_.fetch_add(1, std::memory_order_relaxed);
    }
    return 0;
  }
  static void shutdown(jack_status_t /*code*/, const char* /*reason*/, void* arg) noexcept {
    auto* unit = static_cast<JackOutputUnit*>(arg);
    if (!unit->lost_.exchange(true)) unit->session_.postOutputLost();
  }

  JackBackend& backend_;
  JackSession& session_;
  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {nullptr, nullptr};
  double rate_ = 48000.0;
  OutputInUse inUse_;

  // render thread's own
  DeviceChannels channels_;
  // per port: one of channels_' two or null for silence
  std::vector<const int32_t*> sources_;

  std::atomic<bool> playing_{false};
  std::atomic<bool> lost_{false};
};

OSStatus JackSession::currentHardwareSampleRate(double& rate) {
  if (!initialized()) return kAudioSessionNotInitialized;
  if (backend_.currentUnit_ != nullptr && backend_.currentUnit_->outputInUse()) {
    rate = backend_.currentUnit_->sampleRate();
    return kNoErr;
  }
  // No client yet: a short-lived one asks the server.
  std::string problem;
  jack_client_t* probe = openClient(backend_.settings_.clientName + "-probe", problem);
  if (probe == nullptr) {
    backend_.setProblem(problem);
    return kAudioSessionNoOutputDevice;
  }
  rate = jack_get_sample_rate(probe);
  jack_client_close(probe);
  return kNoErr;
}

OSStatus JackOutputUnit::initialize() {
  if (disposed()) return kAudioUnitDisposed;
  if (client_ != nullptr) return kNoErr;
  if (!session_.initialized()) return kAudioSessionNotInitialized;
  std::string problem;
  client_ = openClient(backend_.settings_.clientName, problem);
  if (client_ == nullptr) {
    backend_.setProblem(problem);
    return kAudioSessionNoOutputDevice;
  }
  for (int i = 0; i < 2; ++i) {
    ports_[i] =
        jack_port_register(client_, kPortNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (ports_[i] == nullptr) {
      backend_.setProblem(serverName() + " refused the port " + kPortNames[i]);
      release();
      return kAudioSessionNoOutputDevice;
    }
  }
  std::array<std::string, 2> targets;
  int outputChannels = 2;
  ChannelRouting routing;
  if (!chooseConnections(targets, outputChannels) ||
      !routingForOutput(backend_.channelRouting(), outputChannels, routing, problem)) {
    if (!problem.empty()) {
      backend_.setProblem("the JACK output cannot play the channels asked for: " + problem);
    }
    release();
    return kAudioSessionNoOutputDevice;
  }
  rate_ = jack_get_sample_rate(client_);
  const uint32_t period = jack_get_buffer_size(client_);
  channels_.allocate(period);
  sources_ = channelSources(routing, 2, channels_.channel1(), channels_.channel2());
  inUse_.routing = routing;
  jack_set_process_callback(client_, process, this);
  jack_set_xrun_callback(client_, xrun, this);
  jack_on_info_shutdown(client_, shutdown, this);
  if (jack_activate(client_) != 0) {
    backend_.setProblem(serverName() + " would not run the client");
    release();
    return kAudioSessionNoOutputDevice;
  }
  for (int i = 0; i < 2; ++i) {
    if (targets[i].empty()) continue;
    const int error = jack_connect(client_, jack_port_name(ports_[i]), targets[i].c_str());
    if (error != 0 && error != EEXIST) {
      backend_.setProblem("could not connect " + std::string(jack_port_name(ports_[i])) + " to " +
                          targets[i]);
      release();
      return kAudioSessionNoOutputDevice;
    }
  }
  describeInUse(targets, outputChannels);
  return kNoErr;
}

bool JackOutputUnit::chooseConnections(std::array<std::string, 2>& targets, int& outputChannels) {
  const std::vector<std::string> available = playbackPorts(client_);
  if (!backend_.settings_.connections) {
    const std::vector<std::string> physical =
        portNames(client_, JackPortIsInput | JackPortIsPhysical);
    for (size_t i = 0; i < 2 && i < physical.size(); ++i) targets[i] = physical[i];
    // One physical output is a one-channel output, as any other.
    outputChannels = physical.size() == 1 ? 1 : 2;
    return true;
  }
  for (int i = 0; i < 2; ++i) {
    const std::string& wanted = (*backend_.settings_.connections)[i];
    if (wanted == JackSettings::kNoPort) continue;
    if (std::find(available.begin(), available.end(), wanted) == available.end()) {
      const jack_port_t* port = jack_port_by_name(client_, wanted.c_str());
      // Said the same whether the ports came from --jack-connect or the
      // window's Output dialog.
      backend_.setProblem((port == nullptr
                               ? "there is no JACK port '" + wanted + "' for " + kPortNames[i]
                               : std::string(kPortNames[i]) + " cannot connect to '" + wanted +
                                     "', which does not take audio") +
                          "; the ports that take audio: " + listed(available));
      return false;
    }
    targets[i] = wanted;
  }
  return true;
}

void JackOutputUnit::describeInUse(const std::array<std::string, 2>& targets, int outputChannels) {
  const std::string client = jack_get_client_name(client_);
  std::string name;
  for (int i = 0; i < 2; ++i) {
    name += (i == 0 ? "" : ", ") + client + ":" + kPortNames[i] +
            (targets[i].empty() ? std::string(" unconnected") : " to " + targets[i]);
  }
  // The server's count of what lies between a port and the sound card, once
  // the connections are in; plus the period being rendered.
  jack_recompute_total_latencies(client_);
  jack_latency_range_t range{0, 0};
  jack_port_get_latency_range(ports_[0], JackPlaybackLatency, &range);
  jack_latency_range_t second{0, 0};
  jack_port_get_latency_range(ports_[1], JackPlaybackLatency, &second);
  const uint32_t period = channels_.capacity();
  const double latency = (period + std::max(range.max, second.max)) / rate_;
  inUse_ = {name, JackBackend::kHostName, rate_, period, latency, outputChannels, inUse_.routing};
}

JackBackend::JackBackend(JackSettings settings)
    : settings_(std::move(settings)), session_(std::make_unique<JackSession>(*this)) {}

JackBackend::~JackBackend() = default;

AudioSession& JackBackend::session() {
  return *session_;
}

OSStatus JackBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  auto opened = std::make_unique<JackOutputUnit>(*this, *session_);
  currentUnit_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

std::optional<OutputInUse> JackBackend::outputInUse() const {
  if (currentUnit_ == nullptr) return std::nullopt;
  return currentUnit_->outputInUse();
}

void JackBackend::lookForOutputAgain() {
  // Opening a client on a server that is not there fails at once, so the
  // unit made again is the look.
  session_->tellOfOutputLost();
}

}  // namespace tonvale
