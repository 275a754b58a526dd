#pragma once

#include <cstdarg>

namespace tonvale {

// Writes one printf-style line to standard error, prefixed "tonvale: ", with a
// single write so lines from different threads never interleave. A trailing
// newline in the format is not doubled.
// any thread but the render thread (it formats, may allocate and makes a system call)
[[gnu::format(printf, 1, 2)]] void logLine(const char* format, ...);
[[gnu::format(printf, 1, 0)]] void logLineV(const char* format, std::va_list arguments);

}  // namespace tonvale
