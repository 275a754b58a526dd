#pragma once

#include <functional>
#include <string_view>

namespace tonvale {

// Runs `call` with standard error caught, then passes on every line that
// `isChatter` does not claim. PortAudio prints its own failed expressions
// ("Expression '…' failed in '…'") straight to standard error, with no way to
// turn that off; the user hears about failures from us. Lines written by
// other threads meanwhile are passed on too, just later. `call` must not throw.
// main thread
void runWithFilteredStderr(const std::function<void()>& call,
                           const std::function<bool(std::string_view line)>& isChatter) noexcept;

// PortAudio's own report of an expression that failed inside it.
bool isPortAudioChatter(std::string_view line);

}  // namespace tonvale
