// tonvale_soak: renders every generator for a long time and checks what must
// hold however long it runs.
//   tonvale_soak [--seconds S] [--seed N]
// S seconds of audio per signal at 48 kHz (3600 unless given), in blocks of 1
// to 4096 frames drawn from the seed. Prints one line per signal with its
// figures; exit status 0 when every check held, 1 when one failed, 2 for a bad
// argument.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "soak/SoakSignals.h"

namespace tonvale::soak {
namespace {

constexpr int32_t kLargestBlock = 4096;

struct Arguments {
  double seconds = 3600.0;
  uint32_t seed = 12;
};

bool parse(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    char* end = nullptr;
    if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      arguments.seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(arguments.seconds > 0.0) || arguments.seconds > 1e6) {
        std::fprintf(stderr, "tonvale_soak: --seconds takes a number from 0 to 1000000\n");
        return false;
      }
    } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
      arguments.seed = static_cast<uint32_t>(std::strtoul(argv[++i], &end, 10));
      if (*end != '\0') {
        std::fprintf(stderr, "tonvale_soak: --seed takes a whole number\n");
        return false;
      }
    } else {
      std::fprintf(stderr, "usage: tonvale_soak [--seconds S] [--seed N]\n");
      return false;
    }
  }
  return true;
}

// Renders `frames` frames of one signal through the output mix, as the device
// would pull them; true when every check held.
bool soak(SoakSignal& signal, int64_t frames, uint32_t seed) {
  std::mt19937 draws(seed);
  std::uniform_int_distribution<int32_t> blockSize(1, kLargestBlock);
  std::vector<int32_t> channel1(kLargestBlock);
  std::vector<int32_t> channel2(kLargestBlock);
  const auto start = std::chrono::steady_clock::now();
  int64_t blocks = 0;
  for (int64_t done = 0; done < frames; ++blocks) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(blockSize(draws), frames - done));
    std::fill_n(channel1.begin(), count, 0);  // the device clears, the fills add
    std::fill_n(channel2.begin(), count, 0);
    mixOutput(signal.sources, channel1.data(), channel2.data(), count, 1);
    const Block block{channel1.data(), channel2.data(), count, done};
    for (auto& check : signal.checks) check->check(block);
    done += count;
  }
  for (auto& check : signal.checks) check->finish(frames);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  bool held = true;
  for (const auto& check : signal.checks) held = held && check->failure().empty();
  std::printf("%s %s: %" PRId64 " frames in %" PRId64 " blocks, %.1f s\n", held ? "ok  " : "FAIL",
              signal.name.c_str(), frames, blocks, seconds);
  for (const auto& check : signal.checks) {
    std::printf("       %s\n", check->figures().c_str());
    if (!check->failure().empty()) std::printf("       FAILED: %s\n", check->failure().c_str());
  }
  std::fflush(stdout);
  return held;
}

}  // namespace
}  // namespace tonvale::soak

int main(int argc, char** argv) {
  using namespace tonvale::soak;
  Arguments arguments;
  if (!parse(argc, argv, arguments)) return 2;
  const auto frames = std::llround(arguments.seconds * kSoakRate);
  std::printf("soak: %.0f s of audio per signal at %d Hz, block sizes 1 to %d from seed %u\n",
              arguments.seconds, kSoakRate, kLargestBlock, arguments.seed);
  std::vector<SoakSignal> signals = makeSoakSignals();
  int failures = 0;
  for (SoakSignal& signal : signals) failures += soak(signal, frames, arguments.seed) ? 0 : 1;
  std::printf("soak: %d of %zu signals held\n", static_cast<int>(signals.size()) - failures,
              signals.size());
  return failures == 0 ? 0 : 1;
}
