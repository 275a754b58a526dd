#pragma once

#include <QPixmap>
#include <QPointF>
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

  // A copy of the analyser's powers, its peaks and the settings they came from.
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
  // Bins firstBin to lastBin - 1 fall in one pixel column, drawn at x.
  struct Column {
    int column;
    double x;
    int32_t firstBin;
    int32_t lastBin;
  };
  double xOf(double hertz) const;
  double yOf(double dbfs) const;
  // The grid and the bins' columns, for the size, rate and length in use.
  void prepare();

  std::vector<double> powers_[2];
  SpectrumAnalyser::Peak peaks_[2];
  double sampleRate_ = 48000.0;
  int32_t length_ = 0;
  QPixmap grid_;
  QSize preparedSize_;
  double preparedRate_ = 0.0;
  int32_t preparedLength_ = -1;
  std::vector<Column> columns_;
  std::vector<QPointF> points_;
};

}  // namespace tonvale
