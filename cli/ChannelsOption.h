#pragma once

#include <CLI/App.hpp>
#include <string>

#include "audio/backend/ChannelRouting.h"

namespace tonvale::cli {

// "A,B": the output channels (1-based) that carry channel 1 and channel 2,
// either of them "-" for none. Refused with a UsageError: another form, a
// channel out of range, both "-", or one channel for both.
ChannelRouting parseChannels(const std::string& option, const std::string& text);

// Registers play's --channels on `command`.
void addChannelsOption(CLI::App& command, ChannelRouting& routing);

}  // namespace tonvale::cli
