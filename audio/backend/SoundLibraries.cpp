// The sound libraries, opened when first called rather than linked: a command
// that never plays (a render) never loads PortAudio, ALSA or JACK, nor the
// plugins they pull in. Each function the backend calls is defined here as a
// forwarder to the library's own, looked up once. The executable exports none
// of them, so inside the libraries every call still reaches the library's own.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cstdio>
#include <cstdlib>

namespace tonvale {
namespace {

// A library that cannot be opened is as fatal as a missing one at start-up.
void* openLibrary(const char* soname) {
  // RTLD_NOW resolves every symbol the library needs at once, so a broken installation fails here
  // with a message and not later in the middle of a call. RTLD_LOCAL keeps its names out of the
  // lookup for libraries loaded afterwards.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror() describes the latest dl failure, so it is read before any other dl call can
    // replace it.
    std::fprintf(stderr, "tonvale: the sound library %s cannot be loaded: %s\n", soname, dlerror());
    std::exit(1);
  }
  // The handle is never closed, so the function pointers that symbol() takes from it stay valid
  // until the process ends.
  return library;
}

// The function-local static opens the library on the first call and keeps the handle. C++ makes
// that initialisation happen once even when two threads arrive together: the second waits for the
// first.
void* portAudio() {
  static void* const library = openLibrary("libportaudio.so.2");
  return library;
}
void* alsa() {
  static void* const library = openLibrary("libasound.so.2");
  return library;
}
void* jack() {
  static void* const library = openLibrary("libjack.so.0");
  return library;
}

// Function is the type of a declared function, passed as decltype(name), so the pointer has
// exactly the header's signature. Nothing ties that type to the string, so the two must name the
// same function.
template <typename Function>
Function* symbol(void* library, const char* name) {
  // Searching through the library's handle looks in that library and its dependencies, so it finds
  // the real function and not the forwarder of the same name defined in this program.
  void* const found = dlsym(library, name);
  if (found == nullptr) {
    std::fprintf(stderr, "tonvale: the sound library lacks %s\n", name);
    std::exit(1);
  }
  // dlsym returns a data pointer; POSIX guarantees that it can be converted to a function pointer.
  return reinterpret_cast<Function*>(found);
}

}  // namespace
}  // namespace tonvale

using tonvale::alsa;
using tonvale::jack;
using tonvale::portAudio;
using tonvale::symbol;

