/*
 * Reads the "A,B" text of --channels into a ChannelRouting and registers the option with that
 * parser. The form is checked first, then each side on its own, then the two together.
 */
#include "cli/ChannelsOption.h"

#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

int parseOneChannel(const std::string& option, const std::string& text) {
  // Must come before parseInteger(), which accepts only numbers from 1 up.
  if (text == "-") return ChannelRouting::kNoChannel;
  return static_cast<int>(parseInteger(option, text, 1, ChannelRouting::kMostChannels));
}

}  // namespace

ChannelRouting parseChannels(const std::string& option, const std::string& text) {
  const std::string::size_type comma = text.find(',');
  // Exactly one comma is let through: "3" and "1,2,3" are refused here, while "3," passes and
  // leaves an empty second side for parseOneChannel().
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    throw UsageError(option + ": '" + text +
                     "' is not accepted; two output channels A,B for channel 1 and channel 2, "
                     "each from 1 to " +
                     std::to_string(ChannelRouting::kMostChannels) +
                     " or - for none, as 3,4 or 5,-");
  }
  const ChannelRouting routing{parseOneChannel(option, text.substr(0, comma)),
                               parseOneChannel(option, text.substr(comma + 1))};
  if (routing.channel1 == ChannelRouting::kNoChannel &&
      routing.channel2 == ChannelRouting::kNoChannel) {
    throw UsageError(option + ": '" + text + "' plays nothing; give at least one output channel");
  }
  // Comes after the test for two unused channels, because "-,-" also gives equal values and would
  // get this message instead. "3,3" is refused here.
  if (routing.channel1 == routing.channel2) {
    throw UsageError(
        option + ": '" + text +
        "' is not accepted; channel 1 and channel 2 need output channels of their own");
  }
  return routing;
}

void addChannelsOption(CLI::App& command, ChannelRouting& routing) {
  addParsedOption(command, "--channels", routing, parseChannels, "A,B",
                  "The output channels (from 1) that play channel 1 and channel 2, - for none, "
                  "as 5,- for channel 1 alone on output 5; the others play silence (default 1,2)");
}

}  // namespace tonvale::cli
