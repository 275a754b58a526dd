// libsndfile opened when first called rather than linked, for a program that
// writes a file only now and then (the window): linked, it and the seven
// codecs it brings would load at every start. Each function the file writer
// calls is defined here as a forwarder to the library's own, looked up once.
// A library that cannot be opened fails the file, never the program.
#include <dlfcn.h>
#include <sndfile.h>

#include <string>

namespace tonvale::cli {
namespace {

struct Library {
  void* handle = nullptr;
  std::string problem;
};

const Library& sndfile() {
  static const Library library = [] {
    Library opened;
    opened.handle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (opened.handle == nullptr) {
      const char* why = dlerror();
      opened.problem = std::string("libsndfile cannot be loaded: ") + (why != nullptr ? why : "");
    }
    return opened;
  }();
  return library;
}

// The library's own function, or null when the library is not there.
template <typename Function>
Function* real(const char* name) {
  const Library& library = sndfile();
  return library.handle != nullptr ? reinterpret_cast<Function*>(dlsym(library.handle, name))
                                   : nullptr;
}

}  // namespace
}  // namespace tonvale::cli

using tonvale::cli::real;
using tonvale::cli::sndfile;

extern "C" {

SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor) {
  static auto* const function = real<decltype(sf_open_fd)>("sf_open_fd");
  return function != nullptr ? function(fd, mode, info, closeDescriptor) : nullptr;
}
const char* sf_strerror(SNDFILE* file) {
  static auto* const function = real<decltype(sf_strerror)>("sf_strerror");
  return function != nullptr ? function(file) : sndfile().problem.c_str();
}
const char* sf_error_number(int number) {
  static auto* const function = real<decltype(sf_error_number)>("sf_error_number");
  return function != nullptr ? function(number) : sndfile().problem.c_str();
}
const char* sf_version_string() {
  static auto* const function = real<decltype(sf_version_string)>("sf_version_string");
  return function != nullptr ? function() : "libsndfile (not loaded)";
}
// Called only with a file that sf_open_fd opened, so the library is there.
int sf_command(SNDFILE* file, int command, void* data, int size) {
  static auto* const function = real<decltype(sf_command)>("sf_command");
  return function(file, command, data, size);
}
sf_count_t sf_writef_float(SNDFILE* file, const float* samples, sf_count_t frames) {
  static auto* const function = real<decltype(sf_writef_float)>("sf_writef_float");
  return function(file, samples, frames);
}
sf_count_t sf_writef_int(SNDFILE* file, const int* samples, sf_count_t frames) {
  static auto* const function = real<decltype(sf_writef_int)>("sf_writef_int");
  return function(file, samples, frames);
}
int sf_close(SNDFILE* file) {
  static auto* const function = real<decltype(sf_close)>("sf_close");
  return function(file);
}

}  // extern "C"
