#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "analysis/ScopeTrace.h"

namespace tonvale {

// The oscilloscope: a trace of both channels across the widget (channel 1
// blue, channel 2 orange), the vertical scale chosen from 1, 2 and 5 steps to
// fit the larger channel, with a grid of ten time divisions. main thread
class ScopeWidget final : public QWidget {
 public:
  explicit ScopeWidget(QWidget* parent = nullptr);

  // The trace and how many frames a second it holds.
  void setTrace(ScopeTrace trace, double sampleRate);
  const ScopeTrace& trace() const { return trace_; }
  // The vertical scale in use: the trace reaches at most this far from 0.
  double fullHeight() const { return fullHeight_; }

  QSize sizeHint() const override { return {640, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintGrid();

  ScopeTrace trace_;
  QPixmap grid_;
  std::vector<QPointF> points_;
  double sampleRate_ = 48000.0;
  double fullHeight_ = 1.0;
};

}  // namespace tonvale
