#include "platform/Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace tonvale {
namespace {

constexpr char kPrefix[] = "tonvale: ";

void writeAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard error
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

void logLineV(const char* format, std::va_list arguments) {
  std::va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return;

  std::string line(kPrefix);
  const size_t start = line.size();
  line.resize(start + static_cast<size_t>(length) + 1);
  std::vsnprintf(line.data() + start, static_cast<size_t>(length) + 1, format, arguments);
  line.resize(start + static_cast<size_t>(length));
  if (line.size() == start || line.back() != '\n') line.push_back('\n');
  writeAll(line.data(), line.size());
}

// printf-style like the platform log it stands in for; the declaration has
// the format attribute, so every call is checked against its arguments.
void logLine(const char* format, ...) {  // NOLINT(modernize-avoid-variadic-functions)
  std::va_list arguments;
  va_start(arguments, format);
  logLineV(format, arguments);
  va_end(arguments);
}

}  // namespace tonvale
