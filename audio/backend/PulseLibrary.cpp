/*
 * Opens libpulse when it is first asked for and fills a table with the address of each call named
 * in PulseLibraryCalls.inc, keeping the outcome for the rest of the process, so a failed load is
 * not tried again.
 */
#include "audio/backend/PulseLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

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

std::optional<PulseLibrary> load() {
  // The handle is not closed after a successful load, because the table's pointers lead into the
  // library.
  void* const library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  PulseLibrary pulse{};
#define TONVALE_PULSE_CALL(name) \
  pulse.name = reinterpret_cast<decltype(pulse.name)>(lookUp(library, #name));
#include "audio/backend/PulseLibraryCalls.inc"
#undef TONVALE_PULSE_CALL
  return pulse;
}

}  // namespace

const PulseLibrary* loadedPulseLibrary() {
  static const std::optional<PulseLibrary> library = load();
  return library ? &*library : nullptr;
}

const PulseLibrary& pulseLibrary() {
  return *loadedPulseLibrary();
}

}  // namespace tonvale