extern "C" {

// The pattern of every forwarder with a static pointer: the first call opens the library if need
// be and looks the name up, and later calls cost a check of the static and one indirect call.
// Inside decltype the function's own name is not called; it just supplies the type.
const char* Pa_GetVersionText() {
  static auto* const real = symbol<decltype(Pa_GetVersionText)>(portAudio(), "Pa_GetVersionText");
  return real();
}
PaError Pa_Initialize() {
  static auto* const real = symbol<decltype(Pa_Initialize)>(portAudio(), "Pa_Initialize");
  return real();
}
// Ends PortAudio's own state but leaves the library loaded, so a later Pa_Initialize goes through
// the same pointer.
PaError Pa_Terminate() {
  static auto* const real = symbol<decltype(Pa_Terminate)>(portAudio(), "Pa_Terminate");
  return real();
}
// The text belongs to the library and is handed on uncopied, so the caller must not free it.
const char* Pa_GetErrorText(PaError errorCode) {
  static auto* const real = symbol<decltype(Pa_GetErrorText)>(portAudio(), "Pa_GetErrorText");
  return real(errorCode);
}
const PaHostErrorInfo* Pa_GetLastHostErrorInfo() {
  static auto* const real =
      symbol<decltype(Pa_GetLastHostErrorInfo)>(portAudio(), "Pa_GetLastHostErrorInfo");
  return real();
}
PaDeviceIndex Pa_GetDeviceCount() {
  static auto* const real = symbol<decltype(Pa_GetDeviceCount)>(portAudio(), "Pa_GetDeviceCount");
  return real();
}
PaDeviceIndex Pa_GetDefaultOutputDevice() {
  static auto* const real =
      symbol<decltype(Pa_GetDefaultOutputDevice)>(portAudio(), "Pa_GetDefaultOutputDevice");
  return real();
}
const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex device) {
  static auto* const real = symbol<decltype(Pa_GetDeviceInfo)>(portAudio(), "Pa_GetDeviceInfo");
  return real(device);
}
const PaHostApiInfo* Pa_GetHostApiInfo(PaHostApiIndex hostApi) {
  static auto* const real = symbol<decltype(Pa_GetHostApiInfo)>(portAudio(), "Pa_GetHostApiInfo");
  return real(hostApi);
}
PaHostApiIndex Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId type) {
  static auto* const real = symbol<decltype(Pa_HostApiTypeIdToHostApiIndex)>(
      portAudio(), "Pa_HostApiTypeIdToHostApiIndex");
  return real(type);
}
// Both parameter pointers go through untouched, null included, which is how PortAudio is told that
// a stream has no input or no output.
PaError Pa_IsFormatSupported(const PaStreamParameters* inputParameters,
                             const PaStreamParameters* outputParameters, double sampleRate) {
  static auto* const real =
      symbol<decltype(Pa_IsFormatSupported)>(portAudio(), "Pa_IsFormatSupported");
  return real(inputParameters, outputParameters, sampleRate);
}
// The callback and userData reach the library as they are, so PortAudio calls the program's
// callback directly and no forwarder runs for each block. The result is PortAudio's own error
// code; the one failure added here is the exit when the library or the symbol is missing.
PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* inputParameters,
                      const PaStreamParameters* outputParameters, double sampleRate,
                      unsigned long framesPerBuffer, PaStreamFlags streamFlags,
                      PaStreamCallback* streamCallback, void* userData) {
  static auto* const real = symbol<decltype(Pa_OpenStream)>(portAudio(), "Pa_OpenStream");
  return real(stream, inputParameters, outputParameters, sampleRate, framesPerBuffer, streamFlags,
              streamCallback, userData);
}
PaError Pa_SetStreamFinishedCallback(PaStream* stream, PaStreamFinishedCallback* finished) {
  static auto* const real =
      symbol<decltype(Pa_SetStreamFinishedCallback)>(portAudio(), "Pa_SetStreamFinishedCallback");
  return real(stream, finished);
}
const PaStreamInfo* Pa_GetStreamInfo(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_GetStreamInfo)>(portAudio(), "Pa_GetStreamInfo");
  return real(stream);
}
PaError Pa_StartStream(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_StartStream)>(portAudio(), "Pa_StartStream");
  return real(stream);
}
PaError Pa_StopStream(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_StopStream)>(portAudio(), "Pa_StopStream");
  return real(stream);
}
PaError Pa_CloseStream(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_CloseStream)>(portAudio(), "Pa_CloseStream");
  return real(stream);
}
PaError Pa_IsStreamActive(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_IsStreamActive)>(portAudio(), "Pa_IsStreamActive");
  return real(stream);
}
// The first call does its lookup on whichever thread makes it; the pointer is not fetched ahead as
// the one for jack_port_get_buffer is.
PaTime Pa_GetStreamTime(PaStream* stream) {
  static auto* const real = symbol<decltype(Pa_GetStreamTime)>(portAudio(), "Pa_GetStreamTime");
  return real(stream);
}

// If PortAudio has already pulled in this same library, dlopen returns the loaded copy, so the
// handler applies to the ALSA calls PortAudio makes as well.
int snd_lib_error_set_handler(snd_lib_error_handler_t handler) {
  static auto* const real =
      symbol<decltype(snd_lib_error_set_handler)>(alsa(), "snd_lib_error_set_handler");
  return real(handler);
}

