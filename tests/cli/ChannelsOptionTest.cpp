/*
 * Pins how a channels option's text becomes a ChannelRouting: two comma-separated fields, each a
 * channel number or a dash for none, with UsageError for the malformed texts tried here.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/ChannelsOption.h"
#include "cli/UsageError.h"

namespace tonvale::test {
namespace {

constexpr int kNone = ChannelRouting::kNoChannel;

TEST(ChannelsOption, TwoOutputChannelsEitherOfThemNone) {
  EXPECT_EQ(cli::parseChannels("--channels", "1,2"), (ChannelRouting{1, 2}));
  EXPECT_EQ(cli::parseChannels("--channels", "5,-"), (ChannelRouting{5, kNone}));
  EXPECT_EQ(cli::parseChannels("--channels", "-,3"), (ChannelRouting{kNone, 3}));
  EXPECT_EQ(cli::parseChannels("--channels", "256,1"), (ChannelRouting{256, 1}));
  // The refused numbers sit one step outside the accepted range: 0 and 257 fail, while 1 and 256
  // pass above.
  for (const std::string text :
       {"", "5", "5,", ",5", "1,2,3", "0,1", "257,1", "1;2", "1, 2", "a,b", "--,1", "1.0,2"}) {
    EXPECT_THROW(cli::parseChannels("--channels", text), cli::UsageError) << text;
  }
}

TEST(ChannelsOption, RefusesARoutingThatPlaysNothingOrOneChannelTwice) {
  for (const std::string text : {"-,-", "3,3"}) {
    try {
      cli::parseChannels("--channels", text);
      ADD_FAILURE() << text << " was taken";
    } catch (const cli::UsageError& error) {
      // rfind from position 0 matches only at the start, so the message must open with the option
      // and the quoted text.
      EXPECT_EQ(std::string(error.what()).rfind("--channels: '" + text + "'", 0), 0u)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace tonvale::test
