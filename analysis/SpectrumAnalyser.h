#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/ZEBMixedRadixFFT.h"

namespace tonvale {

// The spectrum of both output channels: the latest `length` frames under a
// Hann window through the project's mixed-radix FFT (both channels in one
// complex transform), each bin's power averaged over time (off, slow: 1 s,
// fast: 125 ms) and read in dBFS, scaled so that a sine at a bin's centre
// reads its peak level (a full-scale sine 0 dBFS). main thread
class SpectrumAnalyser {
 public:
  enum class Averaging { off, slow, fast };
  static constexpr int32_t kShortestLength = 1024;
  static constexpr int32_t kLongestLength = 65536;
  static constexpr int32_t kDefaultLength = 8192;
  static constexpr double kSlowSeconds = 1.0;
  static constexpr double kFastSeconds = 0.125;
  static constexpr float kSilence = -std::numeric_limits<float>::infinity();

  // The lengths offered at a rate: the powers of two, and the lengths whose
  // bins lie 10, 2 and 1 Hz apart, from the shortest to the longest.
  static std::vector<int32_t> offeredLengths(double sampleRate);

  SpectrumAnalyser();
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  // Allocates for a new length (the average starts again); false, keeping the
  // length it had, for one out of range or beyond the transform.
  bool setLength(int32_t length);
  int32_t length() const { return length_; }
  void setAveraging(Averaging averaging);
  Averaging averaging() const { return averaging_; }

  // The latest length() frames of 8.24 samples of each channel, oldest first;
  // `elapsedSeconds` since the previous call, for the averaging.
  void analyse(const int32_t* channel1, const int32_t* channel2, double elapsedSeconds);
  // Whether analyse() has run since the length or the averaging was set.
  bool hasSpectrum() const { return analysed_; }

  // Bins 0 to length / 2, bin k at k * rate / length Hz.
  int32_t binCount() const { return length_ / 2 + 1; }
  // Each bin's averaged power of channel 0 or 1, full scale 1.0: a sine of
  // peak A at a bin's centre gives A squared there.
  const std::vector<double>& powers(int channel) const { return power_[channel == 1 ? 1 : 0]; }
  // The same in dBFS, worked out when first asked for after an analysis.
  const std::vector<float>& levels(int channel) const;
  static float dbfsOfPower(double power) {
    return power > 0.0 ? static_cast<float>(10.0 * std::log10(power)) : kSilence;
  }

  // The strongest component at or above `lowestHertz`: its frequency and level
  // between the bins, from the Hann window's own shape (the ratio of the two
  // highest bins), so a sine reads its level wherever it falls.
  struct Peak {
    double hertz = 0.0;
    double dbfs = -std::numeric_limits<double>::infinity();
  };
  Peak strongest(int channel, double sampleRate, double lowestHertz) const;

 private:
  void restartAverage();

  std::unique_ptr<ZEBMixedRadixFFT> fft_;
  int32_t length_ = 0;
  Averaging averaging_ = Averaging::off;
  bool analysed_ = false;
  std::vector<float> window_;
  double windowSum_ = 0.0;
  std::vector<float> inputRe_, inputIm_, outputRe_, outputIm_;
  std::vector<double> power_[2];
  mutable std::vector<float> levels_[2];
  mutable bool levelsStale_[2] = {true, true};
};

}  // namespace tonvale
