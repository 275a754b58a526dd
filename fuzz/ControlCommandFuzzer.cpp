// The remote command language on any bytes, cut into lines as play --control
// cuts its input, made on a play's generators: every line gets one answer
// ("ok", a value, status's lines, or one line "error: WHY"), a refused line
// changes no setting, whatever plays keeps the rules of the rate, and the
// signals render without fault after every command.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/PlaySignalTarget.h"
#include "cli/SignalRig.h"
#include "control/ControlCommand.h"
#include "control/LineReader.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace tonvale;
using tonvale::fuzz::require;

constexpr double kRate = 48000.0;
constexpr size_t kMostLines = 64;
constexpr int32_t kFrames = 64;

void checkAnswer(const std::string& line, const control::Answer& answer) {
  require(!answer.text.empty(), "an empty answer");
  const bool manyLines = answer.text.find('\n') != std::string::npos;
  if (answer.refused) {
    require(answer.text.starts_with("error: "), "a refusal that does not say error:");
    require(!manyLines, "a refusal of more than one line");
  } else {
    require(!answer.text.starts_with("error"), "an answer that reads as a refusal");
    require(
        !manyLines || (line.find("status") != std::string::npos && answer.text.ends_with("\nok")),
        "an answer of several lines that is not status's");
  }
}

// What plays can play: an on signal's frequencies within half the rate.
void checkPlaying(const control::SignalSettings& settings) {
  const auto playable = [](double hertz) {
    return std::isfinite(hertz) && hertz >= 0.0 && hertz <= kRate / 2.0;
  };
  require(!settings.a.on || playable(settings.a.frequency), "A plays beyond half the rate");
  require(!settings.b.on || playable(settings.b.frequency), "B plays beyond half the rate");
  require(!settings.sweep.on ||
              (playable(settings.sweep.bottomFrequency) && playable(settings.sweep.topFrequency)),
          "the sweep plays beyond half the rate");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh play for every input, so that an input replays alone; its
  // pseudo-random noise starts at the shortest length, which builds fastest.
  cli::SignalOptions options;
  options.noise.psRandLength = 240;
  cli::SignalRig rig(options, kRate, true);
  cli::PlaySignalTarget target(rig, options, kRate);
  control::LineReader reader;
  std::vector<std::string> lines = reader.add({reinterpret_cast<const char*>(data), size});
  if (const std::optional<std::string> last = reader.finish()) lines.push_back(*last);
  if (lines.size() > kMostLines) lines.resize(kMostLines);

  std::vector<int32_t> channel1(kFrames);
  std::vector<int32_t> channel2(kFrames);
  for (const std::string& line : lines) {
    const control::SignalSettings before = target.settings();
    const control::Answer answer = control::runCommand(line, target);
    checkAnswer(line, answer);
    if (answer.refused) require(target.settings() == before, "a refused line changed a setting");
    checkPlaying(target.settings());
    std::fill(channel1.begin(), channel1.end(), 0);
    std::fill(channel2.begin(), channel2.end(), 0);
    rig.render(channel1.data(), channel2.data(), kFrames, 1);
  }
  return 0;
}
