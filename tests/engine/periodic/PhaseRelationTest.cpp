#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "tests/engine/periodic/PeriodicFixture.h"

// The phase relation between A and B, measured from the rendered signal alone:
// A plays on channel 1, B on channel 2, and the time of each signal's cycle
// start (sine and triangle rising through 0, sawtooth dropping to -1, rectangle
// going high) is found in the samples. At equal frequencies A must lead B by r
// cycles, and a rectangle, triangle or sawtooth must run 13 samples ahead of a
// sine (a triangle placed by its switch: 12 as A, 11 as B).

namespace tonvale::test {
namespace {

using W = ZEBPeriodicSignal::Waveform;
constexpr double kFrequency = 1000.0;
constexpr double kPeriodSamples = kRate / kFrequency;  // 48
constexpr double kGain = 0.5;                          // amplitude 0.5 at full pan

// The fractional frame at which a cycle starts first at or after `from`.
std::optional<double> cycleStart(const std::vector<int32_t>& samples, size_t from, int32_t w) {
  for (size_t i = from + 1; i < samples.size(); ++i) {
    const double previous = samples[i - 1] / (kGain * 16777216.0);
    const double current = samples[i] / (kGain * 16777216.0);
    switch (w) {
      case W::kSine:
      case W::kTriangle:
        // Linear between two samples of a rising segment (exact for the
        // triangle; the sine's curvature at a zero crossing is negligible).
        if (previous < 0.0 && current >= 0.0) {
          return static_cast<double>(i - 1) + previous / (previous - current);
        }
        break;
      case W::kSawtooth:
        // The value after the drop tells how far into its period it is.
        if (current < previous - 1.0) {
          return static_cast<double>(i) - (current + 1.0) / 2.0 * kPeriodSamples;
        }
        break;
      default:
        if (previous < 0.0 && current > 0.0) return static_cast<double>(i);
        break;
    }
  }
  return std::nullopt;
}

// x reduced to [-period/2, period/2).
double wrapped(double x) {
  return x - kPeriodSamples * std::floor(x / kPeriodSamples + 0.5);
}

enum class Placement { kStartB, kStartA, kSwitchA, kSwitchB };

struct RelationCase {
  Placement placement;
  int32_t before;  // A's waveform (the switched signal's waveform before its switch)
  int32_t a;
  int32_t b;
  double r;
  double nonSineLead;  // samples the non-sine signal runs ahead of the sine
};

std::string describe(const RelationCase& c) {
  const char* names[] = {"sine", "rect", "triangle", "saw"};
  const char* how[] = {"start B", "start A", "switch A", "switch B"};
  return std::string(how[static_cast<int>(c.placement)]) + ": A " + names[c.a] + ", B " +
         names[c.b] + ", r " + std::to_string(c.r);
}

void PrintTo(const RelationCase& c, std::ostream* out) {
  *out << describe(c);
}

class PhaseRelation : public testing::TestWithParam<RelationCase> {};

TEST_P(PhaseRelation, ALeadsBByTheRelativePhase) {
  const RelationCase& c = GetParam();
  PeriodicRig rig;
  auto& g = *rig.generator;
  g.setSignalAmplitude(kGain);
  g.setSignalAmplitude2(kGain);
  g.setPanValue(-1.0);
  g.setPanValue2(1.0);
  g.setInitialPhaseB(c.r);
  const bool switching = c.placement == Placement::kSwitchA || c.placement == Placement::kSwitchB;
  const int switched = c.placement == Placement::kSwitchA ? 0 : 1;
  g.setSignalType(switching && switched == 0 ? c.before : c.a);
  g.setSignalType2(switching && switched == 1 ? c.before : c.b);
  g.resetGenerator();
  // The reference runs alone for an odd while, so it is somewhere mid-cycle.
  if (c.placement == Placement::kStartA) {
    rig.startB();
    rig.render(1037);
    rig.startA();
  } else {
    rig.startA();
    rig.render(1037);
    rig.startB();
  }
  if (switching) {
    rig.render(523);
    rig.switchTo(switched, switched == 0 ? c.a : c.b);
  }
  const size_t from = rig.left.size() + 60;
  rig.render(400);

  const auto startA = cycleStart(rig.left, from, c.a);
  if (!startA) FAIL() << "A shows no cycle start; " << describe(c);
  const auto startB = cycleStart(rig.right, static_cast<size_t>(*startA), c.b);
  if (!startB) FAIL() << "B shows no cycle start; " << describe(c);
  double lead = 0.0;  // how far B's cycle start trails A's, beyond r cycles
  if (c.a != W::kSine && c.b == W::kSine) lead = c.nonSineLead;
  if (c.a == W::kSine && c.b != W::kSine) lead = -c.nonSineLead;
  const double expected = c.r * kPeriodSamples + lead;
  // A rectangle's edge is only known to the sample; the others to a small
  // fraction of one (the sine's zero crossing is linearly interpolated).
  const double tolerance = (c.a == W::kRectangle || c.b == W::kRectangle) ? 1.0 : 0.02;
  EXPECT_NEAR(wrapped(*startB - *startA - expected), 0.0, tolerance) << describe(c);
}

constexpr double kLead = 13.0;

INSTANTIATE_TEST_SUITE_P(
    Periodic, PhaseRelation,
    testing::Values(
        // Starting: every pair, both orders; the lead is 13 whatever the waveform.
        RelationCase{Placement::kStartB, W::kSine, W::kSine, W::kSine, 0.25, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kSine, W::kSawtooth, 0.25, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kSine, W::kTriangle, -0.3, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kSawtooth, W::kSine, 0.25, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kTriangle, W::kSine, 0.4, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kSawtooth, W::kTriangle, 0.25, kLead},
        RelationCase{Placement::kStartB, W::kSine, W::kRectangle, W::kRectangle, 0.25, kLead},
        RelationCase{Placement::kStartA, W::kSine, W::kSine, W::kSine, 0.25, kLead},
        RelationCase{Placement::kStartA, W::kSine, W::kSine, W::kSawtooth, 0.2, kLead},
        RelationCase{Placement::kStartA, W::kSine, W::kSawtooth, W::kSine, -0.25, kLead},
        RelationCase{Placement::kStartA, W::kSine, W::kTriangle, W::kSawtooth, 0.1, kLead},
        RelationCase{Placement::kStartA, W::kSine, W::kRectangle, W::kSine, 0.25, kLead},
        // Switching while both run: to a sine, rectangle/sawtooth (13) and
        // triangle (12 for A, 11 for B).
        RelationCase{Placement::kSwitchA, W::kSawtooth, W::kSine, W::kSine, 0.25, kLead},
        RelationCase{Placement::kSwitchA, W::kSine, W::kSine, W::kSawtooth, 0.3, kLead},
        RelationCase{Placement::kSwitchA, W::kSine, W::kSawtooth, W::kSine, 0.25, kLead},
        RelationCase{Placement::kSwitchA, W::kSine, W::kRectangle, W::kSine, 0.25, kLead},
        RelationCase{Placement::kSwitchA, W::kSine, W::kTriangle, W::kSine, 0.25, 12.0},
        RelationCase{Placement::kSwitchA, W::kSine, W::kSawtooth, W::kTriangle, -0.2, kLead},
        RelationCase{Placement::kSwitchA, W::kSawtooth, W::kTriangle, W::kSawtooth, 0.2, kLead},
        RelationCase{Placement::kSwitchB, W::kSawtooth, W::kSine, W::kSine, 0.25, kLead},
        RelationCase{Placement::kSwitchB, W::kSine, W::kSawtooth, W::kSine, 0.35, kLead},
        RelationCase{Placement::kSwitchB, W::kSine, W::kSine, W::kSawtooth, 0.25, kLead},
        RelationCase{Placement::kSwitchB, W::kSine, W::kSine, W::kTriangle, 0.25, 11.0},
        RelationCase{Placement::kSwitchB, W::kSine, W::kSawtooth, W::kSawtooth, -0.45, kLead},
        RelationCase{Placement::kSwitchB, W::kSine, W::kTriangle, W::kTriangle, 0.15, kLead}));

}  // namespace
}  // namespace tonvale::test
