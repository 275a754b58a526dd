#pragma once

#include <QWidget>
#include <vector>

#include "analysis/SpectrumAnalyser.h"

namespace tonvale {

// The spectrum: each channel's level per bin in dBFS (channel 1 blue,
// channel 2 orange) on a logarithmic frequency axis from 10 Hz to half the
// rate, -140 to 0 dBFS, with the strongest component of each channel read
// out between the bins. main thread
class SpectrumWidget final : public QWidget {
 public:
  static constexpr double kLowestHertz = 10.0;
  static constexpr double kBottomDbfs = -140.0;
  static constexpr double kTopDbfs = 0.0;

  explicit SpectrumWidget(QWidget* parent = nullptr);

  // A copy of the analyser's levels, its peaks and the settings they came from.
  void setSpectrum(const SpectrumAnalyser& analyser, double sampleRate);
  void clear();
  // The strongest components as shown, per channel.
  const SpectrumAnalyser::Peak& peak(int channel) const { return peaks_[channel == 1 ? 1 : 0]; }
  // The text the readout shows.
  QString readoutText() const;

  QSize sizeHint() const override { return {640, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<float> levels_[2];
  SpectrumAnalyser::Peak peaks_[2];
  double sampleRate_ = 48000.0;
  int32_t length_ = 0;
};

}  // namespace tonvale
