/*
 * Gives each listed output a readable name, and a channel count where a sound server supplies one,
 * by asking libraries that are loaded at run time. describeOutputs walks the devices in order: an
 * ALSA device that leads to a sound server takes the description of that server's default sink,
 * and the others, or a server that gives no name, fall back to ALSA's hint table. Both sources are
 * queried on first need and reused for the rest of the call. The server query drives its own main
 * loop on the calling thread, so its callbacks fill a SinkQuery on the stack without locking.
 */
#include "audio/backend/OutputDescriptions.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

namespace tonvale {

namespace {

// The libraries asked, opened when first asked rather than linked: linked,
// the sound server's client library and what it brings would load at every
// start of the window. A library or function that is not there leaves the
// names as PortAudio gives them.
template <typename Function>
Function* lookUp(void* library, const char* name) {
  return library != nullptr ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

// The types come from the header through decltype, which evaluates nothing, so calls are
// type-checked without linking to the library.
struct Alsa {
  decltype(snd_device_name_hint)* nameHint;
  decltype(snd_device_name_get_hint)* getHint;
  decltype(snd_device_name_free_hint)* freeHint;
  decltype(snd_config_update)* update;
  decltype(snd_config_search_definition)* searchDefinition;
  decltype(snd_config_search)* search;
  decltype(snd_config_get_string)* getString;
  decltype(snd_config_delete)* remove;
  // dlsym yields the address of the variable, hence the extra level of pointer. Dereference it
  // only after update(), which loads the tree and may replace it.
  snd_config_t** configuration;  // ALSA's own snd_config
  // One missing symbol rejects the whole table, so callers need no null check before each call.
  bool complete() const {
    return nameHint && getHint && freeHint && update && searchDefinition && search && getString &&
           remove && configuration;
  }
};

// The table is built on the first call and a failure is remembered too. The library is never
// closed, which keeps the pointers valid.
const Alsa* alsa() {
  static const Alsa functions = [] {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    // These fill the struct by position, so they must stay in the order of its members.
    return Alsa{
        lookUp<decltype(snd_device_name_hint)>(library, "snd_device_name_hint"),
        lookUp<decltype(snd_device_name_get_hint)>(library, "snd_device_name_get_hint"),
        lookUp<decltype(snd_device_name_free_hint)>(library, "snd_device_name_free_hint"),
        lookUp<decltype(snd_config_update)>(library, "snd_config_update"),
        lookUp<decltype(snd_config_search_definition)>(library, "snd_config_search_definition"),
        lookUp<decltype(snd_config_search)>(library, "snd_config_search"),
        lookUp<decltype(snd_config_get_string)>(library, "snd_config_get_string"),
        lookUp<decltype(snd_config_delete)>(library, "snd_config_delete"),
        lookUp<snd_config_t*>(library, "snd_config")};
  }();
  return functions.complete() ? &functions : nullptr;
}

struct Pulse {
  decltype(pa_mainloop_new)* mainloopNew;
  decltype(pa_mainloop_get_api)* mainloopApi;
  decltype(pa_mainloop_prepare)* prepare;
  decltype(pa_mainloop_poll)* poll;
  decltype(pa_mainloop_dispatch)* dispatch;
  decltype(pa_mainloop_free)* mainloopFree;
  decltype(pa_context_new)* contextNew;
  decltype(pa_context_connect)* connect;
  decltype(pa_context_get_state)* state;
  decltype(pa_context_disconnect)* disconnect;
  decltype(pa_context_unref)* contextUnref;
  decltype(pa_context_get_server_info)* serverInfo;
  decltype(pa_context_get_sink_info_by_name)* sinkInfo;
  decltype(pa_operation_unref)* operationUnref;
  bool complete() const {
    return mainloopNew && mainloopApi && prepare && poll && dispatch && mainloopFree &&
           contextNew && connect && state && disconnect && contextUnref && serverInfo && sinkInfo &&
           operationUnref;
  }
};

// Works as alsa() does: one load attempt per process, and null unless every function was found.
const Pulse* pulse() {
  static const Pulse functions = [] {
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    return Pulse{
        lookUp<decltype(pa_mainloop_new)>(library, "pa_mainloop_new"),
        lookUp<decltype(pa_mainloop_get_api)>(library, "pa_mainloop_get_api"),
        lookUp<decltype(pa_mainloop_prepare)>(library, "pa_mainloop_prepare"),
        lookUp<decltype(pa_mainloop_poll)>(library, "pa_mainloop_poll"),
        lookUp<decltype(pa_mainloop_dispatch)>(library, "pa_mainloop_dispatch"),
        lookUp<decltype(pa_mainloop_free)>(library, "pa_mainloop_free"),
        lookUp<decltype(pa_context_new)>(library, "pa_context_new"),
        lookUp<decltype(pa_context_connect)>(library, "pa_context_connect"),
        lookUp<decltype(pa_context_get_state)>(library, "pa_context_get_state"),
        lookUp<decltype(pa_context_disconnect)>(library, "pa_context_disconnect"),
        lookUp<decltype(pa_context_unref)>(library, "pa_context_unref"),
        lookUp<decltype(pa_context_get_server_info)>(library, "pa_context_get_server_info"),
        lookUp<decltype(pa_context_get_sink_info_by_name)>(library,
                                                           "pa_context_get_sink_info_by_name"),
        lookUp<decltype(pa_operation_unref)>(library, "pa_operation_unref")};
  }();
  return functions.complete() ? &functions : nullptr;
}

// How long the sound server may take to answer before the names go without it.
constexpr std::chrono::milliseconds kServerLimit{300};

// ALSA's descriptions of its devices by name, first line only: "PulseAudio
// Sound Server", "HDA Intel PCH, ALC3246 Analog".
std::map<std::string, std::string> alsaDescriptions(const Alsa& alsa) {
  std::map<std::string, std::string> descriptions;
  void** hints = nullptr;
  if (alsa.nameHint(-1, "pcm", &hints) < 0) return descriptions;
  // The hint array ends with a null entry.
  for (void** hint = hints; *hint != nullptr; ++hint) {
    char* name = alsa.getHint(*hint, "NAME");
    char* text = alsa.getHint(*hint, "DESC");
    if (name != nullptr && text != nullptr) {
      std::string description(text);
      // Without a newline find() gives npos, and substr then keeps the whole text.
      description = description.substr(0, description.find('\n'));
      // emplace keeps the first description if a name turns up twice.
      descriptions.emplace(name, description);
    }
    // ALSA hands over both strings to be freed by the caller; free() accepts null, so an
    // incomplete hint needs no case of its own.
    std::free(name);
    std::free(text);
  }
  alsa.freeHint(hints);
  return descriptions;
}

// The description under the device's name, or under its card's name for a
// device PortAudio lists by its plugin alone ("front" for "front:CARD=PCH").
std::string alsaDescription(const std::map<std::string, std::string>& descriptions,
                            const std::string& name) {
  if (const auto exact = descriptions.find(name); exact != descriptions.end()) return exact->second;
  // Keys are sorted, so the first one not below "front:" is the first that can start with it. With
  // two cards, "front:CARD=A" wins over "front:CARD=B". The colon keeps "front" from matching
  // "frontier".
  const auto withCard = descriptions.lower_bound(name + ":");
  if (withCard != descriptions.end() && withCard->first.starts_with(name + ":")) {
    return withCard->second;
  }
  return {};
}

// Whether the ALSA device plays through a sound server's default sink.
bool playsThroughSoundServer(const Alsa* alsa, const std::string& name) {
  // These names are settled without ALSA's configuration, so they count even when its library did
  // not load.
  if (name == "pulse" || name == "pipewire") return true;
  snd_config_t* definition = nullptr;
  if (alsa == nullptr || alsa->update() < 0 ||
      alsa->searchDefinition(*alsa->configuration, "pcm", name.c_str(), &definition) < 0) {
    return false;
  }
  // The type string belongs to the definition, so it is compared before remove() frees the tree.
  snd_config_t* typeNode = nullptr;
  const char* type = nullptr;
  const bool server = alsa->search(definition, "type", &typeNode) >= 0 &&
                      alsa->getString(typeNode, &type) >= 0 && type != nullptr &&
                      (std::string(type) == "pulse" || std::string(type) == "pipewire");
  alsa->remove(definition);
  return server;
}

// The server's default sink, as its own client library tells it.
struct SinkQuery {
  // Gives the callbacks, which receive only a data pointer, access to the loaded functions.
  const Pulse& pulse;
  std::optional<OutputDescription> sink;
  // Ends the loop in defaultServerSink; set on failure as well as on success.
  bool done = false;
};

// PulseAudio calls this once with the sink and last == 0, then again with last nonzero to end the
// list, or negative on an error. The first call stores the answer and the second finishes the
// query.
void onSinkInfo(pa_context* /*context*/, const pa_sink_info* info, int last, void* data) {
  auto* query = static_cast<SinkQuery*>(data);
  if (last != 0 || info == nullptr) {
    query->done = true;
    return;
  }
  // The info is valid only during the callback, so the description is copied into a string.
  query->sink = OutputDescription{info->description != nullptr ? info->description : "",
                                  info->channel_map.channels};
}

// The sink can only be asked for by name once the server has told its default, so this reply
// starts the second request.
void onServerInfo(pa_context* context, const pa_server_info* info, void* data) {
  auto* query = static_cast<SinkQuery*>(data);
  if (info == nullptr || info->default_sink_name == nullptr) {
    query->done = true;
    return;
  }
  pa_operation* operation =
      query->pulse.sinkInfo(context, info->default_sink_name, onSinkInfo, data);
  if (operation == nullptr) {
    query->done = true;
    return;
  }
  // Drops only our reference; the request itself goes on.
  query->pulse.operationUnref(operation);
}

std::optional<OutputDescription> defaultServerSink() {
  using Clock = std::chrono::steady_clock;
  const Pulse* const library = pulse();
  if (library == nullptr) return std::nullopt;
  const Pulse& pa = *library;
  pa_mainloop* loop = pa.mainloopNew();
  if (loop == nullptr) return std::nullopt;
  // The callbacks keep a pointer to this, so it must outlive the context.
  SinkQuery query{pa, std::nullopt, false};
  pa_context* context = pa.contextNew(pa.mainloopApi(loop), "Tonvale");
  // NOAUTOSPAWN keeps a mere question about names from starting a server.
  if (context != nullptr && pa.connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    // One deadline covers connecting and both replies.
    const Clock::time_point deadline = Clock::now() + kServerLimit;
    bool asked = false;
    while (!query.done && Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      // The timeout is in microseconds, at most 300000 here. A negative one would wait without
      // limit, so it is held at 0 or above.
      if (pa.prepare(loop, static_cast<int>(std::max<long long>(left, 0))) < 0 ||
          pa.poll(loop) < 0 || pa.dispatch(loop) < 0) {
        break;
      }
      const pa_context_state_t state = pa.state(context);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) break;
      // The context stays ready on later rounds; the flag keeps the question from being sent
      // again.
      if (state == PA_CONTEXT_READY && !asked) {
        asked = true;
        pa_operation* operation = pa.serverInfo(context, onServerInfo, &query);
        if (operation == nullptr) break;
        pa.operationUnref(operation);
      }
    }
    pa.disconnect(context);
  }
  // The context uses the loop's API, so it is released before the loop is freed.
  if (context != nullptr) pa.contextUnref(context);
  pa.mainloopFree(loop);
  return query.sink;
}

}  // namespace

std::vector<OutputDescription> describeOutputs(const std::vector<OutputDeviceInfo>& devices) {
  // One default entry per device keeps the result aligned with the input, even for devices skipped
  // below.
  std::vector<OutputDescription> described(devices.size());
  std::optional<std::map<std::string, std::string>> hints;
  // The outer optional says whether the server was asked, the inner whether it answered. A silent
  // server thus costs its time limit once, not once per device.
  std::optional<std::optional<OutputDescription>> serverSink;
  const Alsa* const library = alsa();
  for (size_t i = 0; i < devices.size(); ++i) {
    const OutputDeviceInfo& device = devices[i];
    if (device.hostApi != "ALSA") continue;
    if (playsThroughSoundServer(library, device.name)) {
      if (!serverSink) serverSink = defaultServerSink();
      if (*serverSink && !(*serverSink)->name.empty()) {
        described[i] = **serverSink;
        continue;
      }
    }
    if (library == nullptr) continue;
    if (!hints) hints = alsaDescriptions(*library);
    described[i].name = alsaDescription(*hints, device.name);
  }
  return described;
}

}  // namespace tonvale
