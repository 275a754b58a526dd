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
// needs no addition after the other; it ends before the clock would leave the
// binade or step back by a period, and the frame after it is one addition.

// Runs pay for finding them only where a period spans this many frames.
constexpr double kFramesForRuns = 16.0;

// What runs within one binade share: its last value, the step and its
// reciprocal (for estimates only), and the length of the last run found there.
// Found once per binade and block.
struct Binade {
  uint64_t exponentBits = ~uint64_t{0};  // none yet
  bool usable = false;
  double end = 0.0;
  double step = 0.0;
  double inverseStep = 0.0;
  int32_t lastRun = 0;
};

[[gnu::always_inline]] inline void findBinade(double samplePeriod, uint64_t exponentBits,
                                              Binade& binade) noexcept {
  binade = Binade{};
  binade.exponentBits = exponentBits;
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
  // Every value of a run stays at or below the binade's last double, so each
  // addition on the way rounds within the binade.
  binade.end = high - ulp;
  binade.step = step;
  binade.inverseStep = 1.0 / step;
  binade.usable = true;
}

// A clock between one and two periods visits two binades at most; their
// findings are kept side by side.
struct Binades {
  Binade kept[2];
  int next = 0;

  [[gnu::always_inline]] Binade& of(double samplePeriod, uint64_t exponentBits) noexcept {
    for (Binade& binade : kept) {
      if (binade.exponentBits == exponentBits) return binade;
    }
    Binade& replaced = kept[next];
    next ^= 1;
    findBinade(samplePeriod, exponentBits, replaced);
    return replaced;
  }
};

// A run of `frames` from `clock` fits when its last value stays within the
// binade and below two periods; the values rise, so every one before it does.
[[gnu::always_inline]] inline bool fits(double last, const Binade& binade,
                                        double twoPeriods) noexcept {
  return last <= binade.end && last < twoPeriods;
}

[[gnu::always_inline]] inline double lastOfRun(double clock, double step, int32_t frames) noexcept {
  return clock + static_cast<double>(frames - 1) * step;
}

// The longest run from `clock` that fits, at most `limit` frames. The
// estimates come from the reciprocal and may be off by one or two; the exact
// comparisons settle them (every clock + k * step compared here is exact).
[[gnu::always_inline]] inline int32_t longestRun(double clock, const Binade& binade,
                                                 double twoPeriods, int32_t limit) noexcept {
  const double step = binade.step;
  const double end = binade.end;
  const auto most = static_cast<double>(limit);
  // Within the binade: clock + (frames - 1) * step <= end.
  const double room = (end - clock) * binade.inverseStep + 1.0;
  double frames = room < most ? static_cast<double>(static_cast<int32_t>(room)) : most;
  while (frames > 0.0 && clock + (frames - 1.0) * step > end) frames -= 1.0;
  while (frames < most && clock + frames * step <= end) frames += 1.0;
  // Below two periods: clock + (below - 1) * step < twoPeriods.
  const double estimate = (twoPeriods - clock) * binade.inverseStep;
  double below = estimate >= 0.0 ? (estimate < frames ? estimate : frames) : 0.0;  // NaN: 0
  below = static_cast<double>(static_cast<int32_t>(below));
  while (below > 0.0 && clock + (below - 1.0) * step >= twoPeriods) below -= 1.0;
  while (below < frames && clock + below * step < twoPeriods) below += 1.0;
  return static_cast<int32_t>(below < frames ? below : frames);
}

// The longest run that fits, found most often without an estimate: a clock
// that steps back once a period starts each period's run in a binade a little
// before or after the last one, so the run there is as long as the last, or a
// frame shorter or longer.
[[gnu::always_inline]] inline int32_t runFrom(double clock, Binade& binade, double twoPeriods,
                                              int32_t limit) noexcept {
  const double step = binade.step;
  int32_t frames = binade.lastRun < limit ? binade.lastRun : limit;
  if (frames > 0 && !fits(lastOfRun(clock, step, frames), binade, twoPeriods)) --frames;
  if (frames > 0 && frames < limit &&
      fits(lastOfRun(clock, step, frames + 1), binade, twoPeriods)) {
    ++frames;
  }
  const bool longest =
      frames > 0 && fits(lastOfRun(clock, step, frames), binade, twoPeriods) &&
      (frames == limit || !fits(lastOfRun(clock, step, frames + 1), binade, twoPeriods));
  if (!longest) frames = longestRun(clock, binade, twoPeriods, limit);
  binade.lastRun = frames;
  return frames;
}

// Inlined into each instruction set's function, with everything it calls: the
// runs' loop vectorises as wide as the set allows, and the render never goes
// back and forth between code of two sets, which some processors make slow.
[[gnu::always_inline]] inline void clockBlock(double& clock, double samplePeriod, double period,
                                              double* clocks, int32_t frames) noexcept {
  if (!(period >= kFramesForRuns * samplePeriod)) {
    for (int32_t i = 0; i < frames; ++i) {
      clocks[i] = clock;
      clock = advanceClock(clock, samplePeriod, period);
    }
    return;
  }
  const double twoPeriods = 2.0 * period;
  double c = clock;
  int32_t i = 0;
  Binades binades;
  while (i < frames) {
    if (c > 0.0) {
      Binade& binade = binades.of(samplePeriod, std::bit_cast<uint64_t>(c) & 0x7FF0000000000000U);
      const int32_t run = binade.usable ? runFrom(c, binade, twoPeriods, frames - i) : 0;
      if (run > 0) {
        const double step = binade.step;
        double* out = clocks + i;
        for (int32_t k = 0; k < run; ++k) out[k] = c + static_cast<double>(k) * step;
        c = advanceClock(out[run - 1], samplePeriod, period);
        i += run;
        continue;
      }
    }
    clocks[i++] = c;
    c = advanceClock(c, samplePeriod, period);
  }
  clock = c;
}

void clockBaseline(double& clock, double samplePeriod, double period, double* clocks,
                   int32_t frames) noexcept {
  clockBlock(clock, samplePeriod, period, clocks, frames);
}

#if defined(__x86_64__)
// AVX2 without FMA: a product and a sum stay two roundings, as on the baseline.
[[gnu::target("avx2")]] void clockAvx2(double& clock, double samplePeriod, double period,
                                       double* clocks, int32_t frames) noexcept {
  clockBlock(clock, samplePeriod, period, clocks, frames);
}
#else
void clockAvx2(double& clock, double samplePeriod, double period, double* clocks,
               int32_t frames) noexcept {
  clockBlock(clock, samplePeriod, period, clocks, frames);
}
#endif

}  // namespace

void clockValues(VectorPath path, double& clock, double samplePeriod, double period, double* clocks,
                 int32_t frames) noexcept {
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    clockAvx2(clock, samplePeriod, period, clocks, frames);
  } else {
    clockBaseline(clock, samplePeriod, period, clocks, frames);
  }
}

}  // namespace tonvale::periodic
