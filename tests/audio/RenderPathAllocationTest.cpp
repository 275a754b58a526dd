// The render path, from the unit's callback through the device and the mix to
// every generator, must neither allocate nor take any lock but the noise
// generator's dataLock. This program counts both on the rendering thread: it
// replaces the allocation functions and wraps pthread_mutex_lock, so it is not
// run under ThreadSanitizer (which wraps the same function itself).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "analysis/OutputTap.h"
#include "audio/backend/OfflineBackend.h"
#include "cli/CommandLineDevice.h"
#include "cli/SignalRig.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook on every malloc and free (GCC ships no header
// for it).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

// Only the thread being measured counts, and only while it says so.
thread_local bool counting = false;
thread_local uint64_t allocations = 0;
thread_local uint64_t locks = 0;
thread_local const void* lockedMutexes[4] = {};
thread_local int distinctMutexes = 0;

void noteAllocation() {
  if (counting) ++allocations;
}

void* allocate(std::size_t size) {
  noteAllocation();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  noteAllocation();
  const auto align = static_cast<std::size_t>(alignment);
  if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
  throw std::bad_alloc();
}

#if defined(__SANITIZE_ADDRESS__)
// Also sees what C code allocates with malloc.
void onMalloc(const volatile void* /*pointer*/, std::size_t /*size*/) {
  noteAllocation();
}
void onFree(const volatile void* /*pointer*/) {}
#endif

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static const auto real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (counting) {
    ++locks;
    bool seen = false;
    for (int i = 0; i < distinctMutexes; ++i) seen = seen || lockedMutexes[i] == mutex;
    if (!seen && distinctMutexes < 4) lockedMutexes[distinctMutexes++] = mutex;
  }
  return real(mutex);
}

namespace tonvale {
namespace {

constexpr int kCallbacks = 100000;
constexpr uint32_t kFramesPerCallback = 256;

struct Counts {
  uint64_t allocations = 0;
  uint64_t locks = 0;
  int distinctMutexes = 0;
};

// Every generator on: A and B sines, the noise (random pink, or the
// pseudo-random one), a sweep; rendered through the device on the offline unit,
// with the meter's tap on it.
Counts renderEverythingOn(cli::NoiseOptions::Kind noise) {
  cli::SignalOptions options;
  options.periodic.a.waveform = 0;
  options.periodic.b.waveform = 0;
  options.periodic.b.frequency = 1500.0;
  options.noise.kind = noise;
  options.noise.filterType = 1;
  options.sweep.on = true;
  options.sweep.bottomFrequency = 20.0;
  options.sweep.topFrequency = 20000.0;
  cli::SignalRig rig(options, 48000.0);
  OutputTap tap;
  tap.setSamplesWanted(true);
  OfflineBackend backend(kFramesPerCallback);
  cli::CommandLineDevice output(backend, std::string(), 48000.0);
  output.device().addDataSource(&rig);
  output.device().setOutputTap(&tap);
  output.device().setIsRunning(true);
  EXPECT_TRUE(output.device().isRunning());

#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
  // The counters see an allocation and a lock made on purpose.
  counting = true;
  auto probe = std::make_unique<int>(1);
  std::mutex probeLock;
  probeLock.lock();
  probeLock.unlock();
  counting = false;
  EXPECT_GT(allocations, 0u);
  EXPECT_EQ(locks, 1u);

  allocations = 0;
  locks = 0;
  distinctMutexes = 0;
  counting = true;
  int failures = 0;
  for (int i = 0; i < kCallbacks; ++i) {
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    failures += backend.pull(kFramesPerCallback, channel1, channel2) != kNoErr ? 1 : 0;
  }
  counting = false;
  EXPECT_EQ(failures, 0);
  return {allocations, locks, distinctMutexes};
}

TEST(RenderPathAllocation, EveryGeneratorOnAllocatesNothingAndTakesNoLock) {
  const Counts counts = renderEverythingOn(cli::NoiseOptions::Kind::random);
  EXPECT_EQ(counts.allocations, 0u);
  EXPECT_EQ(counts.locks, 0u);
}

TEST(RenderPathAllocation, ThePseudoRandomNoiseTakesOnlyItsDataLockOncePerFrame) {
  const Counts counts = renderEverythingOn(cli::NoiseOptions::Kind::psRand);
  EXPECT_EQ(counts.allocations, 0u);
  EXPECT_EQ(counts.locks, uint64_t{kCallbacks} * kFramesPerCallback);
  EXPECT_EQ(counts.distinctMutexes, 1);
}

}  // namespace
}  // namespace tonvale
