#pragma once

#include <QWidget>

#include "analysis/OutputMeter.h"

namespace tonvale {

// The output meter in the main window: for each channel a bar from -60 to
// 0 dBFS with the RMS (dark) inside the peak (light), a line at the held peak,
// the two figures, and a clip light. main thread
class LevelMeterWidget final : public QWidget {
 public:
  static constexpr double kBottomDbfs = -60.0;
  static constexpr double kTopDbfs = 0.0;

  explicit LevelMeterWidget(QWidget* parent = nullptr);

  void setLevels(const OutputMeter::Channel& channel1, const OutputMeter::Channel& channel2);
  const OutputMeter::Channel& levels(int channel) const { return channels_[channel == 1 ? 1 : 0]; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OutputMeter::Channel channels_[2];
};

}  // namespace tonvale
