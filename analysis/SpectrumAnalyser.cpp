#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/SampleScale.h"

namespace tonvale {
namespace {

bool isOffered(int32_t length) {
  return length >= SpectrumAnalyser::kShortestLength && length <= SpectrumAnalyser::kLongestLength;
}

// A Hann window's response to a sine `offset` bins from a bin's centre,
// against its response at the centre.
double hannResponse(double offset) {
  if (offset == 0.0) return 1.0;
  const double x = std::numbers::pi * offset;
  return std::sin(x) / x / (1.0 - offset * offset);
}

}  // namespace

std::vector<int32_t> SpectrumAnalyser::offeredLengths(double sampleRate) {
  std::vector<int32_t> lengths;
  for (int32_t length = kShortestLength; length <= kLongestLength; length *= 2) {
    lengths.push_back(length);
  }
  if (sampleRate == std::floor(sampleRate)) {
    for (const double spacing : {10.0, 2.0, 1.0}) {
      const double length = sampleRate / spacing;
      if (length != std::floor(length) || !isOffered(static_cast<int32_t>(length))) continue;
      lengths.push_back(static_cast<int32_t>(length));
    }
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  return lengths;
}

SpectrumAnalyser::SpectrumAnalyser() : fft_(std::make_unique<ZEBMixedRadixFFT>()) {
  setLength(kDefaultLength);
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

bool SpectrumAnalyser::setLength(int32_t length) {
  if (!isOffered(length) || !fft_->ZEBMXRFFTSetup(length)) {
    if (length_ > 0) fft_->ZEBMXRFFTSetup(length_);  // a refusal leaves it unprepared
    return false;
  }
  length_ = length;
  const auto n = static_cast<std::size_t>(length);
  window_.resize(n);
  windowSum_ = 0.0;
  for (std::size_t m = 0; m < n; ++m) {
    // Periodic Hann: its sum is exactly n / 2, and a sine between two bins
    // reads as hannResponse says.
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(m) /
                                          static_cast<double>(n));
    window_[m] = static_cast<float>(w);
    windowSum_ += w;
  }
  for (auto* buffer : {&inputRe_, &inputIm_, &outputRe_, &outputIm_}) buffer->assign(n, 0.0f);
  restartAverage();
  return true;
}

void SpectrumAnalyser::setAveraging(Averaging averaging) {
  averaging_ = averaging;
  restartAverage();
}

void SpectrumAnalyser::restartAverage() {
  for (int c = 0; c < 2; ++c) {
    power_[c].assign(static_cast<std::size_t>(binCount()), 0.0);
    levelsStale_[c] = true;
  }
  analysed_ = false;
}

void SpectrumAnalyser::analyse(const int32_t* channel1, const int32_t* channel2,
                               double elapsedSeconds) {
  const auto n = static_cast<std::size_t>(length_);
  for (std::size_t m = 0; m < n; ++m) {
    inputRe_[m] = window_[m] * static_cast<float>(unitFromSample(channel1[m]));
    inputIm_[m] = window_[m] * static_cast<float>(unitFromSample(channel2[m]));
  }
  fft_->ZEBMXRFFT(inputRe_.data(), inputIm_.data(), outputRe_.data(), outputIm_.data());
  double weight = 1.0;
  if (averaging_ != Averaging::off && analysed_) {
    const double seconds = averaging_ == Averaging::slow ? kSlowSeconds : kFastSeconds;
    weight = 1.0 - std::exp(-std::max(0.0, elapsedSeconds) / seconds);
  }
  // A sine of amplitude A at a bin's centre gives a bin of A * windowSum / 2.
  const double scale = 2.0 / windowSum_;
  const double powerScale = scale * scale / 4.0;  // the channels' halves below
  for (std::size_t k = 0; k <= n / 2; ++k) {
    // Channel 1 is the even part of the transform, channel 2 the odd part.
    const double a = outputRe_[k];
    const double b = outputIm_[k];
    const double c = outputRe_[(n - k) % n];
    const double d = outputIm_[(n - k) % n];
    const double powers[2] = {((a + c) * (a + c) + (b - d) * (b - d)) * powerScale,
                              ((b + d) * (b + d) + (a - c) * (a - c)) * powerScale};
    for (int ch = 0; ch < 2; ++ch) {
      double& average = power_[ch][k];
      average += weight * (powers[ch] - average);
    }
  }
  levelsStale_[0] = levelsStale_[1] = true;
  analysed_ = true;
}

const std::vector<float>& SpectrumAnalyser::levels(int channel) const {
  const int c = channel == 1 ? 1 : 0;
  if (levelsStale_[c]) {
    levels_[c].resize(power_[c].size());
    std::transform(power_[c].begin(), power_[c].end(), levels_[c].begin(), dbfsOfPower);
    levelsStale_[c] = false;
  }
  return levels_[c];
}

SpectrumAnalyser::Peak SpectrumAnalyser::strongest(int channel, double sampleRate,
                                                   double lowestHertz) const {
  Peak peak;
  const std::vector<double>& power = power_[channel == 1 ? 1 : 0];
  const double spacing = sampleRate / length_;
  const auto first = static_cast<std::size_t>(std::max(1.0, std::ceil(lowestHertz / spacing)));
  const std::size_t last = power.size() - 2;  // short of the top bin, for a neighbour
  if (!analysed_ || first > last) return peak;
  std::size_t k = first;
  for (std::size_t i = first; i <= last; ++i) {
    if (power[i] > power[k]) k = i;
  }
  if (power[k] <= 0.0) return peak;
  const double centre = std::sqrt(power[k]);
  const double left = std::sqrt(power[k - 1]);
  const double right = std::sqrt(power[k + 1]);
  // For a sine `offset` bins above bin k, the Hann window gives bin k + 1
  // (1 + offset) / (2 - offset) times bin k; below it, the mirror image.
  const double ratio = std::max(left, right) / centre;
  double offset = (2.0 * ratio - 1.0) / (1.0 + ratio);
  offset = std::clamp(offset, 0.0, 0.5);
  if (left > right) offset = -offset;
  peak.hertz = (static_cast<double>(k) + offset) * spacing;
  peak.dbfs = 20.0 * std::log10(centre / hannResponse(offset));
  return peak;
}

}  // namespace tonvale
