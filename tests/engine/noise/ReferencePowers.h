#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace tonvale::test {

// Spectral references in double precision, independent of the product's
// single-precision transform: every twiddle factor comes straight from cos and
// sin of its own angle, never from a recursion.

// The forward DFT X[k] = sum x[m] e^(-2 pi i k m / n) by its definition, O(n^2).
std::vector<std::complex<double>> directDft(const std::vector<std::complex<double>>& x);

// The same transform, split recursively by the smallest prime factor of the
// length (a prime length falls back to the definition). Checked against
// directDft by its own test; fast enough for lengths of tens of thousands.
std::vector<std::complex<double>> referenceDft(const std::vector<std::complex<double>>& x);

// Mean power per octave band [20 * 2^k, 20 * 2^(k+1)) Hz, k = 0 .. bands - 1,
// of a signal sampled at `sampleRate`: Hann-windowed segments of `segment` (a
// power of two) frames, averaged (Welch). For pink noise every band carries the
// same power, since -3 dB per octave halves the density as the band doubles.
std::vector<double> octaveBandPowers(const std::vector<double>& signal, double sampleRate,
                                     std::size_t segment, int bands);

// The same bands for a periodic signal given as exactly one period: one DFT
// without a window, whose bins are then the signal's spectral lines, exactly.
std::vector<double> periodOctaveBandPowers(const std::vector<double>& period, double sampleRate,
                                           int bands);

}  // namespace tonvale::test
