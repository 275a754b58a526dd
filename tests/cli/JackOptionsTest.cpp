/*
 * Checks how the JACK port pair and client name options are parsed: accepted text comes back
 * unchanged, refused text throws a UsageError.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cli/JackOptions.h"
#include "cli/UsageError.h"

namespace tonvale::test {
namespace {

using Ports = std::array<std::string, 2>;

TEST(JackOptions, TwoPortsEitherOfThemNone) {
  EXPECT_EQ(cli::parseJackConnections("--jack-connect", "system:playback_1,system:playback_2"),
            (Ports{"system:playback_1", "system:playback_2"}));
  EXPECT_EQ(cli::parseJackConnections("--jack-connect", "-,ardour:Audio 1/audio_in 1"),
            (Ports{"-", "ardour:Audio 1/audio_in 1"}));
  // Nothing connected is JACK's way too: the user connects them later.
  EXPECT_EQ(cli::parseJackConnections("--jack-connect", "-,-"), (Ports{"-", "-"}));
  // In turn: no text, one port, three ports, a port without a client, an empty client, an empty
  // port, the same port twice, and no comma. A repeated - is accepted above.
  for (const std::string text : {"", "system:playback_1", "a:b,c:d,e:f", "playback_1,-", ":p,-",
                                 "c:,-", "a:b,a:b", "a:b;c:d"}) {
    try {
      cli::parseJackConnections("--jack-connect", text);
      ADD_FAILURE() << text << " was taken";
    } catch (const cli::UsageError& error) {
      // Searching back from position 0 can match only at the start, so the message must open with
      // the option and a quote.
      EXPECT_EQ(std::string(error.what()).rfind("--jack-connect: '", 0), 0u) << error.what();
    }
  }
}

TEST(JackOptions, AClientNameJackTakes) {
  EXPECT_EQ(cli::parseJackName("--jack-name", "bench 2"), "bench 2");
  EXPECT_EQ(cli::parseJackName("--jack-name", std::string(63, 'n')), std::string(63, 'n'));
  // 63 characters pass and 64 do not; a colon separates client from port in JACK names.
  for (const std::string& text : {std::string(), std::string(64, 'n'), std::string("a:b")}) {
    EXPECT_THROW(cli::parseJackName("--jack-name", text), cli::UsageError) << text;
  }
}

}  // namespace
}  // namespace tonvale::test
