#pragma once

namespace tonvale {

// Turns white noise into pink (-3 dB per octave): six first-order sections and a
// one-frame delay, whose summed response approximates 1/sqrt(f) across the audio
// band. Each noise signal owns one; the state starts at zero and is never reset,
// so a signal switched back to pink resumes where its filter left off.
struct PinkFilter {
  double b[7] = {};

  // render thread; wait-free. One frame: white input w, pink output (before the
  // signal's own output gain).
  double filter(double w) noexcept {
    b[0] = 0.0555179 * w + 0.99886 * b[0];
    b[1] = 0.0750759 * w + 0.99332 * b[1];
    b[2] = 0.153852 * w + 0.969 * b[2];
    b[3] = 0.3104856 * w + 0.8665 * b[3];
    b[4] = 0.5329522 * w + 0.55 * b[4];
    b[5] = -0.016898 * w + (-0.7616) * b[5];
    // b[6] still holds the previous frame's input term: the one-frame delay.
    const double result = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w;
    b[6] = 0.115926 * w;
    return result;
  }
};

// The fixed output gains that bring each signal's pink version near the level of
// its white one.
inline constexpr double kPinkGainRandom = 0.24;
inline constexpr double kPinkGainMLS = 0.087;
inline constexpr double kPinkGainPsRand = 0.4;

}  // namespace tonvale
