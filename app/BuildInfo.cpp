/*
 * Gathers the name and value rows for About; the compiler's name is fixed at build time, Qt's
 * version asked for as the app runs.
 */
#include "app/BuildInfo.h"

#include <QtGlobal>

#include "audio/backend/PortAudioBackend.h"
#include "cli/AudioFileWriter.h"

namespace tonvale {

namespace {

// Clang defines __GNUC__ too, so it is tested first; the other way round it would be reported as
// GCC.
std::string compiler() {
#if defined(__clang__)
  return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
  return std::string("GCC ") + __VERSION__;
#else
  return "unknown";
#endif
}

// The library in use, and the one built against when they differ.
std::string qtVersion() {
  const std::string running = qVersion();
  return running == QT_VERSION_STR ? running : running + " (built with " QT_VERSION_STR ")";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> buildInfo() {
  return {{"Version", TONVALE_VERSION},
          {"Compiler", compiler()},
          {"Qt", qtVersion()},
          {"PortAudio", PortAudioBackend::versionText()},
          {"libsndfile", cli::libsndfileVersion()}};
}

}  // namespace tonvale
