#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The independent reference for the FFT: the DFT's definition summed in double,
// y[k] = sum x[m] e^(-2 pi i k m / n), for chosen output bins.
namespace tonvale::test {

struct ComplexSignal {
  std::vector<float> re;
  std::vector<float> im;
};

// Uniform in [-1, 1) on both parts, from a seeded engine.
inline ComplexSignal randomSignal(int32_t n, uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> draw(-1.0f, 1.0f);
  ComplexSignal x{std::vector<float>(n), std::vector<float>(n)};
  for (int32_t i = 0; i < n; ++i) {
    x.re[i] = draw(engine);
    x.im[i] = draw(engine);
  }
  return x;
}

// TONVALE_TEST_SEED overrides the fixed seed, to rerun a failure or try others.
inline uint32_t testSeed(uint32_t fixed) {
  const char* text = std::getenv("TONVALE_TEST_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::stoul(text)) : fixed;
}

class DirectDft {
 public:
  // Exact roots of unity e^(-2 pi i j / n), indexed by k m mod n, so no angle
  // grows large and the reference stays within about 1e-15 of the true DFT.
  explicit DirectDft(int32_t n) : n_(n), cos_(n), sin_(n) {
    for (int32_t j = 0; j < n; ++j) {
      const double angle = 2.0 * std::numbers::pi * j / n;
      cos_[j] = std::cos(angle);
      sin_[j] = std::sin(angle);
    }
  }

  void bin(const ComplexSignal& x, int32_t k, double* re, double* im) const {
    double sumRe = 0.0, sumIm = 0.0;
    int64_t j = 0;
    for (int32_t m = 0; m < n_; ++m) {
      sumRe += x.re[m] * cos_[j] + x.im[m] * sin_[j];
      sumIm += x.im[m] * cos_[j] - x.re[m] * sin_[j];
      j += k;
      if (j >= n_) j -= n_;
    }
    *re = sumRe;
    *im = sumIm;
  }

 private:
  int32_t n_;
  std::vector<double> cos_;
  std::vector<double> sin_;
};

// Root of the signal's energy: by Parseval the RMS magnitude of its DFT's bins,
// the scale a bin's error is measured against.
inline double rmsBinMagnitude(const ComplexSignal& x) {
  double energy = 0.0;
  for (size_t i = 0; i < x.re.size(); ++i) {
    energy += double{x.re[i]} * x.re[i] + double{x.im[i]} * x.im[i];
  }
  return std::sqrt(energy);
}

}  // namespace tonvale::test
