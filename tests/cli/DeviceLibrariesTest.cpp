// A render never loads a sound library; the commands that reach the outputs
// load them when they first need them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

// The shared objects the dynamic loader opened for a tonvale command, as its
// own trace lists them on standard error.
// `server` is the sound server's address; none answers at the default.
std::string loadedLibraries(const std::string& arguments,
                            const std::string& server = "unix:/nonexistent") {
  const CommandResult result =
      runProgram({"sh", "-c",
                  "LD_DEBUG=files ASAN_OPTIONS=detect_leaks=0 PULSE_SERVER='" + server + "' '" +
                      std::string(TONVALE_BINARY) + "' " + arguments + " >/dev/null"});
  return result.err;
}

// A WAV render loads no sound library and no file library either: tonvale
// writes WAV itself, and libsndfile is opened for FLAC and AIFF alone.
TEST(DeviceLibraries, ARenderLoadsNoneAndTheListOfOutputsLoadsThem) {
  const std::vector<std::string> soundLibraries{"libportaudio.so", "libasound.so", "libjack.so",
                                                "libpulse.so"};
  const std::string render = loadedLibraries("render - --frames 1");
  ASSERT_NE(render.find("libc.so"), std::string::npos) << "no loader trace:\n" << render;
  for (const std::string& library : soundLibraries) {
    EXPECT_EQ(render.find(library), std::string::npos) << library << " loaded by a render";
  }
  EXPECT_EQ(render.find("libsndfile.so"), std::string::npos) << "libsndfile loaded for WAV";
  const std::string flac = (std::filesystem::path(testing::TempDir()) /
                            ("device-libraries-" + std::to_string(getpid()) + ".flac"))
                               .string();
  EXPECT_NE(loadedLibraries("render '" + flac + "' --frames 1").find("libsndfile.so"),
            std::string::npos);
  std::filesystem::remove(flac);
  const std::string devices = loadedLibraries("devices");
  for (const std::string& library : soundLibraries) {
    EXPECT_NE(devices.find(library), std::string::npos) << library << " not loaded for devices";
  }
}

// A play on the sound server's own backend opens its client library and no
// other: no ALSA plugin scan, no JACK.
// The same for a play of the default output where a sound server answers.
TEST(DeviceLibraries, APlayOnTheSoundServerItselfLoadsOnlyItsClient) {
  std::vector<std::string> plays{loadedLibraries("play --device pulse: --seconds 1 --a sine")};
  if (const char* server = std::getenv("TONVALE_TEST_PULSE_SERVER")) {
    plays.push_back(loadedLibraries("play --seconds 0.2 --a sine", server));
  }
  for (const std::string& play : plays) {
    EXPECT_NE(play.find("libpulse.so"), std::string::npos) << play;
    for (const std::string library : {"libportaudio.so", "libasound.so", "libjack.so"}) {
      EXPECT_EQ(play.find(library), std::string::npos) << library << " loaded by play:\n" << play;
    }
  }
}

}  // namespace
}  // namespace tonvale::test
