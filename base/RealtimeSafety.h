#pragma once

// What the compiler and RealtimeSanitizer know about the render path.
//
// TONVALE_NONBLOCKING marks a function that runs on the render thread and must
// never allocate, lock or block. Clang (20 and later) checks it twice: with
// -Wfunction-effects at compile time, against everything the function calls,
// and with -fsanitize=realtime at run time, where any allocation, lock or
// blocking system call inside it stops the process. Other compilers see
// nothing, so GCC builds the same code without a warning.
//
// It goes after the parameter list and any noexcept, before override:
//   void fill(int32_t* buffer, int32_t frames) noexcept TONVALE_NONBLOCKING override;

#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define TONVALE_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef TONVALE_NONBLOCKING
#define TONVALE_NONBLOCKING
#endif

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#include <sanitizer/rtsan_interface.h>
#define TONVALE_HAVE_RTSAN 1
#endif
#endif

// Around the one call of the render path that may block by design (see
// RealtimeExemptCall), the compile-time check is silenced too.
#if defined(__has_warning)
#if __has_warning("-Wfunction-effects")
#define TONVALE_ALLOW_BLOCKING_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wfunction-effects\"")
#define TONVALE_ALLOW_BLOCKING_END _Pragma("clang diagnostic pop")
#endif
#endif
#ifndef TONVALE_ALLOW_BLOCKING_BEGIN
#define TONVALE_ALLOW_BLOCKING_BEGIN
#define TONVALE_ALLOW_BLOCKING_END
#endif

namespace tonvale {

// Calls `call` with RealtimeSanitizer's checks off for exactly its duration:
// for the one lock the render path takes on purpose, whose reason is given
// where it is used. Everything before and after stays checked.
template <typename Call>
inline void realtimeExemptCall(Call&& call) noexcept TONVALE_NONBLOCKING {
  TONVALE_ALLOW_BLOCKING_BEGIN
#ifdef TONVALE_HAVE_RTSAN
  const __rtsan::ScopedDisabler checksOff;
#endif
  call();
  TONVALE_ALLOW_BLOCKING_END
}

}  // namespace tonvale
