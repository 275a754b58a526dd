/*
 * Computes discrete Fourier transforms in double precision and sums squared magnitudes into octave
 * bands starting at 20 Hz. Both band functions go through referenceDft and end in sumIntoOctaves,
 * while directDft evaluates the plain sum on its own. A transform builds one twiddle table for its
 * full length, which the recursion then shares by widening its stride. Powers are not normalised
 * for length or window, so they suit comparing bands within one result.
 */
#include "tests/engine/noise/ReferencePowers.h"

#include <cmath>
#include <numbers>

namespace tonvale::test {
namespace {

using Complex = std::complex<double>;

// e^(-2 pi i j / n) for j = 0 .. n-1, each from its own angle.
std::vector<Complex> twiddles(std::size_t n) {
  std::vector<Complex> w(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n);
    w[j] = {std::cos(angle), std::sin(angle)};
  }
  return w;
}

// Trial division up to the square root: 1369 gives 37, and a prime comes back as itself, which
// ends the splitting in transform.
std::size_t smallestPrimeFactor(std::size_t n) {
  for (std::size_t p = 2; p * p <= n; ++p) {
    if (n % p == 0) return p;
  }
  return n;
}

// Transforms the n points in[0], in[stride], ... into out[0 .. n-1]; the
// twiddle e^(-2 pi i j / n) is w[j * wStride] (w belongs to the top length).
void transform(const Complex* in, std::size_t stride, std::size_t n, Complex* out,
               const std::vector<Complex>& w, std::size_t wStride, std::vector<Complex>& gather) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const std::size_t p = smallestPrimeFactor(n);
  const std::size_t m = n / p;
  if (p == n) {
    for (std::size_t k = 0; k < n; ++k) {
      Complex sum = 0.0;
      // Twiddles repeat every n, so the product is reduced first; n * wStride equals the table's
      // length at every level, which keeps the index inside it.
      for (std::size_t j = 0; j < n; ++j) sum += in[j * stride] * w[((k * j) % n) * wStride];
      out[k] = sum;
    }
    return;
  }
  // p interleaved sub-sequences of length m, then one radix-p combination per k.
  for (std::size_t r = 0; r < p; ++r) {
    // For n = 6, p is 2 and m is 3: inputs 0, 2, 4 fill out[0 .. 2] and inputs 1, 3, 5 fill out[3
    // .. 5].
    transform(in + r * stride, stride * p, m, out + r * m, w, wStride * p, gather);
  }
  gather.resize(std::max(gather.size(), p));
  for (std::size_t k = 0; k < m; ++k) {
    // The outputs k + q * m overwrite these same p slots, so the values are copied out before any
    // sum is stored.
    for (std::size_t r = 0; r < p; ++r) gather[r] = out[r * m + k];
    for (std::size_t q = 0; q < p; ++q) {
      const std::size_t bin = k + q * m;
      Complex sum = 0.0;
      for (std::size_t r = 0; r < p; ++r) sum += gather[r] * w[((r * bin) % n) * wStride];
      out[bin] = sum;
    }
  }
}

// Sums bins 1 .. power.size() - 1 (bin k at k * binWidth) into octave bands.
std::vector<double> sumIntoOctaves(const std::vector<double>& power, double binWidth, int bands) {
  std::vector<double> result(static_cast<std::size_t>(bands), 0.0);
  for (std::size_t k = 1; k < power.size(); ++k) {
    // A bin at 50 Hz gives log2(2.5) = 1.32, hence band 1 (40 to 80 Hz); below 20 Hz the result is
    // negative and the bin is dropped.
    const double octave = std::floor(std::log2(static_cast<double>(k) * binWidth / 20.0));
    if (octave < 0.0 || octave >= bands) continue;
    result[static_cast<std::size_t>(octave)] += power[k];
  }
  return result;
}

}  // namespace

std::vector<Complex> directDft(const std::vector<Complex>& x) {
  const std::size_t n = x.size();
  const std::vector<Complex> w = twiddles(n);
  std::vector<Complex> y(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) sum += x[j] * w[(k * j) % n];
    y[k] = sum;
  }
  return y;
}

std::vector<Complex> referenceDft(const std::vector<Complex>& x) {
  const std::size_t n = x.size();
  std::vector<Complex> y(n);
  // Length 0 must stop here, since transform would get 0 as its factor and divide by it.
  if (n == 0) return y;
  const std::vector<Complex> w = twiddles(n);
  std::vector<Complex> gather;
  transform(x.data(), 1, n, y.data(), w, 1, gather);
  return y;
}

std::vector<double> octaveBandPowers(const std::vector<double>& signal, double sampleRate,
                                     std::size_t segment, int bands) {
  std::vector<double> window(segment);
  for (std::size_t i = 0; i < segment; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                     static_cast<double>(segment));
  }
  // A real signal's upper bins mirror the lower ones, so bins 0 to segment / 2 suffice.
  std::vector<double> power(segment / 2 + 1, 0.0);
  std::size_t segments = 0;
  std::vector<Complex> frame(segment);
  for (std::size_t start = 0; start + segment <= signal.size(); start += segment) {
    for (std::size_t i = 0; i < segment; ++i) frame[i] = signal[start + i] * window[i];
    const std::vector<Complex> spectrum = referenceDft(frame);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(spectrum[k]);
    ++segments;
  }
  for (double& p : power) p /= static_cast<double>(segments);
  return sumIntoOctaves(power, sampleRate / static_cast<double>(segment), bands);
}

std::vector<double> periodOctaveBandPowers(const std::vector<double>& period, double sampleRate,
                                           int bands) {
  const std::vector<Complex> spectrum =
      referenceDft(std::vector<Complex>(period.begin(), period.end()));
  std::vector<double> power(period.size() / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(spectrum[k]);
  return sumIntoOctaves(power, sampleRate / static_cast<double>(period.size()), bands);
}

}  // namespace tonvale::test
