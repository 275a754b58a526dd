#include "ui/qt/ScopeWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tonvale {
namespace {

const QColor kBackground(20, 24, 28);
const QColor kGrid(60, 66, 72);
const QColor kChannelColours[2] = {QColor(77, 171, 247), QColor(255, 169, 77)};

// The smallest of 1, 2 and 5 times a power of ten that is at least `peak`,
// from a millionth of full scale up.
double scaleFor(double peak) {
  if (!(peak > 0.0)) return 1.0;  // silence: full scale, a flat line
  double scale = 1e-6;
  while (scale < peak && scale < 1000.0) {
    for (const double step : {2.0, 2.5, 2.0}) {
      scale *= step;
      if (scale >= peak) return scale;
    }
  }
  return scale;
}

QRectF plotArea(const QRect& whole) {
  return QRectF(whole).adjusted(8, 20, -8, -8);
}

}  // namespace

ScopeWidget::ScopeWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scope"));
  setMinimumSize(240, 120);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeWidget::setTrace(ScopeTrace trace, double sampleRate) {
  trace_ = std::move(trace);
  sampleRate_ = sampleRate;
  float peak = 0.0f;
  for (const std::vector<float>* channel : {&trace_.channel1, &trace_.channel2}) {
    for (const float value : *channel) peak = std::max(peak, std::fabs(value));
  }
  fullHeight_ = scaleFor(peak);
  update();
}

void ScopeWidget::paintGrid() {
  grid_ = QPixmap(size() * devicePixelRatioF());
  grid_.setDevicePixelRatio(devicePixelRatioF());
  grid_.fill(kBackground);
  QPainter painter(&grid_);
  const QRectF plot = plotArea(rect());
  painter.setPen(kGrid);
  for (int i = 0; i <= 10; ++i) {
    const double x = plot.left() + plot.width() * i / 10.0;
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  for (int i = 0; i <= 4; ++i) {
    const double y = plot.top() + plot.height() * i / 4.0;
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
}

void ScopeWidget::paintEvent(QPaintEvent* /*event*/) {
  // The grid changes only with the size: drawn once, then copied.
  if (grid_.isNull() || grid_.deviceIndependentSize() != QSizeF(size())) paintGrid();
  QPainter painter(this);
  painter.drawPixmap(0, 0, grid_);
  const QRectF plot = plotArea(rect());
  // Frames drawn: the trace's length less the frame before the crossing.
  const size_t count = trace_.channel1.size();
  const auto frames = static_cast<double>(trace_.triggered ? count - 1 : count);
  painter.setPen(QColor(200, 200, 200));
  const double milliseconds = frames / sampleRate_ * 1000.0;
  painter.drawText(QRectF(plot.left(), 2, plot.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 ms across, %2 ms a division; \u00b1%3 of full scale%4")
                       .arg(milliseconds, 0, 'f', 1)
                       .arg(milliseconds / 10.0, 0, 'f', 1)
                       .arg(fullHeight_, 0, 'g', 3)
                       .arg(count == 0         ? QStringLiteral("; no signal")
                            : trace_.triggered ? QStringLiteral("; triggered on channel 1 rising")
                                               : QStringLiteral("; free-running")));
  if (count < 2 || frames <= 0.0) return;
  const double xPerFrame = plot.width() / frames;
  const double yPerUnit = plot.height() / 2.0 / fullHeight_;
  const double middle = plot.center().y();
  // The crossing sits at the left edge: frame i lies i - startOffset frames
  // after it.
  const double start = trace_.triggered ? trace_.startOffset : 0.0;
  painter.setClipRect(plot);
  painter.setRenderHint(QPainter::Antialiasing);
  points_.resize(count);
  for (int c = 1; c >= 0; --c) {
    const std::vector<float>& values = c == 0 ? trace_.channel1 : trace_.channel2;
    for (size_t i = 0; i < values.size(); ++i) {
      points_[i] = QPointF(plot.left() + (static_cast<double>(i) - start) * xPerFrame,
                           middle - values[i] * yPerUnit);
    }
    // A one-pixel pen: the raster engine's fast path for lines.
    QPen pen(kChannelColours[c], 0.0);
    painter.setPen(pen);
    painter.drawPolyline(points_.data(), static_cast<int>(values.size()));
  }
}

}  // namespace tonvale
