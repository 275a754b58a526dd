#include "audio/backend/PulseLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tonvale {
namespace {

void* lookUp(void* library, const char* name) {
  void* const found = dlsym(library, name);
  if (found == nullptr) {
    std::fprintf(stderr, "tonvale: the sound library libpulse.so.0 lacks %s\n", name);
    std::exit(1);
  }
  return found;
}

PulseLibrary load() {
  void* const library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "tonvale: the sound library libpulse.so.0 cannot be loaded: %s\n",
                 dlerror());
    std::exit(1);
  }
  PulseLibrary pulse{};
#define TONVALE_PULSE_CALL(name) \
  pulse.name = reinterpret_cast<decltype(pulse.name)>(lookUp(library, #name));
#include "audio/backend/PulseLibraryCalls.inc"
#undef TONVALE_PULSE_CALL
  return pulse;
}

}  // namespace

const PulseLibrary& pulseLibrary() {
  static const PulseLibrary library = load();
  return library;
}

}  // namespace tonvale
