#include "engine/periodic/SignalClock.h"

#include <bit>
#include <cmath>

namespace tonvale::periodic {
namespace {

// Adding the sample period to a clock is a rounding to the clock's ulp. While
// the clock stays within one binade [2^e, 2^(e+1)), that ulp is fixed, and
// unless the sample period lies exactly halfway between two multiples of it,
// every addition adds the same rounded step: the clock k frames on is
// clock + k * step, exactly (each of these is a multiple of the ulp within the
// binade, so neither the product nor the sum rounds). Such a run of frames
// needs no addition after the other; it ends where the clock would leave the
// binade or step back by a period.
struct Run {
  int32_t frames = 0;
  double step = 0.0;
};

// Shorter runs are not worth finding.
constexpr int32_t kShortestRun = 8;

// What runs within one binade share: its last usable value, the step and its
// reciprocal (for estimates only). Found once per binade and block.
struct Binade {
  uint64_t exponentBits = ~uint64_t{0};  // none yet
  bool usable = false;
  double end = 0.0;
  double step = 0.0;
  double inverseStep = 0.0;
};

void findBinade(double samplePeriod, uint64_t exponentBits, Binade& binade) noexcept {
  binade.exponentBits = exponentBits;
  binade.usable = false;
  // Subnormal, or too near the top of the range (infinity and NaN included).
  if (exponentBits == 0 || exponentBits >= 0x7FE0000000000000U) return;
  const auto low = std::bit_cast<double>(exponentBits);
  const double high = 2.0 * low;
  const double ulp = low * 0x1p-52;
  // A sample period below half the binade's start keeps every clock of the
  // binade plus the period within twice that clock, so the step, found from
  // the binade's start, is exact, and the same for every clock in it.
  if (!(samplePeriod > 0.0 && samplePeriod < 0.5 * low)) return;
  const double step = (low + samplePeriod) - low;
  if (!(step > 0.0)) return;                                // the clock stands still
  if (std::fabs(samplePeriod - step) == 0.5 * ulp) return;  // a tie: it depends on the clock
  // The last clock a run reaches stays a whole ulp below the binade's end, so
  // every addition on the way rounds within it.
  binade.end = high - ulp;
  binade.step = step;
  binade.inverseStep = 1.0 / step;
  binade.usable = true;
}

// The estimates come from the reciprocal and may be off by one or two; the
// exact comparisons settle them (every clock + k * step compared here is exact).
// A clock between one and two periods visits two binades at most; their
// findings are kept side by side.
struct Binades {
  Binade kept[2];
  int next = 0;

  const Binade& of(double samplePeriod, uint64_t exponentBits) noexcept {
    for (const Binade& binade : kept) {
      if (binade.exponentBits == exponentBits) return binade;
    }
    Binade& replaced = kept[next];
    next ^= 1;
    findBinade(samplePeriod, exponentBits, replaced);
    return replaced;
  }
};

Run runFrom(double clock, double samplePeriod, double period, int32_t limit,
            Binades& binades) noexcept {
  if (!(clock > 0.0) || limit < kShortestRun) return {};
  const uint64_t exponentBits = std::bit_cast<uint64_t>(clock) & 0x7FF0000000000000U;
  const Binade& binade = binades.of(samplePeriod, exponentBits);
  if (!binade.usable) return {};
  const double step = binade.step;
  const double end = binade.end;
  const auto most = static_cast<double>(limit);

  // Frames to the end of the binade: clock + frames * step <= end.
  const double room = (end - clock) * binade.inverseStep;
  double frames = room < most ? static_cast<double>(static_cast<int32_t>(room)) : most;
  while (frames > 0.0 && clock + frames * step > end) frames -= 1.0;
  while (frames < most && clock + (frames + 1.0) * step <= end) frames += 1.0;
  // The clock steps back once an addition reaches two periods: the run ends
  // with the frame before the first value at or beyond them.
  if (period != 0.0) {
    const double twoPeriods = 2.0 * period;
    const double estimate = (twoPeriods - clock) * binade.inverseStep;
    double wrap = estimate >= 1.0 ? (estimate < frames ? estimate : frames) : 1.0;  // NaN: 1
    wrap = static_cast<double>(static_cast<int32_t>(wrap));
    while (wrap > 1.0 && clock + (wrap - 1.0) * step >= twoPeriods) wrap -= 1.0;
    while (wrap < frames && clock + wrap * step < twoPeriods) wrap += 1.0;
    frames = wrap < frames ? wrap : frames;
  }
  if (frames < static_cast<double>(kShortestRun)) return {};
  return {static_cast<int32_t>(frames), step};
}

// One frame after the other until the clock steps back, or leaves its binade
// with room for a run before it would step back: the events that can make a
// run possible again. Returns the next frame.
int32_t stepAlone(double& clock, double samplePeriod, double period, double* clocks, int32_t from,
                  int32_t frames) noexcept {
  double c = clock;
  uint64_t exponentBits = std::bit_cast<uint64_t>(c) & 0x7FF0000000000000U;
  const double runRoom = 2.0 * period - static_cast<double>(kShortestRun) * samplePeriod;
  int32_t i = from;
  while (i < frames) {
    clocks[i++] = c;
    const double before = c;
    c = advanceClock(c, samplePeriod, period);
    if (!(c > before)) break;
    const uint64_t bits = std::bit_cast<uint64_t>(c) & 0x7FF0000000000000U;
    if (bits != exponentBits) {
      if (c < runRoom) break;
      exponentBits = bits;
    }
  }
  clock = c;
  return i;
}

}  // namespace

void clockValues(double& clock, double samplePeriod, double period, double* clocks,
                 int32_t frames) noexcept {
  // Runs pay for finding them only where a period spans many frames.
  if (!(std::fabs(period) >= 32.0 * samplePeriod)) {
    for (int32_t i = 0; i < frames; ++i) {
      clocks[i] = clock;
      clock = advanceClock(clock, samplePeriod, period);
    }
    return;
  }
  double c = clock;
  int32_t i = 0;
  Binades binades;
  while (i < frames) {
    const Run run = runFrom(c, samplePeriod, period, frames - i, binades);
    if (run.frames == 0) {
      i = stepAlone(c, samplePeriod, period, clocks, i, frames);
      continue;
    }
    double* out = clocks + i;
    for (int32_t k = 0; k < run.frames; ++k) out[k] = c + static_cast<double>(k) * run.step;
    // The value the last frame of the run advances to, stepped back if due.
    c += static_cast<double>(run.frames) * run.step;
    if (period != 0.0 && c >= 2.0 * period) c -= period;
    i += run.frames;
  }
  clock = c;
}

}  // namespace tonvale::periodic
