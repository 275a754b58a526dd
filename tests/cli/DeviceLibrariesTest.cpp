// A render never loads a sound library; the commands that reach the outputs
// load them when they first need them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

// The shared objects the dynamic loader opened for a tonvale command, as its
// own trace lists them on standard error.
std::string loadedLibraries(const std::string& arguments) {
  const CommandResult result =
      runProgram({"sh", "-c",
                  "LD_DEBUG=files ASAN_OPTIONS=detect_leaks=0 PULSE_SERVER=unix:/nonexistent '" +
                      std::string(TONVALE_BINARY) + "' " + arguments + " >/dev/null"});
  return result.err;
}

TEST(DeviceLibraries, ARenderLoadsNoneAndTheListOfOutputsLoadsThem) {
  const std::vector<std::string> soundLibraries{"libportaudio.so", "libasound.so", "libjack.so"};
  const std::string render = loadedLibraries("render - --frames 1");
  ASSERT_NE(render.find("libsndfile.so"), std::string::npos) << "no loader trace:\n" << render;
  for (const std::string& library : soundLibraries) {
    EXPECT_EQ(render.find(library), std::string::npos) << library << " loaded by a render";
  }
  EXPECT_EQ(render.find("libpulse.so"), std::string::npos) << "libpulse loaded by a render";
  const std::string devices = loadedLibraries("devices");
  for (const std::string& library : soundLibraries) {
    EXPECT_NE(devices.find(library), std::string::npos) << library << " not loaded for devices";
  }
}

// A play on the sound server's own backend opens its client library and no
// other: no ALSA plugin scan, no JACK.
TEST(DeviceLibraries, APlayOnTheSoundServerItselfLoadsOnlyItsClient) {
  const std::string play = loadedLibraries("play --device pulse: --seconds 1 --a sine");
  EXPECT_NE(play.find("libpulse.so"), std::string::npos) << play;
  for (const std::string library : {"libportaudio.so", "libasound.so", "libjack.so"}) {
    EXPECT_EQ(play.find(library), std::string::npos) << library << " loaded by play:\n" << play;
  }
}

}  // namespace
}  // namespace tonvale::test
