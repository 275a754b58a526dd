#include "audio/backend/OutputDescriptions.h"

#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

namespace tonvale {

namespace {

// How long the sound server may take to answer before the names go without it.
constexpr std::chrono::milliseconds kServerLimit{300};

// ALSA's descriptions of its devices by name, first line only: "PulseAudio
// Sound Server", "HDA Intel PCH, ALC3246 Analog".
std::map<std::string, std::string> alsaDescriptions() {
  std::map<std::string, std::string> descriptions;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return descriptions;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* text = snd_device_name_get_hint(*hint, "DESC");
    if (name != nullptr && text != nullptr) {
      std::string description(text);
      description = description.substr(0, description.find('\n'));
      descriptions.emplace(name, description);
    }
    std::free(name);
    std::free(text);
  }
  snd_device_name_free_hint(hints);
  return descriptions;
}

// The description under the device's name, or under its card's name for a
// device PortAudio lists by its plugin alone ("front" for "front:CARD=PCH").
std::string alsaDescription(const std::map<std::string, std::string>& descriptions,
                            const std::string& name) {
  if (const auto exact = descriptions.find(name); exact != descriptions.end()) return exact->second;
  const auto withCard = descriptions.lower_bound(name + ":");
  if (withCard != descriptions.end() && withCard->first.starts_with(name + ":")) {
    return withCard->second;
  }
  return {};
}

// Whether the ALSA device plays through a sound server's default sink.
bool playsThroughSoundServer(const std::string& name) {
  if (name == "pulse" || name == "pipewire") return true;
  snd_config_t* definition = nullptr;
  if (snd_config_update() < 0 ||
      snd_config_search_definition(snd_config, "pcm", name.c_str(), &definition) < 0) {
    return false;
  }
  snd_config_t* typeNode = nullptr;
  const char* type = nullptr;
  const bool server = snd_config_search(definition, "type", &typeNode) >= 0 &&
                      snd_config_get_string(typeNode, &type) >= 0 && type != nullptr &&
                      (std::string(type) == "pulse" || std::string(type) == "pipewire");
  snd_config_delete(definition);
  return server;
}

// The server's default sink, as its own client library tells it.
struct SinkQuery {
  std::optional<OutputDescription> sink;
  bool done = false;
};

void onSinkInfo(pa_context* /*context*/, const pa_sink_info* info, int last, void* data) {
  auto* query = static_cast<SinkQuery*>(data);
  if (last != 0 || info == nullptr) {
    query->done = true;
    return;
  }
  query->sink = OutputDescription{info->description != nullptr ? info->description : "",
                                  info->channel_map.channels};
}

void onServerInfo(pa_context* context, const pa_server_info* info, void* data) {
  auto* query = static_cast<SinkQuery*>(data);
  if (info == nullptr || info->default_sink_name == nullptr) {
    query->done = true;
    return;
  }
  pa_operation* operation =
      pa_context_get_sink_info_by_name(context, info->default_sink_name, onSinkInfo, data);
  if (operation == nullptr) {
    query->done = true;
    return;
  }
  pa_operation_unref(operation);
}

std::optional<OutputDescription> defaultServerSink() {
  using Clock = std::chrono::steady_clock;
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return std::nullopt;
  SinkQuery query;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tonvale");
  if (context != nullptr &&
      pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    const Clock::time_point deadline = Clock::now() + kServerLimit;
    bool asked = false;
    while (!query.done && Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (pa_mainloop_prepare(loop, static_cast<int>(std::max<long long>(left, 0))) < 0 ||
          pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) {
        break;
      }
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) break;
      if (state == PA_CONTEXT_READY && !asked) {
        asked = true;
        pa_operation* operation = pa_context_get_server_info(context, onServerInfo, &query);
        if (operation == nullptr) break;
        pa_operation_unref(operation);
      }
    }
    pa_context_disconnect(context);
  }
  if (context != nullptr) pa_context_unref(context);
  pa_mainloop_free(loop);
  return query.sink;
}

}  // namespace

std::vector<OutputDescription> describeOutputs(const std::vector<OutputDeviceInfo>& devices) {
  std::vector<OutputDescription> described(devices.size());
  std::optional<std::map<std::string, std::string>> alsa;
  std::optional<std::optional<OutputDescription>> serverSink;
  for (size_t i = 0; i < devices.size(); ++i) {
    const OutputDeviceInfo& device = devices[i];
    if (device.hostApi != "ALSA") continue;
    if (playsThroughSoundServer(device.name)) {
      if (!serverSink) serverSink = defaultServerSink();
      if (*serverSink && !(*serverSink)->name.empty()) {
        described[i] = **serverSink;
        continue;
      }
    }
    if (!alsa) alsa = alsaDescriptions();
    described[i].name = alsaDescription(*alsa, device.name);
  }
  return described;
}

}  // namespace tonvale