// Loads JACK if nothing has yet, so a handler can be installed before the first jack_client_open
// and catch its messages.
void jack_set_error_function(void (*function)(const char*)) {
  static auto* const real =
      symbol<decltype(jack_set_error_function)>(jack(), "jack_set_error_function");
  real(function);
}
void jack_set_info_function(void (*function)(const char*)) {
  static auto* const real =
      symbol<decltype(jack_set_info_function)>(jack(), "jack_set_info_function");
  real(function);
}
// Only ever called with its three fixed arguments.
jack_client_t* jack_client_open(const char* clientName, jack_options_t options,
                                jack_status_t* status, ...) {
  // C offers no way to pass on the arguments behind "...", so they are dropped. The options must
  // therefore not include one that reads an extra argument, such as JackServerName.
  static auto* const real = symbol<decltype(jack_client_open)>(jack(), "jack_client_open");
  return real(clientName, options, status);
}
int jack_client_close(jack_client_t* client) {
  static auto* const real = symbol<decltype(jack_client_close)>(jack(), "jack_client_close");
  return real(client);
}

// The process callback's one library call, resolved when the ports are
// registered (the main thread) so that the real-time thread never looks it up.
namespace {
// Null until the first jack_port_register, then fixed for the life of the process.
void* (*portGetBuffer)(jack_port_t*, jack_nframes_t) = nullptr;
}

// The parameter and argument lists come in their own parentheses, so their commas do not split the
// macro's arguments. The looked-up string is made from the name itself and cannot differ from it.
// The return also serves the void functions, since C++ lets a void function return a void
// expression.
#define TONVALE_JACK_FORWARD(result, name, parameters, arguments)    \
  result name parameters {                                           \
    static auto* const real = symbol<decltype(name)>(jack(), #name); \
    return real arguments;                                           \
  }

// Becomes jack_nframes_t jack_get_sample_rate(jack_client_t* client), whose body looks up
// "jack_get_sample_rate" and returns real(client).
TONVALE_JACK_FORWARD(jack_nframes_t, jack_get_sample_rate, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(jack_nframes_t, jack_get_buffer_size, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(char*, jack_get_client_name, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(int, jack_activate, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(int, jack_deactivate, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(int, jack_recompute_total_latencies, (jack_client_t * client), (client))
TONVALE_JACK_FORWARD(int, jack_set_process_callback,
                     (jack_client_t * client, JackProcessCallback callback, void* arg),
                     (client, callback, arg))
TONVALE_JACK_FORWARD(int, jack_set_xrun_callback,
                     (jack_client_t * client, JackXRunCallback callback, void* arg),
                     (client, callback, arg))
TONVALE_JACK_FORWARD(void, jack_on_info_shutdown,
                     (jack_client_t * client, JackInfoShutdownCallback callback, void* arg),
                     (client, callback, arg))
TONVALE_JACK_FORWARD(int, jack_connect,
                     (jack_client_t * client, const char* source, const char* destination),
                     (client, source, destination))
TONVALE_JACK_FORWARD(const char*, jack_port_name, (const jack_port_t* port), (port))
TONVALE_JACK_FORWARD(jack_port_t*, jack_port_by_name, (jack_client_t * client, const char* name),
                     (client, name))
TONVALE_JACK_FORWARD(const char**, jack_get_ports,
                     (jack_client_t * client, const char* namePattern, const char* typePattern,
                      unsigned long flags),
                     (client, namePattern, typePattern, flags))
TONVALE_JACK_FORWARD(void, jack_free, (void* pointer), (pointer))
TONVALE_JACK_FORWARD(void, jack_port_get_latency_range,
                     (jack_port_t * port, jack_latency_callback_mode_t mode,
                      jack_latency_range_t* range),
                     (port, mode, range))

#undef TONVALE_JACK_FORWARD

jack_port_t* jack_port_register(jack_client_t* client, const char* name, const char* type,
                                unsigned long flags, unsigned long bufferSize) {
  static auto* const real = symbol<decltype(jack_port_register)>(jack(), "jack_port_register");
  // Done before the port is created, so whoever holds a port registered here finds the pointer
  // set. Later registrations skip the lookup.
  if (portGetBuffer == nullptr) {
    portGetBuffer = symbol<decltype(jack_port_get_buffer)>(jack(), "jack_port_get_buffer");
  }
  return real(client, name, type, flags, bufferSize);
}
// Runs with no static to check and no lookup, just one indirect call. It needs an earlier
// jack_port_register in this process, because the pointer is not tested for null.
void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames) {
  return portGetBuffer(port, frames);
}

}  // extern "C"
