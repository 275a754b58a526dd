#include "cli/FadeOption.h"

#include <string>

#include "cli/ValueParsing.h"

namespace tonvale::cli {

CLI::Option* addFadeOption(CLI::App& command, double& milliseconds) {
  return addParsedOption(
      command, "--fade", milliseconds,
      [](const std::string& option, const std::string& text) {
        return parseNumber(option, text, 0.0, kLongestFadeMilliseconds,
                           "a fade is 0 to 10000 milliseconds");
      },
      "MS",
      "Fade every signal in from silence at the start, and the whole output out to silence at "
      "the end of a render or of a play with --seconds (inside its length), along a raised "
      "cosine of MS milliseconds, 0 to 10000 (default 0: no fades)");
}

}  // namespace tonvale::cli
