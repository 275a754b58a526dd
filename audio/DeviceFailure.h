#pragma once

#include <optional>
#include <string>

#include "audio/backend/AudioStatus.h"

namespace tonvale {

// The first session or unit step that failed, as the device's operation text
// names it ("couldn't set the output device"), and the status it answered.
struct DeviceFailure {
  std::string step;
  OSStatus status = kNoErr;
};

// A status as a reader can quote it: a four-character code of our own as
// '!dev', anything else (PortAudio's numbers) as its number.
std::string statusText(OSStatus status);

// What went wrong with the output, in one phrase: the step that failed first,
// then what the backend says of it ("couldn't set the output device: no
// output named Foo"), or the status when the backend says nothing. Without a
// failed step, the backend's own problem.
std::string outputProblem(const std::optional<DeviceFailure>& failure,
                          const std::string& backendProblem);

}  // namespace tonvale
